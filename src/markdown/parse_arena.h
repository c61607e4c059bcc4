#pragma once
// Memory for one parse. The parser allocates a node or a buffer for every
// block and every inline of the document; through the general allocator that
// is a call per node to allocate, another to free, and a walk over the whole
// tree (cold in the cache by then) just to free it, which grows faster than
// the document does. Here allocations are carved from large chunks in order,
// the tree is never freed node by node, and everything goes at once when the
// arena is destroyed. The chunks the last parse used are kept per thread for
// the next one (up to a bound), so that a document read again, as on every
// mode switch, does not fault its memory in afresh.

#include <cmark-gfm.h>

#include <cstddef>
#include <vector>

namespace tessary::markdown {

class ParseArena {
 public:
  // The arena becomes the one this thread's parser allocations go to (the
  // parser's allocator interface carries no context of its own).
  ParseArena();
  ~ParseArena();
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // The allocator to hand to the parser. Valid while this arena lives; every
  // call must come from the thread that created it.
  cmark_mem* allocator();

  void* allocate(std::size_t size);
  void* reallocate(void* block, std::size_t size);
  void release(void* block);

 private:
  struct Chunk {
    std::byte* memory = nullptr;
    std::size_t used = 0;
  };
  void* allocate_small(std::size_t size);
  void* allocate_large(std::size_t size);
  bool is_last_small(const std::byte* payload, std::size_t capacity) const;

  std::vector<Chunk> chunks_;
  // Blocks too large for a chunk, each allocated on its own; a released one
  // leaves a null behind so that the others keep their slots.
  std::vector<std::byte*> large_;
  ParseArena* previous_ = nullptr;
};

}  // namespace tessary::markdown
