/*
 * Converts a content hash between its hexadecimal text in TOML and a 64-bit integer. Reading is
 * lenient about form and reports a failure with the item's source position. Writing always gives
 * sixteen lower-case digits, which the reader accepts again.
 */
#include "session/detail/session_toml.h"

#include <fmt/format.h>

namespace tessary::session {

toml_records::ReadOutcome ContentHashText::read(const toml::node& item, std::uint64_t& out) {
  const toml::value<std::string>* text = item.as_string();
  if (text == nullptr) return std::unexpected(toml_records::type_error(item, "a hexadecimal string"));
  std::string_view digits = text->get();
  auto failure = [&](std::string_view why) {
    toml_records::TomlReadError error;
    error.message = fmt::format("invalid content hash \"{}\": {}", text->get(), why);
    error.position = toml_records::range_of(item.source());
    return std::unexpected(std::move(error));
  };
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return failure("no digits");
  std::uint64_t value = 0;
  for (char character : digits) {
    unsigned digit = 0;
    if (character >= '0' && character <= '9') {
      digit = static_cast<unsigned>(character - '0');
    } else if (character >= 'a' && character <= 'f') {
      digit = static_cast<unsigned>(character - 'a' + 10);
    } else if (character >= 'A' && character <= 'F') {
      digit = static_cast<unsigned>(character - 'A' + 10);
    } else {
      return failure("invalid digit found in string");
    }
    // The shift below drops the top four bits, so they must still be zero. Sixteen digits "f"
    // pass, since the value is exactly UINT64_MAX >> 4 before the last one; a seventeenth digit
    // fails unless the first was zero.
    if (value > (UINT64_MAX >> 4)) return failure("number too large to fit in 64 bits");
    value = (value << 4) | digit;
  }
  // Assigned only once the whole text has parsed, so a failure leaves out unchanged.
  out = value;
  return {};
}

std::expected<toml_records::TomlValue, toml_records::TomlWriteError> ContentHashText::write(std::uint64_t value,
                                                                                         std::string_view) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text(16, '0');
  // Fills from the right: 42 becomes fourteen zeros followed by "2a".
  for (std::size_t index = text.size(); index-- > 0; value >>= 4) text[index] = DIGITS[value & 0xF];
  return toml_records::TomlValue{std::move(text)};
}

}  // namespace tessary::session
