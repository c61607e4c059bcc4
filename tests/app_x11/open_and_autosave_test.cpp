// The program under Xvfb opening other documents, starting new ones,
// switching between the rich and the Markdown view, and saving by itself once
// the writer pauses, also when the file's folder has gone.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app_x11/program_window.h"
#include "app_x11/screen_analysis.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"
#include "session/session.h"

namespace tessary::testing {
namespace {

// Autosave writes about a second after the last keystroke; a sanitizer build
// on a shared machine gets far longer.
constexpr std::chrono::milliseconds AUTOSAVE_DEADLINE{20000};
// After n failed writes in a row the next attempt waits up to a minute.
constexpr std::chrono::milliseconds BACKED_OFF_DEADLINE{75000};

constexpr std::string_view FAILED_WRITE_LINE = "Failed to save file";

// Columns of a long first line whose ink must be gone once a document with a
// short one is shown instead: far more than the caret and the short line.
constexpr int GONE_INK_COLUMNS = 200;

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's inode: a save writes a new file and renames it over the old
// one, so a changed inode shows that a save happened even when the bytes
// stayed the same.
std::optional<ino_t> inode_of(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_ino;
}

std::expected<void, std::string> wait_for_new_inode(const std::filesystem::path& path, std::optional<ino_t> before) {
  if (wait_until([&] {
        std::optional<ino_t> now = inode_of(path);
        return now && now != before;
      })) {
    return {};
  }
  return std::unexpected(path.filename().string() + " was not written again");
}

// Two colours a glance could not tell apart: the paper's grain and tint move
// a little from frame to frame; white, where nothing was drawn, is no paper.
bool same_shade(std::uint32_t a, std::uint32_t b) {
  constexpr int CLOSE = 12;
  for (const int shift : {16, 8, 0}) {
    const int difference = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (difference > CLOSE || difference < -CLOSE) return false;
  }
  return true;
}

std::size_t count_lines_with(const std::string& log, std::string_view fragment) {
  std::size_t count = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(fragment) != std::string::npos) ++count;
  }
  return count;
}

// The log line of the last message dialog shown, which holds its text.
std::string last_message_line(const std::string& log) {
  std::string found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("message dialog") != std::string::npos) found = line;
  }
  return found;
}

class OpenAndAutosave : public ProgramWindow {
 protected:
  // Starts the program untitled and waits for its window.
  std::expected<WindowId, std::string> open_untitled() {
    mark_tutorial_completed();
    auto program = launch({});
    if (!program) return std::unexpected(program.error());
    program_.emplace(std::move(*program));
    return x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE);
  }

  ProgramProcess& program() { return *program_; }

  // The editing mode session.toml remembers for `path`, if any.
  std::optional<EditingMode> stored_mode(const std::filesystem::path& path) const {
    return session::editing_mode_for(session::load_session(session_->config_home() / "tessary"), path);
  }

};

