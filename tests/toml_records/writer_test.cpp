#include "toml_records/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "toml_records/reader.h"

namespace tessary::toml_records {
namespace {

std::string render(const TomlTable& table) {
  auto text = render_toml_document(table);
  EXPECT_TRUE(text);
  return text ? *text : std::string();
}

TEST(TomlWriter, FloatText) {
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
  const struct {
    std::string text;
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
  ASSERT_TRUE(serialize_string_list_field(table, "none", {}));
  ASSERT_TRUE(serialize_string_list_field(table, "one", {"word"}));
  ASSERT_TRUE(serialize_string_list_field(table, "two", {"alpha", "beta"}));
  EXPECT_EQ(render(table),
            "none = []\n"
            "one = [\"word\"]\n"
            "two = [\n    \"alpha\",\n    \"beta\",\n]\n");
}

TEST(TomlWriter, LayoutOfTables) {
  TomlTable inner;
  ASSERT_TRUE(serialize_bool_field(inner, "deep", true));
  TomlTable window;
  ASSERT_TRUE(serialize_i32_field(window, "x", -5));
  ASSERT_TRUE(serialize_u32_field(window, "width", 800));
  window.put("inner", TomlValue{inner});
  TomlTable only_subtables;
  only_subtables.put("a b", TomlValue{inner});
  TomlTable element;
  ASSERT_TRUE(serialize_string_field(element, "name", "a.md"));

  TomlTable root;
  ASSERT_TRUE(serialize_string_field(root, "first", "1"));
  root.put("window", TomlValue{window});
  root.put("files", TomlValue{only_subtables});
  root.put("empty", TomlValue{TomlTable{}});
  root.put("list", TomlValue{TomlArray{TomlValue{element}, TomlValue{element}}});
  // Plain keys declared after tables still come first.
  ASSERT_TRUE(serialize_f64_field(root, "later", 1.5));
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
  ASSERT_TRUE(serialize_u32_field(table, "a", 1));
  ASSERT_TRUE(serialize_u32_field(table, "b", 2));
  ASSERT_TRUE(serialize_u32_field(table, "a", 3));
  EXPECT_EQ(render(table), "a = 3\nb = 2\n");
}

TEST(TomlWriter, IntegerLimitsAndHashes) {
  TomlTable table;
  EXPECT_TRUE(serialize_u64_field(table, "largest", TOML_INTEGER_MAX));
  auto too_large = serialize_u64_field(table, "over", TOML_INTEGER_MAX + 1);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().kind, TomlWriteError::Kind::OutOfRange);
  ASSERT_TRUE(serialize_hex_u64_field(table, "zero", 0));
  ASSERT_TRUE(serialize_hex_u64_field(table, "full", UINT64_MAX));
  ASSERT_TRUE(serialize_i32_field(table, "low", INT32_MIN));
  ASSERT_TRUE(serialize_optional_u32_field(table, "absent", std::nullopt));
  ASSERT_TRUE(serialize_optional_string_field(table, "absent_text", std::nullopt));
  EXPECT_EQ(render(table),
            "largest = 9223372036854775807\n"
            "zero = \"0000000000000000\"\n"
            "full = \"ffffffffffffffff\"\n"
            "low = -2147483648\n");
}

TEST(TomlWriter, FailureOfANestedRecordFailsTheField) {
  auto failing = []() -> std::expected<TomlTable, TomlWriteError> {
    TomlTable table;
    TESSARY_TRY_WRITE(serialize_u64_field(table, "cursor_offset", UINT64_MAX));
    return table;
  };
  TomlTable root;
  EXPECT_FALSE(serialize_table_field(root, "entry", failing()));
  EXPECT_TRUE(root.empty());
}

}  // namespace
}  // namespace tessary::toml_records
