/*
 * Connects the quick open page to its ranked list. Opening builds the state and gives the page its
 * first rows; from then on the page's messages change the state, and the query, move and select
 * messages are answered with the whole list. An accepted path is kept apart from the state, so it
 * is still there for `take_pending` once the popup has gone.
 */
#include "chrome/popups/quick_open_panel.h"

#include "chrome/webview/geometry.h"
#include "manuscript/manuscript.h"

namespace tessary::chrome::popups {

QuickOpenPanel::QuickOpenPanel(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock,
                               QuickOpenTexts texts)
    : system_(system), texts_(texts), popup_(hosts, system, clock) {}

void QuickOpenPanel::open(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& current) {
  if (popup_.exists()) {
    popup_.bring_back();
    return;
  }
  // Placement needs the owner's rectangle, so without one the call ends before the folder is read.
  const std::optional<platform::PhysicalRect> owner = system_.owner_rect();
  if (!owner) return;
  std::vector<QuickOpenCandidate> candidates;
  for (const std::filesystem::path& path : manuscript::folder_documents(folder)) {
    candidates.push_back(quick_open_candidate(path, current));
  }
  if (candidates.empty()) return;
  // Set before the placement and the page are made, since both read from it.
  state_ = QuickOpenState::over(std::move(candidates));
  const OverlayPlacement placement =
      overlay_placement(QUICK_OPEN_METRICS, state_->candidates.size(), *owner, webview::PANEL_DPI);
  std::string html = quick_open_page(texts_, state_->items_json());
  // Both callbacks capture `this`, so the panel must stay at its address while the popup can call
  // them. The second one drops the list.
  const bool opened = popup_.open(
      "TessaryQuickOpenPanel", placement, std::move(html),
      webview::ipc_handler([this](webview::IpcMessage message) { handle(message); }), [this] { state_.reset(); });
  // Without this, `state()` would go on showing a list for a popup that never opened.
  if (!opened) state_.reset();
}

void QuickOpenPanel::handle(const webview::IpcMessage& message) {
  namespace ipc = webview::ipc;
  if (const auto* query = std::get_if<ipc::QuickOpenQuery>(&message)) {
    if (state_) state_->filter(query->query);
    push_results();
  } else if (const auto* move = std::get_if<ipc::QuickOpenMove>(&message)) {
    if (state_) state_->list.move(move->delta);
    push_results();
  } else if (const auto* select = std::get_if<ipc::QuickOpenSelect>(&message)) {
    if (state_) state_->list.select(select->index);
    push_results();
  } else if (std::holds_alternative<ipc::QuickOpenAccept>(message)) {
    if (state_) {
      // Taken before the dismissal, because the callback given to the popup clears `state_`. If no
      // row is chosen, a path already waiting stays.
      if (std::optional<std::filesystem::path> path = state_->accepted()) pending_ = std::move(path);
    }
    popup_.dismiss();
  } else if (std::holds_alternative<ipc::QuickOpenDismiss>(message)) {
    popup_.dismiss();
  }
}

void QuickOpenPanel::push_results() {
  // With no state left, the page gets an empty list.
  popup_.run_script(state_ ? state_->results() : results_script("[]", 0));
}

std::optional<std::filesystem::path> QuickOpenPanel::take_pending() { return std::exchange(pending_, std::nullopt); }

}  // namespace tessary::chrome::popups
