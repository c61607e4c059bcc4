// The window harness on a small GTK program of its own: finding the window
// by its exact title once it is active, typing through XTest, following the
// title, reading pixels, the log and the exit status, and ending everything
// it started by process id.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>

#include "app_x11/screen_analysis.h"
#include "app_x11/session_requirements.h"

namespace tessary::testing {
namespace {

// Each test starts its own X session, launches the fixture window in it and waits on titles, log
// lines, pixels, file contents or the exit status. What later steps depend on is asserted, so a
// failure there ends the test. The last test leaves the session's scope and then asks
// process_exists about the ids it kept. That check sends signal 0, which delivers nothing; an
// error other than ESRCH, such as EPERM, still means the process is there.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

TEST(WindowHarness, TypesSavesReadsPixelsAndSeesTheCloseStatus) {
  TESSARY_START_X_SESSION(session);
  const std::filesystem::path file = session.home() / "notes.txt";
  write_text_file(file, "First line.\n");
  auto program = session.launch(TESSARY_FIXTURE_WINDOW, {file.string()});
  ASSERT_TRUE(program) << program.error();
  XClient& x = session.x();

  auto window = x.wait_for_window("notes — Fixture", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(program->wait_for_log_line("start-up settled"));
  EXPECT_EQ(x.window_class(*window), "fixture_window.Fixture_window");
  // The baseline for the typing check, so it waits until the file's line is drawn; a blank capture
  // would give no row band to compare.
  auto before = x.wait_for_capture(
      *window, [](const ScreenImage& image) { return first_ink_band(image, commonest_colour(image)).has_value(); },
      WAIT_DEADLINE);
  ASSERT_TRUE(before) << before.error();
  const std::uint32_t paper = commonest_colour(*before);
  const std::optional<RowBand> first_line = first_ink_band(*before, paper);
  ASSERT_TRUE(first_line);

  // Shifted and unshifted characters, punctuation and a space.
  ASSERT_TRUE(x.type_text("Hello, World! "));
  EXPECT_TRUE(x.wait_for_title(*window, "notes — Edited — Fixture", WAIT_DEADLINE));
  // The 14 typed characters must put new ink in at least 40 columns of the first line's rows, more
  // than a caret alone would.
  auto after = x.wait_for_capture(
      *window, [&](const ScreenImage& image) { return columns_with_new_ink(*before, image, *first_line, paper) >= 40; },
      WAIT_DEADLINE);
  EXPECT_TRUE(after) << after.error();

  ASSERT_TRUE(x.key("ctrl+s"));
  // The fixture puts the caret at the start, so the typed text lands before the file's own line.
  auto saved = wait_for_file_bytes(file, "Hello, World! First line.\n");
  EXPECT_TRUE(saved) << saved.error();
  EXPECT_TRUE(x.wait_for_title(*window, "notes — Fixture", WAIT_DEADLINE));
  EXPECT_TRUE(program->wait_for_log_line("saved "));

  // openbox closes the active window on Alt+F4.
  ASSERT_TRUE(x.key("alt+F4"));
  auto status = program->wait_for_exit();
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(status->success()) << status->describe();
}

TEST(WindowHarness, ReportsAnExitStatusOtherThanZero) {
  TESSARY_START_X_SESSION(session);
  // empty.txt is not written first: the fixture opens a missing file as empty text.
  auto program = session.launch(TESSARY_FIXTURE_WINDOW, {(session.home() / "empty.txt").string()});
  ASSERT_TRUE(program) << program.error();
  auto window = session.x().wait_for_window("empty — Fixture", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(session.x().key("Escape"));
  auto status = program->wait_for_exit();
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->code, 3) << status->describe();
}

TEST(WindowHarness, AWaitThatNeverHoldsFailsAtItsDeadlineSayingWhatItSaw) {
  TESSARY_START_X_SESSION(session);
  auto program = session.launch(TESSARY_FIXTURE_WINDOW, {(session.home() / "draft.txt").string()});
  ASSERT_TRUE(program) << program.error();
  XClient& x = session.x();
  auto window = x.wait_for_window("draft — Fixture", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();

  // The waits below are meant to run out, so each gets only 300 ms.
  const auto short_wait = std::chrono::milliseconds(300);
  // "draft" only begins the real title, so an exact match must fail, and the error must quote the
  // title that was there.
  auto missing = x.wait_for_window("draft", short_wait);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("\"draft — Fixture\""), std::string::npos) << missing.error();
  auto title = x.wait_for_title(*window, "draft — Edited — Fixture", short_wait);
  ASSERT_FALSE(title);
  EXPECT_NE(title.error().find("\"draft — Fixture\""), std::string::npos) << title.error();
  EXPECT_FALSE(program->wait_for_log_line("never logged", short_wait));
  EXPECT_FALSE(wait_for_file_bytes(session.home() / "draft.txt", "text", short_wait));
  EXPECT_FALSE(program->wait_for_exit(short_wait));
  // A key name, a modifier and a character that the harness can't send must each be reported as a
  // failure.
  EXPECT_FALSE(x.key("ctrl+nosuchkey"));
  EXPECT_FALSE(x.key("hyper+s"));
  EXPECT_FALSE(x.type_text("é"));
}

TEST(WindowHarness, EndsTheProgramTheWindowManagerAndTheServerItStarted) {
  pid_t server = 0;
  pid_t manager = 0;
  pid_t running = 0;
  std::filesystem::path home;
  {
    // program and then session are destroyed at the end of this block; the ids and the path
    // declared above outlive them.
    TESSARY_START_X_SESSION(session);
    auto program = session.launch(TESSARY_FIXTURE_WINDOW, {(session.home() / "left.txt").string()});
    ASSERT_TRUE(program) << program.error();
    ASSERT_TRUE(session.x().wait_for_window("left — Fixture", WAIT_DEADLINE));
    server = session.server_pid();
    manager = session.window_manager_pid();
    running = program->pid();
    home = session.home();
    // Without this, the checks after the block could pass for processes that had already gone.
    ASSERT_TRUE(process_exists(server) && process_exists(manager) && process_exists(running));
  }
  // An ended child that nobody has waited for still answers signal 0, so it must have been reaped
  // too.
  EXPECT_FALSE(process_exists(running));
  EXPECT_FALSE(process_exists(manager));
  EXPECT_FALSE(process_exists(server));
  EXPECT_FALSE(std::filesystem::exists(home));
}

}  // namespace
}  // namespace tessary::testing
