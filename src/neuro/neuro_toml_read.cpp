// Reading neuro.toml with toml++. Nested records accept the forms every
// configuration record accepts: a table (keyed), an array (one element per
// field in field order) or, where a date/time stands, nothing at all.

#include <array>
#include <cmath>
#include <limits>
#include <span>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "neuro/neuro_toml.h"

namespace tessary::neuro {
namespace {

// The outcome of each reader below: a value, or an error whose message grows a key prefix at each
// level it passes through.
template <class T>
using Result = std::expected<T, NeuroTomlError>;

// The returned error converts to a Result of any value type, so readers of text, numbers and
// records can share this helper.
std::unexpected<NeuroTomlError> fail(std::string message) {
  return std::unexpected(NeuroTomlError{std::move(message)});
}

// Names a value's type for error messages only. The three date and time types share one name, and
// no reader below accepts them as a plain value.
std::string_view kind_name(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return "string";
    case toml::node_type::integer: return "integer";
    case toml::node_type::floating_point: return "float";
    case toml::node_type::boolean: return "boolean";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time: return "date/time";
    case toml::node_type::array: return "array";
    case toml::node_type::table: return "table";
    default: return "nothing";
  }
}

// A date has to be quoted in the file: written bare it is a TOML date, not a string, and fails
// here as "invalid type: date/time, expected a string".
Result<std::string> read_text(const toml::node& node) {
  if (const auto* value = node.as_string()) return value->get();
  return fail(fmt::format("invalid type: {}, expected a string", kind_name(node)));
}

// Both bounds are inclusive. Only TOML integers pass, so 5.0 is refused although its value is
// whole; `expected` serves only the message.
Result<std::int64_t> read_integer(const toml::node& node, std::int64_t low, std::int64_t high,
                                  std::string_view expected) {
  const auto* value = node.as_integer();
  if (value == nullptr) return fail(fmt::format("invalid type: {}, expected {}", kind_name(node), expected));
  const std::int64_t number = value->get();
  if (number < low || number > high) {
    return fail(fmt::format("invalid value: integer `{}`, expected {}", number, expected));
  }
  return number;
}

// The range check comes before the cast, which therefore loses nothing: 4294967295 passes, while
// 4294967296 and -1 are errors instead of wrapping round.
Result<std::uint32_t> read_u32(const toml::node& node) {
  auto number = read_integer(node, 0, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!number) return std::unexpected(number.error());
  return static_cast<std::uint32_t>(*number);
}

Result<std::int32_t> read_i32(const toml::node& node) {
  auto number = read_integer(node, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), "i32");
  if (!number) return std::unexpected(number.error());
  return static_cast<std::int32_t>(*number);
}

// TOML types a number without a fraction or exponent as an integer, so `90` is accepted here like
// `90.0`. Integers beyond 2^53 may be rounded.
Result<double> read_f64(const toml::node& node) {
  if (const auto* value = node.as_floating_point()) return value->get();
  if (const auto* value = node.as_integer()) return static_cast<double>(value->get());
  return fail(fmt::format("invalid type: {}, expected a float", kind_name(node)));
}

Result<float> read_f32(const toml::node& node) {
  // Integers go to the nearest single-precision value directly, not through
  // a double, so that no value is rounded twice.
  if (const auto* value = node.as_integer()) return static_cast<float>(value->get());
  // Only floats and wrong types get this far, as integers have returned above.
  auto number = read_f64(node);
  if (!number) return std::unexpected(number.error());
  // Beyond the single-precision range the value becomes infinite; the cast
  // alone would be undefined there. From the midpoint between the largest
  // float and 2^128 on, rounding to nearest gives infinity.
  if (std::isfinite(*number) && std::fabs(*number) >= 0x1.ffffffp127) {
    // The sign is kept: 1e39 gives infinity and -1e39 gives minus infinity. A nan or an infinity
    // from the file fails the isfinite test and goes through the plain cast below unchanged.
    const float infinity = std::numeric_limits<float>::infinity();
    return *number > 0 ? infinity : -infinity;
  }
  return static_cast<float>(*number);
}

