// Quick open, recover and the find bar in the shell's turn, with the
// recording panel system for the windows and the recording renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app_fixture.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/documents.h"
#include "chrome/shell/history.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/popups.h"
#include "manuscript/manuscript.h"
#include "support/fake_panel_system.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;
using namespace std::chrono_literals;
using testing::FakePanelState;
using testing::FakePanelSystem;
using testing::write_text_file;

// Gives a worker whose thread has already set its finished flag, so that a chronicle state can be
// built while the test itself plays the other side of the channels. The flag is shared because the
// thread and the worker both hold it.
chronicle::ChronicleWorker ended_worker() {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([finished] { finished->store(true); });
  while (!finished->load()) std::this_thread::yield();
  return chronicle::ChronicleWorker{std::move(thread), finished};
}

// A manuscript of two documents in a temporary folder. Tests post the JSON messages a panel's page
// would send, then run a whole turn or a single step and look at the app, the fake windows and the
// recorded render commands.
class ShellPopups : public fakes::AppFixture {
 protected:
  void SetUp() override {
    book = folder.path() / "book";
    std::filesystem::create_directories(book);
    manuscript::ensure_manuscript(book);
    write_text_file(book / "one.md", "One text.\n");
    write_text_file(book / "two.md", "Two text.\n");
  }

  // The first document of the book open, the panels up and the popups' steps
  // filled.
  void open_book(EditingMode mode = EditingMode::Wysiwyg) {
    // The recover test calls this once for each mode on the same app, so the popups of the round
    // before go first, ahead of the panel system they were installed on.
    app.popups.reset();
    open("One text.\n", mode);
    app.document_path = app_actions::DocumentPath::file(book / "one.md");
    auto made = std::make_unique<FakePanelSystem>();
    // The app owns the fake from here on. The plain pointer is good until the next call of this
    // function replaces the panel system.
    panels = made.get();
    app.panel_system = std::move(made);
    app.panel_hosts = std::make_unique<webview::PanelHosts>(*app.panel_system);
    install_popups(app);
    // Drops the commands that opening sent, so that a test sees only those of its own steps.
    render.take();
  }
  void start_chronicle() {
    auto [command_sender, command_receiver] = make_channel<chronicle::ChronicleCommand>();
    auto [reply_sender, reply_receiver] = make_channel<chronicle::ChronicleReply>();
    // The test keeps the far ends of both channels: here it reads what the shell asked of history,
    // and through the sender below it answers.
    history_commands = std::move(command_receiver);
    replies = std::move(reply_sender);
    app.chronicle = std::make_unique<chronicle::ChronicleState>(std::move(command_sender), std::move(reply_receiver),
                                                                ended_worker());
  }
  void run(ActionKind kind) { dispatch_action(app, actions::Action(kind), loop); }
  std::string text() { return app.editor->text().to_string(); }
  // What the renderer was sent of find.
  std::vector<render_thread::SetFindMatches> match_updates() {
    std::vector<render_thread::SetFindMatches> updates;
    // Taking the commands empties the recording, so a second call returns only updates sent since
    // the first. Commands of other kinds are dropped along the way.
    for (render_thread::RenderCommand& command : render.take()) {
      if (auto* update = std::get_if<render_thread::SetFindMatches>(&command)) updates.push_back(std::move(*update));
    }
    return updates;
  }
  // The window created last, so it is to be called right after Find has opened its bar. With no
  // window at all it would read past an empty list.
  FakePanelState& find_window() { return *panels->windows().back(); }

  ::tessary::testing::TemporaryFolder folder;
  std::filesystem::path book;
  FakePanelSystem* panels = nullptr;
  chronicle::CommandReceiver history_commands;
  chronicle::ReplySender replies;
};

