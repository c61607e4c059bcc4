// The parser's arena: blocks keep their bytes through growth in place, moves
// between chunks and moves to memory of their own, and never overlap. Under
// AddressSanitizer the arena poisons what is not handed out, so the tests
// also check that every byte handed out may be used.
#include "markdown/parse_arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tessary::markdown {
namespace {

void fill(void* block, std::size_t size, unsigned char seed) {
  auto* bytes = static_cast<unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i);
}

bool holds(const void* block, std::size_t size, unsigned char seed) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(seed + i)) return false;
  }
  return true;
}

TEST(ParseArena, BlocksKeepTheirBytesThroughEveryKindOfGrowth) {
  ParseArena arena;
  cmark_mem* mem = arena.allocator();
  auto* zeroed = static_cast<unsigned char*>(mem->calloc(10, 7));
  for (int i = 0; i < 70; ++i) EXPECT_EQ(zeroed[i], 0);

  // The newest block grows where it stands; an older one moves.
  void* newest = mem->realloc(nullptr, 24);
  fill(newest, 24, 1);
  void* grown = mem->realloc(newest, 100);
  EXPECT_EQ(grown, newest);
  EXPECT_TRUE(holds(grown, 24, 1));
  void* later = mem->calloc(1, 8);
  fill(grown, 100, 2);
  void* moved = mem->realloc(grown, 400);
  EXPECT_NE(moved, grown);
  EXPECT_TRUE(holds(moved, 100, 2));
  // Past the size of a chunk's share the block gets memory of its own, and
  // grows there.
  fill(moved, 400, 3);
  void* large = mem->realloc(moved, 300000);
  EXPECT_TRUE(holds(large, 400, 3));
  fill(large, 300000, 4);
  void* larger = mem->realloc(large, 3000000);
  EXPECT_TRUE(holds(larger, 300000, 4));
  mem->free(larger);
  mem->free(later);
  mem->free(nullptr);
}

TEST(ParseArena, ManySmallBlocksAcrossChunksNeverOverlap) {
  ParseArena arena;
  cmark_mem* mem = arena.allocator();
  std::vector<std::pair<void*, std::size_t>> blocks;
  for (std::size_t i = 0; i < 20000; ++i) {
    std::size_t size = 1 + (i * 37) % 300;
    void* block = mem->calloc(1, size);
    fill(block, size, static_cast<unsigned char>(i));
    blocks.push_back({block, size});
    // Freeing every third block (the newest) hands its space to the next.
    if (i % 3 == 0) {
      mem->free(block);
      blocks.pop_back();
    }
  }
  // Each kept block still holds what was written into it.
  std::size_t index = 0;
  for (std::size_t i = 0; i < 20000; ++i) {
    if (i % 3 == 0) continue;
    std::size_t size = 1 + (i * 37) % 300;
    ASSERT_EQ(blocks[index].second, size);
    EXPECT_TRUE(holds(blocks[index].first, size, static_cast<unsigned char>(i))) << i;
    ++index;
  }
}

TEST(ParseArena, AnArenaAfterAnotherOnTheSameThreadWorksAlone) {
  // Chunks kept from one parse are handed to the next; nothing of the first
  // arena's blocks is reachable through the second.
  for (int round = 0; round < 3; ++round) {
    ParseArena arena;
    cmark_mem* mem = arena.allocator();
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) {
      void* block = mem->calloc(1, 256);
      fill(block, 256, static_cast<unsigned char>(round));
      blocks.push_back(block);
    }
    for (void* block : blocks) EXPECT_TRUE(holds(block, 256, static_cast<unsigned char>(round)));
  }
}

}  // namespace
}  // namespace tessary::markdown
