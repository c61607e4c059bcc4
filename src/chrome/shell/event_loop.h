#pragma once
// The one event loop of the UI thread, over the window system: a resume
// before the first turn, then for each turn the queued events, one
// about-to-wait step, and a wait until the next event or the deadline that
// step chose. Nothing else wakes it.

#include "platform/shell/window_shell.h"

namespace tessary::chrome::shell {

class EventLoop {
 public:
  void exit() { exiting_ = true; }
  bool exiting() const { return exiting_; }
  void set_control_flow(platform::ControlFlow flow) { flow_ = flow; }
  const platform::ControlFlow& control_flow() const { return flow_; }

 private:
  bool exiting_ = false;
  platform::ControlFlow flow_;
};

class LoopHandler {
 public:
  virtual ~LoopHandler() = default;
  virtual void resumed(EventLoop& loop) = 0;
  virtual void window_event(EventLoop& loop, const platform::WindowEvent& event) = 0;
  virtual void about_to_wait(EventLoop& loop) = 0;
};

// Runs until a handler asks the loop to exit.
void run_event_loop(platform::WindowSystem& system, LoopHandler& handler);

}  // namespace tessary::chrome::shell
