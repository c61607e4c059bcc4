/*
 * Turns GDK's key values and state bits into the program's own named keys, modifier flags and
 * text. For a key event the keyboard code first reads the flags from the state, then corrects them
 * if the key is itself a modifier, and otherwise asks for a named key or a character. The last two
 * functions serve shortcuts and text output: one picks an ASCII character from the keymap's
 * entries, the other encodes a character as UTF-8.
 */
#include "platform/linux/gtk_key_translation.h"

#include <gdk/gdk.h>

#include <array>
#include <utility>

namespace tessary::platform {

namespace {

// Several key values may share one named key, but each value appears once, so the order of the
// rows does not matter. The array size must equal the number of rows: with a larger one the rest
// would be zero-filled pairs, and key value 0 would match one of them.
constexpr std::array<std::pair<unsigned, NamedKey>, 30> NAMED_KEYS{{
    {GDK_KEY_BackSpace, NamedKey::Backspace},
    {GDK_KEY_Delete, NamedKey::Delete},
    {GDK_KEY_KP_Delete, NamedKey::Delete},
    {GDK_KEY_Return, NamedKey::Enter},
    {GDK_KEY_KP_Enter, NamedKey::Enter},
    {GDK_KEY_ISO_Enter, NamedKey::Enter},
    {GDK_KEY_Tab, NamedKey::Tab},
    {GDK_KEY_ISO_Left_Tab, NamedKey::Tab},
    {GDK_KEY_KP_Tab, NamedKey::Tab},
    {GDK_KEY_Escape, NamedKey::Escape},
    {GDK_KEY_Left, NamedKey::ArrowLeft},
    {GDK_KEY_KP_Left, NamedKey::ArrowLeft},
    {GDK_KEY_Right, NamedKey::ArrowRight},
    {GDK_KEY_KP_Right, NamedKey::ArrowRight},
    {GDK_KEY_Up, NamedKey::ArrowUp},
    {GDK_KEY_KP_Up, NamedKey::ArrowUp},
    {GDK_KEY_Down, NamedKey::ArrowDown},
    {GDK_KEY_KP_Down, NamedKey::ArrowDown},
    {GDK_KEY_Home, NamedKey::Home},
    {GDK_KEY_KP_Home, NamedKey::Home},
    {GDK_KEY_KP_Begin, NamedKey::Home},
    {GDK_KEY_End, NamedKey::End},
    {GDK_KEY_KP_End, NamedKey::End},
    {GDK_KEY_Page_Up, NamedKey::PageUp},
    {GDK_KEY_KP_Page_Up, NamedKey::PageUp},
    {GDK_KEY_Page_Down, NamedKey::PageDown},
    {GDK_KEY_KP_Page_Down, NamedKey::PageDown},
    {GDK_KEY_F3, NamedKey::F3},
    {GDK_KEY_KP_F3, NamedKey::F3},
    {GDK_KEY_F11, NamedKey::F11},
}};

}  // namespace

std::optional<NamedKey> named_key_for_keyval(unsigned keyval) {
  for (const auto& [value, key] : NAMED_KEYS) {
    if (value == keyval) return key;
  }
  return std::nullopt;
}

Modifiers modifiers_from_state(unsigned state) {
  Modifiers modifiers;
  modifiers.shift = (state & GDK_SHIFT_MASK) != 0;
  modifiers.control = (state & GDK_CONTROL_MASK) != 0;
  modifiers.alt = (state & GDK_MOD1_MASK) != 0;
  // X keeps Super on Mod4; GDK adds its virtual Super bit when it knows.
  modifiers.super = (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0;
  return modifiers;
}

// With Control held, pressing Shift_L arrives with only the control bit set; this adds shift,
// giving both. On the release the state still has the shift bit, and this clears it.
Modifiers apply_own_modifier(Modifiers before, unsigned keyval, bool pressed) {
  Modifiers after = before;
  switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      after.shift = pressed;
      break;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      after.control = pressed;
      break;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
      after.alt = pressed;
      break;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
      after.super = pressed;
      break;
    default:
      break;
  }
  return after;
}

// Wider than the switch in apply_own_modifier: the lock, level, group and Hyper keys count as
// modifiers here but change none of the four flags.
bool is_modifier_keyval(unsigned keyval) {
  switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
    case GDK_KEY_Shift_Lock:
    case GDK_KEY_Caps_Lock:
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
    case GDK_KEY_Hyper_L:
    case GDK_KEY_Hyper_R:
    case GDK_KEY_ISO_Level3_Shift:
    case GDK_KEY_ISO_Level3_Latch:
    case GDK_KEY_ISO_Level3_Lock:
    case GDK_KEY_ISO_Level5_Shift:
    case GDK_KEY_ISO_Level5_Latch:
    case GDK_KEY_ISO_Level5_Lock:
    case GDK_KEY_ISO_Group_Shift:
    case GDK_KEY_ISO_Next_Group:
    case GDK_KEY_ISO_Prev_Group:
    case GDK_KEY_ISO_First_Group:
    case GDK_KEY_ISO_Last_Group:
    case GDK_KEY_Num_Lock:
      return true;
    default:
      return false;
  }
}

std::optional<char32_t> keyval_character(unsigned keyval) {
  // GDK gives 0 for a key value without a character, so the test for control characters below also
  // rejects those keys.
  const char32_t character = gdk_keyval_to_unicode(keyval);
  // Control characters (C0, DEL, C1) are never typed.
  if (character < 0x20 || (character >= 0x7f && character <= 0x9f)) return std::nullopt;
  return character;
}

// Entries may come in any group order, so the whole list is scanned and the lowest group wins.
// With U+0444 at level 0 of group 0 and "a" at level 0 of group 1, the result is "a".
std::optional<char32_t> first_ascii_base_character(std::span<const KeymapEntry> entries) {
  std::optional<char32_t> found;
  int found_group = 0;
  for (const KeymapEntry& entry : entries) {
    if (entry.level != 0) continue;
    const std::optional<char32_t> character = keyval_character(entry.keyval);
    if (!character || *character >= 0x80) continue;
    if (!found || entry.group < found_group) {
      found = character;
      found_group = entry.group;
    }
  }
  return found;
}

std::string character_text(char32_t character) {
  // GLib writes at most six bytes and no terminator, so the string is built from the returned
  // length: U+00E9 gives two bytes.
  std::array<char, 8> bytes{};
  const int length = g_unichar_to_utf8(static_cast<gunichar>(character), bytes.data());
  return std::string(bytes.data(), static_cast<std::size_t>(length));
}

}  // namespace tessary::platform
