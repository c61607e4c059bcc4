/*
 * Works out the configuration folder from a variable lookup passed in by the caller, so the same
 * rules run on the real environment or a substitute; the account database is asked only when HOME
 * is unset or empty.
 */
#include "config/config_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tessary::config {

namespace {

std::optional<std::string> real_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> account_home() {
  // sysconf returns -1 when it has no size to suggest; 16384 bytes are used then.
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user id without an entry gives 0 and a null result, so the return code alone does not prove
  // success.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> resolve_config_dir(
    const std::function<std::optional<std::string>(std::string_view)>& environment) {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory
  // convention asks.
  if (std::optional<std::string> xdg = environment("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    return std::filesystem::path(*xdg) / CONFIG_FOLDER_NAME;
  }
  std::optional<std::string> home = environment("HOME");
  if (!home || home->empty()) home = account_home();
  // A relative HOME such as "work/me" ends here with nothing: the account's home does not replace
  // it.
  if (!home || home->empty() || home->front() != '/') return std::nullopt;
  return std::filesystem::path(*home) / ".config" / CONFIG_FOLDER_NAME;
}

const std::optional<std::filesystem::path>& ConfigDirGlobal::operator*() const {
  static const std::optional<std::filesystem::path> folder = resolve_config_dir(real_environment);
  return folder;
}

}  // namespace tessary::config
