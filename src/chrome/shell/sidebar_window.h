#pragma once
// The sidebar's window: an overlay without a frame over the left edge of
// the main window's drawing area, holding the sidebar page. It is made once,
// then only hidden and shown again (with its fade); it goes when the main
// window goes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "chrome/sidebar_panel/fade.h"
#include "chrome/webview/hosts.h"
#include "core/clock.h"
#include "platform/shell/physical_rect.h"

namespace tessary::chrome::shell {

inline constexpr std::int32_t SIDEBAR_MARGIN = 10;
inline constexpr std::int32_t SIDEBAR_WIDTH = 280;
inline constexpr std::int32_t SIDEBAR_RADIUS = 10;

// The window's place for a drawing area on the desktop: 10 px inside its
// top-left corner, 280 px wide, the area's height less both margins (0 when
// that is not positive).
platform::PhysicalRect sidebar_rect(const platform::PhysicalRect& client_area);

// What a goals pane was built for; the page is built again when either
// differs from the open document's.
struct GoalsPaneKey {
  std::optional<std::filesystem::path> manuscript_config;
  bool has_path = false;
  bool operator==(const GoalsPaneKey&) const = default;
};

class SidebarWindow {
 public:
  // The window with its page, shown at opacity 0 until the page has painted.
  // `manuscript_config` is read when a goal edit arrives, so that the edit
  // goes to the manuscript of the document open at that moment. None when
  // the window cannot be made.
  static std::shared_ptr<SidebarWindow> open(webview::PanelHosts& hosts, const platform::PhysicalRect& rect,
                                             std::string html, const std::optional<std::filesystem::path>* manuscript_config,
                                             const Clock& clock, GoalsPaneKey built_for);
  ~SidebarWindow();
  SidebarWindow(const SidebarWindow&) = delete;
  SidebarWindow& operator=(const SidebarWindow&) = delete;

  bool exists() const;
  // Placed again, and shown again when hidden (fading in once the page has
  // painted); a running fade-out is cancelled at full opacity.
  void reveal(const platform::PhysicalRect& rect);
  void position(const platform::PhysicalRect& rect);
  // Starts the fade-out, after which the window is hidden.
  void fade_out();
  void destroy();
  void run_script(std::string script);
  // A new page in the same window; its initial outline takes a new epoch.
  void load_page(std::string html, GoalsPaneKey built_for);
  const GoalsPaneKey& built_for() const { return built_for_; }
  sidebar_panel::RevealPhase phase() const;
  bool hidden() const;
  platform::PanelWindow* window() const;

  struct Shared;

 private:
  explicit SidebarWindow(std::shared_ptr<Shared> shared, GoalsPaneKey built_for);
  void start_timer();

  std::shared_ptr<Shared> shared_;
  GoalsPaneKey built_for_;
};

}  // namespace tessary::chrome::shell
