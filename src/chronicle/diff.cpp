/*
 * Finds text that a newer version deleted and that its lines no longer hold. diff_deleted_lines
 * turns the removed lines of a diff into groups without blank lines. extract_lost_passages takes
 * such groups as joined hunks, cuts them again at each line the newer text still has, and merges
 * the remaining runs into the caller's index. Line ends are stripped on both paths, so a line that
 * only changed from CRLF to LF still counts as surviving.
 */
#include "chronicle/diff.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "chronicle/line_diff.h"
#include "core/utf8.h"

namespace tessary::chronicle {
namespace {

// The line feed must go first, or the "\r" before it would not be at the end. One "\r" at most is
// removed: "abc\r\r\n" gives "abc\r".
std::string_view strip_terminator(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// A passage's identity in the index.
struct PassageKey {
  std::string_view path;
  std::string_view text;
  bool operator==(const PassageKey&) const = default;
};

struct PassageKeyHash {
  std::size_t operator()(const PassageKey& key) const {
    const std::size_t path_hash = std::hash<std::string_view>{}(key.path);
    // Mixing the path's hash before the XOR keeps the two fields apart; a plain XOR would give 0
    // whenever path and text are equal.
    return std::hash<std::string_view>{}(key.text) ^ (path_hash + 0x9e3779b97f4a7c15ULL + (path_hash << 6));
  }
};

struct Candidate {
  // Points into the caller's hunk, which must outlive the candidate.
  const std::string* path;
  std::string text;
};

// Cuts each hunk at its surviving lines: of the lines A, B, C with B surviving, A and C become
// separate candidates.
std::vector<Candidate> candidate_runs(const std::vector<DeletedHunk>& hunks, const LineSet& surviving) {
  std::vector<Candidate> candidates;
  for (const DeletedHunk& hunk : hunks) {
    std::string run;
    // A flag rather than a test for an empty `run`, so that an empty first line would still open a
    // run.
    bool run_open = false;
    auto close_run = [&] {
      if (run_open) candidates.push_back(Candidate{&hunk.path, std::move(run)});
      // A moved-from string has unspecified content, so it is cleared before reuse.
      run.clear();
      run_open = false;
    };
    std::string_view rest = hunk.text;
    for (;;) {
      const std::size_t end = rest.find('\n');
      const std::string_view piece = rest.substr(0, end);
      if (surviving.contains(piece)) {
        close_run();
      } else {
        if (run_open) run += '\n';
        run += piece;
        run_open = true;
      }
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    close_run();
  }
  return candidates;
}

}  // namespace

bool is_blank_line(std::string_view line) {
  for (std::size_t position = 0; position < line.size();) {
    const utf8::Decoded decoded = utf8::next(line, position);
    // The property reaches beyond ASCII: a line of only U+00A0 or U+3000 is blank too.
    if (!decoded.valid || !u_hasBinaryProperty(static_cast<UChar32>(decoded.code_point), UCHAR_WHITE_SPACE)) {
      return false;
    }
    position += decoded.length;
  }
  return true;
}

std::vector<std::string_view> split_lines_keeping_ends(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line feed stays with its line: "a\nb" gives "a\n" and "b", and "a\n" gives one line.
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

std::vector<std::vector<std::string>> diff_deleted_lines(std::string_view old_text, std::string_view new_text) {
  const std::vector<std::string_view> old_lines = split_lines_keeping_ends(old_text);
  const std::vector<std::string_view> new_lines = split_lines_keeping_ends(new_text);
  std::vector<std::vector<std::string>> groups;
  for (const LineHunk& hunk : histogram_diff(old_lines, new_lines)) {
    std::vector<std::string> group;
    // A hunk that only adds lines has an old_count of 0 and yields no group.
    for (std::size_t i = hunk.old_start; i < hunk.old_start + hunk.old_count; ++i) {
      const std::string_view line = strip_terminator(old_lines[i]);
      if (is_blank_line(line)) {
        // Lines x, blank, y give the groups [x] and [y]; a second blank line in a row finds the
        // group empty and adds nothing.
        if (!group.empty()) groups.push_back(std::move(group));
        group.clear();
        continue;
      }
      group.emplace_back(line);
    }
    // Closing here keeps a group from running on into the next hunk.
    if (!group.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

LineSet collect_line_set(std::string_view text) {
  LineSet lines;
  for (std::string_view line : split_lines_keeping_ends(text)) {
    // A carriage return goes only with the line feed after it; a lone one at
    // the very end is part of the line.
    if (line.ends_with('\n')) line = strip_terminator(line);
    lines.emplace(line);
  }
  return lines;
}

std::vector<LostPassage> extract_lost_passages(std::vector<LostPassage>& index, const std::vector<DeletedHunk>& hunks,
                                               std::string_view newer_text, std::string_view rev,
                                               std::chrono::system_clock::time_point at) {
  const LineSet surviving = collect_line_set(newer_text);
  std::vector<Candidate> candidates = candidate_runs(hunks, surviving);
  if (candidates.empty()) return {};

  // Taking the candidates one by one, each removes its equal from the index
  // and goes to the end. So an entry equal to any candidate leaves, and of
  // equal candidates only the last stays. One pass over the index does that,
  // however large the index and however many the candidates.
  std::unordered_map<PassageKey, std::size_t, PassageKeyHash> last_of_key;
  // The keys are views into the strings of `candidates`, which must not move or change while the
  // map is in use.
  last_of_key.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // A later equal candidate overwrites the position: A, B, A leaves A at 2 and B at 1.
    last_of_key[PassageKey{*candidates[i].path, candidates[i].text}] = i;
  }
  std::erase_if(index, [&](const LostPassage& entry) {
    return last_of_key.contains(PassageKey{entry.path, entry.text});
  });

  std::vector<LostPassage> found;
  found.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // Copies the text, since moving it out would break the map's keys.
    LostPassage passage{candidates[i].text, std::string(rev), *candidates[i].path, at};
    // For A, B, A the index gains B then A, while the returned list keeps all three.
    if (last_of_key.at(PassageKey{*candidates[i].path, candidates[i].text}) == i) index.push_back(passage);
    found.push_back(std::move(passage));
  }
  return found;
}

}  // namespace tessary::chronicle
