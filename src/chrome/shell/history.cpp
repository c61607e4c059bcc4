/*
 * Feeds the snapshot service held in app.chronicle with the open document's edits and text. Edits
 * are marked as they happen; once per turn the service's replies are applied before a due snapshot
 * is sent, and history_wakeup gives the event loop the matching deadline. The paths that send text
 * first ask manuscript_document for the file and its folder, and send nothing without them.
 * Without a service, every function but start_history does nothing.
 */
#include "chrome/shell/history.h"

#include <algorithm>

#include "chrome/shell/app.h"
#include "chrome/shell/popups.h"
#include "chrome/shell/wakeup.h"
#include "chronicle/state.h"
#include "core/log.h"
#include "manuscript/manuscript.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view SHELL_TARGET = "tessary::chrome::shell";

// The open document's file and its manuscript folder, when its folder is
// one (a check of the file system: only when something is to be sent).
struct ManuscriptDocument {
  std::filesystem::path folder;
  std::filesystem::path path;
};
// Only the direct parent folder counts: for /book/part/a.md it is /book/part that must be a
// manuscript, not /book. A result also means app.editor is set, which the callers rely on when
// they read its text.
std::optional<ManuscriptDocument> manuscript_document(const App& app) {
  const std::optional<std::filesystem::path> path = app.document_path.file_path();
  if (!path || !app.editor) return std::nullopt;
  std::filesystem::path folder = path->parent_path();
  if (folder.empty() || !manuscript::is_manuscript(folder)) return std::nullopt;
  return ManuscriptDocument{std::move(folder), *path};
}

}  // namespace

void start_history(App& app) {
  if (!app.services.start_history || app.chronicle) return;
  app.chronicle = app.services.start_history();
}

void note_history_edit(App& app) {
  if (app.chronicle && app.chronicle->enabled()) app.chronicle->note_edit(app.now());
}

void history_step(App& app) {
  if (!app.chronicle) return;
  const SteadyInstant now = app.now();
  app.chronicle->drain_chronicle_replies(now);
  open_recover_when_listed(app);
  if (!app.manuscript_config || !app.chronicle->snapshot_due(now)) return;
  const std::optional<ManuscriptDocument> document = manuscript_document(app);
  if (!document) return;
  // The text goes in as a callable, so the Markdown is built only if auto_snapshot_turn asks for
  // it.
  chronicle::auto_snapshot_turn(*app.chronicle, now, document->folder, document->path,
                                [&] { return app.editor->to_markdown(); });
}

std::optional<std::chrono::steady_clock::duration> history_wakeup(const App& app, SteadyInstant now) {
  // A document outside a manuscript is never snapshotted: its edits must
  // not keep the loop polling.
  if (!app.chronicle || !app.manuscript_config) return std::nullopt;
  const chronicle::ChronicleState& state = *app.chronicle;
  if (!state.enabled() || state.pending()) return std::nullopt;
  const std::optional<SteadyInstant> due =
      next_snapshot_deadline(state.last_snapshot(), state.dirty_since(), state.last_edit());
  if (!due) return std::nullopt;
  // A deadline already past gives a negative wait, for example -3 s. POLL_TICK is the floor, so
  // the loop still sleeps between turns instead of spinning.
  return std::max<std::chrono::steady_clock::duration>(*due - now, POLL_TICK);
}

void request_history_snapshot(App& app) {
  if (!app.chronicle || !app.chronicle->enabled()) return;
  const std::optional<ManuscriptDocument> document = manuscript_document(app);
  if (!document) return;
  app.chronicle->request_snapshot(app.editor->to_markdown(), document->folder, document->path);
}

// Has to run before stop_history, while the worker that takes the snapshot is still there.
void snapshot_before_close(App& app) {
  if (!app.chronicle || !app.chronicle->enabled()) return;
  const std::optional<ManuscriptDocument> document = manuscript_document(app);
  if (!document) return;
  app.chronicle->snapshot_and_wait(app.now(), app.editor->to_markdown(), document->folder, document->path);
}

void log_history_counts(const App& app) {
  if (!app.chronicle) return;
  const std::size_t set_aside = app.chronicle->new_lost().size();
  const std::uint64_t recovered = app.chronicle->recovered();
  if (set_aside != 0 || recovered != 0) {
    log::get(SHELL_TARGET)->info("session reflection: {} passage(s) set aside, {} recovered", set_aside, recovered);
  }
}

void stop_history(App& app) {
  // The stopped service stays in app.chronicle, so a later start_history returns early and starts
  // no second one.
  if (app.chronicle) app.chronicle->shutdown_chronicle();
}

}  // namespace tessary::chrome::shell
