/*
 * Turns parsed TOML nodes into C++ values, with failures returned as TomlReadError rather than
 * thrown. read_record picks the form by the node's type and walks the field table, calling each
 * field's type-erased reader, which may come back to read_record for nested records. As an error
 * travels outwards, the innermost position is kept and each keyed table puts its key in front of
 * the path. Outputs may be partly filled after a failure, so callers read into a fresh value and
 * move it out only on success.
 */
#include "toml_records/reader.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace tessary::toml_records {

namespace {

TomlReadError error_at(std::string message, const toml::node& item) {
  TomlReadError error;
  error.message = std::move(message);
  error.position = range_of(item.source());
  return error;
}

TomlReadError out_of_range(std::int64_t value, std::string_view expected, const toml::node& item) {
  return error_at(fmt::format("invalid value: integer `{}`, expected {}", value, expected), item);
}

// Narrows to the nearest single-precision value. Values beyond the float range
// become infinite, as the hardware conversion does; spelled out so the
// conversion is never asked of a value it cannot represent.
float narrow_to_f32(double value) {
  // Half a unit in the last place above the largest float rounds up to
  // infinity (ties go to the even neighbour, which is infinity here).
  constexpr double overflow_threshold =
      static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
  // For example, 1e39 becomes infinity and -1e39 negative infinity. Infinities and NaN in the
  // source skip this test, and the plain cast keeps them.
  if (std::isfinite(value) && std::fabs(value) >= overflow_threshold) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

std::string record_length_text(std::string_view record_name, std::size_t field_count) {
  return fmt::format("struct {} with {} element{}", record_name, field_count, field_count == 1 ? "" : "s");
}

ReadOutcome read_field(const Field& field, const toml::node& item, void* record) {
  // A reader that already placed its error deeper inside the item keeps that place; the item's own
  // position is only the fallback.
  if (ReadOutcome outcome = field.read(item, record); !outcome) {
    return std::unexpected(positioned(std::move(outcome.error()), item));
  }
  return {};
}

// Fills the fields that were not given: the first required one fails.
ReadOutcome finish_keyed(std::span<const Field> fields, const std::bitset<MAX_RECORD_FIELDS>& seen,
                         const toml::node& item) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    // Optional and Defaulted fields pass here and keep the value the record was created with. The
    // error points at the whole item, as a missing field has no place of its own.
    if (!seen[index] && fields[index].absence == Absence::Required) {
      return std::unexpected(error_at(fmt::format("missing field `{}`", fields[index].key), item));
    }
  }
  return {};
}

// Values are read in source order, so of several bad values the one written first is reported.
// Missing fields are looked for only after every given value has been read, so a bad value is
// reported before a missing one.
ReadOutcome read_keyed(const toml::table& table, std::span<const Field> fields, void* record) {
  std::bitset<MAX_RECORD_FIELDS> seen;
  for (auto [key, value] : entries_in_document_order(table)) {
    std::string_view name = key->str();
    auto match = std::find_if(fields.begin(), fields.end(), [&](const Field& field) { return field.key == name; });
    if (match == fields.end()) continue;  // unknown keys are skipped whole
    std::size_t index = static_cast<std::size_t>(match - fields.begin());
    if (seen[index]) {
      return std::unexpected(error_at(fmt::format("duplicate field `{}`", name), *value));
    }
    seen[index] = true;
    if (ReadOutcome outcome = read_field(*match, *value, record); !outcome) {
      TomlReadError error = std::move(outcome.error());
      // Keys are added while the error unwinds, innermost first, hence the insertion at the front:
      // a bad `text` inside `colors` starts as `text` and becomes `colors`, `text`.
      error.key_path.insert(error.key_path.begin(), std::string(name));
      return std::unexpected(std::move(error));
    }
  }
  return finish_keyed(fields, seen, table);
}

// Elements match fields by index alone, and errors gain no key for the field. For a record of two
// required fields, an array of one element fails with "invalid length 1" and an expectation of 2
// elements.
ReadOutcome read_positional(const toml::array& array, std::string_view record_name, std::span<const Field> fields,
                            void* record) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (index < array.size()) {
      if (ReadOutcome outcome = read_field(fields[index], *array.get(index), record); !outcome) return outcome;
      continue;
    }
    // Skipping one defaulted field does not end the walk: a later field that is not defaulted
    // still fails, with its own index as the reported length.
    if (fields[index].absence == Absence::Defaulted) continue;
    return std::unexpected(error_at(
        fmt::format("invalid length {}, expected {}", index, record_length_text(record_name, fields.size())), array));
  }
  return {};  // further elements are ignored
}

bool is_date_or_time(const toml::node& item) {
  return item.is_date() || item.is_time() || item.is_date_time();
}

