/*
 * Puts the sidebar's HTML page together from a template, a stylesheet and a script embedded in the
 * program. sidebar_page builds a table of placeholder values, appends the goals pane's own entries
 * and lets compose_page fill the template. An error from that last step goes to the caller
 * unchanged.
 */
#include "chrome/sidebar_panel/page.h"

#include "chrome/webview/embed.h"
#include "i18n/ui_text.h"

// The assets get a read-only section of their own. The closing popsection puts the assembler back
// in the section it was in, so that what follows is not emitted among the assets.
asm(".pushsection .rodata.tessary_sidebar_assets, \"a\", @progbits\n"
    TESSARY_EMBED_ASSET(tessary_sidebar_html, "panels/sidebar.html")
    TESSARY_EMBED_ASSET(tessary_sidebar_css, "panels/sidebar.css")
    TESSARY_EMBED_ASSET(tessary_sidebar_js, "panels/sidebar.js")
    ".popsection\n");

extern "C" {
// Declared as arrays, so that each name stands for the address of its label. As pointers they
// would be loaded from the asset's first bytes.
extern const char tessary_sidebar_html_start[], tessary_sidebar_html_end[];
extern const char tessary_sidebar_css_start[], tessary_sidebar_css_end[];
extern const char tessary_sidebar_js_start[], tessary_sidebar_js_end[];
}

namespace tessary::chrome::sidebar_panel {

namespace {

std::string_view trim_trailing_space(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string_view sidebar_template() { return webview::embedded_text(tessary_sidebar_html_start, tessary_sidebar_html_end); }

std::string_view sidebar_css() { return webview::embedded_text(tessary_sidebar_css_start, tessary_sidebar_css_end); }

std::string_view sidebar_js() { return webview::embedded_text(tessary_sidebar_js_start, tessary_sidebar_js_end); }

std::string goals_tab_text(std::string_view menu_label) {
  // U+2026 in UTF-8 is three bytes, which are compared and cut off as a whole.
  constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";
  while (menu_label.ends_with(ELLIPSIS)) menu_label.remove_suffix(ELLIPSIS.size());
  while (menu_label.ends_with("...")) menu_label.remove_suffix(3);
  // White space goes last because it may stand before the dots: "Goals ..." first becomes "Goals "
  // and then "Goals".
  return std::string(trim_trailing_space(menu_label));
}

// Building the initial outline takes the next epoch, so every call makes the epoch of an earlier
// outline stale, even when compose_page then fails.
std::expected<std::string, webview::TemplateError> sidebar_page(SidebarPane pane, const GoalsPaneState& goals,
                                                               const std::vector<OutlineFile>& outline) {
  using webview::FillContext;
  using webview::FillEntry;
  const i18n::UiText& text = i18n::ui_text();
  const bool on_goals = pane == SidebarPane::Goals;
  // The four class entries depend on on_goals together, so that one tab is active and the other
  // pane hidden. For Structure, GOALS_TAB_CLASS is empty, GOALS_PANE_CLASS is "hidden" and
  // STRUCTURE_TAB_CLASS is "active".
  std::vector<FillEntry> entries{
      {"SIDEBAR_CSS", std::string(sidebar_css()), FillContext::ProgramMarkup},
      {"SIDEBAR_JS", std::string(sidebar_js()), FillContext::ProgramMarkup},
      {"GOALS_TAB", goals_tab_text(text.menu_goals), FillContext::Html},
      {"STRUCTURE_TAB", std::string(text.sidebar_structure), FillContext::Html},
      {"STRUCTURE_EMPTY", std::string(text.sidebar_no_scenes), FillContext::Html},
      {"CLOSE_LABEL", std::string(text.find_close), FillContext::Html},
      {"GOALS_TAB_CLASS", on_goals ? "active" : "", FillContext::ProgramMarkup},
      {"STRUCTURE_TAB_CLASS", on_goals ? "" : "active", FillContext::ProgramMarkup},
      {"GOALS_PANE_CLASS", on_goals ? "" : "hidden", FillContext::ProgramMarkup},
      {"STRUCTURE_PANE_CLASS", on_goals ? "hidden" : "", FillContext::ProgramMarkup},
      // The names and labels go through the same script-context rule as every
      // JSON text the program places in a page.
      {"INITIAL_OUTLINE", outline_update_script(outline), FillContext::Json},
  };
  std::vector<FillEntry> pane_entries = goals_pane_entries(goals, text);
  // The strings are moved out, so pane_entries must not be read after this.
  entries.insert(entries.end(), std::make_move_iterator(pane_entries.begin()),
                 std::make_move_iterator(pane_entries.end()));
  return webview::compose_page(sidebar_template(), entries);
}

}  // namespace tessary::chrome::sidebar_panel
