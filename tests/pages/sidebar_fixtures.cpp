// The sidebar's pages for the page tests, built as the program builds them,
// and the scripts the program sends into them.
#include <filesystem>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "chrome/sidebar_panel/goals.h"
#include "chrome/sidebar_panel/outline.h"
#include "chrome/sidebar_panel/page.h"

namespace {

using namespace tessary::chrome::sidebar_panel;

// Takes name and labels by value so that they can be moved into the outline. An empty label list
// gives a document without scenes, a case several pages below need.
OutlineFile document(std::string name, std::vector<std::string> labels, bool reorderable = true,
                     bool show_scenes = true) {
  OutlineFile file;
  file.name = std::move(name);
  for (std::string& label : labels) file.scenes.push_back(OutlineScene{std::move(label), true});
  file.reorderable = reorderable;
  file.show_scenes = show_scenes;
  return file;
}

// Composes the page before opening the file, so a failed composition leaves an existing file
// untouched. It prints the reason for that failure; a failed write is told only by the result.
bool write_page(const std::filesystem::path& path, SidebarPane pane, const GoalsPaneState& goals,
                const std::vector<OutlineFile>& outline) {
  const auto page = sidebar_page(pane, goals, outline);
  if (!page) {
    std::cerr << "page_fixtures: " << page.error().message << "\n";
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out << *page;
  return static_cast<bool>(out);
}

}  // namespace

// Repeats the declaration in page_fixtures.cpp, as there is no shared header. If the parameters
// change here, they must change there too, or the link fails.
int write_sidebar_pages(const std::filesystem::path& folder);

int write_sidebar_pages(const std::filesystem::path& folder) {
  // Three documents in a manuscript and the untitled open one.
  const std::vector<OutlineFile> manuscript{document("One", {"Arrival", "Storm", "Harbour"}),
                                            document("Two", {"Letters", "Journey"}), document("Three", {}),
                                            document("Untitled", {"Draft"}, false)};
  GoalsPaneState goals;
  goals.manuscript = GoalsManuscript{"Novel", "/novel/tessary/manuscript.toml", "2027-01-01", 500, 80000};
  goals.has_path = true;
  goals.today_words = 120;
  // The fraction is set by hand to agree with the other inputs: 120 words of the daily 500 are
  // 0.24.
  goals.today_fraction = 0.24f;
  goals.document_words = 900;
  goals.manuscript_words = 30000;
  goals.streak_days = 2;
  // From here each page is written only if all before it succeeded, so the first failure stops the
  // rest.
  bool ok = write_page(folder / "sidebar.html", SidebarPane::Structure, goals, manuscript);
  ok = ok && write_page(folder / "sidebar_goals.html", SidebarPane::Goals, goals, {});
  ok = ok && write_page(folder / "sidebar_one_empty.html", SidebarPane::Structure, goals, {document("Alone", {})});
  ok = ok && write_page(folder / "sidebar_two_empty.html", SidebarPane::Structure, goals,
                        {document("First", {}), document("Second", {})});
  // One name is shaped like a template placeholder and one label would close a script element.
  // Both are data, and the page tests can see from them whether such text is shown or acted on.
  ok = ok && write_page(folder / "sidebar_hostile.html", SidebarPane::Structure, goals,
                        {document("{{SHARED_JS}}", {"</script><b>bold</b>"}), document("<i>x</i>", {})});
  ok = ok && write_page(folder / "sidebar_pinned.html", SidebarPane::Structure, goals,
                        {document("Only", {"Scene"}, false), document("Also", {}, false)});

  // The fields are independent inputs, passed on as given: the fraction is not worked out from the
  // words, since 250 of 500 would be 0.5. The session length is 61 minutes, just past a full hour.
  SidebarStats stats;
  stats.today_words = 250;
  stats.today_fraction = 0.375f;
  stats.document_words = 900;
  stats.manuscript_words = 30000;
  stats.daily_goal = 500;
  stats.word_target = 80000;
  stats.session_seconds = 3660;
  stats.characters = 4321;
  stats.flow = 0.125f;
  stats.calibrated = true;
  // Must be built after the pages, because outlines are numbered as they are made. A braced list
  // is evaluated from left to right, so outlineAgain gets its number before outlineShorter. Adding
  // a page above shifts both.
  const nlohmann::json scripts = {
      // The first outline of each page took epoch 1..6; these follow.
      {"outlineAgain", outline_update_script(manuscript)},
      {"outlineShorter", outline_update_script({document("One", {"Arrival"}), document("Two", {})})},
      {"stats", stats_update_script(stats)},
      {"selectGoals", select_pane_script(SidebarPane::Goals)},
  };
  std::ofstream out(folder / "sidebar.scripts.json", std::ios::binary);
  out << scripts.dump(2);
  // The condition groups as (ok && out), so a failed page gives 1 even when the scripts were
  // written.
  return ok && out ? 0 : 1;
}
