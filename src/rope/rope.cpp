/*
 * Keeps text in a tree of reference-counted nodes: leaves hold chunks of UTF-8, and internal nodes
 * hold the byte and line feed totals of each child. Lookups descend by subtracting those totals.
 * Edits descend through make_mutable, which copies a shared node before it is changed, so copies
 * of a rope go on sharing what neither has edited. On the way back up, sums are refreshed, splits
 * are passed to the parent as overflow, and small neighbours are merged after a removal. The Rope
 * methods then grow or shrink the root and update their own totals.
 */
#include "rope/rope.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace tessary {
namespace rope_detail {

// Chunks are kept between MIN_LEAF and MAX_LEAF bytes where the text allows;
// internal nodes hold up to MAX_CHILDREN children.
constexpr std::size_t MAX_LEAF = 1024;
// A threshold for merging, not a strict minimum: a small leaf stays when joining it to a neighbour
// would exceed MAX_LEAF. The same holds for MIN_CHILDREN, and check_node tests neither.
constexpr std::size_t MIN_LEAF = 256;
constexpr std::size_t MAX_CHILDREN = 16;
constexpr std::size_t MIN_CHILDREN = 4;

struct Summary {
  std::uint64_t bytes = 0;
  std::uint64_t line_feeds = 0;
  Summary& operator+=(const Summary& other) {
    bytes += other.bytes;
    line_feeds += other.line_feeds;
    return *this;
  }
};

// Children and their summaries are kept inside the node, so that a descent
// touches one cache line run per level instead of chasing vector storage.
struct Node {
  // Starts at one for the creator, whose reference passes to whichever slot stores the pointer. It
  // is mutable so that a node reached through a const pointer can still be retained.
  mutable std::atomic<std::uint32_t> refs{1};
  // There is no virtual destructor, so this flag decides which type a node is cast to and deleted
  // as.
  bool is_leaf;
  explicit Node(bool leaf) : is_leaf(leaf) {}
};

struct Leaf : Node {
  std::string text;
  // Has to match the text at all times, because summary_of reads it without counting again.
  std::uint64_t line_feeds = 0;
  Leaf() : Node(true) {}
};

// Owns one reference to each of its first count children; sums[i] describes children[i].
struct Internal : Node {
  std::uint32_t count = 0;
  Node* children[MAX_CHILDREN] = {};
  Summary sums[MAX_CHILDREN] = {};
  Internal() : Node(false) {}

