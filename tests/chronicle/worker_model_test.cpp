// The worker against the real repository: a seeded run of snapshots over a
// small manuscript checked after every reply against a model, and the
// documents a snapshot must not take for deleted.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <sstream>

#include "chronicle/deletions_index.h"
#include "chronicle/git_history.h"
#include "chronicle/thread.h"
#include "chronicle_test_support.h"
#include "support/temporary_folder.h"
#include "support/test_requirements.h"

namespace tessary::chronicle {
namespace {

using namespace std::chrono_literals;
using testing::run_git;
using tessary::testing::write_text_file;

// The real repository, whose commits can be held at their start.
class GatedBackend final : public HistoryBackend {
 public:
  // Shared between the test thread and the worker thread. The mutex guards hold and entered, and
  // the one condition variable carries news both ways: a commit has been entered, or the hold has
  // been lifted.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    // Counts commits at their start, before any wait, and is never reset. A waiter must therefore
    // compare it with a value read earlier.
    int entered = 0;
  };
  GatedBackend(std::unique_ptr<HistoryBackend> inner, std::shared_ptr<Gate> gate)
      : inner_(std::move(inner)), gate_(std::move(gate)) {}
  // Reports its arrival first and waits second, so the test can tell that the worker is stopped
  // here. The inner block drops the lock before the real commit runs, which leaves the test free
  // to take the mutex meanwhile.
  HistoryResult<std::string> commit_snapshot(const SnapshotFiles& files, std::string_view message,
                                             const HistorySignature& signature) override {
    {
      std::unique_lock lock(gate_->mutex);
      ++gate_->entered;
      gate_->changed.notify_all();
      // The predicate is tested before sleeping, so with hold false the commit passes straight
      // through.
      gate_->changed.wait(lock, [&] { return !gate_->hold; });
    }
    return inner_->commit_snapshot(files, message, signature);
  }
  // This and the other reading calls go straight to the real repository; the gate stops only
  // commits.
  HistoryResult<std::string> read_file_at(std::string_view r, std::string_view p) override {
    return inner_->read_file_at(r, p);
  }
  HistoryResult<std::vector<std::string>> changed_paths(std::string_view a, std::string_view b) override {
    return inner_->changed_paths(a, b);
  }
  HistoryResult<std::string> manuscript_text_at(std::string_view r) override { return inner_->manuscript_text_at(r); }
  HistoryResult<SnapshotFiles> entries_at(std::string_view r) override { return inner_->entries_at(r); }
  std::optional<std::string> head_revision() override { return inner_->head_revision(); }
  HistoryResult<std::vector<Revision>> list_revisions() override { return inner_->list_revisions(); }
  HistoryResult<std::vector<DeletedHunk>> deleted_hunks(std::string_view a, std::string_view b) override {
    return inner_->deleted_hunks(a, b);
  }

 private:
  std::unique_ptr<HistoryBackend> inner_;
  // Shared ownership, because the test changes the gate while the worker owns this backend.
  std::shared_ptr<Gate> gate_;
};

// Passages with their times cut to whole seconds, as the repository keeps
// commit times.
std::vector<LostPassage> in_seconds(std::vector<LostPassage> passages) {
  // A time of 12.7 s becomes 12 s. Both sides of a comparison must go through this, or a passage
  // still holding fractions would differ from the same passage read back from a commit.
  for (LostPassage& passage : passages) passage.at = std::chrono::time_point_cast<std::chrono::seconds>(passage.at);
  return passages;
}

// Runs git directly on the history's git directory. Without exit_code a failing command shows only
// in the returned output.
std::string git_output(const std::filesystem::path& repository, const std::vector<std::string>& arguments,
                       int* exit_code = nullptr) {
  std::vector<std::string> all = {"--git-dir=" + repository.string()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const testing::CommandResult result =
      run_git(repository.parent_path().string(), repository.parent_path().string(), all, true);
  if (exit_code) *exit_code = result.exit_code;
  return result.output;
}

class WorkerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(tessary::testing::tool_available("git"), "git is not installed");
    book = folder.path() / "book";
    // The book is a subfolder, which leaves room beside it for the copies of the history made
    // during the run.
    std::filesystem::create_directories(book);
  }

  tessary::testing::TemporaryFolder folder;
  std::filesystem::path book;
};

