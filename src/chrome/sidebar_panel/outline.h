#pragma once
// The structure pane's outline as the page receives it: the documents in
// display order with their scenes, written as one compact JSON array inside
// the `outlineUpdate` command. Every outline carries the next value of a
// process-wide epoch; a reorder or toggle the page sends back must carry the
// current value, so a move made against an outline that has since been
// replaced is never applied to the wrong rows.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tessary::chrome::sidebar_panel {

struct OutlineScene {
  // May be empty.
  std::string label;
  // False for a pinned chapter header, which stays where it is.
  bool draggable = true;
  bool operator==(const OutlineScene&) const = default;
};

struct OutlineFile {
  // Empty for the untitled open document.
  std::filesystem::path path;
  std::string name;
  std::vector<OutlineScene> scenes;
  bool show_scenes = true;
  // False for a document that has no file yet.
  bool reorderable = true;
  bool operator==(const OutlineFile&) const = default;
};

// The pane's page: which pane is shown.
enum class SidebarPane : std::uint8_t { Goals = 0, Structure = 1 };

// Takes the next epoch (the first call gives 1).
std::uint64_t next_outline_epoch();
// The epoch of the outline pushed last; 0 before the first.
std::uint64_t current_outline_epoch();

// The JSON objects of the documents (fileId, name, reorderable, scenes,
// showScenes) and of one document's scenes (draggable, label).
nlohmann::json outline_scenes_json(const std::vector<OutlineScene>& scenes);
nlohmann::json outline_files_json(const std::vector<OutlineFile>& files);
// The compact array text; "[]" when it cannot be written.
std::string outline_files_text(const std::vector<OutlineFile>& files);

// "__tessary_dispatch({type:'outlineUpdate',epoch:N,files:[...]})" with the
// next epoch.
std::string outline_update_script(const std::vector<OutlineFile>& files);
// "__tessary_dispatch({type:'selectPane',pane:'goals'})" (or 'structure').
std::string select_pane_script(SidebarPane pane);
// Asks the page to report `ready` after its next painted frame.
inline constexpr std::string_view SIGNAL_READY_SCRIPT = "__tessarySignalReady()";

}  // namespace tessary::chrome::sidebar_panel
