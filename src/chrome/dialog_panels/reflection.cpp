/*
 * Turns a session's reflection record into three short texts, fills them into the embedded page
 * template and shows the result in a modal webview panel. Data runs one way:
 * show_session_reflection picks the texts, open_reflection_panel composes the page and gives it to
 * the hosts with a message handler. Afterwards the page speaks through that handler, to report its
 * height or to ask for its closing. REFLECTION_OPEN is the one state written here.
 */
#include "chrome/dialog_panels/reflection.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "chrome/dialog_panels/log_target.h"
#include "chrome/dialog_panels/templates.h"
#include "chrome/webview/page.h"
#include "core/log.h"
#include "i18n/plural.h"
#include "theme/palette.h"

namespace tessary::chrome::dialog_panels {

namespace {

using webview::FillContext;
using webview::FillEntry;

// The product's name, the same in every language.
constexpr std::string_view REFLECTION_TITLE = "Tessary";

std::string headline_of(const neuro::SessionReflection& reflection, const i18n::UiText& text) {
  // The record holds the kind as a plain number, so a value without an enumerator can arrive; it
  // matches no case and ends at the same text as None.
  switch (static_cast<neuro::ReflectionKind>(reflection.kind)) {
    case neuro::ReflectionKind::MarkHit: return std::string(text.reflect_mark_hit);
    case neuro::ReflectionKind::StrongDay: return std::string(text.reflect_strong_day);
    case neuro::ReflectionKind::WordsMoving: return std::string(text.reflect_words_moving);
    case neuro::ReflectionKind::WelcomeBack: return std::string(text.reflect_welcome_back);
    case neuro::ReflectionKind::StreakRunning:
      return i18n::format_days_running(reflection.value, text.days_running_forms, text.number_words, text.plural_rule,
                                       text.language);
    case neuro::ReflectionKind::None: break;
  }
  return std::string(text.reflect_nothing_yet);
}

}  // namespace

ReflectionTexts reflection_texts(const neuro::SessionReflection& reflection, const i18n::UiText& text) {
  ReflectionTexts texts;
  texts.headline = headline_of(reflection, text);
  const bool words_moving = reflection.kind == static_cast<std::uint32_t>(neuro::ReflectionKind::WordsMoving);
  // Minutes take the place of words just for this kind, and just when there are some: with 0 flow
  // minutes the word count is shown instead.
  if (words_moving && reflection.flow_minutes > 0) {
    texts.support = i18n::format_plural(reflection.flow_minutes, text.flow_minutes_forms, text.plural_rule);
  } else {
    // The rhythm counts words removed too; a session is never shown as less
    // than nothing.
    const auto words = static_cast<std::uint32_t>(std::max(reflection.net_words, 0));
    // The clamp must come before the cast: a net of -12 words becomes 0, while cast first it would
    // read 4294967284.
    texts.support = i18n::format_plural(words, text.words_count_forms, text.plural_rule);
  }
  // One footnote at most, and recovered text wins when both counts are above zero. With neither,
  // the footnote stays empty.
  if (reflection.recovered > 0) {
    texts.footnote = std::string(text.reflect_recovered);
  } else if (reflection.set_aside > 0) {
    texts.footnote = std::string(text.reflect_set_aside);
  }
  return texts;
}

ReflectionTexts nothing_to_reflect_texts(const i18n::UiText& text) {
  return ReflectionTexts{std::string(text.reflect_nothing_yet), "", ""};
}

std::optional<std::string> build_reflection_page(const ReflectionTexts& texts, const i18n::UiText& text) {
  // The entry list is fixed, so an empty support line or footnote is still passed as a fill. Only
  // the stylesheet, which is compiled in, goes in as markup.
  const FillEntry entries[] = {
      {"REFLECTION_CSS", std::string(reflection_css()), FillContext::ProgramMarkup},
      {"HEADLINE", texts.headline, FillContext::Html},
      {"SUPPORT", texts.support, FillContext::Html},
      {"FOOTNOTE", texts.footnote, FillContext::Html},
      {"CLOSE_LABEL", std::string(text.reflect_close), FillContext::Html},
  };
  auto page = webview::compose_page(reflection_template(), entries);
  if (!page) {
    log::get(LOG_TARGET)->error("reflection page: {}", page.error().message);
    return std::nullopt;
  }
  return std::move(*page);
}

std::int32_t reflection_height_for(std::uint32_t reported) {
  // A report of 0 becomes 1, 412 stays 412 and 2000 becomes 860.
  return std::clamp(static_cast<std::int32_t>(reported), REFLECTION_MIN_HEIGHT, REFLECTION_MAX_HEIGHT);
}

bool open_reflection_panel(webview::PanelHosts& hosts, const ReflectionTexts& texts) {
  std::optional<std::string> page = build_reflection_page(texts, i18n::ui_text());
  // Leaves before any window is asked for, with REFLECTION_OPEN untouched.
  if (!page) return false;
  webview::HostSpec spec;
  spec.class_name = "TessaryReflectionPanel";
  spec.title = std::string(REFLECTION_TITLE);
  spec.width = REFLECTION_WIDTH;
  spec.height = REFLECTION_OPEN_HEIGHT;
  spec.background = theme::css_hex_color(theme::derive_palette().surface);
  // The handler keeps this pointer, not a copy, so the hosts must outlive the panel's messages.
  webview::PanelHosts* host_pointer = &hosts;
  const auto handler = webview::ipc_handler([host_pointer](webview::IpcMessage message) {
    // The panel has no id yet when the handler is built, so the hosts are asked on each message;
    // one that comes when no modal is active is dropped.
    const std::optional<webview::PanelId> modal = host_pointer->active_modal();
    if (!modal) return;
    if (std::holds_alternative<webview::ipc::Close>(message)) {
      host_pointer->close_panel(*modal);
    } else if (const auto* height = std::get_if<webview::ipc::AutoHeight>(&message)) {
      const std::int32_t fitted = reflection_height_for(height->height);
      log::get(LOG_TARGET)->debug("reflection height {} fitted to {}", height->height, fitted);
      // The panel opens at 180 high and is fitted here once the page reports its height; the width
      // stays fixed.
      host_pointer->resize_panel(*modal, REFLECTION_WIDTH, fitted);
    }
  });
  const bool shown = hosts.show_modal_webview(spec, std::move(*page), handler, [] { REFLECTION_OPEN = false; });
  REFLECTION_OPEN = shown;
  return shown;
}

bool show_session_reflection(webview::PanelHosts& hosts, const neuro::SessionReflection& reflection) {
  return open_reflection_panel(hosts, reflection_texts(reflection, i18n::ui_text()));
}

}  // namespace tessary::chrome::dialog_panels
