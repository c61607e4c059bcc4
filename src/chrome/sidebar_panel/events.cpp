/*
 * Translates the sidebar page's messages into events for the shell and holds them until it asks.
 * Goal edits take another way, into the pending slots of goal_edits. Reorders and scene toggles
 * carry the epoch of the outline they were made on and count only while that outline is current.
 * The event queue and the activation slot belong to one thread, and taking from either empties it.
 */
#include "chrome/sidebar_panel/events.h"

#include <type_traits>

#include "chrome/sidebar_panel/goal_edits.h"
#include "chrome/sidebar_panel/log_target.h"
#include "core/log.h"

namespace tessary::chrome::sidebar_panel {

namespace {

// The UI thread's queue and activation slot; the page's handler and the
// window run on that thread too.
thread_local std::vector<SidebarEvent> EVENTS;
// Empty means no change since the last take, which is not the same as false, a loss of activation.
thread_local std::optional<bool> ACTIVATION;

// Indices from an older outline could point at another file or scene after a rebuild. A message
// with epoch 4 is dropped once the current epoch is 5.
bool current(std::uint64_t epoch, std::string_view what) {
  const std::uint64_t now = current_outline_epoch();
  if (epoch == now) return true;
  log::get(LOG_TARGET)->debug("dropping stale sidebar {} (epoch {} != {})", what, epoch, now);
  return false;
}

}  // namespace

std::optional<SidebarEvent> sidebar_event_from_ipc(const webview::IpcMessage& message,
                                                   const std::optional<std::filesystem::path>& manuscript_config) {
  return std::visit(
      [&](const auto& m) -> std::optional<SidebarEvent> {
        using M = std::decay_t<decltype(m)>;
        namespace ipc = webview::ipc;
        if constexpr (std::is_same_v<M, ipc::DailyGoalChanged>) {
          if (manuscript_config) set_pending_daily_goal(*manuscript_config, m.value);
        } else if constexpr (std::is_same_v<M, ipc::WordTargetChanged>) {
          if (manuscript_config) set_pending_word_target(*manuscript_config, m.value);
        } else if constexpr (std::is_same_v<M, ipc::DeadlineChanged>) {
          if (manuscript_config) set_pending_deadline(*manuscript_config, m.value);
        } else if constexpr (std::is_same_v<M, ipc::SidebarSelectPane>) {
          // A pane name other than these two falls through and gives no event.
          if (m.pane == "structure") return sidebar_event::SelectPane{SidebarPane::Structure};
          if (m.pane == "goals") return sidebar_event::SelectPane{SidebarPane::Goals};
        } else if constexpr (std::is_same_v<M, ipc::SidebarGoto>) {
          return sidebar_event::Goto{m.file, m.index};
        } else if constexpr (std::is_same_v<M, ipc::SidebarOpenFile>) {
          return sidebar_event::OpenFile{m.file};
        } else if constexpr (std::is_same_v<M, ipc::SidebarReorder>) {
          if (current(m.epoch, "reorder")) return sidebar_event::Reorder{m.from_file, m.from, m.to_file, m.to};
        } else if constexpr (std::is_same_v<M, ipc::SidebarReorderFile>) {
          if (current(m.epoch, "file reorder")) return sidebar_event::ReorderFile{m.from, m.to};
        } else if constexpr (std::is_same_v<M, ipc::SidebarToggleScenes>) {
          if (current(m.epoch, "toggle")) return sidebar_event::ToggleScenes{m.file, m.show};
        } else if constexpr (std::is_same_v<M, ipc::Close>) {
          return sidebar_event::Close{};
        }
        // Reached by goal edits, stale or unknown requests, and message types without a branch
        // above.
        return std::nullopt;
      },
      message);
}

void push_sidebar_event(SidebarEvent event) { EVENTS.push_back(std::move(event)); }

// Leaves an empty queue behind, so an event pushed while this batch is being applied waits for the
// next take.
std::vector<SidebarEvent> take_sidebar_events() { return std::exchange(EVENTS, {}); }

// A newer change overwrites the older one: true and then false before a take reports only false.
void note_sidebar_activation(bool active) { ACTIVATION = active; }

std::optional<bool> take_sidebar_activation() { return std::exchange(ACTIVATION, std::nullopt); }

}  // namespace tessary::chrome::sidebar_panel
