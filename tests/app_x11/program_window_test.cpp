// The program itself under Xvfb: its real window, real GL through EGL on
// llvmpipe and its real render thread, driven by XTest as a writer would:
// typing and saving, closing and coming back, the unsaved-changes question,
// the save dialog, a failed save and the crash dialog.

#include <gtest/gtest.h>

#include "app_x11/program_window.h"
#include "app_x11/screen_analysis.h"

namespace tessary::testing {
namespace {

// Ink on the document's first line must widen by at least this many columns
// when words are typed before it: far more than a caret.
constexpr int NEW_INK_COLUMNS = 20;

TEST_F(ProgramWindow, TypingMarksTheTitleEditedDrawsTheGlyphsAndCtrlSSaves) {
  const std::filesystem::path notes = home() / "notes.md";
  write_text_file(notes, "First line.\n");
  auto program = launch({notes.string()});
  ASSERT_TRUE(program) << program.error();
  auto window = x().wait_for_window("notes — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  EXPECT_TRUE(x().window_class(*window).starts_with("tessary.")) << x().window_class(*window);
  ASSERT_TRUE(program->wait_for_log_line("start-up settled"));
  const WindowId area = x().text_area(*window);
  auto before = x().wait_for_capture(
      area, [](const ScreenImage& image) { return first_ink_band(image, commonest_colour(image)).has_value(); },
      WAIT_DEADLINE);
  ASSERT_TRUE(before) << before.error();
  const std::uint32_t paper = commonest_colour(*before);
  const std::optional<RowBand> first_line = first_ink_band(*before, paper);
  ASSERT_TRUE(first_line);

  ASSERT_TRUE(x().type_text("Hello "));
  auto edited = x().wait_for_title(*window, "notes — Edited — Tessary", WAIT_DEADLINE);
  EXPECT_TRUE(edited) << edited.error();
  auto drawn = x().wait_for_capture(
      area,
      [&](const ScreenImage& image) {
        return columns_with_new_ink(*before, image, *first_line, paper) >= NEW_INK_COLUMNS;
      },
      WAIT_DEADLINE);
  EXPECT_TRUE(drawn) << drawn.error();

  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_file_bytes(notes, "Hello First line.\n");
  EXPECT_TRUE(saved) << saved.error();
  auto clean = x().wait_for_title(*window, "notes — Tessary", WAIT_DEADLINE);
  EXPECT_TRUE(clean) << clean.error();
}

TEST_F(ProgramWindow, AStartWithoutArgumentsReturnsToTheLastFileItsCaretAndItsWindow) {
  const std::filesystem::path notes = home() / "notes.md";
  write_text_file(notes, "First line.\n");
  WindowGeometry moved{};
  {
    auto program = launch({notes.string()});
    ASSERT_TRUE(program) << program.error();
    auto window = x().wait_for_window("notes — Tessary", WAIT_DEADLINE);
    ASSERT_TRUE(window) << window.error();
    x().move_resize(*window, {200, 150, 1100, 760});
    ASSERT_TRUE(wait_until([&] {
      std::optional<WindowGeometry> now = x().geometry(*window);
      return now && now->width == 1100 && now->height == 760;
    })) << "the window manager did not resize the window";
    moved = *x().geometry(*window);
    ASSERT_TRUE(x().wait_for_window("notes — Tessary", WAIT_DEADLINE));
    for (int step = 0; step < 5; ++step) ASSERT_TRUE(x().key("Right"));
    ASSERT_TRUE(x().key("alt+F4"));
    auto status = program->wait_for_exit();
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(status->success()) << status->describe();
  }

  auto program = launch({});
  ASSERT_TRUE(program) << program.error();
  auto window = x().wait_for_window("notes — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  std::optional<WindowGeometry> reopened = x().geometry(*window);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(*reopened, moved) << describe(*reopened) << " instead of " << describe(moved);
  ASSERT_TRUE(x().type_text("X"));
  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_file_bytes(notes, "FirstX line.\n");
  EXPECT_TRUE(saved) << saved.error();
}

TEST_F(ProgramWindow, ClosingUnsavedWorkAsksAndSaveWritesWhereTheWriterSays) {
  mark_tutorial_completed();
  auto program = launch({});
  ASSERT_TRUE(program) << program.error();
  auto window = x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().type_text("Draft text"));
  ASSERT_TRUE(x().wait_for_title(*window, "Untitled — Edited — Tessary", WAIT_DEADLINE));

  // Escape answers Cancel: the window and its text stay.
  ASSERT_TRUE(x().key("alt+F4"));
  auto question = x().wait_for_window("Unsaved Changes", WAIT_DEADLINE);
  ASSERT_TRUE(question) << question.error();
  ASSERT_TRUE(x().key("Escape"));
  ASSERT_TRUE(x().wait_for_window("Untitled — Edited — Tessary", WAIT_DEADLINE));
  EXPECT_TRUE(program->running());

  // Enter answers Save, the default: the save dialog asks where.
  ASSERT_TRUE(x().key("alt+F4"));
  question = x().wait_for_window("Unsaved Changes", WAIT_DEADLINE);
  ASSERT_TRUE(question) << question.error();
  const XClient::CreationMark asked = press_opening("Return");
  const std::filesystem::path draft = home() / "draft.md";
  auto answered = answer_save_dialog(asked, draft);
  ASSERT_TRUE(answered) << answered.error();
  auto status = program->wait_for_exit();
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(status->success()) << status->describe();
  EXPECT_EQ(trimmed_trailing_newlines(read_file_bytes(draft)), "Draft text");
}

TEST_F(ProgramWindow, SavingAnUntitledDocumentUnderANameWithoutExtensionAddsMd) {
  mark_tutorial_completed();
  auto program = launch({});
  ASSERT_TRUE(program) << program.error();
  auto window = x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().type_text("Chapter one"));
  auto answered = answer_save_dialog(press_opening("ctrl+s"), home() / "story");
  ASSERT_TRUE(answered) << answered.error();
  auto titled = x().wait_for_title(*window, "story — Tessary", WAIT_DEADLINE);
  EXPECT_TRUE(titled) << titled.error();
  EXPECT_EQ(trimmed_trailing_newlines(read_file_bytes(home() / "story.md")), "Chapter one");
  EXPECT_FALSE(std::filesystem::exists(home() / "story"));
}

TEST_F(ProgramWindow, ANameWhoseMdFileExistsAsksBeforeReplacingAndCancellingKeepsIt) {
  mark_tutorial_completed();
  const std::filesystem::path chapter = home() / "chapter.md";
  write_text_file(chapter, "Original chapter.\n");
  auto program = launch({});
  ASSERT_TRUE(program) << program.error();
  auto window = x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().type_text("New words"));
  auto answered = answer_save_dialog(press_opening("ctrl+s"), home() / "chapter");
  ASSERT_TRUE(answered) << answered.error();

