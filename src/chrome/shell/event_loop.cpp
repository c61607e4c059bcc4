#include "chrome/shell/event_loop.h"

#include <vector>

namespace tessary::chrome::shell {

void run_event_loop(platform::WindowSystem& system, LoopHandler& handler) {
  EventLoop loop;
  handler.resumed(loop);
  std::vector<platform::WindowEvent> batch;
  while (!loop.exiting()) {
    batch.clear();
    system.drain(batch);
    for (const platform::WindowEvent& event : batch) {
      if (loop.exiting()) break;
      handler.window_event(loop, event);
    }
    if (loop.exiting()) break;
    // Each turn decides its own wake-up; a turn that decides nothing sleeps
    // until the next event.
    loop.set_control_flow({});
    handler.about_to_wait(loop);
    if (loop.exiting()) break;
    system.wait(loop.control_flow());
  }
}

}  // namespace tessary::chrome::shell
