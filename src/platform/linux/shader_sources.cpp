/*
 * Embeds the GLSL files in the binary and describes the programs built from them. The assembler
 * block puts each file between a start and an end symbol, shader_file turns such a pair into a
 * view without copying, and assemble_stage splices the define and the noise text into a stage's
 * source. program_source gives the row that says which files, define and bindings belong to a
 * program. A new file needs an entry in the assembler block, a symbol declaration, an enumerator
 * and a case in shader_file.
 */
#include "platform/linux/shader_sources.h"

#include <array>

// The assembler pulls the files in at build time, each followed by a NUL.
// TESSARY_SHADERS_DIR is the absolute path of assets/shaders.
#define TESSARY_EMBED_SHADER(symbol, file) \
  ".balign 16\n"                           \
  ".globl " #symbol "_start\n"             \
  ".hidden " #symbol "_start\n"            \
  #symbol "_start:\n"                      \
  ".incbin \"" TESSARY_SHADERS_DIR "/" file "\"\n" \
  ".globl " #symbol "_end\n"               \
  ".hidden " #symbol "_end\n"              \
  #symbol "_end:\n"                        \
  ".byte 0\n"

// The pushed section is allocated but neither writable nor executable, and popsection returns to
// the section that was current before. The end label stands before the NUL, so the terminator is
// not counted in a file's length.
asm(".pushsection .rodata.tessary_shaders, \"a\", @progbits\n"
    TESSARY_EMBED_SHADER(tessary_shader_noise, "noise.glsl")
    TESSARY_EMBED_SHADER(tessary_shader_quad_vert, "quad.vert")
    TESSARY_EMBED_SHADER(tessary_shader_fullscreen_vert, "fullscreen.vert")
    TESSARY_EMBED_SHADER(tessary_shader_solid, "solid.frag")
    TESSARY_EMBED_SHADER(tessary_shader_glow, "glow.frag")
    TESSARY_EMBED_SHADER(tessary_shader_bullet, "bullet.frag")
    TESSARY_EMBED_SHADER(tessary_shader_particle, "particle.frag")
    TESSARY_EMBED_SHADER(tessary_shader_scrollbar, "scrollbar.frag")
    TESSARY_EMBED_SHADER(tessary_shader_text, "text.frag")
    TESSARY_EMBED_SHADER(tessary_shader_paper, "paper.frag")
    TESSARY_EMBED_SHADER(tessary_shader_selection, "selection.frag")
    TESSARY_EMBED_SHADER(tessary_shader_blit, "blit.frag")
    TESSARY_EMBED_SHADER(tessary_shader_tonemap, "tonemap.frag")
    TESSARY_EMBED_SHADER(tessary_shader_bloom, "bloom.frag")
    ".popsection\n");

// Declared as arrays, the symbols stand for addresses; declared as pointers, the first bytes of
// the shader text would be read as an address.
#define TESSARY_SHADER_SYMBOLS(symbol) extern const char symbol##_start[], symbol##_end[];
extern "C" {
TESSARY_SHADER_SYMBOLS(tessary_shader_noise)
TESSARY_SHADER_SYMBOLS(tessary_shader_quad_vert)
TESSARY_SHADER_SYMBOLS(tessary_shader_fullscreen_vert)
TESSARY_SHADER_SYMBOLS(tessary_shader_solid)
TESSARY_SHADER_SYMBOLS(tessary_shader_glow)
TESSARY_SHADER_SYMBOLS(tessary_shader_bullet)
TESSARY_SHADER_SYMBOLS(tessary_shader_particle)
TESSARY_SHADER_SYMBOLS(tessary_shader_scrollbar)
TESSARY_SHADER_SYMBOLS(tessary_shader_text)
TESSARY_SHADER_SYMBOLS(tessary_shader_paper)
TESSARY_SHADER_SYMBOLS(tessary_shader_selection)
TESSARY_SHADER_SYMBOLS(tessary_shader_blit)
TESSARY_SHADER_SYMBOLS(tessary_shader_tonemap)
TESSARY_SHADER_SYMBOLS(tessary_shader_bloom)
}

