// The file commands of the action handler: opening (from the picker, a given
// path, a scene), new documents, the mode switch, the recent files, exports
// and the web pages; and how a document is read and placed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_actions/apply_action.h"
#include "app_actions/load.h"
#include "config/config_dir.h"
#include "core/content_hash.h"
#include "document/document.h"
#include "manuscript/manuscript.h"
#include "markdown/from_markdown.h"
#include "scripted_dialogs.h"
#include "settings/settings.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tessary::app_actions {
namespace {

using actions::Action;
using actions::ActionKind;
using testing::ScriptedDialogs;
using testing::TemporaryFolder;

constexpr std::string_view TWO_SCENES = "The first scene opens here.\n\n***\n\nThe second scene.\n";

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_text_file(folder / "notes.md", "First line.\n");
    reset_document();
  }

  // The open document: notes.md, with "Hello " typed and not saved.
  void reset_document() {
    editor = editor::Editor(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown("First line.\n")), clock));
    for (const char character : std::string_view("Hello ")) editor.rich()->type_char(static_cast<char32_t>(character));
    document_path = DocumentPath::file(folder / "notes.md");
    last_key_time = clock.steady_now();
    clock.advance(std::chrono::seconds(5));
  }

  ActionResult run(const Action& action) {
    return apply_action(action, editor, clipboard, view, document_path, last_key_time, session, dialogs, clock);
  }

  std::string text() const { return editor.text().to_string(); }

  TemporaryFolder folder;
  FakeClock clock{WallInstant(std::chrono::seconds(1'800'000'000))};
  editor::Editor editor{editor::WysiwygEditor(document::Document(), clock)};
  editor::MemoryClipboard clipboard;
  text_layout::LayoutView view;
  DocumentPath document_path;
  std::optional<SteadyInstant> last_key_time;
  session::SessionState session;
  ScriptedDialogs dialogs;
};

// Every file command against the same dirty notes.md: what it returns, asks
// of the shell, and whether the document was replaced and the key time set.
TEST_F(FileCommands, Rows) {
  testing::write_text_file(folder / "other.md", "Other text.\n");
  testing::write_text_file(folder / "binary.md", std::string_view("Caf\xe9\n", 5));
  const std::string dirty_title = "notes — Edited — Tessary";
  struct Row {
    const char* name;
    Action action;
    std::function<void()> prepare;
    ActionEffect effect;
    std::vector<ShellRequest> requests;  // before the closing SetTitle
    std::string title;
    bool replaced;
  };
  const std::vector<Row> rows = {
      {"open cancelled", ActionKind::Open, [&] { dialogs.open_answers = {std::nullopt}; }, ActionEffect::Unchanged,
       {}, dirty_title, false},
      {"open", ActionKind::Open, [&] { dialogs.open_answers = {folder / "other.md"}; }, ActionEffect::TextChanged,
       {DocumentReset{}, SetTitle{"other — Tessary"}}, "other — Tessary", true},
      {"open of a file that is not UTF-8", ActionKind::Open, [&] { dialogs.open_answers = {folder / "binary.md"}; },
       ActionEffect::Unchanged, {OpenFailed{folder / "binary.md", "it isn’t UTF-8 text"}}, dirty_title, false},
      {"open file", Action::open_file(folder / "other.md"), [] {}, ActionEffect::TextChanged,
       {DocumentReset{}, SetTitle{"other — Tessary"}}, "other — Tessary", true},
      {"open file that is missing", Action::open_file(folder / "gone.md"), [] {}, ActionEffect::Unchanged,
       {OpenFailed{folder / "gone.md", "No such file or directory"}}, dirty_title, false},
      {"open file that is not UTF-8", Action::open_file(folder / "binary.md", 1), [] {}, ActionEffect::Unchanged,
       {OpenFailed{folder / "binary.md", "it isn’t UTF-8 text"}}, dirty_title, false},
      {"open file of a folder", Action::open_file(folder.path()), [] {}, ActionEffect::Unchanged,
       {OpenFailed{folder.path(), "Is a directory"}}, dirty_title, false},
      {"new document", ActionKind::NewDocument, [] {}, ActionEffect::TextChanged, {DocumentReset{}},
       "Untitled — Tessary", true},
      {"mode switch", ActionKind::ToggleEditingMode, [] {}, ActionEffect::TextChanged, {ToggleEditingMode{3, 3}},
       dirty_title, false},
      {"clear recent files", ActionKind::ClearRecentFiles, [] {}, ActionEffect::Unchanged, {RecentFilesChanged{}},
       dirty_title, false},
      {"export word", ActionKind::ExportWord, [] {}, ActionEffect::Unchanged, {}, dirty_title, false},
      {"export html", ActionKind::ExportHtml, [] {}, ActionEffect::Unchanged, {}, dirty_title, false},
      {"export pdf", ActionKind::ExportPdf, [] {}, ActionEffect::Unchanged, {}, dirty_title, false},
      {"support", ActionKind::OpenSupport, [] {}, ActionEffect::Unchanged, {}, dirty_title, false},
      {"help", ActionKind::OpenHelp, [] {}, ActionEffect::Unchanged, {}, dirty_title, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    reset_document();
    const std::optional<SteadyInstant> typed_at = last_key_time;
    row.prepare();
    testing::TargetLogCapture log("tessary::app_actions");

    const ActionResult result = run(row.action);
    EXPECT_EQ(result.effect, row.effect);
    std::vector<ShellRequest> expected = row.requests;
    expected.emplace_back(SetTitle{row.title});
    EXPECT_EQ(result.requests, expected);
    EXPECT_EQ(last_key_time, row.effect == ActionEffect::TextChanged ? clock.steady_now() : typed_at);
    if (row.replaced) {
      EXPECT_NE(text(), "Hello First line.");
      EXPECT_FALSE(editor.is_modified());
    } else {
      // Untouched, apart from the mode switch's new editor over the same text.
      EXPECT_EQ(editor.to_markdown(), "Hello First line.\n");
      EXPECT_TRUE(editor.is_modified());
      EXPECT_EQ(document_path, DocumentPath::file(folder / "notes.md"));
    }
    const bool failed = !result.requests.empty() && std::holds_alternative<OpenFailed>(result.requests.front());
    ASSERT_EQ(log.lines().size(), failed ? 1u : 0u);
    if (failed) {
      EXPECT_TRUE(log.lines()[0].starts_with("warning Failed to open file: ")) << log.lines()[0];
    }
  }
  EXPECT_EQ(dialogs.urls,
            (std::vector<std::string>{"https://tessary.invalid/support", "https://tessary.invalid/help"}));
}

// The shell's dispatcher runs the exports (it pauses the renderer around
// their dialogs and owns the typesetting engine); the handler leaves them be.
TEST_F(FileCommands, ExportsAreLeftToTheShell) {
  testing::TargetLogCapture log("tessary::export", "%l %v", spdlog::level::debug);
  run(ActionKind::ExportWord);
  run(ActionKind::ExportHtml);
  run(ActionKind::ExportPdf);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(dialogs.save_specs.empty());
}

// A scene index places the caret at that scene's text in rich mode; a scene
// the document does not have, and any scene in raw mode, give the top.
TEST_F(FileCommands, OpenFileAtAScene) {
  const std::filesystem::path path = folder / "scenes.md";
  testing::write_text_file(path, TWO_SCENES);
  struct Row {
    std::uint64_t scene;
    EditingMode mode;
    std::string text_at_caret;
  };
  const std::vector<Row> rows = {
      {0, EditingMode::Wysiwyg, "The first"},
      {1, EditingMode::Wysiwyg, "The second"},
      {3, EditingMode::Wysiwyg, "The first"},
      {1, EditingMode::Raw, "The first"},
      {2, EditingMode::Raw, "The first"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.scene) + (row.mode == EditingMode::Raw ? " raw" : " rich"));
    session::set_editing_mode_for(session, path, row.mode, clock);
    // A stored position for the same text does not count when a scene is asked for.
    session::record_file_state(session, path, 5, 5, 12.0f, compute_content_hash(TWO_SCENES), clock);
    const ActionResult result = run(Action::open_file(path, row.scene));
    EXPECT_EQ(editor.mode(), row.mode);
    const std::uint64_t caret = editor.selection().head;
    EXPECT_EQ(editor.selection().anchor, caret);
    EXPECT_TRUE(text().substr(caret).starts_with(row.text_at_caret)) << caret;
    ASSERT_FALSE(result.requests.empty());
    EXPECT_EQ(result.requests.front(), (ShellRequest{DocumentOpened{caret, 0.0f}}));
  }
}

// Without a scene the session's place is used only for the text it was
// stored for, clamped to the text and moved back to a character boundary.
TEST_F(FileCommands, OpenFileRestoresTheSessionsPlace) {
  const std::filesystem::path path = folder / "café.md";
  const std::string content = "Un café.\n";  // "é" is bytes 6 and 7
  testing::write_text_file(path, content);
  const std::uint64_t hash = compute_content_hash(content);
  struct Row {
    const char* name;
    std::uint64_t stored_hash;
    std::uint64_t cursor;
    std::uint64_t expected_cursor;
    ShellRequest opened;
  };
  const std::vector<Row> rows = {
      {"same text", hash, 3, 3, DocumentOpened{2, -7.5f}},
      {"changed since", hash + 1, 3, 0, DocumentReset{}},
      {"beyond the end", hash, 4000, 10, DocumentOpened{2, -7.5f}},
      {"inside a character", hash, 7, 6, DocumentOpened{2, -7.5f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    session::set_editing_mode_for(session, path, EditingMode::Raw, clock);
    session::record_file_state(session, path, row.cursor, 2, -7.5f, row.stored_hash, clock);
    const ActionResult result = run(Action::open_file(path));
    EXPECT_EQ(result.effect, ActionEffect::TextChanged);
    EXPECT_EQ(editor.selection().head, row.expected_cursor);
    EXPECT_EQ(editor.selection().anchor, row.expected_cursor);
    EXPECT_EQ(result.requests,
              (std::vector<ShellRequest>{row.opened, SetTitle{"café — Tessary"}, SetTitle{"café — Tessary"}}));
  }
}

// CR LF is read as LF, the hash is that of what the editor holds, and the
// next save writes LF. A lone CR is text, and stays.
TEST_F(FileCommands, LineEndsAreReadAsLineFeeds) {
  EXPECT_EQ(normalise_line_ends("a\r\nb\rc\r\n\r\n"), "a\nb\rc\n\n");
  EXPECT_EQ(normalise_line_ends("no carriage returns\n"), "no carriage returns\n");

  const std::filesystem::path path = folder / "windows.md";
  testing::write_text_file(path, "One.\r\n\r\nTwo.\r\n");
  const std::expected<DocumentText, OpenFailure> read = read_document_text(path);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->text, "One.\n\nTwo.\n");
  EXPECT_EQ(read->hash, compute_content_hash("One.\n\nTwo.\n"));

  // The session's place was stored for the normalised text: it matches.
  session::record_file_state(session, path, 2, 0, 0.0f, read->hash, clock);
  EXPECT_EQ(run(Action::open_file(path)).requests.front(), (ShellRequest{DocumentOpened{0, 0.0f}}));
  EXPECT_EQ(editor.selection().head, 2u);
  editor.rich()->type_char(U'!');
  EXPECT_EQ(run(ActionKind::Save).requests.front(), ShellRequest{Saved{compute_content_hash("On!e.\n\nTwo.\n")}});
  EXPECT_EQ(testing::read_text_file(path), "On!e.\n\nTwo.\n");
}

// The file's own mode first, then the writer's default, then rich.
TEST_F(FileCommands, OpenedInTheRememberedOrDefaultMode) {
  const std::filesystem::path path = folder / "other.md";
  testing::write_text_file(path, "Other text.\n");
  ASSERT_TRUE(config::CONFIG_DIR->has_value());
  const std::filesystem::path settings_file = **config::CONFIG_DIR / settings::SETTINGS_FILE_NAME;

  run(Action::open_file(path));
  EXPECT_EQ(editor.mode(), EditingMode::Wysiwyg);

  settings::Settings raw_by_default;
  raw_by_default.default_editing_mode = EditingMode::Raw;
  settings::save_settings(raw_by_default);
  run(Action::open_file(path));
  EXPECT_EQ(editor.mode(), EditingMode::Raw);

  session::set_editing_mode_for(session, path, EditingMode::Wysiwyg, clock);
  run(Action::open_file(path));
  EXPECT_EQ(editor.mode(), EditingMode::Wysiwyg);

  // A new document is rich whatever the default.
  run(ActionKind::NewDocument);
  EXPECT_EQ(editor.mode(), EditingMode::Wysiwyg);
  EXPECT_EQ(text(), "");
  std::filesystem::remove(settings_file);
}

// The switch keeps the text, the caret's line and column and the modified
// state, but not the history; the file remembers its new mode.
TEST_F(FileCommands, ModeSwitchOfADirtyDocument) {
  testing::write_text_file(folder / "notes.md", "Alpha beta.\n\nGamma delta.\n\n```\ncode words\n```\n");
  ASSERT_TRUE(run(Action::open_file(folder / "notes.md")).effect == ActionEffect::TextChanged);
  const std::uint64_t delta = text().find("delta");
  editor.set_selection({delta, delta, 1});
  editor.rich()->type_char(U'x');
  const std::string typed = editor.to_markdown();
  ASSERT_EQ(typed, "Alpha beta.\n\nGamma xdelta.\n\n```\ncode words\n```\n");

  for (const EditingMode mode : {EditingMode::Raw, EditingMode::Wysiwyg}) {
    SCOPED_TRACE(mode == EditingMode::Raw ? "to raw" : "to rich");
    const ActionResult result = run(ActionKind::ToggleEditingMode);
    // Rich mode skips the code block's words; the request carries both counts
    // so that the rhythm is rebased by the difference.
    const std::uint32_t rich_words = 4;
    const std::uint32_t raw_words = rich_words + 2;
    const ToggleEditingMode switched =
        mode == EditingMode::Raw ? ToggleEditingMode{rich_words, raw_words} : ToggleEditingMode{raw_words, rich_words};
    EXPECT_EQ(result.requests, (std::vector<ShellRequest>{switched, SetTitle{"notes — Edited — Tessary"}}));
    EXPECT_EQ(editor.mode(), mode);
    EXPECT_EQ(session::editing_mode_for(session, folder / "notes.md"), mode);
    EXPECT_TRUE(text().substr(editor.selection().head).starts_with("delta")) << text();

    run(ActionKind::Undo);
    EXPECT_EQ(editor.to_markdown(), typed);
    EXPECT_TRUE(editor.is_modified());
  }

  // An untitled document has no entry to remember its mode in.
  document_path = DocumentPath::untitled();
  session.files.clear();
  run(ActionKind::ToggleEditingMode);
  EXPECT_TRUE(session.files.empty());
}

// A new document stays in its folder only when that folder is a manuscript.
TEST_F(FileCommands, NewDocumentKeepsOnlyAManuscriptFolder) {
  const std::filesystem::path book = folder / "book";
  const std::filesystem::path loose = folder / "loose";
  std::filesystem::create_directories(book);
  std::filesystem::create_directories(loose);
  manuscript::ensure_manuscript(book);
  struct Row {
    DocumentPath before;
    DocumentPath after;
  };
  const std::vector<Row> rows = {
      {DocumentPath::file(book / "chapter.md"), DocumentPath::untitled(book)},
      {DocumentPath::untitled(book), DocumentPath::untitled(book)},
      {DocumentPath::file(loose / "notes.md"), DocumentPath::untitled()},
      {DocumentPath::untitled(loose), DocumentPath::untitled()},
      {DocumentPath::untitled(), DocumentPath::untitled()},
  };
  for (const Row& row : rows) {
    document_path = row.before;
    run(ActionKind::NewDocument);
    EXPECT_EQ(document_path, row.after);
  }
}

// Everything but the open file is forgotten, in memory and in session.toml.
TEST_F(FileCommands, ClearRecentFiles) {
  testing::write_text_file(folder / "a.md", "A\n");
  for (const char* name : {"notes.md", "a.md"}) {
    session::record_file_state(session, folder / name, 1, 0, 0.0f, 7, clock);
  }
  session.tutorial_completed = true;

  run(ActionKind::ClearRecentFiles);
  const std::string key = session::session_key(folder / "notes.md");
  ASSERT_EQ(session.files.size(), 1u);
  EXPECT_TRUE(session.files.contains(key));
  EXPECT_EQ(session.last_file, key);
  EXPECT_EQ(session::load_session(), session);

  document_path = DocumentPath::untitled();
  run(ActionKind::ClearRecentFiles);
  EXPECT_TRUE(session.files.empty());
  EXPECT_EQ(session.last_file, std::nullopt);
  EXPECT_TRUE(session.tutorial_completed);
  EXPECT_EQ(session::load_session(), session);
  std::filesystem::remove(**config::CONFIG_DIR / session::SESSION_FILE_NAME);
}

}  // namespace
}  // namespace tessary::app_actions
