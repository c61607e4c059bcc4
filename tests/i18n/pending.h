#pragma once
// Tables not yet translated; their checks are skipped until they are.
#include <algorithm>
#include <initializer_list>
#include "i18n/tables.h"
namespace tessary::i18n {
inline bool table_pending(Language language) {
  using enum Language;
  static const std::initializer_list<Language> pending = {
      
      Russian, Ukrainian, Swedish, Danish, NorwegianBokmal, Finnish, Greek, Czech};
  return std::find(pending.begin(), pending.end(), language) != pending.end();
}
}  // namespace tessary::i18n
