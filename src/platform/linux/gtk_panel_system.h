#pragma once
// Panel windows on GTK with WebKit views. One ephemeral web context for all
// panels (they write nothing into the writer's home), serving the `tessary`
// scheme from memory; each view has its own content manager with the script
// message handler "tessary". A hidden view warmed at an idle moment lets
// later views share its web process and start quickly.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/shell/panel_window.h"

namespace tessary::platform {

// Where pages are loaded from, so that "tessary://panel/logo.png" is theirs.
inline constexpr const char* PANEL_BASE_URI = "tessary://panel/";

struct PanelViewOptions {
  // WebKit's hardware acceleration policy; off paints first fastest on a
  // software rasteriser (see the benchmarks).
  bool hardware_acceleration = false;
};

class GtkPanelSystem final : public PanelSystem {
 public:
  using UrlOpener = std::function<void(const std::string& url)>;

  GtkPanelSystem(GtkWindow* owner, PanelSystemServices services, PanelViewOptions options = {},
                 GtkWidget* client_area = nullptr);
  ~GtkPanelSystem() override;
  GtkPanelSystem(const GtkPanelSystem&) = delete;
  GtkPanelSystem& operator=(const GtkPanelSystem&) = delete;

  std::expected<std::unique_ptr<PanelWindow>, std::string> create_panel(const PanelWindowSpec& spec,
                                                                        PanelCallbacks callbacks) override;
  std::optional<PhysicalRect> owner_rect() const override;
  std::optional<PhysicalRect> work_area() const override;
  FrameExtents dialog_frame() const override;
  void present_owner() override;
  void prewarm() override;
  std::optional<PhysicalRect> owner_client_rect() const override;

  bool warm() const override { return warm_view_ != nullptr; }
  GtkWindow* owner() const { return owner_; }
  WebKitWebContext* context() const { return context_; }
  WebKitSettings* settings() const { return settings_; }
  WebKitWebView* warm_view() const { return warm_view_; }
  const UrlOpener& open_url() const { return services_.open_url; }

  struct Handlers;

 private:
  void drop_warm_view();

  GtkWindow* owner_;
  // The main window's drawing area, where the sidebar is placed.
  GtkWidget* client_area_ = nullptr;
  PanelSystemServices services_;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  WebKitWebView* warm_view_ = nullptr;
};

// The time of the last key or button event the program received, for
// presenting a window the writer asked for.
guint32 last_user_time();

}  // namespace tessary::platform
