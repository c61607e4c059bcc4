/*
 * Asks for the interface language's dictionary, then the fallback's, and wraps the first one found
 * in a DictionaryChecker, or returns a SilentChecker when neither exists.
 */
#include "spellcheck/factory.h"

#include <algorithm>

#include "core/log.h"

namespace tessary::spellcheck {

std::string dictionary_tag(std::string_view language) {
  std::string tag(language);
  // Every hyphen is changed, so "zh-Hant-TW" becomes "zh_Hant_TW".
  std::ranges::replace(tag, '-', '_');
  return tag;
}

std::unique_ptr<SpellChecker> make_spell_checker(DictionaryProvider& provider,
                                                 const i18n::EnvironmentLookup& environment) {
  // Having no preferred language and having no dictionary for it both fall through to the
  // fallback, so the caller never gets a null checker.
  if (const std::optional<std::string> language = i18n::preferred_ui_language(environment)) {
    const std::string tag = dictionary_tag(*language);
    if (std::unique_ptr<WordDictionary> dictionary = provider.request_dictionary(tag)) {
      return std::make_unique<DictionaryChecker>(std::move(dictionary), tag);
    }
  }
  if (std::unique_ptr<WordDictionary> dictionary = provider.request_dictionary(FALLBACK_LANGUAGE)) {
    return std::make_unique<DictionaryChecker>(std::move(dictionary), std::string(FALLBACK_LANGUAGE));
  }
  // A machine without a dictionary package is common here: underlining
  // every word would help nobody, so spelling stays quiet.
  log::get(THREAD_LOG_TARGET)->warn("no spelling dictionary; spell checking is off");
  return std::make_unique<SilentChecker>();
}

}  // namespace tessary::spellcheck
