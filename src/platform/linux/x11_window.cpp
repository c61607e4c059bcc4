#include "platform/linux/x11_window.h"

#include <X11/Xlib.h>

namespace tessary::gpu::x11 {

void* open_display(const std::string& name) { return XOpenDisplay(name.empty() ? nullptr : name.c_str()); }

void close_display(void* display) {
  if (display != nullptr) XCloseDisplay(static_cast<Display*>(display));
}

bool window_size(void* display, unsigned long window, std::uint32_t& width, std::uint32_t& height) {
  auto* dpy = static_cast<Display*>(display);
  // A window that went is an X error on this connection, which the handler
  // of x_error_trap.h records (the device's connection is registered there).
  Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  Status ok = XGetGeometry(dpy, window, &root, &x, &y, &w, &h, &border, &depth);
  if (ok == 0) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace tessary::gpu::x11
