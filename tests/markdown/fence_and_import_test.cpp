/*
 * Checks how a line is recognised as a fence opener and its language read, then how a file's text
 * becomes Markdown on import. The file name picks the import path: a Markdown extension keeps the
 * text, other names get it escaped. Reading the escaped text back through from_markdown shows that
 * its characters survive.
 */
#include <gtest/gtest.h>

#include "markdown/fence.h"
#include "markdown/from_markdown.h"
#include "markdown/import.h"

namespace tessary::markdown {
namespace {

TEST(Fence, InfoLanguage) {
  EXPECT_EQ(fence_info_language("toml extra"), "toml");
  EXPECT_EQ(fence_info_language("  rust\t"), "rust");
  // The literal is split because "b" is a hex digit and would otherwise join the \x83 escape.
  EXPECT_EQ(fence_info_language("a\xE2\x80\x83" "b"), "a");  // em space
  EXPECT_FALSE(fence_info_language(""));
  EXPECT_FALSE(fence_info_language(" \t "));
}

TEST(Fence, CodeFenceOpen) {
  struct Case {
    const char* line;
    bool fence;
    std::optional<std::string> lang;
  };
  // Exactly three backticks open a fence here, after at most three spaces of indentation.
  const Case cases[] = {
      {"```", true, std::nullopt},         {"```toml x\r\n", true, "toml"}, {"   ```py", true, "py"},
      {"    ```", false, std::nullopt},    {"````", false, std::nullopt},   {"```a`b", false, std::nullopt},
      {"~~~", false, std::nullopt},        {"``", false, std::nullopt},     {"  ", false, std::nullopt},
  };
  for (const Case& c : cases) {
    auto open = is_code_fence_open(c.line);
    EXPECT_EQ(open.has_value(), c.fence) << c.line;
    if (open) {
      EXPECT_EQ(open->lang, c.lang) << c.line;
    }
  }
}

TEST(Import, MarkdownFilesAreTakenUnchanged) {
  EXPECT_EQ(import_as_markdown("notes/a.MD", "# *x*"), "# *x*");
  EXPECT_EQ(import_as_markdown("a.Markdown", "*x*"), "*x*");
}

TEST(Import, OtherTextReadsBackAsTheSameCharacters) {
  std::string text = "  # Not a heading *really* [1]\n\tx_y <b> 1. & ==\n\nnext";
  std::string imported = import_as_markdown("notes.txt", text);
  // The first of the two leading spaces becomes a character reference, since Markdown strips plain
  // indentation from a paragraph.
  EXPECT_EQ(imported.substr(0, 12), "&#32; \\# Not");
  // Lines join into one paragraph; blank lines separate paragraphs.
  EXPECT_EQ(from_markdown(imported).text, "  # Not a heading *really* [1] \tx_y <b> 1. & ==\nnext");
  EXPECT_EQ(import_as_markdown("README", "a!"), "a\\!");
}

}  // namespace
}  // namespace tessary::markdown
