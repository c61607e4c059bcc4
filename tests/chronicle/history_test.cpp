// The history repository with real libgit2 in a temporary folder, checked
// with the git command-line program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "chronicle/git_history.h"
#include "chronicle_test_support.h"
#include "support/temporary_folder.h"
#include "support/test_requirements.h"

namespace tessary::chronicle {
namespace {

using namespace std::chrono_literals;
using testing::run_git;

// A whole number of seconds, because git stores no finer time; the expected log below repeats the
// number.
const auto T0 = std::chrono::system_clock::time_point{1700000000s};

class HistoryRepository : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(tessary::testing::tool_available("git"), "git is not installed");
    // Only the path is set. Neither the folder nor its parents exist yet, so open() has to make
    // them unless a test has done so first.
    repository_path_ = (folder_ / "manuscript" / "tessary" / "history").string();
  }

  GitHistory open() {
    auto opened = open_or_init_repo(repository_path_);
    // EXPECT rather than ASSERT, as gtest's ASSERT macros work only in functions that return void.
    EXPECT_TRUE(opened) << (opened ? "" : display_text(opened.error()));
    return std::move(*opened);
  }

  std::string commit(GitHistory& history, const SnapshotFiles& files, std::chrono::seconds after = 0s) {
    auto id = history.commit_snapshot(files, SNAPSHOT_MESSAGE, history_signature(T0 + after));
    EXPECT_TRUE(id) << (id ? "" : display_text(id.error()));
    // A failed commit gives an empty id, so the test goes on and its later comparisons fail rather
    // than crash.
    return id.value_or("");
  }

  std::string git(const std::vector<std::string>& arguments, bool with_errors = false) {
    // Naming the repository outright keeps git from searching upwards for one, whatever folder it
    // runs in.
    std::vector<std::string> all = {"--git-dir=" + repository_path_};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run_git(folder_.path().string(), folder_.path().string(), all, with_errors).output;
  }

  // A commit made by the git program on top of HEAD, from a work tree
  // holding the given files.
  std::string commit_with_git(const SnapshotFiles& files) {
    const std::filesystem::path work = folder_ / "work";
    // Starting from an empty work tree makes add -A record removals as well, so the commit holds
    // exactly the given files and nothing of an earlier call.
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    for (const auto& [name, text] : files) tessary::testing::write_text_file(work / name, text);
    // The repository is bare and has no work tree of its own, so each command that touches files
    // must be given one.
    const std::string work_tree = "--work-tree=" + work.string();
    git({work_tree, "add", "-A"});
    git({work_tree, "commit", "-q", "-m", "by hand"});
    return trimmed(git({"rev-parse", "HEAD"}));
  }

  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  tessary::testing::TemporaryFolder folder_;
  std::string repository_path_;
};

TEST_F(HistoryRepository, EmptyFolderBecomesBareRepositoryWithUnbornHead) {
  GitHistory history = open();
  EXPECT_EQ(trimmed(git({"rev-parse", "--is-bare-repository"})), "true");
  // No commit yet is an ordinary state: the head is nullopt and the list is empty, neither of them
  // an error.
  EXPECT_EQ(history.head_revision(), std::nullopt);
  EXPECT_EQ(history.list_revisions(), std::vector<Revision>{});
  // No sibling of the making is left beside it.
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "manuscript" / "tessary")) {
    beside.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(beside, std::vector<std::string>{"history"});
  // Opened again, even through a path ending in a separator, it is the same
  // repository, and it takes commits.
  const std::string first = commit(history, {{"a.md", "a\n"}});
  auto again = open_or_init_repo(repository_path_ + "/");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->head_revision(), first);
  EXPECT_TRUE(again->commit_snapshot({{"a.md", "b\n"}}, SNAPSHOT_MESSAGE, history_signature(T0)));
}

TEST_F(HistoryRepository, ForeignFolderIsRefused) {
  // The folder exists before the first open and holds a file that is no part of a repository, so
  // initializing there would mix the two.
  std::filesystem::create_directories(repository_path_);
  tessary::testing::write_text_file(std::filesystem::path(repository_path_) / "notes.txt", "mine");
  auto opened = open_or_init_repo(repository_path_);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(),
            HistoryError::init("history folder is not empty and is not a repository: " + repository_path_));
  // The refusal must also leave the user's file as it was.
  EXPECT_EQ(tessary::testing::read_text_file(std::filesystem::path(repository_path_) / "notes.txt"), "mine");
}

