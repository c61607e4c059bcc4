// The render thread on a plain Xlib window under the test X server: the
// first-frame notice after the first frame, a resize of the window followed
// by Resize, unmap and map followed by Repaint, and stop_and_join before the
// window is destroyed, which leaves no X error behind.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device_setup.h"
#include "platform/linux/x_error_trap.h"
#include "render_thread/render_thread.h"
#include "support/test_requirements.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xlib.h>

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

int x_errors = 0;
int count_x_error(Display*, XErrorEvent*) {
  ++x_errors;
  return 0;
}

TEST(RenderThreadWindowTest, FirstFrameResizeRepaintAndAStopBeforeTheWindowGoes) {
  Display* display = XOpenDisplay(nullptr);
  TESSARY_REQUIRE_OR_SKIP(display != nullptr, "no X display to open a window on");
  // This connection's errors are counted instead of ending the process: the
  // render thread's handler, chained in front, passes them on to ours. When
  // it was installed earlier in this process, it stays as it was, and an
  // error here ends the process instead, which fails the test as well.
  auto* previous = XSetErrorHandler(count_x_error);
  if (!gpu::x11::install_error_handler()) XSetErrorHandler(previous);
  x_errors = 0;

  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 200, 0, 0, 0);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }

  FakeClock document_clock;
  editor::Editor editor(editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown("A line on the window.\n")), document_clock));
  const char* name = std::getenv("DISPLAY");
  auto thread = render_thread::RenderThread::start(gpu::gl_device_setup(std::string(name != nullptr ? name : "")), true);
  thread->attach({gpu::WindowSurface{window}, 1.0, editor.text(), editor.style_snapshot(), nullptr});
  const render_thread::SetupAnswer ready = thread->wait_ready();
  if (!ready) {
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  TESSARY_REQUIRE_OR_SKIP(ready.has_value(), "no OpenGL 3.3 on X11: " + (ready ? "" : ready.error()));
  EXPECT_TRUE(thread->wait_first_frame(30s)) << "the notice follows the first frame";
  EXPECT_EQ(thread->feedback()->snapshot().viewport_height, 200.0f);

  const auto frames = [&] { return thread->feedback()->snapshot().frames_presented; };
  XResizeWindow(display, window, 400, 240);
  XSync(display, False);
  const std::uint64_t before_resize = frames();
  thread->send(render_thread::Resize{400, 240});
  EXPECT_TRUE(eventually([&] { return thread->feedback()->snapshot().viewport_height == 240.0f; }));
  EXPECT_TRUE(eventually([&] { return frames() > before_resize; })) << "a frame at the new size";

  XUnmapWindow(display, window);
  XMapWindow(display, window);
  XSync(display, False);
  const std::uint64_t before_repaint = frames();
  thread->send(render_thread::Repaint{});
  EXPECT_TRUE(eventually([&] { return frames() > before_repaint; })) << "an expose is drawn again";

  thread->stop_and_join();
  EXPECT_FALSE(thread->feedback()->snapshot().failed);
  XDestroyWindow(display, window);
  XSync(display, False);
  EXPECT_EQ(x_errors, 0);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace tessary::testing