TEST_F(OpenAndAutosave, CtrlOOpensTheChosenDocumentInTheWindow) {
  const std::filesystem::path notes = home() / "notes.md";
  const std::filesystem::path other = home() / "other.md";
  const std::string long_line = "A first line that runs far across the page before it ends.\n";
  write_text_file(notes, long_line);
  write_text_file(other, "Short.\n");
  auto window = open_on(notes);
  ASSERT_TRUE(window) << window.error();
  const WindowId area = x().text_area(*window);
  auto before = x().wait_for_capture(
      area,
      [](const ScreenImage& image) {
        const std::uint32_t paper = commonest_colour(image);
        return light(paper) && first_ink_band(image, paper).has_value();
      },
      WAIT_DEADLINE);
  ASSERT_TRUE(before) << before.error();
  const std::uint32_t paper = commonest_colour(*before);
  const RowBand first_line = *first_ink_band(*before, paper);

  auto answered = answer_open_dialog(press_opening("ctrl+o"), other);
  ASSERT_TRUE(answered) << answered.error();
  auto titled = x().wait_for_title(*window, "other — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(titled) << titled.error();
  EXPECT_TRUE(x().wait_for_window("other — Tessary", WAIT_DEADLINE));
  // The window shows the short line now, on the same paper: most of the
  // long one's ink is gone, and the page is not blank.
  auto shown = x().wait_for_capture(
      area,
      [&](const ScreenImage& image) {
        return same_shade(commonest_colour(image), paper) && first_ink_band(image, paper).has_value() &&
               columns_with_new_ink(image, *before, first_line, paper) >= GONE_INK_COLUMNS;
      },
      WAIT_DEADLINE);
  if (!shown) {
    auto now = x().capture(area);
    ADD_FAILURE() << shown.error() << "; the window's commonest colour is 0x" << std::hex
                  << (now ? commonest_colour(*now) : 0) << " on paper 0x" << paper << std::dec;
  }

  // The window edits the other file now, from its start.
  ASSERT_TRUE(x().type_text("X"));
  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_file_bytes(other, "XShort.\n");
  EXPECT_TRUE(saved) << saved.error();
  EXPECT_EQ(read_file_bytes(notes), long_line);
}

TEST_F(OpenAndAutosave, CtrlOOverUnsavedUntitledWorkAsksFirstAndCancelKeepsIt) {
  const std::filesystem::path other = home() / "other.md";
  write_text_file(other, "Other text.\n");
  auto window = open_untitled();
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().type_text("Draft"));
  ASSERT_TRUE(x().wait_for_title(*window, "Untitled — Edited — Tessary", WAIT_DEADLINE));

  // Cancel (Escape): no open dialog, the draft stays.
  XClient::CreationMark asked = press_opening("ctrl+o");
  auto question = x().wait_for_window("Unsaved Changes", WAIT_DEADLINE, asked);
  ASSERT_TRUE(question) << question.error();
  XClient::CreationMark cancelled = press_opening("Escape");
  ASSERT_TRUE(x().wait_for_window("Untitled — Edited — Tessary", WAIT_DEADLINE));
  EXPECT_FALSE(x().find_window("Open", cancelled)) << x().describe_windows();
  ASSERT_TRUE(x().type_text(" kept"));

  // Don't Save, the button after the default: the open dialog comes.
  asked = press_opening("ctrl+o");
  question = x().wait_for_window("Unsaved Changes", WAIT_DEADLINE, asked);
  ASSERT_TRUE(question) << question.error();
  ASSERT_TRUE(x().key("Tab"));
  auto answered = answer_open_dialog(press_opening("Return"), other);
  ASSERT_TRUE(answered) << answered.error();
  auto titled = x().wait_for_title(*window, "other — Tessary", WAIT_DEADLINE);
  EXPECT_TRUE(titled) << titled.error();
  EXPECT_EQ(read_file_bytes(other), "Other text.\n");
}

TEST_F(OpenAndAutosave, OpeningAFileThatIsNotUtf8ShowsANoticeAndKeepsTheDocument) {
  const std::filesystem::path notes = home() / "notes.md";
  const std::filesystem::path garbled = home() / "garbled.md";
  write_text_file(notes, "First line.\n");
  const std::string garbled_bytes("\xff\xfe" "a\0b\n", 6);
  write_bytes(garbled, garbled_bytes);
  auto window = open_on(notes);
  ASSERT_TRUE(window) << window.error();

  auto answered = answer_open_dialog(press_opening("ctrl+o"), garbled);
  ASSERT_TRUE(answered) << answered.error();
  auto notice = x().wait_for_window("Tessary", WAIT_DEADLINE, *answered);
  ASSERT_TRUE(notice) << notice.error();
  EXPECT_EQ(x().transient_for(*notice), *window);
  const std::string told = last_message_line(program().log());
  EXPECT_NE(told.find("couldn’t open"), std::string::npos) << told;
  EXPECT_NE(told.find("garbled.md"), std::string::npos) << told;
  EXPECT_EQ(x().window_title(*window), "notes — Tessary");
  ASSERT_TRUE(x().key("Return"));
  ASSERT_TRUE(x().wait_for_window("notes — Tessary", WAIT_DEADLINE));

  // Still the same document, under the same path.
  ASSERT_TRUE(x().type_text("X"));
  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_file_bytes(notes, "XFirst line.\n");
  EXPECT_TRUE(saved) << saved.error();
  EXPECT_EQ(read_file_bytes(garbled), garbled_bytes);
}

// A document named on the command line that cannot be opened: the program
// starts untitled and says why once its window is there.
struct UnopenableStart {
  const char* name;
  std::string_view bytes;  // empty: a folder of that name
  std::string_view reason;  // empty: whatever the system says
};

void PrintTo(const UnopenableStart& start, std::ostream* out) { *out << start.name; }

class UnopenableOnTheCommandLine : public OpenAndAutosave, public ::testing::WithParamInterface<UnopenableStart> {};

