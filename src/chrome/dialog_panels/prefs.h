#pragma once
// Preferences: the theme, the text size and the marks that start a scene.
// Every choice takes effect at once and is written to settings.toml at once;
// there is no OK button. A single-instance dialog: opening it again only
// brings it to the front.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chrome/webview/hosts.h"
#include "core/channel.h"
#include "i18n/ui_text.h"
#include "render_thread/render_command.h"
#include "theme/theme.h"

namespace tessary::chrome::dialog_panels {

using RenderSender = Sender<render_thread::RenderCommand>;

inline constexpr std::int32_t PREFS_WIDTH = 400;
inline constexpr std::int32_t PREFS_OPEN_HEIGHT = 270;
inline constexpr std::int32_t PREFS_MIN_HEIGHT = 200;
inline constexpr std::int32_t PREFS_MAX_HEIGHT = 860;

// What the page's handler keeps for as long as the window lives.
struct PrefsHandlerState {
  webview::PanelHosts* hosts = nullptr;
  // The render thread's sender; none when there is no render thread.
  std::optional<RenderSender> sender;
  // The list the page was built from, in its order: an option's index names
  // the same theme here.
  std::vector<theme::Theme> themes;
  // Gives the main window's menu bar the current theme's colours, while the
  // main window exists.
  std::function<void()> recolour_owner;
};

// One "<option>" per theme in order, " selected" on the one named exactly
// `current`, the names escaped; empty for an empty list.
std::string theme_options_html(std::span<const theme::Theme> themes, std::string_view current);

// The composed page for the current theme, text size and scene marks; none
// when the template and its table disagree (logged).
std::optional<std::string> build_prefs_page(std::span<const theme::Theme> themes);
std::optional<std::string> build_prefs_page(std::span<const theme::Theme> themes, const i18n::UiText& text);

// The window height for a reported page height: 200 to 860, the value read
// as a signed 32-bit number as the page's integer was meant (2^31 and up are
// negative, so 200).
std::int32_t prefs_height_for(std::uint32_t reported);

// The theme at `index` becomes current, is stored as `active_theme` and the
// renderer is told; none (and nothing changed) for an index past the end. A
// gone render thread drops the command; the setting is stored all the same.
std::optional<theme::Theme> apply_theme_choice(std::span<const theme::Theme> themes, std::size_t index,
                                               const std::optional<RenderSender>& sender);
// 1 Large, 2 XLarge, anything else Comfortable: published, stored, and the
// renderer told.
void apply_text_size(std::size_t index, const std::optional<RenderSender>& sender);
void apply_scene_divider(bool enabled);
// Levels 1 to 3 set their flag; any other level changes none, but the scene
// settings are published (raising their changed flag) and stored all the same.
void apply_scene_heading(std::uint8_t level, bool enabled);

// Re-themes the open Preferences page with the current theme.
void push_theme_to_prefs(webview::PanelHosts& hosts);

// The page's handler: acts on its own kinds, ignores every other text.
void handle_prefs_ipc(PrefsHandlerState& state, std::string_view text);

// Opens Preferences centred on the main window, or brings the open one to
// the front (its page is not built again). False when nothing could open.
bool open_preferences(webview::PanelHosts& hosts, std::vector<theme::Theme> themes, std::optional<RenderSender> sender,
                      std::function<void()> recolour_owner);

}  // namespace tessary::chrome::dialog_panels
