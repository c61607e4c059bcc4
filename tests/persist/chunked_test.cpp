/*
 * Checks the chunked sequence against a plain vector that receives the same edits. The element
 * summary depends on order, so a tree that combined its parts in the wrong order would give wrong
 * answers. After each random step the contents, structure and height are compared, and copies set
 * aside along the way are compared again at the end. The remaining tests pin down which elements
 * two copies share and what searches return at the edges.
 */
#include "persist/chunked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace tessary::persist {
namespace {

// A summary that is not commutative: the total and the largest prefix sum
// seen, relative to the start of the elements covered.
struct SumMax {
  // The default value stands for no elements: the sum is 0, and the lowest number marks that there
  // is no prefix yet.
  std::int64_t sum = 0;
  std::int64_t max_prefix = INT64_MIN;
  static SumMax of(int value) { return {value, value}; }
  void append(const SumMax& other) {
    // The prefixes of the right part start after everything on the left, so they are shifted by
    // the sum so far, which must therefore be updated last. For 3, -2, 4 the maximum goes 3, 3, 5
    // and the sum 3, 1, 5. An empty right part is skipped, as adding a negative sum to the lowest
    // number would overflow.
    if (other.max_prefix != INT64_MIN) max_prefix = std::max(max_prefix, sum + other.max_prefix);
    sum += other.sum;
  }
};

using Seq = Chunked<int, SumMax>;

// Folds the half-open range from left to right, one element at a time. An empty range gives the
// default summary.
SumMax model_summary(const std::vector<int>& model, std::size_t first, std::size_t last) {
  SumMax acc;
  for (std::size_t i = first; i < last; ++i) acc.append(SumMax::of(model[i]));
  return acc;
}

void expect_same(const Seq& seq, const std::vector<int>& model, int step) {
  // Sizes are compared first, so the loop below cannot read past the end of the model.
  ASSERT_EQ(seq.size(), model.size()) << "step " << step;
  ASSERT_TRUE(seq.check_structure()) << "step " << step;
  ASSERT_EQ(seq.to_vector(), model) << "step " << step;
  std::size_t i = 0;
  for (int value : seq) ASSERT_EQ(value, model[i++]) << "step " << step;
  // Depth stays logarithmic: no taller than a tree of half-full nodes.
  if (!model.empty()) {
    // For 1000 elements the bound is 2 + 9.97, so a height of 11 passes and 12 fails.
    const double bound = 2 + std::log(static_cast<double>(model.size())) / std::log(2.0);
    ASSERT_LE(static_cast<double>(seq.height()), bound) << "step " << step;
  }
}

TEST(ChunkedTest, RandomEditsMatchAVector) {
  // The fixed seed makes each run produce the same edits, so a step number in a failure leads back
  // to the same case.
  std::mt19937 random(20261217);
  Seq seq;
  std::vector<int> model;
  std::vector<std::pair<Seq, std::vector<int>>> kept;
  for (int step = 0; step < 3000; ++step) {
    const std::size_t n = model.size();
    // The bound itself can come out: index(n) is a valid insertion position, including the end.
    // Where an element is needed, index(n - 1) is used, and n == 0 must be ruled out first because
    // the subtraction would wrap.
    auto index = [&](std::size_t bound) { return static_cast<std::size_t>(random() % (bound + 1)); };
    // Two of the eight values insert, so the sequence tends to grow rather than hover near empty.
    switch (random() % 8) {
      case 0:
      case 1: {  // insert a run
        std::size_t at = index(n);
        // Runs are 0 to 5 long, but up to 399 on each fiftieth step, which makes one insertion
        // span many elements. Empty runs are part of the test.
        std::vector<int> run(random() % (step % 50 == 0 ? 400 : 6));
        // Values from -10 to 10 let the running total fall as well as rise, so the largest prefix
        // is often not the last one.
        for (int& value : run) value = static_cast<int>(random() % 21) - 10;
        seq.insert(at, run);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
        break;
      }
      case 2: {  // erase a range
        std::size_t first = index(n);
        // Clamped to n, so a range near the end gets shorter. It may be empty, and erasing nothing
        // must change nothing.
        std::size_t last = std::min(n, first + random() % (random() % 10 == 0 ? 300 : 5));
        seq.erase(first, last);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(first), model.begin() + static_cast<std::ptrdiff_t>(last));
        break;
      }
      case 3: {  // set and modify
        if (n == 0) break;
        std::size_t at = index(n - 1);
        int value = static_cast<int>(random() % 100);
        if (random() % 2) {
          seq.set(at, value);
          model[at] = value;
        } else {
          seq.modify(at, [](int& slot) { slot += 1; });
          model[at] += 1;
        }
        break;
      }
      case 4: {  // replace a range by a slice of itself
        std::size_t first = index(n);
        std::size_t last = std::min(n, first + random() % 40);
        std::size_t from = index(n);
        std::size_t to = std::min(n, from + random() % 60);
        // Source and target may overlap, so the slice and the model's copy of it are both taken
        // before anything is replaced.
        Seq piece = seq.slice(from, to);
        std::vector<int> model_piece(model.begin() + static_cast<std::ptrdiff_t>(from),
                                     model.begin() + static_cast<std::ptrdiff_t>(to));
        ASSERT_TRUE(piece.check_structure());
        seq.replace(first, last, piece);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(first), model.begin() + static_cast<std::ptrdiff_t>(last));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(first), model_piece.begin(), model_piece.end());
        break;
      }
      case 5: {  // summaries and searches
        std::size_t i = index(n);
        SumMax before = seq.summary_before(i);
        SumMax expected = model_summary(model, 0, i);
        ASSERT_EQ(before.sum, expected.sum);
        ASSERT_EQ(before.max_prefix, expected.max_prefix);
        std::size_t from = index(n);
        std::int64_t threshold = static_cast<std::int64_t>(random() % 30);
        // The predicate sees the summary of the elements from the start index up to a candidate.
        // The largest prefix never falls as elements are added, so once the predicate holds it
        // keeps holding, which a search by whole chunks needs.
        std::size_t found = seq.find_first([threshold](const SumMax& s) { return s.max_prefix >= threshold; }, from);
        // The size is the answer for not found. The model recomputes each range from scratch,
        // which is slow but independent of the tree.
        std::size_t want = n;
        for (std::size_t k = from; k < n; ++k) {
          if (model_summary(model, from, k + 1).max_prefix >= threshold) {
            want = k;
            break;
          }
        }
        ASSERT_EQ(found, want) << "step " << step;
        break;
      }
      case 6: {  // a copy kept aside never changes
        if (kept.size() < 20) kept.emplace_back(seq, model);
        break;
      }
      case 7: {
        if (n == 0) break;
        std::size_t at = index(n - 1);
        ASSERT_EQ(seq[at], model[at]);
        ASSERT_EQ(*(seq.begin() + static_cast<std::ptrdiff_t>(at)), model[at]);
        ASSERT_EQ(seq.back(), model.back());
        break;
      }
    }
    expect_same(seq, model, step);
  }
  // Every kept copy has lived through the later edits, so an edit that wrote into a shared chunk
  // would show up here.
  for (const auto& [copy, copy_model] : kept) expect_same(copy, copy_model, -1);
}

