#include "rope/rope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace tessary {
namespace {

// What the rope must agree with: a plain string and its line arithmetic.
std::uint64_t model_line_of(const std::string& text, std::uint64_t offset) {
  offset = std::min<std::uint64_t>(offset, text.size());
  return static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::uint64_t model_line_start(const std::string& text, std::uint64_t line) {
  if (line == 0) return 0;
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && ++seen == line) return i + 1;
  }
  return text.size();
}

// Snaps an offset back to the start of the character it falls in.
std::uint64_t snap(const std::string& text, std::uint64_t offset) {
  while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
  return offset;
}

std::string random_piece(std::mt19937_64& random, std::size_t max_length) {
  static const char* const kPieces[] = {"a", "b", " ", "\n", "é", "€", "𝄞", "word ", "\n\n", "xyz"};
  std::string out;
  std::size_t length = random() % (max_length + 1);
  while (out.size() < length) out += kPieces[random() % std::size(kPieces)];
  return out;
}

void expect_same(const Rope& rope, const std::string& model) {
  ASSERT_EQ(rope.len_bytes(), model.size());
  ASSERT_EQ(rope.len_lines(), model_line_of(model, model.size()) + 1);
  ASSERT_TRUE(rope.check_structure());
  ASSERT_EQ(rope.to_string(), model);
}

TEST(Rope, EmptyRopeHasOneEmptyLine) {
  Rope rope;
  EXPECT_EQ(rope.len_bytes(), 0u);
  EXPECT_EQ(rope.len_lines(), 1u);
  EXPECT_EQ(rope.line_start(0), 0u);
  EXPECT_EQ(rope.line_end(0), 0u);
  EXPECT_EQ(rope.line_text(0), "");
  EXPECT_EQ(rope.chunk_at(0).text, "");
  EXPECT_TRUE(rope.is_char_boundary(0));
  EXPECT_FALSE(rope.is_char_boundary(1));
}

TEST(Rope, LineQueriesOnSmallText) {
  Rope rope("ab\n\ncd\n");
  struct Case {
    std::uint64_t line, start, end;
    const char* text;
  };
  const Case cases[] = {{0, 0, 2, "ab"}, {1, 3, 3, ""}, {2, 4, 6, "cd"}, {3, 7, 7, ""}, {9, 7, 7, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(rope.line_start(c.line), c.start) << c.line;
    EXPECT_EQ(rope.line_end(c.line), c.end) << c.line;
    EXPECT_EQ(rope.line_text(c.line), c.text) << c.line;
  }
  EXPECT_EQ(rope.line_of_offset(0), 0u);
  EXPECT_EQ(rope.line_of_offset(2), 0u);
  EXPECT_EQ(rope.line_of_offset(3), 1u);
  EXPECT_EQ(rope.line_of_offset(7), 3u);
  EXPECT_EQ(rope.line_of_offset(100), 3u);
}

TEST(Rope, CharacterBoundaries) {
  Rope rope("a€b");  // € is three bytes
  EXPECT_TRUE(rope.is_char_boundary(1));
  EXPECT_FALSE(rope.is_char_boundary(2));
  EXPECT_FALSE(rope.is_char_boundary(3));
  EXPECT_TRUE(rope.is_char_boundary(4));
  EXPECT_TRUE(rope.is_char_boundary(5));
  EXPECT_FALSE(rope.is_char_boundary(6));
}

// Many thousands of random edits, each checked against std::string.
TEST(Rope, RandomEditsAgreeWithString) {
  std::mt19937_64 random(12345);
  std::string model = random_piece(random, 5000);
  Rope rope(model);
  expect_same(rope, model);
  for (int step = 0; step < 20000; ++step) {
    std::uint64_t a = snap(model, random() % (model.size() + 1));
    switch (random() % 6) {
      case 0:
      case 1:
      case 2: {
        // Mostly small inserts, sometimes a large one that splits many chunks.
        std::string piece = random_piece(random, random() % 50 == 0 ? 6000 : 12);
        rope.insert(a, piece);
        model.insert(a, piece);
        break;
      }
      case 3:
      case 4: {
        std::uint64_t b = snap(model, std::min<std::uint64_t>(model.size(), a + random() % (random() % 40 == 0 ? 8000 : 20)));
        rope.remove(a, b);
        model.erase(a, b - a);
        break;
      }
      default: {
        std::uint64_t b = snap(model, a + random() % 100);
        b = std::min<std::uint64_t>(b, model.size());
        ASSERT_EQ(rope.slice(a, b), model.substr(a, b - a));
        ASSERT_EQ(rope.line_of_offset(a), model_line_of(model, a));
        std::uint64_t line = random() % (rope.len_lines() + 1);
        ASSERT_EQ(rope.line_start(line), model_line_start(model, line));
        break;
      }
    }
    if (step % 500 == 0) expect_same(rope, model);
  }
  expect_same(rope, model);
  // Deleting everything leaves a valid empty rope.
  rope.remove(0, rope.len_bytes());
  expect_same(rope, "");
}

TEST(Rope, CopiesStayUnchangedWhileTheOriginalIsEdited) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  Rope original(text);
  Rope copy = original;
  original.insert(100, "inserted");
  original.remove(5000, 9000);
  Rope second = original;
  original.insert(0, "front\n");
  EXPECT_EQ(copy.to_string(), text);
  EXPECT_TRUE(copy.check_structure());
  std::string expected = text;
  expected.insert(100, "inserted");
  expected.erase(5000, 4000);
  EXPECT_EQ(second.to_string(), expected);
  EXPECT_EQ(original.to_string(), "front\n" + expected);
}

TEST(Rope, ChunkIterationForwardAndBackward) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "chunk é " + std::to_string(i) + "\n";
  Rope rope(text);
  for (std::uint64_t start : {0ul, 1ul, 777ul, 4000ul}) {
    std::uint64_t end = std::min<std::uint64_t>(text.size(), start + 3001);
    std::string forward;
    std::uint64_t expected_start = start;
    rope.for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t at) {
      EXPECT_EQ(at, expected_start);
      expected_start += piece.size();
      forward.append(piece);
      return true;
    });
    EXPECT_EQ(forward, text.substr(start, end - start));
    std::string backward;
    rope.for_each_chunk_backward(start, end, [&](std::string_view piece, std::uint64_t at) {
      EXPECT_EQ(text.substr(at, piece.size()), piece);
      backward.insert(0, piece);
      return true;
    });
    EXPECT_EQ(backward, forward);
  }
  // Chunks never start inside a character.
  rope.for_each_chunk(0, text.size(), [&](std::string_view piece, std::uint64_t) {
    EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80);
    return true;
  });
}

}  // namespace
}  // namespace tessary
