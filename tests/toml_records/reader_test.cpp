// The typed reader's contract, shown through the settings and session
// records (which use every form it has) and one small colour record.

#include "toml_records/reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "session/session.h"
#include "session/detail/session_toml.h"
#include "settings/settings.h"
#include "settings/detail/settings_toml.h"
#include "toml_records/record.h"

namespace tessary::toml_records {

// The tests read short TOML texts into typed records and compare either the whole record or a part
// of the error message. Most are tables of cases in which an empty error marks a text that must
// read. Between them they cover records given by key or by position, enumerations, number ranges,
// maps and fixed-size arrays, and what happens when entries are missing, surplus or of the wrong
// type. `Paint` adds colours to what the settings and session records offer, with one field for
// each of the required, optional and defaulted kinds.
struct Paint {
  std::array<float, 4> colour{};
  std::optional<std::array<float, 4>> edge;
  std::array<float, 3> glow{0.5f, 0.5f, 0.5f};
  bool operator==(const Paint&) const = default;
};

// The order of the fields is also the order of elements when the record is written as an array, so
// moving one changes which texts read. The specialization stands outside the unnamed namespace
// because it has to be declared in a namespace that encloses the template.
template <>
struct RecordDescription<Paint> {
  // The name appears in error messages, as in "expected struct Paint with 3 elements".
  static constexpr std::string_view name = "Paint";
  static constexpr std::array<Field, 3> fields = {{
      field<&Paint::colour>("colour", Absence::Required),
      field<&Paint::edge>("edge", Absence::Optional),
      field<&Paint::glow>("glow", Absence::Defaulted),
  }};
};

namespace {

using settings::Settings;
using settings::SidebarPane;
using settings::TextSize;
using settings::WindowGeometry;

struct Case {
  const char* text;
  // Empty: the read must succeed. Otherwise a part of the error message.
  const char* error;
};

// A record reads from a table by key or from an array by position. Surplus keys and elements of
// any kind are skipped, while a missing one without a default is an error. A date counts as a
// table with none of the keys, so it fails on the first field, `x`. The range cases sit one step
// outside: 4294967296 is 2^32 and 2147483648 is 2^31. A float is refused for an integer even when
// it is whole, as 800.0 is.
TEST(TypedReader, WindowGeometryForms) {
  const Case cases[] = {
      {"window = [10, 20, 800, 600]", ""},
      {"window = [10, 20, 800, 600, 7]", ""},
      {"window = [10, 20, 800, 600, {a = [[1]]}, 'x']", ""},
      {"window = [10, 20, 800]", "invalid length 3, expected struct WindowGeometry with 4 elements"},
      {"window = 2024-05-01", "missing field `x`"},
      {"window = 'big'", "expected struct WindowGeometry"},
      {"[window]\nx = 10\ny = 20\nwidth = 800", "missing field `height`"},
      {"[window]\nx = 10\ny = 20\nwidth = 800\nheight = 600\nextra = {a = [1, [2]]}", ""},
      {"window = {x = 10, y = 20, width = 800, height = 600}", ""},
      {"window = {x = 10, y = 20, width = -1, height = 600}", "expected u32"},
      {"window = {x = 10, y = 20, width = 4294967296, height = 600}", "expected u32"},
      {"window = {x = 10, y = 20, width = 800.0, height = 600}", "expected u32"},
      {"window = {x = 2147483648, y = 20, width = 800, height = 600}", "expected i32"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    auto settings = read_toml_record<Settings>(test.text);
    if (*test.error == '\0') {
      ASSERT_TRUE(settings) << settings.error().to_string();
      EXPECT_EQ(settings->window, (WindowGeometry{10, 20, 800, 600}));
    } else {
      ASSERT_FALSE(settings);
      EXPECT_NE(settings.error().message.find(test.error), std::string::npos) << settings.error().message;
    }
  }
}

TEST(TypedReader, IntegerEdgesReadWhenInRange) {
  // The elements fill x, y, width and height in turn, so this reaches both ends of the signed
  // range and both ends of the unsigned one.
  auto settings = read_toml_record<Settings>("window = [-2147483648, 2147483647, 4294967295, 0]");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->window, (WindowGeometry{INT32_MIN, INT32_MAX, UINT32_MAX, 0}));
}

// A date, an empty table and an empty array all leave every field at its default. Positional
// elements fill from the front and the rest keep their defaults. Scene detection starts as true,
// false, true, true: `[false]` changes the first flag and gives false, false, true, true, while
// `heading_1 = true` changes the second and gives four times true.
TEST(TypedReader, DefaultedRecordsFillWhatIsMissing) {
  const struct {
    const char* text;
    settings::SidebarState sidebar;
    document::SceneDetection detection;
  } cases[] = {
      {"sidebar = 2024-05-01\nscene_detection = 1979-05-27T07:32:00Z", {false, SidebarPane::Goals}, {}},
      {"sidebar = {}\nscene_detection = []", {false, SidebarPane::Goals}, {}},
      {"sidebar = [true]\nscene_detection = [false]", {true, SidebarPane::Goals}, {false, false, true, true}},
      {"sidebar = {pane = 'structure'}\n[scene_detection]\nheading_1 = true",
       {false, SidebarPane::Structure},
       {true, true, true, true}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    auto settings = read_toml_record<Settings>(test.text);
    ASSERT_TRUE(settings) << settings.error().to_string();
    EXPECT_EQ(settings->sidebar, test.sidebar);
    EXPECT_EQ(settings->scene_detection, test.detection);
  }
}

// A variant is written as its name, or as a table whose single key is the name and whose value is
// an empty table or array. Names are case-sensitive, and a value with content is refused because
// these variants carry none.
TEST(TypedReader, Enumerations) {
  const Case cases[] = {
      {"text_size = 'Large'", ""},
      {"text_size = {Large = {}}", ""},
      {"text_size = {Large = []}", ""},
      {"[text_size.Large]", ""},
      {"text_size = 'large'", "unknown variant `large`, expected one of `Comfortable`, `Large`, `XLarge`"},
      {"text_size = {Large = 1}", "unit variant"},
      {"text_size = {Large = {a = 1}}", "unit variant"},
      {"text_size = {}", "exactly one variant"},
      {"text_size = {Large = {}, XLarge = {}}", "exactly one variant"},
      {"text_size = {Huge = {}}", "unknown variant `Huge`"},
      {"text_size = 1", "expected enum TextSize"},
      {"text_size = ['Large']", "expected enum TextSize"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    auto settings = read_toml_record<Settings>(test.text);
    if (*test.error == '\0') {
      ASSERT_TRUE(settings) << settings.error().to_string();
      EXPECT_EQ(settings->text_size, TextSize::Large);
    } else {
      ASSERT_FALSE(settings);
      EXPECT_NE(settings.error().message.find(test.error), std::string::npos) << settings.error().message;
    }
  }
}

TEST(TypedReader, TextAndUnknownKeys) {
  // Unknown keys of any kind are skipped; a date is not text.
  auto settings = read_toml_record<Settings>(
      "zzz = 2024-05-01\nactive_theme = 'Ember'\n[other]\nx = [1, 'a', {b = 2}]\n[[more]]\ny = 1");
  ASSERT_TRUE(settings) << settings.error().to_string();
  EXPECT_EQ(settings->active_theme, "Ember");
  EXPECT_FALSE(read_toml_record<Settings>("active_theme = 2024-05-01"));
  EXPECT_FALSE(read_toml_record<Settings>("active_theme = 1"));

  // An empty document gives the default record, so no field of `Settings` may be made required
  // without breaking this.
  auto empty = read_toml_record<Settings>("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Settings{});
}

TEST(TypedReader, ErrorsCarryKeyPathPositionAndSource) {
  auto settings = read_toml_record<Settings>("active_theme = 'x'\n[window]\nx = 1\ny = 2\nwidth = -1\nheight = 1\n");
  ASSERT_FALSE(settings);
  const TomlReadError& error = settings.error();
  EXPECT_EQ(error.key_path, (std::vector<std::string>{"window", "width"}));
  ASSERT_TRUE(error.position);
  // The position is that of the value, not of its key, and counts from 1: `width = ` takes eight
  // columns, so -1 begins in column 9 of the fifth line.
  EXPECT_EQ(error.position->begin.line, 5u);
  EXPECT_EQ(error.position->begin.column, 9u);
  ASSERT_TRUE(error.source);
  // The shown text quotes the faulty source line and joins the key path with dots, which `message`
  // alone is not asked to do.
  std::string shown = error.to_string();
  EXPECT_NE(shown.find("line 5, column 9"), std::string::npos) << shown;
  EXPECT_NE(shown.find("width = -1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("window.width"), std::string::npos) << shown;

  // The first bad entry in document order is the one reported.
  auto first = read_toml_record<Settings>("text_size = 'nope'\nactive_theme = 1\n");
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().key_path, std::vector<std::string>{"text_size"});

  // Syntax faults and repeated keys are the parser's errors.
  for (const char* text : {"a = ", "a = 1\na = 2", "[window]\n[window]"}) {
    auto broken = read_toml_record<Settings>(text);
    ASSERT_FALSE(broken) << text;
    EXPECT_TRUE(broken.error().position) << text;
  }
}

// Integers are accepted for floats but not the other way round. A number too large for a float
// becomes infinity instead of an error, as 1e300 does, and 0.1 becomes the float nearest to it.
TEST(TypedReader, NumbersIntoFloats) {
  auto session = read_toml_record<session::SessionState>(
      "[files.a]\ncursor_offset = 0\nscroll_anchor_byte = 0\nscroll_anchor_delta = 1\n"
      "content_hash = '0'\nlast_accessed = 0\n"
      "[files.b]\ncursor_offset = 0\nscroll_anchor_byte = 0\nscroll_anchor_delta = 1e300\n"
      "content_hash = '0'\nlast_accessed = 0\n"
      "[files.c]\ncursor_offset = 0\nscroll_anchor_byte = 0\nscroll_anchor_delta = 0.1\n"
      "content_hash = '0'\nlast_accessed = 0\n");
  ASSERT_TRUE(session) << session.error().to_string();
  EXPECT_EQ(session->files.at("a").scroll_anchor_delta, 1.0f);
  EXPECT_TRUE(std::isinf(session->files.at("b").scroll_anchor_delta));
  EXPECT_EQ(session->files.at("c").scroll_anchor_delta, 0.1f);

  auto integer_from_float = read_toml_record<session::SessionState>(
      "[files.a]\ncursor_offset = 1.0\nscroll_anchor_byte = 0\ncontent_hash = '0'\nlast_accessed = 0\n");
  ASSERT_FALSE(integer_from_float);
  // The key path includes the map key `a` between the field names, so the error tells which file's
  // entry is at fault.
  EXPECT_EQ(integer_from_float.error().key_path, (std::vector<std::string>{"files", "a", "cursor_offset"}));
}

// The length in the message is the index of the first missing element that has no default, not the
// number given. `[1, 2]` lacks the third element, but `scroll_anchor_delta` has a default, so the
// read fails at `content_hash`, index 3. With five elements only the editing mode is missing, and
// that may be left out.
TEST(TypedReader, SessionEntryForms) {
  const Case cases[] = {
      {"files = {a = [1, 2, 0.5, 'ff', 9, 'raw']}", ""},
      {"files = {a = [1, 2, 0.5, 'ff', 9]}", ""},
      {"files = {a = [1, 2]}", "invalid length 3, expected struct FileEntry with 6 elements"},
      {"files = {a = 2024-05-01}", "missing field `cursor_offset`"},
      {"files = {a = {cursor_offset = 1, scroll_anchor_byte = 2, content_hash = 'ff'}}",
       "missing field `last_accessed`"},
      {"files = {a = {cursor_offset = -1, scroll_anchor_byte = 2, content_hash = 'ff', last_accessed = 9}}",
       "expected u64"},
      {"files = [1]", "expected a map"},
      {"tutorial_completed = 'yes'", "expected a boolean"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    auto session = read_toml_record<session::SessionState>(test.text);
    if (*test.error == '\0') {
      ASSERT_TRUE(session) << session.error().to_string();
      // The editing mode is not compared, because the two texts that read differ in whether they
      // give it.
      const session::FileEntry& entry = session->files.at("a");
      EXPECT_EQ(entry.cursor_offset, 1u);
      EXPECT_EQ(entry.scroll_anchor_byte, 2u);
      EXPECT_EQ(entry.scroll_anchor_delta, 0.5f);
      EXPECT_EQ(entry.content_hash, 0xffu);
      EXPECT_EQ(entry.last_accessed, 9u);
    } else {
      ASSERT_FALSE(session);
      EXPECT_NE(session.error().message.find(test.error), std::string::npos) << session.error().message;
    }
  }
}

// The hash is hexadecimal text in either case, with an optional plus sign and any number of
// leading zeros. What counts is the value, not the length: 22 zeros and `ff` read as 255, while a
// 1 followed by 16 zeros is 2^64 and no longer fits in 64 bits. A minus sign, a `0x` prefix, a
// space or a lack of digits is refused.
TEST(TypedReader, ContentHashText) {
  const struct {
    std::string text;
    bool reads;
  } cases[] = {
      {"00000000000000ff", true},
      {"FF", true},
      {"+ff", true},
      {std::string(22, '0') + "ff", true},
      {"-ff", false},
      {"0xff", false},
      {"", false},
      {"+", false},
      {" ff", false},
      {"1" + std::string(16, '0'), false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    std::string text = "[files.a]\ncursor_offset = 0\nscroll_anchor_byte = 0\nlast_accessed = 0\ncontent_hash = \"" +
                       test.text + "\"\n";
    auto session = read_toml_record<session::SessionState>(text);
    ASSERT_EQ(static_cast<bool>(session), test.reads);
    if (test.reads) {
      EXPECT_EQ(session->files.at("a").content_hash, 255u);
    }
  }
  // The number 255 is refused even though it would fit, since the hash has to be text.
  EXPECT_FALSE(read_toml_record<session::SessionState>(
      "[files.a]\ncursor_offset = 0\nscroll_anchor_byte = 0\nlast_accessed = 0\ncontent_hash = 255\n"));
  auto largest = read_toml_record<session::SessionState>(
      "[files.a]\ncursor_offset = 0\nscroll_anchor_byte = 0\nlast_accessed = 0\ncontent_hash = 'ffffffffffffffff'\n");
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->files.at("a").content_hash, UINT64_MAX);
}

// Fixed-size arrays follow the positional rule: surplus numbers are dropped, so five become four
// for `colour` and four become three for `glow`, and too few are an error. Unlike a record, an
// array cannot be written as a table. A missing `edge` stays empty and a missing `glow` keeps its
// 0.5 values.
TEST(TypedReader, Colours) {
  const struct {
    const char* text;
    const char* error;
    Paint expected;
  } cases[] = {
      {"colour = [1, 0, 0, 1]", "", {{1, 0, 0, 1}, std::nullopt, {0.5f, 0.5f, 0.5f}}},
      {"colour = [0.1, 0.2, 0.3, 0.4, 0.5]\nglow = [1, 2, 3, 4]",
       "",
       {{0.1f, 0.2f, 0.3f, 0.4f}, std::nullopt, {1, 2, 3}}},
      {"colour = [1, 0, 0]", "invalid length 3, expected an array of 4 numbers", {}},
      {"colour = {r = 1}", "expected an array of 4 numbers", {}},
      {"colour = [1, 0, 0, 'x']", "expected f32", {}},
      {"colour = [1, 0, 0, 1]\nedge = [0, 0, 0, 1]", "", {{1, 0, 0, 1}, std::array<float, 4>{0, 0, 0, 1}, {0.5f, 0.5f, 0.5f}}},
      {"glow = [1, 1, 1]", "missing field `colour`", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    auto paint = read_toml_record<Paint>(test.text);
    if (*test.error == '\0') {
      ASSERT_TRUE(paint) << paint.error().to_string();
      EXPECT_EQ(*paint, test.expected);
    } else {
      ASSERT_FALSE(paint);
      EXPECT_NE(paint.error().message.find(test.error), std::string::npos) << paint.error().message;
    }
  }
}

TEST(TypedReader, PositionalOptionalFieldIsRequiredAsElement) {
  // In the positional form an optional field without a default must be
  // given; it cannot be left out as an element.
  auto one = [](const char* text) {
    // This calls `read_value` on the value under `p`, so a list of records can be read without a
    // record around it.
    auto table = parse_toml_text(text);
    EXPECT_TRUE(table);
    std::vector<Paint> paints;
    ReadOutcome outcome = read_value(*table->get("p"), paints);
    return std::make_pair(static_cast<bool>(outcome), outcome ? std::string() : outcome.error().message);
  };
  // The outer brackets are the list, the next the record and the inner ones its colour. The read
  // stops at `edge`, index 1.
  EXPECT_EQ(one("p = [[[1, 1, 1, 1]]]").second, "invalid length 1, expected struct Paint with 3 elements");
  // The first record leaves out `glow`, which has a default; the second is written by key, where
  // `edge` may be left out too.
  EXPECT_TRUE(one("p = [[[1, 1, 1, 1], [0, 0, 0, 0]], {colour = [1, 1, 1, 1]}]").first);
  EXPECT_EQ(one("p = [[]]").second, "invalid length 0, expected struct Paint with 3 elements");
  // A lone value is not taken as a list of one.
  EXPECT_EQ(one("p = 1").second, "invalid type: integer `1`, expected a sequence");
}

}  // namespace
}  // namespace tessary::toml_records
