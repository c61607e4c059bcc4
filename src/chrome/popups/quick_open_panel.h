#pragma once
// The quick open popup: the documents of the open document's folder in a
// list the writer narrows by typing; the chosen path waits for the shell.

#include <filesystem>
#include <optional>
#include <string_view>

#include "chrome/popups/overlay_popup.h"
#include "chrome/popups/pages.h"
#include "chrome/popups/quick_open_model.h"
#include "chrome/webview/ipc_message.h"

namespace tessary::chrome::popups {

class QuickOpenPanel {
 public:
  QuickOpenPanel(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock, QuickOpenTexts texts);

  // Opens the popup over the folder's documents, or brings back the open
  // one with its list and query. A folder without documents opens nothing.
  void open(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& current);
  // The page's messages; other panels' kinds are ignored.
  void handle(const webview::IpcMessage& message);
  // The path of the last accept, once.
  std::optional<std::filesystem::path> take_pending();

  bool is_open() const { return popup_.exists(); }
  const std::optional<QuickOpenState>& state() const { return state_; }
  FadePhase phase() const { return popup_.phase(); }

 private:
  void push_results();

  platform::PanelSystem& system_;
  QuickOpenTexts texts_;
  OverlayPopup popup_;
  std::optional<QuickOpenState> state_;
  std::optional<std::filesystem::path> pending_;
};

}  // namespace tessary::chrome::popups
