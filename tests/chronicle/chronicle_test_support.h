#pragma once
// Helpers shared by the history tests: texts given by their lines, a
// manuscript of documents turned into hunks and newer texts the way the
// repository does it, and the corpus cut at its chapters.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chronicle/diff.h"

namespace tessary::chronicle::testing {

// Each line followed by a line feed.
inline std::string lines_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

using Documents = std::map<std::string, std::string>;

// What the repository's manuscript text of a revision is: every document's
// text followed by a line feed, in name order.
inline std::string manuscript_text(const Documents& documents) {
  std::string text;
  for (const auto& [name, body] : documents) text += body + "\n";
  return text;
}

// The deleted hunks between two document sets, as the repository makes
// them: every path that differs, a missing document read as empty.
inline std::vector<DeletedHunk> hunks_between(const Documents& older, const Documents& newer) {
  std::map<std::string, std::pair<std::string, std::string>> paths;
  for (const auto& [name, body] : older) paths[name].first = body;
  for (const auto& [name, body] : newer) paths[name].second = body;
  std::vector<DeletedHunk> hunks;
  for (const auto& [name, texts] : paths) {
    if (texts.first == texts.second) continue;
    for (const std::vector<std::string>& group : diff_deleted_lines(texts.first, texts.second)) {
      std::string joined;
      for (std::size_t i = 0; i < group.size(); ++i) joined += (i ? "\n" : "") + group[i];
      hunks.push_back(DeletedHunk{name, joined});
    }
  }
  return hunks;
}

// The corpus cut before each "## " chapter heading into 40 documents named
// "chapter-NN.md" (the title before the first chapter goes with it).
Documents corpus_chapters();

// The paragraphs of a text (runs of lines between blank lines), and the text
// made of them again with one blank line between.
std::vector<std::string> paragraphs_of(std::string_view text);
std::string join_paragraphs(const std::vector<std::string>& paragraphs);

}  // namespace tessary::chronicle::testing

namespace tessary::chronicle::testing {

struct CommandResult {
  int exit_code = -1;
  std::string output;
};

// Runs `git` with the arguments (each quoted for the shell) in `folder`, with
// HOME set to `home` and the system configuration ignored, so that no
// setting of the machine's user changes what git does. Standard error is
// kept apart unless `with_errors`.
CommandResult run_git(const std::string& folder, const std::string& home, const std::vector<std::string>& arguments,
                      bool with_errors = false);

std::string shell_quote(std::string_view text);

}  // namespace tessary::chronicle::testing
