/*
 * Works out on the CPU, in float arithmetic, the colours that shading, texture filtering, blending
 * and a bloom chain should give. Images hold four floats per texel; decode and encode move them to
 * and from texture bytes, and the rounding functions give the value a format can keep. Whole-image
 * passes call a function at each pixel centre and sample their sources bilinearly. The bloom chain
 * rounds every intermediate image to the texture format before the next pass reads it, so
 * precision lost between passes is part of the result.
 */
#include "support/gpu_reference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tessary::testing::reference {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Rises from 0 at edge0 to 1 at edge1 with a flat slope at both ends. The edges must differ, or
// the division is by zero.
float smoothstep(float edge0, float edge1, float x) {
  float t = clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

float length(Vec2 v) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }

Vec4 mix(const Vec4& a, const Vec4& b, float t) {
  Vec4 out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
  return out;
}

// An unsigned float with 5 exponent bits and `mantissa_bits`, rounded to
// nearest; negative values become 0 and values past the largest finite one
// the largest.
float round_small_float(float value, int mantissa_bits) {
  // Written as a negated test so that NaN also becomes 0.
  if (!(value > 0)) return 0;
  int exponent = 0;
  std::frexp(value, &exponent);  // value = m × 2^exponent, m in [0.5, 1)
  int e = std::max(exponent - 1, -14);  // denormals below 2^-14
  // The step is the gap between neighbouring values at this exponent. For 1.3 with 6 bits, e is 0
  // and the step 1/64; 83.2 steps round to 83, giving 1.296875.
  float step = std::ldexp(1.0f, e - mantissa_bits);
  float rounded = std::round(value / step) * step;
  // The largest finite value is 65024 with 6 mantissa bits and 64512 with 5.
  float largest = std::ldexp(2.0f - std::ldexp(1.0f, -mantissa_bits), 15);
  return std::min(rounded, largest);
}

}  // namespace

std::uint16_t float_to_half(float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  std::uint32_t sign = (bits >> 16) & 0x8000u;
  float magnitude = std::fabs(value);
  if (std::isnan(value)) return static_cast<std::uint16_t>(sign | 0x7e00u);
  // 65520 lies halfway between the largest finite half, 65504, and 65536; from there on, rounding
  // to even gives infinity.
  if (magnitude >= 65520.0f) return static_cast<std::uint16_t>(sign | 0x7c00u);
  if (magnitude < std::ldexp(1.0f, -14)) {
    // Denormal: multiples of 2^-24, rounded to nearest even.
    float units = std::nearbyint(magnitude * std::ldexp(1.0f, 24));
    // Rounding may reach 1024 units. Those bits are exactly the smallest normal half, 2^-14, so
    // the carry needs no case of its own.
    return static_cast<std::uint16_t>(sign | static_cast<std::uint32_t>(units));
  }
  int exponent = 0;
  // frexp gives a fraction from 0.5, while a half stores the part after a leading 1, hence m * 2 -
  // 1. For 1.5, m is 0.75 and exponent 1: mantissa 512 and biased exponent 15 make 0x3E00.
  float m = std::frexp(magnitude, &exponent);  // [0.5, 1)
  float mantissa = std::nearbyint((m * 2 - 1) * 1024);
  // The fraction rounded up to the next power of two, so it restarts at 0 one exponent higher.
  if (mantissa >= 1024) {
    mantissa = 0;
    ++exponent;
  }
  std::uint32_t e = static_cast<std::uint32_t>(exponent - 1 + 15);
  if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7c00u);
  return static_cast<std::uint16_t>(sign | (e << 10) | static_cast<std::uint32_t>(mantissa));
}

float half_to_float(std::uint16_t half) {
  float sign = (half & 0x8000u) != 0 ? -1.0f : 1.0f;
  int e = (half >> 10) & 0x1f;
  int m = half & 0x3ff;
  // Zero and denormals have no leading 1 and count in units of 2^-24; the sign is kept, also for
  // zero.
  if (e == 0) return sign * std::ldexp(static_cast<float>(m), -24);
  if (e == 31) return m == 0 ? sign * INFINITY : NAN;
  return sign * std::ldexp(1.0f + static_cast<float>(m) / 1024.0f, e - 15);
}

