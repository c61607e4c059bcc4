#pragma once
// What the UI thread asks of the render thread: one `RenderCommand` per
// message, handled strictly in arrival order. Lengths are physical pixels
// unless a field says logical pixels; byte offsets are UTF-8 offsets into the
// document text. Documents travel as rope copies and style snapshots, which
// the render thread then owns; layouts travel as shared immutable values.

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "editor/shared/selection.h"
#include "editor/target.h"
#include "editor/undo/edit_hint.h"
#include "neuro/frame.h"
#include "neuro/milestone.h"
#include "rendering/renderer.h"
#include "rope/rope.h"
#include "text_layout/engine/paragraph_layout.h"
#include "text_offsets/text_offsets.h"

namespace tessary::render_thread {

inline constexpr std::string_view LOG_TARGET = "tessary::rendering::render_thread";

using Selection = editor::Selection;
using ByteRange = text_offsets::ByteRange;
using StyleSnapshotPtr = std::unique_ptr<editor::StyleSnapshot>;

// Tells a waiter on the UI thread that the document it sent has been laid
// out (or overtaken by a newer one). Shared by the sender and the render
// thread; signalled exactly once.
class AppliedSignal {
 public:
  void signal() {
    {
      std::lock_guard lock(mutex_);
      applied_ = true;
      ++signals_;
    }
    ready_.notify_one();
  }
  bool applied() const {
    std::lock_guard lock(mutex_);
    return applied_;
  }
  // How often it was signalled (once, when all is well).
  std::uint32_t signal_count() const {
    std::lock_guard lock(mutex_);
    return signals_;
  }
  // Waits until signalled or `timeout` passed; true when signalled.
  template <class Rep, class Period>
  bool wait_for(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, timeout, [&] { return applied_; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  bool applied_ = false;
  std::uint32_t signals_ = 0;
};
using SharedAppliedSignal = std::shared_ptr<AppliedSignal>;

// Signals the signal held, if any, and lets it go.
void signal_applied(SharedAppliedSignal& signal);

// What to do with the scroll position right after the next relayout.
enum class ScrollRequestKind : std::uint8_t { Keep, Reset, RestoreAnchor };
struct ScrollRequest {
  ScrollRequestKind kind = ScrollRequestKind::Keep;
  // RestoreAnchor: the view is put where the top of the visual line holding
  // `byte` lies `delta` logical px (× scale) below the viewport's top.
  std::uint64_t byte = 0;
  float delta = 0;

  static ScrollRequest keep() { return {}; }
  static ScrollRequest reset() { return {ScrollRequestKind::Reset, 0, 0}; }
  static ScrollRequest restore_anchor(std::uint64_t byte, float delta) {
    return {ScrollRequestKind::RestoreAnchor, byte, delta};
  }
  bool operator==(const ScrollRequest&) const = default;
};

// A document replacement on its way through the render thread. `layout` is
// the UI thread's layout of exactly this text, when one came along; a layout
// is never used with another text. `break_marker` is the break line of a
// change folded into a replacement that waits for its swap point.
struct DocumentUpdate {
  StyleSnapshotPtr styles;
  ScrollRequest scroll;
  editor::EditHint edit_hint;
  Rope text;
  Selection selection;
  text_layout::SharedDocumentLayout layout;
  std::optional<rendering::BreakRecord> break_marker;
};

// ---- The commands, in the order of their numbers ----

struct DocumentChanged {
  StyleSnapshotPtr styles;
  rendering::BreakRecord break_marker;  // flag 2: no break
  editor::EditHint edit_hint;
  Rope text;
  Selection selection;
  SharedAppliedSignal applied;
  text_layout::SharedDocumentLayout layout;
};
struct SwapDocument {
  StyleSnapshotPtr styles;
  editor::EditHint edit_hint;
  Rope text;
  Selection selection;
  SharedAppliedSignal applied;
};
struct SetSelection {
  Selection selection;
};
struct SetDragSelecting {
  bool dragging = false;
};
struct FlashSelection {};
struct ScrollWheel {
  float delta = 0;  // positive scrolls towards the top
  std::uint8_t phase = 0;
};
struct ScrollBy {
  float delta = 0;  // positive scrolls towards the top
};
struct ScrollbarHover {
  float x = 0, y = 0;
};
struct ScrollbarUnhover {};
struct ScrollTo {
  float offset = 0;
};
struct ScrollPage {
  bool down = false;
};
struct NeuroFrame {
  std::vector<neuro::Milestone> milestones;
  neuro::NeuroStats stats;
  neuro::TechniqueMask techniques;
  bool show_stats_overlay = false;
};
struct Resize {
  std::uint32_t width = 0, height = 0;
};
struct ScaleFactorChanged {
  double scale = 1;
};
struct UpdateDocument {
  StyleSnapshotPtr styles;
  editor::EditHint edit_hint;
  Rope text;
  Selection selection;
  ScrollRequest scroll;
  SharedAppliedSignal applied;
  bool animate = false;
};
struct ResetScroll {};
struct RestoreScrollAnchor {
  std::uint64_t byte = 0;
  float delta = 0;  // logical px
};
struct RefreshTheme {};
struct RefreshTextSize {};
struct SetFindMatches {
  std::optional<std::uint64_t> current;
  std::vector<ByteRange> matches;
};
struct ClearFindMatches {};
struct SetSpellingRanges {
  std::vector<ByteRange> ranges;
};
struct Pause {};
struct Resume {};
// A full frame after an expose; while paused, the last composed image is
// copied to the window again.
struct Repaint {};
struct SetBottomPadding {
  float padding = 0;  // logical px
};
struct SetInactive {
  bool inactive = false;
};
struct SetSidebarInset {
  float inset = 0;  // logical px
  bool animate = false;
};
struct Shutdown {};

// The alternatives sit at their numbers: `index()` is a command's number,
// `Repaint` taking the free 24.
using RenderCommand =
    std::variant<DocumentChanged, SwapDocument, SetSelection, SetDragSelecting, FlashSelection, ScrollWheel, ScrollBy,
                 ScrollbarHover, ScrollbarUnhover, ScrollTo, ScrollPage, NeuroFrame, Resize, ScaleFactorChanged,
                 UpdateDocument, ResetScroll, RestoreScrollAnchor, RefreshTheme, RefreshTextSize, SetFindMatches,
                 ClearFindMatches, SetSpellingRanges, Pause, Resume, Repaint, SetBottomPadding, SetInactive,
                 SetSidebarInset, Shutdown>;

inline constexpr std::size_t RENDER_COMMAND_KINDS = 29;
static_assert(std::variant_size_v<RenderCommand> == RENDER_COMMAND_KINDS);
static_assert(std::is_same_v<std::variant_alternative_t<0, RenderCommand>, DocumentChanged>);
static_assert(std::is_same_v<std::variant_alternative_t<14, RenderCommand>, UpdateDocument>);
static_assert(std::is_same_v<std::variant_alternative_t<23, RenderCommand>, Resume>);
static_assert(std::is_same_v<std::variant_alternative_t<24, RenderCommand>, Repaint>);
static_assert(std::is_same_v<std::variant_alternative_t<28, RenderCommand>, Shutdown>);

// The kind's name, for logs and test output.
std::string_view command_name(const RenderCommand& command);

}  // namespace tessary::render_thread
