/*
 * Converts line numbers between a document and its Markdown text in both directions, counting from
 * zero. One direction works from the blocks, the text and the front matter; the other has only the
 * Markdown string and must recognise fences, tables, quotes and front matter by itself. Two tables
 * pin down single cases, and a randomized test then compares both directions with what to_markdown
 * writes, so a change to the writer's spacing needs the same change in the mapping.
 */
#include "markdown/cursor_map.h"

#include <gtest/gtest.h>

#include <random>

#include "support/canonical_document.h"
#include "markdown/markdown_test_support.h"
#include "markdown/to_markdown.h"

namespace tessary::markdown {
namespace {

using namespace document;
using testing::block_of;
using testing::lines_document;

TEST(CursorMap, DocumentLineToMarkdownLine) {
  const Block P = block_of(BlockKind::paragraph());
  const Block CODE = block_of(BlockKind::code_block());
  struct Case {
    const char* name;
    ParsedDocument document;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> lines;  // document line, Markdown line
  };
  ParsedDocument with_front_matter = lines_document({"x"}, {P});
  with_front_matter.front_matter = "---\nt: 1\n---\n";
  const Case cases[] = {
      {"paragraphs", lines_document({"a", "b"}, {P, P}), {{0, 0}, {1, 2}}},
      {"tight list", lines_document({"a", "b"}, {block_of(BlockKind::unordered_list_item()), block_of(BlockKind::unordered_list_item())}), {{1, 1}}},
      {"front matter", with_front_matter, {{0, 4}}},
      {"table", lines_document({"A\tB", "1\t2"}, {block_of(BlockKind::table_row()), block_of(BlockKind::table_row())}), {{1, 2}}},
      {"code block", lines_document({"p", "x", "y", "q"}, {P, CODE, CODE, P}), {{1, 3}, {2, 4}, {3, 7}}},
      {"quote", lines_document({"a", "b"}, {block_of(BlockKind::blockquote()), block_of(BlockKind::blockquote())}), {{1, 2}}},
      {"skipped empty paragraph", lines_document({"a", "", "b"}, {P, P, P}), {{1, 1}, {2, 2}}},
      {"past the end", lines_document({"a", "b"}, {P, P}), {{7, 3}}},
  };
  for (const Case& c : cases) {
    for (auto [doc_line, markdown_line] : c.lines) {
      EXPECT_EQ(doc_line_to_markdown_line(c.document.blocks, c.document.text, doc_line, c.document.front_matter), markdown_line)
          << c.name << " line " << doc_line;
    }
  }
}

TEST(CursorMap, MarkdownLineToDocumentLine) {
  struct Case {
    const char* markdown;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> lines;  // Markdown line, document line
  };
  const Case cases[] = {
      {"a\n\nb", {{0, 0}, {1, 0}, {2, 1}}},
      {"> a\n>\n> b", {{2, 1}}},
      {"---\nt: 1\n---\n\nx", {{1, 0}, {4, 0}}},
      {"p\n\n```\nx\n\ny\n```\n\nq", {{3, 1}, {4, 2}, {5, 3}, {8, 4}}},
      {"| A | B |\n| --- | --- |\n| 1 | 2 |", {{2, 1}}},
      {"|\n|", {{1, 1}}},
      // A shorter backquote run inside a longer fence does not close it.
      {"````\n```\nx\n````\n\nq", {{1, 0}, {2, 1}, {5, 2}}},
      {"~~~\n```\n~~~\n\nq", {{1, 0}, {4, 1}}},
  };
  for (const Case& c : cases) {
    for (auto [markdown_line, doc_line] : c.lines) {
      EXPECT_EQ(markdown_line_to_doc_line(c.markdown, markdown_line), doc_line) << c.markdown << " line " << markdown_line;
    }
  }
}

// The mapping agrees with where the writer actually put each line: every
// document line of a random document is found on the mapped Markdown line,
// and mapping back lands on the same document line.
TEST(CursorMap, AgreesWithTheWriter) {
  // A fixed seed makes each run use the same sequence, so the round number in a failure message is
  // enough to find the document again.
  std::mt19937_64 random(9001);
  for (int round = 0; round < 400; ++round) {
    ParsedDocument document = testing::canonical_document(random);
    std::string markdown = to_markdown(document);
    std::vector<std::string_view> markdown_lines;
    // The <= lets a final line break yield one last empty line: "a\n" gives "a" and "", and then
    // start is 3, past the size of 2.
    for (std::size_t start = 0; start <= markdown.size();) {
      std::size_t end = markdown.find('\n', start);
      if (end == std::string::npos) end = markdown.size();
      markdown_lines.push_back(std::string_view(markdown).substr(start, end - start));
      start = end + 1;
    }
    std::size_t line_start = 0;
    // Relies on one block for each text line. After the last line line_start is past the end of
    // the text, and with one block more substr would throw.
    for (std::uint64_t line = 0; line < document.blocks.size(); ++line) {
      std::size_t line_end = document.text.find('\n', line_start);
      if (line_end == std::string::npos) line_end = document.text.size();
      std::string_view text = std::string_view(document.text).substr(line_start, line_end - line_start);
      line_start = line_end + 1;
      std::uint64_t mapped = doc_line_to_markdown_line(document.blocks, document.text, line, document.front_matter);
      // Must stop the test and not just report, because the mapped number is used as an index
      // below.
      ASSERT_LT(mapped, markdown_lines.size()) << markdown;
      const Block& block = document.blocks[line];
      // Code is written unchanged, so the whole line can be compared; other blocks may gain
      // markers or escapes.
      if (block.kind.is(BlockTag::CodeBlock)) {
        EXPECT_EQ(markdown_lines[mapped], text) << "round " << round << " line " << line << "\n" << markdown;
      } else if (block.kind.is(BlockTag::HorizontalRule) || block.kind.is(BlockTag::SceneBreak)) {
        EXPECT_TRUE(markdown_lines[mapped] == "---" || markdown_lines[mapped] == "***" || markdown_lines[mapped] == "___");
      } else if (!text.empty()) {
        // The line's first word appears on the mapped line.
        std::string word(text.substr(0, std::min<std::size_t>(text.find(' '), 2)));
        // Anything but letters might be escaped or styled in Markdown and is not searched for. The
        // cast is needed because isalpha is undefined for negative char values.
        bool plain_word = std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        if (plain_word) {
          EXPECT_NE(markdown_lines[mapped].find(word), std::string_view::npos) << "round " << round << " line " << line << "\n" << markdown;
        }
      }
      // Runs for every block, including the empty lines that the checks above pass over.
      EXPECT_EQ(markdown_line_to_doc_line(markdown, mapped), line) << "round " << round << "\n" << markdown;
    }
  }
}

}  // namespace
}  // namespace tessary::markdown
