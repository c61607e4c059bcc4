// The worker thread "chronicle" over real channels, with an in-memory
// history that counts its calls and can fail or throw.
#include <gtest/gtest.h>

#include "chronicle/deletions_index.h"
#include "chronicle/thread.h"
#include "fake_history.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tessary::chronicle {
namespace {

using namespace std::chrono_literals;
using tessary::testing::write_text_file;

// Drives the worker thread from outside: tests queue commands on one channel, start the thread,
// read replies from the other, then compare the fake history's commits and call counts and the
// saved index with what they expect. Commands queued before the start are waiting together, so the
// order in which the worker takes them up can be tested without races. The fake histories and the
// clock belong to the fixture, which ends the thread before they are destroyed. The last test
// needs no thread and calls the function that builds a snapshot's file set directly.
const auto T0 = std::chrono::system_clock::time_point{1700000000s};

class ChronicleWorkerThread : public ::testing::Test {
 protected:
  ChronicleWorkerThread() {
    auto [command_sender, command_receiver] = make_channel<ChronicleCommand>();
    auto [reply_sender, reply_receiver] = make_channel<ChronicleReply>();
    commands = std::move(command_sender);
    command_end = std::move(command_receiver);
    reply_end = std::move(reply_sender);
    replies = std::move(reply_receiver);
    book = folder.path() / "book";
    std::filesystem::create_directories(book);
  }
  // Members are destroyed after this body, so joining here keeps the clock, which the thread
  // reaches through `this`, alive as long as the thread runs. The send result is dropped because a
  // test may already have ended the worker; the joinable check covers such a test, and the empty
  // optional one that never started a worker.
  ~ChronicleWorkerThread() override {
    (void)commands.send(command::Shutdown{});
    if (worker && worker->thread.joinable()) worker->thread.join();
  }

  // Starts the thread; commands queued before are waiting for it.
  void start() {
    // Works once per test, because both worker ends are moved away below. A failed assertion here
    // leaves this helper but not the calling test.
    ChronicleEnvironment environment;
    environment.opener = repositories.opener();
    environment.wall_now = [this] { return wall; };
    worker = spawn_chronicle_thread(std::move(environment), std::move(command_end), std::move(reply_end));
    ASSERT_TRUE(worker);
  }

  // Requests are numbered from 1 in sending order, and a snapshot that gets no reply still uses up
  // its number. The text travels in the command; nothing is written to disk.
  void snapshot(const std::filesystem::path& manuscript, std::string text, std::string name = "a.md") {
    commands.send(command::Snapshot{manuscript, std::move(text), manuscript / name, ++requests});
  }

  ChronicleReply next_reply() {
    auto received = replies.recv_until(std::chrono::steady_clock::now() + 20s);
    EXPECT_TRUE(received) << "no reply";
    if (!received) return reply::Failed{HistoryError::io("no reply")};
    return std::move(*received);
  }
  // A reply of another kind is reported by its position in the variant, and the test goes on with
  // an empty result.
  reply::SnapshotTaken next_snapshot_taken() {
    ChronicleReply reply = next_reply();
    EXPECT_TRUE(std::holds_alternative<reply::SnapshotTaken>(reply)) << reply.index();
    if (auto* taken = std::get_if<reply::SnapshotTaken>(&reply)) return std::move(*taken);
    return {};
  }
  std::vector<LostPassage> next_lost_passages() {
    ChronicleReply reply = next_reply();
    EXPECT_TRUE(std::holds_alternative<reply::LostPassages>(reply)) << reply.index();
    if (auto* lost = std::get_if<reply::LostPassages>(&reply)) return std::move(lost->passages);
    return {};
  }
  void join() {
    worker->thread.join();
    EXPECT_TRUE(worker->finished->load());
  }

  std::shared_ptr<testing::FakeHistory> history(const std::filesystem::path& manuscript) {
    return repositories.at(manuscript);
  }

  tessary::testing::TemporaryFolder folder;
  std::filesystem::path book;
  testing::FakeRepositories repositories;
  // Later than the seeded commits, which use T0 and T0 + 10s. The worker reads this through `this`
  // without a lock, so a test must not change it while the thread runs.
  std::chrono::system_clock::time_point wall = T0 + 100s;
  CommandSender commands;
  CommandReceiver command_end;
  // Moved into the worker at the start, so the test keeps no sender of its own. That is why the
  // replies channel reports Disconnected once the thread has ended.
  ReplySender reply_end;
  ReplyReceiver replies;
  std::optional<ChronicleWorker> worker;
  std::uint64_t requests = 0;
};

TEST_F(ChronicleWorkerThread, QueuedSnapshotsMakeOneCommitOfTheNewest) {
  snapshot(book, "one\n");
  snapshot(book, "two\n");
  snapshot(book, "three\n");
  start();
  // Requests 1 and 2 get no reply of their own: the first reply already carries number 3.
  EXPECT_EQ(next_snapshot_taken().request, 3u);
  const auto commits = history(book)->commits();
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0].files, (SnapshotFiles{{"a.md", "three\n"}}));
  EXPECT_EQ(history(book)->calls().commit, 1);
}

