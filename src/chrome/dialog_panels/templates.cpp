/*
 * Embeds the dialog pages and stylesheets in the program's read-only data and hands each out as a
 * view of its text. An assembler block places the files, the extern declarations give their start
 * and end symbols to C++, and each accessor passes one such pair on. An asset's name must
 * therefore agree in all three places.
 */
#include "chrome/dialog_panels/templates.h"

#include "chrome/webview/embed.h"

// The section is pushed and popped so that what the compiler emits next lands where it would have
// without this block. The "a" flag alone makes the bytes loaded, but neither writable nor
// executable.
asm(".pushsection .rodata.tessary_dialog_assets, \"a\", @progbits\n"
    TESSARY_EMBED_ASSET(tessary_dialog_prefs_html, "panels/preferences.html")
    TESSARY_EMBED_ASSET(tessary_dialog_prefs_css, "panels/preferences.css")
    TESSARY_EMBED_ASSET(tessary_dialog_export_html, "panels/export_form.html")
    TESSARY_EMBED_ASSET(tessary_dialog_export_css, "panels/export_form.css")
    TESSARY_EMBED_ASSET(tessary_dialog_about_html, "panels/about.html")
    TESSARY_EMBED_ASSET(tessary_dialog_about_css, "panels/about.css")
    TESSARY_EMBED_ASSET(tessary_dialog_reflection_html, "panels/reflection.html")
    TESSARY_EMBED_ASSET(tessary_dialog_reflection_css, "panels/reflection.css")
    ".popsection\n");

extern "C" {
// C linkage keeps the names unmangled, to match the assembler's symbols. They are arrays because
// the symbol's address is what is wanted; declared as pointers, the first bytes of a page would be
// read as an address.
extern const char tessary_dialog_prefs_html_start[], tessary_dialog_prefs_html_end[];
extern const char tessary_dialog_prefs_css_start[], tessary_dialog_prefs_css_end[];
extern const char tessary_dialog_export_html_start[], tessary_dialog_export_html_end[];
extern const char tessary_dialog_export_css_start[], tessary_dialog_export_css_end[];
extern const char tessary_dialog_about_html_start[], tessary_dialog_about_html_end[];
extern const char tessary_dialog_about_css_start[], tessary_dialog_about_css_end[];
extern const char tessary_dialog_reflection_html_start[], tessary_dialog_reflection_html_end[];
extern const char tessary_dialog_reflection_css_start[], tessary_dialog_reflection_css_end[];
}

namespace tessary::chrome::dialog_panels {

std::string_view preferences_template() { return webview::embedded_text(tessary_dialog_prefs_html_start, tessary_dialog_prefs_html_end); }
std::string_view preferences_css() { return webview::embedded_text(tessary_dialog_prefs_css_start, tessary_dialog_prefs_css_end); }
std::string_view export_form_template() {
  return webview::embedded_text(tessary_dialog_export_html_start, tessary_dialog_export_html_end);
}
std::string_view export_form_css() { return webview::embedded_text(tessary_dialog_export_css_start, tessary_dialog_export_css_end); }
std::string_view about_template() { return webview::embedded_text(tessary_dialog_about_html_start, tessary_dialog_about_html_end); }
std::string_view about_css() { return webview::embedded_text(tessary_dialog_about_css_start, tessary_dialog_about_css_end); }
// build_reflection_page fills the stylesheet below into this template.
std::string_view reflection_template() {
  return webview::embedded_text(tessary_dialog_reflection_html_start, tessary_dialog_reflection_html_end);
}
std::string_view reflection_css() {
  return webview::embedded_text(tessary_dialog_reflection_css_start, tessary_dialog_reflection_css_end);
}

}  // namespace tessary::chrome::dialog_panels
