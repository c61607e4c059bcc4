#pragma once
// The pieces of a frame that depend on the moment, as plain functions of the
// records the tick leaves: the text fade and the wash of a transition, where
// the caret is during a scroll jump, the selection gradient with its flash,
// the dots of the caret's trails, the bloom pulse of a forming break line,
// and which part of the targets a frame redraws.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/gpu/gpu_types.h"
#include "rendering/caret_state.h"
#include "rendering/frame_pacer.h"
#include "rendering/motion_records.h"
#include "rendering/quad_geometry.h"
#include "rendering/uniforms.h"

namespace tessary::rendering {

// How much of the text shows during a transition: 1 at rest, falling to 0
// at the swap point and rising again (quartic ease in and out).
float text_fade(const DocTransition& transition);

// How strongly the page washes towards white at the middle of a transition
// (quadratic ease in and out); 0 at rest.
float wash_weight(const DocTransition& transition);

// The caret's two arcs during a scroll jump: which one runs, how far along
// it is (0..1, not eased) and the eased parameter of its curve.
struct JumpSegment {
  Point start, control, end;
  float length = 0;
  float elapsed = 0;   // since the segment began
  float duration = 0;
  bool arriving = false;  // the second arc (eases out) rather than the first (eases in)
};
JumpSegment current_jump_segment(const JumpTrail& jump);
// The segment's eased curve parameter for a linear one.
float ease_jump(const JumpSegment& segment, float s);
Point quadratic_bezier(Point p0, Point control, Point p1, float t);
// Where the caret is on its jump now, in viewport coordinates (its centre).
Point jump_caret_centre(const JumpTrail& jump);

// The selection program's parameters: the theme's stops (at most seven)
// with the first repeated at the end so the gradient wraps without a seam,
// brightened by a running flash; a column width below one pixel counts as
// one.
SelectionParams selection_params(std::span<const std::array<float, 4>> colours, const SelectionFlash& flash,
                                 float content_left, float content_width, float phase);
// The code backgrounds drawn by the same program in one colour.
SelectionParams code_fill_params(const std::array<float, 4>& colour, float content_left, float content_width);

// The extra bloom of a break line forming: none before its start, a quick
// rise over 0.12 s to 0.6, then a cubic fall over 0.8 s.
float dissolve_pulse(bool active, float start, float elapsed);

// Whether a colour counts as light (Rec. 709 luminance above one half).
bool is_light(const std::array<float, 4>& colour);

// The dots of the trail a long caret move leaves and of a scroll jump's
// arcs, appended as quads of the glow program.
struct TrailDots {
  std::array<float, 3> colour{};
  float alpha_scale = 0;
  float scale = 1;
};
void push_caret_trail_dots(const CaretTrail& trail, const TrailDots& dots, QuadVertices& vertices,
                           QuadIndices& indices);
void push_jump_trail_dots(const JumpTrail& jump, float scroll_offset, const TrailDots& dots, QuadVertices& vertices,
                          QuadIndices& indices);

// The unit square's corners, for the programs that shape a quad from its uv.
inline constexpr QuadUvs UNIT_UVS{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// What a partial frame redraws, in surface pixels: the scene scissor covers
// the damage; the bloom rectangle grows it by the blur's reach.
struct PartialFrame {
  gpu::Rect scene;
  gpu::Rect bloom;
};

// How far a change spreads through a bloom chain of `levels` down levels.
// Level k's texels are 2^(k+1) px and every tent of the threshold, the way
// down and the way up reaches one texel further, so through five levels a
// change reaches about 90 px; 32 px per level keeps a margin over that.
std::uint32_t bloom_reach(std::size_t levels);

// The partial frame for the damage (document px) at `scroll`, or none when
// the damage covers nothing on the surface (a full frame is drawn then).
std::optional<PartialFrame> partial_frame(std::span<const DamageRect> damage, float scroll, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t bloom_margin);

// The scissor of bloom level `index` (texels 2^(index+1) px) for the bloom
// rectangle, widened by two texels; none when it is empty.
std::optional<gpu::Rect> bloom_level_scissor(const gpu::Rect& bloom, std::size_t index, std::uint32_t level_width,
                                             std::uint32_t level_height);

}  // namespace tessary::rendering
