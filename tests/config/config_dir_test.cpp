/*
 * Checks how the configuration folder is chosen from environment variables. The cases hand the
 * resolver a lookup function over a map, so they don't depend on the variables of the machine
 * running them.
 */
#include "config/config_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace tessary::config {
namespace {

TEST(ConfigDir, ResolvedFromTheEnvironment) {
  const struct {
    std::map<std::string, std::string> environment;
    std::optional<std::filesystem::path> folder;
  } cases[] = {
      {{{"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/w"}}, "/xdg/tessary"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/w"}}, "/home/w/.config/tessary"},
      {{{"XDG_CONFIG_HOME", "relative/dir"}, {"HOME", "/home/w"}}, "/home/w/.config/tessary"},
      {{{"HOME", "/home/w"}}, "/home/w/.config/tessary"},
      {{{"HOME", "not-absolute"}}, std::nullopt},
  };
  for (const auto& test : cases) {
    auto environment = [&](std::string_view name) -> std::optional<std::string> {
      // A missing name gives nullopt while a variable set to nothing gives an empty string, so the
      // rows can tell unset from empty.
      auto found = test.environment.find(std::string(name));
      if (found == test.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(resolve_config_dir(environment), test.folder);
  }
}

TEST(ConfigDir, GlobalIsStable) {
  // Compares addresses, not values: both uses must reach one object.
  const auto* first = &*CONFIG_DIR;
  EXPECT_EQ(first, &*CONFIG_DIR);
}

}  // namespace
}  // namespace tessary::config