float round_half(float value) { return half_to_float(float_to_half(value)); }
// Ties go to the even step under the default rounding mode: 0.5 is 127.5 steps and becomes
// 128/255.
float round_unorm8(float value) { return std::nearbyint(clamp01(value) * 255.0f) / 255.0f; }
float round_float11(float value) { return round_small_float(value, 6); }
float round_float10(float value) { return round_small_float(value, 5); }

// Channels a format lacks come back as 0, and a missing alpha as 1. The sRGB format is rounded
// like the plain one, with no transfer curve.
Vec4 round_to_format(const Vec4& v, gpu::TextureFormat format) {
  switch (format) {
    case gpu::TextureFormat::R8Unorm: return {round_unorm8(v[0]), 0, 0, 1};
    case gpu::TextureFormat::Rgba8Unorm:
    case gpu::TextureFormat::Rgba8UnormSrgb:
      return {round_unorm8(v[0]), round_unorm8(v[1]), round_unorm8(v[2]), round_unorm8(v[3])};
    case gpu::TextureFormat::Rgba16Float: return {round_half(v[0]), round_half(v[1]), round_half(v[2]), round_half(v[3])};
    case gpu::TextureFormat::Rg11B10Float: return {round_float11(v[0]), round_float11(v[1]), round_float10(v[2]), 1};
  }
  return v;
}

namespace {

float unpack_small_float(std::uint32_t bits, int mantissa_bits) {
  int e = static_cast<int>(bits >> mantissa_bits) & 0x1f;
  auto m = static_cast<float>(bits & ((1u << mantissa_bits) - 1));
  float scale = std::ldexp(1.0f, mantissa_bits);
  if (e == 0) return std::ldexp(m / scale, -14);
  return std::ldexp(1.0f + m / scale, e - 15);
}

std::uint32_t pack_small_float(float value, int mantissa_bits) {
  // Rounding first caps the value, so the exponent field stays below 31. With 6 mantissa bits, 1.0
  // packs to exponent 15 and mantissa 0, or 0x3C0.
  float r = round_small_float(value, mantissa_bits);
  if (r <= 0) return 0;
  int exponent = 0;
  float m = std::frexp(r, &exponent);
  int e = exponent - 1 + 15;
  float scale = std::ldexp(1.0f, mantissa_bits);
  // Denormals keep exponent field 0, so the value is scaled to a plain count of the smallest
  // steps.
  if (e <= 0) return static_cast<std::uint32_t>(std::nearbyint(r * std::ldexp(1.0f, 14) * scale));
  return (static_cast<std::uint32_t>(e) << mantissa_bits) | static_cast<std::uint32_t>(std::nearbyint((m * 2 - 1) * scale));
}

}  // namespace

// Rows must be tightly packed, without padding. The span's length isn't checked, so it has to
// cover every texel of the image.
Image decode(std::span<const std::byte> bytes, std::uint32_t width, std::uint32_t height, gpu::TextureFormat format) {
  Image image(width, height);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (std::size_t i = 0; i < image.texels.size(); ++i) {
    Vec4& t = image.texels[i];
    switch (format) {
      case gpu::TextureFormat::R8Unorm: t = {data[i] / 255.0f, 0, 0, 1}; break;
      case gpu::TextureFormat::Rgba8Unorm:
      case gpu::TextureFormat::Rgba8UnormSrgb:
        for (std::size_t c = 0; c < 4; ++c) t[c] = data[i * 4 + c] / 255.0f;
        break;
      case gpu::TextureFormat::Rgba16Float:
        for (std::size_t c = 0; c < 4; ++c) {
          std::uint16_t h = 0;
          // Copied rather than read through a cast pointer, which could be misaligned. The bytes
          // are taken in the host's order, as encode writes them.
          std::memcpy(&h, data + i * 8 + c * 2, 2);
          t[c] = half_to_float(h);
        }
        break;
      case gpu::TextureFormat::Rg11B10Float: {
        std::uint32_t packed = 0;
        std::memcpy(&packed, data + i * 4, 4);
        // Red takes the low 11 bits, green the next 11 and blue the top 10; there is no sign or
        // alpha.
        t = {unpack_small_float(packed & 0x7ff, 6), unpack_small_float((packed >> 11) & 0x7ff, 6),
             unpack_small_float(packed >> 22, 5), 1};
        break;
      }
    }
  }
  return image;
}

