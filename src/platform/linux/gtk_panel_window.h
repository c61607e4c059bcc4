#pragma once
// One panel window on GTK: a dialog frame or an overlay holding a WebKit
// view. Every signal connection, the 16 ms timer and the pending script
// evaluations end when the window is destroyed; nothing of it runs later.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "platform/linux/gtk_panel_system.h"
#include "platform/shell/script_queue.h"

namespace tessary::platform {

class GtkPanelWindow final : public PanelWindow {
 public:
  static std::expected<std::unique_ptr<PanelWindow>, std::string> create(GtkPanelSystem& system,
                                                                         const PanelWindowSpec& spec,
                                                                         PanelCallbacks callbacks);
  ~GtkPanelWindow() override;
  GtkPanelWindow(const GtkPanelWindow&) = delete;
  GtkPanelWindow& operator=(const GtkPanelWindow&) = delete;

  bool exists() const override { return window_ != nullptr; }
  void show() override;
  void hide() override;
  void present() override;
  void move_resize(const PhysicalRect& rect) override;
  void resize(std::int32_t width, std::int32_t height) override;
  std::optional<PhysicalRect> client_rect() const override;
  void set_opacity(double opacity) override;
  void set_shape(std::span<const ShapeSpan> rows) override;
  void focus_view() override;
  void set_accept_focus(bool accept) override;
  void run_script(std::string script) override;
  void start_timer(std::function<bool()> tick) override;
  void stop_timer() override;
  void destroy() override;
  unsigned long native_id() const override;
  void load_page(std::string html) override;

  // Ends the view's web process, as a crash would (tests).
  void terminate_web_process();
  WebKitWebView* view() const { return view_; }

  struct Handlers;

 private:
  GtkPanelWindow(PanelWindowKind kind, PanelCallbacks callbacks, GtkPanelSystem::UrlOpener open_url);
  void evaluate(const std::string& script);
  // The page cannot be shown after all; told once.
  void fail(std::string error);
  void load(const std::string& html);
  // Ends everything that could call back, once.
  void tear_down();

  PanelWindowKind kind_;
  PanelCallbacks callbacks_;
  GtkPanelSystem::UrlOpener open_url_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  ScriptQueue scripts_;
  bool program_load_pending_ = false;
  bool page_loaded_ = false;
  bool failed_ = false;
  guint timer_ = 0;
  std::function<bool()> tick_;
};

}  // namespace tessary::platform
