#pragma once
// The 18 compiled-in language tables and the choice of one by language tag.
// A table is always chosen whole: no field ever falls back to another table.

#include <array>
#include <cstdint>
#include <string_view>

#include "i18n/ui_text.h"

namespace tessary::i18n {

enum class Language : std::uint8_t {
  English,
  French,
  Italian,
  Spanish,
  PortugueseBrazil,
  PortuguesePortugal,
  German,
  Dutch,
  Turkish,
  Polish,
  Russian,
  Ukrainian,
  Swedish,
  Danish,
  NorwegianBokmal,
  Finnish,
  Greek,
  Czech,
};

inline constexpr std::size_t LANGUAGE_COUNT = 18;

// Every language, in table order.
inline constexpr std::array<Language, LANGUAGE_COUNT> ALL_LANGUAGES = {
    Language::English,   Language::French,          Language::Italian,
    Language::Spanish,   Language::PortugueseBrazil, Language::PortuguesePortugal,
    Language::German,    Language::Dutch,           Language::Turkish,
    Language::Polish,    Language::Russian,         Language::Ukrainian,
    Language::Swedish,   Language::Danish,          Language::NorwegianBokmal,
    Language::Finnish,   Language::Greek,           Language::Czech,
};

// The English name of a language, for logs and test output.
std::string_view language_name(Language language);

// The table a language tag chooses ("en-US", "pt_PT", "fr"). Underscores count
// as hyphens; "pt-PT" exactly chooses European Portuguese, otherwise the
// primary subtag decides, case-sensitively; anything unknown is English.
Language language_for_tag(std::string_view tag);

// The complete table of a language.
const UiText& table_of(Language language);

// The tables themselves; each lives in its own file under tables/.
extern const UiText english_table;
extern const UiText french_table;
extern const UiText italian_table;
extern const UiText spanish_table;
extern const UiText portuguese_brazil_table;
extern const UiText portuguese_portugal_table;
extern const UiText german_table;
extern const UiText dutch_table;
extern const UiText turkish_table;
extern const UiText polish_table;
extern const UiText russian_table;
extern const UiText ukrainian_table;
extern const UiText swedish_table;
extern const UiText danish_table;
extern const UiText norwegian_bokmal_table;
extern const UiText finnish_table;
extern const UiText greek_table;
extern const UiText czech_table;

}  // namespace tessary::i18n
