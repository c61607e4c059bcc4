#pragma once
// Plural rules and counted texts. A counted text is stored as four forms, one
// per plural category, each carrying the marker "{}" where the count goes.
// Every language table names the rule that picks the form for a count, so the
// rule and the forms always travel together in one record.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary::i18n {

// The category of a count; its value is also the index into a form array.
enum class PluralCategory : std::uint8_t { One = 0, Few = 1, Many = 2, Other = 3 };

// The four forms of a counted text, indexed by PluralCategory.
using PluralForms = std::array<std::string_view, 4>;

// The words for two to twelve, in order.
using NumberWords = std::array<std::string_view, 11>;

// Picks the category of a count. Exactly the four rules below exist.
using PluralRule = PluralCategory (*)(std::uint32_t count);

// 1 is One; everything else, 0 included, is Other.
PluralCategory plural_one_other(std::uint32_t count);
// 1 is One; 2 to 4 are Few; 0 and 5 up are Other.
PluralCategory plural_czech(std::uint32_t count);
// 1 alone is One; last digit 2-4 outside 12-14 is Few; everything else is Many.
PluralCategory plural_polish(std::uint32_t count);
// Last digit 1 outside 11 is One; last digit 2-4 outside 12-14 is Few;
// everything else is Many.
PluralCategory plural_east_slavic(std::uint32_t count);

// The form the rule picks for the count, with every "{}" replaced by the count
// in plain decimal digits.
std::string format_plural(std::uint32_t count, const PluralForms& forms, PluralRule rule);

// The days-running headline: counts from 2 to 12 are written as the table's
// number words, others in digits; the form follows the numeric count, and the
// first character of the result is capitalised with the case rules of
// `language` (a language tag such as "tr", so that Turkish "iki" becomes "İki").
std::string format_days_running(std::uint32_t count, const PluralForms& forms,
                                const NumberWords& number_words, PluralRule rule,
                                std::string_view language);

// Replaces every "{}" in `text`, left to right, by `value`; the inserted text
// is never scanned again.
std::string replace_markers(std::string_view text, std::string_view value);

}  // namespace tessary::i18n
