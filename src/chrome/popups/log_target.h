/*
 * Names the log target that the popups' code logs under.
 */
#pragma once

#include <string_view>

namespace tessary::chrome::popups {

inline constexpr std::string_view LOG_TARGET = "tessary::chrome::popups";

}  // namespace tessary::chrome::popups
