#pragma once
// The render thread and its handle. `start` spawns the thread, which brings
// the GPU up at once, while the UI thread goes on with its window and the
// document; `attach` then hands over the window (or an offscreen size), the
// scale and the first document, and the thread builds the renderer and runs
// the render loop. Whatever fails on the thread, set-up or a frame, ends the
// thread and never the process: the writer's text lives on the UI thread.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/channel.h"
#include "core/clock.h"
#include "platform/gpu/device_setup.h"
#include "render_thread/render_command.h"
#include "render_thread/render_feedback.h"
#include "render_thread/render_loop.h"

namespace tessary::render_thread {

// The second step of set-up: where to draw, at what scale, and the first
// document, with the UI thread's layout of it when one exists (made for the
// same width, scale and metrics).
struct AttachRequest {
  gpu::SurfaceTarget target;
  double scale = 1;
  Rope text;
  StyleSnapshotPtr styles;
  text_layout::SharedDocumentLayout layout;
};

// "ready", or the message of the set-up step that failed.
using SetupAnswer = std::expected<void, std::string>;

// Everything the thread takes along when it is spawned.
struct RenderThreadStart {
  std::unique_ptr<gpu::DeviceSetup> setup;
  Receiver<AttachRequest> attach;
  Receiver<RenderCommand> commands;
  Sender<SetupAnswer> ready;
  std::optional<Sender<FirstFrame>> first_frame;
  SharedFeedback feedback;
  SharedScrollOffsetCell scroll_offset;
  const Clock* clock = nullptr;
};

// The render thread's body: set-up, the loop, and the clean-up, which runs
// however the thread ends. An exception is logged as a panic ("panic: " and
// its message, target `tessary`) and marks the feedback failed; once the
// thread ends, the feedback says so and sends to it are dropped.
void render_thread_entry(RenderThreadStart start) noexcept;

class RenderThread {
 public:
  // Spawns the render thread and returns at once. With
  // `notify_first_frame`, the first frame that reaches the window is
  // announced on `wait_first_frame`.
  static std::unique_ptr<RenderThread> start(std::unique_ptr<gpu::DeviceSetup> setup, bool notify_first_frame,
                                             const Clock& clock = SystemClock::instance());

  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;
  // Stops and joins the thread if that has not happened yet.
  ~RenderThread();

  // Hands the second step of set-up to the thread; only the first call
  // counts. Returns at once.
  void attach(AttachRequest request);
  // Waits for the thread's answer to set-up: ready once the renderer
  // exists, or the failed step's message (then the thread has ended).
  SetupAnswer wait_ready();
  // Waits at most `timeout` for the first frame on the window.
  bool wait_first_frame(std::chrono::milliseconds timeout);

  // Queues a command; false (the command dropped) once the thread has ended
  // or the sender was released.
  bool send(RenderCommand command) const { return commands_.send(std::move(command)); }
  // A sender of the handle's channel, for whoever else sends commands.
  Sender<RenderCommand> sender() const { return commands_; }
  // The handle stops sending: once every other sender is gone too, the
  // loop ends by itself.
  void release_sender() { commands_.reset(); }

  const SharedFeedback& feedback() const { return feedback_; }
  const SharedScrollOffsetCell& scroll_offset_cell() const { return scroll_offset_; }

  // Sends Shutdown and waits for the thread to end. Returns at once when it
  // has ended already.
  void stop_and_join();

 private:
  RenderThread() = default;

  std::thread thread_;
  Sender<RenderCommand> commands_;
  Sender<AttachRequest> attach_;
  Receiver<SetupAnswer> ready_;
  std::optional<SetupAnswer> answer_;
  Receiver<FirstFrame> first_frame_;
  bool first_frame_seen_ = false;
  SharedFeedback feedback_;
  SharedScrollOffsetCell scroll_offset_;
};

}  // namespace tessary::render_thread
