#include "rope/rope.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace tessary {
namespace rope_detail {

// Chunks are kept between kMinLeaf and kMaxLeaf bytes where the text allows;
// internal nodes hold up to kMaxChildren children.
constexpr std::size_t kMaxLeaf = 1024;
constexpr std::size_t kMinLeaf = 256;
constexpr std::size_t kMaxChildren = 16;
constexpr std::size_t kMinChildren = 4;

struct Summary {
  std::uint64_t bytes = 0;
  std::uint64_t line_feeds = 0;
  Summary& operator+=(const Summary& other) {
    bytes += other.bytes;
    line_feeds += other.line_feeds;
    return *this;
  }
};

struct Node {
  mutable std::atomic<std::uint32_t> refs{1};
  bool is_leaf;
  // Leaf data.
  std::string text;
  std::uint64_t line_feeds = 0;
  // Internal data: children and their summaries, index for index.
  std::vector<Node*> children;
  std::vector<Summary> sums;

  explicit Node(bool leaf) : is_leaf(leaf) {}
};

namespace {

std::uint64_t count_line_feeds(std::string_view text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void retain(const Node* node) { node->refs.fetch_add(1, std::memory_order_relaxed); }

void release(Node* node) {
  if (node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (!node->is_leaf) {
    for (Node* child : node->children) release(child);
  }
  delete node;
}

Summary summary_of(const Node* node) {
  if (node->is_leaf) return {node->text.size(), node->line_feeds};
  Summary total;
  for (const Summary& sum : node->sums) total += sum;
  return total;
}

Node* make_leaf(std::string_view text) {
  Node* leaf = new Node(true);
  leaf->text.reserve(std::min<std::size_t>(kMaxLeaf + 64, std::max<std::size_t>(text.size(), 64)));
  leaf->text.assign(text);
  leaf->line_feeds = count_line_feeds(text);
  return leaf;
}

Node* make_internal(std::vector<Node*> children) {
  Node* node = new Node(false);
  node->children = std::move(children);
  node->sums.reserve(node->children.size());
  for (const Node* child : node->children) node->sums.push_back(summary_of(child));
  return node;
}

// Returns the node in the slot, copied first when it is shared, so that the
// caller may change it. A count of one seen with acquire ordering means every
// other owner has let go, so no other thread can be reading it.
Node* make_mutable(Node*& slot) {
  Node* node = slot;
  if (node->refs.load(std::memory_order_acquire) == 1) return node;
  Node* copy = new Node(node->is_leaf);
  if (node->is_leaf) {
    copy->text.reserve(kMaxLeaf + 64);
    copy->text = node->text;
    copy->line_feeds = node->line_feeds;
  } else {
    copy->children = node->children;
    copy->sums = node->sums;
    for (const Node* child : copy->children) retain(child);
  }
  release(node);
  slot = copy;
  return copy;
}

// Splits text into pieces of at most kMaxLeaf bytes, of nearly equal size,
// each ending on a character boundary.
std::vector<std::string_view> split_text(std::string_view text) {
  std::vector<std::string_view> pieces;
  if (text.size() <= kMaxLeaf) {
    pieces.push_back(text);
    return pieces;
  }
  std::size_t count = (text.size() + kMaxLeaf - 1) / kMaxLeaf;
  // Aim a little below the maximum so that moving a cut back to a boundary
  // never makes a piece too long.
  std::size_t target = std::min(kMaxLeaf - 4, (text.size() + count - 1) / count);
  std::size_t position = 0;
  while (text.size() - position > kMaxLeaf) {
    std::size_t cut = position + target;
    while (cut > position + 1 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
    pieces.push_back(text.substr(position, cut - position));
    position = cut;
  }
  pieces.push_back(text.substr(position));
  return pieces;
}

// Groups nodes into parents of at most kMaxChildren, of nearly equal size.
std::vector<Node*> group_into_parents(std::vector<Node*>& nodes) {
  std::vector<Node*> parents;
  std::size_t count = (nodes.size() + kMaxChildren - 1) / kMaxChildren;
  std::size_t base = nodes.size() / count;
  std::size_t extra = nodes.size() % count;
  std::size_t position = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t size = base + (i < extra ? 1 : 0);
    parents.push_back(make_internal(
        std::vector<Node*>(nodes.begin() + static_cast<std::ptrdiff_t>(position),
                           nodes.begin() + static_cast<std::ptrdiff_t>(position + size))));
    position += size;
  }
  return parents;
}

Node* build(std::string_view text) {
  std::vector<Node*> level;
  for (std::string_view piece : split_text(text)) level.push_back(make_leaf(piece));
  while (level.size() > 1) level = group_into_parents(level);
  return level.front();
}

// After an insertion a node may hold too much; it keeps the first part and
// hands the rest back as new siblings to go right after it.
void split_overfull(Node* node, std::vector<Node*>& overflow) {
  if (node->is_leaf) {
    if (node->text.size() <= kMaxLeaf) return;
    std::string whole = std::move(node->text);
    std::vector<std::string_view> pieces = split_text(whole);
    node->text.reserve(kMaxLeaf + 64);
    node->text.assign(pieces.front());
    node->line_feeds = count_line_feeds(node->text);
    for (std::size_t i = 1; i < pieces.size(); ++i) overflow.push_back(make_leaf(pieces[i]));
    return;
  }
  if (node->children.size() <= kMaxChildren) return;
  std::vector<Node*> all = std::move(node->children);
  std::vector<Node*> groups = group_into_parents(all);
  // The first group becomes this node again; the others are the overflow.
  Node* first = groups.front();
  node->children = std::move(first->children);
  node->sums = std::move(first->sums);
  first->children.clear();
  delete first;
  overflow.insert(overflow.end(), groups.begin() + 1, groups.end());
}

void insert_into(Node*& slot, std::uint64_t offset, std::string_view text,
                 std::vector<Node*>& overflow) {
  Node* node = make_mutable(slot);
  if (node->is_leaf) {
    node->text.insert(static_cast<std::size_t>(offset), text);
    node->line_feeds += count_line_feeds(text);
    split_overfull(node, overflow);
    return;
  }
  std::size_t index = 0;
  std::uint64_t before = 0;
  // An offset on the boundary of two children goes to the end of the left one.
  while (index + 1 < node->children.size() && offset > before + node->sums[index].bytes) {
    before += node->sums[index].bytes;
    ++index;
  }
  std::vector<Node*> child_overflow;
  insert_into(node->children[index], offset - before, text, child_overflow);
  node->sums[index] = summary_of(node->children[index]);
  if (!child_overflow.empty()) {
    std::vector<Summary> new_sums;
    for (const Node* child : child_overflow) new_sums.push_back(summary_of(child));
    auto at = static_cast<std::ptrdiff_t>(index + 1);
    node->children.insert(node->children.begin() + at, child_overflow.begin(), child_overflow.end());
    node->sums.insert(node->sums.begin() + at, new_sums.begin(), new_sums.end());
    split_overfull(node, overflow);
  }
}

bool is_underfull(const Node* node) {
  return node->is_leaf ? node->text.size() < kMinLeaf : node->children.size() < kMinChildren;
}

std::size_t weight(const Node* node) {
  return node->is_leaf ? node->text.size() : node->children.size();
}

// Joins neighbouring children that have become small, so that a long run of
// deletions does not leave the tree full of tiny nodes.
void merge_small_children(Node* node) {
  std::size_t i = 0;
  while (i + 1 < node->children.size()) {
    Node* left = node->children[i];
    Node* right = node->children[i + 1];
    std::size_t limit = left->is_leaf ? kMaxLeaf : kMaxChildren;
    bool either_small = is_underfull(left) || is_underfull(right);
    if (!either_small || weight(left) + weight(right) > limit) {
      ++i;
      continue;
    }
    left = make_mutable(node->children[i]);
    if (left->is_leaf) {
      left->text.append(right->text);
      left->line_feeds += right->line_feeds;
    } else {
      for (std::size_t k = 0; k < right->children.size(); ++k) {
        retain(right->children[k]);
        left->children.push_back(right->children[k]);
        left->sums.push_back(right->sums[k]);
      }
    }
    release(right);
    node->children.erase(node->children.begin() + static_cast<std::ptrdiff_t>(i + 1));
    node->sums.erase(node->sums.begin() + static_cast<std::ptrdiff_t>(i + 1));
    node->sums[i] = summary_of(left);
  }
}

void remove_from(Node*& slot, std::uint64_t start, std::uint64_t end) {
  Node* node = make_mutable(slot);
  if (node->is_leaf) {
    std::string_view removed = std::string_view(node->text).substr(start, end - start);
    node->line_feeds -= count_line_feeds(removed);
    node->text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    return;
  }
  std::uint64_t before = 0;
  std::size_t index = 0;
  while (index < node->children.size() && before < end) {
    std::uint64_t size = node->sums[index].bytes;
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
      release(node->children[index]);
      node->children.erase(node->children.begin() + static_cast<std::ptrdiff_t>(index));
      node->sums.erase(node->sums.begin() + static_cast<std::ptrdiff_t>(index));
      continue;
    }
    remove_from(node->children[index], from, to);
    node->sums[index] = summary_of(node->children[index]);
    ++index;
  }
  merge_small_children(node);
}

const Node* leaf_at(const Node* node, std::uint64_t offset, std::uint64_t& leaf_start) {
  leaf_start = 0;
  while (!node->is_leaf) {
    std::size_t index = 0;
    while (index + 1 < node->children.size() && offset >= node->sums[index].bytes) {
      offset -= node->sums[index].bytes;
      leaf_start += node->sums[index].bytes;
      ++index;
    }
    node = node->children[index];
  }
  return node;
}

bool check_node(const Node* node, std::size_t depth, std::size_t& leaf_depth, bool is_root) {
  if (node->refs.load(std::memory_order_relaxed) == 0) return false;
  if (node->is_leaf) {
    if (leaf_depth == SIZE_MAX) leaf_depth = depth;
    if (leaf_depth != depth) return false;
    if (node->text.size() > kMaxLeaf) return false;
    if (!is_root && node->text.empty()) return false;
    if (!node->text.empty() && is_continuation(static_cast<unsigned char>(node->text.front()))) return false;
    return node->line_feeds == count_line_feeds(node->text);
  }
  if (node->children.empty() || node->children.size() > kMaxChildren) return false;
  if (node->children.size() != node->sums.size()) return false;
  for (std::size_t i = 0; i < node->children.size(); ++i) {
    Summary actual = summary_of(node->children[i]);
    if (actual.bytes != node->sums[i].bytes || actual.line_feeds != node->sums[i].line_feeds) return false;
    if (!check_node(node->children[i], depth + 1, leaf_depth, false)) return false;
  }
  return true;
}

}  // namespace
}  // namespace rope_detail

using rope_detail::Node;

Rope::Rope() : root_(rope_detail::make_leaf({})) {}

Rope::Rope(std::string_view text) : root_(rope_detail::build(text)) {
  bytes_ = text.size();
  line_feeds_ = rope_detail::count_line_feeds(text);
}

Rope::Rope(const Rope& other) noexcept
    : root_(other.root_), bytes_(other.bytes_), line_feeds_(other.line_feeds_) {
  rope_detail::retain(root_);
}

Rope::Rope(Rope&& other) noexcept
    : root_(other.root_), bytes_(other.bytes_), line_feeds_(other.line_feeds_) {
  other.root_ = rope_detail::make_leaf({});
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
    std::size_t index = 0;
    while (index + 1 < node->children.size() && offset >= node->sums[index].bytes) {
      offset -= node->sums[index].bytes;
      lines += node->sums[index].line_feeds;
      ++index;
    }
    node = node->children[index];
  }
  std::string_view text(node->text);
  return lines + rope_detail::count_line_feeds(text.substr(0, offset));
}

