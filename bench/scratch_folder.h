#pragma once
// A folder of its own under the temporary directory for one benchmark's
// files, removed with everything in it when the benchmark is done.

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace tessary::bench {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device entropy;
    path_ = std::filesystem::temp_directory_path() /
            ("tessary-bench-" + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
    std::filesystem::create_directories(path_);
  }
  // A moved folder is removed by its new owner only: a copy would remove it
  // under the other's feet.
  ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tessary::bench
