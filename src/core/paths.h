#pragma once
// Paths compared as paths: component by component, so that repeated and
// trailing separators and "." components do not matter. ".." is kept as a
// component (resolving it without the file system could name another file),
// and a backslash is an ordinary character.

#include <filesystem>

namespace tessary {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tessary