  // Takes over the caller's reference to the child. The caller must make sure that there is a free
  // slot.
  void insert_at(std::size_t index, Node* child, Summary sum) {
    for (std::size_t i = count; i > index; --i) {
      children[i] = children[i - 1];
      sums[i] = sums[i - 1];
    }
    children[index] = child;
    sums[index] = sum;
    ++count;
  }
  // Closes the gap without releasing the child, so the caller has to release it separately.
  void erase_at(std::size_t index) {
    for (std::size_t i = index; i + 1 < count; ++i) {
      children[i] = children[i + 1];
      sums[i] = sums[i + 1];
    }
    --count;
    children[count] = nullptr;
  }
};

inline Leaf* as_leaf(Node* node) { return static_cast<Leaf*>(node); }
inline const Leaf* as_leaf(const Node* node) { return static_cast<const Leaf*>(node); }
inline Internal* as_internal(Node* node) { return static_cast<Internal*>(node); }
inline const Internal* as_internal(const Node* node) { return static_cast<const Internal*>(node); }

namespace {

// Lines run to dozens of bytes, so jumping between line feeds with the
// library's vectorised memchr beats looking at every byte.
std::uint64_t count_line_feeds(std::string_view text) {
  std::uint64_t count = 0;
  const char* position = text.data();
  const char* end = position + text.size();
  while (position < end) {
    const void* found = std::memchr(position, '\n', static_cast<std::size_t>(end - position));
    if (found == nullptr) break;
    ++count;
    position = static_cast<const char*>(found) + 1;
  }
  return count;
}

// UTF-8 continuation bytes have the top bits 10: 0xA9, the second byte of é, gives 0x80 here,
// while its first byte 0xC3 gives 0xC0.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The one empty leaf that every empty rope holds. Its own reference is never
// given back, so its count never reaches zero and it is never freed. It is
// built in static storage on first use (building an empty leaf allocates
// nothing and cannot throw) and never destroyed, since a rope in static
// storage may let go of it at any time during exit.
Leaf& shared_empty_leaf() noexcept {
  alignas(Leaf) static unsigned char storage[sizeof(Leaf)];
  static Leaf* const leaf = new (storage) Leaf();
  return *leaf;
}

// Relaxed ordering is enough, since the caller reaches the node through a reference that already
// keeps it alive.
void retain(const Node* node) { node->refs.fetch_add(1, std::memory_order_relaxed); }

// The shared empty leaf with one more reference taken: it cannot fail.
Node* empty_leaf() noexcept {
  Leaf& leaf = shared_empty_leaf();
  retain(&leaf);
  return &leaf;
}

void release(Node* node) {
  // The release half publishes this owner's accesses and the acquire half lets the last owner see
  // those of the others before it deletes the node.
  if (node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (node->is_leaf) {
    delete as_leaf(node);
    return;
  }
  Internal* internal = as_internal(node);
  // Gives back the node's own reference to each child; subtrees that another rope still holds
  // survive.
  for (std::uint32_t i = 0; i < internal->count; ++i) release(internal->children[i]);
  delete internal;
}

Summary summary_of(const Node* node) {
  if (node->is_leaf) return {as_leaf(node)->text.size(), as_leaf(node)->line_feeds};
  const Internal* internal = as_internal(node);
  Summary total;
  for (std::uint32_t i = 0; i < internal->count; ++i) total += internal->sums[i];
  return total;
}

Leaf* make_leaf(std::string_view text) {
  Leaf* leaf = new Leaf();
  leaf->text.reserve(std::max<std::size_t>(text.size(), std::min<std::size_t>(MAX_LEAF + 64, 64)));
  leaf->text.assign(text);
  leaf->line_feeds = count_line_feeds(text);
  return leaf;
}

// Makes a parent of children from..to, to excluded, and takes over their references. The range may
// hold at most MAX_CHILDREN nodes.
Internal* make_internal(const std::vector<Node*>& children, std::size_t from, std::size_t to) {
  Internal* node = new Internal();
  for (std::size_t i = from; i < to; ++i) node->insert_at(node->count, children[i], summary_of(children[i]));
  return node;
}

// Returns the node in the slot, copied first when it is shared, so that the
// caller may change it. A count of one seen with acquire ordering means every
// other owner has let go, so no other thread can be reading it.
Node* make_mutable(Node*& slot) {
  Node* node = slot;
  if (node->refs.load(std::memory_order_acquire) == 1) return node;
  Node* copy;
  if (node->is_leaf) {
    Leaf* leaf = new Leaf();
    leaf->text.reserve(MAX_LEAF + 64);
    leaf->text = as_leaf(node)->text;
    leaf->line_feeds = as_leaf(node)->line_feeds;
    copy = leaf;
  } else {
    Internal* internal = new Internal();
    const Internal* source = as_internal(node);
    internal->count = source->count;
    for (std::uint32_t i = 0; i < source->count; ++i) {
      internal->children[i] = source->children[i];
      internal->sums[i] = source->sums[i];
      // The copy and the original now both own the child. Its count is thus above one, and a
      // descent that goes on to change it copies it in turn.
      retain(source->children[i]);
    }
    copy = internal;
  }
  // Released after the children were retained; the other way round they could be freed along with
  // the old node.
  release(node);
  slot = copy;
  return copy;
}

// Splits text into pieces of at most MAX_LEAF bytes, of nearly equal size,
// each ending on a character boundary.
std::vector<std::string_view> split_text(std::string_view text) {
  std::vector<std::string_view> pieces;
  if (text.size() <= MAX_LEAF) {
    pieces.push_back(text);
    return pieces;
  }
  // For 2500 bytes the count is 3 and the target 834, which gives pieces of 834, 834 and 832 bytes
  // when no cut has to move.
  std::size_t count = (text.size() + MAX_LEAF - 1) / MAX_LEAF;
  // Aim a little below the maximum so that moving a cut back to a boundary
  // never makes a piece too long.
  std::size_t target = std::min(MAX_LEAF - 4, (text.size() + count - 1) / count);
  std::size_t position = 0;
  while (text.size() - position > MAX_LEAF) {
    std::size_t cut = position + target;
    while (cut > position + 1 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
    pieces.push_back(text.substr(position, cut - position));
    position = cut;
  }
  pieces.push_back(text.substr(position));
  return pieces;
}

// Groups nodes into parents of at most MAX_CHILDREN, of nearly equal size.
std::vector<Node*> group_into_parents(const std::vector<Node*>& nodes) {
  std::vector<Node*> parents;
  // The list must not be empty, since its size is divided by the count. For 17 nodes the count is
  // 2, base 8 and extra 1, so the parents get 9 and 8 children.
  std::size_t count = (nodes.size() + MAX_CHILDREN - 1) / MAX_CHILDREN;
  std::size_t base = nodes.size() / count;
  std::size_t extra = nodes.size() % count;
  std::size_t position = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t size = base + (i < extra ? 1 : 0);
    parents.push_back(make_internal(nodes, position, position + size));
    position += size;
  }
  return parents;
}

// Builds from the leaves upwards, one whole level at a time, so all leaves end at the same depth.
Node* build(std::string_view text) {
  if (text.empty()) return empty_leaf();
  std::vector<Node*> level;
  for (std::string_view piece : split_text(text)) level.push_back(make_leaf(piece));
  while (level.size() > 1) level = group_into_parents(level);
  return level.front();
}

// A leaf that grew too long keeps its first part and hands the rest back as
// new siblings to go right after it.
void split_overfull_leaf(Leaf* leaf, std::vector<Node*>& overflow) {
  if (leaf->text.size() <= MAX_LEAF) return;
  // The text is moved out first because the pieces point into it while the leaf's own string is
  // replaced.
  std::string whole = std::move(leaf->text);
  std::vector<std::string_view> pieces = split_text(whole);
  leaf->text = std::string();
  leaf->text.reserve(MAX_LEAF + 64);
  leaf->text.assign(pieces.front());
  // Counted anew, as the leaf now holds just the first piece.
  leaf->line_feeds = count_line_feeds(leaf->text);
  for (std::size_t i = 1; i < pieces.size(); ++i) overflow.push_back(make_leaf(pieces[i]));
}

// Inserts at an offset relative to this node. The slot keeps the leftmost part of the result;
// nodes that no longer fit are returned in overflow, at the slot's own level and in text order,
// for the caller to place right after it.
void insert_into(Node*& slot, std::uint64_t offset, std::string_view text, std::vector<Node*>& overflow) {
  Node* node = make_mutable(slot);
  if (node->is_leaf) {
    Leaf* leaf = as_leaf(node);
    leaf->text.insert(static_cast<std::size_t>(offset), text);
    // Adding the new text's count is enough while the leaf stays whole; a split counts again.
    leaf->line_feeds += count_line_feeds(text);
    split_overfull_leaf(leaf, overflow);
    return;
  }
  Internal* internal = as_internal(node);
  std::size_t index = 0;
  std::uint64_t before = 0;
  // An offset on the boundary of two children goes to the end of the left one.
  while (index + 1 < internal->count && offset > before + internal->sums[index].bytes) {
    before += internal->sums[index].bytes;
    ++index;
  }
  std::vector<Node*> child_overflow;
  insert_into(internal->children[index], offset - before, text, child_overflow);
  // Refreshed before the overflow is looked at, because a child that split has kept just its first
  // part.
  internal->sums[index] = summary_of(internal->children[index]);
  if (child_overflow.empty()) return;
  if (internal->count + child_overflow.size() <= MAX_CHILDREN) {
    for (std::size_t k = 0; k < child_overflow.size(); ++k) {
      internal->insert_at(index + 1 + k, child_overflow[k], summary_of(child_overflow[k]));
    }
    return;
  }
  // Too many children: regroup them; this node keeps the first group.
  std::vector<Node*> all(internal->children, internal->children + internal->count);
  // Placed directly after the child they came from, which keeps the text in order.
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(index + 1), child_overflow.begin(), child_overflow.end());
  std::vector<Node*> groups = group_into_parents(all);
  Internal* first = as_internal(groups.front());
  // This node takes over the first group's contents instead of being replaced, so the slot
  // pointing to it stays valid.
  internal->count = first->count;
  // All slots are copied, including the null ones, so that no pointer to a child now owned by
  // another group stays behind.
  for (std::uint32_t i = 0; i < MAX_CHILDREN; ++i) {
    internal->children[i] = first->children[i];
    internal->sums[i] = first->sums[i];
  }
  first->count = 0;
  // Deleted directly and not through release, because its references to the children have moved to
  // this node.
  delete first;
  overflow.insert(overflow.end(), groups.begin() + 1, groups.end());
}

bool is_underfull(const Node* node) {
  return node->is_leaf ? as_leaf(node)->text.size() < MIN_LEAF : as_internal(node)->count < MIN_CHILDREN;
}

std::size_t weight(const Node* node) {
  return node->is_leaf ? as_leaf(node)->text.size() : as_internal(node)->count;
}

// Joins neighbouring children that have become small, so that a long run of
// deletions does not leave the tree full of tiny nodes.
void merge_small_children(Internal* node) {
  std::size_t i = 0;
  while (i + 1 < node->count) {
    Node* left = node->children[i];
    Node* right = node->children[i + 1];
    // Siblings are at the same level, so the left one's type decides whether the limit is in bytes
    // or in children.
    std::size_t limit = left->is_leaf ? MAX_LEAF : MAX_CHILDREN;
    bool either_small = is_underfull(left) || is_underfull(right);
    // Leaves of 200 and 700 bytes are joined into one of 900; 200 and 900 would make 1100, over
    // the limit of 1024, and stay apart.
    if (!either_small || weight(left) + weight(right) > limit) {
      ++i;
      continue;
    }
    // The left node is changed and may be shared, so it is copied if needed; the right one is only
    // read.
    left = make_mutable(node->children[i]);
    if (left->is_leaf) {
      as_leaf(left)->text.append(as_leaf(right)->text);
      as_leaf(left)->line_feeds += as_leaf(right)->line_feeds;
    } else {
      Internal* target = as_internal(left);
      const Internal* source = as_internal(right);
      for (std::uint32_t k = 0; k < source->count; ++k) {
        // The right node may live on in another rope with its own references, so the children are
        // retained here before it is released.
        retain(source->children[k]);
        target->insert_at(target->count, source->children[k], source->sums[k]);
      }
    }
    release(right);
    node->erase_at(i + 1);
    // The index stays where it is after a join, so the grown node can take in its next neighbour
    // too.
    node->sums[i] = summary_of(left);
  }
}

// Removes start..end, end excluded, relative to this node. Sums are refreshed after each partly
// cut child, and small children are merged once the loop is done.
void remove_from(Node*& slot, std::uint64_t start, std::uint64_t end) {
  Node* node = make_mutable(slot);
  if (node->is_leaf) {
    Leaf* leaf = as_leaf(node);
    std::string_view removed = std::string_view(leaf->text).substr(start, end - start);
    leaf->line_feeds -= count_line_feeds(removed);
    leaf->text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    return;
  }
  Internal* internal = as_internal(node);
  std::uint64_t before = 0;
  std::size_t index = 0;
  // Positions here are those from before the removal. With children of 300, 400 and 500 bytes,
  // removing 100..750 cuts the first at 100..300, drops the second whole and cuts the third at
  // 0..50.
  while (index < internal->count && before < end) {
    std::uint64_t size = internal->sums[index].bytes;
    std::uint64_t child_start = before;
    std::uint64_t child_end = before + size;
    before = child_end;
    if (child_end <= start) {
      ++index;
      continue;
    }
    std::uint64_t from = std::max(start, child_start) - child_start;
    std::uint64_t to = std::min(end, child_end) - child_start;
    if (from == 0 && to == size) {
      // A fully covered child is dropped without descending, which avoids empty leaves below the
      // root. The index is not advanced, as the next child has moved into this place.
      release(internal->children[index]);
      internal->erase_at(index);
      continue;
    }
    remove_from(internal->children[index], from, to);
    internal->sums[index] = summary_of(internal->children[index]);
    ++index;
  }
  merge_small_children(internal);
}

// Finds the leaf holding the byte at the offset and where that leaf starts. On a boundary the
// right child is chosen, unlike in insert_into, which appends to the left one. An offset past the
// end lands in the last leaf.
const Leaf* leaf_at(const Node* node, std::uint64_t offset, std::uint64_t& leaf_start) {
  leaf_start = 0;
  while (!node->is_leaf) {
    const Internal* internal = as_internal(node);
    std::size_t index = 0;
    while (index + 1 < internal->count && offset >= internal->sums[index].bytes) {
      offset -= internal->sums[index].bytes;
      leaf_start += internal->sums[index].bytes;
      ++index;
    }
    node = internal->children[index];
  }
  return as_leaf(node);
}

// Checks the whole subtree: live counts, equal leaf depth, size limits, no empty leaf below the
// root, no leaf starting inside a character, and stored sums that match the contents.
bool check_node(const Node* node, std::size_t depth, std::size_t& leaf_depth, bool is_root) {
  if (node->refs.load(std::memory_order_relaxed) == 0) return false;
  if (node->is_leaf) {
    const Leaf* leaf = as_leaf(node);
    // SIZE_MAX means that no leaf has been met yet; the first one sets the depth for the rest.
    if (leaf_depth == SIZE_MAX) leaf_depth = depth;
    if (leaf_depth != depth) return false;
    if (leaf->text.size() > MAX_LEAF) return false;
    if (!is_root && leaf->text.empty()) return false;
    if (!leaf->text.empty() && is_continuation(static_cast<unsigned char>(leaf->text.front()))) return false;
    return leaf->line_feeds == count_line_feeds(leaf->text);
  }
  const Internal* internal = as_internal(node);
  if (internal->count == 0 || internal->count > MAX_CHILDREN) return false;
  for (std::uint32_t i = 0; i < internal->count; ++i) {
    Summary actual = summary_of(internal->children[i]);
    if (actual.bytes != internal->sums[i].bytes || actual.line_feeds != internal->sums[i].line_feeds) return false;
    if (!check_node(internal->children[i], depth + 1, leaf_depth, false)) return false;
  }
  return true;
}

}  // namespace
}  // namespace rope_detail

