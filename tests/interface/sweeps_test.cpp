// Whatever happens to a run, and whenever, the host gets a valid mesh or a code, and keeps its inputs and its memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "interface/paths.h"
#include "support/allocations.h"
#include "support/mesh_validator.h"

namespace vorn::skerra::support {
namespace {

/// Numbers the calls of both callbacks from 0, and reacts from one of them on.
struct host {
  enum reaction { interrupts, throws } reacts = interrupts;
  // With the default no call number reaches it in practice, so answer() keeps returning false and
  // the host only counts and records.
  unsigned from_call = UINT_MAX;
  unsigned calls = 0;
  std::vector<double> progress{};

  mesher::operating_mode_type listening(mesher::operating_mode_type mode) {
    mode.user_pointer = this;
    // What answer() returns is dropped here, so a request raised during a display call is first
    // heard at the next interrupt_fn call. It still gets through because answer() stays true from
    // from_call on.
    mode.display_fn = [](void* self, unsigned, const char*) { static_cast<host*>(self)->answer(); };
    mode.interrupt_fn = [](void* self, double value) {
      static_cast<host*>(self)->progress.push_back(value);
      return static_cast<host*>(self)->answer();
    };
    return mode;
  }

  bool answer() {
    const unsigned call = calls++;
    if (reacts == throws && call == from_call) throw std::runtime_error("from the host");
    return call >= from_call;
  }
};

class Sweep : public testing::TestWithParam<path> {
 protected:
  void SetUp() override { ASSERT_EQ(mesh_fault(p.given, p.mode, finished), ""); }

  const path& p = GetParam();
  host undisturbed;
  // Members are initialised in the order of their declaration: p and undisturbed must stand above
  // this line, since the run reads the one and hands the callbacks a pointer to the other.
  const job finished = p.run(undisturbed.listening(p.mode));
};

TEST_P(Sweep, ProgressRisesToOne) {
  double reached = 0;
  for (const double value : undisturbed.progress) {
    EXPECT_GE(value, reached - 1e-12);
    reached = std::max(reached, value);
  }
  EXPECT_NEAR(undisturbed.progress.back(), 1, 1e-12);
  EXPECT_TRUE(same_mesh(p.run(p.mode), finished)) << "listening changes the mesh";
}

TEST_P(Sweep, InterruptionAtAnyCall) {
  bool too_late = false;
  for (unsigned k = 0; k < undisturbed.calls; ++k) {
    SCOPED_TRACE(k);
    host impatient{host::interrupts, k};
    const job result = p.run(impatient.listening(p.mode));
    ASSERT_EQ(result.error_code, 0) << result.detail;
    ASSERT_EQ(outcome_fault(p.given, p.mode, result), "");
    // Once some request has come too late to stop the run, each later one must be too late as
    // well. Call 0 is required to interrupt.
    if (result.warning_code == warning_interruption) {
      ASSERT_FALSE(too_late) << "an earlier request was ignored";
    } else {
      ASSERT_GT(k, 0u);
      ASSERT_TRUE(same_mesh(result, finished));
      too_late = true;
    }
  }
}

TEST_P(Sweep, ExceptionFromAnyCall) {
  for (unsigned k = 0; k < undisturbed.calls; ++k) {
    // Counted before the host and the job exist. The inner block destroys both, with their
    // vectors, before the second count, so a difference is memory that the run left behind.
    const std::ptrdiff_t before = live_blocks();
    {
      host thrower{host::throws, k};
      const job result = p.run(thrower.listening(p.mode));
      ASSERT_EQ(result.error_code, error_internal) << k;
      ASSERT_EQ(outcome_fault(p.given, p.mode, result), "") << k;
    }
    ASSERT_EQ(live_blocks(), before) << k;
  }
}

TEST_P(Sweep, MemoryRunsOutAnywhere) {
  // The shortage spans the construction of the mesher as well as its run, and its requests are
  // read while it is still in force.
  const auto run_short_of = [&](std::size_t first, std::size_t last, job& data) {
    const memory_shortage shortage(first, last);
    mesher(p.mode).run(data);
    return shortage.requests();
  };
  job counted = p.given;
  const std::size_t requests = run_short_of(SIZE_MAX, SIZE_MAX, counted);

  // Every one of the last, which write into the host's record, and a sample of the others.
  constexpr std::size_t last_ones = 40, samples = 150;
  // With 1000 requests the stride is 1 + 1000 / 150 = 7 while k + 46 < 1000. The last stride ends
  // at 960 at the latest, and from there each k up to 999 is tried.
  for (std::size_t k = 0; k < requests; k += k + last_ones + requests / samples < requests ? 1 + requests / samples : 1)
    for (const std::size_t last : {k, SIZE_MAX}) {
      const std::ptrdiff_t before = live_blocks();
      {
        job result = p.given;
        run_short_of(k, last, result);
        ASSERT_TRUE(result.error_code == error_memory || same_mesh(result, finished))
            << "allocations " << k << " to " << last << " give " << result.error_code;
        ASSERT_EQ(outcome_fault(p.given, p.mode, result), "") << "allocations " << k << " to " << last;
      }
      ASSERT_EQ(live_blocks(), before) << "allocations " << k << " to " << last;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Sweep, testing::ValuesIn(every_path()), testing::PrintToStringParamName());

}  // namespace
}  // namespace vorn::skerra::support