TEST_F(HistoryRepository, SnapshotsAsGitSeesThem) {
  GitHistory history = open();
  // The sets cover a non-ASCII text with CRLF, a text without a final line feed, an empty
  // document, a removed document (b.md in the third) and a name with ":" and "^", which have a
  // meaning in git's revision syntax.
  const std::vector<SnapshotFiles> snapshots = {
      {{"a.md", "Anfang\n"}, {"b.md", "Zweites ü\r\n"}},
      {{"a.md", "Anfang\nmehr\n"}, {"b.md", "Zweites ü\r\n"}, {"c:d^e.md", "odd name"}},
      {{"a.md", ""}, {"c:d^e.md", "odd name\n"}},
  };
  std::vector<std::string> ids;
  // One minute apart, giving the times 1700000000, 1700000060 and 1700000120, so a mix-up of
  // commits would show in the log.
  for (std::size_t i = 0; i < snapshots.size(); ++i) ids.push_back(commit(history, snapshots[i], std::chrono::seconds(i * 60)));

  EXPECT_EQ(git({"fsck", "--strict"}, true).find("error"), std::string::npos);
  EXPECT_EQ(trimmed(git({"rev-parse", "HEAD"})), ids.back());
  EXPECT_EQ(history.head_revision(), ids.back());

  std::string expected_log;
  // Runs from the newest to the oldest, as git log prints. The test comes before the decrement, so
  // the unsigned index visits 2, 1, 0 and stops without wrapping.
  for (std::size_t i = ids.size(); i-- > 0;) {
    expected_log += ids[i] + " Tessary writing snapshot Tessary history@tessary.invalid " +
                    std::to_string(1700000000 + i * 60) + "\n";
  }
  // Adds the committer's name and address to the comparison; the author and committer must be the
  // same.
  EXPECT_EQ(git({"log", "--format=%H %s %an %ae %ct %cn %ce"}),
            [&] {
              std::string with_committer;
              for (std::size_t i = ids.size(); i-- > 0;) {
                with_committer += ids[i] + " Tessary writing snapshot Tessary history@tessary.invalid " +
                                  std::to_string(1700000000 + i * 60) + " Tessary history@tessary.invalid\n";
              }
              return with_committer;
            }());
  EXPECT_EQ(git({"log", "--format=%H %s %an %ae %ct"}), expected_log);
  EXPECT_EQ(git({"log", "-1", "--format=%B"}), "Tessary writing snapshot\n");

  const auto revisions = history.list_revisions();
  ASSERT_TRUE(revisions);
  ASSERT_EQ(revisions->size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // list_revisions goes oldest first, the reverse of git log, so index i matches ids directly.
    EXPECT_EQ((*revisions)[i], (Revision{ids[i], T0 + std::chrono::seconds(i * 60)}));
  }

  // Documents are plain, non-executable files, and ls-tree puts a tab before each name.
  for (const std::string& line : {std::string("100644 blob"), std::string("\ta.md"), std::string("\tc:d^e.md")}) {
    EXPECT_NE(git({"ls-tree", "HEAD"}).find(line), std::string::npos) << line;
  }
  // 040000 is git's mode for a subfolder; its absence shows that the tree is flat.
  EXPECT_EQ(git({"ls-tree", "HEAD"}).find("040000"), std::string::npos);
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    for (const auto& [name, text] : snapshots[i]) {
      // Git splits "commit:path" at the first colon, so the name "c:d^e.md" is taken literally.
      // The comparison is exact, so CRLF and a missing final line feed must survive.
      EXPECT_EQ(git({"cat-file", "-p", ids[i] + ":" + name}), text) << name;
      EXPECT_EQ(history.read_file_at(ids[i], name), text) << name;
    }
  }
}