using rope_detail::Node;

Rope::Rope() noexcept : root_(rope_detail::empty_leaf()) {}

Rope::Rope(std::string_view text) : root_(rope_detail::build(text)) {
  bytes_ = text.size();
  line_feeds_ = rope_detail::count_line_feeds(text);
}

Rope::Rope(const Rope& other) noexcept
    : root_(other.root_), bytes_(other.bytes_), line_feeds_(other.line_feeds_) {
  // Copying costs one more reference on the root, whatever the length of the text.
  rope_detail::retain(root_);
}

Rope::Rope(Rope&& other) noexcept
    : root_(other.root_), bytes_(other.bytes_), line_feeds_(other.line_feeds_) {
  // The source is left as a valid empty rope, so each rope has a root to release in its
  // destructor.
  other.root_ = rope_detail::empty_leaf();
  other.bytes_ = 0;
  other.line_feeds_ = 0;
}

Rope& Rope::operator=(const Rope& other) noexcept {
  if (this == &other) return *this;
  rope_detail::retain(other.root_);
  rope_detail::release(root_);
  root_ = other.root_;
  bytes_ = other.bytes_;
  line_feeds_ = other.line_feeds_;
  return *this;
}

Rope& Rope::operator=(Rope&& other) noexcept {
  if (this == &other) return *this;
  // Swapping leaves the old text to the other rope, which releases it when it is destroyed or
  // assigned.
  std::swap(root_, other.root_);
  std::swap(bytes_, other.bytes_);
  std::swap(line_feeds_, other.line_feeds_);
  return *this;
}

