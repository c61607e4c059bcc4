// A writer killed at any moment must never cost the writer their history:
// children commit snapshots (or make the repository, or save the deletions
// index) and are killed with SIGKILL at random moments or at a chosen point;
// after every kill the repository opens, passes git fsck, holds the previous
// or the new snapshot whole, and takes the next commit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "chronicle/deletions_index.h"
#include "chronicle/git_history.h"
#include "chronicle_test_support.h"
#include "support/temporary_folder.h"
#include "support/test_requirements.h"

namespace tessary::chronicle {
namespace {

using namespace std::chrono_literals;
using testing::run_git;

constexpr int ROUNDS = 50;

// The snapshot a child commits as its number `step` of round `round`: large
// enough that writing it takes a while, and recognisable whole.
SnapshotFiles snapshot_of(int round, int step) {
  SnapshotFiles files;
  const std::string mark = "round " + std::to_string(round) + " step " + std::to_string(step) + "\n";
  for (int document = 0; document < 4; ++document) {
    std::string text = mark;
    for (int line = 0; line < 400; ++line) text += "line " + std::to_string(line * (document + 1)) + " of " + mark;
    files["doc-" + std::to_string(document) + ".md"] = text;
  }
  return files;
}

// Starts a child that runs `work` and then ends; returns once the child
// reports that it has started, so that the kill lands inside the work.
template <typename Work>
pid_t start_child(Work work) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    const char started = 1;
    (void)!::write(ready[1], &started, 1);
    ::close(ready[1]);
    work();
    ::_exit(0);
  }
  ::close(ready[1]);
  char started = 0;
  (void)!::read(ready[0], &started, 1);
  ::close(ready[0]);
  return child;
}

void kill_and_reap(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

class CrashSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(tessary::testing::tool_available("git"), "git is not installed");
    repository_ = folder_ / "novel" / "tessary" / "history";
  }

  testing::CommandResult git(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--git-dir=" + repository_.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run_git(folder_.path().string(), folder_.path().string(), all, true);
  }

  // HEAD's documents as git reads them; empty when HEAD is unborn.
  SnapshotFiles head_files() {
    SnapshotFiles files;
    const std::string listing = run_git(folder_.path().string(), folder_.path().string(),
                                        {"--git-dir=" + repository_.string(), "ls-tree", "--name-only", "HEAD"})
                                    .output;
    std::size_t position = 0;
    while (position < listing.size()) {
      const std::size_t end = listing.find('\n', position);
      const std::string name = listing.substr(position, end - position);
      files[name] = run_git(folder_.path().string(), folder_.path().string(),
                            {"--git-dir=" + repository_.string(), "cat-file", "-p", "HEAD:" + name})
                        .output;
      position = end + 1;
    }
    return files;
  }

  tessary::testing::TemporaryFolder folder_;
  std::filesystem::path repository_;
};

TEST_F(CrashSafety, CommitLoopKilledAtRandomMoments) {
  std::mt19937_64 random(30103);
  SnapshotFiles previous;
  int kills_with_a_new_head = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round % 10 == 0) {
      // Now and then from nothing, so that kills land while the repository
      // is being made too.
      std::filesystem::remove_all(folder_ / "novel");
      previous.clear();
    }
    const pid_t child = start_child([&] {
      auto history = open_or_init_repo(repository_);
      for (int step = 0; history; ++step) {
        (void)history->commit_snapshot(snapshot_of(round, step), SNAPSHOT_MESSAGE, history_signature(std::chrono::system_clock::now()));
      }
    });
    ASSERT_GT(child, 0);
    // A commit of these documents takes from a few to some 150 milliseconds
    // (in a sanitizer build): the kills land before, inside and between them.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 400000));
    kill_and_reap(child);

    auto history = open_or_init_repo(repository_);
    ASSERT_TRUE(history) << display_text(history.error());
    const testing::CommandResult fsck = git({"fsck"});
    EXPECT_EQ(fsck.exit_code, 0) << fsck.output;
    EXPECT_EQ(fsck.output.find("error"), std::string::npos) << fsck.output;

    // HEAD holds the snapshot from before the child or one the child made,
    // byte for byte.
    const SnapshotFiles head = head_files();
    if (head != previous) {
      const std::string& first = head.begin()->second;
      const std::size_t step_at = first.find(" step ");
      ASSERT_NE(step_at, std::string::npos) << first.substr(0, 80);
      const int step = std::atoi(first.c_str() + step_at + 6);
      EXPECT_EQ(head, snapshot_of(round, step));
      ++kills_with_a_new_head;
    }

    // A stale branch lock is cleared by the next commit, which succeeds.
    const std::string branch = run_git(folder_.path().string(), folder_.path().string(),
                                       {"--git-dir=" + repository_.string(), "symbolic-ref", "HEAD"})
                                   .output;
    const std::filesystem::path stale = repository_ / (branch.substr(0, branch.size() - 1) + ".lock");
    if (round % 3 == 0) tessary::testing::write_text_file(stale, "");
    const SnapshotFiles next = snapshot_of(round, -1);
    auto id = history->commit_snapshot(next, SNAPSHOT_MESSAGE, history_signature(std::chrono::system_clock::now()));
    ASSERT_TRUE(id) << display_text(id.error());
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const auto& entry : std::filesystem::directory_iterator(repository_ / "objects")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("tmp_object_git2_")) << entry.path();
    }
    EXPECT_EQ(head_files(), next);
    previous = next;
  }
  // The kills did not all land before the first commit.
  EXPECT_GT(kills_with_a_new_head, 0);
}