TEST_F(ChronicleWorkerThread, LostPassagesAreAnsweredBeforeAWaitingSnapshotThenShutdownEnds) {
  history(book)->add_commit({{"a.md", "keep\n\ngone\n"}}, T0);
  snapshot(book, "keep\n");
  commands.send(command::LostPassages{book});
  // Sits between the two snapshots: the one queued before it is still committed, the one after it
  // is not.
  commands.send(command::Shutdown{});
  snapshot(book, "never\n");
  start();
  // Empty because the seeded commit is still the sole one. Had the waiting snapshot been committed
  // first, "gone" would be listed here.
  EXPECT_EQ(next_lost_passages(), std::vector<LostPassage>{});
  const reply::SnapshotTaken taken = next_snapshot_taken();
  ASSERT_EQ(taken.new_lost.size(), 1u);
  EXPECT_EQ(taken.new_lost[0].text, "gone");
  EXPECT_EQ(taken.request, 1u);
  // Joining first makes the check below certain; a thread still running could leave the channel
  // open and empty.
  join();
  // Nothing more came: the channel is gone with the thread.
  EXPECT_EQ(replies.try_recv().error(), RecvError::Disconnected);
  // The seeded commit and request 1; the "never" snapshot would have made three.
  EXPECT_EQ(history(book)->commits().size(), 2u);
}

TEST_F(ChronicleWorkerThread, ShutdownAheadOfASnapshotCommitsNothing) {
  commands.send(command::Shutdown{});
  snapshot(book, "text\n");
  start();
  join();
  EXPECT_EQ(replies.try_recv().error(), RecvError::Disconnected);
  EXPECT_EQ(history(book)->calls().commit, 0);
}

TEST_F(ChronicleWorkerThread, UnchangedDocumentsMakeNoCommitAndSaveTheIndexAgain) {
  write_text_file(book / "a.md", "same\n");
  // The snapshot command carries just a.md, so b.md has to be on disk with the committed text for
  // the file set to equal the head's.
  write_text_file(book / "b.md", "other\n");
  const std::string head = history(book)->add_commit({{"a.md", "same\n"}, {"b.md", "other\n"}}, T0);
  snapshot(book, "same\n");
  start();
  EXPECT_EQ(next_snapshot_taken().new_lost, std::vector<LostPassage>{});
  EXPECT_EQ(history(book)->commits().size(), 1u);
  // With the file gone, finding an index afterwards proves that the second snapshot wrote it,
  // although it made no commit.
  std::filesystem::remove(deletions_index_path(book));
  snapshot(book, "same\n");
  EXPECT_EQ(next_snapshot_taken().new_lost, std::vector<LostPassage>{});
  const std::optional<DeletionsIndex> index = load_deletions_index(book);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->head, head);
}

TEST_F(ChronicleWorkerThread, NewDocumentAndOtherDocumentsOnDisk) {
  write_text_file(book / "a.md", "on disk\n");
  write_text_file(book / "notes.txt", "not a document\n");
  // new.md exists solely in the command, a.md solely on disk; the commit must hold both and leave
  // out notes.txt.
  snapshot(book, "fresh\n", "new.md");
  start();
  next_snapshot_taken();
  EXPECT_EQ(history(book)->commits().back().files, (SnapshotFiles{{"a.md", "on disk\n"}, {"new.md", "fresh\n"}}));
}

TEST_F(ChronicleWorkerThread, ASecondFolderReplacesTheFirst) {
  const std::filesystem::path other = folder.path() / "other";
  std::filesystem::create_directories(other);
  snapshot(book, "one\n");
  start();
  next_snapshot_taken();
  snapshot(other, "two\n");
  next_snapshot_taken();
  // Spelled differently, the same folder is the cached one.
  snapshot(other / "", "three\n");
  next_snapshot_taken();
  snapshot(book, "four\n");
  next_snapshot_taken();
  // Opened for "one", dropped when the other folder came, and opened again for "four". The other
  // folder served "two" and "three" from one opening.
  EXPECT_EQ(history(book)->calls().opened, 2);
  EXPECT_EQ(history(other)->calls().opened, 1);
  EXPECT_EQ(history(other)->commits().back().files, (SnapshotFiles{{"a.md", "three\n"}}));
  EXPECT_EQ(history(book)->commits().back().files, (SnapshotFiles{{"a.md", "four\n"}}));
}

