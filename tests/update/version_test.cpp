/*
 * Checks parse_version against a table of texts, then the ordering of the parsed versions, and
 * last that RUNNING_VERSION itself parses. Surrounding whitespace, one plus sign per number and
 * leading zeros are accepted.
 */
#include "update/version.h"

#include <gtest/gtest.h>

namespace tessary::update {
namespace {

TEST(ParseVersion, AcceptsThreeNumbersAndRefusesEverythingElse) {
  struct Case {
    std::string_view text;
    std::optional<Version> expected;
  };
  // 4294967295 is the largest 32-bit unsigned value; one more must be refused rather than wrap to
  // 0.
  const Case cases[] = {
      {"1.2.3", Version{1, 2, 3}},
      {"0.0.0", Version{0, 0, 0}},
      {" 1.1.0\n", Version{1, 1, 0}},
      {"+1.2.3", Version{1, 2, 3}},
      {"1.+2.3", Version{1, 2, 3}},
      {"01.2.3", Version{1, 2, 3}},
      {"4294967295.0.0", Version{4294967295u, 0, 0}},
      {"4294967296.0.0", std::nullopt},
      {"1.0.99999999999999999999", std::nullopt},
      {"1.0", std::nullopt},
      {"1.0.0.0", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"1..3", std::nullopt},
      {"-1.0.0", std::nullopt},
      {"++1.0.0", std::nullopt},
      {"+", std::nullopt},
      {"+.0.0", std::nullopt},
      {"1.0.0-beta", std::nullopt},
      {"v1.1.0", std::nullopt},
      {"1. 2.3", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_version(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ParseVersion, ComparesNumberByNumber) {
  // As text "1.10.0" would sort before "1.9.0"; as numbers 10 is greater than 9.
  EXPECT_GT(*parse_version("1.10.0"), *parse_version("1.9.0"));
  EXPECT_GT(*parse_version("2.0.0"), *parse_version("1.99.99"));
  EXPECT_EQ(*parse_version("1.0.0"), *parse_version("+1.00.0"));
}

TEST(RunningVersion, IsAVersion) { EXPECT_TRUE(parse_version(RUNNING_VERSION)); }

}  // namespace
}  // namespace tessary::update
