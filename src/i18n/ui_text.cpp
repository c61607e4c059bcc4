#include "i18n/ui_text.h"

#include "i18n/locale.h"
#include "i18n/tables.h"

namespace tessary::i18n {

// Both values below are function-local statics: the language runtime builds
// each exactly once, makes a concurrent first caller wait for it (the crash
// dialog may ask for its texts from any thread), and reads them without a
// lock afterwards.

const std::string& ui_locale() {
  static const std::string locale = detect_ui_locale();
  return locale;
}

UiText build_ui_text() { return table_of(language_for_tag(ui_locale())); }

const UiText& ui_text() {
  static const UiText text = build_ui_text();
  return text;
}

}  // namespace tessary::i18n
