#pragma once
// The per-user configuration folder: $XDG_CONFIG_HOME/tessary, else
// ~/.config/tessary. It is resolved once per process and never created by the
// resolution itself; the first save creates it, private to the user (mode
// 0700), since it holds contact details.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace tessary::config {

inline constexpr std::string_view CONFIG_FOLDER_NAME = "tessary";

// Resolves the folder from an environment lookup (a function returning the
// variable's value or nothing) and the home folder of the account as a last
// resort. Absent when no absolute home can be found.
std::optional<std::filesystem::path> resolve_config_dir(
    const std::function<std::optional<std::string>(std::string_view)>& environment);

// The process-wide folder: computed on first use (from the real
// environment), then fixed. Threads that ask while it is being computed wait.
struct ConfigDirGlobal {
  const std::optional<std::filesystem::path>& operator*() const;
  const std::optional<std::filesystem::path>* operator->() const { return &**this; }
};
inline constexpr ConfigDirGlobal CONFIG_DIR{};

}  // namespace tessary::config
