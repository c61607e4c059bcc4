#pragma once
// File names of documents as text, and the order of document names.
//
// File names on this system are bytes. A name is "text" when it is valid
// UTF-8; a name that is not has no place in the manuscript order and sorts
// with the empty key.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::manuscript {

// The final component of a path as text; none when the path has no file name
// or the name is not valid UTF-8.
std::optional<std::string> file_name_text(const std::filesystem::path& path);

// Lower case by the full Unicode mapping (final sigma and other context
// rules included), without a locale's tailoring.
std::string lower_case(std::string_view utf8);

// The sort key of a document: its file name lower-cased, or empty when it
// has no name that is text.
std::string document_sort_key(const std::filesystem::path& path);

// Whether `a` sorts before `b`: bytewise on the sort keys, a proper prefix
// first.
bool compare_document_names(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tessary::manuscript
