#pragma once
// A process-wide value that any thread may read and the UI thread replaces:
// an immutable snapshot behind a shared pointer. A reader takes the pointer
// and keeps using the value for as long as it likes, without holding any lock
// across its own calls, so a nested read on one thread is as safe as a read
// on another; a writer publishes a whole new value, and readers still holding
// the old one keep it alive until they let it go.
//
// The pointer itself is copied under a mutex held only for that copy. (g++
// 12's std::atomic<std::shared_ptr> would do the same with a spin bit, but
// ThreadSanitizer cannot see that bit as a lock and reports every reader.)

#include <memory>
#include <mutex>
#include <utility>

namespace tessary {

template <class T>
class Published {
 public:
  explicit Published(T initial) : current_(std::make_shared<const T>(std::move(initial))) {}

  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  // The value as last published.
  std::shared_ptr<const T> load() const {
    std::lock_guard lock(pointer_mutex_);
    return current_;
  }

  // Replaces the value for every later read.
  void store(T value) {
    std::lock_guard lock(writer_mutex_);
    publish(std::move(value));
  }

  // Replaces the value with `change(copy of the current value)`. Writers are
  // serialised among themselves so that two changes to different fields of
  // one record cannot undo each other; readers never wait for them beyond
  // the pointer swap.
  template <class Change>
  void update(Change&& change) {
    std::lock_guard lock(writer_mutex_);
    T next = *load();
    std::forward<Change>(change)(next);
    publish(std::move(next));
  }

 private:
  void publish(T value) {
    std::shared_ptr<const T> next = std::make_shared<const T>(std::move(value));
    {
      std::lock_guard lock(pointer_mutex_);
      current_.swap(next);
    }
    // The value replaced (in `next` now) is released here, outside the
    // pointer's lock, if no reader still holds it.
  }

  mutable std::mutex pointer_mutex_;
  std::shared_ptr<const T> current_;
  std::mutex writer_mutex_;
};

}  // namespace tessary
