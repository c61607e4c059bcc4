#pragma once
// The nodes of persist::Chunked and the algorithms that build them: nodes are
// never changed once built, so every operation returns new nodes along the
// paths it edits and shares the rest.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace tessary::persist::detail {

template <class T, class S>
struct ChunkTree {
  // Chunk and fan-out bounds: every node but the root holds at least the
  // minimum and at most the maximum.
  static constexpr std::size_t MAX_LEAF = 32;
  static constexpr std::size_t MIN_LEAF = MAX_LEAF / 2;
  static constexpr std::size_t MAX_CHILDREN = 16;
  static constexpr std::size_t MIN_CHILDREN = MAX_CHILDREN / 2;

  struct Node;
  using NodePtr = std::shared_ptr<const Node>;

  struct Node {
    std::size_t count = 0;
    std::uint32_t height = 0;  // 0 for a leaf
    S summary{};
    std::vector<T> items;          // a leaf's elements
    std::vector<NodePtr> children;  // a branch's children

    bool is_leaf() const { return height == 0; }
    bool is_full_enough() const {
      return is_leaf() ? items.size() >= MIN_LEAF : children.size() >= MIN_CHILDREN;
    }
  };

  static NodePtr make_leaf(std::vector<T> items) {
    auto node = std::make_shared<Node>();
    node->count = items.size();
    for (const T& item : items) node->summary.append(S::of(item));
    node->items = std::move(items);
    return node;
  }

  static NodePtr make_branch(std::vector<NodePtr> children) {
    auto node = std::make_shared<Node>();
    node->height = children.front()->height + 1;
    for (const NodePtr& child : children) {
      node->count += child->count;
      node->summary.append(child->summary);
    }
    node->children = std::move(children);
    return node;
  }

  // One node of the children, or two when they do not fit in one.
  static NodePtr branch_of(std::vector<NodePtr> children) {
    if (children.size() <= MAX_CHILDREN) return make_branch(std::move(children));
    const auto half = static_cast<std::ptrdiff_t>(children.size() / 2);
    std::vector<NodePtr> right(children.begin() + half, children.end());
    children.erase(children.begin() + half, children.end());
    return make_branch({make_branch(std::move(children)), make_branch(std::move(right))});
  }

  static NodePtr merge_leaves(const NodePtr& a, const NodePtr& b) {
    if (a->is_full_enough() && b->is_full_enough()) return make_branch({a, b});
    std::vector<T> items;
    items.reserve(a->items.size() + b->items.size());
    items.insert(items.end(), a->items.begin(), a->items.end());
    items.insert(items.end(), b->items.begin(), b->items.end());
    if (items.size() <= MAX_LEAF) return make_leaf(std::move(items));
    const auto half = static_cast<std::ptrdiff_t>(items.size() / 2);
    std::vector<T> right(items.begin() + half, items.end());
    items.erase(items.begin() + half, items.end());
    return make_branch({make_leaf(std::move(items)), make_leaf(std::move(right))});
  }

  static NodePtr merge_children(const std::vector<NodePtr>& left, std::size_t left_from, std::size_t left_to,
                                const std::vector<NodePtr>& right, std::size_t right_from) {
    std::vector<NodePtr> children(left.begin() + static_cast<std::ptrdiff_t>(left_from),
                                  left.begin() + static_cast<std::ptrdiff_t>(left_to));
    children.insert(children.end(), right.begin() + static_cast<std::ptrdiff_t>(right_from), right.end());
    return branch_of(std::move(children));
  }

