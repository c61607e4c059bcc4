#pragma once
// The typed TOML writer: a record's description (toml_records/record.h)
// builds a tree of values, fields in declaration order, and
// render_toml_document lays the tree out in the program's fixed "pretty"
// layout. The layout is part of the file format, so it is produced here byte
// for byte rather than by a library's own writer. Nothing here needs the
// TOML library.

#include <cstdint>
#include <expected>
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

// An unsigned 64-bit integer as TOML holds it; fails above TOML_INTEGER_MAX,
// naming the field `key`.
std::expected<TomlValue, TomlWriteError> u64_value(std::uint64_t value, std::string_view key);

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
