/*
 * Cuts the generated corpus into chapter documents, splits texts into paragraphs and joins them
 * again, and runs git through the shell. A paragraph carries the line feed of its last line, and
 * joining relies on this to make a blank line with one more line feed. The folder, the home and
 * the git arguments are quoted before they enter the command string.
 */
#include "chronicle_test_support.h"

#include <sys/wait.h>

#include <cstdio>

#include "corpus/corpus.h"

namespace tessary::chronicle::testing {

Documents corpus_chapters() {
  const std::string novel = corpus::generate_novel();
  Documents documents;
  std::size_t start = 0;
  int number = 0;
  for (;;) {
    // Starting one past the current heading finds the following one. In "# T\n\n## A\nx\n## B" the
    // first heading is at 5, the match at 11, and the next document starts at 12.
    std::size_t next = novel.find("\n## ", novel.find("## ", start) + 1);
    const std::size_t end = next == std::string::npos ? novel.size() : next + 1;
    char name[32];
    std::snprintf(name, sizeof name, "chapter-%02d.md", ++number);
    documents[name] = novel.substr(start, end - start);
    if (next == std::string::npos) break;
    start = end;
  }
  return documents;
}

std::vector<std::string> paragraphs_of(std::string_view text) {
  std::vector<std::string> paragraphs;
  std::string current;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(position, end - position);
    position = end + 1;
    if (line.empty()) {
      if (!current.empty()) paragraphs.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before the next paragraph is
      // gathered.
      current.clear();
      continue;
    }
    current += std::string(line) + "\n";
  }
  if (!current.empty()) paragraphs.push_back(std::move(current));
  return paragraphs;
}

std::string join_paragraphs(const std::vector<std::string>& paragraphs) {
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) text += (i ? "\n" : "") + paragraphs[i];
  return text;
}

}  // namespace tessary::chronicle::testing

namespace tessary::chronicle::testing {

std::string shell_quote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandResult run_git(const std::string& folder, const std::string& home, const std::vector<std::string>& arguments,
                      bool with_errors) {
  std::string command = "cd " + shell_quote(folder) + " && HOME=" + shell_quote(home) +
                        " GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t GIT_COMMITTER_NAME=t"
                        " GIT_COMMITTER_EMAIL=t@t git";
  for (const std::string& argument : arguments) command += " " + shell_quote(argument);
  command += with_errors ? " 2>&1" : " 2>/dev/null";
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, read);
  const int status = ::pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1, as does a failed popen.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace tessary::chronicle::testing