TEST_F(ShellPopups, TheMenuActionRunsFirstThenTheChosenDocumentOpensThenThePassageGoesIntoIt) {
  open_book();
  start_chronicle();
  std::vector<std::string> order;
  // The name noted here is that of the document open when the hook runs. "one.md" proves that the
  // menu step came before the quick open choice replaced the document.
  app.hooks.menu_events = [&](App& a, EventLoop&) {
    order.push_back("menu with " + a.document_path.file_path()->filename().string());
  };

  run(ActionKind::QuickOpen);
  FakePanelState& quick_open = *panels->last();
  FakePanelSystem::post(quick_open, R"({"type":"quickOpenQuery","query":"two"})");
  FakePanelSystem::post(quick_open, R"({"type":"quickOpenAccept"})");
  // The passage was lost from one.md, but it goes into whichever document is open when the recover
  // step runs, which by then is two.md.
  app.popups->recover.open({chronicle::LostPassage{"Kept *words*", "", "one.md", {}}});
  FakePanelSystem::post(*panels->last(), R"({"type":"recoverAccept"})");

  // Both choices are already waiting, so this single turn has to handle the menu, the new document
  // and the insertion in that order.
  about_to_wait(app, loop);
  EXPECT_EQ(order, std::vector<std::string>{"menu with one.md"});
  EXPECT_EQ(app.document_path.file_path(), book / "two.md");
  // The passage lands at the start of the new document, and its asterisks are read as Markdown, so
  // they are missing from the plain text.
  EXPECT_TRUE(text().starts_with("Kept wordsTwo text.")) << text();
  EXPECT_EQ(app.chronicle->recovered(), 1u);
  // The choice was consumed by the turn. Were it still pending, a later turn would open the
  // document again.
  EXPECT_EQ(app.popups->quick_open.take_pending(), std::nullopt);
}

TEST_F(ShellPopups, QuickOpenAsksAboutUnsavedChangesAndOpensOnlyWithAFileAndAWindow) {
  open_book();
  // An untitled document without a folder gives quick open nothing to list, so the action creates
  // no window.
  app.document_path = app_actions::DocumentPath::untitled(std::nullopt);
  run(ActionKind::QuickOpen);
  EXPECT_TRUE(panels->windows().empty());

  app.document_path = app_actions::DocumentPath::file(book / "one.md");
  app.editor->replace_range(0, 0, "Changed. ");
  run(ActionKind::QuickOpen);
  ASSERT_EQ(panels->windows().size(), 1u);
  FakePanelSystem::post(*panels->last(), R"({"type":"quickOpenSelect","index":1})");
  FakePanelSystem::post(*panels->last(), R"({"type":"quickOpenAccept"})");
  // Cancel at the question about unsaved changes has to drop the choice and leave one.md open.
  dialogs.message_answers.push_back(platform::DialogResult{platform::DialogResultKind::Cancel, {}});
  run_quick_open_choice(app, loop);
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(app.document_path.file_path(), book / "one.md");
}

TEST_F(ShellPopups, RecoverInsertsMarkdownInTheRichEditorAndTheTextAsTypedInTheRawOne) {
  for (const EditingMode mode : {EditingMode::Wysiwyg, EditingMode::Raw}) {
    open_book(mode);
    // The caret goes between "One " and "text.", so "*new*" gives "One newtext." in the rich
    // editor and "One *new*text." in the raw one.
    app.editor->set_selection(editor::Selection{4, 4, 1});
    app.popups->recover.open({chronicle::LostPassage{"*new*", "", "one.md", {}}});
    FakePanelSystem::post(*panels->last(), R"({"type":"recoverAccept"})");
    run_recover_insertion(app);
    EXPECT_TRUE(text().starts_with(mode == EditingMode::Wysiwyg ? "One newtext." : "One *new*text.")) << text();
    // An insertion changes the text like typing does, so the words have to be counted again.
    EXPECT_TRUE(app.neuro.words_dirty);
  }
}

