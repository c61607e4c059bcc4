#pragma once
// The few Xlib calls the GL device needs, kept apart so that Xlib's macros
// (None, Status, Bool, ...) never meet the rest of the code.

#include <cstdint>
#include <string>

namespace tessary::gpu::x11 {

// A display connection of the caller's own; null when it cannot be opened.
void* open_display(const std::string& name);
void close_display(void* display);

// The window's current size in px; false when the request fails.
bool window_size(void* display, unsigned long window, std::uint32_t& width, std::uint32_t& height);

}  // namespace tessary::gpu::x11