std::uint64_t Rope::line_start(std::uint64_t line) const {
  if (line == 0) return 0;
  if (line > line_feeds_) return bytes_;
  // Find the line-th LF; the line starts right after it.
  const Node* node = root_;
  std::uint64_t offset = 0;
  std::uint64_t wanted = line;
  while (!node->is_leaf) {
    std::size_t index = 0;
    while (index + 1 < node->children.size() && wanted > node->sums[index].line_feeds) {
      wanted -= node->sums[index].line_feeds;
      offset += node->sums[index].bytes;
      ++index;
    }
    node = node->children[index];
  }
  const char* data = node->text.data();
  const char* end = data + node->text.size();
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
  return line_start(line + 1) - 1;
}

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
    if (children.size() <= rope_detail::kMaxChildren) {
      root_ = rope_detail::make_internal(std::move(children));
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
  for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t) {
    removed_feeds += rope_detail::count_line_feeds(piece);
    return true;
  });
  rope_detail::remove_from(root_, start, end);
  // Shrink the root while it has a single child; an emptied tree becomes one
  // empty leaf.
  while (!root_->is_leaf && root_->children.size() <= 1) {
    Node* old_root = root_;
    if (old_root->children.empty()) {
      root_ = rope_detail::make_leaf({});
    } else {
      root_ = old_root->children.front();
      rope_detail::retain(root_);
    }
    rope_detail::release(old_root);
  }
  bytes_ -= end - start;
  line_feeds_ -= removed_feeds;
}

unsigned char Rope::byte_at(std::uint64_t offset) const {
  std::uint64_t leaf_start = 0;
  const Node* leaf = rope_detail::leaf_at(root_, offset, leaf_start);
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
  if (offset >= bytes_) offset = bytes_ == 0 ? 0 : bytes_ - 1;
  std::uint64_t leaf_start = 0;
  const Node* leaf = rope_detail::leaf_at(root_, offset, leaf_start);
  return {leaf->text, leaf_start};
}

bool Rope::check_structure() const {
  std::size_t leaf_depth = SIZE_MAX;
  if (!rope_detail::check_node(root_, 0, leaf_depth, true)) return false;
  rope_detail::Summary total = rope_detail::summary_of(root_);
  return total.bytes == bytes_ && total.line_feeds == line_feeds_;
}

bool Rope::operator==(const Rope& other) const {
  if (bytes_ != other.bytes_ || line_feeds_ != other.line_feeds_) return false;
  if (root_ == other.root_) return true;
  return to_string() == other.to_string();
}

}  // namespace tessary
