#pragma once
// A Document built straight from corpus text, without the Markdown reader:
// one default block per line and a styled span about every 150 bytes, so the
// span and block lists have the size a novel gives them.

#include <string>

#include "document/document.h"

namespace tessary::corpus {

document::Document styled_plain_document(std::string text);

// The same after folding each run of blank lines into the `space_after` flag
// of the line before it (one line per paragraph, as the reader gives).
document::Document styled_paragraph_document(const std::string& markdown);

}  // namespace tessary::corpus
