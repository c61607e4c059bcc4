// The render thread on a plain Xlib window under the test X server: the
// first-frame notice after the first frame, with the theme's paper and the
// first line's glyphs on the window; a resize of the window followed by
// Resize, after which the frame fills the new size; unmap and map followed
// by Repaint; and stop_and_join before the window is destroyed, which leaves
// no X error behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device_setup.h"
#include "platform/linux/x_error_trap.h"
#include "render_thread/render_thread.h"
#include "rendering/renderer_pipelines.h"
#include "support/gpu_reference.h"
#include "support/test_requirements.h"
#include "theme/theme.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The window's pixels as 0xRRGGBB, row by row; empty when they cannot be read.
struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned long> pixels;
  unsigned long at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

WindowImage read_window(Display* display, Window window, int width, int height) {
  XSync(display, False);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  WindowImage read{width, height, {}};
  read.pixels.reserve(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) read.pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
  return read;
}

int channel(unsigned long pixel, int index) { return static_cast<int>((pixel >> (16 - 8 * index)) & 0xff); }

int distance(unsigned long a, unsigned long b) {
  int largest = 0;
  for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(channel(a, c) - channel(b, c)));
  return largest;
}

// The current theme's background as the paper shows it at rest: through
// the tone mapping, before grain and vignette.
unsigned long paper_colour() {
  const auto background = theme::current_theme()->background;
  unsigned long pixel = 0;
  for (int c = 0; c < 3; ++c) {
    const float mapped = reference::tonemap_channel(background[static_cast<std::size_t>(c)], rendering::TONEMAP_SHOULDER);
    pixel = (pixel << 8) | static_cast<unsigned long>(std::clamp(std::lround(mapped * 255.0f), 0L, 255L));
  }
  return pixel;
}

// Grain and the tone mapping's rounding stay well inside this.
constexpr int PAPER_TOLERANCE = 12;
// A glyph's ink is far from the paper; the anti-aliased edges are not
// counted.
constexpr int INK_DISTANCE = 64;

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
  // Tests share the X server and their windows overlap, and without backing
  // store a window that covered ours leaves the background behind: each
  // attempt asks for a new frame, waits for it and reads the window again.
  const auto read_until = [&](int width, int height, const std::function<bool(const WindowImage&)>& shows) {
    WindowImage seen;
    for (int attempt = 0; attempt < 50; ++attempt) {
      XRaiseWindow(display, window);
      XSync(display, False);
      const std::uint64_t before = frames();
      thread->send(render_thread::Repaint{});
      eventually([&] { return frames() > before; });
      seen = read_window(display, window, width, height);
      if (!seen.pixels.empty() && shows(seen)) break;
      std::this_thread::sleep_for(20ms);
    }
    return seen;
  };

  const unsigned long paper = paper_colour();
  const text_layout::SharedTextLayout layout = thread->feedback()->snapshot().layout;
  ASSERT_NE(layout, nullptr);
  ASSERT_FALSE(layout->lines.empty());
  const text_layout::LayoutLine& first_line = layout->lines.front();
  // The ink on the first line: how many pixels and how far they spread
  // across (the caret alone is a few pixels wide).
  struct Ink {
    int pixels = 0;
    int left = 1 << 20;
    int right = -1;
  };
  const auto ink_on_first_line = [&](const WindowImage& image) {
    Ink ink;
    const int top = std::max(0, static_cast<int>(first_line.top));
    const int bottom = std::min(image.height, static_cast<int>(first_line.top + first_line.height) + 1);
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (distance(image.at(x, y), paper) < INK_DISTANCE) continue;
        ++ink.pixels;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
    }
    return ink;
  };
  const auto shows_the_line = [&](const WindowImage& image) {
    const Ink ink = ink_on_first_line(image);
    return distance(image.at(image.width - 8, image.height - 8), paper) <= PAPER_TOLERANCE && ink.pixels >= 40 &&
           ink.right - ink.left >= 60;
  };
  const WindowImage first = read_until(320, 200, shows_the_line);
  ASSERT_FALSE(first.pixels.empty()) << "the window could not be read";
  EXPECT_LE(distance(first.at(first.width - 8, first.height - 8), paper), PAPER_TOLERANCE)
      << std::hex << "paper 0x" << paper << ", seen 0x" << first.at(first.width - 8, first.height - 8);
  EXPECT_LE(distance(first.at(first.width / 2, first.height - 30), paper), PAPER_TOLERANCE) << "below the text";
  const Ink ink = ink_on_first_line(first);
  EXPECT_GE(ink.pixels, 40) << "glyphs on the first line";
  EXPECT_GE(ink.right - ink.left, 60) << "spread along the line, not only the caret";

  XResizeWindow(display, window, 400, 240);
  XSync(display, False);
  const std::uint64_t before_resize = frames();
  thread->send(render_thread::Resize{400, 240});
  EXPECT_TRUE(eventually([&] { return thread->feedback()->snapshot().viewport_height == 240.0f; }));
  EXPECT_TRUE(eventually([&] { return frames() > before_resize; })) << "a frame at the new size";
  // Where the window grew, an undrawn window shows its black background.
  const auto corner_is_paper = [&](const WindowImage& image) {
    return distance(image.at(image.width - 4, image.height - 4), paper) <= PAPER_TOLERANCE;
  };
  const WindowImage grown = read_until(400, 240, corner_is_paper);
  ASSERT_FALSE(grown.pixels.empty()) << "the window could not be read";
  EXPECT_LE(distance(grown.at(grown.width - 4, grown.height - 4), paper), PAPER_TOLERANCE)
      << std::hex << "paper 0x" << paper << ", seen 0x" << grown.at(grown.width - 4, grown.height - 4);
  EXPECT_LE(distance(grown.at(grown.width - 4, 4), paper), PAPER_TOLERANCE) << "the new right edge";
  EXPECT_LE(distance(grown.at(4, grown.height - 4), paper), PAPER_TOLERANCE) << "the new bottom edge";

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
