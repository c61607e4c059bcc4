#include "chrome/webview/embedded_assets.h"

// The files are pulled in by the assembler at build time, as the fonts are.
// TESSARY_PANEL_ASSETS_DIR is the absolute path of assets/, given by the build.
#define TESSARY_EMBED_ASSET(symbol, file)                       \
  ".balign 16\n"                                                \
  ".globl " #symbol "_start\n"                                  \
  ".hidden " #symbol "_start\n"                                 \
  #symbol "_start:\n"                                           \
  ".incbin \"" TESSARY_PANEL_ASSETS_DIR "/" file "\"\n"         \
  ".globl " #symbol "_end\n"                                    \
  ".hidden " #symbol "_end\n"                                   \
  #symbol "_end:\n"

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

namespace {

// The files end with a line feed; the page takes them without it, as the
// placeholder's own line already ends.
std::string_view without_final_newline(const char* start, const char* end) {
  std::string_view text(start, static_cast<std::size_t>(end - start));
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view shared_css() {
  return without_final_newline(tessary_panel_shared_css_start, tessary_panel_shared_css_end);
}

std::string_view shared_js() { return without_final_newline(tessary_panel_shared_js_start, tessary_panel_shared_js_end); }

std::span<const unsigned char> logo_png() { return {tessary_panel_logo_png_start, tessary_panel_logo_png_end}; }

}  // namespace tessary::chrome::webview
