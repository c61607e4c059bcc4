#pragma once
// The session reflection: one short verdict on the writing session, shown
// in a small modal window when a close ends the session (the program quits
// once it is closed) or whenever the writer asks for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chrome/webview/hosts.h"
#include "i18n/ui_text.h"
#include "neuro/neuro.h"

namespace tessary::chrome::dialog_panels {

inline constexpr std::int32_t REFLECTION_WIDTH = 380;
inline constexpr std::int32_t REFLECTION_OPEN_HEIGHT = 180;
inline constexpr std::int32_t REFLECTION_MIN_HEIGHT = 1;
inline constexpr std::int32_t REFLECTION_MAX_HEIGHT = 860;

// True from a successful show of the reflection panel until its window is
// destroyed (UI thread only).
inline thread_local bool REFLECTION_OPEN = false;

struct ReflectionTexts {
  std::string headline;
  std::string support;
  std::string footnote;
  bool operator==(const ReflectionTexts&) const = default;
};

// The headline, support line and footnote of a reflection in the record's
// language.
ReflectionTexts reflection_texts(const neuro::SessionReflection& reflection, const i18n::UiText& text);
// "Nothing to reflect on yet." alone.
ReflectionTexts nothing_to_reflect_texts(const i18n::UiText& text);

// The composed page; none when the template and its table disagree (logged).
std::optional<std::string> build_reflection_page(const ReflectionTexts& texts, const i18n::UiText& text);

// The window height for a reported page height: 1 to 860, the value read as
// a signed 32-bit number (2^31 and up give 1).
std::int32_t reflection_height_for(std::uint32_t reported);

// Shows the panel; REFLECTION_OPEN is true when it was shown and becomes
// false once its window is destroyed (its button, the window's close or its
// web process ending). False when no window could be made.
bool open_reflection_panel(webview::PanelHosts& hosts, const ReflectionTexts& texts);
bool show_session_reflection(webview::PanelHosts& hosts, const neuro::SessionReflection& reflection);

}  // namespace tessary::chrome::dialog_panels
