#pragma once
// The program's one UTF-8 codec. Every place that decodes, checks or repairs
// text goes through it, so that one malformed sequence means the same thing
// everywhere.
//
// Valid UTF-8 is what the Unicode standard calls well-formed: no overlong
// forms, no surrogates (U+D800..U+DFFF, i.e. ED A0..BF), nothing above
// U+10FFFF, no continuation byte without its lead, no sequence cut short.
// NUL is an ordinary character here (U+0000), and no entry point refuses
// text for holding one. Three places treat it apart, each for its own
// reason: the Markdown source guard turns it into U+FFFD as the parser
// would, the system clipboard offers no text holding one (a reader would get
// only what precedes it), and TOML allows none in a configuration file.
//
// Where invalid bytes are replaced, each maximal subpart of an ill-formed
// sequence becomes one U+FFFD: a lead byte with the continuation bytes that
// could still have completed it counts once, and a byte that could never
// have continued it starts a new unit. "\xE2\x82" followed by "A" gives one
// U+FFFD and "A"; "\xF0\x80\x80" gives three, since \x80 cannot follow \xF0.
// This is the practice of the web's encoders, and what `next` steps over.
//
// Which entry point refuses invalid text and which repairs it is the
// caller's policy: documents, configuration files, clipboard text and text
// handed to the editors are refused; only texts whose characters are
// replaced by design (file paths as text, session keys, history reads) go
// through `lossy`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tessary::utf8 {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';
inline constexpr std::string_view REPLACEMENT_BYTES = "\xEF\xBF\xBD";
inline constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

// One step of decoding. `length` is never 0: for a valid character it is its
// byte count (1 to 4), for an invalid one the length of the maximal subpart
// (1 to 3) that a replacing reader turns into one U+FFFD.
struct Decoded {
  char32_t code_point = 0;  // REPLACEMENT_CHARACTER when not valid
  std::uint8_t length = 1;
  bool valid = true;
};

// Where a text stops being valid UTF-8: the offset of the first byte that
// does not begin a valid character.
struct InvalidUtf8 {
  std::size_t offset = 0;
};

// True for the bytes 80..BF, which never begin a character.
constexpr bool is_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }
constexpr bool is_continuation_byte(char byte) { return is_continuation_byte(static_cast<unsigned char>(byte)); }

namespace detail {

// The bytes allowed right after a lead byte: most leads take any
// continuation byte, but a few narrow the range so that overlong forms,
// surrogates and values past U+10FFFF are never begun.
struct LeadRule {
  std::uint8_t length;  // 0: the byte cannot begin a character (or is ASCII)
  std::uint8_t second_low;
  std::uint8_t second_high;
};

constexpr LeadRule rule_for(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

// The rules of all 256 bytes, so that a lead costs one look-up.
inline constexpr std::array<LeadRule, 256> LEAD_RULES = [] {
  std::array<LeadRule, 256> rules{};
  for (unsigned byte = 0; byte < 256; ++byte) rules[byte] = rule_for(static_cast<unsigned char>(byte));
  return rules;
}();

constexpr Decoded invalid(std::size_t length) {
  return Decoded{REPLACEMENT_CHARACTER, static_cast<std::uint8_t>(length), false};
}

// Decodes a character whose lead byte is not ASCII; inline because the
// scanners of prose call it for every such character.
constexpr Decoded next_multibyte(const unsigned char* bytes, std::size_t available) {
  const unsigned char lead = bytes[0];
  const LeadRule rule = LEAD_RULES[lead];
  if (rule.length == 0) return invalid(1);
  if (available < 2 || bytes[1] < rule.second_low || bytes[1] > rule.second_high) return invalid(1);
  char32_t code_point = (lead & (0x7F >> rule.length));
  code_point = (code_point << 6) | (bytes[1] & 0x3F);
  for (std::size_t i = 2; i < rule.length; ++i) {
    // Everything read so far could still have been a character: the bytes
    // up to here are one maximal subpart when this one does not continue it.
    if (i >= available || !is_continuation_byte(bytes[i])) return invalid(i);
    code_point = (code_point << 6) | (bytes[i] & 0x3F);
  }
  return Decoded{code_point, rule.length, true};
}

}  // namespace detail

// Decodes the character that begins at `position` (which must be below the
// text's size).
inline Decoded next(std::string_view text, std::size_t position) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + position;
  if (bytes[0] < 0x80) return Decoded{bytes[0], 1, true};
  return detail::next_multibyte(bytes, text.size() - position);
}

// The start of the character (or invalid unit, as `next` steps) that ends
// at `position`; 0 at 0. Stepping back with it visits the same boundaries as
// stepping forward with `next`. A `position` inside a character gives the
// start of that character.
std::size_t previous(std::string_view text, std::size_t position);

// Whole text valid, or where it first is not. Mostly-ASCII prose is checked
// eight bytes at a time.
std::expected<void, InvalidUtf8> validate(std::string_view text);
inline bool is_valid(std::string_view text) { return validate(text).has_value(); }

// The text with each maximal invalid subpart replaced by U+FFFD; a valid
// text comes back unchanged.
std::string lossy(std::string_view text);

// Appends the UTF-8 form of a code point; a surrogate or a value above
// U+10FFFF is not a character and is written as U+FFFD.
void append(std::string& out, char32_t code_point);
std::string encode(char32_t code_point);

}  // namespace tessary::utf8
