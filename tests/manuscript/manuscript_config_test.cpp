/*
 * Turns manuscript settings into TOML and back, and checks how the file on disk is replaced. The
 * text tests use render_manuscript_config and parse_manuscript_config alone, while the file tests
 * go through save_manuscript_config and read_manuscript_config in a temporary folder. The two
 * levels treat bad input differently: parsing returns an error, reading a file gives defaults
 * instead, and saving over an unusable file first keeps its bytes under another name.
 */
#include "manuscript/manuscript_config.h"

#include <gtest/gtest.h>

#include "support/temporary_folder.h"

namespace tessary::manuscript {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;
using testing::write_text_file;

TEST(ManuscriptConfigFile, WrittenInTheFixedLayout) {
  ManuscriptConfig config;
  config.title = "The Writer's Book";
  // Zero is a set value and must be written; only an unset goal leaves its line out.
  config.daily_goal_words = 0;
  config.manuscript_word_target = 80000;
  config.deadline = "2025-03-01";
  config.spelling.ignored_words = {"apple", "Brook"};
  // The entries are deliberately not in name order: their sequence is the order of the manuscript,
  // so rendering must not sort them.
  config.files = {{"b.md", true}, {"a.md", false}};
  auto text = render_manuscript_config(config);
  ASSERT_TRUE(text);
  // The plain keys have to come before [spelling], because in TOML a key after a table header
  // belongs to that table. Two ignored words are laid out one per line with a trailing comma; a
  // single word stays on the line of its key.
  EXPECT_EQ(*text,
            "title = \"The Writer's Book\"\n"
            "daily_goal_words = 0\n"
            "manuscript_word_target = 80000\n"
            "deadline = \"2025-03-01\"\n"
            "\n"
            "[spelling]\n"
            "ignored_words = [\n"
            "    \"apple\",\n"
            "    \"Brook\",\n"
            "]\n"
            "\n"
            "[[files]]\n"
            "name = \"b.md\"\n"
            "show_scenes = true\n"
            "\n"
            "[[files]]\n"
            "name = \"a.md\"\n"
            "show_scenes = false\n");
  auto parsed = parse_manuscript_config(*text);
  ASSERT_TRUE(parsed) << parsed.error().to_string();
  EXPECT_EQ(*parsed, config);
}

TEST(ManuscriptConfigFile, EmptyPartsLeaveNoTrace) {
  // With nothing set the text is empty, down to the table headers, which is why a new marker file
  // can have zero bytes.
  EXPECT_EQ(render_manuscript_config(ManuscriptConfig{}).value(), "");

  ManuscriptConfig config;
  config.spelling.ignored_words = {"one"};
  EXPECT_EQ(render_manuscript_config(config).value(), "[spelling]\nignored_words = [\"one\"]\n");

  // An empty title is present, and stays so.
  ManuscriptConfig titled;
  titled.title = "";
  EXPECT_EQ(render_manuscript_config(titled).value(), "title = \"\"\n");
  EXPECT_EQ(parse_manuscript_config("title = \"\"\n").value(), titled);
}

TEST(ManuscriptConfigFile, ReadingAcceptsAndRejects) {
  ManuscriptConfig defaults;
  ManuscriptConfig largest;
  // This is 2^32 - 1, the largest goal accepted; the table below also tries 4294967296, which must
  // be rejected and not wrap to 0.
  largest.daily_goal_words = 4294967295u;
  ManuscriptConfig one_file;
  // The matching text has no show_scenes, so the flag must default to true.
  one_file.files = {{"a.md", true}};
  // Unknown keys are ignored at every level tried here, and keys are case-sensitive, so Title is
  // merely unknown. A wrong type, a number out of range, a missing name or a repeated key rejects
  // the whole text; no partly filled configuration comes back.
  const struct {
    const char* text;
    std::optional<ManuscriptConfig> expected;  // none: the file is rejected
  } cases[] = {
      {"", defaults},
      {"unknown = 1\n", defaults},
      {"Title = \"ignored\"\n", defaults},
      {"[spelling]\nignored_words = []\n", defaults},
      {"[spelling]\nother = 1\n", defaults},
      {"files = []\n", defaults},
      {"daily_goal_words = 4294967295\n", largest},
      {"[[files]]\nname = \"a.md\"\nextra = 5\n", one_file},
      {"title = 5\n", std::nullopt},
      {"daily_goal_words = -1\n", std::nullopt},
      {"daily_goal_words = 4294967296\n", std::nullopt},
      {"daily_goal_words = 500.0\n", std::nullopt},
      {"[[files]]\nshow_scenes = false\n", std::nullopt},
      {"title = \"a\"\ntitle = \"b\"\n", std::nullopt},
      {"[spelling]\nignored_words = [1]\n", std::nullopt},
  };
  for (const auto& test : cases) {
    auto parsed = parse_manuscript_config(test.text);
    if (test.expected) {
      ASSERT_TRUE(parsed) << test.text << parsed.error().to_string();
      EXPECT_EQ(*parsed, *test.expected) << test.text;
    } else {
      EXPECT_FALSE(parsed) << test.text;
    }
  }
  // Calling error() is valid only on a failed parse; the same text is among the rejected cases
  // above.
  EXPECT_NE(parse_manuscript_config("[[files]]\nshow_scenes = false\n").error().message.find("missing field `name`"),
            std::string::npos);
}

TEST(ManuscriptConfigFile, SaveCreatesTheFolderAndReadsBack) {
  TemporaryFolder folder;
  // Neither book nor tessary exists yet, so saving has to create both levels.
  std::filesystem::path path = folder / "book" / "tessary" / "manuscript.toml";
  ManuscriptConfig config;
  config.title = "Book";
  config.files = {{"a.md", false}};
  save_manuscript_config(config, path);
  EXPECT_EQ(read_text_file(path), "title = \"Book\"\n\n[[files]]\nname = \"a.md\"\nshow_scenes = false\n");
  // No temporary file of this name may stay beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(folder / "book" / "tessary" / "manuscript.toml.tmp"));
  EXPECT_EQ(read_manuscript_config(path), config);
}

TEST(ManuscriptConfigFile, UnusableFileReadsAsDefaultsAndIsKeptAsideBeforeASave) {
  TemporaryFolder folder;
  std::filesystem::path path = folder / "manuscript.toml";
  // Only the last line is bad TOML. The valid title and goal before it are still not used: reading
  // gives plain defaults.
  const std::string broken = "title = \"Novel\"\ndaily_goal_words = 500\n[[files]]\nname = \"a.md\"\nshow_scenes = oops\n";
  write_text_file(path, broken);

  // Reading alone leaves the file where it is.
  EXPECT_EQ(read_manuscript_config(path), ManuscriptConfig{});
  EXPECT_EQ(read_text_file(path), broken);

  ManuscriptConfig written;
  written.title = "Other";
  save_manuscript_config(written, path);
  // The copy must hold the exact old bytes, so that a writer can still recover the title and goal
  // by hand.
  EXPECT_EQ(read_text_file(folder / "manuscript.toml.invalid"), broken);
  EXPECT_EQ(read_manuscript_config(path), written);

  // A file that reads well is simply replaced; nothing more is kept aside.
  save_manuscript_config(ManuscriptConfig{}, path);
  EXPECT_EQ(read_text_file(path), "");
  EXPECT_FALSE(std::filesystem::exists(folder / "manuscript.toml.invalid.1"));

  // Not UTF-8 is as unusable as bad TOML.
  write_text_file(path, "title = \"\xff\"\n");
  EXPECT_EQ(read_manuscript_config(path), ManuscriptConfig{});
  save_manuscript_config(written, path);
  // The name ending in .invalid is taken by the first broken file, so the second gets .1 and the
  // earlier copy is not overwritten.
  EXPECT_EQ(read_text_file(folder / "manuscript.toml.invalid.1"), "title = \"\xff\"\n");
}

}  // namespace
}  // namespace tessary::manuscript
