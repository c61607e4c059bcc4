/*
 * Builds a page by replacing the {{NAME}} marks of a template in one left-to-right pass. The table
 * of entries is checked first, then each value is escaped once, and the scan appends template text
 * and values in turn. It searches the template alone, not the growing page, so braces inside a
 * value stay text. Template and table must match both ways: a mark without an entry stops the
 * scan, and an entry left unused fails the call at the end.
 */
#include "chrome/webview/page.h"

#include <algorithm>
#include <vector>

#include "chrome/webview/embedded_assets.h"
#include "chrome/webview/escape.h"

namespace tessary::chrome::webview {

namespace {

constexpr std::string_view OPEN = "{{";
constexpr std::string_view CLOSE = "}}";

bool is_placeholder_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// The placeholder name starting right after "{{" at `name_start`, when
// upper-case name characters up to "}}" follow; empty otherwise.
std::string_view placeholder_at(std::string_view text, std::size_t name_start) {
  std::size_t end = name_start;
  while (end < text.size() && is_placeholder_character(text[end])) ++end;
  // The name must be non-empty and closed at once: "{{TITLE}}" gives TITLE, while "{{}}",
  // "{{title}}" and "{{TITLE }}" give an empty view.
  if (end == name_start || text.substr(end, CLOSE.size()) != CLOSE) return {};
  return text.substr(name_start, end - name_start);
}

std::expected<void, TemplateError> check_entries(std::span<const FillEntry> entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view name = entries[i].placeholder;
    // The scan tests the shared names before it looks in the table, so such an entry could never
    // be used.
    if (name == SHARED_CSS_PLACEHOLDER || name == SHARED_JS_PLACEHOLDER) {
      return std::unexpected(TemplateError{"the shared placeholder {{" + std::string(name) + "}} is filled by the page"});
    }
    // all_of holds for an empty range, so the empty name needs its own test.
    if (name.empty() || !std::ranges::all_of(name, is_placeholder_character)) {
      return std::unexpected(TemplateError{"\"" + std::string(name) + "\" is no placeholder name"});
    }
    // The lookup takes the first entry of a name, so a second one would never be reached.
    for (std::size_t j = 0; j < i; ++j) {
      if (entries[j].placeholder == name) {
        return std::unexpected(TemplateError{"{{" + std::string(name) + "}} is given twice"});
      }
    }
  }
  return {};
}

}  // namespace

std::string shared_css_text(const theme::ThemePalette& palette) {
  std::string text(shared_css());
  text += '\n';
  text += theme::theme_css_block(palette);
  return text;
}

std::string escaped_value(const FillEntry& entry) {
  switch (entry.context) {
    case FillContext::Html: return html_escape(entry.value);
    case FillContext::ScriptString: return js_string_escape(entry.value);
    case FillContext::Json: return json_for_script(entry.value);
    case FillContext::ProgramMarkup: return entry.value;
  }
  return {};
}

std::expected<std::string, TemplateError> compose_page(std::string_view page_template,
                                                       std::span<const FillEntry> entries,
                                                       const theme::ThemePalette& palette) {
  if (auto checked = check_entries(entries); !checked) return std::unexpected(checked.error());
  std::vector<std::string> values;
  values.reserve(entries.size());
  // values[i] belongs to entries[i]; a placeholder that occurs several times reuses the same
  // escaped text.
  for (const FillEntry& entry : entries) values.push_back(escaped_value(entry));
  std::vector<bool> used(entries.size(), false);
  const std::string css = shared_css_text(palette);
  const std::string_view script = shared_js();

  std::string page;
  page.reserve(page_template.size() + css.size() + script.size() + 256);
  std::size_t copied = 0;
  // The search resumes one character on, not two, so "{{{TITLE}}" fails at 0 but matches at 1 and
  // keeps its first brace.
  for (std::size_t at = page_template.find(OPEN); at != std::string_view::npos;
       at = page_template.find(OPEN, at + 1)) {
    if (at < copied) continue;
    const std::string_view name = placeholder_at(page_template, at + OPEN.size());
    // `copied` stays where it is, so these braces reach the page later as ordinary template text.
    if (name.empty()) continue;
    std::string_view value;
    if (name == SHARED_CSS_PLACEHOLDER) {
      value = css;
    } else if (name == SHARED_JS_PLACEHOLDER) {
      value = script;
    } else {
      const auto found = std::ranges::find(entries, name, &FillEntry::placeholder);
      if (found == entries.end()) {
        return std::unexpected(TemplateError{"no value for {{" + std::string(name) + "}}"});
      }
      const auto index = static_cast<std::size_t>(found - entries.begin());
      used[index] = true;
      value = values[index];
    }
    page.append(page_template.substr(copied, at - copied));
    page.append(value);
    // Steps past the closing braces: "{{TITLE}}" at 10 gives 10 + 2 + 5 + 2 = 19.
    copied = at + OPEN.size() + name.size() + CLOSE.size();
  }
  page.append(page_template.substr(copied));

  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!used[i]) {
      return std::unexpected(
          TemplateError{"the template has no {{" + std::string(entries[i].placeholder) + "}}"});
    }
  }
  return page;
}

std::expected<std::string, TemplateError> compose_page(std::string_view page_template,
                                                       std::span<const FillEntry> entries) {
  return compose_page(page_template, entries, theme::derive_palette());
}

}  // namespace tessary::chrome::webview
