#pragma once
// The metadata block that may open a Markdown file, delimited by "---" or
// "+++" lines. It is kept verbatim and never parsed as Markdown.

#include <optional>
#include <string_view>

namespace tessary::markdown {

struct FrontMatterSplit {
  std::optional<std::string_view> front_matter;  // through the closing line's line feed
  std::string_view body;
};

FrontMatterSplit split_front_matter(std::string_view markdown);

// The line with trailing line feeds, then trailing carriage returns, removed
// and then trimmed of white space at both ends.
std::string_view trimmed_delimiter_line(std::string_view line);

}  // namespace tessary::markdown
