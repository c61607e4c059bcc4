#pragma once
// The short transition of a newly formed break line (a scene break's
// asterisks): typed as a shortcut, the typed characters first slide away as a
// ghost; then the middle glyph pops up in the flash colour, the others spread
// out from it, and all settle into the decoration colour.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "text_layout/glyph/glyph_records.h"

namespace tessary::fx::animation {

struct BreakGroupQuad {
  text_layout::GlyphQuad quad;
  float cx = 0;  // centre, as recorded at the start
  float cy = 0;
};

struct BreakTransition {
  std::vector<BreakGroupQuad> group;
  // The group moved so that its leftmost glyph starts at the column's left
  // edge, when the line was typed as a shortcut.
  std::optional<std::vector<text_layout::GlyphQuad>> ghost;
  std::uint32_t has_anchor = 0;
  float anchor_x = 0;  // centre x of the middle ghost quad
  std::uint64_t key = 0;
  std::array<float, 4> settle_colour{};
  float elapsed = 0;
  float ghost_duration = 0;
  std::array<float, 3> flash_colour{};
  float scale_factor = 1;
  std::uint8_t active = 0;
  std::uint8_t second_phase_begun = 0;
};

inline constexpr float BREAK_GHOST_DURATION_S = 0.3f;
inline constexpr float BREAK_FLASH_S = 0.12f;
inline constexpr float BREAK_SETTLE_S = 0.8f;

// Starts the transition of the marker quads carrying `key` (those with a
// width); nothing when there are none. A new start replaces a running one.
void begin_fade_out(BreakTransition& transition, std::uint64_t key,
                    std::span<const text_layout::GlyphQuad> marker_quads, bool typed_as_shortcut,
                    const std::array<float, 4>& settle_colour, const std::array<float, 3>& flash_colour,
                    float scale_factor);

// Called with each new layout's marker quads while active: the transition
// ends when its group's leftmost glyph is gone or moved by more than half a
// pixel. Returns true when it ended here (the caller then requests a frame).
bool cancel_moved_break_transition(BreakTransition& transition,
                                   std::span<const text_layout::GlyphQuad> marker_quads);

// Appends this frame's quads of the transition.
void emit_fade_out_quads(const BreakTransition& transition, std::vector<text_layout::GlyphQuad>& out);

struct BreakBounds {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool operator==(const BreakBounds&) const = default;
};

struct BreakTick {
  bool draw = false;  // still active: draw emit_fade_out_quads' output this frame
  // Once, when the second phase has run its flash: the group's bounding box,
  // for the burst that goes with it.
  std::optional<BreakBounds> burst;
};

// One frame's bookkeeping: ages the transition by dt, marks the second phase
// once its flash has run, and ends it after the ghost and the whole second
// phase.
BreakTick tick_break_transition(BreakTransition& transition, float dt);

}  // namespace tessary::fx::animation
