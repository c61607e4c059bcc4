// TESSARY_TRY: the value of a success moved out, the error of a failure
// handed up as the caller's own error type, and the expression run once.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/try.h"

namespace tessary {
namespace {

struct InnerError {
  int code = 0;
};

// The caller's error type is built from the callee's.
struct OuterError {
  OuterError(InnerError inner) : code(inner.code) {}  // NOLINT(google-explicit-constructor)
  int code = 0;
};

std::expected<std::unique_ptr<int>, InnerError> make_value(int value, int* calls) {
  ++*calls;
  if (value < 0) return std::unexpected(InnerError{value});
  return std::make_unique<int>(value);
}

std::expected<void, InnerError> check_even(int value) {
  if (value % 2 != 0) return std::unexpected(InnerError{value});
  return {};
}

// value + 1 for an even, non-negative value; a step that is reached only
// when the ones before it succeeded bumps `reached`.
std::expected<int, OuterError> add_one(int value, int* calls, int* reached) {
  std::unique_ptr<int> made = TESSARY_TRY(make_value(value, calls));
  ++*reached;
  TESSARY_TRY(check_even(*made));
  ++*reached;
  return *made + 1;
}

TEST(Try, PassesTheValueOnAndTheErrorUp) {
  struct Case {
    int value;
    int expected_value;  // when no error
    int expected_error;  // when an error
    bool fails;
    int reached;
  };
  const Case cases[] = {
      {4, 5, 0, false, 2},    // both steps succeed
      {-3, 0, -3, true, 0},   // the first fails: nothing after it runs
      {7, 0, 7, true, 1},     // the second (a void expected) fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    int calls = 0;
    int reached = 0;
    const std::expected<int, OuterError> result = add_one(c.value, &calls, &reached);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reached, c.reached);
    ASSERT_EQ(result.has_value(), !c.fails);
    if (c.fails) {
      EXPECT_EQ(result.error().code, c.expected_error);
    } else {
      EXPECT_EQ(*result, c.expected_value);
    }
  }
}

TEST(Try, LeavesAnExpectedTheCallerHoldsAsItWas) {
  const std::expected<std::string, InnerError> held = std::string("kept");
  auto length = [&]() -> std::expected<std::size_t, InnerError> {
    std::string copy = TESSARY_TRY(held);
    return copy.size();
  };
  EXPECT_EQ(length(), 4u);
  EXPECT_EQ(*held, "kept");
}

}  // namespace
}  // namespace tessary
