// Writing history in the shell, with the worker's end of both channels held
// by the test: which edits are marked, when the turn sends a snapshot, the
// wake-up it asks for, the direct snapshot after a structural move, the
// closing snapshot and the end of the session.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app_fixture.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/closing.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/history.h"
#include "chrome/shell/manuscript_refresh.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/resume.h"
#include "chrome/shell/structure_commands.h"
#include "chrome/shell/wakeup.h"
#include "manuscript/manuscript.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;
using namespace std::chrono_literals;
using testing::write_text_file;

// A worker whose thread has already run to its end, so that ending it has nothing to wait for. It
// reads no commands; the test holds the far ends of the channels and plays the worker's part.
chronicle::ChronicleWorker ended_worker() {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([finished] { finished->store(true); });
  while (!finished->load()) std::this_thread::yield();
  return chronicle::ChronicleWorker{std::move(thread), finished};
}

// Puts a real manuscript folder on disk and replaces the history service's starter, leaving the
// test to read what the shell sends and to write the replies.
class ShellHistory : public fakes::AppFixture {
 protected:
  void SetUp() override {
    book = folder.path() / "book";
    std::filesystem::create_directories(book);
    manuscript::ensure_manuscript(book);
    chapter = book / "chapter.md";
    write_text_file(chapter, "Chapter text.\n");
    // Each start makes a fresh pair of channels and overwrites the ends the test holds, so after a
    // restart only the newest session can be read or answered.
    app.services.start_history = [this] {
      auto [command_sender, command_receiver] = make_channel<chronicle::ChronicleCommand>();
      auto [reply_sender, reply_receiver] = make_channel<chronicle::ChronicleReply>();
      commands = std::move(command_receiver);
      replies = std::move(reply_sender);
      return std::make_unique<chronicle::ChronicleState>(std::move(command_sender), std::move(reply_receiver),
                                                         ended_worker());
    };
  }

  // The open document: the chapter of the manuscript, or an untitled one.
  void open_chapter() {
    open("Chapter text.\n");
    app.document_path = app_actions::DocumentPath::file(chapter);
    // The path is set before history starts and the manuscript is refreshed, since the refresh
    // decides from the path whether the document belongs to a manuscript.
    start_history(app);
    refresh_manuscript(app, false);
    render.take();
  }
  void open_untitled() {
    open("Untitled text.\n");
    app.document_path = app_actions::DocumentPath::untitled(folder.path());
    start_history(app);
    refresh_manuscript(app, false);
    render.take();
  }

  // Edits the text without going through the dispatcher, so the keystroke has to be recorded by
  // hand for history to see it.
  void type() {
    app.editor->replace_range(0, 0, "X");
    record_keystroke(app);
  }

  // Empties the channel: a command is returned by one call only, and the next call starts after
  // it.
  std::vector<chronicle::ChronicleCommand> sent() {
    std::vector<chronicle::ChronicleCommand> all;
    while (auto command = commands.try_recv()) all.push_back(std::move(*command));
    return all;
  }
  // Drains the channel and drops all commands but snapshots. Shutdowns are added to the caller's
  // count, which must therefore start at zero; with a null pointer they are not counted.
  std::vector<chronicle::command::Snapshot> snapshots_sent(std::size_t* shutdowns = nullptr) {
    std::vector<chronicle::command::Snapshot> all;
    for (chronicle::ChronicleCommand& command : sent()) {
      if (auto* snapshot = std::get_if<chronicle::command::Snapshot>(&command)) all.push_back(std::move(*snapshot));
      if (shutdowns && std::holds_alternative<chronicle::command::Shutdown>(command)) ++*shutdowns;
    }
    return all;
  }
  std::optional<Duration> snapshot_slot() { return shell_wakeup_slots(app, app.now()).snapshot; }

  ::tessary::testing::TemporaryFolder folder;
  std::filesystem::path book;
  std::filesystem::path chapter;
  chronicle::CommandReceiver commands;
  chronicle::ReplySender replies;
};

