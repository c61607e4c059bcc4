/*
 * Exercises make_spell_checker with a provider and an environment held in memory, so the result
 * depends neither on installed dictionaries nor on the machine's locale. The provider grants only
 * the tags it was given and records each request, which lets the tests see both the language
 * chosen and the order of the attempts.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "spellcheck/factory.h"
#include "support/log_capture.h"

namespace tessary::spellcheck {
namespace {

class NoWords final : public WordDictionary {
 public:
  bool knows(std::string_view) override { return false; }
  std::vector<std::string> suggest(std::string_view) override { return {}; }
};

class FakeProvider final : public DictionaryProvider {
 public:
  explicit FakeProvider(std::set<std::string> tags) : tags_(std::move(tags)) {}
  std::unique_ptr<WordDictionary> request_dictionary(std::string_view tag) override {
    // Recorded before the lookup, so refused tags are listed too; the test without dictionaries
    // depends on that.
    asked.emplace_back(tag);
    if (!tags_.contains(std::string(tag))) return nullptr;
    return std::make_unique<NoWords>();
  }
  std::vector<std::string> asked;

 private:
  std::set<std::string> tags_;
};

// The returned lookup owns its map and so outlives the argument it was made from. A name not in
// the map gives nullopt, like an unset variable.
i18n::EnvironmentLookup environment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    if (auto found = values.find(std::string(name)); found != values.end()) return found->second;
    return std::nullopt;
  };
}

TEST(SpellCheckerFactoryTest, TakesTheInterfaceLanguagesDictionaryElseAmericanEnglish) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string language;
  };
  // The provider holds bare tags, so "de_DE.UTF-8" matches only once its encoding suffix is gone.
  const Case cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
      {{{"LANG", "C"}, {"LC_ALL", "fr_FR.UTF-8"}}, "fr_FR"},
      {{{"LANG", "xx_YY.UTF-8"}}, "en_US"},  // no machine has that dictionary
      {{{"LANG", "C"}}, "en_US"},            // no language at all
      {{}, "en_US"},
  };
  for (const Case& c : cases) {
    FakeProvider provider({"de_DE", "fr_FR", "en_US"});
    std::unique_ptr<SpellChecker> checker = make_spell_checker(provider, environment(c.environment));
    EXPECT_EQ(checker->language(), c.language);
    // A real dictionary's checker judges words: this one knows none.
    EXPECT_EQ(checker->check("word").size(), 1u);
  }
  EXPECT_EQ(dictionary_tag("pt-BR"), "pt_BR");
}

TEST(SpellCheckerFactoryTest, WithoutAnyDictionarySpellingIsOffWithOneWarning) {
  // Capture starts before the factory runs, and the lines are read after check and suggest, so a
  // second warning from either call would fail the test.
  testing::TargetLogCapture log(THREAD_LOG_TARGET);
  FakeProvider provider({});
  std::unique_ptr<SpellChecker> checker = make_spell_checker(provider, environment({{"LANG", "de_DE.UTF-8"}}));
  EXPECT_EQ(provider.asked, (std::vector<std::string>{"de_DE", "en_US"}));
  EXPECT_TRUE(checker->check("Ths is a tst").empty());
  EXPECT_TRUE(checker->suggest("tst").empty());
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning no spelling dictionary; spell checking is off"}));
}

}  // namespace
}  // namespace tessary::spellcheck
