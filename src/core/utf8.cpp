#include "core/utf8.h"

#include <cstring>

namespace tessary::utf8 {

namespace {

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;

// Skips whole words of ASCII from `position`; returns the first position
// whose word holds a byte with its high bit set (or the last few bytes).
std::size_t skip_ascii_words(std::string_view text, std::size_t position) {
  while (position + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + position, 8);
    if ((word & HIGH_BITS) != 0) break;
    position += 8;
  }
  return position;
}

}  // namespace

std::size_t previous(std::string_view text, std::size_t position) {
  if (position == 0) return 0;
  if (position > text.size()) position = text.size();
  // A lead byte always begins a unit of its own, so find the nearest one
  // within the longest character's reach and see where its unit ends.
  std::size_t candidate = position - 1;
  while (candidate > 0 && position - candidate < 4 && is_continuation_byte(text[candidate])) --candidate;
  if (is_continuation_byte(text[candidate])) return position - 1;  // only stray continuation bytes
  const Decoded decoded = next(text, candidate);
  if (candidate + decoded.length >= position) return candidate;
  // The lead's unit ends earlier; the bytes between are stray, one unit each.
  return position - 1;
}

std::expected<void, InvalidUtf8> validate(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t position = 0;
  while (position < text.size()) {
    position = skip_ascii_words(text, position);
    if (position >= text.size()) break;
    if (bytes[position] < 0x80) {
      ++position;
      continue;
    }
    const Decoded decoded = detail::next_multibyte(bytes + position, text.size() - position);
    if (!decoded.valid) return std::unexpected(InvalidUtf8{position});
    position += decoded.length;
  }
  return {};
}

std::string lossy(std::string_view text) {
  const auto checked = validate(text);
  if (checked) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t position = checked.error().offset;
  out.append(text.substr(0, position));
  while (position < text.size()) {
    const Decoded decoded = next(text, position);
    if (decoded.valid) {
      out.append(text.substr(position, decoded.length));
    } else {
      out.append(REPLACEMENT_BYTES);
    }
    position += decoded.length;
  }
  return out;
}

void append(std::string& out, char32_t c) {
  if (c > MAX_CODE_POINT || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT_CHARACTER;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encode(char32_t code_point) {
  std::string out;
  append(out, code_point);
  return out;
}

}  // namespace tessary::utf8