// The inverse of decode, down to the precision of the format. Channels without a place in the
// format are dropped, so an R8 round trip keeps red alone.
std::vector<std::byte> encode(const Image& image, gpu::TextureFormat format) {
  std::vector<std::byte> bytes(image.texels.size() * gpu::bytes_per_texel(format));
  auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
  for (std::size_t i = 0; i < image.texels.size(); ++i) {
    const Vec4& t = image.texels[i];
    switch (format) {
      case gpu::TextureFormat::R8Unorm: data[i] = static_cast<std::uint8_t>(std::nearbyint(clamp01(t[0]) * 255)); break;
      case gpu::TextureFormat::Rgba8Unorm:
      case gpu::TextureFormat::Rgba8UnormSrgb:
        for (std::size_t c = 0; c < 4; ++c)
          data[i * 4 + c] = static_cast<std::uint8_t>(std::nearbyint(clamp01(t[c]) * 255));
        break;
      case gpu::TextureFormat::Rgba16Float:
        for (std::size_t c = 0; c < 4; ++c) {
          std::uint16_t h = float_to_half(t[c]);
          std::memcpy(data + i * 8 + c * 2, &h, 2);
        }
        break;
      case gpu::TextureFormat::Rg11B10Float: {
        std::uint32_t packed = pack_small_float(t[0], 6) | (pack_small_float(t[1], 6) << 11) |
                               (pack_small_float(t[2], 5) << 22);
        std::memcpy(data + i * 4, &packed, 4);
        break;
      }
    }
  }
  return bytes;
}

// Texel centres lie at half positions, hence the - 0.5. In an image 4 wide, u = 0.125 hits texel 0
// exactly, and u = 0.5 gives x = 1.5, an equal mix of texels 1 and 2. The image needs at least one
// texel.
Vec4 sample_bilinear(const Image& image, Vec2 uv) {
  float x = uv[0] * static_cast<float>(image.width) - 0.5f;
  float y = uv[1] * static_cast<float>(image.height) - 0.5f;
  float fx = std::floor(x), fy = std::floor(y);
  float ax = x - fx, ay = y - fy;
  auto texel = [&](float tx, float ty) {
    // Clamped while still a float, since a neighbour can be at -1, which has no unsigned value.
    // Past the border the edge texel repeats.
    auto cx = static_cast<std::uint32_t>(std::clamp(tx, 0.0f, static_cast<float>(image.width - 1)));
    auto cy = static_cast<std::uint32_t>(std::clamp(ty, 0.0f, static_cast<float>(image.height - 1)));
    return image.at(cx, cy);
  };
  Vec4 top = mix(texel(fx, fy), texel(fx + 1, fy), ax);
  Vec4 bottom = mix(texel(fx, fy + 1), texel(fx + 1, fy + 1), ax);
  return mix(top, bottom, ay);
}

namespace {

float factor(gpu::BlendFactor f, float source_alpha) {
  switch (f) {
    case gpu::BlendFactor::Zero: return 0;
    case gpu::BlendFactor::One: return 1;
    case gpu::BlendFactor::SrcAlpha: return source_alpha;
    case gpu::BlendFactor::OneMinusSrcAlpha: return 1 - source_alpha;
  }
  return 1;
}

float blend_component(float s, float d, float source_alpha, const gpu::BlendComponent& c) {
  // Max compares the raw values; the blend factors play no part in it.
  if (c.operation == gpu::BlendOperation::Max) return std::max(s, d);
  return s * factor(c.src, source_alpha) + d * factor(c.dst, source_alpha);
}

}  // namespace

// Without a state the source replaces the destination. The source's alpha drives the factors for
// colour and alpha alike, and the result is neither clamped nor rounded to a format.
Vec4 blend(const Vec4& source, const Vec4& destination, const std::optional<gpu::BlendState>& state) {
  if (!state) return source;
  Vec4 out;
  for (std::size_t i = 0; i < 3; ++i) out[i] = blend_component(source[i], destination[i], source[3], state->color);
  out[3] = blend_component(source[3], destination[3], source[3], state->alpha);
  return out;
}

