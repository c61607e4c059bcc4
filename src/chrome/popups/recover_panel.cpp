/*
 * Runs the recover popup between its page and its list of passages. Opening builds the rows and
 * the page from one state; query, move and select messages then update that state and send the
 * rows back. Accepting sets the full passage aside before the popup is dismissed, and
 * `take_pending` hands it out afterwards.
 */
#include "chrome/popups/recover_panel.h"

#include "chrome/popups/pages.h"
#include "chrome/webview/geometry.h"

namespace tessary::chrome::popups {

RecoverPanel::RecoverPanel(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock)
    : system_(system), popup_(hosts, system, clock) {}

void RecoverPanel::open(const std::vector<chronicle::LostPassage>& passages) {
  if (popup_.exists()) {
    popup_.bring_back();
    return;
  }
  // Tested after the check for an open popup, so that one comes back even when the new list is
  // empty.
  if (passages.empty()) return;
  const std::optional<platform::PhysicalRect> owner = system_.owner_rect();
  if (!owner) return;
  state_ = RecoverState::over(passages);
  const OverlayPlacement placement =
      overlay_placement(RECOVER_METRICS, state_->items.size(), *owner, webview::PANEL_DPI);
  std::string html = recover_page(state_->rows_json());
  // The callbacks hold `this`, so the panel must not move while the popup can call them.
  const bool opened = popup_.open(
      "TessaryRecoverPanel", placement, std::move(html),
      webview::ipc_handler([this](webview::IpcMessage message) { handle(message); }), [this] { state_.reset(); });
  if (!opened) state_.reset();
}

void RecoverPanel::handle(const webview::IpcMessage& message) {
  namespace ipc = webview::ipc;
  if (const auto* query = std::get_if<ipc::RecoverQuery>(&message)) {
    if (state_) state_->filter(query->query);
    push_results();
  } else if (const auto* move = std::get_if<ipc::RecoverMove>(&message)) {
    if (state_) state_->list.move(move->delta);
    push_results();
  } else if (const auto* select = std::get_if<ipc::RecoverSelect>(&message)) {
    if (state_) state_->list.select(select->index);
    push_results();
  } else if (std::holds_alternative<ipc::RecoverAccept>(message)) {
    if (state_) {
      // Must come before the dismissal, as the callback given to the popup discards the items the
      // text is copied from.
      if (std::optional<std::string> text = state_->accepted()) pending_ = std::move(text);
    }
    popup_.dismiss();
  } else if (std::holds_alternative<ipc::RecoverDismiss>(message)) {
    popup_.dismiss();
  }
}

void RecoverPanel::push_results() { popup_.run_script(state_ ? state_->results() : results_script("[]", 0)); }

// The exchange empties `pending_`, so a second call returns none until the next accept.
std::optional<std::string> RecoverPanel::take_pending() { return std::exchange(pending_, std::nullopt); }

}  // namespace tessary::chrome::popups
