#pragma once
// What the shell keeps for the sidebar between turns: the scenes of the
// manuscript's closed documents, so that an outline rebuilt in a typing
// pause reads only the files that changed.

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "chrome/sidebar_panel/outline.h"

namespace tessary::chrome::shell {

struct CachedStructure {
  std::vector<sidebar_panel::OutlineScene> scenes;
  // Nanoseconds since the file clock's epoch, and bytes.
  __int128 modified = 0;
  std::uint64_t size = 0;
};

struct StructureCache {
  std::map<std::filesystem::path, CachedStructure> entries;
  // Documents parsed so far (tests and benchmarks read it).
  std::uint64_t parsed = 0;
};

}  // namespace tessary::chrome::shell
