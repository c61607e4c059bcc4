// Reads fuzzer bytes as Markdown and holds the reader and the writer to what
// they promise:
// - reading never crashes or hangs, and gives a document that satisfies the
//   model's invariants with one block per line;
// - reading what was written gives the same text and, line by line, the same
//   kind (with heading level and code language) and depth; `space_after` may
//   differ (the writer adds the blank line a list needs);
// - writing what was read is a fixed point.
// Two structural losses are documented and allowed: list nesting (an item is
// written at most one level below the item before it, and a run of items
// after another block starts at the outermost level, so such items come back
// shallower, keeping their sibling and parent relations), and the language of
// a code block that directly follows another one (they are written as one).
// Any other difference aborts with both documents printed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"

namespace {

using namespace tessary;
using document::Block;
using document::BlockTag;
using document::ParsedDocument;

std::vector<std::string_view> lines_of(const std::string& text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(std::string_view(text).substr(start));
      return lines;
    }
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

[[noreturn]] void fail(const char* what, const std::string& detail, std::string_view markdown) {
  std::fprintf(stderr, "%s\n%s\ninput (%zu bytes):\n%.*s\n", what, detail.c_str(), markdown.size(),
               static_cast<int>(markdown.size()), markdown.data());
  std::abort();
}

std::string describe(const ParsedDocument& document) {
  std::string out;
  std::vector<std::string_view> lines = lines_of(document.text);
  for (std::size_t i = 0; i < document.blocks.size(); ++i) {
    const Block& block = document.blocks[i];
    out += debug_form(block.kind) + " depth " + std::to_string(block.depth) + (block.continuation ? " continuation" : "") +
           (block.space_after ? " space_after" : "") + ": " + (i < lines.size() ? std::string(lines[i]) : "") + "\n";
  }
  return out;
}

void check_document(const ParsedDocument& document, const char* stage, std::string_view markdown) {
  if (auto problem = document::Document::from_parsed(document).check_invariants()) {
    fail(stage, *problem + "\n" + describe(document), markdown);
  }
  std::size_t lines = static_cast<std::size_t>(std::count(document.text.begin(), document.text.end(), '\n')) + 1;
  if (lines != document.blocks.size()) {
    fail(stage, std::to_string(lines) + " lines but " + std::to_string(document.blocks.size()) + " blocks", markdown);
  }
}

bool is_list(const Block& block) {
  return block.kind.is(BlockTag::UnorderedListItem) || block.kind.is(BlockTag::OrderedListItem);
}

// The depth each line is written at: list lines as the writer plans them
// (siblings stay siblings, at most one level below the item before, a run
// that follows another block starts at 0), every other line as it is.
std::vector<unsigned> written_depths(const ParsedDocument& document) {
  std::vector<std::string_view> lines = lines_of(document.text);
  struct Open {
    unsigned depth;
    unsigned model_depth;
  };
  std::vector<Open> open;
  std::vector<unsigned> depths;
  bool previous_is_list = false;
  for (std::size_t i = 0; i < document.blocks.size(); ++i) {
    const Block& block = document.blocks[i];
    bool empty = i >= lines.size() || lines[i].empty();
    bool unwritten = empty && ((block.kind.is(BlockTag::Paragraph) && !block.space_after) || block.kind.is(BlockTag::Blockquote));
    if (unwritten) {
      depths.push_back(block.depth);
      continue;
    }
    if (!is_list(block)) {
      open.clear();
      previous_is_list = false;
      depths.push_back(block.depth);
      continue;
    }
    const Block* before = i > 0 ? &document.blocks[i - 1] : nullptr;
    bool continued = block.continuation && !empty && before && before->kind.tag == block.kind.tag &&
                     before->depth == block.depth && !lines[i - 1].empty() && previous_is_list;
    if (continued) {
      depths.push_back(depths.back());
      continue;
    }
    if (!previous_is_list) open.clear();
    auto parent = std::find_if(open.rbegin(), open.rend(), [&](const Open& o) { return o.model_depth <= block.depth; });
    unsigned depth = parent == open.rend() ? 0 : parent->model_depth == block.depth ? parent->depth : parent->depth + 1;
    while (!open.empty() && open.back().depth >= depth) open.pop_back();
    open.push_back({depth, block.depth});
    depths.push_back(depth);
    previous_is_list = true;
  }
  return depths;
}

void compare_structure(const ParsedDocument& read, const ParsedDocument& reread, const std::string& written,
                       std::string_view markdown) {
  std::string both = "first read:\n" + describe(read) + "written:\n" + written + "\nread again:\n" + describe(reread);
  if (read.text != reread.text) fail("reading what was written changed the text", both, markdown);
  if (read.blocks.size() != reread.blocks.size()) fail("reading what was written changed the line count", both, markdown);
  std::vector<unsigned> depths = written_depths(read);
  for (std::size_t i = 0; i < read.blocks.size(); ++i) {
    document::BlockKind expected = read.blocks[i].kind;
    // Consecutive code lines form one fenced block, written with the first
    // line's language (two fenced blocks in a row become one).
    if (expected.is(BlockTag::CodeBlock) && i > 0 && reread.blocks[i - 1].kind.is(BlockTag::CodeBlock)) {
      expected.lang = reread.blocks[i - 1].kind.lang;
    }
    if (!(expected == reread.blocks[i].kind)) {
      fail("reading what was written changed a line's kind", "line " + std::to_string(i) + "\n" + both, markdown);
    }
    if (depths[i] != reread.blocks[i].depth) {
      fail("reading what was written changed a line's depth",
           "line " + std::to_string(i) + ", expected depth " + std::to_string(depths[i]) + "\n" + both, markdown);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view markdown(reinterpret_cast<const char*>(data), size);
  ParsedDocument read = markdown::from_markdown(markdown);
  check_document(read, "first read", markdown);
  std::string written = markdown::to_markdown(read);
  ParsedDocument reread = markdown::from_markdown(written);
  check_document(reread, "reading what was written", markdown);
  compare_structure(read, reread, written, markdown);
  std::string rewritten = markdown::to_markdown(reread);
  if (rewritten != written) {
    fail("writing what was read is not a fixed point", "first write:\n" + written + "\nsecond write:\n" + rewritten, markdown);
  }
  return 0;
}
