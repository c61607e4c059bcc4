#pragma once
// The plain records of the GPU interface (gpu_device.h): formats, usages,
// descriptors and answers. Nothing here names a graphics library; the
// OpenGL implementation and the tests' recording fake translate them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessary::gpu {

enum class TextureFormat : std::uint8_t {
  R8Unorm,      // glyph coverage; the programs read the red channel
  Rgba8Unorm,   // the window surface (no sRGB conversion)
  Rgba16Float,  // the HDR scene
  Rg11B10Float, // the bloom chain
  Rgba8UnormSrgb,  // a surface that encodes to sRGB on write (never chosen when another is offered)
};

constexpr bool is_srgb(TextureFormat format) { return format == TextureFormat::Rgba8UnormSrgb; }

// The format's name as log lines give it.
constexpr const char* format_name(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return "R8Unorm";
    case TextureFormat::Rgba8Unorm: return "Rgba8Unorm";
    case TextureFormat::Rgba16Float: return "Rgba16Float";
    case TextureFormat::Rg11B10Float: return "Rg11b10Ufloat";
    case TextureFormat::Rgba8UnormSrgb: return "Rgba8UnormSrgb";
  }
  return "unknown";
}

// Bytes per texel of each format as read back and written.
constexpr std::uint32_t bytes_per_texel(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return 1;
    case TextureFormat::Rgba8Unorm: return 4;
    case TextureFormat::Rgba16Float: return 8;
    case TextureFormat::Rg11B10Float: return 4;
    case TextureFormat::Rgba8UnormSrgb: return 4;
  }
  return 4;
}

// Bits of a buffer's usage.
enum BufferUsage : std::uint32_t {
  BUFFER_VERTEX = 1u << 0,
  BUFFER_INDEX = 1u << 1,
  BUFFER_UNIFORM = 1u << 2,
  BUFFER_COPY_DST = 1u << 3,
};

// Bits of a texture's usage.
enum TextureUsage : std::uint32_t {
  TEXTURE_COPY_SRC = 1u << 0,
  TEXTURE_COPY_DST = 1u << 1,
  TEXTURE_SAMPLED = 1u << 2,
  TEXTURE_RENDER_TARGET = 1u << 3,
};

struct BufferDesc {
  std::string label;
  std::uint64_t size = 0;  // bytes
  std::uint32_t usage = 0;
};

struct TextureDesc {
  std::string label;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::uint32_t usage = 0;
};

// What one binding of a bind group holds.
enum class BindingKind : std::uint8_t { UniformBuffer, Texture, Sampler };

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  BindingKind kind = BindingKind::UniformBuffer;
};

struct BindGroupLayoutDesc {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

// The programs of the window. A pipeline names one; the implementation knows
// its sources and the binding table it was written for.
enum class Program : std::uint8_t {
  Glow,
  Text,
  Paper,
  Solid,
  Scrollbar,
  Selection,
  Blit,
  Bullet,
  Tonemap,
  Particle,
  BloomThreshold,
  BloomBlur,
  BloomUpsample,
};
inline constexpr std::size_t PROGRAM_COUNT = 13;

// How a pipeline's fragments meet the target. Factors and operations as the
// usual blend equation gives them: result = src × src_factor (op) dst × dst_factor.
enum class BlendFactor : std::uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha };
enum class BlendOperation : std::uint8_t { Add, Max };

struct BlendComponent {
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::Zero;
  BlendOperation operation = BlendOperation::Add;
  bool operator==(const BlendComponent&) const = default;
};

struct BlendState {
  BlendComponent color;
  BlendComponent alpha;
  bool operator==(const BlendState&) const = default;
};

// The blend states the renderer uses; no blend state at all replaces.
inline constexpr BlendState BLEND_ALPHA{{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
                                        {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
inline constexpr BlendState BLEND_PREMULTIPLIED{
    {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
    {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
inline constexpr BlendState BLEND_ADDITIVE{{BlendFactor::One, BlendFactor::One, BlendOperation::Add},
                                           {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
inline constexpr BlendState BLEND_ADDITIVE_MAX{{BlendFactor::One, BlendFactor::One, BlendOperation::Add},
                                               {BlendFactor::One, BlendFactor::One, BlendOperation::Max}};

// Whether a pipeline reads the quad vertex (GlyphVertex, 32 bytes) or draws
// three vertices from their index alone.
enum class VertexInput : std::uint8_t { GlyphVertex, FromIndex };

class BindGroupLayout;

struct PipelineDesc {
  std::string label;
  Program program = Program::Solid;
  const BindGroupLayout* layout = nullptr;
  VertexInput vertex_input = VertexInput::GlyphVertex;
  std::optional<BlendState> blend;  // none: fragments replace the target
  TextureFormat target_format = TextureFormat::Rgba16Float;
  // What the program was built from, as labels: the shader module, its
  // fragment entry point and the pipeline layout. The implementation only
  // names objects after them.
  std::string module_label{};
  std::string fragment_entry = "fs_main";
  std::string layout_label{};
};

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
};

// A rectangle of texels with its origin at the top-left, as the renderer
// thinks of its targets.
struct Rect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

enum class SurfaceStatus : std::uint8_t { Ok, Suboptimal, Timeout, Occluded, Outdated, Lost, Validation };

struct Capabilities {
  bool hdr = false;  // Rgba16Float renders and samples
  // Rg11B10Float when the device renders to it, else Rgba16Float.
  TextureFormat bloom_format = TextureFormat::Rg11B10Float;
  bool copy_to_surface = false;  // the surface image accepts texture copies
  // The surface image still holds the last presented frame when it is
  // acquired, so a partial frame need only copy what changed. Known once a
  // window is attached; configuring the surface starts it afresh.
  bool surface_preserved = false;
  std::vector<TextureFormat> surface_formats;
  std::uint32_t max_texture_edge = 0;
};

// The one sampler kind: linear filtering, clamped to the edge, base level only.
struct SamplerDesc {
  std::string label;
};

struct GpuError {
  std::string message;
};

}  // namespace tessary::gpu
