#pragma once
// A persistent rope of UTF-8 text: a B+-tree of chunks of about 1 KiB, split
// on character boundaries, with the byte and line-feed counts of every subtree
// kept in its parent. Nodes are reference counted; a copy of a rope shares all
// of them and costs one increment, and an edit copies only the nodes on its
// path that are shared (nodes owned by this rope alone are edited in place).
// So a copy handed to another thread stays unchanged and safe to read while
// the original goes on being edited.
//
// Offsets are byte offsets; lines are separated by LF only. The operations
// expect offsets on character boundaries and within the text: the caller
// checks (the document layer refuses bad offsets before they get here).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

namespace rope_detail {
struct Node;
}

class Rope {
 public:
  // One chunk of the rope's storage and the offset at which it starts.
  struct Chunk {
    std::string_view text;
    std::uint64_t start = 0;
    std::uint64_t end() const { return start + text.size(); }
  };

  // An empty rope, and a rope moved from, share one process-wide empty leaf:
  // neither allocates, so moving can never fail.
  Rope() noexcept;
  explicit Rope(std::string_view text);
  Rope(const Rope& other) noexcept;
  Rope(Rope&& other) noexcept;
  Rope& operator=(const Rope& other) noexcept;
  Rope& operator=(Rope&& other) noexcept;
  ~Rope();

  static Rope from_string(std::string_view text) { return Rope(text); }

  std::uint64_t len_bytes() const { return bytes_; }
  // Number of lines: the number of LF characters plus one.
  std::uint64_t len_lines() const { return line_feeds_ + 1; }
  std::uint64_t line_feed_count() const { return line_feeds_; }
  bool empty() const { return bytes_ == 0; }

  // Number of LF characters before the offset (an offset past the end counts
  // as the end): the index of the line that holds it.
  std::uint64_t line_of_offset(std::uint64_t offset) const;
  // Offset where a line starts; a line past the last gives the text length.
  std::uint64_t line_start(std::uint64_t line) const;
  // Offset of the LF that ends a line, or the text length for the last line.
  std::uint64_t line_end(std::uint64_t line) const;

  void insert(std::uint64_t offset, std::string_view text);
  void remove(std::uint64_t start, std::uint64_t end);

  // The byte at an offset below the length.
  unsigned char byte_at(std::uint64_t offset) const;
  // True at 0, at the end, and before any byte that does not continue a
  // UTF-8 sequence. Past the end gives false.
  bool is_char_boundary(std::uint64_t offset) const;

  std::string slice(std::uint64_t start, std::uint64_t end) const;
  std::string line_text(std::uint64_t line) const;
  std::string to_string() const { return slice(0, bytes_); }
  // The line's text as a view when it lies in one chunk, else empty with
  // `fits` false; lets line styling avoid a copy in the common case.
  std::string_view line_view(std::uint64_t line, bool& fits) const;

  // The chunk that holds the byte at offset; at the end of the text the last
  // chunk. An empty rope has one empty chunk.
  Chunk chunk_at(std::uint64_t offset) const;

  // Calls visit(std::string_view piece, std::uint64_t piece_start) for the
  // pieces of [start, end) in order (forward) or in reverse order (backward);
  // the visitor returns false to stop early.
  template <class Visitor>
  void for_each_chunk(std::uint64_t start, std::uint64_t end, Visitor&& visit) const;
  template <class Visitor>
  void for_each_chunk_backward(std::uint64_t start, std::uint64_t end, Visitor&& visit) const;

  // Checks the tree's own bookkeeping (counts, chunk sizes, boundaries, equal
  // depth). For tests.
  bool check_structure() const;

  bool operator==(const Rope& other) const;

 private:
  // Steps through the chunks in order from the one holding an offset. It
  // keeps its path from the root, so a step to the next chunk climbs only as
  // far as the nearest ancestor with a further child: a walk over the whole
  // text costs O(n), not a descent per chunk. Valid while the rope is not
  // changed.
  class ChunkCursor {
   public:
    ChunkCursor(const rope_detail::Node* root, std::uint64_t offset);
    Chunk chunk() const { return {text_, start_}; }
    // Move to the following (preceding) chunk; false, with nothing moved, at
    // the last (first) one.
    bool next();
    bool previous();

   private:
    struct Step {
      const rope_detail::Node* node;
      std::uint32_t index;
    };
    // Trees are shallow (16 children a node); the fixed part holds any tree
    // of realistic size without allocating, the rest is a guard.
    static constexpr std::size_t INLINE_DEPTH = 16;
    Step& step(std::size_t level) { return level < INLINE_DEPTH ? inline_[level] : deeper_[level - INLINE_DEPTH]; }
    void push(Step value);
    // Descends from the child chosen at the top step to its first (last) leaf.
    void descend(const rope_detail::Node* node, bool to_last);

    Step inline_[INLINE_DEPTH];
    std::vector<Step> deeper_;
    std::size_t depth_ = 0;
    std::string_view text_;
    std::uint64_t start_ = 0;
  };

  rope_detail::Node* root_;
  std::uint64_t bytes_ = 0;
  std::uint64_t line_feeds_ = 0;
};

template <class Visitor>
void Rope::for_each_chunk(std::uint64_t start, std::uint64_t end, Visitor&& visit) const {
  if (end > bytes_) end = bytes_;
  if (start >= end) return;
  ChunkCursor cursor(root_, start);
  std::uint64_t position = start;
  for (;;) {
    Chunk chunk = cursor.chunk();
    std::uint64_t from = position - chunk.start;
    std::uint64_t to = (end < chunk.end() ? end : chunk.end()) - chunk.start;
    if (!visit(chunk.text.substr(from, to - from), position)) return;
    position = chunk.start + to;
    if (position >= end || !cursor.next()) return;
  }
}

template <class Visitor>
void Rope::for_each_chunk_backward(std::uint64_t start, std::uint64_t end, Visitor&& visit) const {
  if (end > bytes_) end = bytes_;
  if (start >= end) return;
  ChunkCursor cursor(root_, end - 1);
  std::uint64_t position = end;
  for (;;) {
    Chunk chunk = cursor.chunk();
    std::uint64_t from = (start > chunk.start ? start : chunk.start) - chunk.start;
    std::uint64_t to = position - chunk.start;
    if (!visit(chunk.text.substr(from, to - from), chunk.start + from)) return;
    position = chunk.start + from;
    if (position <= start || !cursor.previous()) return;
  }
}

}  // namespace tessary
