// The render thread on the recording GPU: set-up in two steps with its
// answer, the first frame, the ends a thread can take (Shutdown, every sender
// gone, a failed set-up step, a GPU that throws in the middle of a frame),
// idling and the pause. Nothing here times anything: waits are bounded only
// so that a broken thread fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "render_thread/render_thread.h"
#include "rendering/renderer_fixture.h"
#include "support/fake_device_setup.h"
#include "support/log_capture.h"

namespace tessary::render_thread {
namespace {

using namespace std::chrono_literals;
using testing::FakeDeviceSetup;
using testing::FakeSetupProbe;

// Polls `condition` until it holds or `limit` passes.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
  // The steady clock keeps the deadline independent of changes to the system time.
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so it runs at least once, even with a limit of
  // zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class RenderThreadTest : public ::testing::Test {
 protected:
  // The editor lives only for this call; the request takes the text and a style snapshot from it.
  AttachRequest first_document(std::string_view markdown = rendering::paragraphs(40)) {
    editor::Editor editor(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
    // The height of 400 at scale 1.0 comes back as viewport_height in the first test, so the two
    // must change together.
    return AttachRequest{gpu::HeadlessSurface{640, 400}, 1.0, editor.text(), editor.style_snapshot(), nullptr};
  }

  // Started and attached, its first frame seen.
  std::unique_ptr<RenderThread> running(std::unique_ptr<FakeDeviceSetup> setup = std::make_unique<FakeDeviceSetup>()) {
    // The probe is taken before the move below, which leaves `setup` null.
    probe = setup->probe;
    auto thread = RenderThread::start(std::move(setup), true);
    thread->attach(first_document());
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result can't do. A thread that failed its set-up is therefore still handed back.
    EXPECT_TRUE(thread->wait_ready().has_value());
    EXPECT_TRUE(thread->wait_first_frame(20s));
    return thread;
  }

  // Counts turns of the loop, whether or not they drew; an idle loop raises this number while
  // frames_presented stands still.
  std::uint64_t passes(const RenderThread& thread) const { return thread.feedback()->snapshot().passes; }
  std::uint64_t frames(const RenderThread& thread) const { return thread.feedback()->snapshot().frames_presented; }

  FakeClock clock;
  // Shared with the set-up that has moved into the thread, so that a test can still read its flags
  // and switch its fault on.
  std::shared_ptr<FakeSetupProbe> probe;
};

TEST_F(RenderThreadTest, BringUpRunsBeforeAttachThenReadyThenTheFirstFrame) {
  auto setup = std::make_unique<FakeDeviceSetup>();
  probe = setup->probe;
  auto thread = RenderThread::start(std::move(setup), true);
  // Nothing has been attached yet, so a bring-up seen here can't have been set off by the window.
  ASSERT_TRUE(eventually([&] { return probe->brought_up.load(); })) << "bring-up does not wait for the window";
  EXPECT_FALSE(probe->attached);
  EXPECT_FALSE(thread->feedback()->snapshot().layout) << "the feedback starts empty";

  thread->attach(first_document());
  const SetupAnswer ready = thread->wait_ready();
  ASSERT_TRUE(ready.has_value()) << ready.error();
  EXPECT_TRUE(thread->wait_first_frame(20s));
  const FeedbackValues feedback = thread->feedback()->snapshot();
  ASSERT_TRUE(feedback.layout) << "filled at the loop's start";
  EXPECT_EQ(feedback.viewport_height, 400.0f);
  EXPECT_GT(feedback.column_left, 0.0f);
  EXPECT_GE(feedback.frames_presented, 1u);

  // The feedback is read without polling from here on, so the end has to be recorded by the time
  // this returns.
  thread->stop_and_join();
  EXPECT_TRUE(thread->feedback()->snapshot().ended);
  EXPECT_FALSE(thread->feedback()->snapshot().failed);
  EXPECT_FALSE(thread->send(Repaint{})) << "a send after the end is dropped";
}

TEST_F(RenderThreadTest, TheLoopEndsWhenEverySenderIsGone) {
  auto thread = running();
  // This second sender keeps the loop alive after the thread's own is released; the loop may end
  // only once `other` is reset as well.
  Sender<RenderCommand> other = thread->sender();
  thread->release_sender();
  EXPECT_TRUE(other.send(ResetScroll{}));
  other.reset();
  // Polled before stop_and_join, so that the end seen here comes from the missing senders and not
  // from the stop.
  ASSERT_TRUE(eventually([&] { return thread->feedback()->snapshot().ended; }));
  thread->stop_and_join();
  EXPECT_FALSE(thread->feedback()->snapshot().failed);
}

TEST_F(RenderThreadTest, AGpuThatThrowsMidFrameEndsTheThreadAndNotTheProcess) {
  // In place before the thread starts. The list compared at the end is exact, so a second captured
  // line fails the test too.
  testing::TargetLogCapture panic("tessary", "%v");
  auto setup = std::make_unique<FakeDeviceSetup>();
  // Names the operation only. The fault stays off until `fail` is set, because running() needs a
  // whole first frame.
  setup->fault_operation = "write_buffer";
  auto thread = running(std::move(setup));
  probe->fail = true;
  // The next pass lays the new text out and uploads its glyphs: the GPU
  // throws in the middle of that pass.
  AttachRequest edited = first_document(rendering::paragraphs(41));
  // Only the text and the styles of the request are used; its surface is left over.
  thread->send(DocumentChanged{std::move(edited.styles), {0, 2}, editor::EditHint::none(), edited.text, {0, 0, 1},
                               nullptr, nullptr});
  // The end must be seen first: until then a send could still be accepted, and the check on send
  // below would depend on timing.
  ASSERT_TRUE(eventually([&] { return thread->feedback()->snapshot().ended; }));
  // Shows that the thread ended through the injected fault and not for some other reason.
  EXPECT_TRUE(probe->failed);
  EXPECT_TRUE(thread->feedback()->snapshot().failed) << "the shell can tell the writer";
  EXPECT_FALSE(thread->send(RefreshTheme{})) << "later sends are dropped";
  thread->stop_and_join();
  EXPECT_EQ(panic.lines(), (std::vector<std::string>{"panic: injected GPU fault"}));
}

TEST_F(RenderThreadTest, ASetUpFailureAnswersWithItsMessageAndEndsTheThread) {
  struct Row {
    const char* step;
    std::function<void(FakeDeviceSetup&)> arrange;
    std::string message;
  };
  // The first three rows report an error from a step; the last one throws inside the GPU, and its
  // text must arrive as the answer in the same way.
  const Row rows[] = {
      {"no adapter", [](FakeDeviceSetup& s) { s.bring_up_error = "no suitable GPU adapter found"; },
       "no suitable GPU adapter found"},
      {"no device", [](FakeDeviceSetup& s) { s.bring_up_error = "failed to create device"; },
       "failed to create device"},
      {"no surface", [](FakeDeviceSetup& s) { s.attach_error = "failed to create surface"; },
       "failed to create surface"},
      {"a pipeline the GPU refuses",
       [](FakeDeviceSetup& s) {
         // Switched on before the start, unlike in the mid-frame test, so that it strikes during
         // set-up.
         s.fault_operation = "create_pipeline";
         s.probe->fail = true;
       },
       "injected GPU fault"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    auto setup = std::make_unique<FakeDeviceSetup>();
    row.arrange(*setup);
    auto thread = RenderThread::start(std::move(setup), true);
    // Sent in every row, also where bring-up fails and the thread may already be ending.
    thread->attach(first_document());
    const SetupAnswer answer = thread->wait_ready();
    // Fatal, because the next line reads the error, which is there only when the answer holds no
    // value.
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), row.message);
    ASSERT_TRUE(eventually([&] { return thread->feedback()->snapshot().ended; }));
    // No frame can follow the end, so a wait of zero is enough.
    EXPECT_FALSE(thread->wait_first_frame(0ms));
    thread->stop_and_join();
  }
}

TEST_F(RenderThreadTest, StoppingBeforeTheWindowCameEndsTheThread) {
  auto thread = RenderThread::start(std::make_unique<FakeDeviceSetup>(), false);
  thread->stop_and_join();
  EXPECT_TRUE(thread->feedback()->snapshot().ended);
  // No window ever came, yet the wait must return with a failure instead of blocking.
  EXPECT_FALSE(thread->wait_ready().has_value());
}

TEST_F(RenderThreadTest, StopWhileAnimatingEndsAfterAtMostOneMorePass) {
  auto thread = running();
  // A caret far down the text: the view jumps there (about 0.75 s at 60
  // frames a second), and a flash of the selection runs beside it.
  const std::uint64_t far = thread->feedback()->snapshot().layout->lines.back().start;
  // Anchor and head are equal, so this is a bare caret at the start of the last line.
  thread->send(SetSelection{{far, far, 1}});
  thread->send(FlashSelection{});
  const std::uint64_t start = passes(*thread);
  // Three more passes show that the loop is running before it is stopped.
  ASSERT_TRUE(eventually([&] { return passes(*thread) >= start + 3; }));
  // Read before the stop is sent: a pass already under way may still finish, hence the one allowed
  // below.
  const std::uint64_t at_stop = passes(*thread);
  thread->stop_and_join();
  EXPECT_LE(passes(*thread), at_stop + 1);
}

TEST_F(RenderThreadTest, NothingMovingInAnInactiveWindowPresentsNothing) {
  auto thread = running();
  thread->send(SetInactive{true});
  // Settled: five passes in a row without a frame.
  std::uint64_t quiet_since = passes(*thread);
  std::uint64_t frames_then = frames(*thread);
  // Each new frame starts the count again: a frame noticed at pass 12 means waiting until pass 17.
  ASSERT_TRUE(eventually([&] {
    if (frames(*thread) != frames_then) {
      frames_then = frames(*thread);
      quiet_since = passes(*thread);
    }
    return passes(*thread) >= quiet_since + 5;
  }));
  const std::uint64_t settled = passes(*thread);
  const std::uint64_t frames_settled = frames(*thread);
  ASSERT_TRUE(eventually([&] { return passes(*thread) >= settled + 20; }));
  EXPECT_EQ(frames(*thread), frames_settled);
  thread->stop_and_join();
}

TEST_F(RenderThreadTest, WhilePausedTheLoopMakesNoPassUntilItResumes) {
  auto thread = running();
  thread->send(Pause{});
  ASSERT_TRUE(eventually([&] { return thread->feedback()->snapshot().paused; }));
  const std::uint64_t paused_at = passes(*thread);
  // Long enough for about three idle passes of 100 ms, had the loop not paused.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(passes(*thread), paused_at) << "no 100 ms idle passes while paused";
  thread->send(SetSelection{{5, 9, 1}});
  thread->send(Repaint{});
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(passes(*thread), paused_at) << "commands are handled, but no pass follows";
  thread->send(Resume{});
  EXPECT_TRUE(eventually([&] { return passes(*thread) > paused_at; }));
  // A dialog open when the session ends: Shutdown reaches the paused wait.
  thread->send(Pause{});
  ASSERT_TRUE(eventually([&] { return thread->feedback()->snapshot().paused; }));
  thread->stop_and_join();
  EXPECT_TRUE(thread->feedback()->snapshot().ended);
}

}  // namespace
}  // namespace tessary::render_thread