// What a missing field means depends on the form. In a table only Required fields must be present;
// in an array Required and Optional ones both need their element, and only Defaulted ones may be
// left off the end.
enum class Absence { Required, Optional, Defaulted };

// A slot's place in its array matters twice: it is the field's position in the array form and the
// index by which the record's reader picks the value.
struct FieldSlot {
  std::string_view key;
  Absence absence;
};

// The item of each field, from whichever form the record was written in; a
// null entry is an absent field whose absence rule allows it.
template <std::size_t N>
Result<std::array<const toml::node*, N>> gather_fields(const toml::node& item,
                                                       const std::array<FieldSlot, N>& fields,
                                                       std::string_view record) {
  // The pointers refer into the parsed document and own nothing, so the document must stay alive
  // until the fields have been read.
  std::array<const toml::node*, N> values{};
  if (const auto* table = item.as_table()) {
    // Keys that match no slot are passed over, and the order of the keys in the file makes no
    // difference.
    for (const auto& [key, value] : *table) {
      for (std::size_t i = 0; i < N; ++i) {
        if (key.str() == fields[i].key) values[i] = &value;
      }
    }
  } else if (const auto* array = item.as_array()) {
    // Elements past the last field are not looked at. A previous session of five elements is
    // accepted without its flow_score, but a streak of one element stops at i = 1 with "invalid
    // length 1, expected struct StreakState with 3 elements".
    for (std::size_t i = 0; i < N; ++i) {
      if (i < array->size()) {
        values[i] = array->get(i);
      } else if (fields[i].absence != Absence::Defaulted) {
        return fail(fmt::format("invalid length {}, expected struct {} with {} elements", i,
                                record, N));
      }
    }
    // The check for required fields below is not needed here, since the loop has already refused
    // each gap that is not Defaulted.
    return values;
  } else if (!item.is_date() && !item.is_time() && !item.is_date_time()) {
    // A date or time skips this error and goes on with all fields absent, so it ends as a missing
    // field: a date in place of the streak gives "missing field `current_streak`".
    return fail(fmt::format("invalid type: {}, expected struct {}", kind_name(item), record));
  }
  // Keyed form and the date/time form: only required fields must be there.
  for (std::size_t i = 0; i < N; ++i) {
    // The first gap in field order is the one reported, whatever the order in the file.
    if (values[i] == nullptr && fields[i].absence == Absence::Required) {
      return fail(fmt::format("missing field `{}`", fields[i].key));
    }
  }
  return values;
}

// Reads field `key` with `reader` into `target`, prefixing the key to errors.
template <class T, class Reader>
Result<void> read_into(const toml::node* node, std::string_view key, Reader reader, T& target) {
  // An absent field leaves the target as its record was constructed, with its default value or an
  // empty optional. gather_fields has already turned away the absences that are errors.
  if (node == nullptr) return {};
  auto value = reader(*node);
  // Nested records add one key per level, so text in place of a number reads "streak: best_streak:
  // invalid type: string, expected u32".
  if (!value) return fail(fmt::format("{}: {}", key, value.error().message));
  target = std::move(*value);
  return {};
}

// Leaves the calling reader with the error at the first field that fails. It expands to an if
// without an else, so an else written after it would attach to that if.
#define TESSARY_TRY(expression)                                   \
  if (auto result_ = (expression); !result_) [[unlikely]]         \
    return std::unexpected(std::move(result_).error())

// The indices below must follow the order of this table. Moving an entry also changes the meaning
// of the array form, and flow_score has to stay last to be omitted there.
Result<PreviousSession> read_previous_session(const toml::node& item) {
  static constexpr std::array<FieldSlot, 6> fields = {{
      {"date", Absence::Required},
      {"words_written", Absence::Required},
      {"net_words", Absence::Required},
      {"session_duration_secs", Absence::Required},
      {"heat_at_close", Absence::Required},
      {"flow_score", Absence::Defaulted},
  }};
  auto values = gather_fields(item, fields, "PreviousSession");
  if (!values) return std::unexpected(values.error());
  PreviousSession session;
  TESSARY_TRY(read_into((*values)[0], "date", read_text, session.date));
  TESSARY_TRY(read_into((*values)[1], "words_written", read_u32, session.words_written));
  TESSARY_TRY(read_into((*values)[2], "net_words", read_i32, session.net_words));
  TESSARY_TRY(read_into((*values)[3], "session_duration_secs", read_f64, session.session_duration_secs));
  TESSARY_TRY(read_into((*values)[4], "heat_at_close", read_f32, session.heat_at_close));
  TESSARY_TRY(read_into((*values)[5], "flow_score", read_f32, session.flow_score));
  return session;
}

