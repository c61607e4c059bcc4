#pragma once
// The typed TOML writer: record serializers build a tree of values with the
// field writers below, in declaration order, and render_toml_document lays
// the tree out in the program's fixed "pretty" layout. The layout is part of
// the file format, so it is produced here byte for byte rather than by a
// library's own writer.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessary::toml_records {

struct TomlWriteError {
  enum class Kind : std::uint8_t { OutOfRange, Unsupported };
  Kind kind = Kind::OutOfRange;
  std::string message;
};

using WriteOutcome = std::expected<void, TomlWriteError>;

struct TomlValue;
struct TomlEntry;
using TomlArray = std::vector<TomlValue>;

// A table under construction: entries in insertion order.
struct TomlTable {
  std::vector<TomlEntry> entries;

  // Appends, or replaces the value of a key already present in its place.
  void put(std::string key, TomlValue value);
  bool empty() const;
};

struct TomlValue {
  std::variant<std::string, std::int64_t, double, bool, TomlArray, TomlTable> value;
};

// A key and its value. A struct of its own rather than a std::pair, which
// may not name a type that is still incomplete where TomlTable is declared.
struct TomlEntry {
  std::string first;
  TomlValue second;
  TomlEntry(std::string key, TomlValue value) : first(std::move(key)), second(std::move(value)) {}
};

inline bool TomlTable::empty() const { return entries.empty(); }

// The largest integer TOML can hold.
inline constexpr std::uint64_t TOML_INTEGER_MAX = 9223372036854775807ull;

// In a record serializer: stops at the first failing field writer and hands
// its error up.
#define TESSARY_TRY_WRITE(expression)                   \
  if (::tessary::toml_records::WriteOutcome outcome_ = (expression); !outcome_) \
  return std::unexpected(std::move(outcome_.error()))

// ---- field writers: put `key` = value into the table, or nothing when the
// value is absent ----
WriteOutcome serialize_bool_field(TomlTable& table, std::string_view key, bool value);
WriteOutcome serialize_i32_field(TomlTable& table, std::string_view key, std::int32_t value);
WriteOutcome serialize_u32_field(TomlTable& table, std::string_view key, std::uint32_t value);
WriteOutcome serialize_optional_u32_field(TomlTable& table, std::string_view key, std::optional<std::uint32_t> value);
// Fails above TOML_INTEGER_MAX.
WriteOutcome serialize_u64_field(TomlTable& table, std::string_view key, std::uint64_t value);
// Exactly 16 lowercase hexadecimal digits, as a string.
WriteOutcome serialize_hex_u64_field(TomlTable& table, std::string_view key, std::uint64_t value);
// The f32 widened exactly to 64 bits.
WriteOutcome serialize_f32_field(TomlTable& table, std::string_view key, float value);
WriteOutcome serialize_f64_field(TomlTable& table, std::string_view key, double value);
WriteOutcome serialize_string_field(TomlTable& table, std::string_view key, std::string_view value);
WriteOutcome serialize_optional_string_field(TomlTable& table, std::string_view key,
                                             const std::optional<std::string>& value);
WriteOutcome serialize_string_list_field(TomlTable& table, std::string_view key,
                                         const std::vector<std::string>& values);
// A record written by its serializer into a table of its own.
WriteOutcome serialize_table_field(TomlTable& table, std::string_view key,
                                   std::expected<TomlTable, TomlWriteError> record);

// Lays the root table out in the pretty layout; an empty root gives "".
std::expected<std::string, TomlWriteError> render_toml_document(const TomlTable& root);

// ---- text of single values (exposed for tests) ----
// Plain notation, except for magnitudes whose plain form is too long for the
// reader (beyond about 1e125 or below about 1e-123): those take the shortest
// exponent form.
std::string format_toml_float(double value);
std::string format_toml_string(std::string_view text);
std::string format_toml_key(std::string_view key);

}  // namespace tessary::toml_records