// Each step can be undone, so different inputs give different outputs. Zero maps to zero.
std::uint32_t hash(std::uint32_t v) {
  std::uint32_t x = v;
  x ^= x >> 17;
  x *= 0xed5ad4bbu;
  x ^= x >> 11;
  x *= 0xac4c1b51u;
  x ^= x >> 15;
  return x;
}

float noise_channel(Vec2 p, std::uint32_t seed) {
  // Goes through a signed integer because converting a negative float straight to unsigned is
  // undefined. Cell -1 becomes 0xFFFFFFFF.
  auto ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(p[0])));
  auto iy = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(p[1])));
  std::uint32_t h = hash(ix ^ hash(iy ^ seed));
  // Divides as a double, since a float can't hold 4294967295. Hash 0 gives -1 and the largest hash
  // gives 1.
  return static_cast<float>(static_cast<double>(h) / 4294967295.0 * 2.0 - 1.0);
}

Vec4 solid(const Vec4& color) { return color; }

// The colour comes out multiplied by its intensity. That is the full alpha at the centre and still
// exp(-2), about 0.135 of it, at the middle of a side, so the quad's border cuts the glow off.
Vec4 glow(Vec2 uv, const Vec4& color) {
  float d = length({uv[0] - 0.5f, uv[1] - 0.5f});
  float i = color[3] * std::exp(-8 * d * d);
  return {color[0] * i, color[1] * i, color[2] * i, i};
}

// d is 1 where the circle touches the quad's sides, and the soft edge lies wholly inside it.
// fwidth_d is the change of d across a pixel, passed in because a single point has no neighbours
// to derive it from. It must be above 0.
Vec4 bullet(Vec2 uv, const Vec4& color, float fwidth_d) {
  float d = 2 * length({uv[0] - 0.5f, uv[1] - 0.5f});
  float alpha = color[3] * (1 - smoothstep(1 - fwidth_d, 1, d));
  return {color[0] * alpha, color[1] * alpha, color[2] * alpha, alpha};
}

Vec4 particle(Vec2 uv, const Vec4& color) {
  float d = 2 * length({uv[0] - 0.5f, uv[1] - 0.5f});
  // Falls off as a parabola: halfway to the edge, d is 0.5 and 0.75 of the alpha is left.
  float a = color[3] * clamp01(1 - d * d);
  return {color[0] * a, color[1] * a, color[2] * a, a};
}

Vec4 scrollbar(Vec2 local, const Vec4& params, float fwidth_d) {
  float half_x = params[2], half_y = params[3];
  float radius = std::min(half_x, half_y);
  float qx = std::fabs(local[0]) - half_x + radius;
  float qy = std::fabs(local[1]) - half_y + radius;
  // Signed distance to a rounded box, negative inside. With half sizes 4 and 20 the radius is 4;
  // at local (4, 0) qx is 4 and qy -16, so d is 0 and the mask 0.5. The colour isn't multiplied by
  // alpha here.
  float d = length({std::max(qx, 0.0f), std::max(qy, 0.0f)}) + std::min(std::max(qx, qy), 0.0f) - radius;
  float aa = std::max(fwidth_d, 0.0001f);
  float mask = 1 - smoothstep(-aa, aa, d);
  return {params[0], params[0], params[0], params[1] * mask};
}

Vec4 sample_gradient(float t, const rendering::SelectionParams& params) {
  int n = static_cast<int>(params.num_stops);
  if (n <= 1) return params.colors[0];
  // With 3 stops, t = 0.75 gives s = 1.5: halfway between stops 1 and 2. At t = 1 the second index
  // would run past the end, so it is held at the last stop.
  float s = clamp01(t) * static_cast<float>(n - 1);
  float i = std::floor(s);
  float f = s - i;
  auto i0 = static_cast<std::size_t>(std::min(static_cast<int>(i), n - 1));
  auto i1 = static_cast<std::size_t>(std::min(static_cast<int>(i) + 1, n - 1));
  return mix(params.colors[i0], params.colors[i1], f);
}

