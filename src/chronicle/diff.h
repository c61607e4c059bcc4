#pragma once
// Lost passages: runs of lines that a newer revision of a manuscript deleted
// and that occur nowhere in that revision, in any document. The deleted lines
// of each document come from a histogram line diff; each is then tested
// against every line of the newer manuscript, so a paragraph that moved
// within a document or to another one is never taken for lost.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessary::chronicle {

// A deleted passage that no later version contains.
struct LostPassage {
  // Its lines joined with "\n", no line feed at the end; never empty, and no
  // line of it is blank.
  std::string text;
  // The revision that lost it (40 hexadecimal digits).
  std::string rev;
  // The entry name of the document it was deleted from.
  std::string path;
  // When it was lost.
  std::chrono::system_clock::time_point at;
  bool operator==(const LostPassage&) const = default;
};

// One group of deleted lines of one document.
struct DeletedHunk {
  std::string path;
  // The group's lines joined with "\n"; never empty, no line of it blank.
  std::string text;
  bool operator==(const DeletedHunk&) const = default;
};

// A hash that also takes a std::string_view, so that lookups build no string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using LineSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// Empty, or only White_Space characters. Text that is not valid UTF-8 is
// not blank.
bool is_blank_line(std::string_view line);

// The texts cut after every "\n", each line keeping its terminator; a last
// line without one is a line too. An empty text has no lines.
std::vector<std::string_view> split_lines_keeping_ends(std::string_view text);

// The removed lines of each hunk of the histogram diff of two texts, without
// their "\n" and then one "\r", cut into groups at blank lines; empty groups
// are left out. Groups come in hunk order.
std::vector<std::vector<std::string>> diff_deleted_lines(std::string_view old_text, std::string_view new_text);

// The lines of a text, each without its "\n" and, only when it had one, a
// "\r" before it. A line feed at the very end starts no extra empty line.
LineSet collect_line_set(std::string_view text);

// Finds the runs of each hunk's lines that do not occur in `newer_text`,
// appends them to `index` as passages lost by `rev` at `at` (an older entry
// with the same path and text leaves the index first), and returns them in
// order.
std::vector<LostPassage> extract_lost_passages(std::vector<LostPassage>& index, const std::vector<DeletedHunk>& hunks,
                                               std::string_view newer_text, std::string_view rev,
                                               std::chrono::system_clock::time_point at);

}  // namespace tessary::chronicle
