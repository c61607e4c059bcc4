#pragma once
// The recover popup: the passages history set aside, newest first, narrowed
// by typing; the chosen passage waits for the shell to insert it.

#include <optional>
#include <string>
#include <vector>

#include "chrome/popups/overlay_popup.h"
#include "chrome/popups/recover_model.h"
#include "chrome/webview/ipc_message.h"

namespace tessary::chrome::popups {

class RecoverPanel {
 public:
  RecoverPanel(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock);

  // Opens the popup over the passages, or brings back the open one with its
  // own list and query (the new passages are dropped). No passages: nothing.
  void open(const std::vector<chronicle::LostPassage>& passages);
  void handle(const webview::IpcMessage& message);
  std::optional<std::string> take_pending();

  bool is_open() const { return popup_.exists(); }
  const std::optional<RecoverState>& state() const { return state_; }

 private:
  void push_results();

  platform::PanelSystem& system_;
  OverlayPopup popup_;
  std::optional<RecoverState> state_;
  std::optional<std::string> pending_;
};

}  // namespace tessary::chrome::popups
