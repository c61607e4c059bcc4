/*
 * Builds the popups' pages from HTML templates and style sheets embedded in the program. The
 * assembler block places the files in read-only data, the extern symbols mark where each begins
 * and ends, and the page functions pair a template with a table of values for composed() to fill
 * in. Each value names the context it lands in, which must suit its place in the template.
 */
#include "chrome/popups/pages.h"

#include "chrome/popups/log_target.h"
#include "chrome/webview/embed.h"
#include "chrome/webview/page.h"
#include "core/log.h"

// Switches to a read-only section ("a" is allocated, without the write flag) and back again with
// .popsection, so the code that follows lands in its usual section.
asm(".pushsection .rodata.tessary_popup_assets, \"a\", @progbits\n"
    TESSARY_EMBED_ASSET(tessary_popup_quick_open_html, "panels/quick_open.html")
    TESSARY_EMBED_ASSET(tessary_popup_quick_open_css, "panels/quick_open.css")
    TESSARY_EMBED_ASSET(tessary_popup_recover_html, "panels/recover.html")
    TESSARY_EMBED_ASSET(tessary_popup_recover_css, "panels/recover.css")
    TESSARY_EMBED_ASSET(tessary_popup_find_bar_html, "panels/find_bar.html")
    TESSARY_EMBED_ASSET(tessary_popup_find_bar_css, "panels/find_bar.css")
    ".popsection\n");

extern "C" {
// The names must equal the macro's first argument plus _start or _end, and extern "C" keeps them
// unmangled; a mismatch fails at link time.
extern const char tessary_popup_quick_open_html_start[], tessary_popup_quick_open_html_end[];
extern const char tessary_popup_quick_open_css_start[], tessary_popup_quick_open_css_end[];
extern const char tessary_popup_recover_html_start[], tessary_popup_recover_html_end[];
extern const char tessary_popup_recover_css_start[], tessary_popup_recover_css_end[];
extern const char tessary_popup_find_bar_html_start[], tessary_popup_find_bar_html_end[];
extern const char tessary_popup_find_bar_css_start[], tessary_popup_find_bar_css_end[];
}

namespace tessary::chrome::popups {

namespace {

// Fills the template and returns the page, or an empty string after logging the error, so callers
// have no failure to handle. The table is only borrowed and must live until this returns.
std::string composed(std::string_view page_template, std::span<const webview::FillEntry> entries) {
  auto page = webview::compose_page(page_template, entries);
  if (!page) {
    // A template and its table that disagree are the program's mistake; the
    // page tests catch it. The popup then shows an empty page.
    log::get(LOG_TARGET)->error("popup page: {}", page.error().message);
    return {};
  }
  return std::move(*page);
}

}  // namespace

std::string_view quick_open_template() {
  return webview::embedded_text(tessary_popup_quick_open_html_start, tessary_popup_quick_open_html_end);
}
std::string_view recover_template() {
  return webview::embedded_text(tessary_popup_recover_html_start, tessary_popup_recover_html_end);
}
std::string_view find_bar_template() {
  return webview::embedded_text(tessary_popup_find_bar_html_start, tessary_popup_find_bar_html_end);
}

// items_json holds the rows the page starts with, already as JSON; later lists reach the page
// through results_script().
std::string quick_open_page(const QuickOpenTexts& texts, std::string_view items_json) {
  using webview::FillContext;
  const webview::FillEntry entries[] = {
      {"QUICK_OPEN_CSS",
       std::string(webview::embedded_text(tessary_popup_quick_open_css_start, tessary_popup_quick_open_css_end)),
       FillContext::ProgramMarkup},
      {"PLACEHOLDER", std::string(texts.placeholder), FillContext::Html},
      {"NO_RESULTS", std::string(texts.no_results), FillContext::ScriptString},
      {"INITIAL_ITEMS", std::string(items_json), FillContext::Json},
  };
  return composed(quick_open_template(), entries);
}

// Works like quick_open_page(), but its two texts are constants of the program and not passed in
// by the caller.
std::string recover_page(std::string_view rows_json) {
  using webview::FillContext;
  const webview::FillEntry entries[] = {
      {"RECOVER_CSS", std::string(webview::embedded_text(tessary_popup_recover_css_start, tessary_popup_recover_css_end)),
       FillContext::ProgramMarkup},
      {"PLACEHOLDER", std::string(RECOVER_PLACEHOLDER), FillContext::Html},
      {"NO_RESULTS", std::string(RECOVER_NO_RESULTS), FillContext::ScriptString},
      {"INITIAL_ITEMS", std::string(rows_json), FillContext::Json},
  };
  return composed(recover_template(), entries);
}

// The query is filled into the page itself, so a new bar needs no script to show it. It is escaped
// for HTML here, whereas set_query_script() escapes it for a script string when the bar already
// exists.
std::string find_bar_page(const FindBarTexts& texts, std::string_view query) {
  using webview::FillContext;
  // The interface texts land in attributes, so they are escaped like the
  // query: a translation holding a quote cannot break the element.
  const webview::FillEntry entries[] = {
      {"FIND_BAR_CSS", std::string(webview::embedded_text(tessary_popup_find_bar_css_start, tessary_popup_find_bar_css_end)),
       FillContext::ProgramMarkup},
      {"PLACEHOLDER", std::string(texts.placeholder), FillContext::Html},
      {"INITIAL_QUERY", std::string(query), FillContext::Html},
      {"TITLE_PREV", std::string(texts.previous), FillContext::Html},
      {"TITLE_NEXT", std::string(texts.next), FillContext::Html},
      {"TITLE_CLOSE", std::string(texts.close), FillContext::Html},
  };
  return composed(find_bar_template(), entries);
}

}  // namespace tessary::chrome::popups
