/*
 * Answers from the environment whether missing requirements count as failures and whether a
 * program can be found, reading the variables afresh on each call.
 */
#include "support/test_requirements.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tessary::testing {

bool requirements_enforced() {
  const char* value = std::getenv("TESSARY_CI_REQUIRE");
  return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

bool tool_available(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty()) return false;
  std::string_view folders(path);
  while (true) {
    const std::size_t end = folders.find(':');
    // On the last entry `end` is npos and substr takes the rest: "/bin::/opt" yields "/bin", then
    // "", then "/opt".
    std::string_view folder = folders.substr(0, end);
    // An empty entry means the current folder, as the shell reads it.
    std::string candidate = folder.empty() ? std::string(".") : std::string(folder);
    candidate += '/';
    candidate += name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (end == std::string_view::npos) return false;
    folders.remove_prefix(end + 1);
  }
}

}  // namespace tessary::testing
