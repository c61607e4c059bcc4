#pragma once
// GDK key values and modifier bits turned into the program's key records.
// Pure functions of their arguments: no display is needed, so the tables can
// be checked without an X server.

#include <optional>
#include <span>
#include <string>

#include "platform/shell/window_events.h"

namespace tessary::platform {

// The named key a key value stands for: the keypad's motion keys count as
// the main ones, Shift+Tab (ISO_Left_Tab) as Tab. Space is not named; it
// types " ".
std::optional<NamedKey> named_key_for_keyval(unsigned keyval);

// The modifiers of a GDK state. Caps Lock, Num Lock and AltGr (Mod5) are left
// out, so that AltGr characters type instead of counting as a shortcut.
Modifiers modifiers_from_state(unsigned state);

// GDK reports the state from before each event; a modifier key's own press
// or release changes it, which this applies. Other keys leave it as it is.
Modifiers apply_own_modifier(Modifiers before, unsigned keyval, bool pressed);

// True for a key that only modifies others (Shift, Control, AltGr, Lock ...).
bool is_modifier_keyval(unsigned keyval);

// The character a key value types, when it types a printable one.
std::optional<char32_t> keyval_character(unsigned keyval);

// A key with Control, Alt or Super held is a shortcut and types nothing.
inline bool is_shortcut(const Modifiers& modifiers) { return modifiers.control || modifiers.alt || modifiers.super; }

// One level of a hardware key in one layout group, as the keymap lists it.
struct KeymapEntry {
  int group = 0;
  int level = 0;
  unsigned keyval = 0;
};

// The key's character in the first layout group whose base level types
// ASCII: what a shortcut means to a writer whose current layout is not a
// Latin one. Nothing when no group has one.
std::optional<char32_t> first_ascii_base_character(std::span<const KeymapEntry> entries);

// UTF-8 of a character.
std::string character_text(char32_t character);

}  // namespace tessary::platform