TEST_F(ChronicleWorkerThread, IndexOfAnotherHistoryIsRebuiltAndACurrentOneCostsNoDiff) {
  auto fake = history(book);
  fake->add_commit({{"a.md", "one\n\ntwo\n"}}, T0);
  const std::string head = fake->add_commit({{"a.md", "one\n"}}, T0 + 10s);
  // A lost passage names the commit that removed it and that commit's time, not the commit that
  // last held it.
  const LostPassage two{"two", head, "a.md", T0 + 10s};

  // An index whose head is not this history's newest commit, so its empty list must not be
  // believed.
  save_deletions_index(book, std::string(40, 'f'), {});
  commands.send(command::LostPassages{book});
  start();
  EXPECT_EQ(next_lost_passages(), std::vector<LostPassage>{two});
  EXPECT_EQ(load_deletions_index(book)->head, head);
  EXPECT_EQ(load_deletions_index(book)->lost, std::vector<LostPassage>{two});
  EXPECT_EQ(fake->calls().deleted_hunks, 1);

  // A current index is read as it is: its (made-up) list comes back and no
  // diff is computed.
  const LostPassage marker{"from the index", head, "a.md", T0};
  save_deletions_index(book, head, {marker});
  // Asking about another folder makes the worker let go of the first, so the next request has to
  // read the saved index. Otherwise the list held in memory would come back instead of the marker.
  const std::filesystem::path other = folder.path() / "other";
  std::filesystem::create_directories(other);
  commands.send(command::LostPassages{other});
  next_lost_passages();
  commands.send(command::LostPassages{book});
  EXPECT_EQ(next_lost_passages(), std::vector<LostPassage>{marker});
  EXPECT_EQ(fake->calls().deleted_hunks, 1);
}

TEST_F(ChronicleWorkerThread, ExtractionFailingAfterACommitMarksTheIndexForRebuild) {
  tessary::testing::TargetLogCapture log(THREAD_LOG_TARGET, "%l %v", spdlog::level::warn);
  auto fake = history(book);
  const std::string first = fake->add_commit({{"a.md", "keep\n\ngone\n"}}, T0);
  // The commit itself still succeeds; what fails is the diff that would find "gone" as newly lost.
  fake->fail_deleted_hunks(HistoryError::io("disk \"gone\""));
  snapshot(book, "keep\n");
  start();
  EXPECT_EQ(next_snapshot_taken().new_lost, std::vector<LostPassage>{});
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning chronicle: deletions diff failed at commit; index marked "
                                                  "for rebuild: Some(Io(\"disk \\\"gone\\\"\"))"});
  // The commit stands; the index still names the older head.
  ASSERT_EQ(fake->commits().size(), 2u);
  EXPECT_EQ(load_deletions_index(book)->head, first);

  // A later snapshot with working diffs does not write the incomplete list
  // as complete.
  fake->fail_deleted_hunks(std::nullopt);
  // This text removes nothing from "keep", so its own diff works but cannot recover "gone". Naming
  // the new head now would hide that gap for good.
  snapshot(book, "keep\n\nnew\n");
  next_snapshot_taken();
  EXPECT_EQ(load_deletions_index(book)->head, first);

  // The request finds the index behind the history and rebuilds it, which recovers "gone" and
  // moves the head to the third commit.
  commands.send(command::LostPassages{book});
  const std::vector<LostPassage> lost = next_lost_passages();
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].text, "gone");
  EXPECT_EQ(load_deletions_index(book)->head, fake->commits().back().id);
  EXPECT_EQ(load_deletions_index(book)->lost, lost);
}

TEST_F(ChronicleWorkerThread, AnExceptionBecomesFailedAndTheNextCommandIsServed) {
  auto fake = history(book);
  fake->throw_in_commit("out of luck");
  snapshot(book, "one\n");
  start();
  ChronicleReply reply = next_reply();
  ASSERT_TRUE(std::holds_alternative<reply::Failed>(reply));
  EXPECT_EQ(std::get<reply::Failed>(reply).error, HistoryError::io("out of luck"));
  EXPECT_FALSE(std::get<reply::Failed>(reply).answers_lost_passages);

  fake->throw_in_commit(std::nullopt);
  snapshot(book, "two\n");
  // The failed snapshot was request 1, so this one is 2.
  EXPECT_EQ(next_snapshot_taken().request, 2u);

  // A failed commit answers no lost-passage request.
  fake->fail_commit(HistoryError::commit("locked"));
  snapshot(book, "three\n");
  reply = next_reply();
  ASSERT_TRUE(std::holds_alternative<reply::Failed>(reply));
  EXPECT_FALSE(std::get<reply::Failed>(reply).answers_lost_passages);
}

