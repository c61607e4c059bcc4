// The worker's history work: opening a manuscript's history with its lost
// list caught up, snapshots and their lost passages, and the index file.

#include <algorithm>

#include "chronicle/deletions_index.h"
#include "chronicle/thread.h"
#include "core/text_file.h"
#include "core/utf8.h"

namespace tessary::chronicle {

// Serves snapshot and lost-passage requests from one cached history: a folder key, its open
// backend and its list of lost passages. Both kinds of request go through
// `open_manuscript_history`, which reuses the cache for the same folder or else brings the list up
// to the head before replacing the cache. A snapshot then commits a file set and appends what the
// step from the old head to the new one lost. If that step cannot be read after the commit, the
// cache is flagged, and the next lost-passage request recomputes the list from the first revision.
struct ChronicleWorkerState::ManuscriptHistory {
  std::filesystem::path folder;
  std::vector<LostPassage> lost;
  std::unique_ptr<HistoryBackend> backend;
  // True while `lost` lacks a step that was committed; snapshots go on appending to the list but
  // do not save it.
  bool needs_rebuild = false;
};

namespace {

// "a/b/", "a/./b" and "a/b" name one folder.
std::filesystem::path folder_key(const std::filesystem::path& folder) {
  std::filesystem::path normal = folder.lexically_normal();
  // A trailing slash survives normalizing as an empty file name, so "a/b/" is cut to "a/b" here,
  // while "/" stays whole. Links are not resolved: two link paths to one folder give two keys.
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
    normal = normal.parent_path();
  }
  return normal;
}

// The entry name of a document: its file name, when that is text.
std::optional<std::string> entry_name(const std::filesystem::path& path) {
  std::string name = path.filename().native();
  if (name.empty() || !utf8::is_valid(name)) return std::nullopt;
  return name;
}

// Appends the passages each step from `from` (an index into `revisions`) to
// the last revision lost.
HistoryResult<void> extract_steps(HistoryBackend& backend, const std::vector<Revision>& revisions, std::size_t from,
                                  std::vector<LostPassage>& lost) {
  // Revisions must run oldest first. With four of them and `from` 2, only the step 2 to 3 is read;
  // an empty list, a single revision or `from` at the last one gives no step.
  for (std::size_t j = from; j + 1 < revisions.size(); ++j) {
    const Revision& older = revisions[j];
    const Revision& newer = revisions[j + 1];
    auto hunks = backend.deleted_hunks(older.id, newer.id);
    // A failure here leaves the passages of earlier steps in `lost`, so callers pass a list of
    // their own and drop it on error.
    if (!hunks) return std::unexpected(hunks.error());
    auto text = backend.manuscript_text_at(newer.id);
    if (!text) return std::unexpected(text.error());
    extract_lost_passages(lost, *hunks, *text, newer.id, newer.time);
  }
  return {};
}

}  // namespace

HistoryResult<SnapshotFiles> snapshot_file_set(const PreviousEntries& previous,
                                               const std::optional<manuscript::DocumentListing>& listing,
                                               const std::filesystem::path& open_document, std::string_view text) {
  SnapshotFiles files;
  // The names whose previous entry stays, when there is one.
  std::vector<std::string> kept;
  bool keep_all = !listing;
  if (listing) {
    for (const std::filesystem::path& document : listing->documents) {
      const std::optional<std::string> name = entry_name(document);
      if (!name) continue;
      auto read = read_utf8_file(document);
      if (read) {
        files.insert_or_assign(*name, std::move(*read));
      } else {
        kept.push_back(*name);
      }
    }
    for (const std::filesystem::path& document : listing->beyond_cap) {
      if (const std::optional<std::string> name = entry_name(document)) kept.push_back(*name);
    }
  }
  // Runs `previous` at most once; if it fails, the whole set fails, since committing without the
  // kept entries would record those documents as deleted.
  if (keep_all || !kept.empty()) {
    auto entries = previous();
    if (!entries) return std::unexpected(entries.error());
    if (keep_all) {
      files = std::move(*entries);
    } else {
      for (const std::string& name : kept) {
        // A kept name with no previous entry is left out.
        if (auto found = entries->find(name); found != entries->end()) files.insert_or_assign(name, found->second);
      }
    }
  }
  // Comes last so that the given text wins over what was read from disk or kept for the same name.
  if (const std::optional<std::string> name = entry_name(open_document)) files.insert_or_assign(*name, std::string(text));
  return files;
}

HistoryResult<std::vector<LostPassage>> rebuild_lost_passages(HistoryBackend& backend) {
  auto revisions = backend.list_revisions();
  if (!revisions) return std::unexpected(revisions.error());
  std::vector<LostPassage> lost;
  auto extracted = extract_steps(backend, *revisions, 0, lost);
  if (!extracted) return std::unexpected(extracted.error());
  return lost;
}

ChronicleWorkerState::ChronicleWorkerState(ChronicleEnvironment environment, std::shared_ptr<spdlog::logger> log)
    : environment_(std::move(environment)), log_(std::move(log)) {}

// Defined here because the `unique_ptr` member needs the complete `ManuscriptHistory` to destroy
// it.
ChronicleWorkerState::~ChronicleWorkerState() = default;

const std::vector<LostPassage>* ChronicleWorkerState::cached_lost() const {
  return history_ ? &history_->lost : nullptr;
}

