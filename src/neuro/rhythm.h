#pragma once
// Typing rhythm: keystrokes become a few numbers between 0 and 1 that drive
// the visual effects. A burst is a run of keystrokes with no gap above two
// seconds; the gaps inside bursts feed running averages of the inter-key
// interval and a keystrokes-per-minute rate, and from those comes the heat
// target that the shown heat follows at a limited speed.

#include <array>
#include <cstdint>
#include <optional>

#include "core/clock.h"
#include "neuro/history.h"
#include "neuro/pause_context.h"

namespace tessary::neuro {

// The figures of a burst at the moment it ended, for the calibration.
struct BurstSample {
  std::uint32_t burst_length = 0;
  float iki_mean = 0.0f;
  float iki_variance = 0.0f;
  float cpm = 0.0f;

  bool operator==(const BurstSample&) const = default;
};

struct RhythmState {
  static constexpr std::size_t RING_SIZE = 16;

  std::array<float, RING_SIZE> intervals{};  // last inter-key intervals inside bursts, seconds
  std::optional<SteadyInstant> last_key;
  std::uint32_t ring_pos = 0;  // slot the next interval goes to
  std::uint32_t ring_len = 0;  // valid slots
  std::uint32_t burst_keys = 0;
  float iki_mean = 0.0f;
  float iki_variance = 0.0f;
  std::uint32_t iki_samples = 0;  // saturates
  float cpm = 0.0f;
  float heat_target = 0.0f;
  float heat = 0.0f;
  float heat_floor = 0.0f;  // set by the per-turn update before each tick
  float momentum = 0.0f;
  std::optional<PersonalBaseline> baseline;
  std::optional<BurstSample> last_burst;  // taken by the keystroke hook
  std::optional<PauseContext> pause_context;

  // The pause context as the byte the heat-floor table is indexed by.
  std::uint8_t pause_context_byte() const {
    return pause_context ? static_cast<std::uint8_t>(*pause_context) : PAUSE_CONTEXT_NONE;
  }
};

// The longest gap that still continues a burst, in seconds.
inline constexpr float BURST_GAP_SECS = 2.0f;
// Idle time after which the heat target decays and momentum falls, seconds.
inline constexpr float IDLE_SECS = 4.0f;

// Registers one keystroke at `now`. `text` is the document after the
// keystroke with the caret where it now stands; it is only read when the
// keystroke ends a pause.
void track_keystroke(RhythmState& rhythm, SteadyInstant now, const TextBeforeCaret& text);

// Advances heat and momentum by dt seconds; `now` gives the idle time.
void tick_heat(RhythmState& rhythm, float dt, SteadyInstant now);

// The heat target for the rhythm's current figures (recomputed at every
// keystroke); exposed for tests of the formula.
float compute_heat_target(const RhythmState& rhythm);

}  // namespace tessary::neuro
