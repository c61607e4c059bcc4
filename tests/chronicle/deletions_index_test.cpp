// The deletions index file: the exact bytes written, what the reader takes
// and refuses, times at the edges, and cut files.
#include <gtest/gtest.h>

#include <chrono>

#include "chronicle/deletions_index.h"
#include "support/temporary_folder.h"

namespace tessary::chronicle {
namespace {

using namespace std::chrono_literals;

// Forty characters, the length of a SHA-1 commit id in hex. The index format itself does not
// depend on that length: other cases here use "h" and "r".
const std::string HEAD(40, 'f');
const std::string REV(40, 'a');

// The texts hold what JSON has to escape (quotes, a backslash, a tab, a line feed, a control
// character) next to what may stay as it is, such as a slash and letters of more than one byte.
// The second time is 0, the lowest value the field can hold.
PersistedIndex two_passages() {
  return PersistedIndex{HEAD, {{"Er sagte \"nein\" \\ und\tging\nfort", REV, "kapitel/1.md", 1700000000},
                               {"\x1f ünd / é", REV, "b.md", 0}}};
}

TEST(DeletionsIndex, ExactBytes) {
  EXPECT_EQ(render_deletions_index(two_passages()),
            "{\"head\":\"" + HEAD + "\",\"lost\":[{\"text\":\"Er sagte \\\"nein\\\" \\\\ und\\tging\\nfort\",\"rev\":\"" +
                REV + "\",\"path\":\"kapitel/1.md\",\"at_secs\":1700000000},{\"text\":\"\\u001f ünd / é\",\"rev\":\"" +
                REV + "\",\"path\":\"b.md\",\"at_secs\":0}]}");
  EXPECT_EQ(render_deletions_index(PersistedIndex{HEAD, {}}), "{\"head\":\"" + HEAD + "\",\"lost\":[]}");
  // Backspace, form feed and carriage return have short escapes, 0x01 has none, and 0x7f is
  // written raw because JSON requires escapes only below 0x20.
  EXPECT_EQ(render_deletions_index(PersistedIndex{"h", {{"\b\f\r\x01\x7f", "r", "p", 1}}}),
            "{\"head\":\"h\",\"lost\":[{\"text\":\"\\b\\f\\r\\u0001\x7f\",\"rev\":\"r\",\"path\":\"p\",\"at_secs\":1}]}");
}

// A round trip through the file keeps the texts but not every time: the file holds whole seconds,
// and none below zero.
TEST(DeletionsIndex, SavedAndLoadedBack) {
  testing::TemporaryFolder folder;
  const std::vector<LostPassage> lost = {
      {"a \"quoted\" \\ passage\twith\nbreak", REV, "a.md", std::chrono::system_clock::time_point{1700000000s + 750ms}},
      {"before the epoch", REV, "b.md", std::chrono::system_clock::time_point{-5s}},
  };
  save_deletions_index(folder.path(), HEAD, lost);
  const std::optional<DeletionsIndex> loaded = load_deletions_index(folder.path());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->head, HEAD);
  ASSERT_EQ(loaded->lost.size(), 2u);
  EXPECT_EQ(loaded->lost[0].text, lost[0].text);
  // The 750 milliseconds are dropped, not rounded up to the next second.
  EXPECT_EQ(loaded->lost[0].at, std::chrono::system_clock::time_point{1700000000s});
  // Five seconds before the epoch cannot be written as an unsigned number, so the passage comes
  // back at the epoch itself.
  EXPECT_EQ(loaded->lost[1].at, std::chrono::system_clock::time_point{});

  // Saving an empty list replaces the two earlier passages and still leaves a file, which loads as
  // an index without passages. That is a different result from having no index.
  save_deletions_index(folder.path(), HEAD, {});
  EXPECT_EQ(testing::read_text_file(deletions_index_path(folder.path())), "{\"head\":\"" + HEAD + "\",\"lost\":[]}");
  EXPECT_EQ(load_deletions_index(folder.path()), (DeletionsIndex{HEAD, {}}));

