#pragma once
// Version numbers of the form major.minor.patch, as the update manifest and
// the running program give them, compared number by number.

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary::update {

// The program's one version number: the About page shows it and the update
// check compares against it.
inline constexpr std::string_view RUNNING_VERSION = TESSARY_VERSION;

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  // Major first, then minor, then patch, as unsigned numbers: 1.10.0 > 1.9.0.
  auto operator<=>(const Version&) const = default;
};

// Three decimal numbers joined by dots, white space around them trimmed. Each
// number may carry one leading "+" and must fit in 32 bits; anything else
// (two or four parts, an empty part, a sign alone, a "-", a letter, a space
// inside, an overflow) is no version.
std::optional<Version> parse_version(std::string_view text);

}  // namespace tessary::update
