/*
 * Drives locale detection with faked environment variables and checks each result down the line:
 * normalised name, UI tag, language table, region and default paper. The lookup is passed to
 * detect_ui_locale and system_region as a parameter, so the outcome does not depend on the
 * machine's own settings. Tag and region are derived separately from the same lookup. The last
 * test leaves the fake behind and checks the shared text record and locale, which take no lookup.
 */
#include "i18n/locale.h"
#include "i18n/tables.h"
#include "i18n/ui_text.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace tessary::i18n {
namespace {

// The map moves into the closure, so the lookup owns its variables. A missing name gives nullopt
// while a variable set to nothing gives an empty string, which lets the cases tell an empty LC_ALL
// from an unset one.
EnvironmentLookup fake_environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Everything from the first '.' or '@' is dropped and '_' becomes '-': de_DE.ISO-8859-15@euro ends
// as de-DE. C, POSIX and an empty remainder, as from .UTF-8, name no language and give nullopt.
TEST(NormaliseLocaleName, StripsCodesetAndModifier) {
  EXPECT_EQ(normalise_locale_name("en_US.UTF-8"), "en-US");
  EXPECT_EQ(normalise_locale_name("de_DE@euro"), "de-DE");
  EXPECT_EQ(normalise_locale_name("de_DE.ISO-8859-15@euro"), "de-DE");
  EXPECT_EQ(normalise_locale_name("sr_RS@latin"), "sr-RS");
  EXPECT_EQ(normalise_locale_name("fr"), "fr");
  EXPECT_EQ(normalise_locale_name("C"), std::nullopt);
  EXPECT_EQ(normalise_locale_name("C.UTF-8"), std::nullopt);
  EXPECT_EQ(normalise_locale_name("C.utf8"), std::nullopt);
  EXPECT_EQ(normalise_locale_name("POSIX"), std::nullopt);
  EXPECT_EQ(normalise_locale_name(""), std::nullopt);
  EXPECT_EQ(normalise_locale_name(".UTF-8"), std::nullopt);
}

// The environment, the tag it gives, the table that tag chooses, the region
// and the paper the export's page set-up takes from it.
TEST(DetectUiLocale, EnvironmentChoosesTableAndRegion) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    const char* tag;
    Language language;
    std::optional<std::string> region;
    const char* paper;
  };
  // LANGUAGE is a colon list whose first non-empty entry wins, but only once the other variables
  // name a locale besides C. That entry replaces the locale as a whole: fr:en over en_US leaves no
  // region, hence a4 and not us-letter. In the C locale the tag falls back to en-US while the
  // region stays unset, so the paper is a4 there too.
  const Case cases[] = {
      {"LANG en_US", {{"LANG", "en_US.UTF-8"}}, "en-US", Language::English, "US", "us-letter"},
      {"LANG pt_PT", {{"LANG", "pt_PT.UTF-8"}}, "pt-PT", Language::PortuguesePortugal, "PT", "a4"},
      {"LANG pt_BR", {{"LANG", "pt_BR.UTF-8"}}, "pt-BR", Language::PortugueseBrazil, "BR", "a4"},
      {"LANG de_DE@euro", {{"LANG", "de_DE@euro"}}, "de-DE", Language::German, "DE", "a4"},
      {"LANG C", {{"LANG", "C"}}, "en-US", Language::English, std::nullopt, "a4"},
      {"LANG C.UTF-8", {{"LANG", "C.UTF-8"}}, "en-US", Language::English, std::nullopt, "a4"},
      {"LANG POSIX", {{"LANG", "POSIX"}}, "en-US", Language::English, std::nullopt, "a4"},
      {"empty environment", {}, "en-US", Language::English, std::nullopt, "a4"},
      {"LANGUAGE fr:en over LANG", {{"LANGUAGE", "fr:en"}, {"LANG", "en_US.UTF-8"}}, "fr", Language::French, std::nullopt, "a4"},
      {"LANGUAGE with a region", {{"LANGUAGE", "es_MX:es"}, {"LANG", "en_GB.UTF-8"}}, "es-MX", Language::Spanish, "MX", "us-letter"},
      {"LANGUAGE empty entries skipped", {{"LANGUAGE", ":sv"}, {"LANG", "en_US.UTF-8"}}, "sv", Language::Swedish, std::nullopt, "a4"},
      {"LANGUAGE ignored without a locale", {{"LANGUAGE", "fr:en"}}, "en-US", Language::English, std::nullopt, "a4"},
      {"LANGUAGE ignored in the C locale", {{"LANGUAGE", "fr:en"}, {"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en-US", Language::English, std::nullopt, "a4"},
      {"empty LANGUAGE", {{"LANGUAGE", ""}, {"LANG", "nl_NL.UTF-8"}}, "nl-NL", Language::Dutch, "NL", "a4"},
      {"LC_ALL before LC_MESSAGES and LANG", {{"LC_ALL", "it_IT.UTF-8"}, {"LC_MESSAGES", "pl_PL.UTF-8"}, {"LANG", "cs_CZ.UTF-8"}}, "it-IT", Language::Italian, "IT", "a4"},
      {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "pl_PL.UTF-8"}, {"LANG", "cs_CZ.UTF-8"}}, "pl-PL", Language::Polish, "PL", "a4"},
      {"empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LANG", "el_GR.UTF-8"}}, "el-GR", Language::Greek, "GR", "a4"},
      {"Canadian French", {{"LANG", "fr_CA.UTF-8"}}, "fr-CA", Language::French, "CA", "us-letter"},
      {"Serbian Latin", {{"LANG", "sr_RS.UTF-8@latin"}}, "sr-RS", Language::English, "RS", "a4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EnvironmentLookup environment = fake_environment(c.environment);
    const std::string tag = detect_ui_locale(environment);
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(language_for_tag(tag), c.language);
    const std::optional<std::string> region = system_region(environment);
    EXPECT_EQ(region, c.region);
    EXPECT_EQ(default_paper_for_region(region), c.paper);
  }
}

