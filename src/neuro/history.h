#pragma once
// What the rhythm subsystem remembers between runs: the last writing session,
// the writing streak and the writer's calibrated baseline. Kept in neuro.toml
// (history_file.h has the file and its text).

#include <cstdint>
#include <optional>
#include <string>

#include "core/clock.h"

namespace tessary::neuro {

// The writer's typical typing rhythm, measured over one session.
struct PersonalBaseline {
  float mean_burst_length = 0.0f;  // keystrokes per burst
  float burst_length_sd = 0.0f;    // sample standard deviation of the burst lengths
  float iki_mean = 0.0f;           // seconds between keystrokes inside bursts
  float iki_variance = 0.0f;       // seconds squared
  float mean_cpm = 0.0f;           // keystrokes per minute
  std::uint32_t calibration_words = 0;  // the word milestone at which it was made

  bool operator==(const PersonalBaseline&) const = default;
};

// A baseline is usable only when it was made from enough writing and holds
// positive means; a stored one that fails this is not trusted.
bool is_valid_baseline(const PersonalBaseline& baseline);

struct PreviousSession {
  std::string date;  // YYYY-MM-DD, UTC
  std::uint32_t words_written = 0;
  std::int32_t net_words = 0;
  double session_duration_secs = 0.0;
  float heat_at_close = 0.0f;
  float flow_score = 0.0f;

  bool operator==(const PreviousSession&) const = default;
};

struct StreakState {
  std::uint32_t current_streak = 0;
  std::optional<std::string> last_streak_date;
  std::uint32_t best_streak = 0;

  bool operator==(const StreakState&) const = default;
};

struct SessionHistory {
  std::optional<PreviousSession> last_session;
  StreakState streak;
  std::optional<PersonalBaseline> baseline;

  bool operator==(const SessionHistory&) const = default;
};

// The figures of an ending session, as handed to record_session.
struct SessionSummary {
  double session_secs = 0.0;
  std::uint32_t words_written = 0;  // net words, 0 when negative
  std::int32_t net_words = 0;
  std::uint32_t daily_goal = 0;
};

// Days since 1970-01-01 (negative before) of a "YYYY-MM-DD" text. The parts
// are decimal numbers with an optional leading plus; month and day are not
// range-checked, so 2024-13-01 is the day after 2024-12-31.
std::optional<std::int64_t> parse_iso_date(std::string_view text);

// The proleptic Gregorian date of a day number, as "YYYY-MM-DD".
std::string iso_date_from_day_number(std::int64_t day_number);

// Today's UTC date from the wall clock; a clock before 1970 gives 1970-01-01.
std::string today_iso_date(const Clock& clock);

// Records an ending session: counts a streak day when the goal was met and
// replaces the last session.
void record_session(SessionHistory& history, const SessionSummary& summary, float heat,
                    float flow, const Clock& clock);

// Whole days from the last recorded session to today; 0 when the clock was
// set back. Absent without a last session or when its date does not parse.
std::optional<std::uint32_t> days_since_last_session(const SessionHistory& history,
                                                     const Clock& clock);

// The streak that recording a session with these figures today would give;
// absent when the goal is 0 or not met.
std::optional<std::uint32_t> streak_if_goal_met(const SessionHistory& history,
                                                std::int32_t net_words, std::uint32_t daily_goal,
                                                const Clock& clock);

}  // namespace tessary::neuro
