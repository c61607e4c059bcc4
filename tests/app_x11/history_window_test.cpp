// The program under Xvfb keeping a manuscript's writing history: a snapshot
// committed once the writer pauses, while the program runs; the passage a
// later snapshot deleted set aside in the deletions index and counted when
// the session ends; and an untitled document that leaves the loop asleep.

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "app_x11/program_window.h"
#include "chronicle/deletions_index.h"

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;

// The first snapshot comes 8 s after the last keystroke; a sanitizer build
// on a shared machine may take far longer to commit it.
constexpr std::chrono::milliseconds SNAPSHOT_DEADLINE{30000};

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  if (::pclose(pipe) != 0) output += "\n(failed)";
  return output;
}

class HistoryWindow : public ProgramWindow {
 protected:
  void SetUp() override {
    ProgramWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    book = home() / "book";
    std::filesystem::create_directories(book);
    make_manuscript(book);
    write_text_file(book / "a.md", "Alpha paragraph.\n\nAlpha second.\n");
    write_text_file(book / "b.md", "Beta.\n");
    write_text_file(book / "c.md", "Gamma.\n");
  }

  std::string git(const std::string& arguments) {
    const std::string repository = (book / "tessary" / "history").string();
    return run("HOME='" + home().string() + "' GIT_CONFIG_NOSYSTEM=1 git --git-dir='" + repository + "' " + arguments +
               " 2>&1");
  }
  std::size_t commits() {
    const std::string log = git("log --format=%s");
    if (log.find("(failed)") != std::string::npos) return 0;
    std::size_t count = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) count += line == "Tessary writing snapshot";
    return count;
  }
  void close_program() {
    ASSERT_TRUE(x().key("alt+F4"));
    auto status = program_->wait_for_exit();
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(status->success()) << status->describe();
  }

  std::filesystem::path book;
};

TEST_F(HistoryWindow, SnapshotsCommitWhileRunningAndDeletedParagraphsAreSetAside) {
  auto window = open_on(book / "a.md");
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().type_text("Opening words. "));
  ASSERT_TRUE(x().key("ctrl+s"));
  ASSERT_TRUE(wait_until([&] { return read_file_bytes(book / "a.md").find("Opening words.") != std::string::npos; }))
      << read_file_bytes(book / "a.md");
  // Idle: the automatic snapshot commits while the program runs.
  ASSERT_TRUE(wait_until([&] { return commits() == 1; }, SNAPSHOT_DEADLINE)) << git("log");
  close_program();
  EXPECT_EQ(commits(), 1u) << "the closing snapshot of unchanged text made a commit";
  EXPECT_EQ(git("show HEAD:a.md"), read_file_bytes(book / "a.md"));
  EXPECT_EQ(git("fsck --strict"), "");
  const std::string saved = read_file_bytes(book / "a.md");
  const std::string first_line = saved.substr(0, saved.find('\n'));

  // The first paragraph's text deleted and saved.
  window = open_on(book / "a.md");
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().key("ctrl+Home"));
  ASSERT_TRUE(x().key("shift+End"));
  ASSERT_TRUE(x().key("BackSpace"));
  ASSERT_TRUE(x().key("ctrl+s"));
  ASSERT_TRUE(wait_until([&] { return read_file_bytes(book / "a.md").find(first_line) == std::string::npos; }));
  ASSERT_TRUE(wait_until([&] { return commits() == 2; }, SNAPSHOT_DEADLINE)) << git("log");
  close_program();
  EXPECT_EQ(commits(), 2u);
  const std::optional<chronicle::DeletionsIndex> index = chronicle::load_deletions_index(book);
  ASSERT_TRUE(index);
  const std::string head = git("rev-parse HEAD");
  ASSERT_EQ(index->lost.size(), 1u);
  EXPECT_EQ(index->lost[0].text, first_line);
  EXPECT_EQ(index->lost[0].path, "a.md");
  EXPECT_EQ(index->lost[0].rev + "\n", head);
  EXPECT_NE(program_->log().find("session reflection: 1 passage(s) set aside, 0 recovered"), std::string::npos)
      << program_->log();
  EXPECT_EQ(git("fsck --strict"), "");
}

TEST_F(HistoryWindow, AnUntitledDocumentLeavesTheLoopAsleep) {
  mark_tutorial_completed();
  auto program =
      session_->launch(TESSARY_PROGRAM, {}, {"TESSARY_LOG=info,tessary::chrome::shell::wakeup=trace"});
  ASSERT_TRUE(program) << program.error();
  program_.emplace(std::move(*program));
  auto window = x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().type_text("Draft"));
  ASSERT_TRUE(x().wait_for_title(*window, "Untitled — Edited — Tessary", WAIT_DEADLINE));
  // Past the 8 s at which a snapshot would have been due.
  std::this_thread::sleep_for(10s);
  auto wakeups = [&] {
    std::vector<std::string> lines;
    std::istringstream log(program_->log());
    for (std::string line; std::getline(log, line);) {
      if (line.find("next wake-up:") != std::string::npos) lines.push_back(line.substr(line.find("next wake-up:")));
    }
    return lines;
  };
  const std::vector<std::string> before = wakeups();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back(), "next wake-up: events only");
  std::this_thread::sleep_for(1s);
  // Asleep: not a turn a frame.
  EXPECT_LT(wakeups().size(), before.size() + 5);
}

}  // namespace
}  // namespace tessary::testing
