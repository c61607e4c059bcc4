#pragma once
// Panel pages: a template from assets/ with upper-case placeholders in double
// braces ("{{TITLE}}") filled in one pass from a table, together with the
// shared stylesheet (and the current theme's colours) and the shared page
// script. Inserted text is never scanned again, so a document named
// "{{SHARED_JS}}" stays a name.

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "theme/palette.h"

namespace tessary::chrome::webview {

// Where a value lands in the page, which decides how it is escaped.
enum class FillContext {
  // Element text or a quoted attribute: `html_escape`.
  Html,
  // Inside a single-quoted script string: `js_string_escape`.
  ScriptString,
  // JSON text inside a script: "<", U+2028 and U+2029 escaped
  // (`json_for_script`; `page_json` already did it, doing it again is a no-op).
  Json,
  // Markup the program made itself (a stylesheet, an option list built from
  // escaped names, a class name, a bare "checked"): inserted as it is.
  ProgramMarkup,
};

struct FillEntry {
  // The placeholder's name without braces: "TITLE" for "{{TITLE}}".
  std::string_view placeholder;
  std::string value;
  FillContext context = FillContext::Html;
};

// A template and its table do not agree: a placeholder of the template that no
// entry fills, an entry for a placeholder the template lacks, an entry given
// twice, or an entry for one of the two shared placeholders. Always a
// mistake of the program, which the page tests catch.
struct TemplateError {
  std::string message;
};

inline constexpr std::string_view SHARED_CSS_PLACEHOLDER = "SHARED_CSS";
inline constexpr std::string_view SHARED_JS_PLACEHOLDER = "SHARED_JS";

// The shared stylesheet followed by "\n" and the theme block of `palette`.
std::string shared_css_text(const theme::ThemePalette& palette);

// Fills every placeholder of `page_template` in one pass: "{{SHARED_CSS}}"
// with `shared_css_text`, "{{SHARED_JS}}" with the shared page script (each
// occurrence), every other one with its entry escaped for its context.
std::expected<std::string, TemplateError> compose_page(std::string_view page_template,
                                                       std::span<const FillEntry> entries,
                                                       const theme::ThemePalette& palette);
// With the current theme's palette.
std::expected<std::string, TemplateError> compose_page(std::string_view page_template,
                                                       std::span<const FillEntry> entries);

// The text an entry contributes: its value escaped for its context.
std::string escaped_value(const FillEntry& entry);

}  // namespace tessary::chrome::webview
