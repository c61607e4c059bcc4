#pragma once
// The keys a binding can name: a character (one code point, letters A to Z
// kept as a to z) or one of fifteen named keys.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary::keymap {

// In this order; the order is the key's code in the binding table.
enum class NamedKey : std::uint8_t {
  Backspace, Delete, Enter, Tab, Escape, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Home, End, PageUp,
  PageDown, F3, F11,
};

inline constexpr std::size_t NAMED_KEY_COUNT = static_cast<std::size_t>(NamedKey::F11) + 1;

// The names keybindings.toml uses, indexed by the key.
inline constexpr std::array<std::string_view, NAMED_KEY_COUNT> NAMED_KEY_NAMES = {
    "Backspace", "Delete", "Enter", "Tab", "Escape", "ArrowLeft", "ArrowRight", "ArrowUp",
    "ArrowDown", "Home",   "End",   "PageUp", "PageDown", "F3", "F11",
};

constexpr std::string_view named_key_name(NamedKey key) { return NAMED_KEY_NAMES[static_cast<std::size_t>(key)]; }

// Only the ASCII capitals fold: bindings are written in ASCII, and folding
// other scripts would make a Shift press of their letters match bindings it
// was never meant to.
constexpr char32_t fold_binding_character(char32_t character) {
  return character >= U'A' && character <= U'Z' ? character + (U'a' - U'A') : character;
}

class BindingKey {
 public:
  static constexpr BindingKey character(char32_t code_point) {
    return BindingKey(Kind::Character, fold_binding_character(code_point), NamedKey::Backspace);
  }
  static constexpr BindingKey named(NamedKey key) { return BindingKey(Kind::Named, 0, key); }

  constexpr bool is_character() const { return kind_ == Kind::Character; }
  constexpr bool is_named() const { return kind_ == Kind::Named; }
  // The folded code point of a character key; 0 for a named key.
  constexpr char32_t code_point() const { return code_point_; }
  // The named key; meaningful only when is_named().
  constexpr NamedKey named_key() const { return named_; }

  // Same kind and same value: a character never equals a named key.
  friend constexpr bool operator==(const BindingKey&, const BindingKey&) = default;

 private:
  enum class Kind : std::uint8_t { Character, Named };
  constexpr BindingKey(Kind kind, char32_t code_point, NamedKey named)
      : code_point_(code_point), named_(named), kind_(kind) {}

  char32_t code_point_;
  NamedKey named_;
  Kind kind_;
};

// The last part of a keybindings.toml key string: one ASCII byte (capitals
// folded), "Space", or a named key's exact name. Anything else gives none.
std::optional<BindingKey> parse_key_name(std::string_view name);

// The character key of a key press's text: exactly one valid UTF-8
// character, A to Z folded; none for any other text.
std::optional<BindingKey> key_for_text(std::string_view text);

}  // namespace tessary::keymap
