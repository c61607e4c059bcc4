#include "config/atomic_write.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/temporary_folder.h"

namespace tessary::config {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;
using testing::write_text_file;

mode_t permission_bits(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(WriteFileAtomically, WritesTheBytesAndLeavesNoTemporaryFile) {
  TemporaryFolder folder;
  for (std::string_view content : {"first", "", "third\nwith two lines\n"}) {
    ASSERT_TRUE(write_file_atomically(folder / "a.md", content));
    EXPECT_EQ(read_text_file(folder / "a.md"), content);
    EXPECT_FALSE(std::filesystem::exists(folder / "a.md.tessary-tmp"));
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "a.md"));
}

TEST(WriteFileAtomically, TemporaryNames) {
  EXPECT_EQ(temporary_path_for("/docs/a.md", TemporaryName::AppendSuffix), "/docs/a.md.tessary-tmp");
  EXPECT_EQ(temporary_path_for("a.md", TemporaryName::AppendSuffix), "./a.md.tessary-tmp");
  EXPECT_EQ(temporary_path_for("/cfg/session.toml", TemporaryName::ReplaceWithTomlTmp), "/cfg/session.toml.tmp");
  EXPECT_EQ(temporary_path_for("/m/tessary/manuscript.toml", TemporaryName::ReplaceWithTomlTmp),
            "/m/tessary/manuscript.toml.tmp");
}

TEST(WriteFileAtomically, BareNameWritesInTheCurrentFolder) {
  TemporaryFolder folder;
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  auto outcome = write_file_atomically("bare.md", "text");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(read_text_file(folder / "bare.md"), "text");
}

TEST(WriteFileAtomically, MissingFolderFailsAndCreatesNothing) {
  TemporaryFolder folder;
  auto outcome = write_file_atomically(folder / "missing" / "a.md", "text");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().code, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(WriteFileAtomically, KeepsPermissionBits) {
  TemporaryFolder folder;
  write_text_file(folder / "a.md", "old");
  std::filesystem::permissions(folder / "a.md", std::filesystem::perms(0640));
  ASSERT_TRUE(write_file_atomically(folder / "a.md", "new"));
  EXPECT_EQ(permission_bits(folder / "a.md"), 0640u);
  EXPECT_EQ(read_text_file(folder / "a.md"), "new");
}

TEST(WriteFileAtomically, WritesThroughALinkedTarget) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder / "real");
  write_text_file(folder / "real" / "a.md", "old");
  std::filesystem::create_symlink("real/a.md", folder / "link.md");
  std::filesystem::create_symlink(folder / "link.md", folder / "link2.md");

  ASSERT_TRUE(write_file_atomically(folder / "link2.md", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.md"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link2.md"));
  EXPECT_EQ(read_text_file(folder / "real" / "a.md"), "new");
  EXPECT_FALSE(std::filesystem::exists(folder / "real" / "a.md.tessary-tmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "link2.md.tessary-tmp"));

  // A dangling link: the file it names is created.
  std::filesystem::create_symlink("real/b.md", folder / "dangling.md");
  ASSERT_TRUE(write_file_atomically(folder / "dangling.md", "made"));
  EXPECT_EQ(read_text_file(folder / "real" / "b.md"), "made");
}

TEST(WriteFileAtomically, NeverFollowsALinkAtTheTemporaryPath) {
  TemporaryFolder folder;
  write_text_file(folder / "victim", "precious");
  std::filesystem::create_symlink(folder / "victim", folder / "a.md.tessary-tmp");
  ASSERT_TRUE(write_file_atomically(folder / "a.md", "text"));
  EXPECT_EQ(read_text_file(folder / "victim"), "precious");
  EXPECT_EQ(read_text_file(folder / "a.md"), "text");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / "a.md.tessary-tmp")));
}

TEST(WriteFileAtomically, ReplacesOtherKindsOfTemporaryFiles) {
  TemporaryFolder folder;
  // A file with a second name must not be truncated through the temporary
  // name; a pipe must not block the write.
  write_text_file(folder / "other-name", "shared content");
  std::filesystem::create_hard_link(folder / "other-name", folder / "a.md.tessary-tmp");
  ASSERT_TRUE(write_file_atomically(folder / "a.md", "one"));
  EXPECT_EQ(read_text_file(folder / "other-name"), "shared content");

  ASSERT_EQ(::mkfifo((folder / "b.md.tessary-tmp").c_str(), 0600), 0);
  ASSERT_TRUE(write_file_atomically(folder / "b.md", "two"));
  EXPECT_EQ(read_text_file(folder / "b.md"), "two");
}

TEST(WriteFileAtomically, ReusesATemporaryFileLeftByACrash) {
  TemporaryFolder folder;
  write_text_file(folder / "a.md", "old");
  write_text_file(folder / "a.md.tessary-tmp", "half-written leftover that is longer");
  ASSERT_TRUE(write_file_atomically(folder / "a.md", "new"));
  EXPECT_EQ(read_text_file(folder / "a.md"), "new");
  EXPECT_FALSE(std::filesystem::exists(folder / "a.md.tessary-tmp"));
}

TEST(WriteFileAtomically, FailureRemovesTheTemporaryFileAndKeepsTheTarget) {
  TemporaryFolder folder;
  // A target that is a folder holding a file cannot be replaced by a rename.
  std::filesystem::create_directory(folder / "a.md");
  write_text_file(folder / "a.md" / "inside", "kept");
  auto outcome = write_file_atomically(folder / "a.md", "text");
  ASSERT_FALSE(outcome);
  EXPECT_FALSE(outcome.error().message.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "a.md.tessary-tmp"));
  EXPECT_EQ(read_text_file(folder / "a.md" / "inside"), "kept");
}

}  // namespace
}  // namespace tessary::config
