#pragma once
// Importing a text file as a document: Markdown files are taken as they are;
// any other text becomes Markdown that reads back as the same characters.

#include <string>
#include <string_view>

namespace tessary::markdown {

std::string import_as_markdown(std::string_view path, std::string_view text);

}  // namespace tessary::markdown
