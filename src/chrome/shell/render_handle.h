#pragma once
// The render thread as the shell sees it. Started right after the window
// system (its GPU bring-up overlaps the rest of start-up), attached to the
// window once that exists. Tests use a handle that records the commands.

#include <chrono>
#include <memory>

#include "core/channel.h"
#include "render_thread/render_command.h"
#include "render_thread/render_feedback.h"
#include "render_thread/render_thread.h"

namespace tessary::chrome::shell {

class RenderHandle {
 public:
  virtual ~RenderHandle() = default;
  virtual void attach(render_thread::AttachRequest request) = 0;
  // Ready, or the message of the set-up step that failed.
  virtual render_thread::SetupAnswer wait_ready() = 0;
  virtual bool wait_first_frame(std::chrono::milliseconds timeout) = 0;
  virtual Sender<render_thread::RenderCommand> sender() const = 0;
  virtual render_thread::SharedFeedback feedback() const = 0;
  virtual render_thread::SharedScrollOffsetCell scroll_offset_cell() const = 0;
  // Sends Shutdown and waits for the thread; at once when it has ended.
  virtual void stop_and_join() = 0;
};

// The real render thread behind the handle.
class ThreadRenderHandle final : public RenderHandle {
 public:
  explicit ThreadRenderHandle(std::unique_ptr<render_thread::RenderThread> thread) : thread_(std::move(thread)) {}

  void attach(render_thread::AttachRequest request) override { thread_->attach(std::move(request)); }
  render_thread::SetupAnswer wait_ready() override { return thread_->wait_ready(); }
  bool wait_first_frame(std::chrono::milliseconds timeout) override { return thread_->wait_first_frame(timeout); }
  Sender<render_thread::RenderCommand> sender() const override { return thread_->sender(); }
  render_thread::SharedFeedback feedback() const override { return thread_->feedback(); }
  render_thread::SharedScrollOffsetCell scroll_offset_cell() const override { return thread_->scroll_offset_cell(); }
  void stop_and_join() override { thread_->stop_and_join(); }

 private:
  std::unique_ptr<render_thread::RenderThread> thread_;
};

}  // namespace tessary::chrome::shell
