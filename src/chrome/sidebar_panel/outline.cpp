/*
 * Turns the outline's documents and scenes into JSON and wraps it in the script commands the page
 * dispatches. outline_update_script takes a fresh epoch first, then writes the list through
 * outline_files_text, which builds the JSON tree and hands it to page_json for repair and
 * escaping. The epoch counter is the only state here, and it is shared by the whole process.
 */
#include "chrome/sidebar_panel/outline.h"

#include <atomic>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "chrome/webview/escape.h"

namespace tessary::chrome::sidebar_panel {

namespace {

std::atomic<std::uint64_t> OUTLINE_EPOCH{0};

}  // namespace

// fetch_add returns the value before the addition, so 1 is added again: the first call stores 1
// and returns 1.
std::uint64_t next_outline_epoch() { return OUTLINE_EPOCH.fetch_add(1) + 1; }

std::uint64_t current_outline_epoch() { return OUTLINE_EPOCH.load(); }

nlohmann::json outline_scenes_json(const std::vector<OutlineScene>& scenes) {
  nlohmann::json list = nlohmann::json::array();
  for (const OutlineScene& scene : scenes) {
    nlohmann::json object = nlohmann::json::object();
    object["draggable"] = scene.draggable;
    object["label"] = scene.label;
    list.push_back(std::move(object));
  }
  return list;
}

nlohmann::json outline_files_json(const std::vector<OutlineFile>& files) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t id = 0; id < files.size(); ++id) {
    const OutlineFile& file = files[id];
    nlohmann::json object = nlohmann::json::object();
    // The id is the position in this list, so it means something only together with the epoch sent
    // with the same list.
    object["fileId"] = id;
    object["name"] = file.name;
    object["reorderable"] = file.reorderable;
    object["scenes"] = outline_scenes_json(file.scenes);
    object["showScenes"] = file.show_scenes;
    list.push_back(std::move(object));
  }
  return list;
}

std::string outline_files_text(const std::vector<OutlineFile>& files) {
  // Names and labels come from files and documents: invalid UTF-8 becomes
  // U+FFFD there instead of failing the whole list, and the text is safe
  // inside a script element as it is.
  try {
    return webview::page_json(outline_files_json(files));
  } catch (const std::exception&) {
    // An empty array keeps the surrounding command valid script.
    return "[]";
  }
}

std::string outline_update_script(const std::vector<OutlineFile>& files) {
  const std::uint64_t epoch = next_outline_epoch();
  // Doubled braces are fmt's escape for single ones: epoch 3 with no files gives
  // {type:'outlineUpdate',epoch:3,files:[]} as the argument.
  return fmt::format("__tessary_dispatch({{type:'outlineUpdate',epoch:{},files:{}}})", epoch,
                     outline_files_text(files));
}

std::string select_pane_script(SidebarPane pane) {
  return fmt::format("__tessary_dispatch({{type:'selectPane',pane:'{}'}})",
                     pane == SidebarPane::Goals ? "goals" : "structure");
}

}  // namespace tessary::chrome::sidebar_panel