// The manuscript as the model holds it: documents of paragraphs, every
// paragraph a unique line.
struct Model {
  // Kept sorted by name, so a seeded draw picks the same document on each run.
  std::map<std::string, std::vector<std::string>> documents;
  // Full texts of paragraphs that changed document and are still in the manuscript. None of them
  // may turn up among the lost passages, so a text must leave this set as soon as it is edited.
  std::set<std::string> moved;
  int made = 0;

  // The word after the number matters for the substring search in the test: "paragraph 1 of" does
  // not occur inside "paragraph 11 of".
  std::string paragraph() { return "paragraph " + std::to_string(++made) + " of the model, in words."; }
  // Joins with blank lines and ends with one newline: paragraphs p and q give "p\n\nq\n". The name
  // must exist, as at() throws otherwise.
  std::string text(const std::string& name) const {
    std::string out;
    for (const std::string& p : documents.at(name)) out += (out.empty() ? "" : "\n\n") + p;
    return out + "\n";
  }
  // Makes the folder match the model: stale .md files go first, then each document is written
  // anew. Files with other extensions are left alone.
  void write(const std::filesystem::path& book) const {
    for (const auto& entry : std::filesystem::directory_iterator(book)) {
      if (entry.path().extension() == ".md" && !documents.contains(entry.path().filename().string())) {
        std::filesystem::remove(entry.path());
      }
    }
    for (const auto& [name, paragraphs] : documents) write_text_file(book / name, text(name));
  }
};