  // The tree of a's elements followed by b's; both non-empty. Every node it
  // builds lies on the seam between the two, so it takes time logarithmic in
  // their sizes.
  static NodePtr concat(const NodePtr& a, const NodePtr& b) {
    const std::uint32_t ha = a->height;
    const std::uint32_t hb = b->height;
    if (ha < hb) {
      if (ha + 1 == hb && a->is_full_enough()) return merge_children({a}, 0, 1, b->children, 0);
      NodePtr joined = concat(a, b->children.front());
      if (joined->height + 1 == hb) return merge_children({joined}, 0, 1, b->children, 1);
      return merge_children(joined->children, 0, joined->children.size(), b->children, 1);
    }
    if (ha > hb) {
      if (hb + 1 == ha && b->is_full_enough()) {
        return merge_children(a->children, 0, a->children.size(), {b}, 0);
      }
      NodePtr joined = concat(a->children.back(), b);
      if (joined->height + 1 == ha) {
        return merge_children(a->children, 0, a->children.size() - 1, {joined}, 0);
      }
      return merge_children(a->children, 0, a->children.size() - 1, joined->children, 0);
    }
    if (a->is_full_enough() && b->is_full_enough()) return make_branch({a, b});
    if (ha == 0) return merge_leaves(a, b);
    return merge_children(a->children, 0, a->children.size(), b->children, 0);
  }

  static NodePtr concat_or(const NodePtr& a, const NodePtr& b) {
    if (!a) return b;
    if (!b) return a;
    return concat(a, b);
  }

  // The elements [first, last) of the node, as a tree; empty gives null.
  // The children wholly inside the range are taken over as one node, so only
  // the two partial children at its edges are cut further.
  static NodePtr sub(const NodePtr& node, std::size_t first, std::size_t last) {
    if (first >= last) return nullptr;
    if (first == 0 && last == node->count) return node;
    if (node->is_leaf()) {
      return make_leaf(std::vector<T>(node->items.begin() + static_cast<std::ptrdiff_t>(first),
                                      node->items.begin() + static_cast<std::ptrdiff_t>(last)));
    }
    NodePtr left;
    NodePtr right;
    std::vector<NodePtr> whole;
    std::size_t base = 0;
    for (const NodePtr& child : node->children) {
      const std::size_t child_end = base + child->count;
      if (child_end > first && base < last) {
        if (base >= first && child_end <= last) {
          whole.push_back(child);
        } else if (base < first) {
          left = sub(child, first - base, std::min(last, child_end) - base);
        } else {
          right = sub(child, 0, last - base);
        }
      }
      if (child_end >= last) break;
      base = child_end;
    }
    NodePtr middle = whole.empty() ? nullptr : whole.size() == 1 ? whole.front() : make_branch(std::move(whole));
    return concat_or(concat_or(left, middle), right);
  }

  // The node with [first, last) replaced by the items, when that range lies
  // in one chunk that can take them: a copy of the path to the chunk.
  // Null when the edit does not fit in one chunk.
  static NodePtr spliced(const Node& node, std::size_t first, std::size_t last, const std::vector<T>& items) {
    auto copy = std::make_shared<Node>();
    copy->height = node.height;
    if (node.is_leaf()) {
      const std::size_t size = node.items.size() - (last - first) + items.size();
      if (size == 0 || size > MAX_LEAF) return nullptr;
      copy->items.reserve(size);
      copy->items.insert(copy->items.end(), node.items.begin(), node.items.begin() + static_cast<std::ptrdiff_t>(first));
      copy->items.insert(copy->items.end(), items.begin(), items.end());
      copy->items.insert(copy->items.end(), node.items.begin() + static_cast<std::ptrdiff_t>(last), node.items.end());
      copy->count = size;
      for (const T& item : copy->items) copy->summary.append(S::of(item));
      return copy;
    }
    std::size_t base = 0;
    for (std::size_t k = 0; k < node.children.size(); ++k) {
      const Node& child = *node.children[k];
      const std::size_t child_end = base + child.count;
      // The child holding the range: inserting at a boundary goes into the
      // child on its left, unless it is the first.
      if (first < child_end || (first == child_end && last == first && k + 1 == node.children.size())) {
        if (last > child_end) return nullptr;
        NodePtr replaced = spliced(child, first - base, last - base, items);
        if (!replaced) return nullptr;
        copy->children = node.children;
        copy->children[k] = std::move(replaced);
        copy->count = 0;
        for (const NodePtr& each : copy->children) {
          copy->count += each->count;
          copy->summary.append(each->summary);
        }
        return copy;
      }
      base = child_end;
    }
    return nullptr;
  }

