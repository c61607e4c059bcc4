#include <gtest/gtest.h>

#include <string>

#include "chrome/menu/labels.h"

namespace tessary::chrome::menu {
namespace {

TEST(TruncateLabel, KeepsWholeCharactersAndMarksOnlyLongerTexts) {
  const std::string forty(40, 'a');
  struct Case {
    std::string text;
    std::size_t count;
    std::string expected;
  };
  const Case cases[] = {
      {forty + "bcdef", 40, forty + "…"},
      {forty, 40, forty},
      {"", 40, ""},
      {"abc", 0, "…"},
      // Two-, three- and four-byte characters count one each and stay whole.
      {"éèêë", 2, "éè…"},
      {"日本語の本", 3, "日本語…"},
      {"😀😀😀", 3, "😀😀😀"},
      {"a😀b", 2, "a😀…"},
      // A stray byte is one character, kept as it is.
      {"a\xFF" "bc", 2, "a\xFF…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncate_label(c.text, c.count), c.expected) << c.text << " / " << c.count;
  }
}

TEST(FileItemLabel, ShowsTheFileNameCutTo40CharactersOrAQuestionMark) {
  const std::string long_name = std::string(41, 'n') + ".md";  // 44 characters
  EXPECT_EQ(file_item_label("/home/w/" + long_name), std::string(40, 'n') + "…");
  EXPECT_EQ(file_item_label("/home/w/" + std::string(37, 'x') + ".md"), std::string(37, 'x') + ".md");
  // No mnemonic handling: the underscore is part of the name.
  EXPECT_EQ(file_item_label("/home/w/my_novel.md"), "my_novel.md");
  EXPECT_EQ(file_item_label("/home/w/\xC3\x28.md"), "?");
  EXPECT_EQ(file_item_label("/home/w/"), "?");
  EXPECT_EQ(file_item_label(""), "?");
}

}  // namespace
}  // namespace tessary::chrome::menu
