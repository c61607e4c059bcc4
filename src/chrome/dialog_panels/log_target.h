/*
 * Gives the dialog panels one shared target name for their log messages.
 */
#pragma once

#include <string_view>

namespace tessary::chrome::dialog_panels {

inline constexpr std::string_view LOG_TARGET = "tessary::chrome::dialog_panels";

}  // namespace tessary::chrome::dialog_panels
