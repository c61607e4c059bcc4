// The GL device on a plain Xlib window: a cleared frame reaches the window,
// a frame that draws a corner keeps the rest, and a resize makes the surface
// outdated until it is configured again. A window destroyed under the device
// leaves a lost surface, not a dead process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gpu/gpu_device.h"
#include "platform/linux/gl_device.h"
#include "support/test_requirements.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "gpu_x11/window_pixels.h"

namespace tessary::testing {
namespace {

TEST(GpuWindowSurface, ClearsPresentsAndFollowsAResize) {
  const char* name = std::getenv("DISPLAY");
  Display* display = XOpenDisplay(nullptr);
  TESSARY_REQUIRE_OR_SKIP(display != nullptr, "no X display to open a window on");
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 120, 80, 0, 0, 0);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }

  auto made = gpu::create_x11_device(name != nullptr ? name : "", window);
  if (!made) {
    XCloseDisplay(display);
    TESSARY_REQUIRE_OR_SKIP(false, "no OpenGL 3.3 on the X11 window: " + made.error().message);
  }
  gpu::Device& device = **made;

  gpu::SurfaceFrame frame = device.acquire();
  ASSERT_EQ(frame.status, gpu::SurfaceStatus::Ok);
  ASSERT_NE(frame.image, nullptr);
  EXPECT_EQ(frame.image->width(), 120u);
  EXPECT_EQ(frame.image->height(), 80u);
  auto clear_to = [&](gpu::Color color) {
    return [&device, color] {
      gpu::SurfaceFrame next = device.acquire();
      if (next.status != gpu::SurfaceStatus::Ok) return;
      device.begin_pass({"clear", next.image, color, std::nullopt});
      device.end_pass();
      device.present();
    };
  };
  EXPECT_EQ(present_until_pixel(display, window, 60, 40, 0xff0000, clear_to({1, 0, 0, 1})), 0xff0000UL);

  // Mesa's X11 windows keep the back buffer through a swap: a frame that
  // draws only a corner leaves the rest as the last frame had it.
  ASSERT_TRUE(device.capabilities().surface_preserved);
  auto corner = device.create_texture({"corner", 10, 10, gpu::TextureFormat::Rgba8Unorm,
                                       gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_COPY_DST});
  std::vector<std::byte> blue(10 * 10 * 4);
  for (std::size_t i = 0; i < blue.size(); i += 4) {
    blue[i + 2] = std::byte{0xff};
    blue[i + 3] = std::byte{0xff};
  }
  device.write_texture(*corner, {0, 0, 10, 10}, blue, 10 * 4);
  const auto blue_corner = [&] {
    gpu::SurfaceFrame next = device.acquire();
    if (next.status != gpu::SurfaceStatus::Ok) return;
    device.copy_texture(*corner, {0, 0, 10, 10}, *next.image, 0, 0);
    device.present();
  };
  EXPECT_EQ(present_until_pixel(display, window, 5, 5, 0x0000ff, blue_corner), 0x0000ffUL);
  EXPECT_EQ(present_until_pixel(display, window, 60, 40, 0xff0000, blue_corner), 0xff0000UL);

  XResizeWindow(display, window, 200, 150);
  XSync(display, False);
  EXPECT_EQ(device.acquire().status, gpu::SurfaceStatus::Outdated);
  device.configure_surface(200, 150);
  frame = device.acquire();
  ASSERT_EQ(frame.status, gpu::SurfaceStatus::Ok);
  EXPECT_EQ(frame.image->width(), 200u);
  EXPECT_EQ(frame.image->height(), 150u);
  EXPECT_EQ(present_until_pixel(display, window, 190, 140, 0x0000ff, clear_to({0, 0, 1, 1})), 0x0000ffUL);

  corner.reset();
  made->reset();
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

TEST(GpuWindowSurface, AWindowDestroyedUnderTheDeviceLeavesALostSurface) {
  const char* name = std::getenv("DISPLAY");
  Display* display = XOpenDisplay(nullptr);
  TESSARY_REQUIRE_OR_SKIP(display != nullptr, "no X display to open a window on");
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  auto made = gpu::create_x11_device(name != nullptr ? name : "", window);
  if (!made) {
    XCloseDisplay(display);
    TESSARY_REQUIRE_OR_SKIP(false, "no OpenGL 3.3 on the X11 window: " + made.error().message);
  }
  gpu::Device& device = **made;
  const auto frame = [&device] {
    gpu::SurfaceFrame next = device.acquire();
    if (next.status != gpu::SurfaceStatus::Ok) return next.status;
    device.begin_pass({"clear", next.image, gpu::Color{0, 1, 0, 1}, std::nullopt});
    device.end_pass();
    device.present();
    return next.status;
  };
  ASSERT_EQ(frame(), gpu::SurfaceStatus::Ok);

  XDestroyWindow(display, window);
  XSync(display, False);
  // A swap onto the window that went leaves its X errors on the device's
  // own connection, where they are trapped.
  device.present();
  // Configuring tries to make the surface again on the window, which is
  // gone: the device keeps answering Lost, and the process goes on.
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(frame(), gpu::SurfaceStatus::Lost) << attempt;
    device.configure_surface(64, 48);
  }
  made->reset();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace tessary::testing
