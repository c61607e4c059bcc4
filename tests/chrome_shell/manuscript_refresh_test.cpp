// The shell following the open document's manuscript: goal, target,
// ignored words and menu section; the offer to make a folder a manuscript
// and when it comes.

#include <gtest/gtest.h>

#include <chrono>

#include "app_fixture.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/manuscript_refresh.h"
#include "chrome/shell/menu_bar.h"
#include "chrome/shell/per_turn.h"
#include "fake_menu_bar.h"
#include "i18n/ui_text.h"
#include "manuscript/manuscript.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using testing::write_text_file;
using Names = std::vector<std::string>;

// The two button labels of the offer. Not Now leaves the folder untouched.
const platform::DialogResult CREATE{platform::DialogResultKind::Custom, "Create Manuscript"};
const platform::DialogResult NOT_NOW{platform::DialogResultKind::Custom, "Not Now"};

// Each test starts with a folder of two documents that is not yet a manuscript, and a fake menu
// bar whose menus can be read back as lines. Tests turn the folder into a manuscript by saving a
// config in it.
class ManuscriptRefresh : public fakes::AppFixture {
 protected:
  void SetUp() override {
    open("Text.\n");
    assemble_menu_bar(app, bar);
    write_text_file(folder / "b.md", "B\n");
    write_text_file(folder / "a.md", "A\n");
    document = folder / "a.md";
    render.take();
  }

  // Saving a config at this path is what makes the folder a manuscript; an existing config is
  // replaced.
  void make_manuscript(const manuscript::ManuscriptConfig& config) {
    manuscript::save_manuscript_config(config, manuscript::manuscript_config_path(folder.path()));
  }

  // The documents the Manuscript menu lists after its fixed items.
  Names menu_documents() {
    // The section puts a separator before the documents only when there are some. Without one the
    // result is empty, so a manuscript with no documents and no manuscript at all look alike here.
    Names lines = bar.lines(bar.id_of("Manuscript"));
    const auto separator = std::find(lines.begin(), lines.end(), "---");
    if (separator == lines.end()) return {};
    return Names(separator + 1, lines.end());
  }
  // Counted from zero with separators: New is 0, the separator after Open Manuscript is 5, Import
  // is 6. A disabled item reads "Import… (off)" and so compares unequal.
  bool import_enabled() { return bar.lines(bar.id_of("File"))[6] == "Import…"; }

  // Counts by title, so other questions such as Unsaved Changes do not matter. The count runs on
  // until dialogs.messages is cleared, which is why later checks in one test expect the running
  // total.
  std::size_t create_questions() {
    return static_cast<std::size_t>(std::count_if(dialogs.messages.begin(), dialogs.messages.end(),
        [](const platform::MessageDialogSpec& spec) { return spec.title == "Create a Manuscript?"; }));
  }

  testing::TemporaryFolder folder;
  fakes::FakeMenuBar bar;
  std::filesystem::path document;
};

TEST_F(ManuscriptRefresh, AManuscriptHandsOnItsGoalTargetWordsAndDocuments) {
  manuscript::ManuscriptConfig config;
  config.daily_goal_words = 1200;
  config.manuscript_word_target = 80000;
  config.spelling.ignored_words = {"Eldra", "Vosk"};
  // Leaves a.md out on purpose, so the refresh has a document to add to the order.
  config.files = {{"b.md", true}};
  make_manuscript(config);
  app.document_path = app_actions::DocumentPath::file(document);
  // Both flags start at the opposite of the expected result, so the checks below fail if the
  // refresh leaves them alone.
  app.neuro.goal_complete_fired = true;
  app.stats_stale = false;

  refresh_manuscript(app, true);

  EXPECT_EQ(app.neuro.daily_goal, 1200u);
  EXPECT_FALSE(app.neuro.goal_complete_fired);
  EXPECT_EQ(app.manuscript_word_target, 80000u);
  EXPECT_EQ(app.manuscript_ignored_words, (Names{"Eldra", "Vosk"}));
  EXPECT_TRUE(app.stats_stale);
  // b.md keeps its configured place although a.md sorts before it; the unlisted a.md is appended.
  EXPECT_EQ(menu_documents(), (Names{"b.md", "a.md"}));
  EXPECT_TRUE(import_enabled());
  // The folder's new document joined the order on disk.
  EXPECT_EQ(manuscript::read_manuscript_config(manuscript::manuscript_config_path(folder.path())).files.size(), 2u);
  EXPECT_EQ(create_questions(), 0u);
}

