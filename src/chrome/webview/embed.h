#pragma once
// Page files pulled into the program by the assembler at build time, as the
// fonts are. TESSARY_PANEL_ASSETS_DIR is the absolute path of assets/, given
// by the build to each module that embeds a page; `file` is relative to it.
// Each file gives the symbols <symbol>_start and <symbol>_end.

#include <cstddef>
#include <string_view>

#define TESSARY_EMBED_ASSET(symbol, file)               \
  ".balign 16\n"                                        \
  ".globl " #symbol "_start\n"                          \
  ".hidden " #symbol "_start\n"                         \
  #symbol "_start:\n"                                   \
  ".incbin \"" TESSARY_PANEL_ASSETS_DIR "/" file "\"\n" \
  ".globl " #symbol "_end\n"                            \
  ".hidden " #symbol "_end\n"                           \
  #symbol "_end:\n"

namespace tessary::chrome::webview {

// An embedded text file. The files end with a line feed; a page takes them
// without it, as the placeholder's own line already ends.
inline std::string_view embedded_text(const char* start, const char* end) {
  std::string_view text(start, static_cast<std::size_t>(end - start));
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

}  // namespace tessary::chrome::webview