TEST_F(ShellPopups, AnInsertionWithoutAnEditorStillCountsOneRecoveredPassage) {
  open_book();
  start_chronicle();
  app.popups->recover.open({chronicle::LostPassage{"Gone", "", "one.md", {}}});
  FakePanelSystem::post(*panels->last(), R"({"type":"recoverAccept"})");
  // The editor goes away after the passage was accepted but before the step runs, so the step
  // finds an insertion and nowhere to put it.
  app.editor.reset();
  run_recover_insertion(app);
  EXPECT_EQ(app.chronicle->recovered(), 1u);
  // The first run took the pending insertion, so a second one must not count the same passage
  // again.
  run_recover_insertion(app);
  EXPECT_EQ(app.chronicle->recovered(), 1u);
}

TEST_F(ShellPopups, ShowRecoverAsksHistoryAndThePanelOpensWhenTheListArrives) {
  open_book();
  start_chronicle();
  run(ActionKind::ShowRecover);
  EXPECT_TRUE(app.lost_passages_requested);
  bool asked = false;
  // Reads the queue to its end, since the request need not be the only command history was sent.
  while (auto command = history_commands.try_recv()) {
    if (auto* request = std::get_if<chronicle::command::LostPassages>(&*command)) asked = request->folder == book;
  }
  EXPECT_TRUE(asked);
  // No reply has arrived yet, so this step opens no window and the request stays marked as
  // outstanding.
  history_step(app);
  EXPECT_TRUE(panels->windows().empty());

  // The reply lists "Old" before "New", while the panel is expected to have "New" on top.
  ASSERT_TRUE(replies.send(chronicle::reply::LostPassages{{chronicle::LostPassage{"Old", "", "one.md", {}},
                                                          chronicle::LostPassage{"New", "", "two.md", {}}}}));
  history_step(app);
  EXPECT_FALSE(app.lost_passages_requested);
  ASSERT_EQ(panels->windows().size(), 1u);
  EXPECT_EQ(app.popups->recover.state()->items.front().text, "New");

  // Outside a manuscript nothing is asked.
  std::filesystem::remove(book / "manuscript.toml");
  std::filesystem::remove_all(book / "tessary");
  // Confirms that the folder no longer counts as a manuscript. Otherwise the check below would
  // fail for the wrong reason.
  ASSERT_FALSE(manuscript::is_manuscript(book));
  run(ActionKind::ShowRecover);
  EXPECT_FALSE(app.lost_passages_requested);
}

TEST_F(ShellPopups, FindSearchesAsTheWriterTypesAndStepsWithTheCounter) {
  open_book();
  // The text is now "one one One text.", so the query "ONE" has three matches when case is
  // ignored: at 0, 4 and 8.
  app.editor->replace_range(0, 0, "one one ");
  app.editor->set_selection(editor::Selection{0, 0, 1});
  run(ActionKind::Find);
  EXPECT_TRUE(app.find_bar_open);
  EXPECT_TRUE(app.active_contexts.contains("FindBar"));
  FakePanelState& bar = find_window();
  FakePanelSystem::post(bar, R"({"type":"queryChanged","query":"ONE"})");
  about_to_wait(app, loop);
  std::vector<render_thread::SetFindMatches> updates = match_updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].matches.size(), 3u);
  // Typing a query marks the matches without choosing one, so the counter reads "3" and not "1 of
  // 3".
  EXPECT_EQ(updates[0].current, std::nullopt);
  EXPECT_EQ(bar.scripts.back(), "__tessary_dispatch({type:'counterUpdate',text:'3'})");

  // Two steps in one turn, from no current match: the first takes the match at 0, the second the
  // one at 4, which selects 4 to 7 and shows "2 of 3".
  FakePanelSystem::post(bar, R"({"type":"findNext"})");
  FakePanelSystem::post(bar, R"({"type":"findNext"})");
  about_to_wait(app, loop);
  EXPECT_EQ(bar.scripts.back(), "__tessary_dispatch({type:'counterUpdate',text:'2 of 3'})");
  EXPECT_EQ(app.editor->selection().anchor, 4u);
  EXPECT_EQ(app.editor->selection().head, 7u);

  // A pause with words to count, or a mouse move, searches nothing again:
  // the current match stays.
  match_updates();
  app.neuro.words_dirty = true;
  about_to_wait(app, loop);
  about_to_wait(app, loop);
  EXPECT_TRUE(match_updates().empty());
  EXPECT_EQ(app.find.current, 1u);
  // An edit searches again, once.
  app.editor->replace_range(0, 0, "one ");
  about_to_wait(app, loop);
  // The second turn finds the text unchanged since the search of the first, so only one update is
  // sent, now with four matches.
  about_to_wait(app, loop);
  updates = match_updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].matches.size(), 4u);
}

