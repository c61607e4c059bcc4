/*
 * Puts the rope and a plain std::string through the same edits and compares their length, line
 * count and text, along with the rope's own structure check. Small model functions find lines by
 * scanning the string, and random edit offsets are moved back to the start of a UTF-8 character
 * before either side sees them. Other tests walk the chunks in both directions, compare ropes
 * built in different ways, and edit a rope while copies of it exist. The random generators have
 * fixed seeds, so a failure repeats. The global operator new is replaced at the end, and the move
 * test reads its counter.
 */
#include "rope/rope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tessary {
// Counts every allocation through operator new in this test program, so
// that a test can show that an operation allocates nothing.
std::atomic<std::size_t> allocation_count{0};

namespace {

// What the rope must agree with: a plain string and its line arithmetic.
std::uint64_t model_line_of(const std::string& text, std::uint64_t offset) {
  // An offset past the end counts as the end, as the rope's own line_of_offset is expected to
  // treat it.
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
  // In "a€b" the offsets 2 and 3 both come back as 1. Zero, the length and anything beyond it are
  // returned unchanged, so callers clamp for themselves.
  return offset;
}

// Adds whole pieces until the chosen length is reached, so the result is valid UTF-8 but can run
// over: with 11 of 12 bytes filled, "word " makes it 16.
std::string random_piece(std::mt19937_64& random, std::size_t max_length) {
  static const char* const kPieces[] = {"a", "b", " ", "\n", "é", "€", "𝄞", "word ", "\n\n", "xyz"};
  std::string out;
  std::size_t length = random() % (max_length + 1);
  while (out.size() < length) out += kPieces[random() % std::size(kPieces)];
  return out;
}

// The checks are fatal, but an ASSERT in a helper ends only the helper; the test that called it
// carries on. Lines are one more than line feeds.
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
  // The end of the text is a boundary, and an offset beyond it is not, even in an empty rope.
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
  // Offset 2 is the line feed itself, which still belongs to the line it ends; the next line
  // begins at 3.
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
    // The + 1 lets the end of the text be picked too, so that appending is covered.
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
        // Clamped before it is snapped. Since a is already the start of a character, snapping
        // cannot bring b below it, and b - a cannot wrap around.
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
        // Goes one past the last line on purpose; the rope and the model both answer with the
        // length of the text.
        std::uint64_t line = random() % (rope.len_lines() + 1);
        ASSERT_EQ(rope.line_start(line), model_line_start(model, line));
        break;
      }
    }
    // Flattening the whole rope at every step would be slow, so the full comparison runs every 500
    // steps and the queries above check the steps between.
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
  // Taken between the edits: it must keep the first two and not see the third. The removal of 5000
  // to 9000 appears below as an erase of 4000 bytes.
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
  // Walks are cut by bytes, not characters: offset 777 falls on the second byte of an é, and the
  // first piece has to start exactly there.
  for (std::uint64_t start : {0ul, 1ul, 777ul, 4000ul}) {
    std::uint64_t end = std::min<std::uint64_t>(text.size(), start + 3001);
    std::string forward;
    std::uint64_t expected_start = start;
    rope.for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t at) {
      // Each piece must begin where the one before ended, so a gap or an overlap fails even if the
      // joined text happened to match.
      EXPECT_EQ(at, expected_start);
      expected_start += piece.size();
      forward.append(piece);
      return true;
    });
    EXPECT_EQ(forward, text.substr(start, end - start));
    std::string backward;
    rope.for_each_chunk_backward(start, end, [&](std::string_view piece, std::uint64_t at) {
      EXPECT_EQ(text.substr(at, piece.size()), piece);
      // Pieces come last first, but the bytes inside each are in reading order, so putting every
      // piece in front rebuilds the text.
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

// A tree several levels deep, edited so that its chunks are uneven: walks
// from many starting offsets, both ways, agree with the text, report each
// piece's offset, and stop when the visitor asks.
TEST(Rope, ChunkWalksOverADeepEditedTree) {
  std::mt19937_64 random(7);
  std::string model;
  for (int i = 0; i < 40000; ++i) model += "line é " + std::to_string(i) + "\n";
  Rope rope(model);
  for (int edit = 0; edit < 2000; ++edit) {
    // Below the length, not up to it, so there is always a byte after the position for the
    // removals to work on.
    std::uint64_t at = snap(model, random() % model.size());
    if (edit % 2 == 0) {
      std::string piece = random_piece(random, edit % 50 == 0 ? 3000 : 10);
      rope.insert(at, piece);
      model.insert(at, piece);
    } else {
      std::uint64_t end = snap(model, std::min<std::uint64_t>(model.size(), at + random() % 400));
      rope.remove(at, end);
      model.erase(at, end - at);
    }
  }
  ASSERT_TRUE(rope.check_structure());
  for (int round = 0; round < 40; ++round) {
    // Not snapped, so walks may begin or end inside a character. Every fourth round runs to the
    // end of the text.
    std::uint64_t start = random() % model.size();
    std::uint64_t end = round % 4 == 0 ? model.size() : std::min<std::uint64_t>(model.size(), start + random() % 20000);
    std::string forward;
    std::uint64_t expected_at = start;
    rope.for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t at) {
      EXPECT_EQ(at, expected_at);
      expected_at += piece.size();
      forward.append(piece);
      return true;
    });
    ASSERT_EQ(forward, model.substr(start, end - start));
    std::string backward;
    std::uint64_t expected_end = end;
    rope.for_each_chunk_backward(start, end, [&](std::string_view piece, std::uint64_t at) {
      // Going backward, each piece must end where the piece visited before it began.
      EXPECT_EQ(at + piece.size(), expected_end);
      expected_end = at;
      backward.insert(0, piece);
      return true;
    });
    ASSERT_EQ(backward, forward);
  }
  int visits = 0;
  // The visitor says yes twice and no on its third call, so exactly three visits show that the
  // walk stopped at once.
  rope.for_each_chunk(0, model.size(), [&](std::string_view, std::uint64_t) { return ++visits < 3; });
  EXPECT_EQ(visits, 3);
  visits = 0;
  rope.for_each_chunk_backward(0, model.size(), [&](std::string_view, std::uint64_t) { return ++visits < 3; });
  EXPECT_EQ(visits, 3);
}

