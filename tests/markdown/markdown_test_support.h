#pragma once
// Helpers shared by the Markdown tests: the CommonMark example files, a
// readable dump of a parsed document, and compact document builders.

#include <string>
#include <vector>

#include "document/types.h"

namespace tessary::testing {

struct MarkdownExample {
  std::string file;
  int number = 0;  // 1-based within its file
  std::string markdown;
};

// Every example of the CommonMark/GFM example files kept in the fixtures.
std::vector<MarkdownExample> load_commonmark_examples();

// A one-line-per-item description of a document, for failure messages.
std::string describe(const document::ParsedDocument& document);

// A document of the given lines with the given blocks and plain spans.
document::ParsedDocument lines_document(const std::vector<std::string>& lines,
                                        const std::vector<document::Block>& blocks);

document::Block block_of(document::BlockKind kind, std::uint8_t depth = 0, bool continuation = false,
                         bool space_after = false);

}  // namespace tessary::testing
