/*
 * Pins the TOML text the writer gives, from single values up to whole documents. The float, string
 * and key formatters are called directly; tables are filled through put, which converts by
 * write_value, and become text in render; Limits and Holder are written through their
 * RecordDescription. Float and string output is also parsed back, so a change there has to keep
 * the value as well as the spelling.
 */
#include "toml_records/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "session/detail/session_toml.h"
#include "toml_records/reader.h"
#include "toml_records/record.h"

namespace tessary::toml_records {

// The edges of the integer and text writers, as fields of one record.
struct Limits {
  std::uint64_t largest = TOML_INTEGER_MAX;
  std::uint64_t zero = 0;
  // Too large for a plain TOML integer. It passes because its field is written as ContentHashText,
  // a string of 16 hex digits.
  std::uint64_t full = UINT64_MAX;
  std::int32_t low = INT32_MIN;
  // An empty Optional field leaves no line at all, so the record's text ends after `low`.
  std::optional<std::uint32_t> absent;
  std::optional<std::string> absent_text;
};

template <>
struct RecordDescription<Limits> {
  static constexpr std::string_view name = "Limits";
  static constexpr std::array<Field, 6> fields = {{
      field<&Limits::largest>("largest", Absence::Required),
      field<&Limits::zero, session::ContentHashText>("zero", Absence::Required),
      field<&Limits::full, session::ContentHashText>("full", Absence::Required),
      field<&Limits::low>("low", Absence::Required),
      field<&Limits::absent>("absent", Absence::Optional),
      field<&Limits::absent_text>("absent_text", Absence::Optional),
  }};
};

struct Holder {
  Limits entry;
};

template <>
struct RecordDescription<Holder> {
  static constexpr std::string_view name = "Holder";
  static constexpr std::array<Field, 1> fields = {{field<&Holder::entry>("entry", Absence::Required)}};
};

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value, which a function returning a
// string cannot do. After a failure the caller gets an empty string.
std::string render(const TomlTable& table) {
  auto text = render_toml_document(table);
  EXPECT_TRUE(text);
  return text ? *text : std::string();
}

// Puts `key` = the value as its C++ type writes it.
template <class T>
void put(TomlTable& table, std::string_view key, const T& value) {
  std::expected<TomlValue, TomlWriteError> written = write_value(value, key);
  // On failure this returns from put alone; the calling test runs on without the key.
  ASSERT_TRUE(written) << written.error().message;
  table.put(std::string(key), std::move(*written));
}

TEST(TomlWriter, FloatText) {
  // The first two values are floats widened to double, so the text carries the double's digits:
  // 0.1f gives 0.10000000149011612. Whole numbers keep `.0`, since a bare `3` would read back as
  // an integer.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {static_cast<double>(0.78f), "0.7799999713897705"},
      {0.5, "0.5"},
      {2.5, "2.5"},
      {3.0, "3.0"},
      {-3.0, "-3.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1e20, "100000000000000000000.0"},
      {1e-7, "0.0000001"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
  };
  for (const auto& test : cases) {
    // Comparing text tells apart what comparing doubles cannot: 0.0 equals -0.0, and a NaN is
    // unequal even to itself.
    EXPECT_EQ(format_toml_float(test.value), test.text);
  }
  // Magnitudes whose plain form the reader cannot take are written with an
  // exponent, and read back exactly.
  EXPECT_EQ(format_toml_float(1e120).find('e'), std::string::npos);
  EXPECT_EQ(format_toml_float(1e-120).find('e'), std::string::npos);
  EXPECT_EQ(format_toml_float(std::numeric_limits<double>::max()), "1.7976931348623157e+308");
  EXPECT_EQ(format_toml_float(-std::numeric_limits<double>::denorm_min()), "-5e-324");
  for (double value : {1e120, 1e125, 1e126, -1e200, std::numeric_limits<double>::max(), 1e-120, 1e-125, 1e-200,
                       std::numeric_limits<double>::denorm_min(), 123456.789e100}) {
    auto parsed = parse_toml_text("v = " + format_toml_float(value));
    ASSERT_TRUE(parsed) << format_toml_float(value);
    EXPECT_EQ(parsed->get("v")->value<double>(), value) << format_toml_float(value);
  }
  // Every written f32 reads back as the same f32.
  for (float value : {0.1f, 0.78f, 1.3f, 1e-30f, 3.4e38f, -7.25f}) {
    std::string text = format_toml_float(static_cast<double>(value));
    EXPECT_EQ(static_cast<float>(std::stod(text)), value) << text;
  }
}

TEST(TomlWriter, StringForms) {
  // Backslashes favour a literal form, which needs no escapes. The apostrophe in `writer's` rules
  // out single quotes and moves that path to three; an apostrophe at the very end, or three in a
  // row, would run into the closing quotes, so those texts fall back to escaped double quotes.
  const struct {
    // The bell case is split after \x07 because C++ would take the `de` of `del` as further hex
    // digits.
    std::string text;
    // The multi-line forms open with a line break that TOML drops on reading, so `1 Road` still
    // begins the text.
    std::string written;
  } cases[] = {
      {"plain", "\"plain\""},
      {R"(\\?\C:\Users\writer\novel.md)", R"('\\?\C:\Users\writer\novel.md')"},
      {R"(C:\writer's\novel.md)", R"('''C:\writer's\novel.md''')"},
      {R"(C:\novels\writer')", R"("C:\\novels\\writer'")"},
      {"The Writer's Book", "\"The Writer's Book\""},
      {"1 Road\nTown", "\"\"\"\n1 Road\nTown\"\"\""},
      {"C:\\a\nb", "'''\nC:\\a\nb'''"},
      {"tab\tquote\"bell\x07" "del\x7f", "\"tab\\tquote\\\"bell\\u0007del\\u007F\""},
      {"back\\slash\x1b", "\"back\\\\slash\\u001B\""},
      {"\b\f\r", "\"\\b\\f\\r\""},
      {"C:\\'''x", "\"C:\\\\'''x\""},
      {"Frappé ✍", "\"Frappé ✍\""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(format_toml_string(test.text), test.written) << test.text;
    // What is written reads back as the same text.
    auto parsed = parse_toml_text("v = " + test.written);
    ASSERT_TRUE(parsed) << test.written;
    EXPECT_EQ(parsed->get("v")->value<std::string>(), test.text);
  }
}

TEST(TomlWriter, Keys) {
  EXPECT_EQ(format_toml_key("cursor_offset"), "cursor_offset");
  EXPECT_EQ(format_toml_key("a-B_9"), "a-B_9");
  EXPECT_EQ(format_toml_key(""), "\"\"");
  EXPECT_EQ(format_toml_key(R"(\\?\C:\a.md)"), R"("\\\\?\\C:\\a.md")");
  EXPECT_EQ(format_toml_key("/home/w/it's.md"), "\"/home/w/it's.md\"");
}

TEST(TomlWriter, Arrays) {
  TomlTable table;
  put(table, "none", std::vector<std::string>{});
  put(table, "one", std::vector<std::string>{"word"});
  put(table, "two", std::vector<std::string>{"alpha", "beta"});
  // One element stays on the key's line; two go on a line each, with a comma after the last.
  EXPECT_EQ(render(table),
            "none = []\n"
            "one = [\"word\"]\n"
            "two = [\n    \"alpha\",\n    \"beta\",\n]\n");
}

TEST(TomlWriter, LayoutOfTables) {
  TomlTable inner;
  put(inner, "deep", true);
  TomlTable window;
  put(window, "x", std::int32_t{-5});
  put(window, "width", std::uint32_t{800});
  window.put("inner", TomlValue{inner});
  // Without a plain key of its own it gets no `[files]` header; the header of its subtable implies
  // it.
  TomlTable only_subtables;
  only_subtables.put("a b", TomlValue{inner});
  TomlTable element;
  put(element, "name", std::string("a.md"));

  TomlTable root;
  put(root, "first", std::string("1"));
  root.put("window", TomlValue{window});
  root.put("files", TomlValue{only_subtables});
  // Keeps its header although it has no lines; without one the table would be lost on reading.
  root.put("empty", TomlValue{TomlTable{}});
  root.put("list", TomlValue{TomlArray{TomlValue{element}, TomlValue{element}}});
  // Plain keys declared after tables still come first.
  put(root, "later", 1.5);
  // In TOML a key below a header belongs to that header's table. Were `later` written in insertion
  // order, after `[[list]]`, it would become part of the last element.
  EXPECT_EQ(render(root),
            "first = \"1\"\n"
            "later = 1.5\n"
            "\n[window]\nx = -5\nwidth = 800\n"
            "\n[window.inner]\ndeep = true\n"
            "\n[files.\"a b\"]\ndeep = true\n"
            "\n[empty]\n"
            "\n[[list]]\nname = \"a.md\"\n"
            "\n[[list]]\nname = \"a.md\"\n");

  // A root without lines of its own starts with its first header.
  TomlTable headers_only;
  headers_only.put("streak", TomlValue{inner});
  EXPECT_EQ(render(headers_only), "[streak]\ndeep = true\n");
  EXPECT_EQ(render(TomlTable{}), "");
}

TEST(TomlWriter, PutReplacesInPlace) {
  TomlTable table;
  put(table, "a", std::uint32_t{1});
  put(table, "b", std::uint32_t{2});
  put(table, "a", std::uint32_t{3});
  EXPECT_EQ(render(table), "a = 3\nb = 2\n");
}

TEST(TomlWriter, IntegerLimitsAndHashes) {
  auto text = render_toml_record(Limits{});
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "largest = 9223372036854775807\n"
            "zero = \"0000000000000000\"\n"
            "full = \"ffffffffffffffff\"\n"
            "low = -2147483648\n");

  Limits too_large;
  too_large.largest = TOML_INTEGER_MAX + 1;
  auto refused = render_toml_record(too_large);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, TomlWriteError::Kind::OutOfRange);
  EXPECT_NE(refused.error().message.find("`largest`"), std::string::npos) << refused.error().message;
}

TEST(TomlWriter, AbsentValueInAListIsRefused) {
  // A field can be left out, but TOML has no null, and dropping an element would shift those after
  // it.
  auto written = write_value(std::vector<std::optional<std::uint32_t>>{1u, std::nullopt}, "list");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, TomlWriteError::Kind::Unsupported);
}

TEST(TomlWriter, FailureOfANestedRecordFailsTheRecord) {
  Holder holder;
  holder.entry.largest = UINT64_MAX;
  auto written = write_record(holder);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, TomlWriteError::Kind::OutOfRange);
}

}  // namespace
}  // namespace tessary::toml_records
