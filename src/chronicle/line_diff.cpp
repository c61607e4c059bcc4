#include "chronicle/line_diff.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "chronicle/myers_diff.h"

namespace tessary::chronicle {
namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

struct Region {
  std::size_t old_begin;
  std::size_t old_end;
  std::size_t new_begin;
  std::size_t new_end;
};

// The longest common run found so far in one region, ends inclusive.
struct CommonRun {
  std::size_t old_first = 0;
  std::size_t old_last = 0;
  std::size_t new_first = 0;
  std::size_t new_last = 0;
};

class HistogramDiff {
 public:
  HistogramDiff(const std::vector<std::uint32_t>& old_ids, const std::vector<std::uint32_t>& new_ids,
                std::uint32_t distinct_lines)
      : old_(old_ids),
        new_(new_ids),
        marks_{std::vector<char>(old_ids.size(), 0), std::vector<char>(new_ids.size(), 0)},
        occurrences_(distinct_lines, 0),
        first_occurrence_(distinct_lines, NONE),
        next_occurrence_(old_ids.size(), NONE) {}

  ChangeMarks run() {
    // Regions wait on an explicit stack: the recursion of the algorithm can
    // be as deep as the input is long.
    std::vector<Region> pending{{0, old_.size(), 0, new_.size()}};
    while (!pending.empty()) {
      const Region region = pending.back();
      pending.pop_back();
      split(region, pending);
    }
    return std::move(marks_);
  }

 private:
  void split(const Region& region, std::vector<Region>& pending) {
    if (region.old_begin == region.old_end || region.new_begin == region.new_end) {
      mark_all(region);
      return;
    }
    index_old_region(region);
    bool has_common = false;
    bool found = false;
    CommonRun best;
    std::uint32_t best_rarity = HISTOGRAM_MAX_OCCURRENCES + 1;
    for (std::size_t position = region.new_begin; position < region.new_end;) {
      position = try_runs_at(region, position, best, best_rarity, has_common, found);
    }
    clear_old_region(region);

    if (!found) {
      if (has_common) {
        // Every shared line is too common to anchor on.
        myers_diff(old_.data(), new_.data(), region.old_begin, region.old_end, region.new_begin, region.new_end,
                   marks_);
      } else {
        mark_all(region);
      }
      return;
    }
    pending.push_back({best.old_last + 1, region.old_end, best.new_last + 1, region.new_end});
    pending.push_back({region.old_begin, best.old_first, region.new_begin, best.new_first});
  }

  // Every occurrence in the older region of the newer line at `position`
  // is extended to the longest common run around it; the run is kept when it
  // is longer than the best one or its rarest line is rarer. Returns the next
  // newer position worth trying.
  std::size_t try_runs_at(const Region& region, std::size_t position, CommonRun& best, std::uint32_t& best_rarity,
                          bool& has_common, bool& found) const {
    std::size_t next_position = position + 1;
    const std::uint32_t id = new_[position];
    const std::uint32_t count = occurrences_[id];
    if (count == 0) return next_position;
    has_common = true;
    if (count > best_rarity) return next_position;
    std::size_t old_first = first_occurrence_[id];
    for (;;) {
      const std::size_t following = next_occurrence_[old_first];
      std::size_t new_first = position;
      std::size_t old_last = old_first;
      std::size_t new_last = position;
      std::uint32_t rarity = count;
      while (old_first > region.old_begin && new_first > region.new_begin &&
             old_[old_first - 1] == new_[new_first - 1]) {
        --old_first;
        --new_first;
        if (rarity > 1) rarity = std::min(rarity, occurrences_[old_[old_first]]);
      }
      while (old_last + 1 < region.old_end && new_last + 1 < region.new_end &&
             old_[old_last + 1] == new_[new_last + 1]) {
        ++old_last;
        ++new_last;
        if (rarity > 1) rarity = std::min(rarity, occurrences_[old_[old_last]]);
      }
      if (next_position <= new_last) next_position = new_last + 1;
      if (!found || best.old_last - best.old_first < old_last - old_first || rarity < best_rarity) {
        best = CommonRun{old_first, old_last, new_first, new_last};
        best_rarity = rarity;
        found = true;
      }
      // The next occurrence that lies past the run just tried.
      std::size_t candidate = following;
      while (candidate != NONE && candidate <= old_last) candidate = next_occurrence_[candidate];
      if (candidate == NONE) break;
      old_first = candidate;
    }
    return next_position;
  }

