/*
 * Runs the Enchant-backed checker against the en_US dictionary installed on the machine. The
 * fixture gets that dictionary from a provider and hands it to a DictionaryChecker, which two of
 * the tests ask for byte ranges and suggestions. The fallback test builds its own checker through
 * make_spell_checker and steers the language choice by the process environment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/linux/enchant_checker.h"
#include "support/temporary_folder.h"

namespace tessary::platform {
namespace {

using Ranges = std::vector<spellcheck::ByteRange>;

// The real American English dictionary. The library keeps personal word
// lists under XDG_CONFIG_HOME: pointed at a fresh folder, the developer's
// own words never change a result, and the test sees that nothing is added.
class EnchantCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the provider is created, so the library finds the fresh folder from its first use
    // on.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    provider = make_enchant_provider();
    std::unique_ptr<spellcheck::WordDictionary> dictionary = provider->request_dictionary("en_US");
    ASSERT_TRUE(dictionary) << "the en_US dictionary (hunspell-en-us) is missing";
    checker = std::make_unique<spellcheck::DictionaryChecker>(std::move(dictionary), "en_US");
  }

  // Members are destroyed in reverse order: the checker with its dictionary first, then the
  // provider, and the folder last.
  testing::TemporaryFolder config;
  std::unique_ptr<spellcheck::DictionaryProvider> provider;
  std::unique_ptr<spellcheck::DictionaryChecker> checker;
};

TEST_F(EnchantCheckerTest, ReportsTheExactByteRangesOfMisspelledWords) {
  struct Case {
    std::string text;
    Ranges expected;
  };
  // Ranges count bytes. In the last case the curly apostrophe takes three, so the word before
  // "tst" fills 4 to 15 and "tst" starts at 16.
  const Case cases[] = {
      {"Ths is a tst", {{0, 3}, {9, 12}}},
      {"\xF0\x9F\x98\x80 tst", {{5, 8}}},  // a character outside the BMP before it
      {"don\xE2\x80\x99t Don\xE2\x80\x99t HELLO", {}},
      {"", {}},
      {"4711 12345, 3.14", {}},
      {"The checker\xE2\x80\x99s tst.\nAnother tst", {{16, 19}, {29, 32}}},
  };
  for (const Case& c : cases) EXPECT_EQ(checker->check(c.text), c.expected) << c.text;
}

TEST_F(EnchantCheckerTest, SuggestsInTheLibrarysOrderAndWritesNoPersonalList) {
  const std::vector<std::string> suggestions = checker->suggest("tst");
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions, checker->suggest("tst"));
  EXPECT_NE(std::ranges::find(suggestions, "test"), suggestions.end());
  // An empty file under the folder passes; only bytes written to one fail the test.
  std::uintmax_t personal_bytes = 0;
  if (std::filesystem::exists(config.path() / "enchant")) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config.path() / "enchant")) {
      if (entry.is_regular_file()) personal_bytes += entry.file_size();
    }
  }
  EXPECT_EQ(personal_bytes, 0u);
}

TEST_F(EnchantCheckerTest, TheFactoryFallsBackToAmericanEnglishForAnUnknownLanguage) {
  setenv("LANG", "xx_YY.UTF-8", 1);
  // These three take precedence over LANG in the usual locale order, so a value from the
  // developer's shell could hide the unknown language.
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  const std::unique_ptr<spellcheck::SpellChecker> made = make_spell_checker();
  EXPECT_EQ(made->language(), "en_US");
  EXPECT_EQ(made->check("a tst"), (Ranges{{2, 5}}));
}

}  // namespace
}  // namespace tessary::platform
