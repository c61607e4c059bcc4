// The precondition check as an expression: true without a word when the
// condition holds; otherwise one report naming the function and the
// condition as written, then false under the refusing policy and the end of
// the program under the stopping one.

#include <gtest/gtest.h>

#include "core/check.h"
#include "support/refusal_scope.h"

namespace tessary {
namespace {

constexpr const char* kTarget = "tessary::check_test";

// -1 when refused, the value otherwise.
int below_three(int value) {
  if (!TESSARY_PRECONDITION(value < 3, kTarget)) return -1;
  return value;
}

TEST(Precondition, YieldsTheConditionAndReportsOnlyAFailure) {
  testing::RefusalScope refusals;
  EXPECT_EQ(below_three(2), 2);
  EXPECT_EQ(refusals.take(), 0u);
  EXPECT_EQ(below_three(3), -1);
  EXPECT_EQ(refusals.take(), 1u);

  // The condition is evaluated once, whether it holds or not.
  int evaluations = 0;
  EXPECT_TRUE(TESSARY_PRECONDITION(++evaluations > 0, kTarget));
  EXPECT_FALSE(TESSARY_PRECONDITION(++evaluations < 0, kTarget));
  EXPECT_EQ(evaluations, 2);
  EXPECT_EQ(refusals.take(), 1u);

  // An expression, so it composes with other conditions; a check that is
  // not reached reports nothing.
  const bool reached = false;
  EXPECT_FALSE(reached && TESSARY_PRECONDITION(false, kTarget));
  EXPECT_EQ(refusals.take(), 0u);
}

TEST(PreconditionDeathTest, StopsNamingTheFunctionAndTheCondition) {
  EXPECT_DEATH(
      {
        set_precondition_policy(PreconditionPolicy::Stop);
        below_three(7);
      },
      "tessary::check_test: precondition failed in below_three: value < 3");
}

}  // namespace
}  // namespace tessary