TEST_F(ShellPopups, DismissKeepsTheQueryForF3AndResultsWaitForTheBarToOpenAgain) {
  open_book();
  run(ActionKind::Find);
  FakePanelState& bar = find_window();
  FakePanelSystem::post(bar, R"({"type":"queryChanged","query":"text"})");
  // Both messages wait for the same turn and are handled in the order posted: the query is stored
  // and searched before the bar closes, which is why F3 can use it later.
  FakePanelSystem::post(bar, R"({"type":"findDismiss"})");
  about_to_wait(app, loop);
  EXPECT_FALSE(app.find_bar_open);
  EXPECT_FALSE(app.active_contexts.contains("FindBar"));
  EXPECT_EQ(app.find.query, "text");
  const std::vector<std::string> sent = commands();
  EXPECT_NE(std::ranges::find(sent, "ClearFindMatches"), sent.end());
  // The matches changed while the bar was closed: nothing is sent yet.
  EXPECT_TRUE(app.find_matches_changed);

  // F3 with the bar closed: shown without focus, with the query, one step.
  clock.advance(1s);
  const int focused = bar.focus_count;
  run(ActionKind::FindNext);
  EXPECT_TRUE(app.find_bar_open);
  EXPECT_EQ(bar.focus_count, focused);
  EXPECT_FALSE(bar.accept_focus);
  EXPECT_EQ(bar.scripts.back(), "var i=document.getElementById('query');if(i){i.value='text';}");
  // "One text." holds the query once, so the one step lands on index 0. The counter follows in the
  // next turn.
  EXPECT_EQ(app.find.current, 0u);
  about_to_wait(app, loop);
  EXPECT_EQ(bar.scripts.back(), "__tessary_dispatch({type:'counterUpdate',text:'1 of 1'})");

  // Opening a document forgets the query and closes the bar.
  write_text_file(book / "two.md", "Two text.\n");
  run_quick_open_choice(app, loop);
  app.popups->quick_open.open(book, book / "one.md");
  FakePanelSystem::post(*panels->last(), R"({"type":"quickOpenQuery","query":"two"})");
  FakePanelSystem::post(*panels->last(), R"({"type":"quickOpenAccept"})");
  about_to_wait(app, loop);
  EXPECT_EQ(app.document_path.file_path(), book / "two.md");
  EXPECT_FALSE(app.find_bar_open);
  EXPECT_TRUE(app.find.query.empty());
  EXPECT_TRUE(app.find.matches.empty());
  EXPECT_EQ(app.find.current, std::nullopt);
  // Closing starts a fade, so right after the document opened the bar is on its way out and not
  // yet hidden.
  EXPECT_EQ(app.popups->find_bar.phase(), popups::RevealPhase::FadingOut);
}

TEST_F(ShellPopups, FindEventsWithoutADocumentChangeNothingButStillStepAndDismiss) {
  open_book();
  run(ActionKind::Find);
  FakePanelState& bar = find_window();
  // The four messages below meet an app without an editor. The query is not stored and no matches
  // are marked as changed, but the dismissal still closes the bar.
  app.editor.reset();
  for (const char* text : {R"({"type":"queryChanged","query":"one"})", R"({"type":"findNext"})",
                           R"({"type":"findPrevious"})", R"({"type":"findDismiss"})"}) {
    FakePanelSystem::post(bar, text);
  }
  run_find_bar_events(app, loop);
  EXPECT_TRUE(app.find.query.empty());
  EXPECT_FALSE(app.find_matches_changed);
  EXPECT_FALSE(app.find_bar_open);
}

}  // namespace
}  // namespace tessary::chrome::shell
