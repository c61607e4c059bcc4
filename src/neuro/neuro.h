#pragma once
// The writing rhythm of the open writing session: milestones, the stored
// history, the calibration, the keystroke rhythm and the session's word and
// goal counters. Owned by the application on the UI thread.
//
// A session starts when a document is opened and ends when another replaces
// it or the program closes; its clock starts at its first keystroke.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "neuro/calibration.h"
#include "neuro/history.h"
#include "neuro/history_store.h"
#include "neuro/milestone.h"
#include "neuro/pause_context.h"
#include "neuro/rhythm.h"

namespace tessary::neuro {

inline constexpr std::uint32_t DEFAULT_DAILY_GOAL = 500;

struct NeuroState {
  std::vector<Milestone> pending_milestones;  // oldest first, drained by tick_neuro
  SessionHistory history;
  Calibration calibration;
  RhythmState rhythm;
  std::optional<SteadyInstant> session_start;
  std::uint32_t next_words_milestone = 0;  // index into WORD_MILESTONES; 12 = all reached
  std::uint32_t words_at_start = 0;
  std::uint32_t current_words = 0;
  std::uint32_t daily_goal = DEFAULT_DAILY_GOAL;
  bool goal_complete_fired = false;
  std::uint32_t last_minutes_milestone = 0;
  bool first_burst_fired = false;
  SteadyInstant last_tick{};
  bool words_dirty = false;

  // The time source and the keeper of the history; both outlive the state.
  const Clock* clock = nullptr;
  HistoryStore* store = nullptr;
};

// Builds the state at start-up: loads the history, adopts a valid stored
// baseline and sets the start-up momentum from the last session and streak.
NeuroState create_neuro_state(const Clock& clock, HistoryStore& store);

// Sets the session's word counters to the opened document's count without
// starting a new session, as the first document of a run does: the start-up
// momentum and the days away stay as loaded.
void set_session_words(NeuroState& state, std::uint32_t word_count);

// Shifts the session's word counters by the change of the count that a
// different way of counting the same text gives (switching the editing
// mode), so that the switch itself writes no words. Clamped to the u32 range.
void rebase_session_words(NeuroState& state, std::int64_t difference);

// One keystroke: the caret and text are those after the keystroke.
void on_keystroke(NeuroState& state, SteadyInstant now, const TextBeforeCaret& text);

// Records the ending session in the history and saves it.
void summarize_session(NeuroState& state);

// Resets the per-session state for a document of `word_count` words.
void start_new_session(NeuroState& state, std::uint32_t word_count);

// summarize_session followed by start_new_session.
void restart_writing_session(NeuroState& state, std::uint32_t word_count);

// A new daily goal; GoalComplete can then be reached again.
void set_daily_goal(NeuroState& state, std::uint32_t goal);

bool is_calibrated(const NeuroState& state);

// current_words - words_at_start.
std::int32_t net_words(const NeuroState& state);

// Seconds since the session's first keystroke; 0 before it.
double session_seconds(const NeuroState& state);

// Share of the active time spent in flow; 0 until calibrated with at least a
// second of active time.
float flow_ratio(const NeuroState& state);

// The goal progress in 0..1; 0 when the goal is 0.
float goal_progress(const NeuroState& state);

enum class ReflectionKind : std::uint32_t {
  MarkHit = 0,        // the daily goal was met
  StrongDay = 1,      // twice the daily goal
  WordsMoving = 2,    // much of the active time was in flow
  WelcomeBack = 3,    // first session after several days away
  StreakRunning = 4,  // the writing streak continues
  None = 5,
};

struct SessionReflection {
  std::uint32_t kind = static_cast<std::uint32_t>(ReflectionKind::None);
  std::uint32_t value = 0;  // days away for WelcomeBack, the streak for StreakRunning
  std::uint64_t set_aside = 0;
  std::uint64_t recovered = 0;
  std::int32_t net_words = 0;
  std::uint32_t flow_minutes = 0;

  bool operator==(const SessionReflection&) const = default;
};

// The end-of-session reflection worth showing, or kind None. Reads only.
SessionReflection build_reflection(const NeuroState& state, std::uint64_t set_aside,
                                   std::uint64_t recovered);

}  // namespace tessary::neuro
