#pragma once
// The panel hosts: modal panels (About, Reflection), single-instance dialogs
// (Preferences, Export manuscript) and overlay popups, each a panel window
// with its web view. The hosts keep the records and the slots; a panel's
// handler finds its window through its slot (`active_modal`, `dialog`), never
// through a pointer kept from the build.
//
// Building a view is not synchronous: the view is made at once and its page
// loads later. A view that cannot be made, a load that fails and a web
// process that ends all count as a failed build: one error line, the window
// destroyed, its close action run, the owner free again.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chrome/webview/ipc_message.h"
#include "platform/shell/panel_window.h"

namespace tessary::chrome::webview {

using PanelId = std::uint64_t;

// The dialogs' slots.
enum class DialogSlot : std::uint8_t {
  PREFS_WINDOW,
  EXPORT_WINDOW,
};

// What a host window is: its class name (for log lines and tests), its
// caption and its logical client size.
struct HostSpec {
  std::string class_name;
  std::string title;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The page's background, "#rrggbb" (the theme's surface).
  std::string background = "#ffffff";
};

// Receives each text the page posts.
using MessageHandler = std::function<void(std::string_view)>;

// A handler that parses each text and hands on only messages; a refused text
// gives one debug line and nothing else.
MessageHandler ipc_handler(std::function<void(IpcMessage)> on_message);

// An overlay popup as its panel asks for it.
struct OverlaySpec {
  std::string class_name;
  // Client rectangle, logical px.
  platform::PhysicalRect rect;
  bool focusable = true;
  std::string background = "#ffffff";
};

struct OverlayCallbacks {
  MessageHandler message;
  std::function<void(bool)> activation;
  std::function<void()> close_requested;
  // The window is gone (destroyed or its build failed).
  std::function<void()> destroyed;
};

class PanelHosts {
 public:
  explicit PanelHosts(platform::PanelSystem& system);
  ~PanelHosts();
  PanelHosts(const PanelHosts&) = delete;
  PanelHosts& operator=(const PanelHosts&) = delete;

  // Opens a modal panel: the owner takes no input until the panel's window
  // is destroyed; then the owner is presented again and `on_close` runs
  // once. The panel takes ACTIVE_MODAL. False when no window could be made
  // (one error line; `on_close` does not run).
  bool show_modal_webview(const HostSpec& spec, std::string html, MessageHandler handler,
                          std::function<void()> on_close);

  // Opens a single-instance dialog, or presents the open one (then
  // `build_page` is not called). `build_page` gives the page, or none when
  // it cannot be made. True when a dialog is shown or was open already.
  bool show_dialog_webview(DialogSlot slot, const HostSpec& spec, const std::function<std::optional<std::string>()>& build_page,
                           MessageHandler handler);

  // An overlay popup, made hidden; its panel shows, fades and destroys it.
  std::optional<PanelId> build_overlay_webview(const OverlaySpec& spec, std::string html, OverlayCallbacks callbacks);

  // ACTIVE_MODAL: the modal panel shown last, while its window exists.
  std::optional<PanelId> active_modal() const;
  // PREFS_WINDOW, EXPORT_WINDOW.
  std::optional<PanelId> dialog(DialogSlot slot) const;
  // A panel's window while it exists.
  platform::PanelWindow* window(PanelId id) const;

  // Gives a dialog-frame panel a new client size, logical px kept between 1
  // and 32767; its top-left corner stays.
  void resize_panel(PanelId id, std::int32_t width, std::int32_t height);
  // Closes a panel as its close button would.
  void close_panel(PanelId id);
  // Runs a script in a panel's page (queued until its page has loaded).
  void run_script(PanelId id, std::string script);

 private:
  enum class HostKind : std::uint8_t { Modal, Dialog, Overlay };
  struct Record {
    HostKind kind = HostKind::Modal;
    std::string class_name;
    std::unique_ptr<platform::PanelWindow> window;
    std::function<void()> on_close;
    std::optional<DialogSlot> slot;
  };

  platform::PanelCallbacks callbacks_for(PanelId id, MessageHandler handler);
  void window_destroyed(PanelId id);
  void build_failed(PanelId id, std::string_view error);
  std::optional<platform::PhysicalRect> dialog_client_rect(const HostSpec& spec) const;
  void drop_retired();
  template <class Function>
  auto guarded(Function function);

  platform::PanelSystem& system_;
  PanelId next_id_ = 1;
  std::map<PanelId, Record> records_;
  // Windows already destroyed, dropped at the next call: a window's object
  // is never deleted inside its own callback.
  std::vector<std::unique_ptr<platform::PanelWindow>> retired_;
  std::size_t callback_depth_ = 0;
  std::optional<PanelId> active_modal_;
  std::optional<PanelId> prefs_window_;
  std::optional<PanelId> export_window_;
};

}  // namespace tessary::chrome::webview
