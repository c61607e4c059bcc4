// The modules that keep or read records in TOML files keep the TOML library to their
// own sources: no public header of theirs (one outside a detail/ folder)
// includes it, directly or through the headers it includes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

const std::filesystem::path SOURCE_FOLDER = std::filesystem::path(TESSARY_SOURCE_DIR) / "src";

// The chain of project headers from `header` (relative to src/) to the TOML
// library, or nothing when it is not reached.
std::optional<std::string> toml_chain(const std::string& header,
                                      std::map<std::string, std::optional<std::string>>& seen) {
  if (auto known = seen.find(header); known != seen.end()) return known->second;
  seen[header] = std::nullopt;  // a cycle of includes reaches nothing new
  std::ifstream file(SOURCE_FOLDER / header);
  std::optional<std::string> chain;
  for (std::string line; !chain && std::getline(file, line);) {
    if (!line.starts_with("#include")) continue;
    if (line.find("<toml++/") != std::string::npos) {
      chain = header + " -> toml++";
    } else if (std::size_t open = line.find('"'); open != std::string::npos) {
      const std::string included = line.substr(open + 1, line.find('"', open + 1) - open - 1);
      if (!std::filesystem::exists(SOURCE_FOLDER / included)) continue;
      if (std::optional<std::string> rest = toml_chain(included, seen)) chain = header + " -> " + *rest;
    }
  }
  seen[header] = chain;
  return chain;
}

TEST(PublicHeaders, BringNoTomlLibrary) {
  std::map<std::string, std::optional<std::string>> seen;
  int checked = 0;
  for (const char* module : {"config", "keymap", "manuscript", "neuro", "session", "settings", "theme"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SOURCE_FOLDER / module)) {
      const std::string header = std::filesystem::relative(entry.path(), SOURCE_FOLDER).string();
      if (entry.path().extension() != ".h" || header.find("/detail/") != std::string::npos) continue;
      ++checked;
      if (std::optional<std::string> chain = toml_chain(header, seen)) ADD_FAILURE() << *chain;
    }
  }
  EXPECT_GT(checked, 20);
  // The check does see the library where it is.
  EXPECT_TRUE(toml_chain("settings/detail/settings_toml.h", seen));
}

}  // namespace