TEST_F(ManuscriptRefresh, AManuscriptWithoutGoalKeepsTheGoalAndLeavingOneClearsTargetAndWords) {
  // A default config sets no goal, target or ignored words.
  make_manuscript({});
  app.document_path = app_actions::DocumentPath::file(document);
  // The goal must survive, while the leftover target and words must go: they belong to a
  // manuscript, and this one has none.
  app.neuro.daily_goal = 700;
  app.manuscript_word_target = 5;
  app.manuscript_ignored_words = {"old"};
  refresh_manuscript(app, false);
  EXPECT_EQ(app.neuro.daily_goal, 700u);
  EXPECT_EQ(app.manuscript_word_target, 0u);
  EXPECT_TRUE(app.manuscript_ignored_words.empty());

  // The first refresh cleared these, so they are set again to show that leaving a manuscript
  // clears them by itself.
  app.manuscript_word_target = 5;
  app.manuscript_ignored_words = {"old"};
  app.document_path = app_actions::DocumentPath::untitled();
  refresh_manuscript(app, true);
  EXPECT_EQ(app.neuro.daily_goal, 700u);
  EXPECT_EQ(app.manuscript_word_target, 0u);
  EXPECT_TRUE(app.manuscript_ignored_words.empty());
  EXPECT_EQ(menu_documents(), Names{});
  EXPECT_FALSE(import_enabled());
  EXPECT_EQ(create_questions(), 0u);
}

TEST_F(ManuscriptRefresh, TheOfferComesOnlyWhenAskedForAndTheDocumentHasAFileOutsideAManuscript) {
  struct Case {
    const char* name;
    bool offer;
    bool has_file;
    bool manuscript;
    std::size_t questions;
  };
  // Each of the first three cases breaks just one condition for the offer; the last meets them all
  // and expects one question. The untitled case does have a folder, but no file in it.
  for (const Case& c : {Case{"not offered", false, true, false, 0}, Case{"untitled", true, false, false, 0},
                        Case{"already one", true, true, true, 0}, Case{"offered", true, true, false, 1}}) {
    SCOPED_TRACE(c.name);
    // The config lives in this subfolder. Without removing it, "already one" would leave a
    // manuscript behind and "offered" would see no question.
    std::filesystem::remove_all(folder / "tessary");
    if (c.manuscript) make_manuscript({});
    app.document_path = c.has_file ? app_actions::DocumentPath::file(document)
                                   : app_actions::DocumentPath::untitled(folder.path());
    dialogs.messages.clear();
    // Assigned afresh each round, because a case without a question leaves its answer unused.
    dialogs.message_answers = {NOT_NOW};
    refresh_manuscript(app, c.offer);
    EXPECT_EQ(create_questions(), c.questions);
    // Not Now, or no question, must not change whether the folder is a manuscript.
    EXPECT_EQ(manuscript::is_manuscript(folder.path()), c.manuscript);
  }
}

TEST_F(ManuscriptRefresh, CreateManuscriptMakesTheFolderOneWithRenderingPausedAroundTheQuestion) {
  app.document_path = app_actions::DocumentPath::file(document);
  dialogs.message_answers = {CREATE};
  refresh_manuscript(app, true);

  ASSERT_EQ(dialogs.messages.size(), 1u);
  const std::string name = folder.path().filename().string();
  EXPECT_EQ(dialogs.messages[0].description,
            "Make the folder “" + name +
                "” a manuscript? It keeps all your documents together so you can track your word count and set "
                "goals across the whole draft.");
  EXPECT_TRUE(dialogs.messages[0].parented);
  // Enter while typing must not make a manuscript: Not Now is the default.
  EXPECT_EQ(dialogs.messages[0].default_button, 1u);
  EXPECT_TRUE(manuscript::is_manuscript(folder.path()));
  // The new manuscript's documents reach the menu in the same refresh that created it, with no
  // second call needed.
  EXPECT_EQ(menu_documents(), (Names{"a.md", "b.md"}));
  EXPECT_TRUE(import_enabled());
  EXPECT_EQ(commands(), (Names{"Pause", "Resume"}));
  EXPECT_FALSE(app.render_paused);
}

