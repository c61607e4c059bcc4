#pragma once
// How neuro.toml's records are read and written: each nested record is a
// table named after its field, described once for the typed reader and the
// shared writer, so a file written by the program reads back to the same
// record and writes back to the same bytes. A detail of the neuro module: it
// brings the TOML library with it (parse_neuro_toml and render_neuro_toml
// are in history_file.h).

#include "neuro/history.h"
#include "toml_records/record.h"

namespace tessary::toml_records {

template <>
struct RecordDescription<neuro::PreviousSession> {
  using R = neuro::PreviousSession;
  static constexpr std::string_view name = "PreviousSession";
  static constexpr std::array<Field, 6> fields = {{
      field<&R::date>("date", Absence::Required),
      field<&R::words_written>("words_written", Absence::Required),
      field<&R::net_words>("net_words", Absence::Required),
      field<&R::session_duration_secs>("session_duration_secs", Absence::Required),
      field<&R::heat_at_close>("heat_at_close", Absence::Required),
      field<&R::flow_score>("flow_score", Absence::Defaulted),
  }};
};

template <>
struct RecordDescription<neuro::StreakState> {
  using R = neuro::StreakState;
  static constexpr std::string_view name = "StreakState";
  static constexpr std::array<Field, 3> fields = {{
      field<&R::current_streak>("current_streak", Absence::Required),
      field<&R::last_streak_date>("last_streak_date", Absence::Optional),
      field<&R::best_streak>("best_streak", Absence::Required),
  }};
};

template <>
struct RecordDescription<neuro::PersonalBaseline> {
  using R = neuro::PersonalBaseline;
  static constexpr std::string_view name = "PersonalBaseline";
  static constexpr std::array<Field, 6> fields = {{
      field<&R::mean_burst_length>("mean_burst_length", Absence::Required),
      field<&R::burst_length_sd>("burst_length_sd", Absence::Required),
      field<&R::iki_mean>("iki_mean", Absence::Required),
      field<&R::iki_variance>("iki_variance", Absence::Required),
      field<&R::mean_cpm>("mean_cpm", Absence::Required),
      field<&R::calibration_words>("calibration_words", Absence::Required),
  }};
};

template <>
struct RecordDescription<neuro::SessionHistory> {
  using R = neuro::SessionHistory;
  static constexpr std::string_view name = "SessionHistory";
  static constexpr std::array<Field, 3> fields = {{
      field<&R::last_session>("last_session", Absence::Optional),
      field<&R::streak>("streak", Absence::Required),
      field<&R::baseline>("baseline", Absence::Optional),
  }};
};

}  // namespace tessary::toml_records
