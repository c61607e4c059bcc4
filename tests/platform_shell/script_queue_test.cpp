#include <gtest/gtest.h>

#include "platform/shell/script_queue.h"

namespace tessary::platform {
namespace {

TEST(ScriptQueue, ScriptsWaitForTheLoadAndBelongToOnePage) {
  ScriptQueue queue;
  EXPECT_FALSE(queue.submit("a"));
  EXPECT_FALSE(queue.submit("b"));
  EXPECT_EQ(queue.load_finished(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(queue.submit("c"), "c");

  // A new load drops what waited for the old page.
  queue.load_started();
  EXPECT_FALSE(queue.submit("old"));
  queue.load_started();
  EXPECT_FALSE(queue.submit("new"));
  EXPECT_EQ(queue.load_finished(), (std::vector<std::string>{"new"}));

  // A view that is gone runs nothing, also after a late load event.
  EXPECT_EQ(queue.submit("x"), "x");
  queue.drop();
  EXPECT_FALSE(queue.submit("late"));
  EXPECT_TRUE(queue.load_finished().empty());
  EXPECT_FALSE(queue.submit("later"));
  EXPECT_EQ(queue.waiting(), 0u);
}

}  // namespace
}  // namespace tessary::platform
