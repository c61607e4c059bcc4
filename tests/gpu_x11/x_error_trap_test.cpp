// The chained X error handler: errors of a registered connection become
// values, every other connection's errors reach the handler that was in place.

#include <gtest/gtest.h>

#include "platform/linux/x_error_trap.h"
#include "support/test_requirements.h"

#include <X11/Xlib.h>

namespace tessary::testing {
namespace {

int errors_passed_on = 0;
int count_error(Display*, XErrorEvent*) {
  ++errors_passed_on;
  return 0;
}

TEST(XErrorTrap, RecordsItsOwnConnectionAndPassesOthersOn) {
  Display* own = XOpenDisplay(nullptr);
  TESSARY_REQUIRE_OR_SKIP(own != nullptr, "no X display");
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  // The handler in place before ours, as GDK's would be.
  XSetErrorHandler(count_error);
  if (!gpu::x11::install_error_handler()) {
    XCloseDisplay(other);
    XCloseDisplay(own);
    GTEST_SKIP() << "the handler was installed earlier in this process; run this test on its own";
  }
  gpu::x11::register_display(own);
  const Window missing = DefaultRootWindow(own) + 0x0ffffff;

  XWindowAttributes attributes;
  XGetWindowAttributes(own, missing, &attributes);
  auto recorded = gpu::x11::sync_and_take_error(own);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(recorded->error_code, BadWindow);
  EXPECT_FALSE(gpu::x11::sync_and_take_error(own).has_value()) << "taken once";
  EXPECT_EQ(errors_passed_on, 0);

  XGetWindowAttributes(other, missing, &attributes);
  XSync(other, False);
  EXPECT_EQ(errors_passed_on, 1);

  gpu::x11::unregister_display(own);
  XCloseDisplay(other);
  XCloseDisplay(own);
}

}  // namespace
}  // namespace tessary::testing
