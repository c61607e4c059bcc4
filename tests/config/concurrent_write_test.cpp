// Two processes saving one file at the same time: each write has its own
// temporary file, so the file always holds one writer's whole content and
// every save succeeds.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "config/atomic_write.h"
#include "config/toml_file.h"
#include "support/temporary_folder.h"

namespace tessary::config {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;

constexpr int ROUNDS = 30;

// Large enough that two writes overlap; each version is one repeated byte,
// so a mixture, a hole or a cut shows as a content that is none of them.
std::string version(int n) { return std::string(std::size_t{2} << 20, static_cast<char>('a' + n)); }

struct Target {
  const char* name;
  const char* fixed_temporary_name;
  std::function<FileWriteOutcome(const std::filesystem::path&, const std::string&)> save;
};

TEST(ConcurrentWriters, TwoProcessesSavingOneFileLeaveOneWholeContent) {
  const Target targets[] = {
      {"chapter.md", "chapter.md.tessary-tmp",
       [](const std::filesystem::path& path, const std::string& bytes) { return write_file_atomically(path, bytes); }},
      {"session.toml", "session.toml.tmp",
       [](const std::filesystem::path& path, const std::string& bytes) {
         return save_toml_text(path, bytes, CONFIG_FOLDER_MODE);
       }},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    TemporaryFolder folder;
    const std::filesystem::path path = folder / target.name;
    ASSERT_TRUE(target.save(path, version(2)));

    std::vector<pid_t> writers;
    for (int writer = 0; writer < 2; ++writer) {
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Goes on after a failed save, so that what a failure leaves behind
        // is read too; the exit status counts the failures.
        const std::string bytes = version(writer);
        int failures = 0;
        for (int round = 0; round < ROUNDS; ++round) failures += target.save(path, bytes) ? 0 : 1;
        ::_exit(failures);
      }
      writers.push_back(child);
    }

    // Read while they write: every read sees one whole version.
    const std::string first = version(0);
    const std::string second = version(1);
    const std::string before = version(2);
    int reads = 0;
    int mixtures = 0;
    std::vector<int> statuses(writers.size(), -1);
    for (std::size_t running = writers.size(); running > 0;) {
      for (std::size_t writer = 0; writer < writers.size(); ++writer) {
        int status = 0;
        if (statuses[writer] == -1 && ::waitpid(writers[writer], &status, WNOHANG) == writers[writer]) {
          statuses[writer] = status;
          --running;
        }
      }
      std::string content = read_text_file(path);
      ++reads;
      if (content != first && content != second && content != before) ++mixtures;
    }
    EXPECT_EQ(mixtures, 0) << "of " << reads << " reads";
    for (int status : statuses) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "saves failed";
    }
    std::string content = read_text_file(path);
    EXPECT_TRUE(content == first || content == second);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      EXPECT_FALSE(is_temporary_name_of(entry.path().filename().string(), target.fixed_temporary_name))
          << entry.path();
    }
  }
}

}  // namespace
}  // namespace tessary::config
