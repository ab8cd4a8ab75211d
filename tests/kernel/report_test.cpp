/*
 * Checks what a host gets to see of progress, warnings, errors and stop requests. The callback
 * stores each reported value and answers with wants_to_stop, while codes and texts arrive in data.
 * The root handler starts at 100 and spans 64, so a complete run ends at 164.
 */
#include <gmock/gmock.h>

#include "kernel/report/message_handler.h"

namespace vorn::skerra {
namespace {

using testing::ElementsAre;

class MessageHandler : public testing::Test {
 protected:
  static bool on_progress(void* self, double progress) {
    auto& test = *static_cast<MessageHandler*>(self);
    test.reports.push_back(progress);
    return test.wants_to_stop;
  }

  std::vector<double> reports;
  bool wants_to_stop = false;
  mesher::data_type data;
  message_handler root{{nullptr, on_progress, this}, data, 100, 64};
};

TEST_F(MessageHandler, NestedPhasesAddUpAndNeverGoBack) {
  root.sub_handler(0.25, 1);
  root.sub_handler(0.75, 1);
  root.end_phase(0);
  const message_handler second = root.phase_handler(1), inner = second.sub_handler(0.5, 4);
  for (const std::size_t done : {1, 0, 9}) {
    inner.own_progress().done = done;
    EXPECT_FALSE(inner.interrupted());
  }
  second.pop_phases(5);
  second.sub_handler(0.5, 0).interrupted();
  second.sub_handler(7, 1).finish();
  root.finish();
  // The first phase ends at 100 + 0.25 * 64 = 116. The inner handler has half of the remaining 48
  // in four steps: one step gives 122, going back to 0 stays at 122, and 9 steps stop at 140. The
  // oversized share of 7 is held at 164.
  EXPECT_THAT(reports, ElementsAre(116, 122, 122, 140, 140, 164, 164));
}

TEST_F(MessageHandler, AnInterruptionReplacesAWarningAndIsAskedForOnce) {
  wants_to_stop = true;
  root.sub_handler(0.5, 1).finish();
  EXPECT_FALSE(root.stopped());
  root.warn(diagnostic::node_discarded);
  // The finish above was the first report, and its answer did not stop the run. The first call
  // here makes the second report; the next call answers from the remembered state.
  EXPECT_TRUE(root.interrupted() && root.interrupted());
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(data.warning_code, warning_interruption);
  EXPECT_STREQ(data.message, "INTERRUPTION RAISED");
  EXPECT_STREQ(data.detail, "");
}

TEST_F(MessageHandler, TheFirstWarningAndTheFirstErrorStand) {
  root.warn(diagnostic::nodes_limit_reached);
  root.warn(diagnostic::poorly_oriented);
  EXPECT_STREQ(data.message, "NODES LIMIT WARNING");
  root.guard_memory(diagnostic::of_quad_mesher.no_memory_for_nodes, [] { throw std::bad_alloc(); });
  root.fail(diagnostic::boundary_parity);
  // An error takes over the message but leaves the code of the earlier warning. The later parity
  // error changes nothing.
  EXPECT_EQ(data.warning_code, warning_nodes_limit);
  EXPECT_EQ(data.error_code, error_memory);
  EXPECT_STREQ(data.message, "SYSTEM MEMORY ERROR");
  EXPECT_STREQ(data.detail, "Insufficient memory.\nFile = delaunay_q4, line = 531.\n");
}

TEST_F(MessageHandler, AfterAnErrorTheHostHearsOnlyOfCompletion) {
  root.fail(diagnostic::bad_settings);
  root.warn(diagnostic::poorly_oriented);
  // True because of the error, without a call to the host: the only value reported is the 164 of
  // finish.
  EXPECT_TRUE(root.interrupted());
  root.finish();
  EXPECT_EQ(data.warning_code, 0);
  EXPECT_THAT(reports, ElementsAre(164));
}

}  // namespace
}  // namespace vorn::skerra
