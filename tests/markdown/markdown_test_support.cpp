/*
 * Loads the CommonMark example files from the fixtures and gives the tests ways to print and build
 * parsed documents. The loader walks each file line by line with two flags, one for being inside
 * an example and one for being in its Markdown half. The dump and the builders keep no state and
 * work only on their arguments.
 */
#include "markdown/markdown_test_support.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace tessary::testing {

using namespace document;

std::vector<MarkdownExample> load_commonmark_examples() {
  std::vector<MarkdownExample> examples;
  const std::string fence(32, '`');
  for (const char* name : {"spec.txt", "extensions.txt", "regression.txt"}) {
    std::ifstream file(std::string(TESSARY_TESTDATA_DIR) + "/commonmark/" + name);
    std::string line;
    bool inside = false, in_markdown = false;
    // Numbering restarts with each file, and an example gets its number when its closing fence is
    // reached.
    int number = 0;
    std::string markdown;
    while (std::getline(file, line)) {
      if (!inside) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (line.rfind(fence + " example", 0) == 0) {
          inside = true;
          in_markdown = true;
          markdown.clear();
        }
        continue;
      }
      if (line == fence) {
        inside = false;
        examples.push_back({name, ++number, markdown});
        continue;
      }
      // The first line holding only a dot ends the Markdown half; what follows up to the closing
      // fence is skipped.
      if (in_markdown && line == ".") {
        in_markdown = false;
        continue;
      }
      if (!in_markdown) continue;
      // The files show a tab as an arrow.
      std::size_t arrow;
      while ((arrow = line.find("\xE2\x86\x92")) != std::string::npos) line.replace(arrow, 3, "\t");
      markdown += line;
      // getline removes the line end, so it is put back; the Markdown of an example thus ends with
      // a newline unless it is empty.
      markdown += '\n';
    }
  }
  return examples;
}

std::string describe(const ParsedDocument& document) {
  std::string out;
  // The debug format escapes line breaks and control characters, so a text of several lines still
  // prints on one.
  if (document.front_matter) out += fmt::format("front matter {:?}\n", *document.front_matter);
  out += fmt::format("text {:?}\n", document.text);
  for (const Block& block : document.blocks) {
    out += fmt::format("  {} depth {}{}{}\n", debug_form(block.kind), block.depth,
                       block.continuation ? " continuation" : "", block.space_after ? " space_after" : "");
  }
  for (const InlineSpan& span : document.spans) {
    std::string flags;
    if (span.style.bold) flags += 'b';
    if (span.style.italic) flags += 'i';
    if (span.style.code) flags += 'c';
    if (span.style.strikethrough) flags += 's';
    if (span.style.highlight) flags += 'h';
    out += fmt::format("  span [{}, {}) {}\n", span.start, span.end, flags);
  }
  for (const Annotation& annotation : document.annotations) {
    if (auto* link = std::get_if<LinkData>(&annotation.kind)) {
      out += fmt::format("  link [{}, {}) {:?} {:?}\n", annotation.start, annotation.end, link->url, link->title);
    } else if (auto* image = std::get_if<ImageData>(&annotation.kind)) {
      out += fmt::format("  image [{}, {}) {:?} {:?}\n", annotation.start, annotation.end, image->url, image->title);
    } else if (auto* table = std::get_if<TableData>(&annotation.kind)) {
      out += fmt::format("  table [{}, {}) {} columns\n", annotation.start, annotation.end, table->alignments.size());
    }
  }
  return out;
}

// Expects one block per line, which the caller must ensure because nothing is checked here. The
// lines "ab" and "c" give the text "ab\nc" and a single plain span [0, 4), with no line break at
// the end.
ParsedDocument lines_document(const std::vector<std::string>& lines, const std::vector<Block>& blocks) {
  ParsedDocument document;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) document.text += '\n';
    document.text += lines[i];
  }
  document.blocks = blocks;
  document.spans.push_back({0, document.text.size(), InlineStyle{}});
  return document;
}

Block block_of(BlockKind kind, std::uint8_t depth, bool continuation, bool space_after) {
  Block block;
  block.kind = std::move(kind);
  block.depth = depth;
  block.continuation = continuation;
  block.space_after = space_after;
  return block;
}

}  // namespace tessary::testing
