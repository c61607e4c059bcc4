// A program that leaves the history worker busy when it returns from main:
// the worker is held inside a commit, the service gives up waiting for it,
// and the commit is released only from an exit handler that runs after the
// statics made later (the loggers' registry among them) are destroyed. The
// worker then logs, replies to a channel nobody reads and takes its next
// command; the process must still exit cleanly.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "chronicle/state.h"

namespace {

using namespace tessary::chronicle;

struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  bool backend_gone = false;
};
// Never destroyed: the worker and the exit handler use it to the end.
Shared* const shared = new Shared;

class BlockingBackend final : public HistoryBackend {
 public:
  ~BlockingBackend() override {
    std::lock_guard lock(shared->mutex);
    shared->backend_gone = true;
    shared->changed.notify_all();
  }
  HistoryResult<std::string> commit_snapshot(const SnapshotFiles&, std::string_view, const HistorySignature&) override {
    std::unique_lock lock(shared->mutex);
    shared->entered = true;
    shared->changed.notify_all();
    shared->changed.wait(lock, [] { return shared->released; });
    return std::string(40, 'b');
  }
  HistoryResult<std::string> read_file_at(std::string_view, std::string_view) override {
    return std::unexpected(HistoryError::not_found());
  }
  HistoryResult<std::vector<std::string>> changed_paths(std::string_view, std::string_view) override { return {}; }
  HistoryResult<std::string> manuscript_text_at(std::string_view) override { return std::string(); }
  HistoryResult<SnapshotFiles> entries_at(std::string_view) override { return SnapshotFiles{}; }
  std::optional<std::string> head_revision() override { return std::string(40, 'a'); }
  HistoryResult<std::vector<Revision>> list_revisions() override {
    return std::vector<Revision>{Revision{std::string(40, 'a'), {}}};
  }
  // Fails, so that the worker logs a warning after the commit.
  HistoryResult<std::vector<DeletedHunk>> deleted_hunks(std::string_view, std::string_view) override {
    return std::unexpected(HistoryError::io("released at exit"));
  }
};

void release_at_exit() {
  std::unique_lock lock(shared->mutex);
  shared->released = true;
  shared->changed.notify_all();
  if (!shared->changed.wait_for(lock, std::chrono::seconds(2), [] { return shared->backend_gone; })) {
    std::fputs("the worker did not finish after its release\n", stderr);
    std::_Exit(3);
  }
}

}  // namespace

int main() {
  std::atexit(release_at_exit);
  // A folder nothing can be written in: the index is never saved.
  const std::filesystem::path folder = "/proc/tessary-no-such-manuscript";
  ChronicleEnvironment environment;
  environment.opener = [](const std::filesystem::path&) -> HistoryResult<std::unique_ptr<HistoryBackend>> {
    return std::make_unique<BlockingBackend>();
  };
  environment.lister = [](const std::filesystem::path&) { return std::optional<tessary::manuscript::DocumentListing>(); };
  std::unique_ptr<ChronicleState> state = start_chronicle(std::move(environment));
  if (!state->request_snapshot("text\n", folder, folder / "a.md")) return 4;
  {
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [] { return shared->entered; });
  }
  state->shutdown_chronicle();
  if (state->has_worker()) return 5;
  return 0;
}
