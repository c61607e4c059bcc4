#include "keymap/key.h"

#include "core/utf8.h"

namespace tessary::keymap {

std::optional<BindingKey> parse_key_name(std::string_view name) {
  if (name.size() == 1) {
    // A lone byte above ASCII is no character of its own (and a TOML string
    // never holds one): reading it as Latin-1 would bind a key nobody named.
    const auto byte = static_cast<unsigned char>(name.front());
    if (byte >= 0x80) return std::nullopt;
    return BindingKey::character(byte);
  }
  if (name == "Space") return BindingKey::character(U' ');
  for (std::size_t index = 0; index < NAMED_KEY_COUNT; ++index) {
    if (NAMED_KEY_NAMES[index] == name) return BindingKey::named(static_cast<NamedKey>(index));
  }
  return std::nullopt;
}

std::optional<BindingKey> key_for_text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const utf8::Decoded decoded = utf8::next(text, 0);
  if (!decoded.valid || decoded.length != text.size()) return std::nullopt;
  return BindingKey::character(decoded.code_point);
}

}  // namespace tessary::keymap