Rope::~Rope() { rope_detail::release(root_); }

std::uint64_t Rope::line_of_offset(std::uint64_t offset) const {
  if (offset >= bytes_) return line_feeds_;
  const Node* node = root_;
  std::uint64_t lines = 0;
  while (!node->is_leaf) {
    const rope_detail::Internal* internal = rope_detail::as_internal(node);
    std::size_t index = 0;
    while (index + 1 < internal->count && offset >= internal->sums[index].bytes) {
      offset -= internal->sums[index].bytes;
      lines += internal->sums[index].line_feeds;
      ++index;
    }
    node = internal->children[index];
  }
  std::string_view text(rope_detail::as_leaf(node)->text);
  return lines + rope_detail::count_line_feeds(text.substr(0, offset));
}

std::uint64_t Rope::line_start(std::uint64_t line) const {
  if (line == 0) return 0;
  // There is one more line than there are line feeds, so line_feeds_ is the last valid line;
  // anything beyond starts at the end of the text.
  if (line > line_feeds_) return bytes_;
  // Find the line-th LF; the line starts right after it.
  const Node* node = root_;
  std::uint64_t offset = 0;
  std::uint64_t wanted = line;
  while (!node->is_leaf) {
    const rope_detail::Internal* internal = rope_detail::as_internal(node);
    std::size_t index = 0;
    // Strictly greater, so that the descent stops at the child that contains the wanted line feed.
    // With 3 and 5 feeds, the third is found in the first child and the fourth is the first of the
    // second.
    while (index + 1 < internal->count && wanted > internal->sums[index].line_feeds) {
      wanted -= internal->sums[index].line_feeds;
      offset += internal->sums[index].bytes;
      ++index;
    }
    node = internal->children[index];
  }
  const std::string& leaf_text = rope_detail::as_leaf(node)->text;
  const char* data = leaf_text.data();
  const char* end = data + leaf_text.size();
  const char* position = data;
  for (;;) {
    const char* found = static_cast<const char*>(std::memchr(position, '\n', static_cast<std::size_t>(end - position)));
    if (found == nullptr) return bytes_;  // unreachable while the counts are right
    if (--wanted == 0) return offset + static_cast<std::uint64_t>(found - data) + 1;
    position = found + 1;
  }
}