// An empty table or an empty array: the payload of a unit variant written as
// a one-entry table.
bool is_empty_unit_payload(const toml::node& item) {
  if (const toml::table* table = item.as_table()) return table->empty();
  if (const toml::array* array = item.as_array()) return array->empty();
  return false;
}

std::string variant_list(std::span<const std::string_view> variants) {
  std::string list;
  for (std::string_view variant : variants) {
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", variant);
  }
  return list;
}

// Names must match exactly, including case. `index` is written only on a match, and it is the
// position in `variants` that the caller casts to the enum value.
ReadOutcome match_variant(std::string_view text, std::span<const std::string_view> variants,
                          const toml::node& item, std::size_t& index) {
  for (std::size_t candidate = 0; candidate < variants.size(); ++candidate) {
    if (variants[candidate] == text) {
      index = candidate;
      return {};
    }
  }
  return std::unexpected(
      error_at(fmt::format("unknown variant `{}`, expected one of {}", text, variant_list(variants)), item));
}

}  // namespace

SourceRange range_of(const toml::source_region& region) {
  return SourceRange{{region.begin.line, region.begin.column}, {region.end.line, region.end.column}};
}

TomlReadError positioned(TomlReadError error, const toml::node& item) {
  // Calling this again at each outer level is harmless, because only the first position is stored.
  if (!error.position) error.position = range_of(item.source());
  return error;
}