bool ChronicleWorkerState::needs_rebuild() const { return history_ && history_->needs_rebuild; }

HistoryResult<ChronicleWorkerState::ManuscriptHistory*> ChronicleWorkerState::open_manuscript_history(
    const std::filesystem::path& folder) {
  const std::filesystem::path key = folder_key(folder);
  // A hit returns the cache even when it is flagged for rebuild; acting on the flag is left to the
  // callers.
  if (history_ && history_->folder == key) return history_.get();

  // `history_` is untouched until all steps that can return an error are done, so a failed opening
  // keeps the earlier manuscript cached.
  auto backend = environment_.opener(history_repository_path(key));
  if (!backend) return std::unexpected(backend.error());
  const std::optional<std::string> head = (*backend)->head_revision();
  const std::optional<DeletionsIndex> index = load_deletions_index(key);

  std::vector<LostPassage> lost;
  bool caught_up = false;
  if (index && head) {
    auto revisions = (*backend)->list_revisions();
    if (!revisions) return std::unexpected(revisions.error());
    const auto found = std::find_if(revisions->begin(), revisions->end(),
                                    [&](const Revision& revision) { return revision.id == index->head; });
    // With revisions A, B, C, D and an index saved at B, `found` is at 1 and the steps B to C and
    // C to D are added to the index's list. An index head that is not among the revisions leads to
    // a full rebuild.
    if (found != revisions->end()) {
      lost = index->lost;
      auto extracted =
          extract_steps(**backend, *revisions, static_cast<std::size_t>(found - revisions->begin()), lost);
      if (!extracted) return std::unexpected(extracted.error());
      caught_up = true;
    }
  }
  if (!caught_up) {
    auto rebuilt = rebuild_lost_passages(**backend);
    if (!rebuilt) return std::unexpected(rebuilt.error());
    lost = std::move(*rebuilt);
  }
  if (head) save_deletions_index(key, *head, lost);

  // The old manuscript's repository closes before the new state replaces it.
  history_.reset();
  history_ = std::make_unique<ManuscriptHistory>(ManuscriptHistory{key, std::move(lost), std::move(*backend), false});
  // The pointer is borrowed from `history_` and dies when another folder is opened.
  return history_.get();
}

HistoryResult<std::vector<LostPassage>> ChronicleWorkerState::answer_lost_passages(const std::filesystem::path& folder) {
  auto opened = open_manuscript_history(folder);
  if (!opened) return std::unexpected(opened.error());
  ManuscriptHistory& history = **opened;
  if (history.needs_rebuild) {
    auto rebuilt = rebuild_lost_passages(*history.backend);
    if (!rebuilt) return std::unexpected(rebuilt.error());
    // The list and the flag change only after the rebuild succeeded, so a failed one is tried
    // again on the next request.
    history.lost = std::move(*rebuilt);
    history.needs_rebuild = false;
    if (const std::optional<std::string> head = history.backend->head_revision()) {
      save_deletions_index(history.folder, *head, history.lost);
    }
  }
  return history.lost;
}

ChronicleReply ChronicleWorkerState::process_snapshot(const command::Snapshot& snapshot) {
  auto opened = open_manuscript_history(snapshot.folder);
  if (!opened) return reply::Failed{opened.error()};
  ManuscriptHistory& history = **opened;
  HistoryBackend& backend = *history.backend;
  // Read before the commit moves the head: it is both the source of kept entries and the older
  // side of the diff.
  const std::optional<std::string> previous_head = backend.head_revision();

  auto files = snapshot_file_set([&] { return backend.entries_at(previous_head.value_or(std::string())); },
                                 environment_.lister(history.folder), snapshot.path, snapshot.text);
  if (!files) return reply::Failed{files.error()};

  // One clock reading dates both the commit and its lost passages.
  const std::chrono::system_clock::time_point now = environment_.wall_now();
  auto head = backend.commit_snapshot(*files, SNAPSHOT_MESSAGE, history_signature(now));
  if (!head) return reply::Failed{head.error()};

  std::vector<LostPassage> found;
  // A first commit has no older side, so it reports no lost passages.
  if (previous_head) {
    auto hunks = backend.deleted_hunks(*previous_head, *head);
    // The text is fetched only when the hunks were read; otherwise it carries their error.
    HistoryResult<std::string> text =
        hunks ? backend.manuscript_text_at(*head) : HistoryResult<std::string>(std::unexpected(hunks.error()));
    if (hunks && text) {
      found = extract_lost_passages(history.lost, *hunks, *text, *head, now);
      // A list that missed a step is not written as complete at the new
      // head: the file keeps its older head, from which the next opening
      // catches up, until the rebuild writes it whole.
      if (!history.needs_rebuild) save_deletions_index(history.folder, *head, history.lost);
    } else {
      log_->warn("chronicle: deletions diff failed at commit; index marked for rebuild: Some({})",
                 debug_form(hunks ? text.error() : hunks.error()));
      // The commit stands, so the reply is still `SnapshotTaken`, with no passages. If the step B
      // to C fails and C to D works, the list gains the passages of D while the file stays at B.
      history.needs_rebuild = true;
    }
  }
  return reply::SnapshotTaken{std::move(found), snapshot.request};
}

}  // namespace tessary::chronicle