TEST_F(HistoryRepository, OperationsOnASmallHistory) {
  GitHistory history = open();
  const std::string first = commit(history, {{"a.md", "x"}, {"b.md", "y\n"}});
  EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), "1\n");
  EXPECT_EQ(trimmed(git({"rev-list", "--max-parents=0", "HEAD"})), first);

  // The same documents again: the same id and no commit.
  EXPECT_EQ(commit(history, {{"a.md", "x"}, {"b.md", "y\n"}}, 5s), first);
  EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), "1\n");

  // Each document is followed by one added line feed: "x" becomes "x\n" and "y\n" becomes "y\n\n",
  // even though "x" had none of its own.
  EXPECT_EQ(history.manuscript_text_at(first), "x\ny\n\n");
  EXPECT_EQ(history.changed_paths(first, first), std::vector<std::string>{});
  EXPECT_EQ(history.deleted_hunks(first, first), std::vector<DeletedHunk>{});

  // Only a new name: a new commit.
  const std::string renamed = commit(history, {{"a.md", "x"}, {"c.md", "y\n"}}, 10s);
  EXPECT_NE(renamed, first);
  // A rename has no form of its own here: the old and new names are both listed as changed.
  EXPECT_EQ(history.changed_paths(first, renamed), (std::vector<std::string>{"b.md", "c.md"}));
  EXPECT_EQ(history.read_file_at(first, "c.md"), std::unexpected(HistoryError::not_found()));
  // a.md is a file, so a path beneath it is not found rather than an i/o error.
  EXPECT_EQ(history.read_file_at(first, "a.md/deeper"), std::unexpected(HistoryError::not_found()));
  // A well-formed id that names no object gives not found, the same answer as a missing path.
  EXPECT_EQ(history.read_file_at(std::string(40, '0'), "a.md"), std::unexpected(HistoryError::not_found()));
  EXPECT_EQ(history.manuscript_text_at(std::string(40, '0')), std::unexpected(HistoryError::not_found()));

  // Lines only appended: nothing deleted. Lines removed: their groups.
  const std::string appended = commit(history, {{"a.md", "x"}, {"c.md", "y\nmore\n\nstill more\n"}}, 20s);
  EXPECT_EQ(history.deleted_hunks(renamed, appended), std::vector<DeletedHunk>{});
  // A line feed added to the last line removes the line without it; a
  // removed document loses all its lines.
  const std::string cut = commit(history, {{"a.md", "x\n"}}, 30s);
  // The blank line in c.md parts its removed lines into two groups, and each group's text comes
  // without its last line feed.
  EXPECT_EQ(history.deleted_hunks(appended, cut),
            (std::vector<DeletedHunk>{{"a.md", "x"}, {"c.md", "y\nmore"}, {"c.md", "still more"}}));
}

TEST_F(HistoryRepository, TimesBeforeTheEpoch) {
  GitHistory history = open();
  // Our own commit of a time before 1970 is written as the epoch.
  const std::string ours =
      history.commit_snapshot({{"a.md", "a"}}, SNAPSHOT_MESSAGE, history_signature(std::chrono::system_clock::time_point{-100s})).value_or("");
  EXPECT_EQ(trimmed(git({"log", "-1", "--format=%ct"})), "0");

  // A foreign commit with a negative time reads as the epoch. libgit2 1.5
  // writes a negative signature time as its unsigned 32-bit value, so the
  // commit is written raw, as another program could have.
  const std::string tree = trimmed(git({"rev-parse", "HEAD^{tree}"}));
  const std::filesystem::path raw = folder_ / "commit.txt";
  // The time is 365 days before the epoch. Naming our commit as parent puts the foreign one on top
  // of it, so both appear in the list.
  tessary::testing::write_text_file(raw, "tree " + tree + "\nparent " + ours +
                                             "\nauthor Old <old@example.org> -31536000 +0000\n"
                                             "committer Old <old@example.org> -31536000 +0000\n\nold\n");
  // hash-object checks the commit's form and stores it. If git refuses, the output is no
  // 40-character id and the next line stops the test before HEAD is moved.
  const std::string made = trimmed(git({"hash-object", "-t", "commit", "-w", raw.string()}));
  ASSERT_EQ(made.size(), 40u);
  git({"update-ref", "HEAD", made});

  const auto revisions = history.list_revisions();
  ASSERT_TRUE(revisions);
  ASSERT_EQ(revisions->size(), 2u);
  // Our commit comes first although the foreign one bears an earlier time, so the order must
  // follow the parent links and not the times.
  EXPECT_EQ((*revisions)[0].id, ours);
  EXPECT_EQ((*revisions)[1].time, std::chrono::system_clock::time_point{});
}

