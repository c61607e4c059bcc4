// The renderer's two steps on a real window: bring-up before the window
// exists, the window's surface attached afterwards, a compositor image copied
// to it and read back from the X server, and a resize of the window followed
// by resize_targets. A window id that names no window is an error value, not
// the end of the process.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/gpu/gpu_device.h"
#include "platform/linux/gl_device.h"
#include "platform/linux/x_error_trap.h"
#include "rendering/renderer.h"
#include "support/test_requirements.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "gpu_x11/window_pixels.h"

namespace tessary::testing {
namespace {

class RendererWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    TESSARY_REQUIRE_OR_SKIP(display_ != nullptr, "no X display to open a window on");
    // As the shell does once GTK has its display.
    gpu::x11::install_error_handler();
  }
  void TearDown() override {
    if (window_ != 0) XDestroyWindow(display_, window_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  Window map_window(unsigned width, unsigned height) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, 0, 0);
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    for (XEvent event;;) {
      XNextEvent(display_, &event);
      if (event.type == MapNotify) break;
    }
    return window_;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  FakeClock clock;
};

TEST_F(RendererWindowTest, BringUpFirstThenTheWindowThenAResize) {
  const char* name = std::getenv("DISPLAY");
  auto device = gpu::bring_up_device(std::string(name != nullptr ? name : ""));
  TESSARY_REQUIRE_OR_SKIP(device.has_value(), "no OpenGL 3.3 on X11: " + (device ? std::string() : device.error().message));
  rendering::RendererBringUp bring_up = rendering::bring_up_renderer(std::move(*device));

  Window window = map_window(160, 100);
  auto size = gpu::attach_window(*bring_up.context.device, window);
  ASSERT_TRUE(size.has_value()) << size.error().message;
  EXPECT_EQ((*size)[0], 160u);
  EXPECT_EQ((*size)[1], 100u);
  rendering::configure_surface(bring_up.context, (*size)[0], (*size)[1]);
  editor::Editor editor(editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown("A short line of text.\n")), clock));
  auto styles = editor.style_snapshot();
  Rope text = editor.text();
  auto renderer = rendering::Renderer::create(std::move(bring_up), {text, *styles, nullptr}, 1.0f, clock);
  ASSERT_TRUE(renderer->hdr().has_value());
  ASSERT_TRUE(renderer->context().copy_to_surface);

  // A compositor image of one colour reaches the window by a copy.
  const gpu::Texture& compositor = renderer->hdr()->compositor.view();
  std::vector<std::byte> green(160 * 100 * 4);
  for (std::size_t i = 0; i < green.size(); i += 4) {
    green[i + 1] = std::byte{0xff};
    green[i + 3] = std::byte{0xff};
  }
  renderer->device().write_texture(compositor, {0, 0, 160, 100}, green, 160 * 4);
  ASSERT_EQ(renderer->device().acquire().status, gpu::SurfaceStatus::Ok);
  auto copy_and_present = [&] {
    gpu::SurfaceFrame frame = renderer->device().acquire();
    if (frame.status != gpu::SurfaceStatus::Ok) return;
    renderer->device().copy_texture(compositor, {0, 0, 160, 100}, *frame.image, 0, 0);
    renderer->device().present();
  };
  EXPECT_EQ(present_until_pixel(display_, window_, 80, 50, 0x00ff00, copy_and_present), 0x00ff00UL);

  XResizeWindow(display_, window, 240, 100);
  XSync(display_, False);
  EXPECT_EQ(renderer->device().acquire().status, gpu::SurfaceStatus::Outdated);
  EXPECT_EQ(renderer->resize_targets(240, 100), rendering::ResizeOutcome::WidthChanged);
  EXPECT_EQ(renderer->hdr()->hdr.width(), 240u);
  EXPECT_EQ(renderer->hdr()->compositor.width(), 240u);
  EXPECT_EQ(renderer->device().acquire().status, gpu::SurfaceStatus::Ok);
}

TEST_F(RendererWindowTest, AWindowThatDoesNotExistIsAnErrorValue) {
  const char* name = std::getenv("DISPLAY");
  auto device = gpu::bring_up_device(std::string(name != nullptr ? name : ""));
  TESSARY_REQUIRE_OR_SKIP(device.has_value(), "no OpenGL 3.3 on X11: " + (device ? std::string() : device.error().message));
  // An id no window has: beyond every resource id this client was given.
  Window missing = map_window(20, 20) + 0x0fffff;
  auto attached = gpu::attach_window(**device, missing);
  ASSERT_FALSE(attached.has_value());
  EXPECT_EQ(attached.error().message, "failed to create surface");
  // The process and the context go on: a real window still attaches.
  auto again = gpu::attach_window(**device, window_);
  EXPECT_TRUE(again.has_value()) << (again ? "" : again.error().message);
}

}  // namespace
}  // namespace tessary::testing
