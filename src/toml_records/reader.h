#pragma once
// The typed TOML reader: turns a parsed TOML document into the program's
// records. Every record is described once (its name and its fields with their
// keys, value types and absence rules); one generic routine reads any record
// from a table (keyed form), from an array (positional form, fields in
// declaration order) or from a date/time (read as an empty table). The reader
// keeps no state, writes nothing and logs nothing; it returns one complete
// value or one error.
//
// A module makes a record readable and writable by specialising
// RecordDescription, and an enumeration by specialising EnumDescription, in
// this namespace, before the first read of that type; the fields are built
// with `field` from toml_records/record.h, which gives each of them both its
// reader and its writer. This header brings the TOML library with it: only a
// module's own sources and its detail headers include it.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <toml++/toml.h>

#include "toml_records/read_error.h"
#include "toml_records/writer.h"

namespace tessary::toml_records {

template <class T>
using ReadResult = std::expected<T, TomlReadError>;
using ReadOutcome = std::expected<void, TomlReadError>;

// How a field that is not given is filled.
enum class Absence : std::uint8_t {
  Required,   // keyed form: missing-field error; positional form: length error
  Optional,   // keyed form: none; positional form: length error
  Defaulted,  // both forms: the record's default value stays
};

// One field of a record description. `read` stores the value of one item
// into the field of the record behind the pointer; `write` puts the field of
// the record behind the pointer into a table under `key`, or nothing when
// the field is absent.
struct Field {
  std::string_view key;
  Absence absence;
  ReadOutcome (*read)(const toml::node& item, void* record);
  WriteOutcome (*write)(TomlTable& table, std::string_view key, const void* record);
};

// The most fields one record may declare.
inline constexpr std::size_t MAX_RECORD_FIELDS = 64;

// What every description must satisfy: a size the reader can track, and
// keys that differ (two fields under one key would be written twice and read
// once).
template <std::size_t N>
constexpr bool is_sound_description(const std::array<Field, N>& fields) {
  if (N > MAX_RECORD_FIELDS) return false;
  for (std::size_t first = 0; first < N; ++first) {
    if (fields[first].key.empty()) return false;
    for (std::size_t second = first + 1; second < N; ++second) {
      if (fields[first].key == fields[second].key) return false;
    }
  }
  return true;
}

// Specialise with `static constexpr std::string_view name` and
// `static constexpr std::array<Field, N> fields` (declaration order).
template <class Record>
struct RecordDescription {};

// Specialise with `static constexpr std::string_view name` and
// `static constexpr std::array<std::string_view, N> variants`; the enum's
// values are the variants' indexes.
template <class Enum>
struct EnumDescription {};

template <class T>
concept DescribedRecord = requires {
  RecordDescription<T>::name;
  RecordDescription<T>::fields;
};

template <class T>
concept DescribedEnum = std::is_enum_v<T> && requires {
  EnumDescription<T>::name;
  EnumDescription<T>::variants;
};

// ---- building blocks (reader.cpp) ----

// "string", "integer `5`", "table", ... for messages.
std::string describe_item(const toml::node& item);
TomlReadError type_error(const toml::node& item, std::string_view expected);
SourceRange range_of(const toml::source_region& region);
// Gives the error the item's position when it has none yet.
TomlReadError positioned(TomlReadError error, const toml::node& item);

ReadOutcome read_text(const toml::node& item, std::string& out);
ReadOutcome read_bool(const toml::node& item, bool& out);
ReadOutcome read_u32(const toml::node& item, std::uint32_t& out);
ReadOutcome read_i32(const toml::node& item, std::int32_t& out);
ReadOutcome read_u64(const toml::node& item, std::uint64_t& out);
ReadOutcome read_f32(const toml::node& item, float& out);
ReadOutcome read_f64(const toml::node& item, double& out);
// A colour: at least `out.size()` numbers, the first of them taken.
ReadOutcome visit_f32_array(const toml::node& item, std::span<float> out);
inline ReadOutcome visit_f32_quad(const toml::node& item, std::array<float, 4>& out) {
  return visit_f32_array(item, out);
}
inline ReadOutcome visit_f32_triple(const toml::node& item, std::array<float, 3>& out) {
  return visit_f32_array(item, out);
}
ReadOutcome read_enum_index(const toml::node& item, std::string_view enum_name,
                            std::span<const std::string_view> variants, std::size_t& index);
// Reads a record from any item by the rules of the keyed, positional and
// date/time forms.
ReadOutcome read_record(const toml::node& item, std::string_view record_name,
                        std::span<const Field> fields, void* record);

// Calls read_element(node) for each element of an array in order; a table or
// scalar is a type error naming `expected`.
template <class ReadElement>
ReadOutcome read_sequence(const toml::node& item, std::string_view expected, ReadElement&& read_element) {
  const toml::array* array = item.as_array();
  if (array == nullptr) return std::unexpected(type_error(item, expected));
  for (const toml::node& element : *array) {
    if (ReadOutcome outcome = read_element(element); !outcome) {
      return std::unexpected(positioned(std::move(outcome.error()), element));
    }
  }
  return {};
}

// The entries of a table in the order in which they stand in the source.
std::vector<std::pair<const toml::key*, const toml::node*>> entries_in_document_order(const toml::table& table);

// ---- value readers by C++ type ----

template <class T>
struct ValueReader;

template <class T>
ReadOutcome read_value(const toml::node& item, T& out) {
  return ValueReader<T>::read(item, out);
}

template <>
struct ValueReader<std::string> {
  static ReadOutcome read(const toml::node& item, std::string& out) { return read_text(item, out); }
};
template <>
struct ValueReader<bool> {
  static ReadOutcome read(const toml::node& item, bool& out) { return read_bool(item, out); }
};
template <>
struct ValueReader<std::uint32_t> {
  static ReadOutcome read(const toml::node& item, std::uint32_t& out) { return read_u32(item, out); }
};
template <>
struct ValueReader<std::int32_t> {
  static ReadOutcome read(const toml::node& item, std::int32_t& out) { return read_i32(item, out); }
};
template <>
struct ValueReader<std::uint64_t> {
  static ReadOutcome read(const toml::node& item, std::uint64_t& out) { return read_u64(item, out); }
};
template <>
struct ValueReader<float> {
  static ReadOutcome read(const toml::node& item, float& out) { return read_f32(item, out); }
};
template <>
struct ValueReader<double> {
  static ReadOutcome read(const toml::node& item, double& out) { return read_f64(item, out); }
};
template <>
struct ValueReader<std::array<float, 4>> {
  static ReadOutcome read(const toml::node& item, std::array<float, 4>& out) { return visit_f32_quad(item, out); }
};
template <>
struct ValueReader<std::array<float, 3>> {
  static ReadOutcome read(const toml::node& item, std::array<float, 3>& out) { return visit_f32_triple(item, out); }
};

template <class T>
struct ValueReader<std::optional<T>> {
  static ReadOutcome read(const toml::node& item, std::optional<T>& out) {
    T value{};
    if (ReadOutcome outcome = read_value(item, value); !outcome) {
      return std::unexpected(positioned(std::move(outcome.error()), item));
    }
    out = std::move(value);
    return {};
  }
};

template <class T>
struct ValueReader<std::vector<T>> {
  static ReadOutcome read(const toml::node& item, std::vector<T>& out) {
    std::vector<T> values;
    ReadOutcome outcome = read_sequence(item, "a sequence", [&](const toml::node& element) -> ReadOutcome {
      T value{};
      if (ReadOutcome element_outcome = read_value(element, value); !element_outcome) return element_outcome;
      values.push_back(std::move(value));
      return {};
    });
    if (!outcome) return outcome;
    out = std::move(values);
    return {};
  }
};

template <class T>
struct ValueReader<std::map<std::string, T>> {
  static ReadOutcome read(const toml::node& item, std::map<std::string, T>& out) {
    const toml::table* table = item.as_table();
    if (table == nullptr) return std::unexpected(type_error(item, "a map"));
    std::map<std::string, T> values;
    for (auto [key, value_item] : entries_in_document_order(*table)) {
      T value{};
      if (ReadOutcome outcome = read_value(*value_item, value); !outcome) {
        TomlReadError error = positioned(std::move(outcome.error()), *value_item);
        error.key_path.insert(error.key_path.begin(), std::string(key->str()));
        return std::unexpected(std::move(error));
      }
      values.insert_or_assign(std::string(key->str()), std::move(value));
    }
    out = std::move(values);
    return {};
  }
};

template <DescribedEnum E>
struct ValueReader<E> {
  static ReadOutcome read(const toml::node& item, E& out) {
    std::size_t index = 0;
    const auto& variants = EnumDescription<E>::variants;
    if (ReadOutcome outcome = read_enum_index(item, EnumDescription<E>::name, variants, index); !outcome) {
      return outcome;
    }
    out = static_cast<E>(index);
    return {};
  }
};

template <DescribedRecord R>
struct ValueReader<R> {
  static ReadOutcome read(const toml::node& item, R& out) {
    R record{};
    const auto& fields = RecordDescription<R>::fields;
    static_assert(is_sound_description(RecordDescription<R>::fields));
    if (ReadOutcome outcome = read_record(item, RecordDescription<R>::name, fields, &record); !outcome) {
      return outcome;
    }
    out = std::move(record);
    return {};
  }
};

// ---- whole documents ----

// Parses TOML text; a syntax error, a repeated key or invalid UTF-8 is an
// error with the parser's message and position.
std::expected<toml::table, TomlReadError> parse_toml_text(std::string_view text);

// Reads a whole document as the top record `R` (keyed form of the root
// table). Any error carries the source text.
template <DescribedRecord R>
ReadResult<R> read_toml_record(std::string_view text) {
  std::expected<toml::table, TomlReadError> document = parse_toml_text(text);
  if (!document) {
    TomlReadError error = std::move(document.error());
    error.source = std::make_shared<const std::string>(text);
    return std::unexpected(std::move(error));
  }
  R record{};
  if (ReadOutcome outcome = read_value(static_cast<const toml::node&>(*document), record); !outcome) {
    TomlReadError error = std::move(outcome.error());
    error.source = std::make_shared<const std::string>(text);
    return std::unexpected(std::move(error));
  }
  return record;
}

}  // namespace tessary::toml_records
