// The loop's rhythm against a scripted window system: the resume comes
// first, each batch of events is followed by exactly one about-to-wait, a
// deadline runs a turn without events, and exiting stops the loop.

#include <gtest/gtest.h>

#include "chrome/shell/event_loop.h"
#include "shell_fakes.h"

namespace tessary::chrome::shell {
namespace {

class TracingHandler final : public LoopHandler {
 public:
  std::vector<std::string> trace;
  int turns_before_exit = 3;
  std::optional<SteadyInstant> deadline;

  void resumed(EventLoop&) override { trace.push_back("resumed"); }
  void window_event(EventLoop& loop, const platform::WindowEvent& event) override {
    trace.push_back(std::holds_alternative<platform::CloseRequested>(event) ? "close" : "event");
    if (std::holds_alternative<platform::CloseRequested>(event)) loop.exit();
  }
  void about_to_wait(EventLoop& loop) override {
    trace.push_back("turn");
    if (--turns_before_exit == 0) {
      loop.exit();
      return;
    }
    loop.set_control_flow({deadline});
  }
};

TEST(EventLoop, ResumeThenOneTurnPerBatch) {
  fakes::FakeWindowSystem system;
  system.batches.push_back({platform::Moved{}, platform::CursorLeft{}});
  system.batches.push_back({});
  system.batches.push_back({platform::Moved{}});
  TracingHandler handler;
  handler.deadline = SteadyInstant{std::chrono::seconds(5)};
  run_event_loop(system, handler);
  EXPECT_EQ(handler.trace, (std::vector<std::string>{"resumed", "event", "event", "turn", "turn", "event", "turn"}));
  // The two turns that did not end the loop waited for their deadline.
  ASSERT_EQ(system.waits.size(), 2u);
  EXPECT_EQ(system.waits[0].wait_until, handler.deadline);
}

TEST(EventLoop, ExitDuringEventsEndsWithoutAnotherTurn) {
  fakes::FakeWindowSystem system;
  system.batches.push_back({platform::CloseRequested{}, platform::Moved{}});
  TracingHandler handler;
  run_event_loop(system, handler);
  EXPECT_EQ(handler.trace, (std::vector<std::string>{"resumed", "close"}));
  EXPECT_TRUE(system.waits.empty());
}

}  // namespace
}  // namespace tessary::chrome::shell
