#include <optional>

#include "text_layout/pipeline.h"

namespace tessary::text_layout {

namespace {

// The cluster after (run, cluster), skipping empty runs; none after the last
// cluster of the paragraph.
std::optional<LineBreak> position_after(std::span<const std::span<const ShapedCluster>> runs, std::size_t run,
                                        std::size_t cluster) {
  if (cluster + 1 < runs[run].size()) return LineBreak{run, cluster + 1, 0};
  for (std::size_t next = run + 1; next < runs.size(); ++next) {
    if (!runs[next].empty()) return LineBreak{next, 0, 0};
  }
  return std::nullopt;
}

bool is_break_opportunity(std::string_view text, std::uint64_t offset) {
  return offset < text.size() && (text[offset] == ' ' || text[offset] == '\t');
}

}  // namespace

std::vector<LineBreak> break_lines(std::span<const std::span<const ShapedCluster>> runs, std::string_view text,
                                   float width) {
  std::vector<LineBreak> breaks;
  float line_start_x = 0;
  // Whether the current line holds a cluster yet: a line never breaks before
  // its first one, or a cluster wider than the line would leave an empty line
  // behind it on every pass.
  bool line_has_cluster = false;
  // The position after the last space or tab on the current line, with the x
  // the next line would start at. An opportunity past the paragraph's last
  // cluster is kept as "at the end" and makes no line if taken.
  std::optional<LineBreak> opportunity;
  bool opportunity_at_end = false;

  auto break_at_opportunity = [&] {
    if (!opportunity_at_end) breaks.push_back(*opportunity);
    line_start_x = opportunity->x;
    opportunity.reset();
    opportunity_at_end = false;
    line_has_cluster = false;
  };

  for (std::size_t run = 0; run < runs.size(); ++run) {
    for (std::size_t index = 0; index < runs[run].size(); ++index) {
      const ShapedCluster& cluster = runs[run][index];
      const float right = cluster.x + cluster.advance;
      if (is_break_opportunity(text, cluster.offset)) {
        std::optional<LineBreak> next = position_after(runs, run, index);
        opportunity = next.value_or(LineBreak{});
        opportunity->x = right;
        opportunity_at_end = !next.has_value();
        line_has_cluster = true;
        if (right - line_start_x > width) break_at_opportunity();
        continue;
      }
      if (right - line_start_x > width) {
        if (opportunity) {
          // The overflowing cluster moves to the new line with the rest of
          // its word and is not tested again.
          break_at_opportunity();
        } else if (line_has_cluster) {
          breaks.push_back({run, index, cluster.x});
          line_start_x = cluster.x;
        }
      }
      line_has_cluster = true;
    }
  }
  return breaks;
}

}  // namespace tessary::text_layout
