#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_actions/dialogs.h"
#include "scripted_dialogs.h"
#include "support/temporary_folder.h"

namespace tessary::app_actions {
namespace {

using platform::DialogButtonsKind;
using platform::DialogResult;
using platform::DialogResultKind;
using testing::ScriptedDialogs;
using testing::TemporaryFolder;

// An answer can arrive as a standard kind or as the label of the pressed button. These two helpers
// build one form each; the plain form leaves the label empty.
DialogResult custom(std::string label) { return {DialogResultKind::Custom, std::move(label)}; }
DialogResult plain(DialogResultKind kind) { return {kind, {}}; }

TEST(WindowTitle, NamesTheFileByItsStemAndMarksEdits) {
  struct Row {
    std::optional<std::filesystem::path> path;
    bool dirty;
    std::string title;
  };
  // Only the last extension is dropped, so chapter.one.md becomes "chapter.one". A path ending in
  // a slash has no file name, and the bytes ff fe are not valid UTF-8, so both fall back to
  // Untitled.
  const std::vector<Row> rows = {
      {"/home/writer/notes.md", true, "notes — Edited — Tessary"},
      {"/home/writer/notes.md", false, "notes — Tessary"},
      {std::nullopt, false, "Untitled — Tessary"},
      {std::nullopt, true, "Untitled — Edited — Tessary"},
      {"/home/writer/chapter.one.md", false, "chapter.one — Tessary"},
      {"/home/writer/README", false, "README — Tessary"},
      // Without a usable stem the document is called what an untitled one is.
      {"/home/writer/", false, "Untitled — Tessary"},
      {"/home/writer/\xff\xfe.md", true, "Untitled — Edited — Tessary"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path ? row.path->string() : "none");
    EXPECT_EQ(format_window_title(row.path, row.dirty), row.title);
  }
  EXPECT_EQ(file_stem_text("chapter.one.md"), "chapter.one");
  // The helper reports a missing stem as no value; the word Untitled is put in by the title
  // function, not here.
  EXPECT_EQ(file_stem_text("/home/writer/"), std::nullopt);
  EXPECT_EQ(file_stem_text(""), std::nullopt);
}

TEST(SaveChanges, AnswersAreReadByKindAndByLabel) {
  struct Row {
    DialogResult answer;
    SaveChoice choice;
  };
  // Save and Discard need their own kind or their exact label. Whatever else comes back, including
  // Ok and a label in the wrong case, counts as Cancel, so an unexpected answer never throws the
  // text away.
  const std::vector<Row> rows = {
      {plain(DialogResultKind::Yes), SaveChoice::Save},
      {custom("Save"), SaveChoice::Save},
      {plain(DialogResultKind::No), SaveChoice::Discard},
      {custom("Don’t Save"), SaveChoice::Discard},
      {plain(DialogResultKind::Ok), SaveChoice::Cancel},
      {plain(DialogResultKind::Cancel), SaveChoice::Cancel},
      {custom("Cancel"), SaveChoice::Cancel},
      // An ASCII apostrophe is not the label that was put on the button.
      {custom("Don't Save"), SaveChoice::Cancel},
      {custom("save"), SaveChoice::Cancel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer.label);
    ScriptedDialogs dialogs;
    dialogs.message_answers.push_back(row.answer);
    EXPECT_EQ(ask_save_changes(dialogs, true), row.choice);
  }

  // Closed with the close box (the fake's answer without a script).
  ScriptedDialogs dialogs;
  // The second argument says whether the dialog belongs to a window; it is passed through to the
  // parented field checked below.
  EXPECT_EQ(ask_save_changes(dialogs, false), SaveChoice::Cancel);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const platform::MessageDialogSpec& spec = dialogs.messages[0];
  EXPECT_EQ(spec.title, "Unsaved Changes");
  EXPECT_EQ(spec.description, "You have unsaved changes. Save before closing?");
  EXPECT_EQ(spec.buttons.kind, DialogButtonsKind::YesNoCancelCustom);
  // The labels stand in the order of yes, no and cancel, and they are the same strings the custom
  // answers are compared with, curly apostrophe included.
  EXPECT_EQ(spec.buttons.labels, (std::vector<std::string>{"Save", "Don’t Save", "Cancel"}));
  EXPECT_FALSE(spec.parented);
}

TEST(ManuscriptQuestions, ConfirmOnlyWithOkOrTheConfirmLabel) {
  struct Row {
    DialogResult answer;
    bool confirmed;
  };
  // These questions have OK and Cancel buttons, so Ok confirms and Yes does not, the reverse of
  // the save question above. Anything unrecognised counts as a refusal.
  const std::vector<Row> rows = {
      {plain(DialogResultKind::Ok), true},          {custom("Create Manuscript"), true},
      {plain(DialogResultKind::Yes), false},        {plain(DialogResultKind::No), false},
      {plain(DialogResultKind::Cancel), false},     {custom("Not Now"), false},
      {custom("Cancel"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer.label);
    ScriptedDialogs dialogs;
    // Each question takes one answer from the script, so the row's answer is queued twice.
    dialogs.message_answers = {row.answer, row.answer};
    EXPECT_EQ(ask_manuscript_folder_choice(dialogs, false), row.confirmed);
    EXPECT_EQ(ask_create_manuscript(dialogs, true, "Draft"), row.confirmed);
  }
}

TEST(ManuscriptQuestions, FolderNameIsInsertedAsItIs) {
  ScriptedDialogs dialogs;
  // The name contains the braces of a placeholder. If the finished text were filled in again, they
  // would be replaced or lost, but the description must show “{} and {}” unchanged.
  ask_create_manuscript(dialogs, true, "{} and {}");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const platform::MessageDialogSpec& spec = dialogs.messages[0];
  EXPECT_EQ(spec.title, "Create a Manuscript?");
  EXPECT_EQ(spec.description,
            "Make the folder “{} and {}” a manuscript? It keeps all your documents together so you can track your "
            "word count and set goals across the whole draft.");
  EXPECT_EQ(spec.buttons.kind, DialogButtonsKind::OkCancelCustom);
  EXPECT_EQ(spec.buttons.labels, (std::vector<std::string>{"Create Manuscript", "Not Now"}));
  EXPECT_TRUE(spec.parented);
}

// Braces in the file name or the reason are shown as they are: the template
// is filled in one pass.
TEST(Notices, FailedSaveAndOpenNameTheFileAndTheReason) {
  ScriptedDialogs dialogs;
  // With a second pass, the reason would land in the braces of "draft {}.md" instead of after the
  // colon.
  show_save_failed_notice(dialogs, true, "/home/writer/draft {}.md", "Permission {} denied");
  // The folder is itself named {}, yet the message shows only the last part of the path, "notes
  // {}.md".
  show_open_failed_notice(dialogs, true, "/home/writer/{}/notes {}.md", "it isn’t UTF-8 text");
  show_open_manuscript_notice(dialogs, false);
  ASSERT_EQ(dialogs.messages.size(), 3u);
  const std::vector<std::string> expected = {
      "Tessary couldn’t save “draft {}.md”: Permission {} denied. Your text is still open; nothing was lost.",
      "Tessary couldn’t open “notes {}.md”: it isn’t UTF-8 text.",
  };
  // The first two messages share title, button and warning level and differ only in the text; the
  // third notice is checked on its own below.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const platform::MessageDialogSpec& failed = dialogs.messages[i];
    EXPECT_EQ(failed.title, "Tessary");
    EXPECT_EQ(failed.description, expected[i]);
    EXPECT_EQ(failed.buttons.kind, DialogButtonsKind::Ok);
    EXPECT_EQ(failed.level, platform::DialogLevel::Warning);
    EXPECT_TRUE(failed.parented);
  }

  const platform::MessageDialogSpec& notice = dialogs.messages[2];
  EXPECT_EQ(notice.title, "Not a Manuscript");
  EXPECT_EQ(notice.buttons.kind, DialogButtonsKind::Ok);
  EXPECT_FALSE(notice.parented);
}

TEST(Pickers, CarryTheirTitlesFiltersAndProposals) {
  ScriptedDialogs dialogs;
  // Open and Import use the same kind of picker, so their answers share one queue and their
  // specifications end up in the same list, in the order of the calls.
  dialogs.open_answers = {std::nullopt, std::nullopt};
  dialogs.save_answers = {std::nullopt};
  dialogs.folder_answers = {std::nullopt};
  EXPECT_EQ(pick_open_file(dialogs), std::nullopt);
  EXPECT_EQ(pick_import_file(dialogs), std::nullopt);
  EXPECT_EQ(pick_save_path(dialogs), std::nullopt);
  // The title passed in ends with an ellipsis, as a menu entry does; the picker's title, checked
  // at the end, is the same text without it.
  EXPECT_EQ(pick_folder(dialogs, "Open Manuscript…"), std::nullopt);

  ASSERT_EQ(dialogs.open_specs.size(), 2u);
  EXPECT_EQ(dialogs.open_specs[0].title, "Open");
  ASSERT_EQ(dialogs.open_specs[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.open_specs[0].filters[0].label, "Markdown");
  EXPECT_EQ(dialogs.open_specs[0].filters[0].extensions, std::vector<std::string>{"md"});
  EXPECT_EQ(dialogs.open_specs[1].title, "Import");
  ASSERT_EQ(dialogs.open_specs[1].filters.size(), 1u);
  EXPECT_EQ(dialogs.open_specs[1].filters[0].label, "Text & Markdown");
  EXPECT_EQ(dialogs.open_specs[1].filters[0].extensions, (std::vector<std::string>{"txt", "md", "markdown"}));

  ASSERT_EQ(dialogs.save_specs.size(), 1u);
  EXPECT_EQ(dialogs.save_specs[0].title, "Save");
  EXPECT_EQ(dialogs.save_specs[0].proposed_name, "untitled.md");
  // The first request names no folder. Only when the picker is shown again does it carry one, as
  // the next test shows.
  EXPECT_EQ(dialogs.save_specs[0].folder, std::nullopt);
  EXPECT_TRUE(dialogs.save_specs[0].confirm_overwrite);
  ASSERT_EQ(dialogs.folder_specs.size(), 1u);
  EXPECT_EQ(dialogs.folder_specs[0].title, "Open Manuscript");
}

// The picker's answers in order, and what pick_save_path makes of them, in a
// folder that already holds chapter.md.
TEST(SavePath, AddsTheExtensionAndAsksAgainBeforeReplacing) {
  TemporaryFolder folder;
  testing::write_text_file(folder / "chapter.md", "kept\n");
  const std::filesystem::path link = folder / "dangling.md";
  // The link exists but its target does not. A check that follows links would call the name free,
  // although the link already occupies it.
  std::filesystem::create_symlink(folder / "nowhere", link);

  struct Row {
    const char* name;
    std::vector<ScriptedDialogs::Answer> answers;
    std::optional<std::filesystem::path> chosen;
    // The names proposed when asking again.
    std::vector<std::string> proposed_again;
  };
  // A name picked with its extension is accepted at once, since the picker has already asked about
  // replacing that very file. When .md is added, the name is no longer the one the user confirmed,
  // so if it exists the picker opens again. In the row that does this twice, "chapter" becomes the
  // existing chapter.md two times, and the third answer, already complete, ends the loop after
  // three requests.
  const std::vector<Row> rows = {
      {"a name with the extension", {folder / "notes.md"}, folder / "notes.md", {}},
      {"the extension in capitals", {folder / "Notes.MD"}, folder / "Notes.MD", {}},
      {"a new name without it", {folder / "notes"}, folder / "notes.md", {}},
      {"a name with another extension", {folder / "notes.txt"}, folder / "notes.txt.md", {}},
      {"cancelled", {std::nullopt}, std::nullopt, {}},
      {"an existing file, replacing confirmed",
       {folder / "chapter", folder / "chapter.md"}, folder / "chapter.md", {"chapter.md"}},
      {"an existing file, cancelled when asked again",
       {folder / "chapter", std::nullopt}, std::nullopt, {"chapter.md"}},
      {"an existing file, then another name without extension",
       {folder / "chapter", folder / "epilogue"}, folder / "epilogue.md", {"chapter.md"}},
      {"twice a name that exists", {folder / "chapter", folder / "chapter", folder / "chapter.md"},
       folder / "chapter.md", {"chapter.md", "chapter.md"}},
      {"a dangling link at the name", {folder / "dangling", std::nullopt}, std::nullopt, {"dangling.md"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedDialogs dialogs;
    dialogs.save_answers.assign(row.answers.begin(), row.answers.end());
    EXPECT_EQ(pick_save_path(dialogs), row.chosen);
    // Used-up answers show that the picker was opened as often as the row says and did not stop
    // early.
    EXPECT_TRUE(dialogs.save_answers.empty());
    // One request is the first, and each further one proposes a name again, hence the plus one
    // here and the shifted index in the loop.
    ASSERT_EQ(dialogs.save_specs.size(), row.proposed_again.size() + 1);
    for (std::size_t i = 0; i < row.proposed_again.size(); ++i) {
      const platform::FileDialogSpec& again = dialogs.save_specs[i + 1];
      EXPECT_EQ(again.proposed_name, row.proposed_again[i]);
      // The picker opens again in the folder of the rejected choice, so the user can confirm or
      // change the name without finding the place again.
      EXPECT_EQ(again.folder, folder.path());
      EXPECT_TRUE(again.confirm_overwrite);
    }
  }
  // Asking is all it does: nothing was written or replaced.
  EXPECT_EQ(testing::read_text_file(folder / "chapter.md"), "kept\n");
  // Choosing a path must not create the file; notes.md was the result of two rows and still does
  // not exist.
  EXPECT_FALSE(std::filesystem::exists(folder / "notes.md"));
}

}  // namespace
}  // namespace tessary::app_actions
