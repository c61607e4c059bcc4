#pragma once
// The package of a document: its XML parts, in a fixed order, packed into a
// zip archive in memory. The same document always gives the same bytes.

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "export/docx/model.h"

namespace tessary::exporting::docx {

struct PackagePart {
  std::string name;
  std::string content;
};

// [Content_Types].xml, _rels/.rels, word/document.xml and its relationships,
// word/styles.xml, then word/numbering.xml when the document has numberings
// and word/header1.xml (default) and word/header2.xml (first page) when it
// has headers.
std::vector<PackagePart> package_parts(const Document& document);

// The deflate level of the parts: on a novel, level 5 packs in about 30%
// less time than zlib's default 6 for about 3% more bytes (level 4 halves
// the time but gives 10% more).
inline constexpr int DEFLATE_LEVEL = 5;

// Zips the parts in order, each deflated and dated 1980-01-01 00:00. The
// error is libzip's text.
std::expected<std::string, std::string> zip_parts(const std::vector<PackagePart>& parts,
                                                  int level = DEFLATE_LEVEL);

// package_parts, then zip_parts.
std::expected<std::string, std::string> pack_document(const Document& document);

// What turns a finished document into bytes; tests put in their own.
using Packer = std::function<std::expected<std::string, std::string>(const Document&)>;

}  // namespace tessary::exporting::docx