// Without last_streak_date a table still loads and the date stays empty; the array form cannot
// skip it, because best_streak comes after it.
Result<StreakState> read_streak_state(const toml::node& item) {
  static constexpr std::array<FieldSlot, 3> fields = {{
      {"current_streak", Absence::Required},
      {"last_streak_date", Absence::Optional},
      {"best_streak", Absence::Required},
  }};
  auto values = gather_fields(item, fields, "StreakState");
  if (!values) return std::unexpected(values.error());
  StreakState streak;
  TESSARY_TRY(read_into((*values)[0], "current_streak", read_u32, streak.current_streak));
  TESSARY_TRY(read_into((*values)[1], "last_streak_date", read_text, streak.last_streak_date));
  TESSARY_TRY(read_into((*values)[2], "best_streak", read_u32, streak.best_streak));
  return streak;
}

// All six figures are required in both forms, so an incomplete baseline fails the whole history
// instead of loading in part.
Result<PersonalBaseline> read_personal_baseline(const toml::node& item) {
  static constexpr std::array<FieldSlot, 6> fields = {{
      {"mean_burst_length", Absence::Required},
      {"burst_length_sd", Absence::Required},
      {"iki_mean", Absence::Required},
      {"iki_variance", Absence::Required},
      {"mean_cpm", Absence::Required},
      {"calibration_words", Absence::Required},
  }};
  auto values = gather_fields(item, fields, "PersonalBaseline");
  if (!values) return std::unexpected(values.error());
  PersonalBaseline baseline;
  TESSARY_TRY(read_into((*values)[0], "mean_burst_length", read_f32, baseline.mean_burst_length));
  TESSARY_TRY(read_into((*values)[1], "burst_length_sd", read_f32, baseline.burst_length_sd));
  TESSARY_TRY(read_into((*values)[2], "iki_mean", read_f32, baseline.iki_mean));
  TESSARY_TRY(read_into((*values)[3], "iki_variance", read_f32, baseline.iki_variance));
  TESSARY_TRY(read_into((*values)[4], "mean_cpm", read_f32, baseline.mean_cpm));
  TESSARY_TRY(read_into((*values)[5], "calibration_words", read_u32, baseline.calibration_words));
  return baseline;
}

// The root is a table by type, so only the keyed form applies. An empty text parses to an empty
// table and then fails with "missing field `streak`"; last_session and baseline may be absent.
Result<SessionHistory> read_session_history(const toml::table& root) {
  static constexpr std::array<FieldSlot, 3> fields = {{
      {"last_session", Absence::Optional},
      {"streak", Absence::Required},
      {"baseline", Absence::Optional},
  }};
  auto values = gather_fields(root, fields, "SessionHistory");
  if (!values) return std::unexpected(values.error());
  SessionHistory history;
  TESSARY_TRY(read_into((*values)[0], "last_session", read_previous_session, history.last_session));
  TESSARY_TRY(read_into((*values)[1], "streak", read_streak_state, history.streak));
  TESSARY_TRY(read_into((*values)[2], "baseline", read_personal_baseline, history.baseline));
  return history;
}

#undef TESSARY_TRY

}  // namespace

// Syntax errors arrive as an exception from toml++ and are turned into the same error type as the
// readers' own, so callers have one kind of failure to handle.
std::expected<SessionHistory, NeuroTomlError> parse_neuro_toml(std::string_view text) {
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& error) {
    return fail(fmt::format("{} at line {}, column {}", error.description(),
                            error.source().begin.line, error.source().begin.column));
  }
  // The root is declared outside the try block because the readers follow pointers into it up to
  // this point.
  return read_session_history(root);
}

}  // namespace tessary::neuro