TEST(FolderDisplayName, TakesTheLastComponentAsText) {
  EXPECT_EQ(folder_display_name("/home/w/Novel"), "Novel");
  // With a trailing slash, std::filesystem's filename() is empty, so the name has to come from the
  // component before it.
  EXPECT_EQ(folder_display_name("/home/w/Novel/"), "Novel");
  EXPECT_EQ(folder_display_name("/home/w/{}"), "{}");
  // Not text: the whole path, when that is text (it is not here).
  EXPECT_EQ(folder_display_name(std::filesystem::path("/home/w/\xff")), "");
}

TEST_F(ManuscriptRefresh, TheQuestionComesAfterEverySaveAndOpenButNotAfterAutosaveOrNewDocument) {
  // Saved: outside a manuscript the offer comes after Save As.
  app.document_path = app_actions::DocumentPath::untitled();
  // c.md lands in the test folder, which is still no manuscript, so the save brings the first
  // offer.
  dialogs.file_answers = {folder / "c.md"};
  dialogs.message_answers = {NOT_NOW};
  dispatch_action(app, actions::ActionKind::SaveAs, loop);
  EXPECT_EQ(create_questions(), 1u);

  // Opened: right after Open File.
  dialogs.message_answers = {NOT_NOW};
  dispatch_action(app, actions::Action::open_file(document), loop);
  EXPECT_EQ(create_questions(), 2u);

  // A cancelled open asks nothing.
  dispatch_action(app, actions::ActionKind::Open, loop);
  EXPECT_EQ(create_questions(), 2u);

  // Autosave writes quietly, and so does the Save of the unsaved-changes
  // question before New Document.
  app.editor->replace_range(0, 0, "x");
  // Pretends a key was just pressed and then lets five seconds pass, so that the autosave is due
  // in the next about_to_wait.
  app.last_key_time = clock.steady_now();
  clock.advance(std::chrono::seconds(5));
  about_to_wait(app, loop);
  // Proves that the autosave ran; otherwise the unchanged count of questions would say nothing
  // about it.
  ASSERT_FALSE(app.editor->is_modified());
  app.editor->replace_range(0, 0, "y");
  dialogs.message_answers = {{platform::DialogResultKind::Custom, "Save"}};
  dispatch_action(app, actions::ActionKind::NewDocument, loop);
  // y was put in front of the autosaved x, so "yx" shows that the Save answer wrote the file
  // before the new document replaced it.
  EXPECT_EQ(testing::read_text_file(document).substr(0, 2), "yx");
  EXPECT_EQ(create_questions(), 2u);

  // Inside a manuscript a save only refreshes the target and the menu.
  manuscript::ManuscriptConfig config;
  config.manuscript_word_target = 300;
  make_manuscript(config);
  dialogs.file_answers = {folder / "d.md"};
  dispatch_action(app, actions::ActionKind::SaveAs, loop);
  EXPECT_EQ(create_questions(), 2u);
  EXPECT_EQ(app.manuscript_word_target, 300u);
  // c.md comes from the first Save As of this test and d.md from the one just made.
  EXPECT_EQ(menu_documents(), (Names{"a.md", "b.md", "c.md", "d.md"}));
}

TEST_F(ManuscriptRefresh, AtStartUpTheOfferWaitsOneSecondForAFileOutsideAManuscript) {
  app.document_path = app_actions::DocumentPath::file(document);
  schedule_manuscript_offer(app);
  ASSERT_TRUE(app.manuscript_refresh_due.has_value());
  // about_to_wait reaches the refresh through this hook, so it has to be set before the turns
  // below.
  app.hooks.manuscript_refresh = run_due_manuscript_refresh;

  // The clock has not moved since scheduling, so this turn is too early and must ask nothing.
  about_to_wait(app, loop);
  EXPECT_EQ(create_questions(), 0u);
  clock.advance(std::chrono::seconds(1));
  dialogs.message_answers = {NOT_NOW};
  about_to_wait(app, loop);
  EXPECT_EQ(create_questions(), 1u);
  // Running the refresh clears its due time, so later turns do not repeat the offer.
  EXPECT_FALSE(app.manuscript_refresh_due.has_value());

  // Inside a manuscript nothing is scheduled.
  make_manuscript({});
  schedule_manuscript_offer(app);
  EXPECT_FALSE(app.manuscript_refresh_due.has_value());
}

}  // namespace
}  // namespace tessary::chrome::shell
