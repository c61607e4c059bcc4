#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "neuro/history_file.h"
#include "neuro_test_support.h"

namespace tessary::neuro {
namespace {

namespace fs = std::filesystem;

// The rendered text of a history; these histories always render.
std::string file_text(const SessionHistory& history) {
  auto text = render_neuro_toml(history);
  EXPECT_TRUE(text) << text.error().message;
  return text ? *text : std::string();
}

std::string read_file(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream contents;
  contents << stream.rdbuf();
  return contents.str();
}

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << text;
}

SessionHistory sample_history() {
  SessionHistory history;
  history.last_session = PreviousSession{"2025-03-01", 700, 700, 1834.25, 0.5f, 0.25f};
  history.streak = {2, "2025-03-01", 5};
  history.baseline = PersonalBaseline{25.5f, 3.0f, 0.25f, 0.015625f, 262.0f, 1000};
  return history;
}

// Lowers the largest file this process may write, for the life of the
// object; a write past it fails (with the signal it would raise ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

class NeuroFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "neuro-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root / "config" / "tessary";
    file = folder / "neuro.toml";
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(root, error);
  }

  fs::path root, folder, file;
};

TEST_F(NeuroFile, MissingFileGivesTheEmptyHistoryAndCreatesNothing) {
  EXPECT_EQ(load_neuro_history(folder), SessionHistory{});
  EXPECT_FALSE(fs::exists(root / "config"));
  EXPECT_EQ(load_neuro_history(std::nullopt), SessionHistory{});
  save_neuro_history(std::nullopt, sample_history());  // nowhere to write: nothing happens
  EXPECT_FALSE(fs::exists(root / "config"));
}

TEST_F(NeuroFile, SaveCreatesTheFolderAndReadsBackTheSameBytes) {
  save_neuro_history(folder, sample_history());
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(read_file(file), file_text(sample_history()));
  EXPECT_FALSE(fs::exists(folder / "neuro.toml.tmp"));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

  NeuroFileStore store(folder);
  const SessionHistory loaded = store.load();
  EXPECT_EQ(loaded, sample_history());
  const std::string first = read_file(file);
  store.save(loaded);
  EXPECT_EQ(read_file(file), first);
}

TEST_F(NeuroFile, LeftOverTemporaryFileIsIgnoredAndReplaced) {
  fs::create_directories(folder);
  write_file(folder / "neuro.toml.tmp", "garbage");
  EXPECT_EQ(load_neuro_history(folder), SessionHistory{});
  save_neuro_history(folder, sample_history());
  EXPECT_FALSE(fs::exists(folder / "neuro.toml.tmp"));
  EXPECT_EQ(load_neuro_history(folder), sample_history());
}

TEST_F(NeuroFile, DamagedFileIsKeptAsideNeverOverwritten) {
  testing::LogCapture log("tessary::neuro");
  fs::create_directories(folder);
  const std::string damaged_first = "[streak]\ncurrent_streak = \"twelve\"\nbest_streak = 30\n";
  write_file(file, damaged_first);
  EXPECT_EQ(load_neuro_history(folder), SessionHistory{});
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(read_file(folder / "neuro.toml.invalid"), damaged_first);

  save_neuro_history(folder, sample_history());
  EXPECT_EQ(load_neuro_history(folder), sample_history());

  // A second damaged file goes to the next free name; the older is kept.
  const std::string damaged_second = "not toml at all [";
  write_file(file, damaged_second);
  EXPECT_EQ(load_neuro_history(folder), SessionHistory{});
  EXPECT_EQ(read_file(folder / "neuro.toml.invalid"), damaged_first);
  EXPECT_EQ(read_file(folder / "neuro.toml.invalid.1"), damaged_second);

  // A file damaged after loading (by hand, while the program runs) is still
  // moved aside before a save replaces it.
  const std::string damaged_third = "[streak]\n";
  write_file(file, damaged_third);
  save_neuro_history(folder, sample_history());
  EXPECT_EQ(load_neuro_history(folder), sample_history());
  EXPECT_EQ(read_file(folder / "neuro.toml.invalid"), damaged_first);
  EXPECT_EQ(read_file(folder / "neuro.toml.invalid.1"), damaged_second);
  EXPECT_EQ(read_file(folder / "neuro.toml.invalid.2"), damaged_third);

  bool warned = false;
  for (const std::string& line : log.lines()) warned |= line.find("kept aside") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(NeuroFile, LinkedFileIsWrittenThroughWithItsPermissions) {
  fs::create_directories(folder);
  const fs::path real = root / "dotfiles-neuro.toml";
  write_file(real, file_text(SessionHistory{}));
  ::chmod(real.c_str(), 0640);
  fs::create_symlink(real, file);

  save_neuro_history(folder, sample_history());
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(read_file(real), file_text(sample_history()));
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(NeuroFile, FailedWriteLeavesThePreviousFile) {
  save_neuro_history(folder, sample_history());
  const std::string before = read_file(file);
  SessionHistory changed = sample_history();
  changed.streak.current_streak = 3;

  // The bytes cannot be written (a file size limit stands in for a full
  // disk): the file keeps its content and no temporary file is left.
  {
    FileSizeLimit limit(16);
    save_neuro_history(folder, changed);
  }
  EXPECT_EQ(read_file(file), before);
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename(), "neuro.toml");
  }

  // A link planted at the temporary name is never written through: it is
  // replaced by a private file of the folder.
  const fs::path elsewhere = root / "elsewhere.txt";
  write_file(elsewhere, "keep me");
  fs::create_symlink(elsewhere, folder / "neuro.toml.tmp");
  save_neuro_history(folder, changed);
  EXPECT_EQ(read_file(file), file_text(changed));
  EXPECT_EQ(read_file(elsewhere), "keep me");
  EXPECT_FALSE(fs::exists(folder / "neuro.toml.tmp"));
}

}  // namespace
}  // namespace tessary::neuro
