#pragma once
// What the structure pane of the sidebar asks of the shell: jumping to a
// scene, opening a document, moving a scene within a document or into
// another, reordering the manuscript's documents and showing or hiding a
// document's scenes. Moves that change files other than the open one are
// written at once and recorded on the manuscript timeline, so that Undo and
// Redo can take them back.
//
// A move never loses a scene and never leaves half of itself behind: the
// files are written one after the other, and when the second write fails
// the first file gets its old bytes back and nothing is recorded. Undo and
// Redo write nothing over a file that has changed since the move.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "document/document.h"
#include "document/scene_detection.h"
#include "editor/manuscript_undo.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// Whether the outline entry is the open document: the entry without a path
// is, an entry with one is when the open document is that saved file.
bool is_current_file(const App& app, std::size_t file);

// A document file read as Markdown (CR LF made LF); none when unreadable.
std::optional<document::Document> load_markdown_document(const std::filesystem::path& path);
document::Document clone_structure_document(const document::ParsedDocument& slice);
// The first byte of scene min(index, count - 1) of the slice.
std::uint64_t detect_scenes_for(const document::ParsedDocument& slice, std::size_t index,
                                 const document::SceneDetection& detection);

void goto_scene(App& app, std::size_t file, std::size_t index, EventLoop& loop);
void open_outline_file(App& app, std::size_t file, EventLoop& loop);
// Moves scene `from` of one outline entry before scene `to` of another (or
// the same) entry.
void reorder_scene(App& app, std::size_t from_file, std::size_t from, std::size_t to_file, std::size_t to);
// Puts document `from` just before document `to` in the manuscript order
// (at the end when `to` names none).
void reorder_file(App& app, std::size_t from, std::size_t to);
void toggle_scenes(App& app, std::size_t file, bool show);

// Writes a document a move changed; false (and a warning) when it failed.
bool write_structural_move(App& app, const std::filesystem::path& path, std::string_view markdown);

// Takes a recorded cross-file move back (or does it again). Every file must
// still hold what the move left in it (what the undo left, for a redo);
// otherwise nothing is written, the step leaves the timeline and the writer
// is told which file changed.
void undo_structural_move(App& app, const std::vector<editor::FileEdit>& edits, bool redo);

// The outline, the word counts, the title and the history after a move.
void refresh_after_structural_move(App& app);
// The same after a move within the open document, which is laid out again.
void refresh_after_document_edit(App& app);
// The outline is rebuilt and handed to the sidebar.
void rebuild_outline(App& app);

}  // namespace tessary::chrome::shell
