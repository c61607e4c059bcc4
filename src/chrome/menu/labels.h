#pragma once
// The labels of the items made from file names (Open Recent and the
// manuscript's documents).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessary::chrome::menu {

// The widest file item label, in characters, before "…".
inline constexpr std::size_t FILE_LABEL_CHARACTERS = 40;
// The label of a file whose name cannot be shown.
inline constexpr std::string_view UNNAMED_FILE_LABEL = "?";

// The first `count` characters of `text`, then "…" when it has more. A
// character is a code point; one is never cut in two. Invalid bytes count
// one character each.
std::string truncate_label(std::string_view text, std::size_t count);

// The path's final component cut to FILE_LABEL_CHARACTERS; "?" when there is
// none or it is not valid UTF-8.
std::string file_item_label(const std::filesystem::path& path);

}  // namespace tessary::chrome::menu
