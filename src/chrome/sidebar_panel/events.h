#pragma once
// What the sidebar page asks of the program, as the shell applies it once
// per turn. File numbers index the outline last built; the page's own
// `ready` is the window's business and never becomes an event.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "chrome/sidebar_panel/outline.h"
#include "chrome/webview/ipc_message.h"

namespace tessary::chrome::sidebar_panel {

namespace sidebar_event {

struct SelectPane {
  SidebarPane pane = SidebarPane::Goals;
  bool operator==(const SelectPane&) const = default;
};
struct Goto {
  std::size_t file = 0;
  std::size_t index = 0;
  bool operator==(const Goto&) const = default;
};
struct OpenFile {
  std::size_t file = 0;
  bool operator==(const OpenFile&) const = default;
};
struct Reorder {
  std::size_t from_file = 0;
  std::size_t from = 0;
  std::size_t to_file = 0;
  std::size_t to = 0;
  bool operator==(const Reorder&) const = default;
};
struct ReorderFile {
  std::size_t from = 0;
  std::size_t to = 0;
  bool operator==(const ReorderFile&) const = default;
};
struct ToggleScenes {
  std::size_t file = 0;
  bool show = false;
  bool operator==(const ToggleScenes&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};

}  // namespace sidebar_event

using SidebarEvent =
    std::variant<sidebar_event::SelectPane, sidebar_event::Goto, sidebar_event::OpenFile, sidebar_event::Reorder,
                 sidebar_event::ReorderFile, sidebar_event::ToggleScenes, sidebar_event::Close>;

// The event a message gives. A goal edit becomes a pending edit for the
// manuscript.toml at `manuscript_config` (dropped without one) and gives no
// event; a reorder or toggle against an outline that is no longer the
// current one is dropped with a debug line.
std::optional<SidebarEvent> sidebar_event_from_ipc(const webview::IpcMessage& message,
                                                   const std::optional<std::filesystem::path>& manuscript_config);

// The queue the page's messages fill and the shell takes whole each turn.
void push_sidebar_event(SidebarEvent event);
std::vector<SidebarEvent> take_sidebar_events();

// The sidebar window's activation changes, the last one kept until taken.
void note_sidebar_activation(bool active);
std::optional<bool> take_sidebar_activation();

}  // namespace tessary::chrome::sidebar_panel
