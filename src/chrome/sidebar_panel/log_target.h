/*
 * Defines the log target string of the sidebar panel as one shared constant.
 */
#pragma once

#include <string_view>

namespace tessary::chrome::sidebar_panel {

inline constexpr std::string_view LOG_TARGET = "tessary::chrome::sidebar_panel";

}  // namespace tessary::chrome::sidebar_panel
