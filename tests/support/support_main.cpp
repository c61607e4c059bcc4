#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/log.h"

namespace {

// Tests never read or write the configuration folder of the account that
// runs them: it points at a private folder that is removed at exit.
std::filesystem::path& test_config_home() {
  static std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tessary-test-config-" + std::to_string(::getpid()));
  return path;
}

void remove_test_config_home() {
  std::error_code ignored;
  std::filesystem::remove_all(test_config_home(), ignored);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("XDG_CONFIG_HOME", test_config_home().c_str(), 1);
  std::atexit(remove_test_config_home);
  tessary::log::init();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
