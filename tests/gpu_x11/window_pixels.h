#pragma once
// Reading a window's pixels back through the test's own X connection.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace tessary::testing {

// The window's pixel at (x, y) as 0xRRGGBB; 0xdeadbeef when it cannot be read.
inline unsigned long window_pixel(Display* display, Window window, int x, int y) {
  XSync(display, False);
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0xdeadbeef;
  unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return value;
}

// Draws and presents a frame, then reads the pixel back, until it shows the
// expected colour or two seconds pass. Tests share one X server and their
// windows overlap: without backing store, a window that covered ours for a
// moment leaves the background behind when it goes, so one present is not
// enough to see the frame. Returns the last pixel seen.
template <typename Draw>
unsigned long present_until_pixel(Display* display, Window window, int x, int y, unsigned long expected, Draw draw) {
  unsigned long seen = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    XRaiseWindow(display, window);
    draw();
    seen = window_pixel(display, window, x, y);
    if (seen == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return seen;
}

}  // namespace tessary::testing
