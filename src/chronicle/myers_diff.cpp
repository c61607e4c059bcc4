/*
 * Marks the lines that differ between two ranges of line ids by divide and conquer. A loop over a
 * stack of boxes trims the equal ends of each box, marks what remains when one side is empty, and
 * otherwise splits the box at a point found by searching from both corners. The two search arrays
 * are sized once for the whole region and reused by each split, so smaller boxes must lie inside
 * it. Positions stay absolute throughout, so they index ids and marks without translation.
 */
#include "chronicle/myers_diff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tessary::chronicle {
namespace {

using Index = std::ptrdiff_t;

// The square root is truncated, so it exceeds this floor only from 257 * 257 = 66049 diagonals on.
constexpr Index MIN_COST_BOUND = 256;
// Larger than any position, so the backward search, which prefers the smaller value, does not step
// from a diagonal outside its range.
constexpr Index FAR_BACK = std::numeric_limits<Index>::max();

// Half-open ranges on both sides. They are signed because diagonals, the differences of these
// positions, can be negative.
struct Box {
  Index old_begin;
  Index old_end;
  Index new_begin;
  Index new_end;
};

struct Point {
  Index old_position;
  Index new_position;
};

class BoundedMyers {
 public:
  BoundedMyers(const std::uint32_t* old_ids, const std::uint32_t* new_ids, const Box& whole, ChangeMarks& marks)
      : old_(old_ids), new_(new_ids), marks_(marks) {
    const Index old_size = whole.old_end - whole.old_begin;
    const Index new_size = whole.new_end - whole.new_begin;
    const Index diagonals = old_size + new_size + 3;
    // Diagonal k is old position minus new position; within the whole box it
    // lies in [old_begin - new_end, old_end - new_begin], and each search
    // reads one further on both sides.
    forward_.assign(static_cast<std::size_t>(diagonals), 0);
    backward_.assign(static_cast<std::size_t>(diagonals), 0);
    // Maps the lowest diagonal read to index 0. With old [0, 2) and new [0, 3) the offset is 4, so
    // diagonals -4 to 3 fill the 8 entries.
    diagonal_offset_ = whole.new_end - whole.old_begin + 1;
    // Taken from the whole region, so small boxes split off later keep the same bound.
    cost_bound_ = std::max(MIN_COST_BOUND, static_cast<Index>(std::sqrt(static_cast<double>(diagonals))));
  }

  void run(const Box& whole) {
    std::vector<Box> pending{whole};
    while (!pending.empty()) {
      Box box = pending.back();
      pending.pop_back();
      // Trimmed lines are never marked, which is how they come out as unchanged. Afterwards the
      // first lines differ and so do the last ones, unless a side is empty.
      while (box.old_begin < box.old_end && box.new_begin < box.new_end &&
             old_[box.old_begin] == new_[box.new_begin]) {
        ++box.old_begin;
        ++box.new_begin;
      }
      while (box.old_begin < box.old_end && box.new_begin < box.new_end &&
             old_[box.old_end - 1] == new_[box.new_end - 1]) {
        --box.old_end;
        --box.new_end;
      }
      if (box.old_begin == box.old_end || box.new_begin == box.new_end) {
        mark(box);
        continue;
      }
      const Point at = split(box);
      // A split at a corner would push the same box again and the loop would not end.
      const bool at_a_corner = (at.old_position == box.old_begin && at.new_position == box.new_begin) ||
                               (at.old_position == box.old_end && at.new_position == box.new_end);
      if (at_a_corner || at.old_position < box.old_begin || at.old_position > box.old_end ||
          at.new_position < box.new_begin || at.new_position > box.new_end) {
        // No progress possible through this split: the whole box as one
        // change is still a valid script.
        mark(box);
        continue;
      }
      pending.push_back({at.old_position, box.old_end, at.new_position, box.new_end});
      pending.push_back({box.old_begin, at.old_position, box.new_begin, at.new_position});
    }
  }

 private:
  Index& f(Index diagonal) { return forward_[static_cast<std::size_t>(diagonal + diagonal_offset_)]; }
  Index& b(Index diagonal) { return backward_[static_cast<std::size_t>(diagonal + diagonal_offset_)]; }

