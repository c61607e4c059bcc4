#pragma once
// The history worker, the thread "chronicle": it alone opens a manuscript's
// history repository, commits snapshots of the manuscript's documents, sets
// aside the passages a snapshot lost and keeps the deletions index file. It
// serves one command at a time; snapshot requests that wait in the channel
// collapse into the newest, and lost-passage requests are answered ahead of
// a waiting snapshot.
//
// Nothing a request throws ends the thread: it becomes a `Failed` reply and
// the next command is served. The thread may be left running when the
// program exits (a stop waits only so long), so everything it touches is
// its own: its logger, the backend and both channel ends.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "chronicle/diff.h"
#include "chronicle/history.h"
#include "chronicle/messages.h"
#include "manuscript/listing.h"

namespace tessary::chronicle {

inline constexpr std::string_view THREAD_LOG_TARGET = "tessary::chronicle::thread";
inline constexpr const char* CHRONICLE_THREAD_NAME = "chronicle";

// A manuscript folder's documents; absent when the folder cannot be read.
using DocumentLister = std::function<std::optional<manuscript::DocumentListing>(const std::filesystem::path&)>;

// What the worker works with. Tests replace the repository, the folder
// listing and the wall clock.
struct ChronicleEnvironment {
  HistoryOpener opener = open_history_backend;
  DocumentLister lister = manuscript::try_read_document_listing;
  std::function<std::chrono::system_clock::time_point()> wall_now = [] { return std::chrono::system_clock::now(); };
};

// The running thread and the flag its body sets as its very last act: a
// std::thread cannot be asked whether it has ended.
struct ChronicleWorker {
  std::thread thread;
  std::shared_ptr<const std::atomic<bool>> finished;
};

// The previous snapshot's entries, asked for only when they are needed.
using PreviousEntries = std::function<HistoryResult<SnapshotFiles>()>;

// The snapshot's documents: each listed document read as UTF-8, the open
// document's `text` under its file name last, and the previous snapshot's
// entry kept for every document that is not read: one that cannot be read
// (or is not UTF-8), one past the listing's cap, and every one when the
// folder cannot be listed. Only a document the listing no longer holds
// loses its entry. The previous entries are read only when one is kept.
HistoryResult<SnapshotFiles> snapshot_file_set(const PreviousEntries& previous,
                                               const std::optional<manuscript::DocumentListing>& listing,
                                               const std::filesystem::path& open_document, std::string_view text);

// Every lost passage of a history, computed from its first revision on.
HistoryResult<std::vector<LostPassage>> rebuild_lost_passages(HistoryBackend& backend);

// The worker's state between commands: the history of the manuscript last
// asked about.
class ChronicleWorkerState {
 public:
  ChronicleWorkerState(ChronicleEnvironment environment, std::shared_ptr<spdlog::logger> log);
  ~ChronicleWorkerState();
  ChronicleWorkerState(const ChronicleWorkerState&) = delete;
  ChronicleWorkerState& operator=(const ChronicleWorkerState&) = delete;

  // The reply to one command; never throws.
  ChronicleReply answer_lost_passages_request(const std::filesystem::path& folder);
  ChronicleReply process_snapshot_request(const command::Snapshot& snapshot);

  // A copy of the folder's lost list, rebuilt first when a step was missed.
  HistoryResult<std::vector<LostPassage>> answer_lost_passages(const std::filesystem::path& folder);
  ChronicleReply process_snapshot(const command::Snapshot& snapshot);

  // For tests: the cached manuscript's list and whether it missed a step.
  const std::vector<LostPassage>* cached_lost() const;
  bool needs_rebuild() const;

 private:
  struct ManuscriptHistory;
  HistoryResult<ManuscriptHistory*> open_manuscript_history(const std::filesystem::path& folder);

  ChronicleEnvironment environment_;
  std::shared_ptr<spdlog::logger> log_;
  std::unique_ptr<ManuscriptHistory> history_;
};

// The command loop; returns on Shutdown or once the UI side is gone.
void chronicle_thread_main(ChronicleWorkerState& state, CommandReceiver& commands, const ReplySender& replies);

// Starts the thread "chronicle"; none, logged at error level, when it cannot
// be started.
std::optional<ChronicleWorker> spawn_chronicle_thread(ChronicleEnvironment environment, CommandReceiver commands,
                                                      ReplySender replies);

}  // namespace tessary::chronicle