Vec4 selection(Vec2 uv, const Vec4& color, Vec2 frag, const rendering::SelectionParams& params, float fwidth_corner) {
  // The colour argument carries shape here: the corner radius as a fraction of width and of
  // height, then the stroke as a fraction of height. Both ratios must be nonzero.
  float ratio_x = color[0], ratio_y = color[1], stroke = color[2];
  float dist_x = std::min(uv[0], 1 - uv[0]);
  float dist_y = std::min(uv[1], 1 - uv[1]);
  float u = clamp01(1 - dist_x / ratio_x);
  float v = clamp01(1 - dist_y / ratio_y);
  float aa = fwidth_corner;
  // u and v are 0 away from their sides and reach 1 on them, so their length passes 1 only outside
  // a rounded corner.
  float mask = 1 - smoothstep(1 - aa, 1, length({u, v}));
  if (stroke > 0) {
    // Turns the stroke from a fraction of height into one of width, so it is equally thick on all
    // sides when both ratios describe the same radius.
    float stroke_x = stroke * ratio_x / ratio_y;
    float iu = clamp01(1 - (dist_x - stroke_x) / ratio_x);
    float iv = clamp01(1 - (dist_y - stroke) / ratio_y);
    float inner = 1 - smoothstep(1 - aa, 1, length({iu, iv}));
    // Inside the stroke 0.3 of the coverage is left as a fill; the stroke itself keeps all of it.
    mask -= inner * (1 - 0.3f);
  }
  float gx = (frag[0] - params.content_left) / params.content_width;
  float gy = frag[1] / (params.content_width * 2);
  float sum = gx + gy + params.phase;
  // Keeps the fractional part, so the gradient repeats as the phase grows; -0.25 becomes 0.75.
  float t = sum - std::floor(sum);
  Vec4 g = sample_gradient(t, params);
  return {g[0], g[1], g[2], g[3] * mask};
}

Vec4 text(const Image& atlas, Vec2 uv, const Vec4& color, Vec2 world_pos, const rendering::LightParams& light) {
  float a = sample_bilinear(atlas, uv)[0];
  // Almost empty texels end here, before lighting or ink can tint them.
  if (a < 0.01f) return {0, 0, 0, 0};
  Vec4 rgb = color;
  float alpha = color[3] * a;
  Vec2 to_light{light.cursor_pos[0] - world_pos[0], light.cursor_pos[1] - world_pos[1]};
  float dist2 = to_light[0] * to_light[0] + to_light[1] * to_light[1];
  if (dist2 < light.light_radius * light.light_radius) {
    // Neighbours are one texel away only if atlas_size is the edge, in texels, of a square atlas.
    float ts = 1 / light.atlas_size;
    float left = sample_bilinear(atlas, {uv[0] - ts, uv[1]})[0];
    float right = sample_bilinear(atlas, {uv[0] + ts, uv[1]})[0];
    float up = sample_bilinear(atlas, {uv[0], uv[1] - ts})[0];
    float down = sample_bilinear(atlas, {uv[0], uv[1] + ts})[0];
    Vec2 gradient{right - left, down - up};
    float g = length(gradient);
    float edge = smoothstep(0.02f, 0.15f, g);
    if (edge > 0.001f) {
      float dist = std::sqrt(dist2);
      // The gradient points towards more ink, so its negative faces out of the glyph, and edges
      // turned to the light shine. The lower bounds prevent division by zero, as when the light
      // sits on this very point.
      Vec2 normal{-gradient[0] / std::max(g, 0.001f), -gradient[1] / std::max(g, 0.001f)};
      Vec2 direction{to_light[0] / std::max(dist, 0.001f), to_light[1] / std::max(dist, 0.001f)};
      float falloff = dist / light.light_radius;
      float specular = std::pow(std::max(normal[0] * direction[0] + normal[1] * direction[1], 0.0f),
                                light.specular_power) *
                       std::exp(-4 * falloff * falloff) * light.intensity * edge;
      rgb = mix(rgb, {light.tint_r, light.tint_g, light.tint_b, 0}, specular);
    }
  }
  if (light.ink_roughness > 0) {
    float n = noise_channel({world_pos[0] / light.scale_factor, world_pos[1] / light.scale_factor}, 0);
    // Only noise below -ink_strike_depth wears the ink. With depth 0.5, roughness 0.6 and n =
    // -0.8, the gap is 0.3 and the loss 0.18: alpha is scaled by 0.82 and each colour channel
    // drops by 0.072.
    float gap = std::max(std::max(-n, 0.0f) - light.ink_strike_depth, 0.0f);
    float loss = gap * light.ink_roughness;
    alpha *= 1 - loss;
    for (std::size_t c = 0; c < 3; ++c) rgb[c] -= 0.4f * loss;
  }
  return {rgb[0], rgb[1], rgb[2], alpha * light.jump_fade};
}

