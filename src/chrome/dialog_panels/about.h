#pragma once
// About: the logo, the version, a link to the maker's web site and the
// credits of the two embedded font families, in a small modal window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chrome/webview/hosts.h"
#include "i18n/ui_text.h"

namespace tessary::chrome::dialog_panels {

inline constexpr std::int32_t ABOUT_WIDTH = 360;
inline constexpr std::int32_t ABOUT_HEIGHT = 320;

// The legal notices published with the embedded fonts (the first lines of
// their licence files).
inline constexpr std::string_view LITERATA_NOTICE =
    "Copyright 2017 The Literata Project Authors (https://github.com/googlefonts/literata)";
inline constexpr std::string_view SOURCE_CODE_NOTICE =
    "© 2023 Adobe (http://www.adobe.com/), with Reserved Font Name 'Source'. All Rights Reserved. Source is a "
    "trademark of Adobe in the United States and/or other countries.";

// "Version 1.0.0" in the record's words.
std::string about_version_text(const i18n::UiText& text);
// Heading, then one block per font family (name, notice, licence line),
// blocks parted by an empty line; every line ends in a line feed.
std::string about_credits_text(const i18n::UiText& text);

// The composed page; none when the template and its table disagree (logged).
std::optional<std::string> build_about_page(const i18n::UiText& text);

// Shows About as a modal panel over the main window. Whatever the page
// posts is dropped unread, so the window keeps its size. False when no
// window could be made.
bool open_about(webview::PanelHosts& hosts);

}  // namespace tessary::chrome::dialog_panels
