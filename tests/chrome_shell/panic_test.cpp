// Failures beyond repair: the message of the payload, one crash dialog for
// many failures, and a render thread that ends while the writer's text stays
// safe and can still be saved and closed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "chrome/shell/key_input.h"
#include "chrome/shell/panic.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/window_events.h"
#include "manuscript/manuscript.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

TEST(Panic, MessageOfThePayload) {
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::runtime_error("failed to spawn thread"))),
            "failed to spawn thread");
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::string("owned text"))), "owned text");
  EXPECT_EQ(panic_message(std::make_exception_ptr("static text")), "static text");
  // A payload that is neither an exception nor text has no message to give, and neither does a
  // null pointer.
  EXPECT_EQ(panic_message(std::make_exception_ptr(42)), "");
  EXPECT_EQ(panic_message(nullptr), "");
}

TEST(Panic, LogsEveryPanicAndShowsOneDialog) {
  fakes::CountingCrashReporter crash;
  PanicReporter reporter(&crash);
  ::tessary::testing::TargetLogCapture log("tessary");
  reporter.report("failed to create device");
  // The second report still gets its log line, with an empty message after the prefix, but opens
  // no second dialog.
  reporter.report("");
  EXPECT_EQ(crash.shown, (std::vector<std::string>{"failed to create device"}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"error panic: failed to create device", "error panic: "}));
}

class RenderThreadEnd : public fakes::AppFixture {};

TEST_F(RenderThreadEnd, OneCrashDialogAndTheTextStaysSafe) {
  ::tessary::testing::TemporaryFolder folder;
  const std::filesystem::path file = folder.path() / "notes.md";
  std::ofstream(file) << "First line.\n";
  manuscript::ensure_manuscript(folder.path());
  open("First line.\n");
  app.document_path = app_actions::DocumentPath::file(file);
  // The shell learns from the shared feedback that the render thread is gone, so setting both
  // flags stands in for a thread that failed.
  render.shared_feedback()->update([](render_thread::FeedbackValues& values) {
    values.ended = true;
    values.failed = true;
  });
  about_to_wait(app, loop);
  // The flags are still set in this second turn, so the shell has to remember that it already
  // showed the dialog.
  about_to_wait(app, loop);
  EXPECT_EQ(crash.shown.size(), 1u);

  // Typing and Ctrl+S still work without a render thread.
  handle_key_press(app, loop, platform::KeyInput{.text = "X"});
  app.modifiers.control = true;
  handle_key_press(app, loop, platform::KeyInput{.text = "s"});
  // Control is state of the app, not part of the key event. Left set, it would make the later "Y"
  // a shortcut instead of typed text.
  app.modifiers.control = false;
  std::stringstream written;
  written << std::ifstream(file).rdbuf();
  // X was typed at the caret, which is at the start of a newly opened document.
  EXPECT_EQ(written.str(), "XFirst line.\n");

  // Closing a modified document still asks.
  handle_key_press(app, loop, platform::KeyInput{.text = "Y"});
  // The answer is queued before the close request because the dialog is asked within that call.
  // Cancel has to keep the loop running.
  dialogs.message_answers.push_back({platform::DialogResultKind::Cancel, {}});
  window_event(app, loop, platform::CloseRequested{});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Unsaved Changes");
  EXPECT_FALSE(loop.exiting());
}

}  // namespace
}  // namespace tessary::chrome::shell
