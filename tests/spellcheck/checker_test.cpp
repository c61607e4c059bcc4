#include <gtest/gtest.h>

#include <map>

#include "spellcheck/checker.h"

namespace tessary::spellcheck {
namespace {

using Ranges = std::vector<ByteRange>;

TEST(WordListCheckerTest, ReportsEveryWordSegmentTheListDoesNotHold) {
  struct Case {
    std::vector<std::string> words;
    std::string text;
    Ranges expected;
  };
  const Case cases[] = {
      {{}, "", {}},
      {{}, "two words 42", {{0, 3}, {4, 9}}},              // the number is no word
      {{"hello"}, "HELLO Hello hallo", {{12, 17}}},        // lower-cased before lookup
      {{"Straße"}, "STRASSE straße", {{0, 7}}},            // the stored word is lower-cased too
      {{}, "123 42abc 7", {{4, 9}}},                       // digits then letters make a word
      {{}, "... , !", {}},
      {{}, "\xF0\x9F\x98\x80 caf\xC3\xA9", {{5, 10}}},     // an emoji is no word; é is a letter
  };
  for (const Case& c : cases) {
    WordListChecker checker = new_word_list_checker(c.words);
    EXPECT_EQ(checker.check(c.text), c.expected) << c.text;
  }
  WordListChecker checker = new_word_list_checker({"word"});
  EXPECT_TRUE(checker.suggest("wrod").empty());
  EXPECT_EQ(checker.language(), "en_US");
}

TEST(Utf16RangeTest, MapsCodeUnitsToBytesAndRefusesHalfCharacters) {
  // "a😀bc": 'a' is 1 unit/1 byte, the emoji 2 units/4 bytes.
  const std::string text = "a\xF0\x9F\x98\x80" "bc";
  struct Case {
    std::uint64_t start, length;
    std::optional<ByteRange> expected;
  };
  const Case cases[] = {
      {0, 1, ByteRange{0, 1}},
      {1, 2, ByteRange{1, 5}},
      {3, 2, ByteRange{5, 7}},   // after the pair: counted as two units
      {2, 1, std::nullopt},      // starts inside the pair
      {1, 1, std::nullopt},      // ends inside it
      {5, 0, ByteRange{7, 7}},   // empty at the end
      {4, 2, std::nullopt},      // beyond the text
      {9, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(utf16_range_to_utf8(text, c.start, c.length), c.expected) << c.start;
  EXPECT_EQ(utf16_range_to_utf8("", 0, 0), (ByteRange{0, 0}));
}

class CountingDictionary final : public WordDictionary {
 public:
  explicit CountingDictionary(std::map<std::string, int>& asked) : asked_(asked) {}
  bool knows(std::string_view word) override {
    ++asked_[std::string(word)];
    return word != "tst" && word != "Ths";
  }
  std::vector<std::string> suggest(std::string_view) override { return {"test", "tat"}; }

 private:
  std::map<std::string, int>& asked_;
};

TEST(DictionaryCheckerTest, JudgesEachWordOnceAndNeverAsksAboutDigitsOrPunctuation) {
  std::map<std::string, int> asked;
  DictionaryChecker checker(std::make_unique<CountingDictionary>(asked), "en_US");
  EXPECT_EQ(checker.check("Ths is a tst, 2024."), (Ranges{{0, 3}, {9, 12}}));
  EXPECT_EQ(checker.check("a tst is a tst"), (Ranges{{2, 5}, {11, 14}}));
  EXPECT_EQ(asked, (std::map<std::string, int>{{"Ths", 1}, {"a", 1}, {"is", 1}, {"tst", 1}}));
  EXPECT_EQ(checker.memo_size(), 4u);
  EXPECT_EQ(checker.suggest("tst"), (std::vector<std::string>{"test", "tat"}));
  EXPECT_EQ(checker.language(), "en_US");
}

}  // namespace
}  // namespace tessary::spellcheck
