#pragma once
// CPU references of the window's programs, of the blend states and of the
// storage formats, for tests that hold the GPU's output to them. Images are
// kept top-down (row 0 at the top), as the GPU interface reads them back,
// and sampled with uv (0, 0) at the top-left, texel centres at (i + 0.5)/n,
// clamped to the edge and filtered bilinearly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gpu/gpu_types.h"
#include "rendering/uniforms.h"

namespace tessary::testing::reference {

using Vec2 = std::array<float, 2>;
using Vec4 = std::array<float, 4>;

struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<Vec4> texels;  // top-down rows

  Image() = default;
  Image(std::uint32_t w, std::uint32_t h, Vec4 fill = {}) : width(w), height(h), texels(std::size_t{w} * h, fill) {}
  Vec4& at(std::uint32_t x, std::uint32_t y) { return texels[std::size_t{y} * width + x]; }
  const Vec4& at(std::uint32_t x, std::uint32_t y) const { return texels[std::size_t{y} * width + x]; }
};

// Storage formats: what a value becomes when written and read back.
float round_half(float value);
float half_to_float(std::uint16_t half);
std::uint16_t float_to_half(float value);
float round_unorm8(float value);
// 11-bit (red, green) and 10-bit (blue) unsigned floats.
float round_float11(float value);
float round_float10(float value);
Vec4 round_to_format(const Vec4& value, gpu::TextureFormat format);

// Bytes read back from the GPU (tightly packed rows) as an image.
Image decode(std::span<const std::byte> bytes, std::uint32_t width, std::uint32_t height, gpu::TextureFormat format);
// An image as the bytes a texture of `format` is written with.
std::vector<std::byte> encode(const Image& image, gpu::TextureFormat format);

Vec4 sample_bilinear(const Image& image, Vec2 uv);

// The blend equation of a state: source over destination.
Vec4 blend(const Vec4& source, const Vec4& destination, const std::optional<gpu::BlendState>& state);

// The shared noise.
std::uint32_t hash(std::uint32_t v);
float noise_channel(Vec2 p, std::uint32_t seed);

// One function per fragment program. `fwidth` arguments are the screen-space
// change of the quantity the program differentiates, which the caller
// works out from the quad's size.
Vec4 solid(const Vec4& color);
Vec4 glow(Vec2 uv, const Vec4& color);
Vec4 bullet(Vec2 uv, const Vec4& color, float fwidth_d);
Vec4 particle(Vec2 uv, const Vec4& color);
Vec4 scrollbar(Vec2 local, const Vec4& params, float fwidth_d);
Vec4 selection(Vec2 uv, const Vec4& color, Vec2 frag, const rendering::SelectionParams& params, float fwidth_corner);
Vec4 sample_gradient(float t, const rendering::SelectionParams& params);
Vec4 text(const Image& atlas, Vec2 uv, const Vec4& color, Vec2 world_pos, const rendering::LightParams& light);
// The caret light the end-to-end text tests draw with: warm, every ink
// effect on, centred on `cursor` (document px) over an atlas `atlas_edge` wide.
rendering::LightParams test_light(Vec2 cursor, float atlas_edge);
// `frag` is the fragment's centre in px from the top-left.
Vec4 paper(Vec2 frag, const rendering::PaperParams& params);
float tonemap_channel(float x, float shoulder);
Vec4 tonemap(const Vec4& hdr, const Vec4& bloom, const rendering::TonemapParams& params);
Vec4 tent_sample(const Image& source, Vec2 uv);

// Full-screen passes over whole images: the output pixel (x, y) samples at
// its centre.
Image bloom_threshold(const Image& source, std::uint32_t width, std::uint32_t height, float threshold);
Image bloom_blur(const Image& source, std::uint32_t width, std::uint32_t height);
Image bloom_upsample(const Image& source, const Image& base);
Image tonemap_image(const Image& hdr, const Image& bloom, const rendering::TonemapParams& params);
Image blit(const Image& source, std::uint32_t width, std::uint32_t height);

// The sizes of the bloom levels for a surface of width × height: each half
// the one before (at least 1 px), at most `max_levels`, stopping after a
// level made from a size below 10 px on either side.
std::vector<std::array<std::uint32_t, 2>> bloom_level_sizes(std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t max_levels);

// The whole bloom chain from the HDR scene: the threshold pass into down
// level 0, blurs down the levels, then up level i = down level i + tent of
// up level i + 1 (the last up level takes the last down level). Every level
// rounds to `format`. Returns up level 0 (down level 0 when there is one
// level only).
Image bloom_chain(const Image& hdr, float threshold, std::uint32_t max_levels, gpu::TextureFormat format);

}  // namespace tessary::testing::reference
