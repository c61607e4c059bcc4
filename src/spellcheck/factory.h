#pragma once
// Choosing the checker the "spellcheck" thread works with: the dictionary of
// the interface language, else American English, else none at all, when
// spelling is off.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/locale.h"
#include "spellcheck/checker.h"

namespace tessary::spellcheck {

inline constexpr std::string_view THREAD_LOG_TARGET = "tessary::spellcheck::thread";
inline constexpr std::string_view FALLBACK_LANGUAGE = "en_US";

// Where dictionaries come from (a spelling library's broker).
class DictionaryProvider {
 public:
  virtual ~DictionaryProvider() = default;
  // The dictionary for a tag such as "de_DE"; null when there is none.
  virtual std::unique_ptr<WordDictionary> request_dictionary(std::string_view tag) = 0;
};

// An interface language ("de-DE", "pt") as a dictionary tag ("de_DE", "pt").
std::string dictionary_tag(std::string_view language);

// The checker for the environment's interface language, else for "en_US";
// with neither, a warning and a checker that reports nothing.
std::unique_ptr<SpellChecker> make_spell_checker(DictionaryProvider& provider,
                                                 const i18n::EnvironmentLookup& environment);

}  // namespace tessary::spellcheck