TEST_F(HistoryRepository, InvalidUtf8ReadsWithReplacementCharacters) {
  GitHistory history = open();
  commit(history, {{"a.md", "a\n"}});
  // The git program commits the raw bytes. \xff and \xfe can't begin any UTF-8 character and
  // become one replacement each, while \xe2\x82 is the start of a three-byte character cut short
  // and becomes a single one.
  const std::string id = commit_with_git({{"a.md", "a\n"}, {"bad.md", "vor \xff\xfe nach \xe2\x82\n"}});
  EXPECT_EQ(history.read_file_at(id, "bad.md"), "vor \uFFFD\uFFFD nach \uFFFD\n");
  // The whole text is repaired in the same way as a single file, with the line feed added after
  // each document.
  EXPECT_EQ(history.manuscript_text_at(id), "a\n\nvor \uFFFD\uFFFD nach \uFFFD\n\n");
}

TEST_F(HistoryRepository, ManuscriptInsideAGitWorkTreeLeavesItAlone) {
  const std::string outer = (folder_ / "outer").string();
  const std::filesystem::path manuscript = folder_ / "outer" / "novel";
  std::filesystem::create_directories(manuscript / "tessary");
  tessary::testing::write_text_file(manuscript / "tessary" / "manuscript.toml", "");
  tessary::testing::write_text_file(folder_ / "outer" / "README", "outer\n");
  const std::string home = folder_.path().string();
  run_git(outer, home, {"init", "-q"});
  run_git(outer, home, {"add", "README"});
  run_git(outer, home, {"commit", "-q", "-m", "outer"});
  // The novel folder is untracked from the start, so git reports it as one entry both before and
  // after. What must not appear is a change to the outer index or its tracked files.
  const std::string status_before = run_git(outer, home, {"status", "--porcelain"}).output;
  const std::string log_before = run_git(outer, home, {"log", "--format=%H %s"}).output;

  auto history = open_or_init_repo(history_repository_path(manuscript));
  ASSERT_TRUE(history);
  for (int i = 0; i < 3; ++i) {
    // The text differs each time, so each call makes a commit and the count of three below shows
    // where they went.
    ASSERT_TRUE(history->commit_snapshot({{"a.md", std::to_string(i)}}, SNAPSHOT_MESSAGE, history_signature(T0)));
  }
  EXPECT_EQ(run_git(outer, home, {"status", "--porcelain"}).output, status_before);
  EXPECT_EQ(run_git(outer, home, {"log", "--format=%H %s"}).output, log_before);
  EXPECT_EQ(history->list_revisions()->size(), 3u);
}

TEST_F(HistoryRepository, HeadMovedByAnotherWriterIsBuiltOn) {
  GitHistory history = open();
  const std::string first = commit(history, {{"a.md", "one\n"}});
  // Reads the head through the open history first, so a tip remembered from here would be stale
  // once git has committed.
  ASSERT_EQ(history.head_revision(), first);
  const std::string by_hand = commit_with_git({{"a.md", "one\ntwo\n"}});
  const std::string ours = commit(history, {{"a.md", "three\n"}}, 60s);
  // rev-list --parents prints a commit followed by its parents; the single parent must be the
  // commit made by hand, not our own earlier one.
  EXPECT_EQ(git({"rev-list", "--parents", "-n", "1", "HEAD"}), ours + " " + by_hand + "\n");
  EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), "3\n");
}

