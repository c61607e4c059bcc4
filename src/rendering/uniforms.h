#pragma once
// The uniform records the renderer writes for its programs, byte for byte as
// the programs' std140 blocks lay them out (assets/shaders). A test holds
// the two to each other on real GL; the asserts here keep the C++ side.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessary::rendering {

// The projection of every quad program: document px to clip space,
// column-major.
struct Uniforms {
  std::array<float, 16> projection{};
};

struct LightParams {
  std::array<float, 2> cursor_pos{};  // caret light, document px
  float light_radius = 0;
  float intensity = 0;     // strength of the specular edge highlight
  float atlas_size = 0;    // the atlas's edge in texels
  float specular_power = 0;
  float tint_r = 0, tint_g = 0, tint_b = 0;
  float scroll_offset = 0;
  float scale_factor = 1;
  float ink_strike_depth = 0;  // how deep a noise valley must be before ink is lost
  float ink_roughness = 0;     // how much ink the valleys take
  float jump_fade = 1;         // multiplies all text alpha
  float _pad1 = 0, _pad2 = 0;
};

struct PaperParams {
  std::array<float, 4> background{};
  std::array<float, 2> viewport_size{};
  float scroll_offset = 0;
  float intensity = 0;  // grain strength
  float scale_factor = 1;
  float vignette_strength = 0;
  std::array<float, 2> _pad{};
  std::array<float, 4> vignette_color{};
};

inline constexpr std::size_t MAX_STOPS = 8;

struct SelectionParams {
  std::array<std::array<float, 4>, MAX_STOPS> colors{};
  std::uint32_t num_stops = 0;
  float content_left = 0;
  float content_width = 0;
  float phase = 0;
};

struct BloomParams {
  float threshold = 0;
  std::array<float, 3> _pad{};
};

struct TonemapParams {
  float shoulder = 0;
  float bloom_intensity = 0;
  std::array<float, 2> _pad{};
};

static_assert(sizeof(Uniforms) == 64);
static_assert(sizeof(LightParams) == 64 && offsetof(LightParams, atlas_size) == 16 &&
              offsetof(LightParams, scroll_offset) == 36 && offsetof(LightParams, jump_fade) == 52);
static_assert(sizeof(PaperParams) == 64 && offsetof(PaperParams, viewport_size) == 16 &&
              offsetof(PaperParams, vignette_strength) == 36 && offsetof(PaperParams, vignette_color) == 48);
static_assert(sizeof(SelectionParams) == 144 && offsetof(SelectionParams, num_stops) == 128 &&
              offsetof(SelectionParams, phase) == 140);
static_assert(sizeof(BloomParams) == 16 && sizeof(TonemapParams) == 16 && offsetof(TonemapParams, bloom_intensity) == 4);

}  // namespace tessary::rendering
