/*
 * Embeds the shared stylesheet, the shared script and the logo at build time and hands them out as
 * views of the program's read-only data. Nothing is copied, and the views stay valid for the whole
 * run.
 */
#include "chrome/webview/embedded_assets.h"

#include "chrome/webview/embed.h"

asm(".pushsection .rodata.tessary_panel_assets, \"a\", @progbits\n"
    TESSARY_EMBED_ASSET(tessary_panel_shared_css, "panels/shared.css")
    TESSARY_EMBED_ASSET(tessary_panel_shared_js, "panels/shared.js")
    TESSARY_EMBED_ASSET(tessary_panel_logo_png, "logo.png")
    ".popsection\n");

extern "C" {
extern const char tessary_panel_shared_css_start[], tessary_panel_shared_css_end[];
extern const char tessary_panel_shared_js_start[], tessary_panel_shared_js_end[];
extern const unsigned char tessary_panel_logo_png_start[], tessary_panel_logo_png_end[];
}

namespace tessary::chrome::webview {

std::string_view shared_css() {
  return embedded_text(tessary_panel_shared_css_start, tessary_panel_shared_css_end);
}

std::string_view shared_js() { return embedded_text(tessary_panel_shared_js_start, tessary_panel_shared_js_end); }

// Does not go through embedded_text: the logo is binary, and a last byte of 0x0A would belong to
// the image.
std::span<const unsigned char> logo_png() { return {tessary_panel_logo_png_start, tessary_panel_logo_png_end}; }

}  // namespace tessary::chrome::webview
