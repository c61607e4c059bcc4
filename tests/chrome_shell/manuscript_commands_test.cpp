// New Manuscript, Open Manuscript and Import through the dispatcher, with
// scripted dialogs on temporary folders.

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "chrome/shell/dispatch.h"
#include "manuscript/manuscript.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;
using testing::read_text_file;
using testing::write_text_file;
using Titles = std::vector<std::string>;

// A custom answer carries a button's label as text, so these strings follow the dialog wording
// exactly, down to the curly apostrophe in Don’t Save.
const platform::DialogResult OK{platform::DialogResultKind::Ok, {}};
const platform::DialogResult CREATE_HERE{platform::DialogResultKind::Custom, "Create Manuscript"};
const platform::DialogResult DECLINE{platform::DialogResultKind::Custom, "Cancel"};
const platform::DialogResult DONT_SAVE{platform::DialogResultKind::Custom, "Don’t Save"};
const platform::DialogResult CANCEL{platform::DialogResultKind::Cancel, {}};

class ManuscriptCommands : public fakes::AppFixture {
 protected:
  // Opening a document sends render commands of its own; taking them here leaves commands() with
  // only what a test's dispatches cause.
  void SetUp() override {
    open("Text.\n");
    render.take();
  }

  // Titles of the message dialogs in the order they were shown. They pile up over a whole test, so
  // a test with several steps clears dialogs.messages between them.
  Titles titles() {
    Titles out;
    for (const platform::MessageDialogSpec& spec : dialogs.messages) out.push_back(spec.title);
    return out;
  }
  // Empty while the open document is untitled, which is the state SetUp leaves behind.
  std::optional<std::filesystem::path> open_file() const { return app.document_path.file_path(); }
  // Deletes one character through the dispatcher, so the document has unsaved changes and the next
  // command that replaces it must ask.
  void make_modified() { dispatch_action(app, ActionKind::DeleteForward, loop); }

  testing::TemporaryFolder folder;
};

TEST_F(ManuscriptCommands, NewManuscriptOnAManuscriptOnlySaysSo) {
  manuscript::ensure_manuscript(folder.path());
  dialogs.file_answers = {folder.path()};
  EXPECT_FALSE(dispatch_action(app, ActionKind::NewManuscript, loop));
  EXPECT_EQ(titles(), Titles{"Already a Manuscript"});
  // One pair belongs to the folder picker and one to the message; rendering resumes between the
  // two dialogs.
  EXPECT_EQ(commands(), (std::vector<std::string>{"Pause", "Resume", "Pause", "Resume"}));
  EXPECT_FALSE(open_file());
}

TEST_F(ManuscriptCommands, NewManuscriptOnAFolderWithDocumentsAsksThenOpensTheFirstInManuscriptOrder) {
  write_text_file(folder / "b.md", "Second\n");
  write_text_file(folder / "a.md", "First\n");

  // First round: the user declines, so the command reports false and the folder must stay as it
  // was.
  dialogs.file_answers = {folder.path()};
  dialogs.message_answers = {DECLINE};
  EXPECT_FALSE(dispatch_action(app, ActionKind::NewManuscript, loop));
  EXPECT_FALSE(manuscript::is_manuscript(folder.path()));

  // Modified only for the second round, so that both questions come up there.
  make_modified();
  dialogs.messages.clear();
  dialogs.file_answers = {folder.path()};
  // Answers are used in the order the questions come: the folder question first, then the one
  // about unsaved changes.
  dialogs.message_answers = {CREATE_HERE, DONT_SAVE};
  EXPECT_TRUE(dispatch_action(app, ActionKind::NewManuscript, loop));
  // The unsaved-changes question is asked once; the new manuscript asks no
  // more questions.
  EXPECT_EQ(titles(), (Titles{"Create a Manuscript Here?", "Unsaved Changes"}));
  EXPECT_TRUE(manuscript::is_manuscript(folder.path()));
  // b.md was written first, yet a.md opens: a fresh manuscript is ordered by name here, not by
  // creation.
  EXPECT_EQ(open_file(), folder / "a.md");
}

TEST_F(ManuscriptCommands, AFolderWithoutDocumentsGetsAnEmptyStarterDocumentUnderAFreeName) {
  dialogs.file_answers = {folder.path()};
  EXPECT_TRUE(dispatch_action(app, ActionKind::NewManuscript, loop));
  EXPECT_EQ(open_file(), folder / "untitled.md");
  EXPECT_EQ(read_text_file(folder / "untitled.md"), "");
  EXPECT_TRUE(manuscript::is_manuscript(folder.path()));

  // A folder named untitled.md is no document, but its name is taken.
  testing::TemporaryFolder other;
  // The second half goes through Open Manuscript, showing that an existing manuscript without
  // documents gets a starter as well.
  manuscript::ensure_manuscript(other.path());
  std::filesystem::create_directory(other / "untitled.md");
  dialogs.file_answers = {other.path()};
  EXPECT_TRUE(dispatch_action(app, ActionKind::OpenManuscript, loop));
  // The directory blocks untitled.md, so the name gets the suffix -2 instead of the command
  // failing or reusing the directory.
  EXPECT_EQ(open_file(), other / "untitled-2.md");
}

