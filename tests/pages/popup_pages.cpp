/*
 * Builds the quick open, recover and find bar pages from fixed inputs and writes each beside a
 * JSON file of named scripts that change it. For the two lists, the page is rendered from the
 * untouched state first, and the selection is moved only afterwards, so the script carries a
 * change the page does not yet show. All pages and scripts are ready before the first file is
 * written. The folder must already exist.
 */
#include "popup_pages.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chrome/popups/find_bar_model.h"
#include "chrome/popups/pages.h"
#include "chrome/popups/quick_open_model.h"
#include "chrome/popups/recover_model.h"
#include "chronicle/diff.h"

namespace {

using namespace tessary::chrome::popups;

// Binary mode writes the text byte for byte, without line-end translation.
bool write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int write_popup_pages(const std::filesystem::path& folder) {
  // Quick open: 25 documents; the third is the open one, the first has a
  // name that would open a comment in a script.
  std::vector<QuickOpenCandidate> candidates;
  candidates.push_back(quick_open_candidate("/book/a<!--b.md", std::nullopt));
  // Together with the first entry this gives 25. At i = 2 the path equals the open document's
  // path, which makes the third entry, index 2, the open one.
  for (int i = 1; i < 25; ++i) {
    candidates.push_back(quick_open_candidate("/book/chapter " + std::to_string(i) + ".md", "/book/chapter 2.md"));
  }
  QuickOpenState quick_open = QuickOpenState::over(candidates);
  const std::string quick_open_html = quick_open_page(QuickOpenTexts{}, quick_open.items_json());
  const std::string all_rows = quick_open.items_json();
  // The selection must move after the page text is taken above; otherwise page and script would
  // show the same row and the script would have nothing to change.
  quick_open.list.select(15);
  const nlohmann::json quick_open_scripts = {
      {"row15", quick_open.results()},
      {"none", results_script("[]", 0)},
  };

  // Recover: three passages, the newest holding markup that must show as text.
  std::vector<tessary::chronicle::LostPassage> passages;
  passages.push_back({"The rain fell on the\nold roof.", "", "chapter.md", {}});
  passages.push_back({"Second *passage*", "", "notes.md", {}});
  passages.push_back({"</script><b>x</b>", "", "a<!--b.md", {}});
  RecoverState recover = RecoverState::over(passages);
  const std::string recover_html = recover_page(recover.rows_json());
  // Here too the page is rendered before the selection moves, so the script holds the difference.
  recover.list.select(1);
  const nlohmann::json recover_scripts = {
      {"second", recover.results()},
      {"none", results_script("[]", 0)},
  };

  const std::string find_html = find_bar_page(FindBarTexts{}, "");
  // The tricky query combines both kinds of quotes' hazards: an apostrophe, double quotes, a
  // backslash and U+2028, which older JavaScript engines treat as a line end inside a string
  // literal. The next one does the same with a plain line break.
  const nlohmann::json find_scripts = {
      {"counter", counter_script(find_counter_text(2, 12, "{} of {}", "No matches"))},
      {"tricky", set_query_script("say \"it's\" \\ now\u2028end")},
      {"lineBreak", set_query_script("two\nlines")},
      {"clear", std::string(CLEAR_SCRIPT)},
      {"focus", std::string(FOCUS_SCRIPT)},
  };
  // The chain stops at the first file that cannot be written, so later ones may be absent or left
  // from an earlier run when this returns 1.
  if (!write(folder / "quick_open.html", quick_open_html) ||
      !write(folder / "quick_open.scripts.json", quick_open_scripts.dump(2)) ||
      !write(folder / "recover.html", recover_html) || !write(folder / "recover.scripts.json", recover_scripts.dump(2)) ||
      !write(folder / "find_bar.html", find_html) || !write(folder / "find_bar.scripts.json", find_scripts.dump(2))) {
    std::cerr << "page_fixtures: cannot write the popups' pages into " << folder << "\n";
    return 1;
  }
  return 0;
}
