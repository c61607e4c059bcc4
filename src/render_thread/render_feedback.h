#pragma once
// What the render thread publishes for the UI thread: the band of layout on
// screen, the scrollbar, the scroll offset as of the last relayout, the
// viewport and the column's left edge, all under one mutex held only for a
// few stores or one copy; and the current scroll offset in a cell of its own
// that the UI thread reads without a lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "rendering/scrolling.h"
#include "rope/rope.h"
#include "text_layout/engine/paragraph_layout.h"
#include "text_layout/layout.h"

namespace tessary::render_thread {

// The whole document as the render thread last laid it out itself, with the
// text it was made from and what it was made for, so that the UI thread can
// take it over instead of shaping the same text again. A layout is only
// ever taken for the very text it was made from.
struct LaidOutDocument {
  text_layout::SharedDocumentLayout layout;
  Rope text;
  float width = 0;  // physical px
  float scale = 1;
  float sidebar_inset = 0;  // logical px
  float font_size = 0;      // logical px
  float line_height_scale = 0;
};

struct FeedbackValues {
  text_layout::SharedTextLayout layout;
  // Set after each full layout the render thread makes itself; none once it
  // works from a layout the UI thread sent (the UI thread has that one).
  std::shared_ptr<const LaidOutDocument> laid_out;
  std::optional<rendering::ScrollbarGeometry> scrollbar;
  float scroll_offset = 0;
  float viewport_height = 0;
  float column_left = 0;
  // The loop's passes and the frames that reached the window, from its start.
  std::uint64_t passes = 0;
  std::uint64_t frames_presented = 0;
  // The loop blocks on its channel until a command comes.
  bool paused = false;
  // The render thread has ended; `failed` when it ended by a failure (the
  // writer's text is safe on the UI thread, but nothing is drawn any more).
  bool ended = false;
  bool failed = false;
};

class RenderFeedback {
 public:
  FeedbackValues snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
  }
  // Runs `read` on the values under the lock and returns what it gives:
  // copy out only what is needed.
  template <class Read>
  auto read(Read&& read) const {
    std::lock_guard lock(mutex_);
    return std::forward<Read>(read)(static_cast<const FeedbackValues&>(values_));
  }
  // Runs `change` on the values under the lock: keep it to a few stores.
  template <class Change>
  void update(Change&& change) {
    std::lock_guard lock(mutex_);
    std::forward<Change>(change)(values_);
  }

 private:
  mutable std::mutex mutex_;
  FeedbackValues values_;
};
using SharedFeedback = std::shared_ptr<RenderFeedback>;

// Overwritten with the scroll offset on every pass; a reader may see the
// previous pass's value.
using ScrollOffsetCell = std::atomic<float>;
using SharedScrollOffsetCell = std::shared_ptr<ScrollOffsetCell>;

inline void store_scroll_offset(ScrollOffsetCell& cell, float offset) {
  cell.store(offset, std::memory_order_relaxed);
}
inline float load_scroll_offset(const ScrollOffsetCell& cell) { return cell.load(std::memory_order_relaxed); }

}  // namespace tessary::render_thread
