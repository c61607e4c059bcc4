/*
 * Builds the counter's text and the scripts that put texts into the bar's page.
 */
#include "chrome/popups/find_bar_model.h"

#include <fmt/format.h>

#include "chrome/webview/escape.h"

namespace tessary::chrome::popups {

namespace {

// Replaces the first "{}" of `text`, when it has one.
void fill_first(std::string& text, std::string_view value) {
  const std::size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, value);
}

}  // namespace

std::string find_counter_text(std::optional<std::size_t> current, std::size_t total, std::string_view position,
                              std::string_view no_matches) {
  if (total == 0) return std::string(no_matches);
  // Matches exist but none is current: 7 matches give "7".
  if (!current) return fmt::format("{}", total);
  std::string text(position);
  // `current` counts from 0: index 2 of 7 in "{} of {}" gives "3 of {}", then "3 of 7".
  fill_first(text, fmt::format("{}", *current + 1));
  fill_first(text, fmt::format("{}", total));
  return text;
}

std::string counter_script(std::string_view text) {
  return "__tessary_dispatch({type:'counterUpdate',text:'" + webview::js_string_escape(text) + "'})";
}

std::string set_query_script(std::string_view query) {
  // Escaped because the query sits inside a single-quoted script string, which a quote in it would
  // end.
  return "var i=document.getElementById('query');if(i){i.value='" + webview::js_string_escape(query) + "';}";
}

}  // namespace tessary::chrome::popups
