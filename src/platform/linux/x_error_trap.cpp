/*
 * Keeps the X errors of registered connections as values instead of letting them end the process.
 * chained_handler stores an error with its display under the mutex, and sync_and_take_error later
 * collects it; errors of other displays go to the handler that was in place before.
 */
#include "platform/linux/x_error_trap.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace tessary::gpu::x11 {

namespace {

struct Registered {
  Display* display;
  std::optional<XErrorRecord> error;
};

std::mutex& registry_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<Registered>& registry() {
  static std::vector<Registered> displays;
  return displays;
}

XErrorHandler previous_handler = nullptr;

int chained_handler(Display* display, XErrorEvent* event) {
  {
    std::lock_guard lock(registry_mutex());
    auto& displays = registry();
    auto own = std::find_if(displays.begin(), displays.end(), [&](const Registered& r) { return r.display == display; });
    if (own != displays.end()) {
      // Only the first error is kept until it is taken, since later ones often follow from it.
      if (!own->error) own->error = XErrorRecord{event->error_code, event->request_code, event->resourceid};
      return 0;
    }
  }
  // The lock is released before this call, so the earlier handler runs without it.
  return previous_handler != nullptr ? previous_handler(display, event) : 0;
}

}  // namespace

bool install_error_handler() {
  static std::once_flag once;
  bool installed = false;
  std::call_once(once, [&] {
    previous_handler = XSetErrorHandler(chained_handler);
    installed = true;
  });
  return installed;
}

void register_display(void* display) {
  std::lock_guard lock(registry_mutex());
  registry().push_back({static_cast<Display*>(display), std::nullopt});
}

void unregister_display(void* display) {
  std::lock_guard lock(registry_mutex());
  std::erase_if(registry(), [&](const Registered& r) { return r.display == display; });
}

std::optional<XErrorRecord> sync_and_take_error(void* display) {
  // XSync can run chained_handler on this thread, which takes the mutex; syncing with the lock
  // held would deadlock.
  XSync(static_cast<Display*>(display), False);
  std::lock_guard lock(registry_mutex());
  for (Registered& r : registry())
    if (r.display == display) return std::exchange(r.error, std::nullopt);
  return std::nullopt;
}

}  // namespace tessary::gpu::x11