// Ropes of one text built in ways that cut it into different chunks.
enum class Build { Whole, AppendedInPieces, PrependedInPieces, CutFromLonger };

// Returns a rope holding exactly the given text; the build changes just the way it is put
// together, and so where its chunks may be cut.
Rope build_rope(const std::string& text, Build build) {
  switch (build) {
    case Build::Whole:
      return Rope(text);
    case Build::AppendedInPieces: {
      Rope rope;
      for (std::uint64_t at = 0; at < text.size();) {
        std::uint64_t end = snap(text, std::min<std::uint64_t>(text.size(), at + 333));
        if (end == at) end = snap(text, at + 8);
        rope.insert(rope.len_bytes(), std::string_view(text).substr(at, end - at));
        at = end;
      }
      return rope;
    }
    case Build::PrependedInPieces: {
      Rope rope;
      for (std::uint64_t end = text.size(); end > 0;) {
        // Compares before subtracting, because the offsets are unsigned and 701 taken from a
        // smaller end would wrap. The last step takes whatever is left at the front.
        std::uint64_t at = snap(text, end > 701 ? end - 701 : 0);
        rope.insert(0, std::string_view(text).substr(at, end - at));
        end = at;
      }
      return rope;
    }
    case Build::CutFromLonger: {
      // The padding is removed again on both sides, so the text that stays was first laid into
      // chunks 1500 bytes further along.
      Rope rope(std::string(1500, '#') + text + std::string(2500, '#'));
      rope.remove(rope.len_bytes() - 2500, rope.len_bytes());
      rope.remove(0, 1500);
      return rope;
    }
  }
  return Rope();
}

