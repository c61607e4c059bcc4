#pragma once
// Runs the GTK main context from a benchmark: the panel benchmarks wait for
// a page's "ready" or let the window system settle without a main loop.

#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tessary::bench {

// Iterates the default main context until `condition` holds; false when the
// deadline passed first.
inline bool pump_until(const std::function<bool()>& condition,
                       std::chrono::seconds deadline = std::chrono::seconds(30)) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    if (g_main_context_iteration(nullptr, FALSE) == FALSE) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

inline void pump_for(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  pump_until([&] { return std::chrono::steady_clock::now() >= until; });
}

}  // namespace tessary::bench
