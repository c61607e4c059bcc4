#include "neuro/neuro_toml.h"

namespace tessary::toml_records {

std::expected<TomlTable, TomlWriteError> serialize_previous_session(const neuro::PreviousSession& session) {
  TomlTable table;
  table.entries.reserve(6);
  TESSARY_TRY_WRITE(serialize_string_field(table, "date", session.date));
  TESSARY_TRY_WRITE(serialize_u32_field(table, "words_written", session.words_written));
  TESSARY_TRY_WRITE(serialize_i32_field(table, "net_words", session.net_words));
  TESSARY_TRY_WRITE(serialize_f64_field(table, "session_duration_secs", session.session_duration_secs));
  TESSARY_TRY_WRITE(serialize_f32_field(table, "heat_at_close", session.heat_at_close));
  TESSARY_TRY_WRITE(serialize_f32_field(table, "flow_score", session.flow_score));
  return table;
}

std::expected<TomlTable, TomlWriteError> serialize_streak_state(const neuro::StreakState& streak) {
  TomlTable table;
  table.entries.reserve(3);
  TESSARY_TRY_WRITE(serialize_u32_field(table, "current_streak", streak.current_streak));
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "last_streak_date", streak.last_streak_date));
  TESSARY_TRY_WRITE(serialize_u32_field(table, "best_streak", streak.best_streak));
  return table;
}

std::expected<TomlTable, TomlWriteError> serialize_personal_baseline(const neuro::PersonalBaseline& baseline) {
  TomlTable table;
  table.entries.reserve(6);
  TESSARY_TRY_WRITE(serialize_f32_field(table, "mean_burst_length", baseline.mean_burst_length));
  TESSARY_TRY_WRITE(serialize_f32_field(table, "burst_length_sd", baseline.burst_length_sd));
  TESSARY_TRY_WRITE(serialize_f32_field(table, "iki_mean", baseline.iki_mean));
  TESSARY_TRY_WRITE(serialize_f32_field(table, "iki_variance", baseline.iki_variance));
  TESSARY_TRY_WRITE(serialize_f32_field(table, "mean_cpm", baseline.mean_cpm));
  TESSARY_TRY_WRITE(serialize_u32_field(table, "calibration_words", baseline.calibration_words));
  return table;
}

WriteOutcome serialize_previous_session_field(TomlTable& table, std::string_view key,
                                              const std::optional<neuro::PreviousSession>& session) {
  if (!session) return {};
  return serialize_table_field(table, key, serialize_previous_session(*session));
}

WriteOutcome serialize_streak_state_field(TomlTable& table, std::string_view key, const neuro::StreakState& streak) {
  return serialize_table_field(table, key, serialize_streak_state(streak));
}

WriteOutcome serialize_personal_baseline_field(TomlTable& table, std::string_view key,
                                               const std::optional<neuro::PersonalBaseline>& baseline) {
  if (!baseline) return {};
  return serialize_table_field(table, key, serialize_personal_baseline(*baseline));
}

std::expected<TomlTable, TomlWriteError> serialize_session_history(const neuro::SessionHistory& history) {
  TomlTable table;
  TESSARY_TRY_WRITE(serialize_previous_session_field(table, "last_session", history.last_session));
  TESSARY_TRY_WRITE(serialize_streak_state_field(table, "streak", history.streak));
  TESSARY_TRY_WRITE(serialize_personal_baseline_field(table, "baseline", history.baseline));
  return table;
}

}  // namespace tessary::toml_records

namespace tessary::neuro {

std::expected<SessionHistory, toml_records::TomlReadError> parse_neuro_toml(std::string_view text) {
  return toml_records::read_toml_record<SessionHistory>(text);
}

std::expected<std::string, toml_records::TomlWriteError> render_neuro_toml(const SessionHistory& history) {
  auto table = toml_records::serialize_session_history(history);
  if (!table) return std::unexpected(std::move(table.error()));
  return toml_records::render_toml_document(*table);
}

}  // namespace tessary::neuro
