#pragma once
// The render loop: drain the commands, lay out, scroll, tick, present when a
// frame is due, report how many passes drew, and sleep until the next
// deadline or command.

#include <cstdint>
#include <optional>

#include "core/channel.h"
#include "core/clock.h"
#include "render_thread/command_handler.h"
#include "render_thread/render_command.h"
#include "render_thread/render_feedback.h"
#include "rendering/renderer.h"

namespace tessary::render_thread {

// The message of the first-frame notifier: a frame has reached the window.
struct FirstFrame {};

// Fired once, after the first frame that reached the window, with the
// window's size when the notifier was made.
struct FirstFrameNotifier {
  Sender<FirstFrame> sender;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Counts the passes that presented and those that did not, and once a
// second logs the share of idle passes at debug level.
class FrameGate {
 public:
  explicit FrameGate(SteadyInstant now) : last_report_(now) {}
  void count(bool presented) { ++(presented ? presented_ : skipped_); }
  // Logs "[frame-gate] presented … | skipped … | idle …%" when a whole
  // second has passed since the last report and any pass was counted; the
  // counts start again either way once the second is over.
  void report(SteadyInstant now);
  std::uint32_t presented() const { return presented_; }
  std::uint32_t skipped() const { return skipped_; }

 private:
  SteadyInstant last_report_;
  std::uint32_t presented_ = 0;
  std::uint32_t skipped_ = 0;
};

// The loop's state and its steps, one by one so that a test can drive
// them on its own thread: `run` is take_commands, pass and wait until a
// step says the loop ends.
class RenderLoop {
 public:
  enum class Flow : std::uint8_t { Continue, End };

  // Publishes the renderer's first layout to the feedback.
  RenderLoop(rendering::Renderer& renderer, Rope text, StyleSnapshotPtr styles, Receiver<RenderCommand>& commands,
             ScrollOffsetCell& scroll_offset, RenderFeedback& feedback, std::optional<FirstFrameNotifier> notifier,
             const Clock& clock);

  // Every queued command; while paused, blocks until a command comes, until
  // one resumes. End on Shutdown or when the paused wait finds every sender
  // gone.
  Flow take_commands();
  // Resize, relayout, caret, band, feedback, tick, swap point, present and
  // the frame-gate report.
  void pass();
  // Sleeps until the next pass is due or a command comes (and handles it).
  Flow wait();
  // After a frame was due at `now`: only one that reached the window counts
  // as presented, sets the last-present instant and fires the first-frame
  // notifier; a refused one (an outdated or lost surface) counts as skipped.
  void note_frame(bool reached_window, SteadyInstant now);
  void run();

  RenderDocState& state() { return state_; }
  const FrameGate& gate() const { return gate_; }
  std::uint64_t passes() const { return passes_; }
  std::uint64_t frames_presented() const { return frames_; }
  SteadyInstant last_present() const { return last_present_; }

 private:
  bool handle(RenderCommand command);
  Flow drain();
  void publish_layout();
  // The whole layout after a layout of the render thread's own (`own`), or
  // none after one the UI thread sent.
  void publish_laid_out(bool own);

  rendering::Renderer& renderer_;
  Receiver<RenderCommand>& commands_;
  ScrollOffsetCell& scroll_offset_;
  RenderFeedback& feedback_;
  std::optional<FirstFrameNotifier> notifier_;
  const Clock& clock_;
  RenderDocState state_;
  SteadyInstant last_present_;
  FrameGate gate_;
  std::uint64_t passes_ = 0;
  std::uint64_t frames_ = 0;
};

// The body of the render thread once the renderer exists. Returns after
// Shutdown or when every sender is gone; failures leave it as exceptions.
void render_thread_main(rendering::Renderer& renderer, Rope text, StyleSnapshotPtr styles,
                        Receiver<RenderCommand>& commands, ScrollOffsetCell& scroll_offset, RenderFeedback& feedback,
                        std::optional<FirstFrameNotifier> notifier, const Clock& clock);

}  // namespace tessary::render_thread
