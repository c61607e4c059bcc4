/*
 * Keeps the log target's text in one constant for including code.
 */
#pragma once

#include <string_view>

namespace tessary::chrome::webview {

inline constexpr std::string_view LOG_TARGET = "tessary::chrome::webview";

}  // namespace tessary::chrome::webview