TEST_F(CrashSafety, KilledBetweenMakingTheRepositoryAndMovingItIntoPlace) {
  TESSARY_REQUIRE_OR_SKIP(crash_points_built(), "this build has no crash points (a debug build has)");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv(CRASH_POINT_VARIABLE, std::string(CRASH_BEFORE_INIT_RENAME).c_str(), 1);
    (void)open_or_init_repo(repository_);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  std::vector<std::string> siblings;
  for (const auto& entry : std::filesystem::directory_iterator(repository_.parent_path())) {
    siblings.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(siblings.size(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(repository_));

  auto history = open_or_init_repo(repository_);
  ASSERT_TRUE(history) << display_text(history.error());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(repository_.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
  ASSERT_TRUE(history->commit_snapshot({{"a.md", "a"}}, SNAPSHOT_MESSAGE, history_signature(std::chrono::system_clock::now())));
  EXPECT_EQ(git({"fsck"}).exit_code, 0);
}

TEST_F(CrashSafety, HalfMadeSiblingIsRemoved) {
  const std::filesystem::path sibling = repository_.parent_path() / "history.init-0123456789abcdef";
  std::filesystem::create_directories(sibling / "objects");
  std::filesystem::create_directories(repository_);
  tessary::testing::write_text_file(sibling / "HEAD", "ref: refs/heads/master\n");
  auto history = open_or_init_repo(repository_);
  ASSERT_TRUE(history) << display_text(history.error());
  EXPECT_FALSE(std::filesystem::exists(sibling));
  EXPECT_EQ(history->head_revision(), std::nullopt);
  EXPECT_EQ(git({"rev-parse", "--is-bare-repository"}).output, "true\n");
}

TEST_F(CrashSafety, SavingTheIndexKilledLeavesTheOldOrTheNewFile) {
  auto passages = [](char letter) {
    std::vector<LostPassage> lost;
    for (int i = 0; i < 10000; ++i) {
      lost.push_back(LostPassage{std::string(300, letter), std::string(40, 'a'), "chapter.md",
                                 std::chrono::system_clock::time_point{std::chrono::seconds(i)}});
    }
    return lost;
  };
  const std::filesystem::path manuscript = folder_ / "novel";
  const std::vector<LostPassage> a = passages('a');
  const std::vector<LostPassage> b = passages('b');
  save_deletions_index(manuscript, "head-a", a);
  std::mt19937_64 random(30105);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = start_child([&] {
      for (int i = 0;; ++i) save_deletions_index(manuscript, i % 2 ? "head-a" : "head-b", i % 2 ? a : b);
    });
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    kill_and_reap(child);
    const std::optional<DeletionsIndex> loaded = load_deletions_index(manuscript);
    ASSERT_TRUE(loaded) << "round " << round;
    EXPECT_TRUE((loaded->head == "head-a" && loaded->lost == a) || (loaded->head == "head-b" && loaded->lost == b));
  }
}

}  // namespace
}  // namespace tessary::chronicle
