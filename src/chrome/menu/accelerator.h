#pragma once
// A menu entry's chord as the shortcut the menu bar shows beside the item.

#include <optional>
#include <string>
#include <string_view>

#include "chrome/menu/menu_entry.h"
#include "platform/shell/menu_bar.h"

namespace tessary::chrome::menu {

inline constexpr std::string_view LOG_TARGET = "tessary::chrome::menu";

// None, with a warning, for a key the bar cannot show (a character other
// than a to z, 0 to 9, ",", "-" and ".", a named key other than Enter and
// F11). The key binding of such a chord still works.
std::optional<platform::MenuAccelerator> accelerator_for(const KeyChord& chord);

}  // namespace tessary::chrome::menu