TEST_F(ManuscriptCommands, OpenManuscriptRefusesAFolderThatIsNoneAndOpensTheFirstDocumentOfOne) {
  write_text_file(folder / "z.md", "Z\n");
  write_text_file(folder / "a.md", "A\n");
  dialogs.file_answers = {folder.path()};
  EXPECT_FALSE(dispatch_action(app, ActionKind::OpenManuscript, loop));
  EXPECT_EQ(titles(), Titles{"Not a Manuscript"});

  manuscript::ManuscriptConfig config;
  // Only z.md is listed. By name a.md would come first, so opening z.md below proves that the
  // configured order wins over the alphabet.
  config.files = {{"z.md", true}};
  manuscript::save_manuscript_config(config, manuscript::manuscript_config_path(folder.path()));
  make_modified();
  dialogs.messages.clear();
  dialogs.file_answers = {folder.path()};
  dialogs.message_answers = {DONT_SAVE};
  EXPECT_TRUE(dispatch_action(app, ActionKind::OpenManuscript, loop));
  EXPECT_EQ(titles(), Titles{"Unsaved Changes"});
  EXPECT_EQ(open_file(), folder / "z.md");
  // The flag must be down again after the command, or the next command that replaces a modified
  // document could skip its question.
  EXPECT_FALSE(app.suppress_unsaved_prompt);
}

TEST_F(ManuscriptCommands, ACancelledPickerOrQuestionChangesNothing) {
  // No file answers are scripted, so both pickers come back cancelled.
  EXPECT_FALSE(dispatch_action(app, ActionKind::NewManuscript, loop));
  EXPECT_FALSE(dispatch_action(app, ActionKind::OpenManuscript, loop));
  // One pair for each picker: a message dialog after a cancelled picker would add another.
  EXPECT_EQ(commands(), (std::vector<std::string>{"Pause", "Resume", "Pause", "Resume"}));

  make_modified();
  dialogs.file_answers = {folder.path()};
  // The folder is empty, so no question about existing documents comes first and this answers
  // Unsaved Changes.
  dialogs.message_answers = {CANCEL};
  EXPECT_FALSE(dispatch_action(app, ActionKind::NewManuscript, loop));
  EXPECT_FALSE(manuscript::is_manuscript(folder.path()));
  // No starter document may be written before the question is answered; otherwise cancelling would
  // leave a stray file behind.
  EXPECT_TRUE(manuscript::list_documents(folder.path()).empty());
  EXPECT_FALSE(open_file());
}

TEST_F(ManuscriptCommands, ImportOutsideAManuscriptOnlyWarns) {
  // The document has a file, but its folder is no manuscript. The untitled document further down
  // has no folder at all; both stop before the picker.
  app.document_path = app_actions::DocumentPath::file(folder / "loose.md");
  EXPECT_FALSE(dispatch_action(app, ActionKind::Import, loop));
  EXPECT_TRUE(dialogs.file_specs.empty());
  EXPECT_TRUE(dialogs.messages.empty());
  app.document_path = app_actions::DocumentPath::untitled();
  EXPECT_FALSE(dispatch_action(app, ActionKind::Import, loop));
  EXPECT_TRUE(dialogs.file_specs.empty());
}

TEST_F(ManuscriptCommands, ImportWritesTheTextAsADocumentOfTheManuscriptAndOpensIt) {
  manuscript::ensure_manuscript(folder.path());
  // Takes the name the import would get first, which forces notes.txt to become notes-2.md.
  write_text_file(folder / "notes.md", "taken\n");
  testing::TemporaryFolder sources;
  write_text_file(sources / "notes.txt", "One\r\nTwo\r\n");
  write_text_file(sources / ".txt", "Dot\n");
  // An untitled document can still belong to a folder, and that is enough for Import to find the
  // manuscript.
  app.document_path = app_actions::DocumentPath::untitled(folder.path());
  make_modified();

  dialogs.file_answers = {sources / "notes.txt"};
  dialogs.message_answers = {DONT_SAVE};
  EXPECT_TRUE(dispatch_action(app, ActionKind::Import, loop));
  // Stops the test here if the picker was not shown, since the next line indexes into the list.
  ASSERT_EQ(dialogs.file_specs.size(), 1u);
  EXPECT_EQ(dialogs.file_specs[0].filters[0].extensions, (std::vector<std::string>{"txt", "md", "markdown"}));
  EXPECT_EQ(titles(), Titles{"Unsaved Changes"});
  EXPECT_EQ(open_file(), folder / "notes-2.md");
  const std::string imported = read_text_file(folder / "notes-2.md");
  // The source has CRLF line ends; none of the carriage returns may reach the manuscript's
  // document.
  EXPECT_EQ(imported.find('\r'), std::string::npos);
  EXPECT_NE(imported.find("One"), std::string::npos);

  // A file whose name has no stem as text is imported as "imported".
  write_text_file(sources / "\xff.txt", "Bytes\n");
  dialogs.file_answers = {sources / "\xff.txt"};
  EXPECT_TRUE(dispatch_action(app, ActionKind::Import, loop));
  EXPECT_EQ(open_file(), folder / "imported.md");

  // An unreadable file changes nothing.
  dialogs.file_answers = {sources / "missing.txt"};
  // missing.txt was never written: the picker returns it, but reading fails, and the document from
  // the previous import stays open.
  EXPECT_FALSE(dispatch_action(app, ActionKind::Import, loop));
  EXPECT_EQ(open_file(), folder / "imported.md");
}

}  // namespace
}  // namespace tessary::chrome::shell
