#include "core/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <unicode/utf8.h>

namespace tessary::utf8 {
namespace {

// One unit as `next` sees it: a character (valid) or a maximal invalid
// subpart, which a replacing reader turns into one U+FFFD.
struct Unit {
  std::size_t length;
  char32_t code_point;  // REPLACEMENT_CHARACTER for an invalid unit
  bool valid;
};

constexpr Unit ok(std::size_t length, char32_t code_point) { return {length, code_point, true}; }
constexpr Unit bad(std::size_t length) { return {length, REPLACEMENT_CHARACTER, false}; }

struct MalformedRow {
  const char* name;
  std::string bytes;
  std::vector<Unit> units;
};

const std::vector<MalformedRow>& malformed_rows() {
  using namespace std::string_literals;
  static const std::vector<MalformedRow> rows = {
      {"empty", "", {}},
      {"ascii", "Ab", {ok(1, 'A'), ok(1, 'b')}},
      {"nul is a character", "a\0b"s, {ok(1, 'a'), ok(1, 0), ok(1, 'b')}},
      {"valid two bytes", "\xC3\xA9", {ok(2, U'é')}},
      {"valid three bytes", "\xE2\x82\xAC", {ok(3, U'€')}},
      {"valid four bytes", "\xF0\x9F\x98\x80", {ok(4, U'\U0001F600')}},
      {"lowest and highest of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       {ok(2, 0x80), ok(2, 0x7FF), ok(3, 0x800), ok(3, 0xFFFF), ok(4, 0x10000), ok(4, 0x10FFFF)}},
      {"just below and above the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {ok(3, 0xD7FF), ok(3, 0xE000)}},
      // Truncated at every length: the lead and its valid continuations are
      // one unit, and the byte that breaks it starts the next.
      {"two-byte lead then ascii", "\xC3" "A", {bad(1), ok(1, 'A')}},
      {"three-byte cut after one", "\xE2" "A", {bad(1), ok(1, 'A')}},
      {"three-byte cut after two", "\xE2\x82" "A", {bad(2), ok(1, 'A')}},
      {"four-byte cut after one", "\xF0" "A", {bad(1), ok(1, 'A')}},
      {"four-byte cut after two", "\xF0\x9F" "A", {bad(2), ok(1, 'A')}},
      {"four-byte cut after three", "\xF0\x9F\x98" "A", {bad(3), ok(1, 'A')}},
      {"four-byte cut by a new lead", "\xF0\x9F\xC3\xA9", {bad(2), ok(2, U'é')}},
      {"lone lead at end", "a\xE2", {ok(1, 'a'), bad(1)}},
      {"two bytes of three at end", "a\xE2\x82", {ok(1, 'a'), bad(2)}},
      {"three bytes of four at end", "\xF0\x9F\x98", {bad(3)}},
      // Overlong forms: no continuation can follow C0, C1, or E0/F0 with a
      // too-small second byte, so every byte is its own unit.
      {"overlong two bytes", "\xC0\xAF", {bad(1), bad(1)}},
      {"overlong two bytes C1", "\xC1\xBF", {bad(1), bad(1)}},
      {"overlong three bytes", "\xE0\x80\xAF", {bad(1), bad(1), bad(1)}},
      {"overlong four bytes", "\xF0\x80\x80\xAF", {bad(1), bad(1), bad(1), bad(1)}},
      {"F0 with two continuations", "\xF0\x80\x80", {bad(1), bad(1), bad(1)}},
      {"overlong NUL", "\xC0\x80", {bad(1), bad(1)}},
      // Surrogates (ED A0..BF) and values past U+10FFFF.
      {"high surrogate", "\xED\xA0\x80", {bad(1), bad(1), bad(1)}},
      {"low surrogate", "\xED\xBF\xBF", {bad(1), bad(1), bad(1)}},
      {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", {bad(1), bad(1), bad(1), bad(1), bad(1), bad(1)}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {bad(1), bad(1), bad(1), bad(1)}},
      {"lead F5", "\xF5\x80\x80\x80", {bad(1), bad(1), bad(1), bad(1)}},
      {"bytes FE FF", "\xFE\xFF", {bad(1), bad(1)}},
      // Stray continuation bytes.
      {"stray continuation", "\x80", {bad(1)}},
      {"continuation after a character", "\xC3\xA9\xA9", {ok(2, U'é'), bad(1)}},
      {"five continuations", "a\x80\x81\x82\x83\x84", {ok(1, 'a'), bad(1), bad(1), bad(1), bad(1), bad(1)}},
      {"mixed", "x\xE2\x82\xAC\xE2\x82\xF0\x9F\x98\x80\xC0y\xED\xA0\x80",
       {ok(1, 'x'), ok(3, U'€'), bad(2), ok(4, U'\U0001F600'), bad(1), ok(1, 'y'), bad(1), bad(1), bad(1)}},
  };
  return rows;
}

TEST(Utf8, MalformedTableAgainstEveryOperation) {
  for (const MalformedRow& row : malformed_rows()) {
    SCOPED_TRACE(row.name);
    const std::string_view text = row.bytes;

    // next: the units in order.
    std::vector<std::size_t> boundaries{0};
    std::size_t position = 0;
    for (const Unit& unit : row.units) {
      ASSERT_LT(position, text.size());
      const Decoded decoded = next(text, position);
      EXPECT_EQ(decoded.length, unit.length) << "at " << position;
      EXPECT_EQ(decoded.code_point, unit.code_point) << "at " << position;
      EXPECT_EQ(decoded.valid, unit.valid) << "at " << position;
      position += unit.length;
      boundaries.push_back(position);
    }
    EXPECT_EQ(position, text.size());

    // previous: stepping back visits the same boundaries.
    for (std::size_t i = boundaries.size() - 1; i > 0; --i) {
      EXPECT_EQ(previous(text, boundaries[i]), boundaries[i - 1]) << "from " << boundaries[i];
    }
    EXPECT_EQ(previous(text, 0), 0u);

    // validate: the first invalid unit's offset, or valid.
    std::optional<std::size_t> first_invalid;
    std::string expected_lossy;
    for (std::size_t i = 0; i < row.units.size(); ++i) {
      const Unit& unit = row.units[i];
      if (!unit.valid && !first_invalid) first_invalid = boundaries[i];
      expected_lossy += unit.valid ? row.bytes.substr(boundaries[i], unit.length) : std::string(REPLACEMENT_BYTES);
    }
    const auto checked = validate(text);
    EXPECT_EQ(checked.has_value(), !first_invalid.has_value());
    if (!checked && first_invalid) {
      EXPECT_EQ(checked.error().offset, *first_invalid);
    }
    EXPECT_EQ(is_valid(text), !first_invalid.has_value());

    // lossy: one U+FFFD per invalid unit; its result is valid.
    const std::string repaired = lossy(text);
    EXPECT_EQ(repaired, expected_lossy);
    EXPECT_TRUE(is_valid(repaired));
  }
}

TEST(Utf8, ValidateFindsTheFaultPastTheAsciiFastPath) {
  // The fault lies after several whole ASCII words, at every alignment, so
  // that the word-at-a-time skip must stop in the right place.
  for (std::size_t prefix = 0; prefix < 20; ++prefix) {
    for (const std::string_view fault : {"\x80", "\xC3", "\xED\xA0\x80"}) {
      std::string text(prefix, 'a');
      text += fault;
      text += "tail of ascii text";
      const auto checked = validate(text);
      ASSERT_FALSE(checked) << prefix;
      EXPECT_EQ(checked.error().offset, prefix);
    }
    std::string valid(prefix, 'a');
    valid += "\xE2\x82\xAC and more ascii after it";
    EXPECT_TRUE(is_valid(valid)) << prefix;
  }
}

TEST(Utf8, PreviousFromInsideACharacterGivesItsStart) {
  const std::string text = "a\xF0\x9F\x98\x80" "b";
  EXPECT_EQ(previous(text, 2), 1u);
  EXPECT_EQ(previous(text, 4), 1u);
  EXPECT_EQ(previous(text, 5), 1u);
  EXPECT_EQ(previous(text, 6), 5u);
  EXPECT_EQ(previous(text, 100), 5u);  // past the end: the last character
}

TEST(Utf8, EncodeRoundTripsEveryLengthAndReplacesNonCharacters) {
  struct Row {
    char32_t code_point;
    std::string_view bytes;
  } rows[] = {
      {0, std::string_view("\0", 1)}, {U'A', "A"},        {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},              {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},        {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},  {0xD800, REPLACEMENT_BYTES},
      {0xDFFF, REPLACEMENT_BYTES},     {0x110000, REPLACEMENT_BYTES},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<std::uint32_t>(row.code_point));
    const std::string encoded = encode(row.code_point);
    EXPECT_EQ(encoded, row.bytes);
    const Decoded decoded = next(encoded, 0);
    EXPECT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.length, encoded.size());
  }
}

TEST(Utf8, RandomBytesStepLikeIcu) {
  // ICU's decoder also steps over maximal subparts; random texts drawn from
  // the bytes that matter (leads, edges of continuation ranges, ASCII) must
  // decode alike, unit by unit.
  const unsigned char alphabet[] = {'a',  0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                    0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(20261217);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1), size(0, 40);
  std::bernoulli_distribution ascii_run(0.5);
  for (int round = 0; round < 20000; ++round) {
    // Half the bytes are plain letters, so that runs of ASCII long enough for
    // the word-at-a-time skip sit between the interesting bytes.
    std::string text(size(random), '\0');
    for (char& byte : text) byte = ascii_run(random) ? 'a' : static_cast<char>(alphabet[pick(random)]);
    SCOPED_TRACE(::testing::PrintToString(text));
    std::size_t position = 0;
    bool all_valid = true;
    while (position < text.size()) {
      const Decoded decoded = next(text, position);
      std::int32_t icu_position = static_cast<std::int32_t>(position);
      UChar32 icu_character = 0;
      U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), icu_position, static_cast<std::int32_t>(text.size()),
              icu_character);
      ASSERT_EQ(position + decoded.length, static_cast<std::size_t>(icu_position)) << "at " << position;
      ASSERT_EQ(decoded.valid, icu_character >= 0) << "at " << position;
      if (decoded.valid) {
        ASSERT_EQ(static_cast<UChar32>(decoded.code_point), icu_character);
      }
      ASSERT_EQ(previous(text, position + decoded.length), position);
      all_valid = all_valid && decoded.valid;
      position += decoded.length;
    }
    ASSERT_EQ(is_valid(text), all_valid);
  }
}

}  // namespace
}  // namespace tessary::utf8