TEST_F(ShellHistory, TheServiceStartsAfterSpellChecking) {
  bool spelling_first = false;
  app.services.spell_checker_factory = [] { return std::unique_ptr<spellcheck::SpellChecker>(); };
  // Copies the fixture's starter before replacing it. The new one captures that copy by value;
  // calling through the service itself would recurse without end.
  auto start = app.services.start_history;
  app.services.start_history = [&, start] {
    // The factory yields no checker, but the shell's spell checking state exists all the same, and
    // that is what shows the order of the two starts.
    spelling_first = app.spellcheck != nullptr;
    return start();
  };
  resumed(app, loop);
  ASSERT_TRUE(app.chronicle);
  EXPECT_TRUE(spelling_first);
  EXPECT_TRUE(app.chronicle->enabled());
}

TEST_F(ShellHistory, KeystrokesAndEditsAreMarkedButReplacedDocumentsAreNot) {
  open_chapter();
  type();
  EXPECT_EQ(app.chronicle->dirty_since(), app.now());
  clock.advance(1s);
  dispatch_action(app, ActionKind::DeleteForward, loop);
  EXPECT_EQ(app.chronicle->last_edit(), app.now());

  struct Case {
    const char* name;
    actions::Action action;
  };
  const std::filesystem::path other = book / "other.md";
  write_text_file(other, "Other.\n");
  const Case cases[] = {
      {"NewDocument", ActionKind::NewDocument},
      {"OpenFile", actions::Action::open_file(other)},
      {"Open", ActionKind::Open},
  };
  // Each case begins with a saved document and a new history state, so a mark found after the
  // action can only come from replacing the document.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.chronicle.reset();
    app.editor->mark_saved();
    start_history(app);
    dialogs.file_answers.push_back(other);
    clock.advance(1s);
    EXPECT_TRUE(dispatch_action(app, c.action, loop));
    EXPECT_FALSE(app.chronicle->dirty_since());
    EXPECT_FALSE(app.chronicle->last_edit());
  }
}

TEST_F(ShellHistory, DocumentInManuscriptFollowsRefreshesAndSaves) {
  open_chapter();
  EXPECT_TRUE(app.manuscript_config.has_value());
  // Lying in the manuscript's folder is not enough: an untitled document there has no file, so the
  // refresh clears the configuration.
  app.document_path = app_actions::DocumentPath::untitled(book);
  refresh_manuscript(app, false);
  EXPECT_FALSE(app.manuscript_config.has_value());

  // Saved into the manuscript's folder.
  type();
  dialogs.file_answers.push_back(book / "new.md");
  dispatch_action(app, ActionKind::Save, loop);
  ASSERT_TRUE(app.document_path.is_file());
  EXPECT_TRUE(app.manuscript_config.has_value());

  // Saved as into a plain folder (the offer to make it a manuscript
  // declined).
  const std::filesystem::path plain = folder.path() / "plain";
  std::filesystem::create_directories(plain);
  dialogs.file_answers.push_back(plain / "loose.md");
  dispatch_action(app, ActionKind::SaveAs, loop);
  ASSERT_EQ(app.document_path.file_path(), plain / "loose.md");
  EXPECT_FALSE(app.manuscript_config.has_value());
}

TEST_F(ShellHistory, TheTurnSendsASnapshotOnlyWhenDueForAManuscriptDocument) {
  open_chapter();
  type();
  // The snapshot is due 8 seconds after the keystroke. At 7 seconds the turn sends nothing and the
  // slot asks to be woken in the remaining 1; one second later the turn sends it.
  clock.advance(7s);
  about_to_wait(app, loop);
  EXPECT_TRUE(snapshots_sent().empty());
  EXPECT_EQ(snapshot_slot(), Duration(1s));
  clock.advance(1s);
  about_to_wait(app, loop);
  const std::vector<chronicle::command::Snapshot> sent_now = snapshots_sent();
  ASSERT_EQ(sent_now.size(), 1u);
  EXPECT_EQ(sent_now[0].text, app.editor->to_markdown());
  EXPECT_EQ(sent_now[0].folder, book);
  EXPECT_EQ(sent_now[0].path, chapter);
  EXPECT_TRUE(app.chronicle->pending());
  // Pending: no slot until it is acknowledged.
  EXPECT_FALSE(snapshot_slot());

  // A reply waiting is applied before the rule: this failure disables the
  // service, so the due snapshot never goes.
  replies.send(chronicle::reply::SnapshotTaken{{}, 1});
  // This turn takes in the acknowledgement and so ends the pending state. Without it the next
  // snapshot would be held back for that reason, and the failure below would prove nothing.
  about_to_wait(app, loop);
  type();
  // Far beyond the 8 seconds, so only the failure waiting in the channel can stop the snapshot.
  clock.advance(200s);
  replies.send(chronicle::reply::Failed{chronicle::HistoryError::io("gone")});
  about_to_wait(app, loop);
  EXPECT_TRUE(snapshots_sent().empty());
  EXPECT_FALSE(app.chronicle->enabled());
  EXPECT_FALSE(snapshot_slot());
}

