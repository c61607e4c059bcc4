#pragma once
// The popups' pages, filled from the templates compiled into the program.

#include <string>
#include <string_view>

namespace tessary::chrome::popups {

// The texts a page shows, in the writer's language.
struct QuickOpenTexts {
  std::string_view placeholder = "Search files…";
  std::string_view no_results = "No matching files";
};
struct FindBarTexts {
  std::string_view placeholder = "Find…";
  std::string_view previous = "Previous";
  std::string_view next = "Next";
  std::string_view close = "Close";
};

// The recover texts are the same in every language.
inline constexpr std::string_view RECOVER_PLACEHOLDER = "Search your writing…";
inline constexpr std::string_view RECOVER_NO_RESULTS = "No matching passages";

// `items_json` is the rows' JSON; it is written with the rule for JSON
// inside a script, so no name or passage can end the page's script.
std::string quick_open_page(const QuickOpenTexts& texts, std::string_view items_json);
std::string recover_page(std::string_view rows_json);
std::string find_bar_page(const FindBarTexts& texts, std::string_view query);

// The templates as compiled in.
std::string_view quick_open_template();
std::string_view recover_template();
std::string_view find_bar_template();

}  // namespace tessary::chrome::popups