Vec4 paper(Vec2 frag, const rendering::PaperParams& params) {
  Vec2 logical{frag[0] / params.scale_factor, frag[1] / params.scale_factor};
  // The scroll offset is added to the noise position, so the grain moves with the content; the
  // vignette below uses the unscrolled position and stays with the viewport.
  Vec2 scrolled{logical[0], logical[1] + params.scroll_offset / params.scale_factor};
  Vec4 ground{params.background[0] + noise_channel(scrolled, 0) * params.intensity,
              params.background[1] + noise_channel(scrolled, 7919) * params.intensity,
              params.background[2] + noise_channel(scrolled, 17389) * params.intensity, 0};
  float cx = frag[0] / params.viewport_size[0] - 0.5f;
  float cy = frag[1] / params.viewport_size[1] - 0.5f;
  // 0 at the centre, 1 at the middle of a side and 2 in a corner, so a strength of 0.2 gives a
  // corner weight of 0.4.
  float d2 = (cx * cx + cy * cy) * 4;
  float weight = std::min(params.vignette_strength * d2, 1.0f);
  Vec4 out = mix(ground, params.vignette_color, weight);
  out[3] = 1;
  return out;
}

// Unchanged up to the shoulder, then bent towards 1 with a matching slope, so no kink shows. With
// shoulder 0.8, an input of 1 gives about 0.926. The shoulder must be below 1 for larger inputs.
float tonemap_channel(float x, float shoulder) {
  if (x <= shoulder) return x;
  float room = 1 - shoulder;
  return shoulder + room * (1 - std::exp(-(x - shoulder) / room));
}

Vec4 tonemap(const Vec4& hdr, const Vec4& bloom, const rendering::TonemapParams& params) {
  Vec4 out;
  for (std::size_t c = 0; c < 3; ++c) out[c] = tonemap_channel(hdr[c] + bloom[c] * params.bloom_intensity, params.shoulder);
  out[3] = hdr[3];
  return out;
}

// A 3 × 3 tent filter with steps of one source texel. The weights add up to 16, so dividing by 16
// keeps an even area unchanged.
Vec4 tent_sample(const Image& source, Vec2 uv) {
  float tx = 1.0f / static_cast<float>(source.width), ty = 1.0f / static_cast<float>(source.height);
  Vec4 sum{};
  auto add = [&](float dx, float dy, float weight) {
    Vec4 s = sample_bilinear(source, {uv[0] + dx, uv[1] + dy});
    for (std::size_t c = 0; c < 4; ++c) sum[c] += s[c] * weight;
  };
  add(0, 0, 4);
  add(-tx, 0, 2);
  add(tx, 0, 2);
  add(0, -ty, 2);
  add(0, ty, 2);
  add(-tx, -ty, 1);
  add(tx, -ty, 1);
  add(-tx, ty, 1);
  add(tx, ty, 1);
  for (float& c : sum) c /= 16;
  return sum;
}

