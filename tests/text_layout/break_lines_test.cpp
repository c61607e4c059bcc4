#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text_layout/pipeline.h"

namespace tessary::text_layout {
namespace {

// A paragraph written as runs of clusters, each cluster given by its text and
// its width: {"ab", " ", "e\xCC\x81"} is three clusters. The x of every
// cluster is the running sum of the widths over all runs.
struct ClusterSpec {
  std::string text;
  float width = 10;
};

class Paragraph {
 public:
  explicit Paragraph(const std::vector<std::vector<ClusterSpec>>& runs) {
    float x = 0;
    for (const auto& run : runs) {
      std::vector<ShapedCluster>& clusters = storage_.emplace_back();
      for (const ClusterSpec& spec : run) {
        clusters.push_back({text_.size(), x, spec.width});
        text_ += spec.text;
        x += spec.width;
      }
    }
    for (const auto& clusters : storage_) runs_.emplace_back(clusters);
  }

  std::vector<LineBreak> breaks(float width) const { return break_lines(runs_, text_, width); }

 private:
  std::string text_;
  std::vector<std::vector<ShapedCluster>> storage_;
  std::vector<std::span<const ShapedCluster>> runs_;
};

// One cluster per byte of a plain ASCII text, 10 px each.
std::vector<ClusterSpec> clusters_of(std::string_view text) {
  std::vector<ClusterSpec> clusters;
  for (char c : text) clusters.push_back({std::string(1, c)});
  return clusters;
}

TEST(BreakLines, Cases) {
  const ClusterSpec wide{"W", 100};
  const ClusterSpec e_acute{"e\xCC\x81", 20};  // two glyphs, one cluster
  struct Case {
    const char* name;
    std::vector<std::vector<ClusterSpec>> runs;
    float width;
    std::vector<LineBreak> expected;
  } cases[] = {
      {"text that fits", {clusters_of("ab cd")}, 50, {}},
      {"empty paragraph", {}, 50, {}},
      {"empty runs", {{}, {}}, 0, {}},
      {"after the space when the second word overflows", {clusters_of("ab cd")}, 45, {{0, 3, 30}}},
      {"a tab is an opportunity too", {clusters_of("ab\tcd")}, 45, {{0, 3, 30}}},
      {"a space that overflows breaks right after itself", {clusters_of("abc def")}, 35, {{0, 4, 40}}},
      {"a long word breaks wherever the rest overflows", {clusters_of("abcdefgh")}, 30,
       {{0, 3, 30}, {0, 6, 60}}},
      {"break then a forced break in the next word", {clusters_of("a verylongword")}, 50,
       {{0, 2, 20}, {0, 7, 70}, {0, 12, 120}}},
      {"opportunity at the end of a run", {clusters_of("ab "), clusters_of("cd")}, 35, {{1, 0, 30}}},
      {"opportunity skips an empty run", {clusters_of("ab "), {}, clusters_of("cd")}, 35, {{2, 0, 30}}},
      {"a combining sequence is never split", {{{"a"}, {"b"}, e_acute}}, 35, {{0, 2, 20}}},
      {"a combining sequence that fits stays whole", {{{"a"}, e_acute, {"b"}}}, 35, {{0, 2, 30}}},
      // A line narrower than any cluster: each cluster sits alone on its line,
      // no line is empty.
      {"zero width", {clusters_of("ab")}, 0, {{0, 1, 10}}},
      {"negative width", {clusters_of("abc")}, -5, {{0, 1, 10}, {0, 2, 20}}},
      {"zero width with a space", {clusters_of("a b")}, 0, {{0, 2, 20}}},
      {"a wide first cluster sits alone", {{wide, {"a"}, {"b"}}}, 30, {{0, 1, 100}}},
      {"a wide cluster after others", {{{"a"}, {"b"}, wide, {"c"}}}, 30, {{0, 2, 20}, {0, 3, 120}}},
      {"a wide first cluster of a later run", {clusters_of("a"), {wide}}, 30, {{1, 0, 10}}},
      // A trailing space past the width would break at the paragraph's end,
      // which would add an empty line.
      {"an overflowing trailing space makes no line", {clusters_of("abc ")}, 35, {}},
      {"an overflowing trailing space in the last run", {clusters_of("ab"), clusters_of(" "), {}}, 25, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Paragraph(c.runs).breaks(c.width), c.expected) << c.name;
  }
}

TEST(BreakLines, BytesPastTheTextAreNoOpportunity) {
  // Clusters that claim offsets past the text (a layout of another text) are
  // ordinary clusters.
  const std::vector<ShapedCluster> clusters{{0, 0, 10}, {7, 10, 10}, {8, 20, 10}};
  const std::vector<std::span<const ShapedCluster>> runs{clusters};
  EXPECT_EQ(break_lines(runs, "x", 25), (std::vector<LineBreak>{{0, 2, 20}}));
}

// Random paragraphs of words, spaces and wide clusters at random widths: the
// breaks move forward, name real clusters, and every line holds at least one
// cluster.
TEST(BreakLines, EveryLineHoldsAClusterProperty) {
  std::mt19937 random(17);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::vector<ClusterSpec>> runs(1 + random() % 4);
    for (auto& run : runs) {
      std::size_t count = random() % 8;
      for (std::size_t i = 0; i < count; ++i) {
        std::string text = random() % 4 == 0 ? " " : "x";
        run.push_back({text, static_cast<float>(random() % 60)});
      }
    }
    const float width = static_cast<float>(static_cast<int>(random() % 120) - 10);
    std::vector<LineBreak> breaks = Paragraph(runs).breaks(width);

    std::vector<std::pair<std::size_t, std::size_t>> positions;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      for (std::size_t i = 0; i < runs[r].size(); ++i) positions.emplace_back(r, i);
    }
    std::size_t previous = 0;  // index into positions of the current line's first cluster
    for (const LineBreak& line_break : breaks) {
      ASSERT_LT(line_break.run, runs.size());
      ASSERT_LT(line_break.cluster, runs[line_break.run].size());
      auto at = std::find(positions.begin(), positions.end(),
                          std::pair<std::size_t, std::size_t>(line_break.run, line_break.cluster));
      std::size_t index = static_cast<std::size_t>(at - positions.begin());
      ASSERT_GT(index, previous) << "round " << round;
      previous = index;
    }
  }
}

}  // namespace
}  // namespace tessary::text_layout
