#pragma once
// What the standard manuscript prints beside the text: the byline, the
// running header's surname and title keyword, the contact block and the
// rounded word count. White space, letters, digits and the case mappings are
// Unicode's.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/driver.h"
#include "settings/settings.h"

namespace tessary::exporting {

struct ShunnFields {
  // The name under the title: the pen name, else the author's name.
  std::string byline;
  // The last word of the author's name.
  std::string surname;
  std::string title;
  // The title's first word that is not an article, in capitals.
  std::string keyword;
  std::vector<std::string> contact_lines;
  // The exact count of all exported documents.
  std::uint32_t word_count = 0;
};

// `text` without white space at either end.
std::string trim_white_space(std::string_view text);

// The keyword of a title: its first word, stripped of the characters at
// either end that are neither letters nor digits, that is not "the", "an" or
// "a", upper-cased; the whole trimmed title upper-cased when there is none.
std::string title_keyword(std::string_view title);

// The count rounded to the nearest 100 below 1,500 words, 500 below 20,000
// and 1,000 from there, halves upward.
std::uint64_t rounded_word_count(std::uint32_t count);

// "about 1,500 words".
std::string word_count_line(std::uint32_t count);

// The words of every document, at most the largest 32-bit count.
std::uint32_t total_word_count(std::span<const NamedDocument> documents);

// The fields from the author settings, the manuscript's configured title (or
// its folder name) and the word count.
ShunnFields shunn_fields(const settings::Settings& settings, const std::optional<std::string>& configured_title,
                         std::string_view manuscript_name, std::uint32_t word_count);

}  // namespace tessary::exporting
