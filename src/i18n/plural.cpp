#include "i18n/plural.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "core/utf8.h"

namespace tessary::i18n {
namespace {

bool last_digit_few(std::uint32_t count) {
  const std::uint32_t last_digit = count % 10;
  const std::uint32_t last_two = count % 100;
  return last_digit >= 2 && last_digit <= 4 && !(last_two >= 12 && last_two <= 14);
}

// Capitalises the first character of `text` for a sentence start. The title
// case mapping of one letter is its upper-case mapping except where a language
// upper-cases for all-capital text only: Greek drops the accent in capitals
// ("ΕΞΙ") but keeps it on an initial ("Έξι"). Turkish dotted i maps to "İ".
std::string capitalise_first(std::string_view text, std::string_view language) {
  if (text.empty()) return std::string(text);
  const utf8::Decoded first = utf8::next(text, 0);
  if (!first.valid) return std::string(text);  // Not valid UTF-8: leave it alone.

  icu::UnicodeString letter(static_cast<UChar32>(first.code_point));
  const icu::Locale locale(std::string(language).c_str());
  letter.toTitle(nullptr, locale, U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT);
  std::string result;
  letter.toUTF8String(result);
  result.append(text.substr(first.length));
  return result;
}

}  // namespace

PluralCategory plural_one_other(std::uint32_t count) {
  return count == 1 ? PluralCategory::One : PluralCategory::Other;
}

PluralCategory plural_czech(std::uint32_t count) {
  if (count == 1) return PluralCategory::One;
  if (count >= 2 && count <= 4) return PluralCategory::Few;
  return PluralCategory::Other;
}

PluralCategory plural_polish(std::uint32_t count) {
  if (count == 1) return PluralCategory::One;
  if (last_digit_few(count)) return PluralCategory::Few;
  return PluralCategory::Many;
}

PluralCategory plural_east_slavic(std::uint32_t count) {
  if (count % 10 == 1 && count % 100 != 11) return PluralCategory::One;
  if (last_digit_few(count)) return PluralCategory::Few;
  return PluralCategory::Many;
}

std::string replace_markers(std::string_view text, std::string_view value) {
  std::string result;
  result.reserve(text.size() + value.size());
  std::size_t position = 0;
  while (true) {
    const std::size_t marker = text.find("{}", position);
    if (marker == std::string_view::npos) break;
    result.append(text.substr(position, marker - position));
    result.append(value);
    position = marker + 2;
  }
  result.append(text.substr(position));
  return result;
}

std::string format_plural(std::uint32_t count, const PluralForms& forms, PluralRule rule) {
  const auto category = static_cast<std::size_t>(rule(count));
  return replace_markers(forms[category], std::to_string(count));
}

std::string format_days_running(std::uint32_t count, const PluralForms& forms,
                                const NumberWords& number_words, PluralRule rule,
                                std::string_view language) {
  const std::string count_text =
      count >= 2 && count <= 12 ? std::string(number_words[count - 2]) : std::to_string(count);
  const auto category = static_cast<std::size_t>(rule(count));
  return capitalise_first(replace_markers(forms[category], count_text), language);
}

}  // namespace tessary::i18n