  // Searches from both corners at once for a point on a shortest edit path
  // (the middle snake); past the cost bound it settles for the point that
  // got furthest.
  Point split(const Box& box) {
    const Index lowest = box.old_begin - box.new_end;
    const Index highest = box.old_end - box.new_begin;
    const Index forward_middle = box.old_begin - box.new_begin;
    const Index backward_middle = box.old_end - box.new_end;
    // A round visits every second diagonal. When the side lengths differ by an odd number, the
    // forward round lands on the diagonals of the last backward round, so the meeting is tested
    // there; otherwise it is tested in the backward round.
    const bool odd = ((forward_middle - backward_middle) & 1) != 0;
    Index forward_low = forward_middle;
    Index forward_high = forward_middle;
    Index backward_low = backward_middle;
    Index backward_high = backward_middle;
    f(forward_middle) = box.old_begin;
    b(backward_middle) = box.old_end;

    for (Index cost = 1;; ++cost) {
      // The range grows by one diagonal on each side, with -1 planted just outside it to cover
      // values left by an earlier split. At the edge of the box it shrinks by one instead, which
      // keeps the parity right and the indices in bounds.
      if (forward_low > lowest) {
        f(--forward_low - 1) = -1;
      } else {
        ++forward_low;
      }
      if (forward_high < highest) {
        f(++forward_high + 1) = -1;
      } else {
        --forward_high;
      }
      for (Index d = forward_high; d >= forward_low; d -= 2) {
        // A step from d - 1 drops an old line; one from d + 1 keeps x and takes a new line. The
        // result can lie one past the box, which is why run() checks the split point.
        Index x = f(d - 1) >= f(d + 1) ? f(d - 1) + 1 : f(d + 1);
        Index y = x - d;
        while (x < box.old_end && y < box.new_end && old_[x] == new_[y]) {
          ++x;
          ++y;
        }
        f(d) = x;
        if (odd && backward_low <= d && d <= backward_high && b(d) <= x) return {x, y};
      }

      if (backward_low > lowest) {
        b(--backward_low - 1) = FAR_BACK;
      } else {
        ++backward_low;
      }
      if (backward_high < highest) {
        b(++backward_high + 1) = FAR_BACK;
      } else {
        --backward_high;
      }
      for (Index d = backward_high; d >= backward_low; d -= 2) {
        // The mirror of the forward step: the smaller x has come further from the end corner.
        Index x = b(d - 1) < b(d + 1) ? b(d - 1) : b(d + 1) - 1;
        Index y = x - d;
        while (x > box.old_begin && y > box.new_begin && old_[x - 1] == new_[y - 1]) {
          --x;
          --y;
        }
        b(d) = x;
        if (!odd && forward_low <= d && d <= forward_high && x <= f(d)) return {x, y};
      }

      // Tested after both directions have finished the round, so furthest_point() reads values of
      // the same cost from each.
      if (cost >= cost_bound_) {
        return furthest_point(box, forward_low, forward_high, backward_low, backward_high);
      }
    }
  }

  // Progress is measured as x + y, the number of lines passed on both sides together, and y is
  // recovered from that sum at the end.
  Point furthest_point(const Box& box, Index forward_low, Index forward_high, Index backward_low,
                       Index backward_high) {
    Index forward_best = -1;
    Index forward_best_x = -1;
    for (Index d = forward_high; d >= forward_low; d -= 2) {
      Index x = std::min(f(d), box.old_end);
      Index y = x - d;
      // Moves the point back along its own diagonal into the box. With d = 2, new_end = 5 and x =
      // 9, y would be 7, so the point becomes (7, 5).
      if (box.new_end < y) {
        x = box.new_end + d;
        y = box.new_end;
      }
      if (forward_best < x + y) {
        forward_best = x + y;
        forward_best_x = x;
      }
    }
    Index backward_best = FAR_BACK;
    Index backward_best_x = FAR_BACK;
    for (Index d = backward_high; d >= backward_low; d -= 2) {
      Index x = std::max(box.old_begin, b(d));
      Index y = x - d;
      if (y < box.new_begin) {
        x = box.new_begin + d;
        y = box.new_begin;
      }
      if (x + y < backward_best) {
        backward_best = x + y;
        backward_best_x = x;
      }
    }
    // Compares the distance covered from each corner; a tie goes to the backward point. For two
    // sides of [0, 10), a forward sum of 12 beats a backward sum of 9, since 20 - 9 = 11.
    if ((box.old_end + box.new_end) - backward_best < forward_best - (box.old_begin + box.new_begin)) {
      return {forward_best_x, forward_best - forward_best_x};
    }
    return {backward_best_x, backward_best - backward_best_x};
  }

  // Writes nothing but ones, so the entries must be zero beforehand for unchanged lines to read as
  // such.
  void mark(const Box& box) {
    for (Index i = box.old_begin; i < box.old_end; ++i) marks_.old_changed[static_cast<std::size_t>(i)] = 1;
    for (Index j = box.new_begin; j < box.new_end; ++j) marks_.new_changed[static_cast<std::size_t>(j)] = 1;
  }

  const std::uint32_t* old_;
  const std::uint32_t* new_;
  ChangeMarks& marks_;
  std::vector<Index> forward_;
  std::vector<Index> backward_;
  Index diagonal_offset_ = 0;
  Index cost_bound_ = MIN_COST_BOUND;
};

}  // namespace

void myers_diff(const std::uint32_t* old_ids, const std::uint32_t* new_ids, std::size_t old_begin,
                std::size_t old_end, std::size_t new_begin, std::size_t new_end, ChangeMarks& marks) {
  const Box whole{static_cast<Index>(old_begin), static_cast<Index>(old_end), static_cast<Index>(new_begin),
                  static_cast<Index>(new_end)};
  BoundedMyers search(old_ids, new_ids, whole, marks);
  search.run(whole);
}

}  // namespace tessary::chronicle
