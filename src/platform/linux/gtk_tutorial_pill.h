#pragma once
// The tutorial's pill on GTK: a popup window (never focused, no taskbar
// entry) over the main window, rounded by an input and output shape so it
// needs no compositor, translucent where a compositing manager runs. Its
// 16 ms timer touches only the pill's own state.

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/shell/tutorial_pill.h"
#include "platform/shell/window_shell.h"

namespace tessary::platform {

// The pill's window title, by which tests find it.
inline constexpr const char* PILL_WINDOW_TITLE = "TessaryTutorialPill";

class GtkTutorialPill final : public TutorialPill {
 public:
  // None when the window cannot be made.
  static std::unique_ptr<TutorialPill> create(const MainWindow& owner, GtkWindow* owner_window, const PillTexts& texts,
                                              std::shared_ptr<PillFlags> flags);
  ~GtkTutorialPill() override;
  GtkTutorialPill(const GtkTutorialPill&) = delete;
  GtkTutorialPill& operator=(const GtkTutorialPill&) = delete;

  bool exists() const override { return window_ != nullptr; }
  void show_finished() override;
  void leave() override;

  struct Handlers;

 private:
  GtkTutorialPill(const MainWindow& owner, PillTexts texts, std::shared_ptr<PillFlags> flags);
  const std::string& current_text() const;
  // The current text's size in physical px.
  std::pair<int, int> measure(const std::string& text) const;
  double dpi() const;
  void apply(const PillFrame& frame);
  void set_shape(const PillGeometry& geometry);
  void start_timer();
  void stop_timer();
  bool tick();
  void destroy_window();

  const MainWindow& owner_;
  PillTexts texts_;
  std::shared_ptr<PillFlags> flags_;
  GtkWidget* window_ = nullptr;
  PangoFontDescription* font_ = nullptr;
  std::optional<PillAnimation> animation_;
  guint timer_ = 0;
  int scale_ = 1;
};

}  // namespace tessary::platform
