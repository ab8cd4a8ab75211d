// Also a program of its own, for ThreadSanitizer.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "interface/paths.h"

namespace vorn::skerra::support {
namespace {

TEST(Threads, ShareOneMesher) {
  constexpr unsigned count = 8;
  for (const path& p : every_path()) {
    const mesher shared(p.mode);
    std::vector<job> results(count, p.given);
    {
      std::latch all_ready(count);
      std::vector<std::jthread> threads;
      for (job& result : results)
        threads.emplace_back([&] {
          all_ready.arrive_and_wait();
          shared.run(result);
        });
    }
    // Only now, so that whatever a first run might set up is set up in a race.
    const job alone = p.run(p.mode);
    ASSERT_GT(alone.n_elements, 0u) << p.name;
    for (const job& result : results) EXPECT_TRUE(same_mesh(result, alone)) << p.name;
  }
}

}  // namespace
}  // namespace vorn::skerra::support
