/*
 * Links four font files into the program as raw bytes and returns any of them as a span. The
 * assembler block puts a start and an end label around each file, the extern "C" arrays make those
 * labels visible to C++, and the switch picks the pair for a FontFile.
 */
#include "text_layout/engine/embedded_fonts.h"

// The files are pulled in by the assembler, which reads them at build time:
// no generated source, and the bytes land in read-only data exactly once.
// TESSARY_FONTS_DIR is the absolute path of assets/fonts, given by the build.
#define TESSARY_EMBED_FONT(symbol, file)                        \
  ".balign 16\n"                                                \
  ".globl " #symbol "_start\n"                                  \
  ".hidden " #symbol "_start\n"                                 \
  #symbol "_start:\n"                                           \
  ".incbin \"" TESSARY_FONTS_DIR "/" file "\"\n"                \
  ".globl " #symbol "_end\n"                                    \
  ".hidden " #symbol "_end\n"                                   \
  #symbol "_end:\n"

// Popping the section returns the assembler to where the compiler was; without it, whatever is
// emitted next could land among the fonts.
asm(".pushsection .rodata.tessary_fonts, \"a\", @progbits\n"
    TESSARY_EMBED_FONT(tessary_font_literata_upright, "Literata-Upright.ttf")
    TESSARY_EMBED_FONT(tessary_font_literata_italic, "Literata-Italic.ttf")
    TESSARY_EMBED_FONT(tessary_font_source_code_upright, "SourceCode-Upright.ttf")
    TESSARY_EMBED_FONT(tessary_font_source_code_italic, "SourceCode-Italic.ttf")
    ".popsection\n");

extern "C" {
// Each name must match its assembler label exactly, hence C linkage. Declared as arrays, the names
// are the addresses themselves; as pointers, they would load font bytes as an address.
extern const unsigned char tessary_font_literata_upright_start[], tessary_font_literata_upright_end[];
extern const unsigned char tessary_font_literata_italic_start[], tessary_font_literata_italic_end[];
extern const unsigned char tessary_font_source_code_upright_start[], tessary_font_source_code_upright_end[];
extern const unsigned char tessary_font_source_code_italic_start[], tessary_font_source_code_italic_end[];
}

namespace tessary::text_layout {

// The size is end minus start: alignment padding comes before a start label, so it is never
// counted.
std::span<const unsigned char> embedded_font(FontFile file) {
  switch (file) {
    case FontFile::LiterataUpright:
      return {tessary_font_literata_upright_start, tessary_font_literata_upright_end};
    case FontFile::LiterataItalic:
      return {tessary_font_literata_italic_start, tessary_font_literata_italic_end};
    case FontFile::SourceCodeUpright:
      return {tessary_font_source_code_upright_start, tessary_font_source_code_upright_end};
    case FontFile::SourceCodeItalic:
      return {tessary_font_source_code_italic_start, tessary_font_source_code_italic_end};
  }
  // Reached only by a value outside the enumerators, such as a cast integer, which gets an empty
  // span.
  return {};
}

}  // namespace tessary::text_layout
