/*
 * Parses version text strictly, answering with an empty optional at the first deviation.
 * parse_version cuts the trimmed text at its dots and parse_number converts each piece.
 */
#include "update/version.h"

#include <array>
#include <limits>

namespace tessary::update {
namespace {

// Spelled out rather than using isspace, which depends on the locale and is undefined for negative
// char values.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint32_t> parse_number(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    // value is at most 4294967295 before this step, so ten times that plus 9 still fits in 64
    // bits.
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked on every digit, so a long run of digits cannot wrap around.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  text = trim(text);
  std::array<std::uint32_t, 3> numbers{};
  std::size_t index = 0;
  while (true) {
    if (index == numbers.size()) return std::nullopt;  // a fourth part, even an empty one
    const std::size_t dot = text.find('.');
    // Without a further dot, substr takes the rest. "1.2." leaves an empty third piece, which
    // parse_number refuses.
    const std::optional<std::uint32_t> number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    numbers[index++] = *number;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // "1.2" ends the loop with index at 2 and is refused here.
  if (index != numbers.size()) return std::nullopt;
  return Version{numbers[0], numbers[1], numbers[2]};
}

}  // namespace tessary::update