TEST(ChunkedTest, CopiesShareAndEditsCopyOnlyTouchedChunks) {
  std::vector<int> values(100000);
  std::iota(values.begin(), values.end(), 0);
  Seq seq(values);
  Seq copy = seq;
  EXPECT_TRUE(copy.shares_root_with(seq));
  // Each value equals its index, so the old and the new content at 50000 are easy to tell apart.
  seq.set(50000, -1);
  EXPECT_EQ(copy[50000], 50000);
  EXPECT_EQ(seq[50000], -1);
  EXPECT_FALSE(copy == seq);
  // The chunks far from the edit are the same objects in both.
  EXPECT_EQ(&copy[10], &seq[10]);
  // Comparing addresses rather than values proves that the storage is shared and not merely equal.
  EXPECT_EQ(&copy[99990], &seq[99990]);
  seq.insert(10, std::vector<int>{7, 7});
  // Two elements went in at 10, so the object at 99990 in the copy now sits at 99992 in the edited
  // sequence, still without being copied.
  EXPECT_EQ(&copy[99990], &seq[99992]);
}

TEST(ChunkedTest, SearchesAndEmptySequences) {
  Seq empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.begin(), empty.end());
  // Even a predicate that always holds finds nothing here, and the result is the size, 0.
  EXPECT_EQ(empty.find_first([](const SumMax&) { return true; }), 0u);
  EXPECT_EQ(empty.summary().sum, 0);
  EXPECT_EQ(empty.slice(0, 5).size(), 0u);
  Seq ones(std::vector<int>(1000, 1));
  // The first index where the running total reaches 500.
  EXPECT_EQ(ones.find_first([](const SumMax& s) { return s.sum >= 500; }), 499u);
  // The total starts afresh at index 600. Exactly 400 ones remain, so it reaches 400 at the last
  // index, 999, while the 500 on the next line is never reached and gives the size.
  EXPECT_EQ(ones.find_first([](const SumMax& s) { return s.sum >= 400; }, 600), 999u);
  EXPECT_EQ(ones.find_first([](const SumMax& s) { return s.sum >= 500; }, 600), 1000u);
  EXPECT_EQ(ones.find_first([](const SumMax& s) { return s.sum >= 5000; }), 1000u);
  EXPECT_THROW((void)ones.at(1000), std::out_of_range);
  // A standard algorithm run over the iterators. With a predicate that is always false, the
  // partition point is the beginning.
  auto found = std::partition_point(ones.begin(), ones.end(), [](int) { return false; });
  EXPECT_EQ(found, ones.begin());
}

}  // namespace
}  // namespace tessary::persist