TEST(Rope, EqualityComparesTextAcrossDifferentChunking) {
  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += "the line é€𝄞 " + std::to_string(i) + "\n";
  // Replaces one byte in a copy. None of the offsets used below holds a line feed, so the line
  // count stays the same and a comparison cannot settle the matter without reading the bytes.
  auto changed_at = [&](std::size_t at, char byte) {
    std::string text = long_text;
    text[at] = byte;
    return text;
  };
  // Same length and line count in the unequal rows, so that only the bytes
  // can tell them apart.
  struct Row {
    const char* name;
    std::string left;
    std::string right;
    bool equal;
  };
  const std::vector<Row> rows = {
      {"both empty", "", "", true},
      {"short equal", "abc\ndef", "abc\ndef", true},
      {"short unequal", "abc\ndef", "abc\ndeg", false},
      {"long equal", long_text, long_text, true},
      {"first byte differs", long_text, changed_at(0, 'T'), false},
      {"middle byte differs", long_text, changed_at(long_text.size() / 2 + 1, '#'), false},
      {"last byte before the end differs", long_text, changed_at(long_text.size() - 2, '#'), false},
      {"a byte at a chunk-sized offset differs", long_text, changed_at(1024, '#'), false},
  };
  const Build builds[] = {Build::Whole, Build::AppendedInPieces, Build::PrependedInPieces, Build::CutFromLonger};
  for (const Row& row : rows) {
    for (Build left_build : builds) {
      Rope left = build_rope(row.left, left_build);
      ASSERT_EQ(left.to_string(), row.left);
      for (Build right_build : builds) {
        Rope right = build_rope(row.right, right_build);
        SCOPED_TRACE(testing::Message() << row.name << ", builds " << static_cast<int>(left_build) << " and "
                                        << static_cast<int>(right_build));
        EXPECT_EQ(left == right, row.equal);
        // Compared both ways round, since each side may be cut into chunks differently.
        EXPECT_EQ(right == left, row.equal);
      }
    }
  }
  // Lengths or line counts that differ, and a copy that shares its nodes.
  Rope whole(long_text);
  EXPECT_FALSE(whole == Rope(long_text + "x"));
  // Both are three bytes long but have two lines and one.
  EXPECT_FALSE(Rope("a\nb") == Rope("a b"));
  Rope copy = whole;
  EXPECT_TRUE(copy == whole);
  // Adding a byte and removing it again leaves the same text in a rope that has been edited since
  // it was copied, so equality cannot rest on shared nodes alone.
  copy.insert(5000, "x");
  copy.remove(5000, 5001);
  EXPECT_TRUE(copy == whole);
  // The y goes in at 5000 and pushes the old byte to 5001, where it is removed. One letter is
  // thereby replaced, with length and line count unchanged.
  copy.insert(5000, "y");
  copy.remove(5001, 5002);
  EXPECT_FALSE(copy == whole);
}

TEST(Rope, MovingAllocatesNothingAndLeavesAnUsableEmptyRope) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "moved line " + std::to_string(i) + "\n";
  Rope source(text);
  // Read after the source is built, so that only the moves and the default-constructed ropes below
  // are counted. An empty rope must not allocate either.
  const std::size_t before = allocation_count.load();
  Rope moved(std::move(source));
  Rope assigned;
  assigned = std::move(moved);
  Rope empty;
  Rope moved_empty(std::move(empty));
  EXPECT_EQ(allocation_count.load(), before);

  EXPECT_EQ(assigned.to_string(), text);
  // Both were moved from. Rope promises more than a valid but unknown state here: they must be
  // empty, pass the structure check and take edits again.
  for (Rope* left_over : {&source, &empty}) {
    EXPECT_TRUE(left_over->empty());
    EXPECT_EQ(left_over->len_lines(), 1u);
    EXPECT_TRUE(left_over->check_structure());
    EXPECT_TRUE(*left_over == Rope());
    // The shared empty leaf is copied before the first edit, never changed.
    left_over->insert(0, "fresh\ntext");
    // Removes "fresh" and its line feed, six bytes, which leaves "text" for the é to go in front
    // of.
    left_over->remove(0, 6);
    left_over->insert(0, "é");
    EXPECT_EQ(left_over->to_string(), "étext");
    EXPECT_TRUE(left_over->check_structure());
  }
  EXPECT_TRUE(Rope().empty());
  EXPECT_EQ(Rope().chunk_at(0).text, "");
  EXPECT_TRUE(moved_empty.empty());
  // A rope emptied by removal goes back to the shared leaf and stays usable.
  assigned.remove(0, assigned.len_bytes());
  // Removing everything must leave a sound structure, and not just a length of zero.
  EXPECT_TRUE(assigned.check_structure());
  assigned.insert(0, "again");
  EXPECT_EQ(assigned.to_string(), "again");
}

}  // namespace
}  // namespace tessary

// The counting allocator behind allocation_count.
void* operator new(std::size_t size) {
  // Relaxed order is enough, because the number is all that is read and it guards no other memory.
  tessary::allocation_count.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for a size of zero, which would look like a failure here, while
  // operator new must return a real pointer. A request for nothing therefore asks for one byte.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so it must go back through free.
void operator delete(void* memory) noexcept { std::free(memory); }
// The form the compiler may call when it knows the size. It has to be replaced together with the
// plain one, and free needs no size.
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