std::uint64_t Rope::line_end(std::uint64_t line) const {
  if (line >= line_feeds_) return bytes_;
  // The end excludes the line feed; a carriage return before it still belongs to the line.
  return line_start(line + 1) - 1;
}

// An offset past the end appends. The offset must lie on a character boundary, and the text must
// not view this rope's own chunks, as it is read once more after the tree has changed.
void Rope::insert(std::uint64_t offset, std::string_view text) {
  if (text.empty()) return;
  if (offset > bytes_) offset = bytes_;
  std::vector<Node*> overflow;
  rope_detail::insert_into(root_, offset, text, overflow);
  while (!overflow.empty()) {
    // The root split: the tree grows one level.
    std::vector<Node*> children{root_};
    children.insert(children.end(), overflow.begin(), overflow.end());
    overflow.clear();
    // If the root and its overflow exceed MAX_CHILDREN, they are first grouped into parents, and
    // the next round puts a new root above those.
    if (children.size() <= rope_detail::MAX_CHILDREN) {
      root_ = rope_detail::make_internal(children, 0, children.size());
    } else {
      std::vector<Node*> parents = rope_detail::group_into_parents(children);
      root_ = parents.front();
      overflow.assign(parents.begin() + 1, parents.end());
    }
  }
  bytes_ += text.size();
  line_feeds_ += rope_detail::count_line_feeds(text);
}

