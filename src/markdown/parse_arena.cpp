#include "markdown/parse_arena.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TESSARY_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARY_ARENA_ASAN 1
#endif
#endif

#ifdef TESSARY_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace tessary::markdown {

namespace {

constexpr std::size_t CHUNK_SIZE = std::size_t{1} << 20;
// Blocks this large get memory of their own: a long line or code block should
// not waste most of a chunk, and growing it can use the system's realloc.
constexpr std::size_t LARGE_SIZE = CHUNK_SIZE / 8;
// At most this many chunks are kept per thread for the next parse, and never
// more than the last parse used: a 150,000-word novel takes about ten, a
// book eight times as long about eighty.
constexpr std::size_t KEPT_CHUNKS = 96;
constexpr std::size_t SMALL = SIZE_MAX;

// Under AddressSanitizer every block is followed by a poisoned gap and the
// unused part of a chunk stays poisoned, so overruns are still caught.
#ifdef TESSARY_ARENA_ASAN
constexpr std::size_t RED_ZONE = 16;
void poison(const void* at, std::size_t size) { ASAN_POISON_MEMORY_REGION(at, size); }
void unpoison(const void* at, std::size_t size) { ASAN_UNPOISON_MEMORY_REGION(at, size); }
#else
constexpr std::size_t RED_ZONE = 0;
void poison(const void*, std::size_t) {}
void unpoison(const void*, std::size_t) {}
#endif

// Written before every block: what reallocation and release need.
struct Header {
  std::size_t size = 0;      // bytes asked for
  std::size_t slot = SMALL; // index among the large blocks
};
static_assert(sizeof(Header) == 16, "blocks stay 16-byte aligned");

std::size_t capacity_of(std::size_t size) { return ((size == 0 ? 1 : size) + 15) & ~std::size_t{15}; }

Header& header_of(void* payload) { return *reinterpret_cast<Header*>(static_cast<std::byte*>(payload) - sizeof(Header)); }

[[noreturn]] void out_of_memory() {
  // The parser cannot go on without memory; its own allocator aborts too.
  std::fputs("tessary: out of memory while reading Markdown\n", stderr);
  std::abort();
}

struct ChunkCache {
  std::vector<std::byte*> chunks;
  ~ChunkCache() {
    for (std::byte* chunk : chunks) std::free(chunk);
  }
};
thread_local ChunkCache kept_chunks;
thread_local ParseArena* active_arena = nullptr;

void* arena_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) out_of_memory();
  void* block = active_arena->allocate(count * size);
  std::memset(block, 0, count * size);
  return block;
}
void* arena_realloc(void* block, std::size_t size) { return active_arena->reallocate(block, size); }
void arena_free(void* block) { active_arena->release(block); }

cmark_mem arena_allocator{arena_calloc, arena_realloc, arena_free};

}  // namespace

ParseArena::ParseArena() : previous_(active_arena) { active_arena = this; }

ParseArena::~ParseArena() {
  active_arena = previous_;
  for (Chunk& chunk : chunks_) {
    unpoison(chunk.memory, CHUNK_SIZE);
    if (kept_chunks.chunks.size() < KEPT_CHUNKS) {
      kept_chunks.chunks.push_back(chunk.memory);
    } else {
      std::free(chunk.memory);
    }
  }
  for (std::byte* block : large_) std::free(block);
  // A short document read after a long one lets the extra memory go.
  while (kept_chunks.chunks.size() > chunks_.size()) {
    std::free(kept_chunks.chunks.back());
    kept_chunks.chunks.pop_back();
  }
}

cmark_mem* ParseArena::allocator() { return &arena_allocator; }

void* ParseArena::allocate(std::size_t size) {
  return size >= LARGE_SIZE ? allocate_large(size) : allocate_small(size);
}

void* ParseArena::allocate_small(std::size_t size) {
  std::size_t needed = sizeof(Header) + capacity_of(size) + RED_ZONE;
  if (chunks_.empty() || chunks_.back().used + needed > CHUNK_SIZE) {
    std::byte* memory = nullptr;
    if (!kept_chunks.chunks.empty()) {
      memory = kept_chunks.chunks.back();
      kept_chunks.chunks.pop_back();
    } else {
      memory = static_cast<std::byte*>(std::malloc(CHUNK_SIZE));
      if (memory == nullptr) out_of_memory();
    }
    poison(memory, CHUNK_SIZE);
    chunks_.push_back({memory, 0});
  }
  Chunk& chunk = chunks_.back();
  std::byte* at = chunk.memory + chunk.used;
  chunk.used += needed;
  unpoison(at, sizeof(Header));
  new (at) Header{size, SMALL};
  std::byte* payload = at + sizeof(Header);
  unpoison(payload, size);
  return payload;
}

void* ParseArena::allocate_large(std::size_t size) {
  if (size > SIZE_MAX - sizeof(Header)) out_of_memory();
  auto* at = static_cast<std::byte*>(std::malloc(sizeof(Header) + size));
  if (at == nullptr) out_of_memory();
  new (at) Header{size, large_.size()};
  large_.push_back(at);
  return at + sizeof(Header);
}

bool ParseArena::is_last_small(const std::byte* payload, std::size_t capacity) const {
  return !chunks_.empty() && payload + capacity + RED_ZONE == chunks_.back().memory + chunks_.back().used;
}

void* ParseArena::reallocate(void* block, std::size_t size) {
  if (block == nullptr) return allocate(size);
  Header& header = header_of(block);
  if (header.slot != SMALL) {
    if (size > SIZE_MAX - sizeof(Header)) out_of_memory();
    std::size_t slot = header.slot;
    auto* at = static_cast<std::byte*>(std::realloc(large_[slot], sizeof(Header) + size));
    if (at == nullptr) out_of_memory();
    large_[slot] = at;
    reinterpret_cast<Header*>(at)->size = size;
    return at + sizeof(Header);
  }
  auto* payload = static_cast<std::byte*>(block);
  std::size_t capacity = capacity_of(header.size);
  // The newest block of the chunk grows (or shrinks) where it stands: the
  // parser's buffers mostly grow right after they were last touched.
  if (is_last_small(payload, capacity) && size < LARGE_SIZE) {
    Chunk& chunk = chunks_.back();
    std::size_t start = static_cast<std::size_t>(payload - chunk.memory);
    if (start + capacity_of(size) + RED_ZONE <= CHUNK_SIZE) {
      poison(payload, capacity + RED_ZONE);
      chunk.used = start + capacity_of(size) + RED_ZONE;
      header.size = size;
      unpoison(payload, size);
      return block;
    }
  }
  if (size <= capacity) {
    poison(payload, capacity);
    header.size = size;
    unpoison(payload, size);
    return block;
  }
  void* moved = allocate(size);
  std::memcpy(moved, block, header.size);
  release(block);
  return moved;
}

void ParseArena::release(void* block) {
  if (block == nullptr) return;
  Header& header = header_of(block);
  if (header.slot != SMALL) {
    std::size_t slot = header.slot;
    std::free(large_[slot]);
    large_[slot] = nullptr;
    return;
  }
  auto* payload = static_cast<std::byte*>(block);
  std::size_t capacity = capacity_of(header.size);
  if (is_last_small(payload, capacity)) {
    std::byte* at = payload - sizeof(Header);
    chunks_.back().used = static_cast<std::size_t>(at - chunks_.back().memory);
    poison(at, sizeof(Header) + capacity + RED_ZONE);
  } else {
    poison(payload, capacity);
  }
}

}  // namespace tessary::markdown
