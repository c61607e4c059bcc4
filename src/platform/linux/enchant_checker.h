#pragma once
// The spelling library's dictionaries behind the spell checker interface.
// Everything here runs on the "spellcheck" thread.

#include <memory>

#include "spellcheck/checker.h"
#include "spellcheck/factory.h"

namespace tessary::platform {

// Dictionaries of the spelling library, its hunspell provider first. The
// library's personal word lists are never written: the program keeps its
// own ignored words.
std::unique_ptr<spellcheck::DictionaryProvider> make_enchant_provider();

// The checker for the interface language, else American English, else one
// that reports nothing.
std::unique_ptr<spellcheck::SpellChecker> make_spell_checker();

}  // namespace tessary::platform