TEST_F(ChronicleWorkerThread, AFailedLostPassageRequestSaysWhatItAnswers) {
  // Built by hand instead of through start(), because the opener must throw before any history
  // exists.
  ChronicleEnvironment environment;
  environment.opener = [](const std::filesystem::path&) -> HistoryResult<std::unique_ptr<HistoryBackend>> {
    throw std::bad_alloc();
  };
  commands.send(command::LostPassages{book});
  commands.send(command::Snapshot{book, "x\n", book / "a.md", 1});
  worker = spawn_chronicle_thread(std::move(environment), std::move(command_end), std::move(reply_end));
  ChronicleReply reply = next_reply();
  ASSERT_TRUE(std::holds_alternative<reply::Failed>(reply));
  EXPECT_TRUE(std::get<reply::Failed>(reply).answers_lost_passages);
  // Just the kind is compared, since the text of std::bad_alloc differs between standard
  // libraries.
  EXPECT_EQ(std::get<reply::Failed>(reply).error.kind, HistoryErrorKind::Io);
  reply = next_reply();
  ASSERT_TRUE(std::holds_alternative<reply::Failed>(reply));
  EXPECT_FALSE(std::get<reply::Failed>(reply).answers_lost_passages);
}

// The file set of a snapshot, from the listing and, where a document is
// not read, the previous entries.
TEST(SnapshotFileSet, UnreadableDocumentsAndFoldersKeepTheirEntries) {
  tessary::testing::TemporaryFolder folder;
  const auto path = [&](const char* name) { return folder.path() / name; };
  write_text_file(path("good.md"), "new good\n");
  write_text_file(path("bad.md"), "\xff\xfe not text\n");
  // Each entry takes another path: good.md is replaced from disk, bad.md and far.md are kept,
  // gone.md is dropped because the listing does not name it, and open.md gives way to the editor's
  // text.
  const SnapshotFiles previous{{"good.md", "old good\n"}, {"bad.md", "old bad\n"}, {"far.md", "far\n"},
                               {"gone.md", "gone\n"}, {"open.md", "old open\n"}};
  // Counts how often the previous entries are fetched, to show that they are asked for on demand.
  int asked = 0;
  const PreviousEntries entries = [&]() -> HistoryResult<SnapshotFiles> {
    ++asked;
    return previous;
  };
  manuscript::DocumentListing listing;
  // missing.md is listed but is neither on disk nor among the previous entries, so it does not
  // appear in the result.
  listing.documents = {path("bad.md"), path("good.md"), path("missing.md")};
  listing.beyond_cap = {path("far.md")};

  EXPECT_EQ(snapshot_file_set(entries, listing, path("open.md"), "open text\n"),
            (SnapshotFiles{{"bad.md", "old bad\n"}, {"far.md", "far\n"}, {"good.md", "new good\n"},
                           {"open.md", "open text\n"}}));
  // The folder could not be listed: every entry stays.
  SnapshotFiles kept = previous;
  kept["open.md"] = "open text\n";
  EXPECT_EQ(snapshot_file_set(entries, std::nullopt, path("open.md"), "open text\n"), kept);
  // One fetch for each of the two calls so far, even though the first call needed two old entries.
  EXPECT_EQ(asked, 2);
  // Every document read: the previous entries are not needed.
  listing.documents = {path("good.md")};
  listing.beyond_cap.clear();
  EXPECT_EQ(snapshot_file_set(entries, listing, path("open.md"), "open text\n"),
            (SnapshotFiles{{"good.md", "new good\n"}, {"open.md", "open text\n"}}));
  EXPECT_EQ(asked, 2);
  // They cannot be read: the snapshot fails rather than lose entries.
  const PreviousEntries broken = [] { return HistoryResult<SnapshotFiles>(std::unexpected(HistoryError::io("bad"))); };
  EXPECT_EQ(snapshot_file_set(broken, std::nullopt, path("open.md"), "x"),
            HistoryResult<SnapshotFiles>(std::unexpected(HistoryError::io("bad"))));
  // An open document whose name is no text is left out.
  EXPECT_EQ(snapshot_file_set(entries, manuscript::DocumentListing{}, path("\xff.md"), "text"), SnapshotFiles{});
}

}  // namespace
}  // namespace tessary::chronicle
