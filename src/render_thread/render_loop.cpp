/*
 * Runs the render thread's cycle: queued commands change the document state, a pass turns that
 * state into layout, scroll position and perhaps a frame, and a timed wait ends at the next
 * deadline or command. Commands mostly leave flags and one-shot values in the state, which the
 * pass takes and clears, so a burst of them costs one relayout. Results go back through the locked
 * feedback values, the scroll offset cell and the applied signal. The pass relies on the queue
 * having been drained first, since that is also where a paused loop blocks.
 */
#include "render_thread/render_loop.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "core/log.h"
#include "rendering/frame_pacer.h"

namespace tessary::render_thread {

void FrameGate::report(SteadyInstant now) {
  if (now - last_report_ < std::chrono::seconds(1)) return;
  const std::uint32_t total = presented_ + skipped_;
  // With nothing counted the share would be 0/0, so only the log line is skipped. With 3 presented
  // and 57 skipped, idle is 57 / 60 * 100 = 95%.
  if (total > 0) {
    const double idle = static_cast<double>(skipped_) / static_cast<double>(total) * 100.0;
    log::get(LOG_TARGET)->debug("[frame-gate] presented {} | skipped {} | idle {:.0f}%", presented_, skipped_, idle);
  }
  presented_ = 0;
  skipped_ = 0;
  last_report_ = now;
}

RenderLoop::RenderLoop(rendering::Renderer& renderer, Rope text, StyleSnapshotPtr styles,
                       Receiver<RenderCommand>& commands, ScrollOffsetCell& scroll_offset, RenderFeedback& feedback,
                       std::optional<FirstFrameNotifier> notifier, const Clock& clock)
    : renderer_(renderer),
      commands_(commands),
      scroll_offset_(scroll_offset),
      feedback_(feedback),
      notifier_(std::move(notifier)),
      clock_(clock),
      last_present_(clock.steady_now()),
      gate_(last_present_) {
  state_.text = std::move(text);
  state_.styles = std::move(styles);
  // Reads the member, because the parameter of the same name was moved from in the initialiser
  // list. The size then goes through the same resize step as any later one.
  if (notifier_) state_.resize = std::pair{notifier_->width, notifier_->height};
  publish_layout();
  // With the window's size on its way, this layout is for no real width: the
  // UI thread would take it as the document's and measure motions against
  // it. The first pass lays out at the size and publishes that.
  if (!state_.resize) publish_laid_out(true);
}

void RenderLoop::publish_laid_out(bool own) {
  std::shared_ptr<const LaidOutDocument> next;
  if (own && renderer_.document_layout()) {
    const text_layout::TextMetrics& metrics = renderer_.metrics();
    next = std::make_shared<const LaidOutDocument>(LaidOutDocument{
        renderer_.document_layout(), state_.text, static_cast<float>(renderer_.surface_width()),
        renderer_.scale_factor(), metrics.sidebar_inset, metrics.font_size, metrics.line_height_scale});
  }
  // The one replaced may hold the last reference to a whole layout: it is
  // released after the lock.
  std::shared_ptr<const LaidOutDocument> previous;
  feedback_.update([&](FeedbackValues& values) { previous = std::exchange(values.laid_out, std::move(next)); });
}

void RenderLoop::publish_layout() {
  const text_layout::SharedTextLayout& layout = renderer_.current_layout();
  const float offset = renderer_.scroll().offset();
  const float viewport = renderer_.viewport_height();
  feedback_.update([&](FeedbackValues& values) {
    values.layout = layout;
    values.scroll_offset = offset;
    values.viewport_height = viewport;
    values.column_left = layout ? layout->column_left_x : 0.0f;
  });
}

RenderLoop::Flow RenderLoop::drain() {
  // An empty or disconnected queue ends the drain; a disconnected channel
  // ends the loop at its next wait.
  while (auto command = commands_.try_recv()) {
    // Commands queued behind the one that ends the loop stay unhandled.
    if (handle(std::move(*command))) return Flow::End;
  }
  return Flow::Continue;
}

bool RenderLoop::handle(RenderCommand command) {
  const bool was_paused = state_.paused;
  const bool end = handle_render_command(std::move(command), renderer_, state_);
  // With the frame count, so that a pause can be seen to have drawn nothing.
  if (state_.paused != was_paused) {
    log::get(LOG_TARGET)->debug("rendering {} after {} frames", state_.paused ? "paused" : "resumed", frames_);
  }
  return end;
}

RenderLoop::Flow RenderLoop::take_commands() {
  if (drain() == Flow::End) return Flow::End;
  // The flag is looked at again only after the whole queue is drained: a Resume with a Pause right
  // behind it keeps the loop blocked here, without a pass in between.
  while (state_.paused) {
    feedback_.update([](FeedbackValues& values) { values.paused = true; });
    auto command = commands_.recv();
    if (!command) return Flow::End;
    if (handle(std::move(*command))) return Flow::End;
    if (drain() == Flow::End) return Flow::End;
  }
  return Flow::Continue;
}

void RenderLoop::pass() {
  ++passes_;
  if (state_.resize) {
    const auto [width, height] = *std::exchange(state_.resize, std::nullopt);
    switch (renderer_.resize_targets(width, height)) {
      case rendering::ResizeOutcome::HeightChanged:
        state_.caret_check = true;
        break;
      case rendering::ResizeOutcome::WidthChanged:
        // Every line breaks anew: the UI thread's layout was made for the
        // old width.
        state_.relayout = true;
        // Dropping the layout also makes `own` true below, so the text is laid out here at the new
        // width.
        state_.layout = nullptr;
        break;
      case rendering::ResizeOutcome::Unchanged:
        break;
    }
  }

  // Clamped once, after the commands, and used for the whole pass. The state keeps the selection
  // as it was sent.
  Selection selection = clamp_selection(state_.selection, state_.text);
  if (state_.relayout) {
    const editor::EditHint hint = renderer_.take_pending_edit();
    const bool own = !state_.layout;
    if (!own) {
      // The layout is handed over once. A later relayout without a new document finds none and
      // lays out the text itself.
      renderer_.relayout_on_render_thread(std::exchange(state_.layout, nullptr), hint, selection.head);
    } else {
      // Styles are needed only on this path. The exception leaves the loop and ends the thread's
      // body.
      if (!state_.styles) throw std::logic_error("a document came without its styles");
      const auto started = std::chrono::steady_clock::now();
      renderer_.rebuild_layout_and_instances(state_.text, *state_.styles, hint);
      log::get(LOG_TARGET)
          ->debug("laid out the whole document ({} bytes) in {:.1f} ms", state_.text.len_bytes(),
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    publish_laid_out(own);
    renderer_.reset_tick_clock();
    const ScrollRequest scroll = std::exchange(state_.scroll, ScrollRequest::keep());
    if (scroll.kind == ScrollRequestKind::Reset) {
      renderer_.reset_scroll();
    } else if (scroll.kind == ScrollRequestKind::RestoreAnchor) {
      renderer_.restore_scroll_anchor(scroll.byte, scroll.delta);
    }
    // Comes after the scroll request and so has the last word: a restored anchor that leaves the
    // caret out of view is corrected here. This also covers a pending caret check, hence both
    // flags are cleared.
    renderer_.ensure_caret_visible(selection.head, selection.affinity, !state_.jump_caret);
    state_.jump_caret = false;
    state_.relayout = false;
    state_.caret_check = false;
    publish_layout();
    // Signalled only after the feedback holds the new layout, so a waiter that wakes up reads
    // values of the document it sent.
    signal_applied(state_.applied);
  } else if (state_.caret_check) {
    renderer_.ensure_caret_visible(selection.head, selection.affinity, true);
    state_.caret_check = false;
  }

  if (renderer_.scroll_rebuild()) {
    const text_layout::SharedTextLayout& layout = renderer_.current_layout();
    feedback_.update([&](FeedbackValues& values) { values.layout = layout; });
  }

  // Stored after the relayout and caret steps, so that a scroll position they changed is already
  // in the value.
  store_scroll_offset(scroll_offset_, renderer_.scroll().offset());
  const std::optional<rendering::ScrollbarGeometry> scrollbar = renderer_.scrollbar_geometry();
  const float viewport = renderer_.viewport_height();
  const std::uint64_t passes = passes_;
  feedback_.update([&](FeedbackValues& values) {
    values.scrollbar = scrollbar;
    values.viewport_height = viewport;
    values.passes = passes;
    values.paused = false;
  });

  renderer_.tick(selection.anchor, selection.head, selection.affinity);

  if (renderer_.take_swap_due() && state_.pending_swap) {
    DocumentUpdate update = std::move(*state_.pending_swap);
    // Moving the update out leaves the optional engaged. Without the reset, the next swap point
    // would install an emptied document.
    state_.pending_swap.reset();
    // Laid out on the next pass; this frame still shows the old text.
    apply_document_snapshot(renderer_, state_, std::move(update));
  }

  // Taken before presenting and passed on as the last-present instant, so the time spent in
  // `present` counts towards the next frame's period.
  const SteadyInstant now = clock_.steady_now();
  if (rendering::frame_due(renderer_.pacer(), now, last_present_)) {
    note_frame(renderer_.present(selection.anchor, selection.head), now);
  } else {
    gate_.count(false);
  }
  gate_.report(clock_.steady_now());
}

void RenderLoop::note_frame(bool reached_window, SteadyInstant now) {
  gate_.count(reached_window);
  // The shell must never show a window that had no frame yet, and a
  // refused frame must not hold the next one back for a whole period.
  if (!reached_window) return;
  last_present_ = now;
  const std::uint64_t frames = ++frames_;
  feedback_.update([&](FeedbackValues& values) { values.frames_presented = frames; });
  if (notifier_) {
    // A shell that stopped waiting is no reason to fail.
    notifier_->sender.send(FirstFrame{});
    // Emptied after the first frame, so later frames send nothing.
    notifier_.reset();
  }
}

RenderLoop::Flow RenderLoop::wait() {
  const auto timeout = rendering::next_pass_in(renderer_.pacer(), clock_.steady_now(), last_present_);
  // Only the duration comes from the loop's own clock; the deadline is set on the real steady
  // clock, which the channel waits by. The two clocks need not agree on the time.
  auto command = commands_.recv_until(std::chrono::steady_clock::now() + timeout);
  if (command) return handle(std::move(*command)) ? Flow::End : Flow::Continue;
  // A timeout means the next pass is due; only a disconnected channel ends the loop.
  return command.error() == RecvError::Disconnected ? Flow::End : Flow::Continue;
}

void RenderLoop::run() {
  while (take_commands() == Flow::Continue) {
    pass();
    if (wait() == Flow::End) return;
  }
}

void render_thread_main(rendering::Renderer& renderer, Rope text, StyleSnapshotPtr styles,
                        Receiver<RenderCommand>& commands, ScrollOffsetCell& scroll_offset, RenderFeedback& feedback,
                        std::optional<FirstFrameNotifier> notifier, const Clock& clock) {
  // The loop keeps references to the renderer, channel, offset cell, feedback and clock, so they
  // must outlive this call. The document state belongs to the loop and goes with it.
  RenderLoop loop(renderer, std::move(text), std::move(styles), commands, scroll_offset, feedback,
                  std::move(notifier), clock);
  loop.run();
}

}  // namespace tessary::render_thread
