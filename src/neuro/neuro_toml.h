#pragma once
// How neuro.toml's records are read and written: each nested record is a
// table named after its field, read by the typed reader and laid out by the
// shared writer, so a file written by the program reads back to the same
// record and writes back to the same bytes.

#include <expected>
#include <string>
#include <string_view>

#include "neuro/history.h"
#include "toml_records/reader.h"
#include "toml_records/writer.h"

namespace tessary::toml_records {

template <>
struct RecordDescription<neuro::PreviousSession> {
  using R = neuro::PreviousSession;
  static constexpr std::string_view name = "PreviousSession";
  static constexpr std::array<Field, 6> fields = {{
      {"date", Absence::Required, &read_member<&R::date>},
      {"words_written", Absence::Required, &read_member<&R::words_written>},
      {"net_words", Absence::Required, &read_member<&R::net_words>},
      {"session_duration_secs", Absence::Required, &read_member<&R::session_duration_secs>},
      {"heat_at_close", Absence::Required, &read_member<&R::heat_at_close>},
      {"flow_score", Absence::Defaulted, &read_member<&R::flow_score>},
  }};
};

template <>
struct RecordDescription<neuro::StreakState> {
  using R = neuro::StreakState;
  static constexpr std::string_view name = "StreakState";
  static constexpr std::array<Field, 3> fields = {{
      {"current_streak", Absence::Required, &read_member<&R::current_streak>},
      {"last_streak_date", Absence::Optional, &read_member<&R::last_streak_date>},
      {"best_streak", Absence::Required, &read_member<&R::best_streak>},
  }};
};

template <>
struct RecordDescription<neuro::PersonalBaseline> {
  using R = neuro::PersonalBaseline;
  static constexpr std::string_view name = "PersonalBaseline";
  static constexpr std::array<Field, 6> fields = {{
      {"mean_burst_length", Absence::Required, &read_member<&R::mean_burst_length>},
      {"burst_length_sd", Absence::Required, &read_member<&R::burst_length_sd>},
      {"iki_mean", Absence::Required, &read_member<&R::iki_mean>},
      {"iki_variance", Absence::Required, &read_member<&R::iki_variance>},
      {"mean_cpm", Absence::Required, &read_member<&R::mean_cpm>},
      {"calibration_words", Absence::Required, &read_member<&R::calibration_words>},
  }};
};

template <>
struct RecordDescription<neuro::SessionHistory> {
  using R = neuro::SessionHistory;
  static constexpr std::string_view name = "SessionHistory";
  static constexpr std::array<Field, 3> fields = {{
      {"last_session", Absence::Optional, &read_member<&R::last_session>},
      {"streak", Absence::Required, &read_member<&R::streak>},
      {"baseline", Absence::Optional, &read_member<&R::baseline>},
  }};
};

std::expected<TomlTable, TomlWriteError> serialize_previous_session(const neuro::PreviousSession& session);
std::expected<TomlTable, TomlWriteError> serialize_streak_state(const neuro::StreakState& streak);
std::expected<TomlTable, TomlWriteError> serialize_personal_baseline(const neuro::PersonalBaseline& baseline);
WriteOutcome serialize_previous_session_field(TomlTable& table, std::string_view key,
                                              const std::optional<neuro::PreviousSession>& session);
WriteOutcome serialize_streak_state_field(TomlTable& table, std::string_view key, const neuro::StreakState& streak);
WriteOutcome serialize_personal_baseline_field(TomlTable& table, std::string_view key,
                                               const std::optional<neuro::PersonalBaseline>& baseline);
std::expected<TomlTable, TomlWriteError> serialize_session_history(const neuro::SessionHistory& history);

}  // namespace tessary::toml_records

namespace tessary::neuro {

// Reads the whole text. Unknown keys are ignored; a syntax error, a key given
// twice, a missing required key or a value of the wrong kind fails the whole
// text.
std::expected<SessionHistory, toml_records::TomlReadError> parse_neuro_toml(std::string_view text);

// The file text of a history, or the writer's error (an integer beyond what
// TOML can hold).
std::expected<std::string, toml_records::TomlWriteError> render_neuro_toml(const SessionHistory& history);

}  // namespace tessary::neuro