TEST_F(ShellHistory, AnUntitledDocumentNeverKeepsTheLoopAwake) {
  open_untitled();
  type();
  // Ten minutes in steps of one second, well past the point where a manuscript document would have
  // sent its snapshot. An overdue slot that nothing could clear would wake the loop again and
  // again.
  for (int second = 0; second < 600; ++second) {
    clock.advance(1s);
    about_to_wait(app, loop);
    ASSERT_FALSE(snapshot_slot()) << second;
  }
  EXPECT_TRUE(snapshots_sent().empty());
  EXPECT_EQ(loop.control_flow().wait_until, std::nullopt);
}

TEST_F(ShellHistory, AStructuralMoveSendsADirectSnapshot) {
  open_chapter();
  // Nothing was typed, so no snapshot is due by time; the move sends one regardless. It does not
  // count as pending, so it does not hold back the timed ones.
  refresh_after_structural_move(app);
  const std::vector<chronicle::command::Snapshot> sent_now = snapshots_sent();
  ASSERT_EQ(sent_now.size(), 1u);
  EXPECT_EQ(sent_now[0].text, app.editor->to_markdown());
  EXPECT_FALSE(app.chronicle->pending());
}

TEST_F(ShellHistory, ClosingInAManuscriptTakesTheLastSnapshotThenStopsTheWorker) {
  open_chapter();
  type();
  // Clears the unsaved state, so that the close request goes straight through. The history's own
  // mark from typing is separate and still leads to a closing snapshot.
  app.editor->mark_saved();
  tessary::testing::TargetLogCapture log("tessary::chrome::shell");
  // The two entries are the passages set aside that the log line counts; the recovered one is
  // added by hand below.
  replies.send(chronicle::reply::SnapshotTaken{{{"gone", "rev", "chapter.md", {}}, {"too", "rev", "chapter.md", {}}}, 0});
  // Takes in the reply before closing, so its passages are counted. No time has passed since the
  // keystroke, so this turn sends no snapshot, and the single one found later is the closing one.
  about_to_wait(app, loop);
  app.chronicle->add_recovered();
  request_close(app, loop);
  std::size_t shutdowns = 0;
  const std::vector<chronicle::command::Snapshot> sent_now = snapshots_sent(&shutdowns);
  ASSERT_EQ(sent_now.size(), 1u);
  EXPECT_EQ(sent_now[0].text, "XChapter text.\n");
  EXPECT_EQ(shutdowns, 1u);
  EXPECT_FALSE(app.chronicle->has_worker());
  std::vector<std::string> counts;
  for (const std::string& line : log.lines()) {
    if (line.find("session reflection") != std::string::npos) counts.push_back(line);
  }
  EXPECT_EQ(counts, std::vector<std::string>{"info session reflection: 2 passage(s) set aside, 1 recovered"});
}

TEST_F(ShellHistory, ClosingOutsideAManuscriptTakesNoSnapshotAndLogsNoCounts) {
  open_untitled();
  type();
  app.editor->mark_saved();
  tessary::testing::TargetLogCapture log("tessary::chrome::shell");
  request_close(app, loop);
  std::size_t shutdowns = 0;
  EXPECT_TRUE(snapshots_sent(&shutdowns).empty());
  // The worker is told to stop even when there was nothing to record.
  EXPECT_EQ(shutdowns, 1u);
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("session reflection"), std::string::npos);
}

}  // namespace
}  // namespace tessary::chrome::shell
