#include "config/atomic_write.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

#include "config/toml_file.h"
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

// The names in a folder that are temporary files of `fixed_name`.
std::vector<std::string> temporaries_of(const std::filesystem::path& folder, std::string_view fixed_name) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (is_temporary_name_of(name, fixed_name)) found.push_back(name);
  }
  return found;
}

// Sets the process umask for the life of the object.
class UmaskOverride {
 public:
  explicit UmaskOverride(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskOverride() { ::umask(previous_); }
  UmaskOverride(const UmaskOverride&) = delete;
  UmaskOverride& operator=(const UmaskOverride&) = delete;

 private:
  mode_t previous_;
};

TEST(WriteFileAtomically, WritesTheBytesAndLeavesNoTemporaryFile) {
  TemporaryFolder folder;
  for (std::string_view content : {"first", "", "third\nwith two lines\n"}) {
    ASSERT_TRUE(write_file_atomically(folder / "a.md", content));
    EXPECT_EQ(read_text_file(folder / "a.md"), content);
    EXPECT_EQ(temporaries_of(folder.path(), "a.md.tessary-tmp"), std::vector<std::string>{});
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

TEST(WriteFileAtomically, TemporaryNamesOfOneTarget) {
  struct Row {
    std::string_view name;
    bool is_temporary;
  };
  const Row rows[] = {
      {"a.md.tessary-tmp", true},  // the fixed name, as older saves left it
      {"a.md.tessary-tmp.0123456789abcdef", true},
      {"a.md.tessary-tmp.0123456789abcde", false},    // one digit short
      {"a.md.tessary-tmp.0123456789abcdef0", false},  // one digit more
      {"a.md.tessary-tmp.0123456789ABCDEF", false},
      {"a.md.tessary-tmp-0123456789abcdef", false},
      {"a.md.tessary-tmp.backup", false},
      {"a.md.tessary-tmpx", false},
      {"a.md", false},
      {"b.md.tessary-tmp.0123456789abcdef", false},
  };
  for (const Row& row : rows) EXPECT_EQ(is_temporary_name_of(row.name, "a.md.tessary-tmp"), row.is_temporary) << row.name;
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

// A new configuration file is private (it may hold the writer's address);
// a new document follows the umask like any file the writer makes; an
// existing file of either kind keeps its own bits.
TEST(WriteFileAtomically, PermissionsOfNewAndExistingFiles) {
  UmaskOverride mask(022);
  TemporaryFolder folder;
  auto save_document = [](const std::filesystem::path& path) { return write_file_atomically(path, "text"); };
  auto save_config = [](const std::filesystem::path& path) {
    return save_toml_text(path, std::string("key = 1\n"), CONFIG_FOLDER_MODE);
  };
  struct Row {
    const char* name;
    std::function<FileWriteOutcome(const std::filesystem::path&)> save;
    std::optional<mode_t> existing_bits;
    mode_t expected_bits;
  };
  const Row rows[] = {
      {"new.md", save_document, std::nullopt, 0644},
      {"old.md", save_document, 0640, 0640},
      {"open.md", save_document, 0666, 0666},
      {"settings.toml", save_config, std::nullopt, 0600},
      {"session.toml", save_config, std::nullopt, 0600},
      {"shared.toml", save_config, 0640, 0640},
      {"readable.toml", save_config, 0644, 0644},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path path = folder / row.name;
    if (row.existing_bits) {
      write_text_file(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), *row.existing_bits), 0);
    }
    FileWriteOutcome outcome = row.save(path);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(permission_bits(path), row.expected_bits);
    // A second save of the now existing file keeps what the first gave.
    ASSERT_TRUE(row.save(path));
    EXPECT_EQ(permission_bits(path), row.expected_bits);
  }
  // Through a link, the file the link names keeps its bits.
  write_text_file(folder / "real.toml", "old");
  ASSERT_EQ(::chmod((folder / "real.toml").c_str(), 0640), 0);
  std::filesystem::create_symlink("real.toml", folder / "link.toml");
  ASSERT_TRUE(save_config(folder / "link.toml"));
  EXPECT_EQ(permission_bits(folder / "real.toml"), 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.toml"));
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
  EXPECT_EQ(temporaries_of(folder / "real", "a.md.tessary-tmp"), std::vector<std::string>{});
  EXPECT_EQ(temporaries_of(folder.path(), "link2.md.tessary-tmp"), std::vector<std::string>{});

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

// Temporary files that no writer holds are what a crash left: the next write
// of the same target removes them. A writer's temporary file is locked
// while it lives, and is never touched; neither is any other name.
TEST(WriteFileAtomically, RemovesUnlockedLeftoversAndLeavesLockedOnes) {
  TemporaryFolder folder;
  write_text_file(folder / "a.md", "old");
  const std::vector<std::string> leftovers = {"a.md.tessary-tmp", "a.md.tessary-tmp.00000000deadbeef",
                                              "a.md.tessary-tmp.ffffffffffffffff"};
  for (const std::string& name : leftovers) write_text_file(folder / name, "half-written leftover");
  const std::string live = "a.md.tessary-tmp.0123456789abcdef";
  write_text_file(folder / live, "another writer's bytes");
  const std::vector<std::string> unrelated = {"a.md.tessary-tmp.notes", "b.md.tessary-tmp.0123456789abcdef",
                                              "a.md.tessary-tmpfile"};
  for (const std::string& name : unrelated) write_text_file(folder / name, "not ours");

  // The live writer's lock, held through a descriptor of its own.
  int held = ::open((folder / live).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  ASSERT_TRUE(write_file_atomically(folder / "a.md", "new"));
  EXPECT_EQ(read_text_file(folder / "a.md"), "new");
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  EXPECT_EQ(read_text_file(folder / live), "another writer's bytes");
  for (const std::string& name : unrelated) EXPECT_EQ(read_text_file(folder / name), "not ours") << name;
  EXPECT_EQ(temporaries_of(folder.path(), "a.md.tessary-tmp"), std::vector<std::string>{live});

  // Once its writer lets go, it is a leftover like the others.
  ::close(held);
  ASSERT_TRUE(write_file_atomically(folder / "a.md", "newer"));
  EXPECT_EQ(temporaries_of(folder.path(), "a.md.tessary-tmp"), std::vector<std::string>{});
  EXPECT_EQ(read_text_file(folder / "a.md"), "newer");

  // The same for a configuration file's temporary names.
  write_text_file(folder / "session.toml.tmp", "garbage");
  write_text_file(folder / "session.toml.tmp.aaaaaaaaaaaaaaaa", "garbage");
  ASSERT_TRUE(save_toml_text(folder / "session.toml", std::string("key = 2\n"), CONFIG_FOLDER_MODE));
  EXPECT_EQ(temporaries_of(folder.path(), "session.toml.tmp"), std::vector<std::string>{});
  EXPECT_EQ(read_text_file(folder / "session.toml"), "key = 2\n");
}

TEST(WriteFileAtomically, FailureRemovesTheTemporaryFileAndKeepsTheTarget) {
  TemporaryFolder folder;
  // A target that is a folder holding a file cannot be replaced by a rename.
  std::filesystem::create_directory(folder / "a.md");
  write_text_file(folder / "a.md" / "inside", "kept");
  auto outcome = write_file_atomically(folder / "a.md", "text");
  ASSERT_FALSE(outcome);
  EXPECT_FALSE(outcome.error().message.empty());
  EXPECT_EQ(temporaries_of(folder.path(), "a.md.tessary-tmp"), std::vector<std::string>{});
  EXPECT_EQ(read_text_file(folder / "a.md" / "inside"), "kept");
}

}  // namespace
}  // namespace tessary::config
