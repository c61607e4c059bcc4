#pragma once
// Importing a text file as a document: Markdown files are taken as they are;
// any other text becomes Markdown that reads back as the same characters.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/text_file.h"

namespace tessary::markdown {

std::string import_as_markdown(std::string_view path, std::string_view text);

// Reads a file for import: its text (refused when it is not valid UTF-8; no
// other encoding is guessed), carriage-return/line-feed pairs made line
// feeds, then `import_as_markdown`.
std::expected<std::string, TextFileError> import_file(const std::filesystem::path& path);

}  // namespace tessary::markdown
