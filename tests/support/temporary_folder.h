/*
 * Gives a test its own place on disk, along with helpers that write and read whole files byte for
 * byte.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes away.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace tessary::testing {

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                        ("tessary-test-" + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
      // Returns false when the directory already exists, so a name in use leads to another draw
      // instead of sharing a folder; other errors throw.
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate;
        return;
      }
    }
  }
  // A copy would hold the same path, and whichever object died first would delete the folder under
  // the other.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test process.
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_text_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tessary::testing
