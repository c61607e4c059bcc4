#pragma once
// One description per record, for both directions. Each field of a
// RecordDescription is built by `field` from its key, its member and, when
// the member's C++ type does not say how it is stored, a codec; the field
// then carries both the function that reads the member from a TOML item and
// the one that writes it into a table. A key renamed in a description is
// renamed for reading and writing at once, and a file the program writes
// reads back into the record it came from.
//
// A codec is a struct with
//   static ReadOutcome read(const toml::node& item, T& out);
//   static std::expected<TomlValue, TomlWriteError> write(const T& value, std::string_view key);
// where `key` only names the field in an error.
//
// Like reader.h this header brings the TOML library with it: the
// descriptions stay in headers a module keeps to its own sources.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/try.h"
#include "toml_records/reader.h"
#include "toml_records/writer.h"

namespace tessary::toml_records {

// ---- value writers by C++ type: the value as it stands in the file ----

template <class T>
struct ValueWriter;

template <class T>
std::expected<TomlValue, TomlWriteError> write_value(const T& value, std::string_view key) {
  return ValueWriter<T>::write(value, key);
}

template <>
struct ValueWriter<std::string> {
  static std::expected<TomlValue, TomlWriteError> write(const std::string& value, std::string_view) {
    return TomlValue{value};
  }
};
template <>
struct ValueWriter<bool> {
  static std::expected<TomlValue, TomlWriteError> write(bool value, std::string_view) { return TomlValue{value}; }
};
template <>
struct ValueWriter<std::uint32_t> {
  static std::expected<TomlValue, TomlWriteError> write(std::uint32_t value, std::string_view) {
    return TomlValue{static_cast<std::int64_t>(value)};
  }
};
template <>
struct ValueWriter<std::int32_t> {
  static std::expected<TomlValue, TomlWriteError> write(std::int32_t value, std::string_view) {
    return TomlValue{static_cast<std::int64_t>(value)};
  }
};
template <>
struct ValueWriter<std::uint64_t> {
  static std::expected<TomlValue, TomlWriteError> write(std::uint64_t value, std::string_view key) {
    return u64_value(value, key);
  }
};
// A float is widened exactly, so that it reads back as the same float.
template <>
struct ValueWriter<float> {
  static std::expected<TomlValue, TomlWriteError> write(float value, std::string_view) {
    return TomlValue{static_cast<double>(value)};
  }
};
template <>
struct ValueWriter<double> {
  static std::expected<TomlValue, TomlWriteError> write(double value, std::string_view) { return TomlValue{value}; }
};
template <std::size_t N>
struct ValueWriter<std::array<float, N>> {
  static std::expected<TomlValue, TomlWriteError> write(const std::array<float, N>& value, std::string_view) {
    TomlArray numbers;
    numbers.reserve(N);
    for (float number : value) numbers.push_back(TomlValue{static_cast<double>(number)});
    return TomlValue{std::move(numbers)};
  }
};

// An absent field leaves no key (see write_member); TOML has no value for
// an absent element of a list.
template <class T>
struct ValueWriter<std::optional<T>> {
  static std::expected<TomlValue, TomlWriteError> write(const std::optional<T>& value, std::string_view key) {
    if (!value) {
      std::string message("an absent value of `");
      message.append(key).append("` cannot be written");
      return std::unexpected(TomlWriteError{TomlWriteError::Kind::Unsupported, std::move(message)});
    }
    return write_value(*value, key);
  }
};

template <class T>
struct ValueWriter<std::vector<T>> {
  static std::expected<TomlValue, TomlWriteError> write(const std::vector<T>& values, std::string_view key) {
    TomlArray elements;
    elements.reserve(values.size());
    for (const T& value : values) {
      elements.push_back(TESSARY_TRY(write_value(value, key)));
    }
    return TomlValue{std::move(elements)};
  }
};

template <class T>
struct ValueWriter<std::map<std::string, T>> {
  static std::expected<TomlValue, TomlWriteError> write(const std::map<std::string, T>& values, std::string_view) {
    TomlTable table;
    table.entries.reserve(values.size());
    for (const auto& [key, value] : values) {
      // The map's keys are unique already: appending keeps them in order.
      table.entries.emplace_back(key, TESSARY_TRY(write_value(value, key)));
    }
    return TomlValue{std::move(table)};
  }
};

template <DescribedEnum E>
struct ValueWriter<E> {
  static std::expected<TomlValue, TomlWriteError> write(E value, std::string_view key) {
    const auto& variants = EnumDescription<E>::variants;
    const auto index = static_cast<std::size_t>(value);
    if (index >= variants.size()) {
      std::string message(1, '`');
      message.append(key).append("` holds no variant of enum ").append(EnumDescription<E>::name);
      return std::unexpected(TomlWriteError{TomlWriteError::Kind::Unsupported, std::move(message)});
    }
    return TomlValue{std::string(variants[index])};
  }
};

// The fields of a record, in declaration order, into a table of its own.
std::expected<TomlTable, TomlWriteError> write_fields(std::span<const Field> fields, const void* record);

template <DescribedRecord R>
std::expected<TomlTable, TomlWriteError> write_record(const R& record) {
  static_assert(is_sound_description(RecordDescription<R>::fields));
  return write_fields(RecordDescription<R>::fields, &record);
}

template <DescribedRecord R>
struct ValueWriter<R> {
  static std::expected<TomlValue, TomlWriteError> write(const R& record, std::string_view) {
    return TomlValue{TESSARY_TRY(write_record(record))};
  }
};

// ---- field descriptors ----

// The codec of a member whose C++ type says how it is read and written.
template <class T>
struct TypeCodec {
  static ReadOutcome read(const toml::node& item, T& out) { return read_value(item, out); }
  static std::expected<TomlValue, TomlWriteError> write(const T& value, std::string_view key) {
    return write_value(value, key);
  }
};

template <class MemberPointer>
struct MemberTraits;
template <class R, class V>
struct MemberTraits<V R::*> {
  using Record = R;
  using Value = V;
};

template <auto Member>
using MemberValue = typename MemberTraits<decltype(Member)>::Value;

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <auto Member, class Codec>
ReadOutcome read_member(const toml::node& item, void* record) {
  using Record = typename MemberTraits<decltype(Member)>::Record;
  return Codec::read(item, static_cast<Record*>(record)->*Member);
}

// `unless_default`: a member equal to its value in a default-made record
// leaves no key, which the reader gives back as that same default.
template <auto Member, class Codec, bool unless_default>
WriteOutcome write_member(TomlTable& table, std::string_view key, const void* record) {
  using Record = typename MemberTraits<decltype(Member)>::Record;
  const auto& value = static_cast<const Record*>(record)->*Member;
  if constexpr (is_optional<MemberValue<Member>>) {
    if (!value) return {};
  }
  if constexpr (unless_default) {
    static const Record defaults{};
    if (value == defaults.*Member) return {};
  }
  TomlValue written = TESSARY_TRY(Codec::write(value, key));
  // Keys of a description are distinct (checked when it is used), so the
  // table needs no search for an earlier entry of the same key.
  table.entries.emplace_back(std::string(key), std::move(written));
  return {};
}

// A field read under `key` with the given absence rule and written whenever
// it is present (an optional member that is empty leaves no key).
template <auto Member, class Codec = TypeCodec<MemberValue<Member>>>
constexpr Field field(std::string_view key, Absence absence) {
  return Field{key, absence, &read_member<Member, Codec>, &write_member<Member, Codec, false>};
}

// A defaulted field that is written only when it differs from the record's
// default, so that a record left at its defaults leaves no trace in the file.
template <auto Member, class Codec = TypeCodec<MemberValue<Member>>>
constexpr Field field_unless_default(std::string_view key) {
  return Field{key, Absence::Defaulted, &read_member<Member, Codec>, &write_member<Member, Codec, true>};
}

// ---- whole documents ----

// The file text of a top record: written by its description, laid out in
// the pretty layout.
template <DescribedRecord R>
std::expected<std::string, TomlWriteError> render_toml_record(const R& record) {
  return render_toml_document(TESSARY_TRY(write_record(record)));
}

}  // namespace tessary::toml_records
