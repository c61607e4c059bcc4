#pragma once
// The per-turn update of the rhythm: the word refresh that raises word and
// goal milestones (and completes the calibration), and the tick that moves
// heat and momentum, counts flow time and builds the statistics frame that
// the renderer's effects read.

#include <array>
#include <cstdint>
#include <vector>

#include "neuro/milestone.h"
#include "neuro/neuro.h"

namespace tessary::neuro {

inline constexpr std::array<std::uint32_t, 12> WORD_MILESTONES = {
    50, 100, 200, 300, 500, 750, 1000, 1500, 2000, 3000, 5000, 10000};

// Heat-floor offsets by the pause context byte: a pause at the end of a
// paragraph or sentence keeps a little warmth, one in the middle of a word a
// little less. The last entry is for "no pause yet".
inline constexpr std::array<float, 5> PAUSE_FLOOR = {0.03f, 0.03f, 0.0f, -0.03f, 0.0f};

// The highest heat floor that goal progress and the pause context give.
inline constexpr float MAX_HEAT_FLOOR = 0.15f;

struct NeuroStats {
  double session_secs = 0.0;
  float heat = 0.0f;
  float goal_progress = 0.0f;
  std::uint32_t burst_keys = 0;
  float cpm = 0.0f;
  std::int32_t net_words = 0;
  float momentum = 0.0f;
  float flow_ratio = 0.0f;
  bool has_milestones = false;
  bool calibrated = false;

  bool operator==(const NeuroStats&) const = default;
};

// The effect switches sent with every frame.
struct TechniqueMask {
  bool warmth = true;  // warmth and grain
  bool bloom = true;
  bool cursor_glow = true;
  bool afterglow = true;
  bool vignette = true;
  bool celebrations = true;

  bool operator==(const TechniqueMask&) const = default;
};

// What one turn hands to the renderer.
struct NeuroFrameContent {
  std::vector<Milestone> milestones;  // oldest first
  NeuroStats stats;
  TechniqueMask mask;
};

// The pause in editing after which the words are counted again, seconds.
inline constexpr float WORD_REFRESH_PAUSE_SECS = 0.5f;

// Whether this turn should recount the words: the text changed since the last
// count and the writer has paused editing for more than half a second. The
// count walks the whole text, so it never runs while the writer types.
bool word_refresh_due(const NeuroState& state, std::optional<SteadyInstant> last_edit,
                      SteadyInstant now);

// Recounts after edits: raises Words milestones for every threshold the size
// of the session's word change has reached, GoalComplete when the net words
// reach the goal, and completes the calibration at 1000 words or more.
void refresh_words(NeuroState& state, std::uint32_t word_count);

// Advances the rhythm to the clock's now and builds this turn's frame,
// taking the pending milestones.
NeuroFrameContent tick_neuro(NeuroState& state);

}  // namespace tessary::neuro