namespace {

// Pixels are evaluated at their centres: in a width of 4 the first has u = 0.125.
template <typename Fragment>
Image full_screen(std::uint32_t width, std::uint32_t height, Fragment fragment) {
  Image out(width, height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      out.at(x, y) = fragment(Vec2{(static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                   (static_cast<float>(y) + 0.5f) / static_cast<float>(height)});
  return out;
}

Image rounded(Image image, gpu::TextureFormat format) {
  for (Vec4& t : image.texels) t = round_to_format(t, format);
  return image;
}

}  // namespace

Image bloom_threshold(const Image& source, std::uint32_t width, std::uint32_t height, float threshold) {
  return full_screen(width, height, [&](Vec2 uv) {
    Vec4 c = tent_sample(source, uv);
    float brightness = std::max({c[0], c[1], c[2]});
    // Scales all channels by one factor, which keeps the hue: (2, 1, 0) with threshold 1 gives 0.5
    // and so (1, 0.5, 0). The lower bound of 0.001 avoids dividing by zero on black.
    float contribution = std::max(brightness - threshold, 0.0f) / std::max(brightness, 0.001f);
    return Vec4{c[0] * contribution, c[1] * contribution, c[2] * contribution, 1};
  });
}

Image bloom_blur(const Image& source, std::uint32_t width, std::uint32_t height) {
  return full_screen(width, height, [&](Vec2 uv) { return tent_sample(source, uv); });
}

// The result has the size of base, whose texels are hit exactly, while the smaller source is
// spread by the tent. Alpha is summed too.
Image bloom_upsample(const Image& source, const Image& base) {
  return full_screen(base.width, base.height, [&](Vec2 uv) {
    Vec4 b = sample_bilinear(base, uv);
    Vec4 t = tent_sample(source, uv);
    return Vec4{b[0] + t[0], b[1] + t[1], b[2] + t[2], b[3] + t[3]};
  });
}

Image tonemap_image(const Image& hdr, const Image& bloom, const rendering::TonemapParams& params) {
  return full_screen(hdr.width, hdr.height,
                     [&](Vec2 uv) { return tonemap(sample_bilinear(hdr, uv), sample_bilinear(bloom, uv), params); });
}

Image blit(const Image& source, std::uint32_t width, std::uint32_t height) {
  return full_screen(width, height, [&](Vec2 uv) { return sample_bilinear(source, uv); });
}

std::vector<std::array<std::uint32_t, 2>> bloom_level_sizes(std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t max_levels) {
  std::vector<std::array<std::uint32_t, 2>> sizes;
  std::uint32_t w = width, h = height;
  for (std::uint32_t i = 0; i < max_levels; ++i) {
    // The test below looks at the size before halving, so one level is still made from a side
    // under 10. A 40 × 40 image gives 20, 10, 5 and 2.
    sizes.push_back({std::max(w / 2, 1u), std::max(h / 2, 1u)});
    if (w < 10 || h < 10) break;
    w = sizes.back()[0];
    h = sizes.back()[1];
  }
  return sizes;
}

// max_levels must be at least 1, because the steps after the loop rely on a first level.
Image bloom_chain(const Image& hdr, float threshold, std::uint32_t max_levels, gpu::TextureFormat format) {
  auto sizes = bloom_level_sizes(hdr.width, hdr.height, max_levels);
  std::vector<Image> down;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (i == 0)
      down.push_back(rounded(bloom_threshold(hdr, sizes[0][0], sizes[0][1], threshold), format));
    else
      down.push_back(rounded(bloom_blur(down.back(), sizes[i][0], sizes[i][1]), format));
  }
  if (down.size() == 1) return down[0];
  Image up = rounded(bloom_upsample(down.back(), down[down.size() - 2]), format);
  // The two smallest levels are already joined, so this goes on from the third smallest up to
  // level 0. With 4 levels, i takes 1 and then 0; with 2 the loop doesn't run. The result has the
  // size of level 0, half of hdr.
  for (std::size_t i = down.size() - 2; i-- > 0;) up = rounded(bloom_upsample(up, down[i]), format);
  return up;
}

// Intensity and ink roughness are nonzero so that both the highlight and the ink wear in text take
// effect. Pass the edge of the atlas in texels.
rendering::LightParams test_light(Vec2 cursor, float atlas_edge) {
  rendering::LightParams light;
  light.cursor_pos = cursor;
  light.light_radius = 120;
  light.intensity = 0.6f;
  light.atlas_size = atlas_edge;
  light.specular_power = 4;
  light.tint_r = 1, light.tint_g = 0.85f, light.tint_b = 0.5f;
  light.scale_factor = 1;
  light.ink_strike_depth = 0.5f;
  light.ink_roughness = 0.6f;
  light.jump_fade = 1;
  return light;
}

}  // namespace tessary::testing::reference
