#pragma once
// A persistent sequence: the elements sit in chunks at the leaves of a
// balanced tree whose nodes never change once built, so a copy of the
// sequence is one pointer (a reference count), and an edit builds new nodes
// only along the paths to the chunks it touches while every other chunk stays
// shared with the copies. Lookups by index, and by a summary of the elements
// (bytes, lines, ...) accumulated from the left, take logarithmic time.
//
// A summary is a monoid: a default-constructed value is the identity,
// `S::of(element)` summarises one element and `a.append(b)` makes `a` the
// summary of a's elements followed by b's. It need not be commutative, so a
// summary may hold offsets relative to the start of the elements it covers
// (for example the largest end among them), which lets elements store their
// positions relative to one another: an edit that moves every later element
// changes one of them.
//
// Nodes are shared between threads only through copies of the sequence, and
// are never written after they are built, so reading copies on several
// threads needs no lock.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "persist/detail/chunk_tree.h"

namespace tessary::persist {

// The summary of a sequence that needs no more than its element count.
struct NoSummary {
  template <class T>
  static NoSummary of(const T&) {
    return {};
  }
  void append(const NoSummary&) {}
};

template <class T, class S = NoSummary>
class Chunked {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using Summary = S;

  // Chunk and fan-out bounds (see detail/chunk_tree.h).
  static constexpr std::size_t MAX_LEAF = detail::ChunkTree<T, S>::MAX_LEAF;
  static constexpr std::size_t MAX_CHILDREN = detail::ChunkTree<T, S>::MAX_CHILDREN;

 private:
  using Tree = detail::ChunkTree<T, S>;
  using Node = typename Tree::Node;
  using NodePtr = typename Tree::NodePtr;

  explicit Chunked(NodePtr root) : root_(Tree::trimmed(std::move(root))) {}

 public:
  Chunked() = default;
  Chunked(std::vector<T> items) : root_(Tree::build(std::move(items))) {}  // NOLINT: converts like a vector
  Chunked(std::initializer_list<T> items) : Chunked(std::vector<T>(items)) {}
  Chunked(std::size_t count, const T& value) : Chunked(std::vector<T>(count, value)) {}

  std::size_t size() const { return root_ ? root_->count : 0; }
  bool empty() const { return size() == 0; }
  // The number of branch levels above the chunks.
  std::size_t height() const { return root_ ? root_->height : 0; }
  // The summary of all elements.
  S summary() const { return root_ ? root_->summary : S{}; }