  void index_old_region(const Region& region) {
    for (std::size_t i = region.old_end; i-- > region.old_begin;) {
      const std::uint32_t id = old_[i];
      next_occurrence_[i] = first_occurrence_[id];
      first_occurrence_[id] = i;
      ++occurrences_[id];
    }
  }

  void clear_old_region(const Region& region) {
    for (std::size_t i = region.old_begin; i < region.old_end; ++i) {
      occurrences_[old_[i]] = 0;
      first_occurrence_[old_[i]] = NONE;
    }
  }

  void mark_all(const Region& region) {
    std::fill(marks_.old_changed.begin() + static_cast<std::ptrdiff_t>(region.old_begin),
              marks_.old_changed.begin() + static_cast<std::ptrdiff_t>(region.old_end), 1);
    std::fill(marks_.new_changed.begin() + static_cast<std::ptrdiff_t>(region.new_begin),
              marks_.new_changed.begin() + static_cast<std::ptrdiff_t>(region.new_end), 1);
  }

  const std::vector<std::uint32_t>& old_;
  const std::vector<std::uint32_t>& new_;
  ChangeMarks marks_;
  // Per line id, for the older region being split: how often it occurs there
  // and where first; per older position, where the same line occurs next.
  std::vector<std::uint32_t> occurrences_;
  std::vector<std::size_t> first_occurrence_;
  std::vector<std::size_t> next_occurrence_;
};

// Pairs the unchanged lines of both sides in order; what lies between two
// pairs is one hunk.
std::vector<LineHunk> hunks_from_marks(const ChangeMarks& marks) {
  std::vector<LineHunk> hunks;
  const std::size_t old_size = marks.old_changed.size();
  const std::size_t new_size = marks.new_changed.size();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < old_size || j < new_size) {
    if (i < old_size && j < new_size && !marks.old_changed[i] && !marks.new_changed[j]) {
      ++i;
      ++j;
      continue;
    }
    const std::size_t old_start = i;
    const std::size_t new_start = j;
    while (i < old_size && marks.old_changed[i]) ++i;
    while (j < new_size && marks.new_changed[j]) ++j;
    if (i == old_start && j == new_start) {
      // Unchanged lines left on one side only: the marks are uneven, which
      // the algorithms never produce. The rest is still a valid change.
      i = old_size;
      j = new_size;
    }
    hunks.push_back(LineHunk{old_start, i - old_start, new_start, j - new_start});
  }
  return hunks;
}

}  // namespace

std::vector<LineHunk> histogram_diff_ids(const std::vector<std::uint32_t>& old_ids,
                                         const std::vector<std::uint32_t>& new_ids, std::uint32_t distinct_lines) {
  return hunks_from_marks(HistogramDiff(old_ids, new_ids, distinct_lines).run());
}

std::vector<LineHunk> histogram_diff(const std::vector<std::string_view>& old_lines,
                                     const std::vector<std::string_view>& new_lines) {
  std::unordered_map<std::string_view, std::uint32_t> ids;
  ids.reserve(old_lines.size() + new_lines.size());
  auto intern = [&ids](const std::vector<std::string_view>& lines) {
    std::vector<std::uint32_t> result;
    result.reserve(lines.size());
    for (std::string_view line : lines) {
      result.push_back(ids.try_emplace(line, static_cast<std::uint32_t>(ids.size())).first->second);
    }
    return result;
  };
  const std::vector<std::uint32_t> old_ids = intern(old_lines);
  const std::vector<std::uint32_t> new_ids = intern(new_lines);
  return histogram_diff_ids(old_ids, new_ids, static_cast<std::uint32_t>(ids.size()));
}

}  // namespace tessary::chronicle