  // A root with one child is replaced by the child.
  static NodePtr trimmed(NodePtr node) {
    while (node && !node->is_leaf() && node->children.size() == 1) node = node->children.front();
    return node;
  }

  static NodePtr build(std::vector<T> items) {
    if (items.empty()) return nullptr;
    std::vector<NodePtr> level;
    const std::size_t leaves = (items.size() + MAX_LEAF - 1) / MAX_LEAF;
    level.reserve(leaves);
    // Evenly filled chunks, so that none is below the minimum.
    std::size_t at = 0;
    for (std::size_t i = 0; i < leaves; ++i) {
      const std::size_t next = items.size() * (i + 1) / leaves;
      level.push_back(make_leaf(std::vector<T>(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(at)),
                                               std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(next)))));
      at = next;
    }
    while (level.size() > 1) {
      const std::size_t groups = (level.size() + MAX_CHILDREN - 1) / MAX_CHILDREN;
      std::vector<NodePtr> up;
      up.reserve(groups);
      std::size_t from = 0;
      for (std::size_t i = 0; i < groups; ++i) {
        const std::size_t next = level.size() * (i + 1) / groups;
        up.push_back(make_branch(std::vector<NodePtr>(level.begin() + static_cast<std::ptrdiff_t>(from),
                                                      level.begin() + static_cast<std::ptrdiff_t>(next))));
        from = next;
      }
      level = std::move(up);
    }
    return level.front();
  }

  // The node with element i replaced: copies the path to it only.
  template <class Change>
  static NodePtr updated(const NodePtr& node, std::size_t i, Change&& change) {
    auto copy = std::make_shared<Node>();
    copy->height = node->height;
    copy->count = node->count;
    if (node->is_leaf()) {
      copy->items = node->items;
      change(copy->items[i]);
      for (const T& item : copy->items) copy->summary.append(S::of(item));
      return copy;
    }
    copy->children = node->children;
    for (NodePtr& child : copy->children) {
      if (i < child->count) {
        child = updated(child, i, change);
        break;
      }
      i -= child->count;
    }
    for (const NodePtr& child : copy->children) copy->summary.append(child->summary);
    return copy;
  }

  // Walks the elements from `from` on, stopping at the first whose
  // accumulated summary satisfies the predicate. Returns true once found.
  template <class Pred>
  static bool find_in(const Node* node, std::size_t base, std::size_t from, S& acc, Pred& reached,
                      std::size_t& found) {
    if (node->is_leaf()) {
      for (std::size_t k = from > base ? from - base : 0; k < node->items.size(); ++k) {
        S next = acc;
        next.append(S::of(node->items[k]));
        if (reached(next)) {
          found = base + k;
          return true;
        }
        acc = std::move(next);
      }
      return false;
    }
    for (const NodePtr& child : node->children) {
      const std::size_t child_end = base + child->count;
      if (child_end > from) {
        if (base >= from) {
          // Wholly after `from`: skipped in one step unless it holds the answer.
          S next = acc;
          next.append(child->summary);
          if (!reached(next)) {
            acc = std::move(next);
            base = child_end;
            continue;
          }
        }
        if (find_in(child.get(), base, from, acc, reached, found)) return true;
      }
      base = child_end;
    }
    return false;
  }

  template <class Visit>
  static void for_each_leaf(const Node* node, Visit&& visit) {
    if (node == nullptr) return;
    if (node->is_leaf()) {
      visit(node->items);
      return;
    }
    for (const NodePtr& child : node->children) for_each_leaf(child.get(), visit);
  }

  static bool check_node(const Node& node, bool is_root) {
    if (node.is_leaf()) {
      if (node.items.size() > MAX_LEAF || node.items.empty()) return false;
      return node.count == node.items.size();
    }
    if (node.children.size() > MAX_CHILDREN || node.children.empty()) return false;
    if (node.children.size() < (is_root ? 2u : 1u)) return false;
    std::size_t count = 0;
    for (const NodePtr& child : node.children) {
      if (child->height + 1 != node.height || !check_node(*child, false)) return false;
      count += child->count;
    }
    return count == node.count;
  }

};

}  // namespace tessary::persist::detail