void Rope::remove(std::uint64_t start, std::uint64_t end) {
  if (end > bytes_) end = bytes_;
  if (start >= end) return;
  std::uint64_t removed_feeds = 0;
  // The feeds are counted before the removal, while the text is still there.
  for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t) {
    removed_feeds += rope_detail::count_line_feeds(piece);
    return true;
  });
  rope_detail::remove_from(root_, start, end);
  // Shrink the root while it has a single child; an emptied tree becomes one
  // empty leaf.
  while (!root_->is_leaf && rope_detail::as_internal(root_)->count <= 1) {
    Node* old_root = root_;
    if (rope_detail::as_internal(old_root)->count == 0) {
      root_ = rope_detail::empty_leaf();
    } else {
      root_ = rope_detail::as_internal(old_root)->children[0];
      // The child gets its own reference before the old root is released, which would otherwise
      // free it when nobody else holds it.
      rope_detail::retain(root_);
    }
    rope_detail::release(old_root);
  }
  bytes_ -= end - start;
  line_feeds_ -= removed_feeds;
}

// The offset must be below the length; is_char_boundary rules out the other cases before calling.
unsigned char Rope::byte_at(std::uint64_t offset) const {
  std::uint64_t leaf_start = 0;
  const rope_detail::Leaf* leaf = rope_detail::leaf_at(root_, offset, leaf_start);
  return static_cast<unsigned char>(leaf->text[static_cast<std::size_t>(offset - leaf_start)]);
}

