#pragma once
// X errors on the render thread's own display connection, as values.
// Xlib's default handler ends the process, and the handler is process-wide
// (GDK sets its own when it opens its display), so one handler of ours is
// chained in front of whatever is in place: it records the errors of the
// connections registered here and passes every other display's errors on.

#include <cstdint>
#include <optional>

namespace tessary::gpu::x11 {

// Installs the chained handler; later calls do nothing and return false.
// The shell calls it once GTK has opened its display, before the render
// thread starts.
bool install_error_handler();

// Errors of `display` are recorded from now on, until unregistered.
void register_display(void* display);
void unregister_display(void* display);

struct XErrorRecord {
  std::uint8_t error_code = 0;
  std::uint8_t request_code = 0;
  unsigned long resource = 0;
};

// Sends everything queued on `display` and waits for the replies (XSync),
// then returns the first error recorded for it since the last call, and
// forgets it.
std::optional<XErrorRecord> sync_and_take_error(void* display);

}  // namespace tessary::gpu::x11
