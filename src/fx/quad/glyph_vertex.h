#pragma once
// The one vertex every quad pipeline reads: 32 bytes, uploaded as is. The
// slots keep their types, but some pipelines give them other meanings (the
// scrollbar packs its own values into uv and colour).

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tessary::fx {

struct GlyphVertex {
  std::array<float, 2> position{};  // physical px, document space; location 0
  std::array<float, 2> uv{};        // location 1
  std::array<float, 4> color{};     // location 2
};

static_assert(std::is_standard_layout_v<GlyphVertex> && std::is_trivially_copyable_v<GlyphVertex>);
static_assert(sizeof(GlyphVertex) == 32, "the vertex stride the pipelines declare");
static_assert(offsetof(GlyphVertex, position) == 0);
static_assert(offsetof(GlyphVertex, uv) == 8);
static_assert(offsetof(GlyphVertex, color) == 16);

// Indices are absolute positions in the vertex list. A quad whose first
// vertex is b draws the triangles b, b+1, b+2 and b+2, b+3, b; its corners
// are top-left, top-right, bottom-right, bottom-left in that order.
using QuadIndex = std::uint32_t;
inline constexpr std::array<QuadIndex, 6> QUAD_CORNER_ORDER = {0, 1, 2, 2, 3, 0};

}  // namespace tessary::fx