  const T& operator[](std::size_t i) const {
    const Node* node = root_.get();
    while (!node->is_leaf()) {
      for (const NodePtr& child : node->children) {
        if (i < child->count) {
          node = child.get();
          break;
        }
        i -= child->count;
      }
    }
    return node->items[i];
  }
  const T& at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("persist::Chunked::at");
    return (*this)[i];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size() - 1]; }

  // The summary of the elements [0, i).
  S summary_before(std::size_t i) const {
    S acc{};
    const Node* node = root_.get();
    while (node != nullptr && i > 0) {
      if (i >= node->count) {
        acc.append(node->summary);
        break;
      }
      if (node->is_leaf()) {
        for (std::size_t k = 0; k < i; ++k) acc.append(S::of(node->items[k]));
        break;
      }
      const Node* next = nullptr;
      for (const NodePtr& child : node->children) {
        if (i < child->count) {
          next = child.get();
          break;
        }
        acc.append(child->summary);
        i -= child->count;
      }
      node = next;
    }
    return acc;
  }

  // The summary of the elements [first, last).
  S summary_of(std::size_t first, std::size_t last) const { return Chunked(sub_or_null(first, last)).summary(); }

  // The first index i >= from for which `reached(summary of [from, i])` is
  // true, when that predicate is false up to some index and true from it on
  // (it is asked of growing prefixes only); size() when it never holds.
  template <class Pred>
  std::size_t find_first(Pred&& reached, std::size_t from = 0) const {
    if (from >= size()) return size();
    S acc{};
    std::size_t found = size();
    Tree::find_in(root_.get(), 0, from, acc, reached, found);
    return found;
  }

  // Copies of the sequence share everything; these build new nodes only
  // along the edges of the ranges they cut.
  Chunked slice(std::size_t first, std::size_t last) const { return Chunked(sub_or_null(first, last)); }
  void append(const Chunked& other) { root_ = Tree::trimmed(Tree::concat_or(root_, other.root_)); }
  void push_back(T value) { append(Chunked(std::vector<T>{std::move(value)})); }
  void insert(std::size_t at, const Chunked& items) { replace(at, at, items); }
  void insert(std::size_t at, std::vector<T> items) { replace(at, at, std::move(items)); }
  void erase(std::size_t first, std::size_t last) {
    if (first >= last) return;
    replace(first, last, std::vector<T>{});
  }
  // Replaces [first, last) by the given elements.
  void replace(std::size_t first, std::size_t last, const Chunked& items) {
    if (items.size() <= MAX_LEAF / 2) {
      replace(first, last, items.to_vector());
      return;
    }
    root_ = Tree::trimmed(
        Tree::concat_or(Tree::concat_or(sub_or_null(0, first), items.root_), sub_or_null(last, size())));
  }
  void replace(std::size_t first, std::size_t last, std::vector<T> items) {
    last = std::min(last, size());
    if (first > last) return;
    // An edit within one chunk copies the path to it and nothing else.
    if (root_ && items.size() <= MAX_LEAF / 2) {
      if (NodePtr edited = Tree::spliced(*root_, first, last, items)) {
        root_ = std::move(edited);
        return;
      }
    }
    root_ = Tree::trimmed(Tree::concat_or(Tree::concat_or(sub_or_null(0, first), Tree::build(std::move(items))),
                                          sub_or_null(last, size())));
  }
  void set(std::size_t i, T value) {
    root_ = Tree::updated(root_, i, [&value](T& slot) { slot = std::move(value); });
  }
  // Calls change(T&) on a copy of element i that replaces it.
  template <class Change>
  void modify(std::size_t i, Change&& change) {
    root_ = Tree::updated(root_, i, change);
  }

  std::vector<T> to_vector() const {
    std::vector<T> out;
    out.reserve(size());
    Tree::for_each_leaf(root_.get(),
                        [&out](const std::vector<T>& items) { out.insert(out.end(), items.begin(), items.end()); });
    return out;
  }

  // True when both share their root (and so are equal without looking).
  bool shares_root_with(const Chunked& other) const { return root_ == other.root_; }

  // Checks the tree's shape (heights, chunk sizes, counts); for tests.
  bool check_structure() const { return !root_ || Tree::check_node(*root_, true); }

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const Chunked* owner, std::size_t index) : owner_(owner), index_(index) {}

    reference operator*() const {
      if (chunk_ == nullptr || index_ < chunk_first_ || index_ >= chunk_first_ + chunk_->size()) locate();
      return (*chunk_)[index_ - chunk_first_];
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++index_;
      return old;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --index_;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

    std::size_t index() const { return index_; }

   private:
    // Finds the chunk holding the current index; stepping through a chunk
    // then costs nothing more.
    void locate() const {
      const Node* node = owner_->root_.get();
      std::size_t i = index_;
      while (!node->is_leaf()) {
        for (const NodePtr& child : node->children) {
          if (i < child->count) {
            node = child.get();
            break;
          }
          i -= child->count;
        }
      }
      chunk_ = &node->items;
      chunk_first_ = index_ - i;
    }

    const Chunked* owner_ = nullptr;
    std::size_t index_ = 0;
    mutable const std::vector<T>* chunk_ = nullptr;
    mutable std::size_t chunk_first_ = 0;
  };
  using iterator = const_iterator;

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const Chunked& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
  }
  friend bool operator==(const Chunked& a, const Chunked& b) {
    if (a.root_ == b.root_) return true;
    if (a.size() != b.size()) return false;
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  NodePtr sub_or_null(std::size_t first, std::size_t last) const {
    last = std::min(last, size());
    if (!root_ || first >= last) return nullptr;
    return Tree::sub(root_, first, last);
  }

  NodePtr root_;
};

}  // namespace tessary::persist
