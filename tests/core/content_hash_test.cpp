/*
 * Pins the content hash to fixed values and checks that it depends only on the bytes, not on how
 * they are split. The same text is hashed whole, in random pieces, byte by byte and from a rope,
 * and the results must agree.
 */
#include "core/content_hash.h"

#include <gtest/gtest.h>

#include <random>

#include "rope/rope.h"

namespace tessary {
namespace {

TEST(ContentHash, KnownValues) {
  EXPECT_EQ(compute_content_hash(""), 0x20dd4eb33d9590f2ull);
  EXPECT_EQ(compute_content_hash("abc"), 0x8d4ae0d26b4dbbe0ull);
  EXPECT_NE(compute_content_hash("abc"), compute_content_hash("abd"));
  EXPECT_NE(compute_content_hash("a\nb"), compute_content_hash("a\r\nb"));
}

TEST(ContentHash, PiecesGiveTheSameHashAsTheWhole) {
  std::mt19937 random(7);
  std::string text;
  // Picks single bytes, and é takes two in UTF-8, so its halves can end up apart.
  for (int index = 0; index < 5000; ++index) text += static_cast<char>("ab\n é"[random() % 6]);
  std::uint64_t whole = compute_content_hash(text);
  for (int trial = 0; trial < 50; ++trial) {
    ContentHasher hasher;
    std::size_t position = 0;
    while (position < text.size()) {
      // A length of 0 is possible, so empty updates must leave the hash unchanged; the minimum
      // keeps the last piece inside the text.
      std::size_t length = std::min<std::size_t>(random() % 20, text.size() - position);
      hasher.update(std::string_view(text).substr(position, length));
      position += length;
    }
    ASSERT_EQ(hasher.finish(), whole);
  }
  EXPECT_EQ(compute_content_hash(Rope(text)), whole);
  // Every length around the block size, where the tail handling changes.
  for (std::size_t length = 0; length < 20; ++length) {
    std::string prefix = text.substr(0, length);
    ContentHasher hasher;
    for (char character : prefix) hasher.update(std::string_view(&character, 1));
    EXPECT_EQ(hasher.finish(), compute_content_hash(prefix)) << length;
  }
}

}  // namespace
}  // namespace tessary