namespace tessary::gpu::gl {

// The length is the distance between the two labels: a start at 0x1000 and an end at 0x1200 give
// 512 characters.
#define TESSARY_SHADER_VIEW(symbol) std::string_view(symbol##_start, static_cast<std::size_t>(symbol##_end - symbol##_start))

std::string_view shader_file(ShaderFile file) {
  switch (file) {
    case ShaderFile::Noise: return TESSARY_SHADER_VIEW(tessary_shader_noise);
    case ShaderFile::QuadVert: return TESSARY_SHADER_VIEW(tessary_shader_quad_vert);
    case ShaderFile::FullscreenVert: return TESSARY_SHADER_VIEW(tessary_shader_fullscreen_vert);
    case ShaderFile::Solid: return TESSARY_SHADER_VIEW(tessary_shader_solid);
    case ShaderFile::Glow: return TESSARY_SHADER_VIEW(tessary_shader_glow);
    case ShaderFile::Bullet: return TESSARY_SHADER_VIEW(tessary_shader_bullet);
    case ShaderFile::Particle: return TESSARY_SHADER_VIEW(tessary_shader_particle);
    case ShaderFile::Scrollbar: return TESSARY_SHADER_VIEW(tessary_shader_scrollbar);
    case ShaderFile::Text: return TESSARY_SHADER_VIEW(tessary_shader_text);
    case ShaderFile::Paper: return TESSARY_SHADER_VIEW(tessary_shader_paper);
    case ShaderFile::Selection: return TESSARY_SHADER_VIEW(tessary_shader_selection);
    case ShaderFile::Blit: return TESSARY_SHADER_VIEW(tessary_shader_blit);
    case ShaderFile::Tonemap: return TESSARY_SHADER_VIEW(tessary_shader_tonemap);
    case ShaderFile::Bloom: return TESSARY_SHADER_VIEW(tessary_shader_bloom);
  }
  // Reached only by a value outside the enumeration. Without a default case the compiler can warn
  // when a new enumerator has no case.
  return {};
}

namespace {

using enum BindingKind;
// Shared by the five programs that pair the quad vertex file with the glow, solid, scrollbar,
// bullet or particle fragment file.
constexpr ProgramBinding QUAD[] = {{0, UniformBuffer, "Uniforms"}};
constexpr ProgramBinding TEXT[] = {
    {0, UniformBuffer, "Uniforms"}, {1, Texture, "atlas"}, {2, Sampler, ""}, {3, UniformBuffer, "LightParams"}};
constexpr ProgramBinding SELECTION[] = {{0, UniformBuffer, "Uniforms"}, {1, UniformBuffer, "SelectionParams"}};
constexpr ProgramBinding PAPER[] = {{0, UniformBuffer, "PaperParams"}};
// Shared by the three bloom programs, which compile the same two files and differ only in their
// define.
constexpr ProgramBinding BLOOM[] = {
    {0, Texture, "source"}, {1, Sampler, ""}, {2, UniformBuffer, "BloomParams"}, {3, Texture, "base"}};
constexpr ProgramBinding TONEMAP[] = {
    {0, Texture, "hdr"}, {1, Sampler, ""}, {2, Texture, "bloom"}, {3, UniformBuffer, "TonemapParams"}};
constexpr ProgramBinding BLIT[] = {{0, Texture, "source"}, {1, Sampler, ""}};

// In the order of the Program enumeration.
const std::array<ProgramSource, PROGRAM_COUNT> PROGRAMS = {{
    {ShaderFile::QuadVert, ShaderFile::Glow, false, "", QUAD},
    {ShaderFile::QuadVert, ShaderFile::Text, true, "", TEXT},
    {ShaderFile::FullscreenVert, ShaderFile::Paper, true, "", PAPER},
    {ShaderFile::QuadVert, ShaderFile::Solid, false, "", QUAD},
    {ShaderFile::QuadVert, ShaderFile::Scrollbar, false, "", QUAD},
    {ShaderFile::QuadVert, ShaderFile::Selection, false, "", SELECTION},
    {ShaderFile::FullscreenVert, ShaderFile::Blit, false, "", BLIT},
    {ShaderFile::QuadVert, ShaderFile::Bullet, false, "", QUAD},
    {ShaderFile::FullscreenVert, ShaderFile::Tonemap, false, "", TONEMAP},
    {ShaderFile::QuadVert, ShaderFile::Particle, false, "", QUAD},
    {ShaderFile::FullscreenVert, ShaderFile::Bloom, false, "BLOOM_THRESHOLD", BLOOM},
    {ShaderFile::FullscreenVert, ShaderFile::Bloom, false, "BLOOM_BLUR", BLOOM},
    {ShaderFile::FullscreenVert, ShaderFile::Bloom, false, "BLOOM_UPSAMPLE", BLOOM},
}};

}  // namespace

// The enumerator's value is the index, with no range check, so reordering the enumeration or the
// table alone would hand out another program's row.
const ProgramSource& program_source(Program program) { return PROGRAMS[static_cast<std::size_t>(program)]; }

std::string assemble_stage(ShaderFile file, std::string_view define, bool noise) {
  std::string_view text = shader_file(file);
  std::size_t line_end = text.find('\n');
  // GLSL wants the version directive ahead of everything but comments and white space, so the
  // first line is split off with its newline: "#version 330" and its newline make 13 characters.
  // With no newline the whole text counts as the first line.
  std::string_view version = text.substr(0, line_end == std::string_view::npos ? text.size() : line_end + 1);
  std::string out(version);
  if (!define.empty()) {
    out += "#define ";
    out += define;
    out += '\n';
  }
  // The noise text follows the define, so the macro holds in it too, and precedes the body, which
  // can then use what it declares.
  if (noise) out += shader_file(ShaderFile::Noise);
  out += text.substr(version.size());
  return out;
}

}  // namespace tessary::gpu::gl
