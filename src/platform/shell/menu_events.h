#pragma once
// The process-wide queue of chosen menu items, by id, and the flags of the
// bar's menu loop. The menu package fills them on the UI thread from inside
// its signal handlers, where nothing else may run; the event loop reads them
// on its next turn.

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tessary::platform {

namespace detail {
struct MenuEventQueue {
  std::mutex mutex;
  std::deque<std::string> ids;
};
inline MenuEventQueue& menu_event_queue() {
  static MenuEventQueue queue;
  return queue;
}
}  // namespace detail

inline void push_menu_event(std::string id) {
  detail::MenuEventQueue& queue = detail::menu_event_queue();
  const std::lock_guard lock(queue.mutex);
  queue.ids.push_back(std::move(id));
}

// Every queued id, in the order chosen; the queue is left empty.
inline std::vector<std::string> take_menu_events() {
  detail::MenuEventQueue& queue = detail::menu_event_queue();
  const std::lock_guard lock(queue.mutex);
  std::vector<std::string> ids(std::make_move_iterator(queue.ids.begin()), std::make_move_iterator(queue.ids.end()));
  queue.ids.clear();
  return ids;
}

// A menu of the bar is open.
inline std::atomic<bool> MENU_LOOP_OPEN{false};
// A menu loop has ended and the event loop has not reacted yet.
inline std::atomic<bool> MENU_LOOP_ENDED{false};
// The next left press in the window is the click that closed a menu.
inline std::atomic<bool> SWALLOW_MENU_CLICK{false};

}  // namespace tessary::platform
