#pragma once
// Reading a window's pixels back through the test's own X connection.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

}  // namespace tessary::testing
