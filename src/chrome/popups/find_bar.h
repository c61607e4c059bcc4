#pragma once
// The find bar: a small window at the main window's top right with the query
// field, the match counter and the previous, next and close buttons. It is
// made once and then hidden and shown again. A click on it leaves the main
// window active; it takes the focus only when the writer asks to find.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chrome/popups/fade.h"
#include "chrome/popups/geometry.h"
#include "chrome/popups/pages.h"
#include "chrome/webview/hosts.h"
#include "core/clock.h"

namespace tessary::chrome::popups {

namespace find_bar_event {
struct QueryChanged {
  std::string query;
  bool operator==(const QueryChanged&) const = default;
};
struct Next {
  bool operator==(const Next&) const = default;
};
struct Previous {
  bool operator==(const Previous&) const = default;
};
struct Dismiss {
  bool operator==(const Dismiss&) const = default;
};
}  // namespace find_bar_event

using FindBarEvent =
    std::variant<find_bar_event::QueryChanged, find_bar_event::Next, find_bar_event::Previous, find_bar_event::Dismiss>;

class FindBar {
 public:
  FindBar(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock, FindBarTexts texts,
          std::string_view counter_position, std::string_view no_matches);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar holding `query` without giving it the focus (F3 with the
  // bar closed).
  void show_with_query(std::string_view query);
  // Shows the bar and focuses its field: a hidden bar is cleared first, a
  // visible one keeps its query, selected.
  void show_empty();
  // Fades the bar out and hides it.
  void dismiss();
  void update_counter(std::optional<std::size_t> current, std::size_t total);
  // The events the page sent since the last call, in order.
  std::vector<FindBarEvent> take_events();

  bool has_window() const;
  bool hidden() const { return hidden_; }
  RevealPhase phase() const { return phase_; }

 private:
  platform::PanelWindow* window() const;
  void create(std::string_view query, bool focus);
  void position();
  void reveal();
  void focus();
  void start(RevealPhase phase);
  bool tick();
  void on_message(std::string_view text);

  webview::PanelHosts& hosts_;
  platform::PanelSystem& system_;
  const Clock& clock_;
  FindBarTexts texts_;
  std::string counter_position_;
  std::string no_matches_;
  std::optional<webview::PanelId> id_;
  OverlayPlacement placement_;
  RevealPhase phase_ = RevealPhase::Idle;
  SteadyInstant anim_start_{};
  bool hidden_ = false;
  bool active_ = false;
  std::vector<FindBarEvent> events_;
};

}  // namespace tessary::chrome::popups