TEST_F(HistoryRepository, TwoProcessesCommitOneAfterTheOther) {
  // Creates the repository before the fork, so both writers meet a finished one. The returned
  // object is destroyed at once, and each child opens its own.
  open();
  constexpr int COMMITS = 50;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has to end in _exit. Returning from here would run the rest of the test and the
    // fixture's cleanup a second time, deleting the temporary folder under the other processes.
    if (child == 0) {
      auto history = open_or_init_repo(repository_path_);
      int failures = history ? 0 : 1;
      for (int i = 0; history && i < COMMITS; ++i) {
        // Each writer has its own file name and a new number each time, so no snapshot equals the
        // one before it and all 100 calls must make a commit.
        const SnapshotFiles files = {{"writer-" + std::to_string(writer) + ".md", std::to_string(i)}};
        auto id = history->commit_snapshot(files, SNAPSHOT_MESSAGE, history_signature(T0));
        if (!id) {
          ++failures;
          // Printed directly, as a gtest failure recorded in the child would not reach the parent;
          // only the exit status does.
          std::fprintf(stderr, "writer %d: %s\n", writer, display_text(id.error()).c_str());
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only for a normal exit, so a child killed by a signal is ruled
    // out first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A commit lost when both writers build on the same parent would bring this below 100.
  EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), std::to_string(2 * COMMITS) + "\n");
  // No commit has two parents, so the writers' commits form a single line without merges.
  EXPECT_EQ(git({"rev-list", "--min-parents=2", "HEAD"}), "");
  EXPECT_EQ(git({"fsck", "--strict"}, true).find("error"), std::string::npos);
}

TEST(HistoryError, DisplayAndDebugForms) {
  struct Case {
    HistoryError error;
    std::string display;
    std::string debug;
  };
  const std::string payload = "say \"hi\" \\ then\nstop";
  const std::vector<Case> cases = {
      {HistoryError::init(payload), "history repo init/open failed: " + payload,
       R"(Init("say \"hi\" \\ then\nstop"))"},
      {HistoryError::commit(payload), "history commit failed: " + payload, R"(Commit("say \"hi\" \\ then\nstop"))"},
      {HistoryError::not_found(), "revision or path not found in history", "NotFound"},
      {HistoryError::io(payload), "history i/o error: " + payload, R"(Io("say \"hi\" \\ then\nstop"))"},
      {HistoryError::io("tab\there \x01 é"), "history i/o error: tab\there \x01 é", R"(Io("tab\there \u{1} é"))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display_text(c.error), c.display);
    EXPECT_EQ(debug_form(c.error), c.debug);
  }
}

}  // namespace
}  // namespace tessary::chronicle

namespace tessary::chronicle {
namespace {

TEST_F(HistoryRepository, LeftoversOfAKilledWriterAreCleared) {
  GitHistory history = open();
  const std::string first = commit(history, {{"a.md", "one\n"}});
  const std::filesystem::path repository = repository_path_;
  // Gives the full name, such as refs/heads/main, which is also the branch's path inside the
  // repository, so the lock's place doesn't depend on git's default branch name.
  const std::string branch = trimmed(git({"symbolic-ref", "HEAD"}));
  // Git takes a lock by creating its .lock file, so one left by a dead writer would block each
  // later update. The last entry imitates an object that was still being written.
  const std::vector<std::filesystem::path> leftovers = {
      repository / "HEAD.lock", repository / "packed-refs.lock", repository / (branch + ".lock"),
      repository / "objects" / "tmp_object_git2_Xy12Ab"};
  for (const auto& path : leftovers) {
    // The branch's folder may be missing, for example when refs are packed.
    std::filesystem::create_directories(path.parent_path());
    tessary::testing::write_text_file(path, "left behind");
  }
  // The commit must remove the leftovers itself and still succeed; the history is not opened again
  // in between.
  const std::string second = commit(history, {{"a.md", "two\n"}}, 1s);
  EXPECT_NE(second, first);
  for (const auto& path : leftovers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), "2\n");
}

TEST_F(HistoryRepository, RepositoryHeldByAnotherProcessRefusesAfterAWhile) {
  GitHistory history = open();
  // A flock belongs to the opened descriptor, not to the process, so this second opening of the
  // folder conflicts with the history's own lock as another process would.
  const int held = ::open(repository_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const auto id = history.commit_snapshot({{"a.md", "a"}}, SNAPSHOT_MESSAGE, history_signature(T0));
  EXPECT_EQ(id, std::unexpected(HistoryError::commit("history is in use by another process")));
  ::close(held);
  // Closing the descriptor gave up the lock, and the same GitHistory object must recover without
  // being reopened.
  EXPECT_TRUE(history.commit_snapshot({{"a.md", "a"}}, SNAPSHOT_MESSAGE, history_signature(T0)));
}

}  // namespace
}  // namespace tessary::chronicle
