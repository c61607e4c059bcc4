/*
 * Turns a language tag into a Language value and that value into its text table. The tag is first
 * matched whole for the regional cases, then by its two-letter primary subtag, and whatever
 * matches nothing ends as English. table_of returns a reference to a table with static storage, so
 * callers may keep it.
 */
#include "i18n/tables.h"

#include <string>

namespace tessary::i18n {

std::string_view language_name(Language language) {
  switch (language) {
    case Language::English: return "English";
    case Language::French: return "French";
    case Language::Italian: return "Italian";
    case Language::Spanish: return "Spanish";
    case Language::PortugueseBrazil: return "Portuguese (Brazil)";
    case Language::PortuguesePortugal: return "Portuguese (Portugal)";
    case Language::German: return "German";
    case Language::Dutch: return "Dutch";
    case Language::Turkish: return "Turkish";
    case Language::Polish: return "Polish";
    case Language::Russian: return "Russian";
    case Language::Ukrainian: return "Ukrainian";
    case Language::Swedish: return "Swedish";
    case Language::Danish: return "Danish";
    case Language::NorwegianBokmal: return "Norwegian Bokmål";
    case Language::Finnish: return "Finnish";
    case Language::Greek: return "Greek";
    case Language::Czech: return "Czech";
  }
  // Reached only by a value outside the enumeration. With no default label above, compilers can
  // warn when a new language lacks a case.
  return "English";
}

Language language_for_tag(std::string_view tag) {
  std::string copy(tag);
  for (char& byte : copy) {
    if (byte == '_') byte = '-';
  }
  // Regional English has no table of its own; European Portuguese does, and
  // only the exact tag selects it.
  if (copy == "en-GB" || copy == "en-AU") return Language::English;
  // Has to come before the subtag search, where "pt" means Brazilian: "pt", "pt-BR" and "pt-AO"
  // all end there.
  if (copy == "pt-PT") return Language::PortuguesePortugal;

  // Without a hyphen find returns npos and the whole tag is the primary subtag. The view points
  // into copy, which has to outlive it.
  const std::string_view primary = std::string_view(copy).substr(0, copy.find('-'));
  // The entries below all have two letters, so "fil" or an empty tag is English at once.
  if (primary.size() != 2) return Language::English;

  struct Subtag {
    std::string_view subtag;
    Language language;
  };
  // Norwegian is listed under both "nb" and the general "no"; "nn" is not listed and gives
  // English.
  static constexpr Subtag subtags[] = {
      {"en", Language::English},         {"fr", Language::French},
      {"it", Language::Italian},         {"es", Language::Spanish},
      {"pt", Language::PortugueseBrazil}, {"de", Language::German},
      {"nl", Language::Dutch},           {"tr", Language::Turkish},
      {"pl", Language::Polish},          {"ru", Language::Russian},
      {"uk", Language::Ukrainian},       {"sv", Language::Swedish},
      {"da", Language::Danish},          {"nb", Language::NorwegianBokmal},
      {"no", Language::NorwegianBokmal}, {"fi", Language::Finnish},
      {"el", Language::Greek},           {"cs", Language::Czech},
  };
  for (const Subtag& entry : subtags) {
    if (primary == entry.subtag) return entry.language;
  }
  return Language::English;
}

// A new language needs a case here and in language_name, and an entry in language_for_tag before a
// tag can choose it.
const UiText& table_of(Language language) {
  switch (language) {
    case Language::English: return english_table;
    case Language::French: return french_table;
    case Language::Italian: return italian_table;
    case Language::Spanish: return spanish_table;
    case Language::PortugueseBrazil: return portuguese_brazil_table;
    case Language::PortuguesePortugal: return portuguese_portugal_table;
    case Language::German: return german_table;
    case Language::Dutch: return dutch_table;
    case Language::Turkish: return turkish_table;
    case Language::Polish: return polish_table;
    case Language::Russian: return russian_table;
    case Language::Ukrainian: return ukrainian_table;
    case Language::Swedish: return swedish_table;
    case Language::Danish: return danish_table;
    case Language::NorwegianBokmal: return norwegian_bokmal_table;
    case Language::Finnish: return finnish_table;
    case Language::Greek: return greek_table;
    case Language::Czech: return czech_table;
  }
  return english_table;
}

}  // namespace tessary::i18n