bool Rope::is_char_boundary(std::uint64_t offset) const {
  if (offset == 0 || offset == bytes_) return true;
  if (offset > bytes_) return false;
  return !rope_detail::is_continuation(byte_at(offset));
}

std::string Rope::slice(std::uint64_t start, std::uint64_t end) const {
  std::string out;
  if (end > bytes_) end = bytes_;
  if (start >= end) return out;
  out.reserve(static_cast<std::size_t>(end - start));
  for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t) {
    out.append(piece);
    return true;
  });
  return out;
}

std::string Rope::line_text(std::uint64_t line) const {
  return slice(line_start(line), line_end(line));
}

// Gives the line without copying when it lies within a single chunk; otherwise fits becomes false
// and the view is empty. The view points into the leaf and holds as long as that leaf is neither
// changed nor released.
std::string_view Rope::line_view(std::uint64_t line, bool& fits) const {
  std::uint64_t start = line_start(line);
  std::uint64_t end = line_end(line);
  Chunk chunk = chunk_at(start);
  fits = end <= chunk.end();
  if (!fits) return {};
  return chunk.text.substr(static_cast<std::size_t>(start - chunk.start),
                           static_cast<std::size_t>(end - start));
}

Rope::Chunk Rope::chunk_at(std::uint64_t offset) const {
  // Clamped to the last byte, so the empty line after a final line feed still gets the last chunk,
  // with an empty view at its end.
  if (offset >= bytes_) offset = bytes_ == 0 ? 0 : bytes_ - 1;
  std::uint64_t leaf_start = 0;
  const rope_detail::Leaf* leaf = rope_detail::leaf_at(root_, offset, leaf_start);
  return {leaf->text, leaf_start};
}

bool Rope::check_structure() const {
  std::size_t leaf_depth = SIZE_MAX;
  if (!rope_detail::check_node(root_, 0, leaf_depth, true)) return false;
  rope_detail::Summary total = rope_detail::summary_of(root_);
  return total.bytes == bytes_ && total.line_feeds == line_feeds_;
}