TEST_P(UnopenableOnTheCommandLine, StartsUntitledAndShowsTheNoticeOverTheWindow) {
  const UnopenableStart& start = GetParam();
  mark_tutorial_completed();
  const std::filesystem::path path = home() / (std::string(start.name) + ".md");
  if (start.bytes.empty()) {
    std::filesystem::create_directory(path);
  } else {
    write_bytes(path, start.bytes);
  }
  auto launched = launch({path.string()});
  ASSERT_TRUE(launched) << launched.error();
  program_.emplace(std::move(*launched));

  auto notice = x().wait_for_window("Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(notice) << notice.error();
  const std::optional<WindowId> window = x().find_window("Untitled — Tessary");
  ASSERT_TRUE(window) << "no main window under the notice; windows: " << x().describe_windows();
  EXPECT_EQ(x().transient_for(*notice), *window);
  const std::string told = last_message_line(program().log());
  EXPECT_NE(told.find("couldn’t open"), std::string::npos) << told;
  EXPECT_NE(told.find(path.filename().string()), std::string::npos) << told;
  EXPECT_NE(told.find(start.reason), std::string::npos) << told;
  ASSERT_TRUE(x().key("Return"));
  EXPECT_TRUE(x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE));
  if (!start.bytes.empty()) {
    EXPECT_EQ(read_file_bytes(path), start.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, UnopenableOnTheCommandLine,
                         ::testing::Values(UnopenableStart{"garbled", "\xff\xfe" "abc\n", "UTF-8"},
                                           UnopenableStart{"folder", "", ""}),
                         [](const ::testing::TestParamInfo<UnopenableStart>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(OpenAndAutosave, ARememberedLastFileThatCannotBeOpenedStartsUntitledSilently) {
  const std::filesystem::path garbled = home() / "garbled.md";
  write_bytes(garbled, "\xff\xfe" "abc\n");
  const std::filesystem::path folder = session_->config_home() / "tessary";
  std::filesystem::create_directories(folder);
  session::SessionState state;
  state.tutorial_completed = true;
  state.last_file = session::session_key(garbled);
  session::save_session(folder, state);
  auto launched = launch({});
  ASSERT_TRUE(launched) << launched.error();
  program_.emplace(std::move(*launched));

  auto window = x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(program().wait_for_log_line("start-up settled"));
  EXPECT_FALSE(x().find_window("Tessary")) << x().describe_windows();
  EXPECT_EQ(last_message_line(program().log()), "");
}

TEST_F(OpenAndAutosave, CtrlNFromASavedFileGivesAnUntitledDocumentWithoutAsking) {
  const std::filesystem::path notes = home() / "notes.md";
  write_text_file(notes, "First line.\n");
  auto window = open_on(notes);
  ASSERT_TRUE(window) << window.error();

  const XClient::CreationMark pressed = press_opening("ctrl+n");
  auto titled = x().wait_for_title(*window, "Untitled — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(titled) << titled.error();
  EXPECT_FALSE(x().find_window("Unsaved Changes", pressed)) << x().describe_windows();

  // Typing edits the new document, not the file.
  ASSERT_TRUE(x().type_text("Fresh"));
  EXPECT_TRUE(x().wait_for_title(*window, "Untitled — Edited — Tessary", WAIT_DEADLINE));
  EXPECT_EQ(read_file_bytes(notes), "First line.\n");
}

// A document in the form the Markdown writer gives it: reading it and writing
// it back changes nothing, so any change after the mode switch is the switch's.
constexpr std::string_view WRITER_FORM =
    "# The Lighthouse\n"
    "\n"
    "The rain had *not* stopped, and **nobody** came.\n"
    "\n"
    "- bread\n"
    "- salt\n"
    "- a third candle\n"
    "\n"
    "***\n"
    "\n"
    "## Later\n"
    "\n"
    "> She wrote it down.\n"
    "\n"
    "1. first\n"
    "2. second\n"
    "\n"
    "Last line.\n";

TEST(WriterForm, IsLeftUnchangedByTheMarkdownWriter) {
  EXPECT_EQ(markdown::to_markdown(markdown::from_markdown(WRITER_FORM)), WRITER_FORM);
}

TEST_F(OpenAndAutosave, SwitchingToMarkdownAndBackThenSavingWritesTheSameBytesAndKeepsTheCaret) {
  const std::filesystem::path story = home() / "story.md";
  write_text_file(story, std::string(WRITER_FORM));
  auto window = open_on(story);
  ASSERT_TRUE(window) << window.error();

  std::optional<ino_t> written = inode_of(story);
  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_new_inode(story, written);
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_EQ(read_file_bytes(story), WRITER_FORM) << "the fixture is not in the writer's form";

  // The caret four characters into the paragraph after the heading, by
  // characters from the start: "The Lighthouse" and its line break, then 4.
  for (int step = 0; step < 19; ++step) ASSERT_TRUE(x().key("Right"));
  // The Markdown view edits the writer's text itself.
  ASSERT_TRUE(x().key("ctrl+shift+m"));
  ASSERT_TRUE(wait_until([&] { return stored_mode(story) == EditingMode::Raw; }))
      << "the switch to the Markdown view was not recorded";
  written = inode_of(story);
  ASSERT_TRUE(x().key("ctrl+s"));
  saved = wait_for_new_inode(story, written);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(read_file_bytes(story), WRITER_FORM);

  ASSERT_TRUE(x().key("ctrl+shift+m"));
  ASSERT_TRUE(wait_until([&] { return stored_mode(story) == EditingMode::Wysiwyg; }))
      << "the switch back to the rich view was not recorded";
  written = inode_of(story);
  ASSERT_TRUE(x().key("ctrl+s"));
  saved = wait_for_new_inode(story, written);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(read_file_bytes(story), WRITER_FORM);
  EXPECT_EQ(x().window_title(*window), "story — Tessary");

  std::string typed(WRITER_FORM);
  typed.insert(typed.find("rain had"), "Z");
  ASSERT_TRUE(x().type_text("Z"));
  ASSERT_TRUE(x().key("ctrl+s"));
  saved = wait_for_file_bytes(story, typed);
  EXPECT_TRUE(saved) << saved.error();
}

// Whether the window is minimised right after the typing.
class Autosave : public OpenAndAutosave, public ::testing::WithParamInterface<bool> {};

TEST_P(Autosave, WritesTheFileSoonAfterTheWriterPausesWithoutCtrlS) {
  const bool minimise = GetParam();
  const std::filesystem::path notes = home() / "notes.md";
  write_text_file(notes, "First line.\n");
  auto window = open_on(notes);
  ASSERT_TRUE(window) << window.error();

  ASSERT_TRUE(x().type_text("Quick "));
  if (minimise) {
    x().iconify(*window);
    auto iconified = x().wait_for_iconified(*window, WAIT_DEADLINE);
    ASSERT_TRUE(iconified) << iconified.error();
  }
  auto saved = wait_for_file_bytes(notes, "Quick First line.\n", AUTOSAVE_DEADLINE);
  EXPECT_TRUE(saved) << saved.error();
  auto clean = x().wait_for_title(*window, "notes — Tessary", WAIT_DEADLINE);
  EXPECT_TRUE(clean) << clean.error();
}

INSTANTIATE_TEST_SUITE_P(Window, Autosave, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Minimised" : "InFront");
                         });

TEST_F(OpenAndAutosave, AFolderThatWentAwayIsToldOnceAndTheFileIsWrittenWhenItIsBack) {
  const std::filesystem::path folder = home() / "book";
  const std::filesystem::path notes = folder / "notes.md";
  std::filesystem::create_directories(folder);
  make_manuscript(folder);
  write_text_file(notes, "First line.\n");
  auto window = open_on(notes);
  ASSERT_TRUE(window) << window.error();

  std::filesystem::remove_all(folder);
  XClient::CreationMark typed = x().mark_creations();
  ASSERT_TRUE(x().type_text("More "));
  auto notice = x().wait_for_window("Tessary", AUTOSAVE_DEADLINE, typed);
  ASSERT_TRUE(notice) << notice.error();
  const std::string told = last_message_line(program().log());
  EXPECT_NE(told.find("couldn’t save"), std::string::npos) << told;
  EXPECT_NE(told.find("notes.md"), std::string::npos) << told;
  EXPECT_EQ(x().window_title(*window), "notes — Edited — Tessary");
  ASSERT_TRUE(x().key("Return"));
  ASSERT_TRUE(x().wait_for_window("notes — Edited — Tessary", WAIT_DEADLINE));

  // More typing and two more failed attempts: no second notice.
  const XClient::CreationMark dismissed = x().mark_creations();
  const std::size_t failures = count_lines_with(program().log(), FAILED_WRITE_LINE);
  ASSERT_TRUE(x().type_text("again "));
  EXPECT_TRUE(wait_until([&] { return count_lines_with(program().log(), FAILED_WRITE_LINE) >= failures + 2; },
                         BACKED_OFF_DEADLINE))
      << "the write was not tried twice more; failed attempts so far: "
      << count_lines_with(program().log(), FAILED_WRITE_LINE);
  EXPECT_FALSE(x().find_window("Tessary", dismissed)) << x().describe_windows();
  EXPECT_EQ(x().window_title(*window), "notes — Edited — Tessary");
  EXPECT_FALSE(std::filesystem::exists(folder));

  std::filesystem::create_directories(folder);
  auto saved = wait_for_file_bytes(notes, "More again First line.\n", BACKED_OFF_DEADLINE);
  EXPECT_TRUE(saved) << saved.error();
  auto clean = x().wait_for_title(*window, "notes — Tessary", WAIT_DEADLINE);
  EXPECT_TRUE(clean) << clean.error();
  EXPECT_FALSE(x().find_window("Tessary", dismissed)) << x().describe_windows();
}

}  // namespace
}  // namespace tessary::testing
