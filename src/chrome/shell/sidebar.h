#pragma once
// The shell's side of the sidebar: opening and closing it with the text
// column moving aside, remembering its state in settings.toml, the outline
// of the manuscript's documents and scenes, and the statistics of the goals
// pane.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "chrome/shell/sidebar_state.h"
#include "chrome/sidebar_panel/goals.h"
#include "chrome/sidebar_panel/outline.h"
#include "document/scene_detection.h"
#include "manuscript/manuscript.h"
#include "neuro/neuro.h"

namespace tessary::editor {
class Editor;
}

namespace tessary::chrome::shell {

struct App;
using sidebar_panel::SidebarPane;

void show_sidebar(App& app, SidebarPane pane, bool animate);
void hide_sidebar(App& app);

// The outline of the open document's manuscript (or of the document alone);
// refills `outline_files`.
std::vector<sidebar_panel::OutlineFile> build_sidebar_outline(App& app);
std::vector<sidebar_panel::OutlineFile> build_structure_model(
    StructureCache& cache, const manuscript::Manuscript& manuscript,
    const std::optional<std::filesystem::path>& open_document,
    const std::vector<sidebar_panel::OutlineScene>& open_scenes, const document::SceneDetection& detection);
// One closed document's scenes; none when it cannot be read.
std::vector<sidebar_panel::OutlineScene> structure_entry_for_file(StructureCache& cache,
                                                                  const std::filesystem::path& path,
                                                                  const document::SceneDetection& detection);
// Rebuilt and pushed: the outline built, handed to the page, no longer stale.
void push_outline(App& app);

using WordTotals = std::array<std::uint32_t, 2>;
// The goals pane's values for a newly built page; counts the whole
// manuscript unless `totals` are given.
sidebar_panel::GoalsPaneState sidebar_stats(const neuro::NeuroState& neuro, const editor::Editor& editor,
                                            const std::optional<std::filesystem::path>& document,
                                            const std::optional<WordTotals>& totals);
sidebar_panel::SidebarStats session_stats(const neuro::NeuroState& neuro, const editor::Editor& editor,
                                          std::uint32_t word_target, const WordTotals& totals);
// Characters (Unicode scalar values) of the open document, counted over the
// text's chunks.
std::uint64_t document_characters(const editor::Editor& editor);
// Pushes fresh statistics into an open goals pane.
void push_goals(App& app);

// Places the open sidebar over the main window's drawing area again.
void position_sidebar(App& app);

// The open document's manuscript.toml changed (or it left or joined one).
void set_manuscript_config(App& app, std::optional<std::filesystem::path> config);
// When the goals pane of an existing sidebar was built for another
// manuscript or another saved state of the document, the page is built
// again.
void refresh_sidebar_page(App& app);
// After the deferred manuscript refresh: an open sidebar on a manuscript's
// document is shown again on its pane.
void refresh_sidebar_after_manuscript_refresh(App& app);

// The page's tab switch: the new pane's content pushed and remembered.
void select_sidebar_pane(App& app, SidebarPane pane);

// The rhythm step's part: fresh figures for an open goals pane after a word
// refresh or a goal edit, and the outline rebuilt once typing has paused
// for half a second.
void sidebar_upkeep(App& app, bool words_counted);

// Fills the sidebar's steps of the turn and its collaborators in the hooks.
void install_sidebar(App& app);
// The window set-up: opens the sidebar on its saved pane when settings.toml
// says it was open.
void restore_saved_sidebar(App& app);

}  // namespace tessary::chrome::shell