// Descends to the chunk holding the offset and records the child taken at each level, so that next
// and previous can move without starting from the root. The path holds plain pointers without
// references, so the rope must outlive the cursor unchanged.
Rope::ChunkCursor::ChunkCursor(const Node* root, std::uint64_t offset) {
  const Node* node = root;
  while (!node->is_leaf) {
    const rope_detail::Internal* internal = rope_detail::as_internal(node);
    std::uint32_t index = 0;
    while (index + 1 < internal->count && offset >= internal->sums[index].bytes) {
      offset -= internal->sums[index].bytes;
      start_ += internal->sums[index].bytes;
      ++index;
    }
    push({node, index});
    node = internal->children[index];
  }
  text_ = rope_detail::as_leaf(node)->text;
}

void Rope::ChunkCursor::push(Step value) {
  if (depth_ < INLINE_DEPTH) {
    inline_[depth_] = value;
  } else if (depth_ - INLINE_DEPTH < deeper_.size()) {
    // Moving back up lowers depth_ without shrinking deeper_, so slots from an earlier path are
    // reused here.
    deeper_[depth_ - INLINE_DEPTH] = value;
  } else {
    deeper_.push_back(value);
  }
  ++depth_;
}

// Goes down to the first or last leaf of a subtree and sets the text, but not start_, which next
// and previous each work out themselves.
void Rope::ChunkCursor::descend(const Node* node, bool to_last) {
  while (!node->is_leaf) {
    const rope_detail::Internal* internal = rope_detail::as_internal(node);
    std::uint32_t index = to_last ? internal->count - 1 : 0;
    push({node, index});
    node = internal->children[index];
  }
  text_ = rope_detail::as_leaf(node)->text;
}

bool Rope::ChunkCursor::next() {
  // Climbs to the nearest ancestor with another child on the right. The level is a local copy, so
  // a failed move at the end leaves the cursor where it was.
  std::size_t level = depth_;
  while (level > 0 && step(level - 1).index + 1 >= rope_detail::as_internal(step(level - 1).node)->count) --level;
  if (level == 0) return false;
  // Computed before descend replaces the text whose length it needs.
  const std::uint64_t following = start_ + text_.size();
  Step& parent = step(level - 1);
  ++parent.index;
  depth_ = level;
  descend(rope_detail::as_internal(parent.node)->children[parent.index], false);
  start_ = following;
  return true;
}

bool Rope::ChunkCursor::previous() {
  std::size_t level = depth_;
  while (level > 0 && step(level - 1).index == 0) --level;
  if (level == 0) return false;
  Step& parent = step(level - 1);
  --parent.index;
  depth_ = level;
  descend(rope_detail::as_internal(parent.node)->children[parent.index], true);
  // The text is already that of the earlier chunk, so its length leads from the old start back to
  // the new one.
  start_ -= text_.size();
  return true;
}

bool Rope::operator==(const Rope& other) const {
  if (bytes_ != other.bytes_ || line_feeds_ != other.line_feeds_) return false;
  // Copies that have not been edited since share the root and are equal without a look at the
  // text.
  if (root_ == other.root_ || bytes_ == 0) return true;
  // The two trees cut the text in different places: compare the overlap of
  // the current chunks, then step whichever ran out. Only the root leaf can
  // be empty, so both run out together at the end.
  ChunkCursor left(root_, 0);
  ChunkCursor right(other.root_, 0);
  std::string_view left_text = left.chunk().text;
  std::string_view right_text = right.chunk().text;
  for (;;) {
    // With chunks of 5 and 3 bytes on the left and 4 and 4 on the right, the rounds compare 4, 1
    // and 3 bytes.
    std::size_t common = std::min(left_text.size(), right_text.size());
    // A chunk the two ropes still share is equal to itself.
    if (left_text.data() != right_text.data() && std::memcmp(left_text.data(), right_text.data(), common) != 0) {
      return false;
    }
    left_text.remove_prefix(common);
    right_text.remove_prefix(common);
    if (left_text.empty()) {
      // The lengths were found equal at the start, so when one side has no further chunk,
      // everything has been compared.
      if (!left.next()) return true;
      left_text = left.chunk().text;
    }
    if (right_text.empty()) {
      if (!right.next()) return true;
      right_text = right.chunk().text;
    }
  }
}

}  // namespace tessary