  // The byte 0xff never occurs in UTF-8, so this file is refused although its JSON structure is
  // complete.
  testing::write_text_file(deletions_index_path(folder.path()), "{\"head\":\"\xff\",\"lost\":[]}");
  EXPECT_FALSE(load_deletions_index(folder.path()));
  std::filesystem::remove(deletions_index_path(folder.path()));
  EXPECT_FALSE(load_deletions_index(folder.path()));
}

// An empty expected value means that the reader must refuse the whole text; no case accepts a part
// of it.
struct ReaderCase {
  const char* name;
  std::string text;
  std::optional<PersistedIndex> expected;
};

TEST(DeletionsIndex, Reader) {
  const PersistedHunk hunk{"t", "r", "p", 5};
  const PersistedIndex one{"h", {hunk}};
  const std::string hunk_object = R"({"text":"t","rev":"r","path":"p","at_secs":5})";
  // The value is inserted as raw JSON, so a caller that wants a string has to pass the quotes too.
  auto with_secs = [](const std::string& secs) {
    return R"({"head":"h","lost":[{"text":"t","rev":"r","path":"p","at_secs":)" + secs + "}]}";
  };
  // The array forms depend on position: head, lost for the index and text, rev, path, at_secs for
  // a hunk, with no element missing or added. Unknown keys are skipped together with their nested
  // content, so a "head" inside one is not counted as a second head. The seconds must be a plain
  // unsigned 64-bit integer: 2^64-1 is the last value taken, and -0 is refused although it equals
  // zero.
  const std::vector<ReaderCase> cases = {
      {"the written form", R"({"head":"h","lost":[)" + hunk_object + "]}", one},
      {"keys in another order", R"({"lost":[{"at_secs":5,"path":"p","rev":"r","text":"t"}],"head":"h"})", one},
      {"white space and line breaks",
       " {\n  \"head\" : \"h\" ,\r\n\t\"lost\" : [ { \"text\":\"t\", \"rev\" : \"r\",\n \"path\":\"p\",\"at_secs\" : 5 } ]\n}\n ",
       one},
      {"unknown keys skipped, whatever their value",
       R"({"x":{"head":1,"lost":[[[]]]},"head":"h","lost":[{"text":"t","more":[1,null,true,-2.5],"rev":"r","path":"p","at_secs":5}],"y":null})",
       one},
      {"array form of the index", R"(["h",[)" + hunk_object + "]]", one},
      {"array form of a hunk", R"({"head":"h","lost":[["t","r","p",5]]})", one},
      {"array forms of both", R"(["h",[["t","r","p",5]]])", one},
      {"no passages", R"({"head":"h","lost":[]})", PersistedIndex{"h", {}}},
      {"the head given twice", R"({"head":"h","head":"g","lost":[]})", std::nullopt},
      {"a hunk field given twice", R"({"head":"h","lost":[{"text":"t","text":"t","rev":"r","path":"p","at_secs":5}]})",
       std::nullopt},
      {"a missing head", R"({"lost":[]})", std::nullopt},
      {"a missing hunk field", R"({"head":"h","lost":[{"text":"t","rev":"r","path":"p"}]})", std::nullopt},
      {"an index array too short", R"(["h"])", std::nullopt},
      {"an index array too long", R"(["h",[],"x"])", std::nullopt},
      {"a hunk array too short", R"({"head":"h","lost":[["t","r","p"]]})", std::nullopt},
      {"a hunk array too long", R"({"head":"h","lost":[["t","r","p",5,6]]})", std::nullopt},
      {"a hunk array too long by an object", R"({"head":"h","lost":[["t","r","p",5,{}]]})", std::nullopt},
      {"trailing text", R"({"head":"h","lost":[]}x)", std::nullopt},
      {"a second value", R"({"head":"h","lost":[]}{})", std::nullopt},
      {"a head that is no string", R"({"head":1,"lost":[]})", std::nullopt},
      {"lost that is no array", R"({"head":"h","lost":{}})", std::nullopt},
      {"a hunk that is a string", R"({"head":"h","lost":["t"]})", std::nullopt},
      {"a text that is a number", R"({"head":"h","lost":[[1,"r","p",5]]})", std::nullopt},
      {"at_secs as a string", with_secs("\"5\""), std::nullopt},
      {"at_secs of 0", with_secs("0"), PersistedIndex{"h", {{"t", "r", "p", 0}}}},
      {"at_secs of 2^64-1", with_secs("18446744073709551615"), PersistedIndex{"h", {{"t", "r", "p", 18446744073709551615u}}}},
      {"at_secs of 2^64", with_secs("18446744073709551616"), std::nullopt},
      {"at_secs of -1", with_secs("-1"), std::nullopt},
      {"at_secs of -0", with_secs("-0"), std::nullopt},
      {"at_secs of 1.5", with_secs("1.5"), std::nullopt},
      {"at_secs of 1e3", with_secs("1e3"), std::nullopt},
      {"a scalar at the top", "\"h\"", std::nullopt},
      {"nothing", "", std::nullopt},
      {"only white space", " \n", std::nullopt},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_deletions_index(c.text), c.expected);
  }
}

// Parsing takes any unsigned 64-bit count of seconds, but loading must also turn it into a time
// point. One passage outside the clock's range makes the load give nothing.
TEST(DeletionsIndex, TimeBeyondTheClockMakesTheFileUnusable) {
  testing::TemporaryFolder folder;
  std::filesystem::create_directories(folder / "tessary");
  auto file_with = [&](const std::string& secs) {
    testing::write_text_file(deletions_index_path(folder.path()),
                             R"({"head":"h","lost":[{"text":"t","rev":"r","path":"p","at_secs":)" + secs + "}]}");
    return load_deletions_index(folder.path());
  };
  EXPECT_FALSE(file_with("18446744073709551615"));
  EXPECT_FALSE(file_with("9223372037"));
  // With a clock that counts nanoseconds in a signed 64-bit integer, the latest time is about
  // 9223372036.85 seconds after the epoch, so this whole second fits and the next does not.
  const auto latest = file_with("9223372036");
  ASSERT_TRUE(latest);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(latest->lost[0].at.time_since_epoch()).count(),
            9223372036);
}

// Tries each prefix from no bytes to the full text. A prefix may be refused, but one that parses
// must give the complete index, so that a cut file cannot pass for a shorter list of passages.
TEST(DeletionsIndex, CutFileGivesNothingOrTheWholeIndex) {
  const PersistedIndex index = two_passages();
  const std::string bytes = render_deletions_index(index);
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::optional<PersistedIndex> parsed = parse_deletions_index(std::string_view(bytes).substr(0, length));
    if (parsed) {
      EXPECT_EQ(*parsed, index) << "cut at " << length;
    }
  }
  // The loop would also pass with a reader that refuses everything; this rules it out.
  EXPECT_EQ(parse_deletions_index(bytes), index);
}

}  // namespace
}  // namespace tessary::chronicle
