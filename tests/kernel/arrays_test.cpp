/*
 * Drives the id store and the priority queue with random operations and compares each answer with
 * a plain model from the standard library. The store is checked against a std::set of free ids and
 * then compacted, and the compacted store is the start of the next round. The queue is checked
 * against a multiset whose order matches the expected order of popping.
 */
#include <gtest/gtest.h>

#include <set>

#include "kernel/arrays/array_routines.h"
#include "kernel/arrays/best_first_queue.h"
#include "kernel/arrays/id_store.h"
#include "support/samples.h"

namespace vorn::skerra {
namespace {

TEST(IdStore, HandsOutTheSmallestFreeIdAndClosesHolesFromTheEnd) {
  samples::source random;
  id_store store;
  for (const unsigned release_percent : {0, 3, 60, 100, 30}) {
    while (store.size() < 9000) store.take();  // more than two groups of 64 x 64 ids
    // Counts the ids handed out so far, released ones included, so it is also the next new id when
    // none is free.
    unsigned size = store.size();
    std::set<unsigned> free;
    for (int step = 0; step < 12000; ++step) {
      if (random.below(100) >= release_percent)
        ASSERT_EQ(store.take(), free.empty() ? size++ : free.extract(free.begin()).value());
      else if (const unsigned id = random.below(size); free.insert(id).second)
        store.release(id);
    }
    ASSERT_EQ(store.free_count(), free.size());

    std::vector<unsigned> expected = identity_map(size), entries = expected;
    // Going down from the largest hole keeps the last entry a live one, or the hole itself. With 5
    // ids and holes 1 and 3, entry 4 moves to 3 and then on to 1, leaving 0, 4, 2.
    for (auto hole = free.rbegin(); hole != free.rend(); ++hole) {
      expected[*hole] = expected.back();
      expected.pop_back();
    }
    const std::vector<unsigned> map = store.compact();
    compact_entries(entries, map, store.size());
    ASSERT_EQ(entries, expected);
    for (unsigned id = 0; id < size; ++id) ASSERT_TRUE(free.contains(id) ? map[id] == no_id : entries[map[id]] == id);
  }
}

TEST(BestFirstQueue, GivesTheLargestRoundedKeyThenTheSmallestRecord) {
  samples::source random;
  best_first_queue<unsigned> queue;
  std::multiset<std::pair<float, unsigned>> model;
  const auto push = [&] {
    const unsigned key = 1 + random.below(20), record = random.below(50);
    // The noise is far below the spacing of floats near 1, so equal whole keys tie after rounding
    // and the record decides.
    queue.push(key + random.between(0, 1e-9), record);
    model.emplace(-static_cast<float>(key), record);
  };
  for (int i = 0; i < 300; ++i) push();
  while (!model.empty()) {
    ASSERT_FALSE(queue.empty());
    const auto [key, record] = queue.pop();
    ASSERT_EQ(std::pair(-key, record), model.extract(model.begin()).value());
    while (random.below(100) < 45) push();
  }
  EXPECT_TRUE(queue.empty());
  queue.push(DBL_MAX, 0);
  EXPECT_EQ(queue.pop().key, FLT_MAX);
}

}  // namespace
}  // namespace vorn::skerra
