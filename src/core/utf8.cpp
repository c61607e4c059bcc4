#include "core/utf8.h"

#include <bit>
#include <cstring>

namespace tessary::utf8 {

namespace {

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;

// The offset within an eight-byte word (as loaded from memory) of its first
// byte with the high bit set; `high` holds only those bits and is not 0.
int first_high_byte(std::uint64_t high) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countr_zero(high) / 8;
  } else {
    return std::countl_zero(high) / 8;
  }
}

// The length of the valid character whose lead byte (not ASCII) is at
// `position`, or 0 when no valid character begins there.
std::size_t valid_length(const unsigned char* bytes, std::size_t position, std::size_t size) {
  const detail::LeadRule rule = detail::LEAD_RULES[bytes[position]];
  if (rule.length == 0 || position + rule.length > size) return 0;
  const unsigned char second = bytes[position + 1];
  if (second < rule.second_low || second > rule.second_high) return 0;
  if (rule.length >= 3 && !is_continuation_byte(bytes[position + 2])) return 0;
  if (rule.length == 4 && !is_continuation_byte(bytes[position + 3])) return 0;
  return rule.length;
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
  const std::size_t size = text.size();
  std::size_t position = 0;
  while (position < size) {
    // Prose is mostly ASCII: skip it eight bytes at a time, and land on the
    // first byte that is not.
    while (position + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, bytes + position, 8);
      const std::uint64_t high = word & HIGH_BITS;
      if (high != 0) {
        position += static_cast<std::size_t>(first_high_byte(high));
        break;
      }
      position += 8;
    }
    if (position >= size) break;
    if (bytes[position] < 0x80) {
      ++position;
      continue;
    }
    // A run of characters that are not ASCII (a word of Greek, Japanese
    // text) is checked without going back to the word loop.
    do {
      const std::size_t length = valid_length(bytes, position, size);
      if (length == 0) return std::unexpected(InvalidUtf8{position});
      position += length;
    } while (position < size && bytes[position] >= 0x80);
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
