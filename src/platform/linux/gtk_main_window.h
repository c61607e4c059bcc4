#pragma once
// The main window on GTK: a toplevel holding a box (the menu bar goes above)
// with a drawing area that has its own X window for the renderer. Every
// handler only queues a record; none calls into the application.

#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/gtk_keyboard.h"
#include "platform/linux/gtk_menu_bar.h"
#include "platform/linux/gtk_popup_menu.h"
#include "platform/shell/window_shell.h"

namespace tessary::platform {

struct GtkEventQueue;

// A dropped file's URI as a path: local files only; other hosts and schemes
// give nothing.
std::optional<std::filesystem::path> dropped_file_path(const char* uri);

class GtkMainWindow final : public MainWindow {
 public:
  // Realised, not shown: the renderer can start on the surface before the
  // window appears.
  static std::expected<std::unique_ptr<MainWindow>, std::string> create(const WindowAttributes& attributes,
                                                                          std::shared_ptr<GtkEventQueue> queue);
  ~GtkMainWindow() override;
  GtkMainWindow(const GtkMainWindow&) = delete;
  GtkMainWindow& operator=(const GtkMainWindow&) = delete;

  void set_title(std::string_view title) override;
  double scale_factor() const override;
  std::array<std::uint32_t, 2> inner_size() const override;
  std::optional<PhysicalRect> outer_rect() const override;
  std::optional<PhysicalRect> nearest_work_area() const override;
  void request_inner_size(std::uint32_t width, std::uint32_t height) override;
  void set_outer_position(std::int32_t x, std::int32_t y) override;
  unsigned long native_surface() override;
  void show_and_focus() override;
  bool is_minimized() const override;
  bool is_active() const override;
  bool is_fullscreen() const override;
  void set_fullscreen(bool fullscreen) override;
  void set_expose_handler(std::function<void()> handler) override { expose_handler_ = std::move(handler); }
  // Made on first use, above the drawing area.
  MenuBar* menu_bar() override;
  std::unique_ptr<TutorialPill> create_tutorial_pill(const PillTexts& texts, std::shared_ptr<PillFlags> flags) override;
  PopupMenu* popup_menu() override { return popup_.get(); }
  std::unique_ptr<PanelSystem> create_panel_system(PanelSystemServices services) override;

  GtkWindow* toplevel() const { return window_; }
  GtkWidget* drawing_area() const { return area_; }

  // GTK's handlers, public only to be connected.
  struct Handlers;

 private:
  GtkMainWindow(const WindowAttributes& attributes, std::shared_ptr<GtkEventQueue> queue);
  void connect();
  int scale() const;
  void queue_size();
  void queue_pointer(double x, double y);
  void update_occlusion();
  void update_window_state(GdkWindowState state);

  std::shared_ptr<GtkEventQueue> queue_;
  std::function<void()> expose_handler_;
  GtkKeyboard keyboard_;
  GtkWindow* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* area_ = nullptr;
  std::unique_ptr<GtkMenuBarWidget> menu_bar_;
  std::unique_ptr<GtkPopupMenu> popup_;
  // The drawing area's size while GTK has none allocated (before the first
  // show, or hidden), logical px.
  std::array<std::uint32_t, 2> expected_size_{};
  std::optional<std::array<std::uint32_t, 2>> reported_size_;
  std::optional<std::array<float, 2>> reported_pointer_;
  int reported_scale_ = 1;
  bool mapped_once_ = false;
  bool mapped_ = false;
  bool iconified_ = false;
  bool withdrawn_ = false;
  bool occluded_ = false;
  bool fullscreen_ = false;
};

}  // namespace tessary::platform
