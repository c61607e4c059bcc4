#pragma once
// The one error of the typed TOML reader: what went wrong, where in the
// source text, and under which keys.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessary::toml_records {

// A place in the source text, 1-based line and column as the parser counts
// them.
struct SourcePoint {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  bool operator==(const SourcePoint&) const = default;
};

struct SourceRange {
  SourcePoint begin;
  SourcePoint end;
  bool operator==(const SourceRange&) const = default;
};

struct TomlReadError {
  std::string message;
  // The offending item, when one is known.
  std::optional<SourceRange> position;
  // Keys of the tables from the root to the failing value, outermost first.
  std::vector<std::string> key_path;
  // The whole source text, attached by read_toml_record so that the position
  // can be shown with its line.
  std::shared_ptr<const std::string> source;

  // A readable one- or multi-line description for logs.
  std::string to_string() const;
};

}  // namespace tessary::toml_records
