/*
 * Checks how the session state is recorded, looked up, saved as TOML and read back. Most cases run
 * on a fixture that gives each test its own folder, a settable clock and an empty state, so times
 * and entries can be compared exactly. Entries are stored under the key that session_key derives
 * from a path, and a restore goes back through the same key. The file cases pass a state through
 * render, save and load and compare bytes as well as values. The last case turns restored offsets
 * into positions that are valid in the current text.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/content_hash.h"
#include "rope/rope.h"
#include "support/temporary_folder.h"

namespace tessary::session {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;
using testing::write_text_file;

class SessionStateTest : public ::testing::Test {
 protected:
  // Creates the file on first use and leaves an existing one untouched. The file has to be real
  // because session_key resolves links only for files it can find, and recent_files leaves out
  // missing ones.
  std::filesystem::path file(const std::string& name) {
    std::filesystem::path path = folder_ / name;
    if (!std::filesystem::exists(path)) write_text_file(path, "text");
    return path;
  }
  void tick(int seconds = 1) { clock_.advance(std::chrono::seconds(seconds)); }

  TemporaryFolder folder_;
  // A fixed start makes last_accessed predictable: a record made after tick(60) must carry
  // 1700000060.
  FakeClock clock_{WallInstant(std::chrono::seconds(1700000000))};
  SessionState state_;
};

TEST_F(SessionStateTest, RecordingKeepsTheModeAndMovesTheTime) {
  std::filesystem::path novel = file("novel.md");
  record_file_state(state_, novel, 10, 5, -3.5f, 0xabc, clock_);
  set_editing_mode_for(state_, novel, EditingMode::Raw, clock_);
  tick(60);
  // record_file_state takes no mode, so the Raw expected below can only come from the entry that
  // was already there.
  record_file_state(state_, novel, 20, 15, 0.0f, 0xdef, clock_);

  ASSERT_EQ(state_.files.size(), 1u);
  const FileEntry& entry = state_.files.at(session_key(novel));
  EXPECT_EQ(entry, (FileEntry{20, 15, 0.0f, 0xdef, 1700000060, EditingMode::Raw}));
  EXPECT_EQ(state_.last_file, session_key(novel));
}

TEST_F(SessionStateTest, FiftyFirstFileEvictsTheOldest) {
  std::vector<std::filesystem::path> paths;
  for (std::size_t index = 0; index < MAX_SESSION_ENTRIES + 1; ++index) {
    paths.push_back(file("doc-" + std::to_string(index) + ".md"));
  }
  // Fills the state exactly to its limit. The tick after each record gives paths[i] the time
  // 1700000000 + i, so there is one clear oldest entry and no tie.
  for (std::size_t index = 0; index < MAX_SESSION_ENTRIES; ++index) {
    record_file_state(state_, paths[index], index, 0, 0, 0, clock_);
    tick();
  }
  // Touch the first so that the second is now the oldest.
  record_file_state(state_, paths[0], 0, 0, 0, 0, clock_);
  tick();
  // With a limit of N, paths[0] now has the time 1700000000 + N while paths[1] still has
  // 1700000001. Adding one more entry must therefore drop paths[1], even though paths[0] was
  // inserted first.
  record_file_state(state_, paths[MAX_SESSION_ENTRIES], 0, 0, 0, 0, clock_);

  EXPECT_EQ(state_.files.size(), MAX_SESSION_ENTRIES);
  EXPECT_FALSE(state_.files.contains(session_key(paths[1])));
  EXPECT_TRUE(state_.files.contains(session_key(paths[0])));
  EXPECT_TRUE(state_.files.contains(session_key(paths[MAX_SESSION_ENTRIES])));
}

TEST_F(SessionStateTest, SetEditingModeOnAnUnknownFile) {
  std::filesystem::path notes = file("notes.md");
  // Choosing a mode for a file with no entry creates one with zero positions and a zero hash. It
  // doesn't count as opening the file, so last_file stays unset.
  set_editing_mode_for(state_, notes, EditingMode::Raw, clock_);
  EXPECT_EQ(state_.files.at(session_key(notes)), (FileEntry{0, 0, 0.0f, 0, 1700000000, EditingMode::Raw}));
  EXPECT_EQ(state_.last_file, std::nullopt);
  FileRestore restore = restore_state_for(state_, notes, compute_content_hash("text"));
  // The stored hash is still 0 and doesn't match the hash of "text", yet the mode is returned. The
  // mode doesn't depend on the text being unchanged.
  EXPECT_FALSE(restore.hash_matches);
  EXPECT_EQ(restore.editing_mode, EditingMode::Raw);
  EXPECT_EQ(editing_mode_for(state_, notes), EditingMode::Raw);
}

TEST_F(SessionStateTest, RestoreReportsWhetherTheTextIsTheSame) {
  std::filesystem::path novel = file("novel.md");
  FileRestore unknown = restore_state_for(state_, novel, 1);
  EXPECT_EQ(unknown.cursor_offset, 0u);
  EXPECT_EQ(unknown.scroll_anchor_byte, 0u);
  EXPECT_EQ(unknown.scroll_anchor_delta, 0.0f);
  EXPECT_EQ(unknown.editing_mode, EditingMode::Wysiwyg);
  EXPECT_FALSE(unknown.hash_matches);
  // restore_state_for fills in Wysiwyg for an unknown file, while editing_mode_for returns
  // nothing, so a caller can tell a stored choice from a default.
  EXPECT_EQ(editing_mode_for(state_, novel), std::nullopt);

  record_file_state(state_, novel, 7, 3, -12.5f, 99, clock_);
  FileRestore same = restore_state_for(state_, novel, 99);
  EXPECT_TRUE(same.hash_matches);
  EXPECT_EQ(same.cursor_offset, 7u);
  EXPECT_EQ(same.scroll_anchor_byte, 3u);
  EXPECT_EQ(same.scroll_anchor_delta, -12.5f);
  EXPECT_FALSE(restore_state_for(state_, novel, 100).hash_matches);
}

TEST_F(SessionStateTest, RecentFilesNewestFirstExistingOnly) {
  std::vector<std::filesystem::path> paths;
  for (int index = 0; index < 10; ++index) {
    paths.push_back(file("doc-" + std::to_string(index) + ".md"));
    record_file_state(state_, paths.back(), 0, 0, 0, 0, clock_);
    tick();
  }
  auto keys = [](const std::vector<std::filesystem::path>& list) {
    std::vector<std::string> result;
    for (const auto& path : list) result.push_back(path.filename().string());
    return result;
  };
  // doc-9 is passed as the file to leave out, so the five newest others start at doc-8. The next
  // call leaves nothing out and starts at doc-9.
  EXPECT_EQ(keys(recent_files(state_, paths[9], 5)),
            (std::vector<std::string>{"doc-8.md", "doc-7.md", "doc-6.md", "doc-5.md", "doc-4.md"}));
  EXPECT_EQ(keys(recent_files(state_, std::nullopt, 2)), (std::vector<std::string>{"doc-9.md", "doc-8.md"}));
  // Missing files must be skipped before the limit is counted. Without doc-8 and doc-6 the list
  // reaches back to doc-2 and still has five names.
  std::filesystem::remove(paths[8]);
  std::filesystem::remove(paths[6]);
  EXPECT_EQ(keys(recent_files(state_, paths[9], 5)),
            (std::vector<std::string>{"doc-7.md", "doc-5.md", "doc-4.md", "doc-3.md", "doc-2.md"}));
}

TEST_F(SessionStateTest, OneKeyForOneFile) {
  std::filesystem::path novel = file("novel.md");
  std::filesystem::create_directory(folder_ / "sub");
  std::filesystem::create_symlink(novel, folder_ / "link.md");
  // Different spellings of one path must give one key, or the same file would get several entries
  // with separate positions.
  EXPECT_EQ(session_key(folder_ / "sub" / ".." / "novel.md"), session_key(novel));
  EXPECT_EQ(session_key(folder_ / "link.md"), session_key(novel));
  EXPECT_EQ(session_key(novel), std::filesystem::canonical(novel).string());
  // A file that cannot be found keeps the path as given, made valid UTF-8.
  EXPECT_EQ(session_key("missing/n\xffote.md"), "missing/n\xEF\xBF\xBDote.md");
}

TEST_F(SessionStateTest, SavedFileIsSortedAndByteStable) {
  SessionState state;
  state.last_file = R"(/home/w/it's.md)";
  state.tutorial_completed = true;
  // b.md is inserted before a.md, yet a.md is written first. The float 0.1f is written with the
  // digits of its double value, 0.10000000149011612, so reading it back gives the same float.
  state.files["/home/w/b.md"] = FileEntry{1, 2, 0.1f, 0, 1700000000, EditingMode::Raw};
  // UINT64_MAX doesn't fit a signed 64-bit TOML integer, so the hash is written as a string of 16
  // hexadecimal digits, padded with zeros.
  state.files["/home/w/a.md"] = FileEntry{3, 4, -0.0f, UINT64_MAX, 1700000001, EditingMode::Wysiwyg};
  const std::string expected =
      "last_file = \"/home/w/it's.md\"\n"
      "tutorial_completed = true\n"
      "\n"
      "[files.\"/home/w/a.md\"]\n"
      "cursor_offset = 3\n"
      "scroll_anchor_byte = 4\n"
      "scroll_anchor_delta = -0.0\n"
      "content_hash = \"ffffffffffffffff\"\n"
      "last_accessed = 1700000001\n"
      "editing_mode = \"wysiwyg\"\n"
      "\n"
      "[files.\"/home/w/b.md\"]\n"
      "cursor_offset = 1\n"
      "scroll_anchor_byte = 2\n"
      "scroll_anchor_delta = 0.10000000149011612\n"
      "content_hash = \"0000000000000000\"\n"
      "last_accessed = 1700000000\n"
      "editing_mode = \"raw\"\n";
  EXPECT_EQ(render_session(state), expected);

  save_session(folder_.path(), state);
  EXPECT_EQ(read_text_file(folder_ / "session.toml"), expected);
  SessionState loaded = load_session(folder_.path());
  EXPECT_EQ(loaded, state);
  // -0.0 and 0.0 compare equal, so the state comparison above can't notice a lost sign. Saving
  // again and comparing bytes does.
  save_session(folder_.path(), loaded);
  EXPECT_EQ(read_text_file(folder_ / "session.toml"), expected);

  // An unset last_file leaves no line at all, while an empty files table still gets its header.
  EXPECT_EQ(render_session(SessionState{}), std::string("tutorial_completed = false\n\n[files]\n"));
  EXPECT_EQ(parse_session("tutorial_completed = false\n\n[files]\n"), SessionState{});
}

TEST_F(SessionStateTest, LoadingOddFiles) {
  write_text_file(folder_ / "session.toml", "tutorial_completed = true\n");
  SessionState only_flag = load_session(folder_.path());
  EXPECT_TRUE(only_flag.tutorial_completed);
  EXPECT_TRUE(only_flag.files.empty());
  EXPECT_EQ(only_flag.last_file, std::nullopt);

  // One bad entry: the whole state starts empty and the file is kept aside.
  const std::string bad =
      "last_file = 'a'\n[files.a]\ncursor_offset = 1\nscroll_anchor_byte = 0\nlast_accessed = 0\ncontent_hash = "
      "'0x1'\n";
  write_text_file(folder_ / "session.toml", bad);
  // The valid last_file is dropped along with the bad entry; nothing is salvaged from a file that
  // fails to parse.
  EXPECT_EQ(load_session(folder_.path()), SessionState{});
  EXPECT_EQ(read_text_file(folder_ / "session.toml.invalid"), bad);
}

TEST_F(SessionStateTest, OutOfRangeOffsetFailsTheSaveAndKeepsTheFile) {
  SessionState state;
  // 9223372036854775807 is 2^63 - 1, the largest signed 64-bit integer, and must still be written.
  state.files["/a.md"] = FileEntry{9223372036854775807ull, 0, 0, 0, 0, EditingMode::Wysiwyg};
  save_session(folder_.path(), state);
  std::string written = read_text_file(folder_ / "session.toml");
  EXPECT_NE(written.find("cursor_offset = 9223372036854775807\n"), std::string::npos);

  // One more no longer fits. Rendering then yields no text, and the save must leave the earlier
  // file as it was.
  state.files["/a.md"].cursor_offset = 9223372036854775808ull;
  EXPECT_FALSE(render_session(state));
  save_session(folder_.path(), state);
  EXPECT_EQ(read_text_file(folder_ / "session.toml"), written);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "session.toml.tmp"));
}

TEST(RestoredPositions, ClampedAndSnappedToCharacters) {
  // The characters start at bytes 0, 1, 2, 4 and 5, and the text ends at 8. An offset inside a
  // character moves back to its start, so 3 becomes 2 and 7 becomes 5. Anything past the end
  // becomes 8, which is itself a valid position.
  const std::string text = "ab\xC3\xA9" "c\xE2\x9C\x8D";  // "abéc✍": 8 bytes
  const struct {
    std::uint64_t stored;
    std::size_t restored;
  } cases[] = {
      {0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {6, 5}, {7, 5}, {8, 8}, {9, 8}, {UINT64_MAX, 8},
  };
  for (const auto& test : cases) {
    FileRestore restore{test.stored, test.stored, 4.0f, EditingMode::Wysiwyg, true};
    // The same offsets go through a plain string and a Rope, which must agree on every result.
    RestoredPositions from_text = clamp_restore_to_text(restore, text);
    RestoredPositions from_rope = clamp_restore_to_text(restore, Rope(text));
    EXPECT_EQ(from_text.cursor_offset, test.restored) << test.stored;
    EXPECT_EQ(from_text.scroll_anchor_byte, test.restored) << test.stored;
    EXPECT_EQ(from_rope.cursor_offset, test.restored) << test.stored;
    EXPECT_EQ(from_rope.scroll_anchor_byte, test.restored) << test.stored;
    EXPECT_EQ(from_text.scroll_anchor_delta, 4.0f);
  }
  // A scroll delta that is NaN or infinite becomes 0, and offset 1 in an empty text becomes 0.
  FileRestore odd{1, 1, std::numeric_limits<float>::quiet_NaN(), EditingMode::Raw, true};
  EXPECT_EQ(clamp_restore_to_text(odd, "").cursor_offset, 0u);
  EXPECT_EQ(clamp_restore_to_text(odd, "").scroll_anchor_delta, 0.0f);
  odd.scroll_anchor_delta = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(clamp_restore_to_text(odd, "x").scroll_anchor_delta, 0.0f);
}

}  // namespace
}  // namespace tessary::session