  // The dialog comes back proposing chapter.md, and accepting that brings
  // the toolkit's own question about replacing the file. (Should the dialog
  // have completed the name to chapter.md itself, after reading the folder
  // late, the toolkit asks at once.)
  // The dialog's own name completion may have offered "chapter.md" in a
  // popup just as Return came, which then only takes the completion: Return
  // again while the same dialog stays in front and nothing new has opened.
  auto next = x().wait_for_created_active_window(*answered, std::chrono::milliseconds(3000));
  for (int attempt = 0; !next && attempt < 5; ++attempt) {
    const std::optional<WindowId> active = x().active_window();
    if (active && x().window_title(*active) == "Save") {
      ASSERT_TRUE(x().key("Return"));
    }
    next = x().wait_for_created_active_window(*answered, std::chrono::milliseconds(3000));
  }
  ASSERT_TRUE(next) << next.error();
  WindowId replace = *next;
  if (x().window_title(*next) == "Save") {
    auto asked = x().wait_for_created_active_window(press_opening("Return"), WAIT_DEADLINE);
    ASSERT_TRUE(asked) << asked.error();
    replace = *asked;
  }
  EXPECT_NE(x().window_title(replace), "Save") << "the name was not proposed with its extension";
  ASSERT_TRUE(x().key("Escape"));
  auto chooser = x().wait_for_window("Save", WAIT_DEADLINE);
  ASSERT_TRUE(chooser) << chooser.error();
  ASSERT_TRUE(x().key("Escape"));

  ASSERT_TRUE(x().wait_for_window("Untitled — Edited — Tessary", WAIT_DEADLINE));
  EXPECT_EQ(read_file_bytes(chapter), "Original chapter.\n");
  EXPECT_FALSE(std::filesystem::exists(home() / "chapter"));
  EXPECT_TRUE(program->running());
}

TEST_F(ProgramWindow, AFailedSaveShowsANoticeKeepsTheDocumentEditedAndALaterSaveWorks) {
  // A missing folder fails the save for root as well, where permissions
  // would not.
  const std::filesystem::path folder = home() / "book";
  const std::filesystem::path notes = folder / "notes.md";
  std::filesystem::create_directories(folder);
  make_manuscript(folder);
  write_text_file(notes, "First line.\n");
  auto program = launch({notes.string()});
  ASSERT_TRUE(program) << program.error();
  auto window = x().wait_for_window("notes — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();

  std::filesystem::remove_all(folder);
  ASSERT_TRUE(x().type_text("More "));
  ASSERT_TRUE(x().key("ctrl+s"));
  auto notice = x().wait_for_window("Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(notice) << notice.error();
  EXPECT_EQ(x().window_title(*window), "notes — Edited — Tessary");
  ASSERT_TRUE(x().key("Return"));
  ASSERT_TRUE(x().wait_for_window("notes — Edited — Tessary", WAIT_DEADLINE));

  std::filesystem::create_directories(folder);
  make_manuscript(folder);
  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_file_bytes(notes, "More First line.\n");
  EXPECT_TRUE(saved) << saved.error();
  auto clean = x().wait_for_title(*window, "notes — Tessary", WAIT_DEADLINE);
  EXPECT_TRUE(clean) << clean.error();
}

// How the writer dismisses the crash dialog: Enter, Escape or its close box.
class CrashDialog : public ProgramWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(CrashDialog, ShowsTheCrashTextAndEndsWhenDismissed) {
  auto program = launch({"--crash-dialog", "panic: something broke"});
  ASSERT_TRUE(program) << program.error();
  auto dialog = x().wait_for_window("Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(dialog) << dialog.error();
  auto text = x().wait_for_capture(
      *dialog, [](const ScreenImage& image) { return first_ink_band(image, commonest_colour(image)).has_value(); },
      WAIT_DEADLINE);
  EXPECT_TRUE(text) << text.error();
  ASSERT_TRUE(x().key(GetParam()));
  auto status = program->wait_for_exit();
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(status->success()) << status->describe();
}

INSTANTIATE_TEST_SUITE_P(Dismissals, CrashDialog, ::testing::Values("Return", "Escape", "alt+F4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param == std::string_view("alt+F4") ? "AltF4" : info.param);
                         });

}  // namespace
}  // namespace tessary::testing
