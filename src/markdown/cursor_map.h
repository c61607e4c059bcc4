#pragma once
// Keeps the caret on the same line across a switch between the rich and the
// raw mode: maps a document line to the Markdown line the writer puts it on,
// and a Markdown line back to a document line.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/types.h"

namespace tessary::markdown {

std::uint64_t doc_line_to_markdown_line(std::span<const document::Block> blocks, std::string_view text,
                                        std::uint64_t line, const std::optional<std::string>& front_matter);

std::uint64_t markdown_line_to_doc_line(std::string_view markdown, std::uint64_t line);

}  // namespace tessary::markdown