TEST_F(WorkerModel, ThirtySnapshotsAgreeWithARebuildAfterEveryReply) {
  // A fixed seed, used only through remainders and no library distribution, gives the same run
  // with every standard library.
  std::mt19937 random(31);
  Model model;
  for (const char* name : {"a.md", "b.md", "c.md", "d.md", "e.md"}) {
    for (int i = 0; i < 4; ++i) model.documents[name].push_back(model.paragraph());
  }
  // The open document must last the whole run, since its text goes into each command; the removal
  // takes e.md and the rename c.md.
  const std::string open = "a.md";

  auto gate = std::make_shared<GatedBackend::Gate>();
  auto [commands, command_end] = make_channel<ChronicleCommand>();
  auto [reply_end, replies] = make_channel<ChronicleReply>();
  ChronicleEnvironment environment;
  // Wraps the backend the worker opens in the gate and hands an opening error through unchanged.
  environment.opener = [gate](const std::filesystem::path& repository) -> HistoryResult<std::unique_ptr<HistoryBackend>> {
    auto inner = open_history_backend(repository);
    if (!inner) return std::unexpected(inner.error());
    return std::make_unique<GatedBackend>(std::move(*inner), gate);
  };
  std::optional<ChronicleWorker> worker =
      spawn_chronicle_thread(std::move(environment), std::move(command_end), std::move(reply_end));
  ASSERT_TRUE(worker);
  // Ends the worker on every way out of the test, including a failed ASSERT, because destroying a
  // joinable std::thread terminates the program. The join needs a worker that can move on, so the
  // test must not return while hold is true.
  struct Stop {
    CommandSender& commands;
    ChronicleWorker& worker;
    ~Stop() {
      commands.send(command::Shutdown{});
      worker.thread.join();
    }
  } stop{commands, *worker};

  std::uint64_t request = 0;
  // The folder is written before the command goes out, so the worker finds the other documents
  // already in their new form. Request numbers start at 1.
  auto send_snapshot = [&] {
    model.write(book);
    commands.send(command::Snapshot{book, model.text(open), book / open, ++request});
  };
  // A minute without an answer becomes a Failed reply, so the caller's check of the reply kind
  // fails instead of the test hanging.
  auto next_reply = [&]() -> ChronicleReply {
    auto received = replies.recv_until(std::chrono::steady_clock::now() + 60s);
    if (!received) return reply::Failed{HistoryError::io("no reply")};
    return std::move(*received);
  };

  // One change of the manuscript.
  bool removed = false;
  // Both flags are checked after the loop, to prove that the two fixed changes really took place.
  bool renamed = false;
  // Steps 6 and 14 are fixed; the others follow the random draws. Some draws change nothing, and
  // the snapshot is then taken of an unchanged manuscript. An ASSERT in here leaves only the
  // lambda.
  auto change = [&](int step) {
    std::vector<std::string> names;
    for (const auto& [name, paragraphs] : model.documents) names.push_back(name);
    const std::string name = names[random() % names.size()];
    std::vector<std::string>& paragraphs = model.documents[name];
    const int kind = static_cast<int>(random() % 4);
    if (step == 6 && !removed) {
      // A document removed, moved paragraphs and all never having been in it.
      std::string victim = "e.md";
      // A moved paragraph deleted along with the document would be truly lost and break the rule
      // for the moved set.
      for (const std::string& p : model.documents[victim]) ASSERT_FALSE(model.moved.contains(p));
      model.documents.erase(victim);
      removed = true;
    } else if (step == 14 && !renamed) {
      // The renamed paragraphs are not added to the moved set, so they are covered mainly by the
      // comparison with the rebuilt list.
      model.documents["c-renamed.md"] = std::move(model.documents["c.md"]);
      model.documents.erase("c.md");
      renamed = true;
    } else if (kind == 0 || paragraphs.size() < 2) {
      // Short documents only grow. The deleting and moving branches thus start from at least two
      // paragraphs, and no document becomes empty.
      paragraphs.push_back(model.paragraph());
    } else if (kind == 1) {
      // A deleted paragraph (never one that moved).
      for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // Takes the first paragraph that never moved; if all of them moved, nothing is deleted.
        if (!model.moved.contains(paragraphs[i])) {
          paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    } else if (kind == 2) {
      // An edited paragraph loses its old text, moved or not.
      model.moved.erase(paragraphs.back());
      // The set is keyed by text, so the old text had to be taken out before this line changes it.
      paragraphs.back() += " Edited.";
    } else {
      // A paragraph moved to another document.
      const std::size_t from =
          static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
      // The offset of 1 to n-1 can never lead back to the source. With five documents and from =
      // 4, draws 0 to 3 give (5 to 8) % 5, which is 0 to 3.
      const std::string target = names[(from + 1 + random() % (names.size() - 1)) % names.size()];
      // The document to be removed takes no moved paragraph.
      if (target == "e.md") return;
      // Copied before the erase, which would leave a reference to the front paragraph invalid.
      const std::string moving = paragraphs.front();
      paragraphs.erase(paragraphs.begin());
      model.documents[target].push_back(moving);
      model.moved.insert(moving);
    }
  };

  const std::filesystem::path repository = history_repository_path(book);
  std::vector<std::string> saved_indexes;  // the index file after each reply
  int replies_checked = 0;
  // Compares three views of the lost passages: the worker's answer, a rebuild from the repository
  // and the index on disk. No other reply may be outstanding when it is called, or that reply
  // would be taken for the answer.
  auto check = [&](const reply::SnapshotTaken& taken) {
    SCOPED_TRACE("reply to request " + std::to_string(taken.request));
    commands.send(command::LostPassages{book});
    ChronicleReply answer = next_reply();
    ASSERT_TRUE(std::holds_alternative<reply::LostPassages>(answer));
    const std::vector<LostPassage> lost = in_seconds(std::get<reply::LostPassages>(answer).passages);

    auto fresh = open_or_init_repo(repository);
    ASSERT_TRUE(fresh);
    auto rebuilt = rebuild_lost_passages(*fresh);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(lost, in_seconds(*rebuilt));

    // The first snapshot into an empty history writes no index yet.
    const std::optional<DeletionsIndex> index = load_deletions_index(book);
    // Only the first check may find no index; after that a missing one is fatal.
    if (replies_checked == 0 && !index) {
      EXPECT_TRUE(lost.empty());
      ++replies_checked;
      return;
    }
    ASSERT_TRUE(index);
    // The index must name the newest commit, so it is not lagging behind the history.
    EXPECT_EQ(index->head, fresh->head_revision());
    EXPECT_EQ(in_seconds(index->lost), lost);
    saved_indexes.push_back(tessary::testing::read_text_file(deletions_index_path(book)));

    // A fresh worker on a copy of the history whose index was saved a few
    // snapshots earlier catches up to the same list.
    if (saved_indexes.size() > 4) {
      // With five saved indexes, size() - 4 picks number 1, written three checks before the
      // newest, number 4. The reader has to make up the difference from the commits.
      const std::filesystem::path copy = folder.path() / ("copy-" + std::to_string(replies_checked));
      std::filesystem::create_directories(copy / "tessary");
      std::filesystem::copy(repository, history_repository_path(copy), std::filesystem::copy_options::recursive);
      write_text_file(deletions_index_path(copy), saved_indexes[saved_indexes.size() - 4]);
      // Runs on the test's own thread with a default environment, so neither the channels nor the
      // gate take part.
      ChronicleWorkerState reader(ChronicleEnvironment{}, spdlog::default_logger());
      auto caught_up = reader.answer_lost_passages(copy);
      ASSERT_TRUE(caught_up);
      EXPECT_EQ(in_seconds(*caught_up), lost);
      std::filesystem::remove_all(copy);
    }

    // Searches within each passage, so a moved paragraph is also found as part of a longer text.
    for (const LostPassage& passage : lost) {
      for (const std::string& moved : model.moved) EXPECT_EQ(passage.text.find(moved), std::string::npos) << moved;
    }
    int fsck_exit = -1;
    const std::string fsck = git_output(repository, {"fsck", "--strict"}, &fsck_exit);
    EXPECT_EQ(fsck_exit, 0) << fsck;
    ++replies_checked;
  };

  int step = 0;
  while (request < 30) {
    // Each change is followed by one request, so step equals request here. Batches start at steps
    // 3, 10, 17 and 24, and the removal at step 6 falls on the last queued request of the first
    // batch.
    if (step % 7 == 3) {
      // A run queued while the worker is held in a commit: one commit for
      // all of them, answered with the newest request number.
      {
        std::lock_guard lock(gate->mutex);
        gate->hold = true;
      }
      // Read before the request is sent; read later, it might already include the commit being
      // waited for.
      const int entered = [&] {
        std::lock_guard lock(gate->mutex);
        return gate->entered;
      }();
      change(step++);
      send_snapshot();
      {
        std::unique_lock lock(gate->mutex);
        // Later requests may go out only once the worker is inside the commit. Sent sooner, they
        // could be collapsed together with this one, and no reply would carry the held number.
        gate->changed.wait(lock, [&] { return gate->entered > entered; });
      }
      const std::uint64_t held = request;
      for (int i = 0; i < 3 && request < 30; ++i) {
        change(step++);
        send_snapshot();
      }
      {
        std::lock_guard lock(gate->mutex);
        gate->hold = false;
      }
      gate->changed.notify_all();
      // The held request is answered first; the queued ones, collapsed,
      // right after it (the lost list is asked for once both are in, so
      // that it cannot overtake the second).
      ChronicleReply first = next_reply();
      ASSERT_TRUE(std::holds_alternative<reply::SnapshotTaken>(first));
      ASSERT_EQ(std::get<reply::SnapshotTaken>(first).request, held);
      if (request == held) check(std::get<reply::SnapshotTaken>(first));
      if (request > held) {
        // In the first batch request 4 is held and 5, 6 and 7 are queued, so the two replies carry
        // 4 and 7.
        ChronicleReply collapsed = next_reply();
        ASSERT_TRUE(std::holds_alternative<reply::SnapshotTaken>(collapsed));
        ASSERT_EQ(std::get<reply::SnapshotTaken>(collapsed).request, request);
        check(std::get<reply::SnapshotTaken>(collapsed));
      }
    } else {
      change(step++);
      send_snapshot();
      ChronicleReply reply = next_reply();
      ASSERT_TRUE(std::holds_alternative<reply::SnapshotTaken>(reply)) << reply.index();
      ASSERT_EQ(std::get<reply::SnapshotTaken>(reply).request, request);
      check(std::get<reply::SnapshotTaken>(reply));
    }
    // A fatal failure inside the change or check lambda returns only from that lambda, so the loop
    // has to stop here.
    if (HasFatalFailure()) break;
  }
  EXPECT_TRUE(removed);
  EXPECT_TRUE(renamed);
}

// Drives the worker's state directly on the test's thread, so each snapshot returns its reply at
// once.
class UnreadableDocuments : public WorkerModel {
 protected:
  void SetUp() override {
    WorkerModel::SetUp();
    // A skip in the base class does not end this function by itself.
    if (IsSkipped()) return;
    write_text_file(book / "a.md", "Alpha one.\n\nAlpha two.\n");
    write_text_file(book / "b.md", "Beta one.\n\nBeta two.\n");
    write_text_file(book / "c.md", "Gamma one.\n\nGamma two.\n");
    ASSERT_TRUE(std::holds_alternative<reply::SnapshotTaken>(snapshot("Alpha one.\n\nAlpha two.\n")));
  }

  // The state is created on the first call and kept, so later environments go unused. The lister
  // reads listing_fails through this each time it runs, so a test can switch the failure on and
  // off between snapshots.
  ChronicleReply snapshot(std::string text) {
    ChronicleEnvironment environment;
    environment.lister = [this](const std::filesystem::path& listed) -> std::optional<manuscript::DocumentListing> {
      if (listing_fails) return std::nullopt;
      return manuscript::try_read_document_listing(listed);
    };
    if (!state) state = std::make_unique<ChronicleWorkerState>(std::move(environment), spdlog::default_logger());
    return state->process_snapshot(command::Snapshot{book, std::move(text), book / "a.md", ++request});
  }

  std::string git(const std::vector<std::string>& arguments) {
    return git_output(history_repository_path(book), arguments);
  }

  bool listing_fails = false;
  std::unique_ptr<ChronicleWorkerState> state;
  std::uint64_t request = 0;
};

TEST_F(UnreadableDocuments, KeepTheirEntriesAndOnlyATrueDeletionLosesPassages) {
  const std::string all_three = "100644 blob a.md\n100644 blob b.md\n100644 blob c.md\n";
  // In "100644 blob <id>", position 7 is the start of "blob", so the search finds the space after
  // it and the cut keeps "100644 blob".
  auto entries = [&] {
    std::string out;
    std::istringstream lines(git({"ls-tree", "HEAD"}));
    for (std::string line; std::getline(lines, line);) {
      // "<mode> blob <id>\t<name>" without the id.
      out += line.substr(0, line.find(' ', 7)) + " " + line.substr(line.find('\t') + 1) + "\n";
    }
    return out;
  };
  // The set of documents that newly lost passages came from; a reply of any other kind gives an
  // empty set.
  auto passages_of = [](const ChronicleReply& reply) {
    std::set<std::string> paths;
    if (const auto* taken = std::get_if<reply::SnapshotTaken>(&reply)) {
      for (const LostPassage& passage : taken->new_lost) paths.insert(passage.path);
    }
    return paths;
  };

  // Not UTF-8 any more: its last good text stays.
  write_text_file(book / "b.md", "Beta \xff\xfe one.\n");
  // The edited text exists only in the command, as a.md on disk keeps its first version. The old
  // "Alpha two." is what makes a.md the one path with a loss.
  ChronicleReply reply = snapshot("Alpha one.\n\nAlpha two, edited.\n");
  EXPECT_EQ(entries(), all_three);
  EXPECT_EQ(git({"show", "HEAD:b.md"}), "Beta one.\n\nBeta two.\n");
  EXPECT_EQ(passages_of(reply), std::set<std::string>{"a.md"});

  // Past the listing cap: 200 documents that sort first.
  write_text_file(book / "b.md", "Beta one.\n\nBeta two.\n");
  // The names run from 0000.md to 0199.md, and a digit sorts before a letter, so b.md and c.md
  // come last.
  for (int i = 0; i < 200; ++i) write_text_file(book / fmt::format("0{:03}.md", i), "Filler.\n");
  reply = snapshot("Alpha one.\n\nAlpha two, edited.\n");
  EXPECT_EQ(git({"show", "HEAD:c.md"}), "Gamma one.\n\nGamma two.\n");
  EXPECT_EQ(git({"show", "HEAD:b.md"}), "Beta one.\n\nBeta two.\n");
  EXPECT_EQ(passages_of(reply), std::set<std::string>{});
  for (int i = 0; i < 200; ++i) std::filesystem::remove(book / fmt::format("0{:03}.md", i));
  reply = snapshot("Alpha one.\n\nAlpha two, edited.\n");
  // The fillers are truly gone and leave the history, while b.md and c.md are still there with
  // their entries.
  EXPECT_EQ(entries(), all_three);

  // The folder cannot be listed: every entry stays, even of a document
  // that is gone.
  std::filesystem::remove(book / "c.md");
  listing_fails = true;
  reply = snapshot("Alpha one.\n\nAlpha two, edited.\n");
  EXPECT_EQ(entries(), all_three);
  EXPECT_EQ(passages_of(reply), std::set<std::string>{});

  // Listed again, the deletion is real: its lines are set aside.
  listing_fails = false;
  // The same text for a.md as before, so the passages in this reply can come only from c.md.
  reply = snapshot("Alpha one.\n\nAlpha two, edited.\n");
  EXPECT_EQ(entries(), "100644 blob a.md\n100644 blob b.md\n");
  ASSERT_TRUE(std::holds_alternative<reply::SnapshotTaken>(reply));
  std::vector<std::string> texts;
  for (const LostPassage& passage : std::get<reply::SnapshotTaken>(reply).new_lost) {
    EXPECT_EQ(passage.path, "c.md");
    texts.push_back(passage.text);
  }
  // One passage for each paragraph, in the order of the document.
  EXPECT_EQ(texts, (std::vector<std::string>{"Gamma one.", "Gamma two."}));
}

}  // namespace
}  // namespace tessary::chronicle
