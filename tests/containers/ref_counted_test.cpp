#include "vorn/ref_counted.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

struct link : ref_counted {
  explicit link(int& counter) : alive(++counter) {}
  ~link() override { --alive; }

  int& alive;
  Ptr<link> next;
};

TEST(Ptr, AnObjectDiesWithItsLastHolder) {
  int alive = 0;
  Ptr<link> head = new link(alive);
  head->next = new link(alive);

  Ptr<link> second_holder = head.get();
  head = nullptr;
  EXPECT_FALSE(head);
  EXPECT_EQ(alive, 2);

  second_holder = second_holder->next;  // the old target owns the new one
  EXPECT_EQ(alive, 1);
  second_holder = nullptr;
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace vorn
