#pragma once
// Starting a window test's private desktop: the test skips (or, where
// requirements are enforced, fails) when Xvfb or openbox is not installed,
// and fails when they are but the desktop does not come up.

#include "app_x11/x_session.h"
#include "support/test_requirements.h"

#define TESSARY_START_X_SESSION(session)                                                          \
  TESSARY_REQUIRE_OR_SKIP(::tessary::testing::tool_available("Xvfb"), "Xvfb is not installed");   \
  TESSARY_REQUIRE_OR_SKIP(::tessary::testing::tool_available("openbox"), "openbox is not installed"); \
  auto session##_started = ::tessary::testing::XSession::start();                                 \
  ASSERT_TRUE(session##_started) << session##_started.error();                                    \
  ::tessary::testing::XSession& session = **session##_started
