/*
 * Translates a menu entry's key chord into the platform's menu shortcut. The key is settled first,
 * as one that cannot be shown ends the call without a value; the modifier flags are copied after
 * that.
 */
#include "chrome/menu/accelerator.h"

#include "core/log.h"
#include "core/utf8.h"

namespace tessary::chrome::menu {

namespace {

// Capitals are refused: a chord holds the small letter and carries shift as a flag, so "Save As"
// comes as 's' with shift set.
bool shown_character(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U',' || c == U'-' || c == U'.';
}

}  // namespace

std::optional<platform::MenuAccelerator> accelerator_for(const KeyChord& chord) {
  platform::MenuAccelerator accelerator;
  if (chord.key.is_character()) {
    const char32_t c = chord.key.code_point();
    if (!shown_character(c)) {
      log::get(LOG_TARGET)->warn("unmapped menu accelerator character: {}", utf8::encode(c));
      return std::nullopt;
    }
    accelerator.key = platform::MenuAccelerator::Key::Character;
    // Nothing is lost in the narrowing, since the test above lets only ASCII through.
    accelerator.character = static_cast<char>(c);
  } else if (chord.key.named_key() == keymap::NamedKey::Enter) {
    accelerator.key = platform::MenuAccelerator::Key::Enter;
  } else if (chord.key.named_key() == keymap::NamedKey::F11) {
    accelerator.key = platform::MenuAccelerator::Key::F11;
  } else {
    log::get(LOG_TARGET)->warn("named key {} has no menu accelerator", keymap::named_key_name(chord.key.named_key()));
    return std::nullopt;
  }
  accelerator.control = chord.primary;
  accelerator.shift = chord.shift;
  accelerator.alt = chord.alt;
  accelerator.super = chord.secondary;
  return accelerator;
}

}  // namespace tessary::chrome::menu
