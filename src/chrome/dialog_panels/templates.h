#pragma once
// The page templates and stylesheets of Preferences, the export form, About
// and the reflection, compiled into the program.

#include <string_view>

namespace tessary::chrome::dialog_panels {

std::string_view preferences_template();
std::string_view preferences_css();
std::string_view export_form_template();
std::string_view export_form_css();
std::string_view about_template();
std::string_view about_css();
std::string_view reflection_template();
std::string_view reflection_css();

}  // namespace tessary::chrome::dialog_panels
