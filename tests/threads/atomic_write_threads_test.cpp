// Run under ThreadSanitizer by the test script: two threads of one process
// save one file at the same time while a third reads it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "config/atomic_write.h"
#include "support/temporary_folder.h"

namespace tessary {
namespace {

TEST(AtomicWriteThreads, TwoThreadsSavingOneFileLeaveOneWholeContent) {
  testing::TemporaryFolder folder;
  const std::filesystem::path path = folder / "chapter.md";
  // One repeated byte per version: a mixture, a hole or a cut is none of them.
  auto version = [](int n) { return std::string(std::size_t{1} << 20, static_cast<char>('a' + n)); };
  ASSERT_TRUE(config::write_file_atomically(path, version(2)));

  constexpr int ROUNDS = 25;
  std::atomic<int> failures{0};
  std::atomic<int> writers_done{0};
  auto write_rounds = [&](int n) {
    const std::string bytes = version(n);
    for (int round = 0; round < ROUNDS; ++round) {
      if (!config::write_file_atomically(path, bytes)) failures.fetch_add(1);
    }
    writers_done.fetch_add(1);
  };
  std::thread first(write_rounds, 0);
  std::thread second(write_rounds, 1);
  int mixtures = 0;
  while (writers_done.load() < 2) {
    std::string content = testing::read_text_file(path);
    if (content != version(0) && content != version(1) && content != version(2)) ++mixtures;
  }
  first.join();
  second.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(mixtures, 0);
  std::string content = testing::read_text_file(path);
  EXPECT_TRUE(content == version(0) || content == version(1));
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename(), "chapter.md");
  }
}

}  // namespace
}  // namespace tessary