TEST(SystemRegion, SecondSubtagOfTheLanguage) {
  struct Case {
    const char* language;
    std::optional<std::string> region;
    const char* paper;
  };
  // The second subtag is taken as it stands: zh-Hans-CN yields Hans, and lower-case us does not
  // get us-letter. A trailing hyphen yields an empty region, which is distinct from having none.
  const Case cases[] = {
      {"en-US", "US", "us-letter"}, {"en-GB", "GB", "a4"},       {"es-419", "419", "a4"},
      {"zh-Hans-CN", "Hans", "a4"}, {"en", std::nullopt, "a4"},  {"en-us", "us", "a4"},
      {"en-US-x", "US", "us-letter"}, {"de-", "", "a4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // LANG is set because LANGUAGE is ignored without a locale.
    const auto environment = fake_environment({{"LANG", "en_US.UTF-8"}, {"LANGUAGE", c.language}});
    EXPECT_EQ(system_region(environment), c.region);
    EXPECT_EQ(default_paper_for_region(system_region(environment)), c.paper);
  }
}

TEST(UiText, BuiltOnceAndSharedByConcurrentFirstUse) {
  std::vector<const UiText*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t index = 0; index < seen.size(); ++index) {
    // Each thread writes its own slot of a vector already at full size, so no lock is needed;
    // index is copied because the loop variable moves on. The calls race for the first build only
    // if nothing earlier in the process asked for the text.
    threads.emplace_back([&seen, index] { seen[index] = &ui_text(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const UiText* text : seen) EXPECT_EQ(text, &ui_text());

  // The record is the whole table of the detected language.
  const UiText& chosen = table_of(language_for_tag(ui_locale()));
  EXPECT_EQ(ui_text().menu_file, chosen.menu_file);
  EXPECT_EQ(ui_text().crash_message, chosen.crash_message);
  EXPECT_EQ(ui_text().plural_rule, chosen.plural_rule);
  EXPECT_EQ(ui_text().typo2_char, chosen.typo2_char);
  EXPECT_EQ(&ui_locale(), &ui_locale());
}

}  // namespace
}  // namespace tessary::i18n
