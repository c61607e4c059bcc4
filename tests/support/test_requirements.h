#pragma once
// What a test needs from the machine it runs on (an X display, a program such
// as xclip) and what to do when that is missing. Run by hand, such a test
// skips and says why. The test command sets TESSARY_CI_REQUIRE=1: there a
// missing X server or tool is a failure, so a broken set-up cannot pass by
// running nothing.
//
// Tests that need a display, GL, a web view or an outside program check it at
// the start of the test (or in SetUp) with TESSARY_REQUIRE_OR_SKIP.

#include <gtest/gtest.h>

#include <string_view>

namespace tessary::testing {

// True when TESSARY_CI_REQUIRE is set to anything but "" or "0".
bool requirements_enforced();

// True when an executable file of this name is found on PATH.
bool tool_available(std::string_view name);

}  // namespace tessary::testing

// Returns from the test (or SetUp) when `condition` does not hold: a skip
// with `reason`, or, when requirements are enforced, a failure with it.
#define TESSARY_REQUIRE_OR_SKIP(condition, reason)                                         \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      if (::tessary::testing::requirements_enforced()) {                                   \
        GTEST_FAIL() << (reason) << " (TESSARY_CI_REQUIRE is set: this test must run)";    \
      } else {                                                                             \
        GTEST_SKIP() << (reason);                                                          \
      }                                                                                    \
    }                                                                                      \
  } while (false)
