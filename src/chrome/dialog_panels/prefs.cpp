/*
 * Builds the Preferences page from the current settings and applies each choice as the page
 * reports it. Opening creates one shared state object, from which the page is built and which the
 * message handler then keeps. handle_prefs_ipc sorts each message by kind and calls the matching
 * apply function, which stores the choice; theme and text size changes also send a command to the
 * render thread. The theme is the one choice that also recolours the open page and the owner
 * window. Close and height messages act on the window alone and store nothing.
 */
#include "chrome/dialog_panels/prefs.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <variant>

#include "chrome/dialog_panels/log_target.h"
#include "chrome/dialog_panels/templates.h"
#include "chrome/webview/escape.h"
#include "chrome/webview/page.h"
#include "core/log.h"
#include "i18n/ui_text.h"
#include "settings/settings.h"
#include "settings/settings_globals.h"
#include "theme/palette.h"

namespace tessary::chrome::dialog_panels {

namespace {

using webview::FillContext;
using webview::FillEntry;

// The word goes into the page as a bare HTML attribute, which counts as set by being present; off
// must therefore be empty text, not "false".
std::string_view checked(bool on) { return on ? "checked" : ""; }

std::string page_background() { return theme::css_hex_color(theme::derive_palette().surface); }

}  // namespace

std::string theme_options_html(std::span<const theme::Theme> themes, std::string_view current) {
  std::string options;
  for (const theme::Theme& entry : themes) {
    // The comparison is exact, so a current name missing from the list marks no option, and two
    // themes of the same name would both be marked.
    options += entry.name == current ? "<option selected>" : "<option>";
    // The options are later filled in as ProgramMarkup, so a name holding "<" or "&" has to be
    // escaped here.
    options += webview::html_escape(entry.name);
    options += "</option>";
  }
  return options;
}

std::optional<std::string> build_prefs_page(std::span<const theme::Theme> themes) {
  return build_prefs_page(themes, i18n::ui_text());
}

std::optional<std::string> build_prefs_page(std::span<const theme::Theme> themes, const i18n::UiText& text) {
  const std::string current = theme::current_theme()->name;
  const settings::TextSize size = settings::text_size();
  const document::SceneDetection scenes = settings::scene_detection();
  // Compares each button's size with the stored one, so one of the three gets "active" and the
  // other two get an empty class.
  const auto size_class = [size](settings::TextSize which) { return std::string(size == which ? "active" : ""); };
  // Each name must match a placeholder in the template, or composing fails and there is no page.
  // THEME_OPTIONS is finished markup, so it must not go through the Html context, which is meant
  // for plain text.
  const FillEntry entries[] = {
      {"PREFERENCES_CSS", std::string(preferences_css()), FillContext::ProgramMarkup},
      {"APPEARANCE_HEADER", std::string(text.prefs_appearance), FillContext::ProgramMarkup},
      {"THEME_LABEL", std::string(text.prefs_theme), FillContext::ProgramMarkup},
      {"THEME_OPTIONS", theme_options_html(themes, current), FillContext::ProgramMarkup},
      {"TEXT_SIZE_LABEL", std::string(text.prefs_text_size), FillContext::ProgramMarkup},
      {"SIZE_0_CLASS", size_class(settings::TextSize::Comfortable), FillContext::ProgramMarkup},
      {"SIZE_1_CLASS", size_class(settings::TextSize::Large), FillContext::ProgramMarkup},
      {"SIZE_2_CLASS", size_class(settings::TextSize::XLarge), FillContext::ProgramMarkup},
      {"SIZE_COMFORTABLE", std::string(text.prefs_size_comfortable), FillContext::ProgramMarkup},
      {"SIZE_LARGE", std::string(text.prefs_size_large), FillContext::ProgramMarkup},
      {"SIZE_XLARGE", std::string(text.prefs_size_extra_large), FillContext::ProgramMarkup},
      {"SCENES_HEADER", std::string(text.prefs_scenes_start_with), FillContext::ProgramMarkup},
      {"SCENE_DIVIDER_LABEL", std::string(text.prefs_scene_break), FillContext::ProgramMarkup},
      {"SCENE_DIVIDER_CHECKED", std::string(checked(scenes.divider)), FillContext::ProgramMarkup},
      {"SCENE_H1_CHECKED", std::string(checked(scenes.heading_1)), FillContext::ProgramMarkup},
      {"SCENE_H2_CHECKED", std::string(checked(scenes.heading_2)), FillContext::ProgramMarkup},
      {"SCENE_H3_CHECKED", std::string(checked(scenes.heading_3)), FillContext::ProgramMarkup},
      {"HEADING_1_LABEL", std::string(text.menu_heading1), FillContext::ProgramMarkup},
      {"HEADING_2_LABEL", std::string(text.menu_heading2), FillContext::ProgramMarkup},
      {"HEADING_3_LABEL", std::string(text.menu_heading3), FillContext::ProgramMarkup},
      {"LANGUAGE_HEADER", std::string(text.prefs_language), FillContext::ProgramMarkup},
      {"SPELLING_LABEL", std::string(text.prefs_spelling_language), FillContext::ProgramMarkup},
      {"SYSTEM_DEFAULT", std::string(text.prefs_system_default), FillContext::ProgramMarkup},
  };
  auto page = webview::compose_page(preferences_template(), entries);
  if (!page) {
    log::get(LOG_TARGET)->error("preferences page: {}", page.error().message);
    return std::nullopt;
  }
  return std::move(*page);
}

std::int32_t prefs_height_for(std::uint32_t reported) {
  // The cast has to come before the clamp. A report of 150 gives 200, 500 stays 500 and 900 gives
  // 860, while 3000000000 turns into -1294967296 and so gives 200; clamped unsigned, it would have
  // given 860.
  return std::clamp(static_cast<std::int32_t>(reported), PREFS_MIN_HEIGHT, PREFS_MAX_HEIGHT);
}

std::optional<theme::Theme> apply_theme_choice(std::span<const theme::Theme> themes, std::size_t index,
                                               const std::optional<RenderSender>& sender) {
  // The index comes from the page, so it is checked before anything is read or changed.
  if (index >= themes.size()) return std::nullopt;
  theme::Theme chosen = themes[index];
  // The refresh command carries no theme, so the new one must be current before the command is
  // sent; otherwise the renderer could redraw with the old colours.
  theme::set_current_theme(chosen);
  // Loading just before saving means only active_theme differs from what was read, and the other
  // settings are kept.
  settings::Settings stored = settings::load_settings();
  stored.active_theme = chosen.name;
  settings::save_settings(stored);
  if (sender) sender->send(render_thread::RefreshTheme{});
  return chosen;
}

void apply_text_size(std::size_t index, const std::optional<RenderSender>& sender) {
  settings::TextSize size = settings::TextSize::Comfortable;
  if (index == 1) size = settings::TextSize::Large;
  if (index == 2) size = settings::TextSize::XLarge;
  // Stored before the command is sent, because RefreshTextSize does not carry the size.
  settings::store_text_size(size);
  if (sender) sender->send(render_thread::RefreshTextSize{});
}

void apply_scene_divider(bool enabled) {
  // The scene marks are stored as one record, so the current one is read first; starting from a
  // fresh record would reset the heading flags.
  document::SceneDetection scenes = settings::scene_detection();
  scenes.divider = enabled;
  settings::store_scene_detection(scenes);
}

void apply_scene_heading(std::uint8_t level, bool enabled) {
  document::SceneDetection scenes = settings::scene_detection();
  switch (level) {
    case 1: scenes.heading_1 = enabled; break;
    case 2: scenes.heading_2 = enabled; break;
    case 3: scenes.heading_3 = enabled; break;
    // An unknown level is not treated as an error: the record goes back unchanged.
    default: break;
  }
  settings::store_scene_detection(scenes);
}

void push_theme_to_prefs(webview::PanelHosts& hosts) {
  // With no Preferences window open there is no page to recolour, and the call does nothing.
  if (const std::optional<webview::PanelId> id = hosts.dialog(webview::DialogSlot::PREFS_WINDOW)) {
    hosts.run_script(*id, theme::theme_css_script());
  }
}

void handle_prefs_ipc(PrefsHandlerState& state, std::string_view text) {
  std::optional<webview::IpcMessage> message = webview::receive_ipc_message(text);
  if (!message) return;
  // Each branch is chosen at compile time from the message's type. The handler sees a const
  // reference, so the type is decayed before comparing; without that no comparison would match and
  // every message would be ignored. Kinds without a branch do nothing.
  std::visit(
      [&state](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        namespace ipc = webview::ipc;
        if constexpr (std::is_same_v<M, ipc::ThemeChanged>) {
          // A refused index ends here, so neither the page nor the owner is recoloured. The theme
          // is made current first because push_theme_to_prefs takes its colours from the current
          // theme.
          if (!apply_theme_choice(state.themes, m.index, state.sender)) return;
          if (state.hosts != nullptr) push_theme_to_prefs(*state.hosts);
          // An empty function would throw when called, so a missing callback is skipped.
          if (state.recolour_owner) state.recolour_owner();
        } else if constexpr (std::is_same_v<M, ipc::TextSizeChanged>) {
          apply_text_size(m.index, state.sender);
        } else if constexpr (std::is_same_v<M, ipc::SceneDividerChanged>) {
          apply_scene_divider(m.enabled);
        } else if constexpr (std::is_same_v<M, ipc::SceneHeadingChanged>) {
          apply_scene_heading(m.level, m.enabled);
        } else if constexpr (std::is_same_v<M, ipc::Close>) {
          // The state may have no hosts, as its default is null; the choices above still work
          // then, but window requests have nothing to act on.
          if (state.hosts == nullptr) return;
          if (auto id = state.hosts->dialog(webview::DialogSlot::PREFS_WINDOW)) state.hosts->close_panel(*id);
        } else if constexpr (std::is_same_v<M, ipc::AutoHeight>) {
          if (state.hosts == nullptr) return;
          if (auto id = state.hosts->dialog(webview::DialogSlot::PREFS_WINDOW)) {
            const std::int32_t fitted = prefs_height_for(m.height);
            log::get(LOG_TARGET)->debug("preferences height {} fitted to {}", m.height, fitted);
            // Only the height follows the page; the width is given as the fixed PREFS_WIDTH each
            // time.
            state.hosts->resize_panel(*id, PREFS_WIDTH, fitted);
          }
        }
      },
      *message);
}

bool open_preferences(webview::PanelHosts& hosts, std::vector<theme::Theme> themes, std::optional<RenderSender> sender,
                      std::function<void()> recolour_owner) {
  webview::HostSpec spec;
  spec.class_name = "TessaryPrefsPanel";
  spec.title = std::string(i18n::ui_text().prefs_title);
  spec.width = PREFS_WIDTH;
  spec.height = PREFS_OPEN_HEIGHT;
  spec.background = page_background();
  // Shared ownership lets the state outlive this function and keeps copies of the handler on one
  // and the same state.
  auto state = std::make_shared<PrefsHandlerState>();
  state->hosts = &hosts;
  state->sender = std::move(sender);
  state->recolour_owner = std::move(recolour_owner);
  // The list must be in the state before the page is built, so that an option's position in the
  // page and the index the handler receives refer to the same vector.
  state->themes = std::move(themes);
  // Captures the local pointer by reference, so it is valid only until this function returns.
  const std::function<std::optional<std::string>()> build = [&state] { return build_prefs_page(state->themes); };
  // The handler takes its own copy of the pointer, which keeps the themes, the sender and the
  // callback alive for as long as the handler exists.
  return hosts.show_dialog_webview(webview::DialogSlot::PREFS_WINDOW, spec, build,
                                   [state](std::string_view text) { handle_prefs_ipc(*state, text); });
}

}  // namespace tessary::chrome::dialog_panels
