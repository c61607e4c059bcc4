#include "chrome/dialog_panels/templates.h"

// The files are pulled in by the assembler at build time, as the shared page
// assets are. TESSARY_PANEL_ASSETS_DIR is the absolute path of assets/.
#define TESSARY_EMBED_DIALOG_ASSET(symbol, file)         \
  ".balign 16\n"                                         \
  ".globl " #symbol "_start\n"                           \
  ".hidden " #symbol "_start\n"                          \
  #symbol "_start:\n"                                    \
  ".incbin \"" TESSARY_PANEL_ASSETS_DIR "/panels/" file "\"\n" \
  ".globl " #symbol "_end\n"                             \
  ".hidden " #symbol "_end\n"                            \
  #symbol "_end:\n"

asm(".pushsection .rodata.tessary_dialog_assets, \"a\", @progbits\n"
    TESSARY_EMBED_DIALOG_ASSET(tessary_dialog_prefs_html, "preferences.html")
    TESSARY_EMBED_DIALOG_ASSET(tessary_dialog_prefs_css, "preferences.css")
    TESSARY_EMBED_DIALOG_ASSET(tessary_dialog_export_html, "export_form.html")
    TESSARY_EMBED_DIALOG_ASSET(tessary_dialog_export_css, "export_form.css")
    TESSARY_EMBED_DIALOG_ASSET(tessary_dialog_about_html, "about.html")
    TESSARY_EMBED_DIALOG_ASSET(tessary_dialog_about_css, "about.css")
    TESSARY_EMBED_DIALOG_ASSET(tessary_dialog_reflection_html, "reflection.html")
    TESSARY_EMBED_DIALOG_ASSET(tessary_dialog_reflection_css, "reflection.css")
    ".popsection\n");

extern "C" {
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

namespace {

// The files end with a line feed; the page takes them without it.
std::string_view text_between(const char* start, const char* end) {
  std::string_view text(start, static_cast<std::size_t>(end - start));
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view preferences_template() { return text_between(tessary_dialog_prefs_html_start, tessary_dialog_prefs_html_end); }
std::string_view preferences_css() { return text_between(tessary_dialog_prefs_css_start, tessary_dialog_prefs_css_end); }
std::string_view export_form_template() {
  return text_between(tessary_dialog_export_html_start, tessary_dialog_export_html_end);
}
std::string_view export_form_css() { return text_between(tessary_dialog_export_css_start, tessary_dialog_export_css_end); }
std::string_view about_template() { return text_between(tessary_dialog_about_html_start, tessary_dialog_about_html_end); }
std::string_view about_css() { return text_between(tessary_dialog_about_css_start, tessary_dialog_about_css_end); }
std::string_view reflection_template() {
  return text_between(tessary_dialog_reflection_html_start, tessary_dialog_reflection_html_end);
}
std::string_view reflection_css() {
  return text_between(tessary_dialog_reflection_css_start, tessary_dialog_reflection_css_end);
}

}  // namespace tessary::chrome::dialog_panels