// The wording is made to fit after "invalid type: " in type_error. Scalars show their value, while
// arrays and tables are only named.
std::string describe_item(const toml::node& item) {
  switch (item.type()) {
    case toml::node_type::string:
      return fmt::format("string \"{}\"", item.as_string()->get());
    case toml::node_type::integer:
      return fmt::format("integer `{}`", item.as_integer()->get());
    case toml::node_type::floating_point:
      return fmt::format("floating point `{}`", item.as_floating_point()->get());
    case toml::node_type::boolean:
      return fmt::format("boolean `{}`", item.as_boolean()->get());
    case toml::node_type::array:
      return "sequence";
    case toml::node_type::table:
      return "map";
    case toml::node_type::date:
      return "date";
    case toml::node_type::time:
      return "time";
    case toml::node_type::date_time:
      return "datetime";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

TomlReadError type_error(const toml::node& item, std::string_view expected) {
  return error_at(fmt::format("invalid type: {}, expected {}", describe_item(item), expected), item);
}

// toml++ keeps a table's entries sorted by key, so the source order has to be rebuilt from the key
// positions. The pointers refer into `table`, which must outlive the result.
std::vector<std::pair<const toml::key*, const toml::node*>> entries_in_document_order(const toml::table& table) {
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  entries.reserve(table.size());
  for (auto&& [key, value] : table) entries.emplace_back(&key, &value);
  std::stable_sort(entries.begin(), entries.end(), [](const auto& left, const auto& right) {
    const toml::source_position& a = left.first->source().begin;
    const toml::source_position& b = right.first->source().begin;
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return entries;
}

ReadOutcome read_text(const toml::node& item, std::string& out) {
  const toml::value<std::string>* text = item.as_string();
  if (text == nullptr) return std::unexpected(type_error(item, "a string"));
  out = text->get();
  return {};
}

ReadOutcome read_bool(const toml::node& item, bool& out) {
  const toml::value<bool>* flag = item.as_boolean();
  if (flag == nullptr) return std::unexpected(type_error(item, "a boolean"));
  out = flag->get();
  return {};
}

ReadOutcome read_u32(const toml::node& item, std::uint32_t& out) {
  const toml::value<std::int64_t>* integer = item.as_integer();
  if (integer == nullptr) return std::unexpected(type_error(item, "u32"));
  std::int64_t value = integer->get();
  // The check is made in 64 bits, before the narrowing cast: 4294967295 passes and 4294967296 is
  // refused instead of wrapping to 0.
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(out_of_range(value, "u32", item));
  }
  out = static_cast<std::uint32_t>(value);
  return {};
}

ReadOutcome read_i32(const toml::node& item, std::int32_t& out) {
  const toml::value<std::int64_t>* integer = item.as_integer();
  if (integer == nullptr) return std::unexpected(type_error(item, "i32"));
  std::int64_t value = integer->get();
  // The same check with both signed limits: -2147483648 passes and -2147483649 is refused.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::unexpected(out_of_range(value, "i32", item));
  }
  out = static_cast<std::int32_t>(value);
  return {};
}

ReadOutcome read_u64(const toml::node& item, std::uint64_t& out) {
  const toml::value<std::int64_t>* integer = item.as_integer();
  if (integer == nullptr) return std::unexpected(type_error(item, "u64"));
  std::int64_t value = integer->get();
  // Only the sign needs a check: TOML integers arrive here as signed 64-bit values, so the largest
  // possible one, 9223372036854775807, fits.
  if (value < 0) return std::unexpected(out_of_range(value, "u64", item));
  out = static_cast<std::uint64_t>(value);
  return {};
}

ReadOutcome read_f32(const toml::node& item, float& out) {
  if (const toml::value<double>* number = item.as_floating_point()) {
    out = narrow_to_f32(number->get());
    return {};
  }
  // Whole numbers are accepted as well, so a colour may be written `[1, 0, 0, 1]` without decimal
  // points. Large ones round to the nearest float: 16777217 becomes 16777216.
  if (const toml::value<std::int64_t>* integer = item.as_integer()) {
    out = static_cast<float>(integer->get());
    return {};
  }
  return std::unexpected(type_error(item, "f32"));
}

ReadOutcome read_f64(const toml::node& item, double& out) {
  if (const toml::value<double>* number = item.as_floating_point()) {
    out = number->get();
    return {};
  }
  // An integer beyond 2^53 may lose its last digits: 9007199254740993 becomes 9007199254740992.
  if (const toml::value<std::int64_t>* integer = item.as_integer()) {
    out = static_cast<double>(integer->get());
    return {};
  }
  return std::unexpected(type_error(item, "f64"));
}

ReadOutcome visit_f32_array(const toml::node& item, std::span<float> out) {
  const toml::array* array = item.as_array();
  std::string expected = fmt::format("an array of {} numbers", out.size());
  if (array == nullptr) return std::unexpected(type_error(item, expected));
  // The length is checked before anything is written. Surplus elements are ignored, so five
  // numbers read as a four-part colour give the first four.
  if (array->size() < out.size()) {
    return std::unexpected(error_at(fmt::format("invalid length {}, expected {}", array->size(), expected), item));
  }
  for (std::size_t index = 0; index < out.size(); ++index) {
    const toml::node& element = *array->get(index);
    // A bad element ends the read with the earlier slots already overwritten; the error carries
    // that element's position, set by type_error.
    if (ReadOutcome outcome = read_f32(element, out[index]); !outcome) return outcome;
  }
  return {};
}

// Accepts a variant as plain text, `"Name"`, or as a table with one entry whose payload is empty,
// `{ Name = {} }` or `{ Name = [] }`. The index is stored before the payload is checked, so it
// counts only when the outcome is a success.
ReadOutcome read_enum_index(const toml::node& item, std::string_view enum_name,
                            std::span<const std::string_view> variants, std::size_t& index) {
  if (const toml::value<std::string>* text = item.as_string()) {
    return match_variant(text->get(), variants, item, index);
  }
  if (const toml::table* table = item.as_table()) {
    if (table->size() != 1) {
      return std::unexpected(
          error_at(fmt::format("wrong number of entries for enum {}: expected exactly one variant", enum_name), item));
    }
    // The iterator owns what its entries refer to: keep it alive.
    auto entry = table->begin();
    const toml::key& key = entry->first;
    const toml::node& payload = entry->second;
    // The name is checked before the payload, so an unknown variant is reported as such whatever
    // it holds. That error points at the whole table, a bad payload's error at the payload.
    if (ReadOutcome outcome = match_variant(key.str(), variants, item, index); !outcome) return outcome;
    if (!is_empty_unit_payload(payload)) {
      return std::unexpected(type_error(payload, fmt::format("unit variant of enum {}", enum_name)));
    }
    return {};
  }
  return std::unexpected(type_error(item, fmt::format("enum {}", enum_name)));
}

// `record` must point to an object of the type that `fields` describes, as the field readers
// receive it as an untyped pointer and nothing here can check the match.
ReadOutcome read_record(const toml::node& item, std::string_view record_name, std::span<const Field> fields,
                        void* record) {
  if (const toml::table* table = item.as_table()) return read_keyed(*table, fields, record);
  if (const toml::array* array = item.as_array()) return read_positional(*array, record_name, fields, record);
  if (is_date_or_time(item)) {
    // A date/time where a record stands reads as a table whose one entry
    // matches no field: it is dropped, and the fields are filled as absent.
    return finish_keyed(fields, std::bitset<MAX_RECORD_FIELDS>{}, item);
  }
  return std::unexpected(type_error(item, fmt::format("struct {}", record_name)));
}

std::expected<toml::table, TomlReadError> parse_toml_text(std::string_view text) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& failure) {
    TomlReadError error;
    // The description is copied into a string because the exception object ends with this handler.
    // The source text is not attached here; read_toml_record adds it.
    error.message = std::string(failure.description());
    error.position = range_of(failure.source());
    return std::unexpected(std::move(error));
  }
}

}  // namespace tessary::toml_records
