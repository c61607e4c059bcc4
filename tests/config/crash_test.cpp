// A process killed at any moment while saving leaves every file holding
// either its old or its new content, and the next save succeeds.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>

#include "config/atomic_write.h"
#include "session/session.h"
#include "settings/settings.h"
#include "support/temporary_folder.h"

namespace tessary::config {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;

// What kill_while_saving needs to know about one kind of file. The versions must differ from each
// other, and `bytes(n)` must give exactly what `save(n)` leaves on disk, because the two are
// compared byte for byte.
struct SavedFile {
  std::filesystem::path target;
  // Only its file name is used, as the base against which leftover names in the target's folder
  // are matched.
  std::filesystem::path temporary;
  // Saves version `n` of the content.
  std::function<void(int)> save;
  // The bytes version `n` gives on disk.
  std::function<std::string(int)> bytes;
};

// Busy-waits, so that the kill lands at a varying point of a save.
void spin_for(std::chrono::microseconds duration) {
  auto until = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < until) {
  }
}

// Runs one kill per round. Version 0 is the known start, the child alternates between 1 and 0, and
// version 2 is kept for the save after the kill, so a successful recovery can't be mistaken for
// something the child wrote. The fixed seed repeats the same sequence of delays on each run.
void kill_while_saving(const SavedFile& file, int rounds, std::uint32_t seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < rounds; ++round) {
    // Replaces the version 2 left by the round before, which would otherwise be a third possible
    // content after an early kill.
    file.save(0);
    ASSERT_EQ(read_text_file(file.target), file.bytes(0));

    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      // Starts with 1 so that the child's first save already changes the content; after that it
      // goes 0, 1, 0 and so on until the kill.
      for (int version = 1;; version = 1 - version) {
        file.save(version);
        // One byte reports one finished save.
        if (::write(progress[1], "s", 1) != 1) ::_exit(0);
      }
    }
    ::close(progress[1]);
    // Let the child finish a few saves, then kill it somewhere in the next.
    int finished_saves = static_cast<int>(random() % 3);
    char byte = 0;
    // Blocks until the child has reported that many saves, between 0 and 2. With the parent's
    // write end closed, a child that died early gives end of file here instead of a hang.
    for (int seen = 0; seen < finished_saves; ++seen) ASSERT_EQ(::read(progress[0], &byte, 1), 1);
    spin_for(std::chrono::microseconds(random() % 4000));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure it is gone before the file is read and saved again.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(progress[0]);

    std::string content = read_text_file(file.target);
    EXPECT_TRUE(content == file.bytes(0) || content == file.bytes(1))
        << "round " << round << ": " << content.size() << " bytes";

    file.save(2);
    EXPECT_EQ(read_text_file(file.target), file.bytes(2)) << "round " << round;
    // The killed writer's temporary file is no one's now: the save removed it.
    for (const auto& entry : std::filesystem::directory_iterator(file.target.parent_path())) {
      EXPECT_FALSE(is_temporary_name_of(entry.path().filename().string(), file.temporary.filename().string()))
          << "round " << round << ": " << entry.path();
    }
  }
}

TEST(CrashWhileSaving, SettingsFile) {
  TemporaryFolder folder;
  auto version = [](int n) {
    settings::Settings record;
    record.active_theme = "Theme " + std::to_string(n);
    record.contact_address = std::string(40000, static_cast<char>('a' + n));
    // The position changes with the version too, so small fields differ as well as the long
    // address.
    record.window = settings::WindowGeometry{n, n, 800, 600};
    return record;
  };
  SavedFile file{folder / "settings.toml", folder / "settings.toml.tmp",
                 [&](int n) { settings::save_settings(folder.path(), version(n)); },
                 [&](int n) { return *settings::render_settings(version(n)); }};
  kill_while_saving(file, 25, 11);
  // The last round ended by saving version 2, so loading must give back that record, not just
  // matching bytes.
  EXPECT_EQ(settings::load_settings(folder.path()), version(2));
}

TEST(CrashWhileSaving, SessionFile) {
  TemporaryFolder folder;
  auto version = [](int n) {
    session::SessionState state;
    for (int entry = 0; entry < 50; ++entry) {
      // Offsets are distinct across versions: entry 49 is 49, 1049 or 2049 for versions 0, 1 and
      // 2.
      state.files["/home/writer/novel/chapter-" + std::to_string(entry) + ".md"] =
          session::FileEntry{static_cast<std::uint64_t>(n * 1000 + entry), 0, 0.5f, 0x1234u, 1700000000u,
                             EditingMode::Wysiwyg};
    }
    state.last_file = "/home/writer/novel/chapter-" + std::to_string(n) + ".md";
    return state;
  };
  SavedFile file{folder / "session.toml", folder / "session.toml.tmp",
                 [&](int n) { session::save_session(folder.path(), version(n)); },
                 [&](int n) { return *session::render_session(version(n)); }};
  kill_while_saving(file, 25, 12);
  EXPECT_EQ(session::load_session(folder.path()), version(2));
}

TEST(CrashWhileSaving, DocumentFile) {
  TemporaryFolder folder;
  // One mebibyte of a single letter, so a cut or mixed file equals neither version.
  auto text = [](int n) { return std::string(1 << 20, static_cast<char>('a' + n)); };
  SavedFile file{folder / "chapter.md", folder / "chapter.md.tessary-tmp",
                 [&](int n) { ASSERT_TRUE(write_file_atomically(folder / "chapter.md", text(n))); }, text};
  kill_while_saving(file, 25, 13);
}

}  // namespace
}  // namespace tessary::config
