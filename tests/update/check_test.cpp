/*
 * Checks how an update check reaches its outcome, with no network involved. A FakeFetcher supplies
 * the manifest or an error, fake_inputs adds running version 1.0.0 and a function giving the
 * skipped version, and check_for_update turns these into Available, UpToDate or Failed. The last
 * two tests cover the inputs used outside tests: the manifest address and the skipped version
 * stored in settings.toml.
 */
#include "update/check.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/log_capture.h"
#include "support/temporary_folder.h"
#include "update/fake_fetcher.h"

namespace tessary::update {
namespace {

using testing::FakeFetcher;
using testing::fake_inputs;
using testing::manifest_json;

// One row of the decision table. An empty `skipped` means that no version was skipped; `available`
// false stands for UpToDate, not for Failed.
struct Decision {
  std::string_view offered;
  std::optional<std::string> skipped;
  bool manual;
  bool available;
};

TEST(CheckForUpdate, DecidesAgainstTheRunningAndTheSkippedVersion) {
  // Versions compare number by number: in the last row 1.10.0 is newer than 1.9.0, while a
  // comparison as text would put it before.
  const Decision cases[] = {
      {"1.0.0", std::nullopt, false, false},   // equal is not newer
      {"1.0.0", std::nullopt, true, false},
      {"0.9.9", std::nullopt, true, false},
      {"1.0.1", std::nullopt, false, true},
      {"1.0.1", "1.0.1", false, false},        // skipped: quiet when automatic
      {"1.0.1", "1.0.1", true, true},          // ... and still offered when asked for
      {"1.0.1", "1.0.0", false, true},
      {"1.0.1", "1.0.2", false, false},        // older than the skipped one
      {"1.0.1", "garbage", false, false},      // an unreadable skip silences automatic checks
      {"1.0.1", "garbage", true, true},
      {"1.1", std::nullopt, true, false},      // no version: up to date
      {"1.1.0.0", std::nullopt, true, false},
      {" 1.1.0 ", std::nullopt, false, true},  // trimmed
      {"v1.1.0", std::nullopt, true, false},
      {"1.10.0", "1.9.0", false, true},
  };
  for (const Decision& c : cases) {
    FakeFetcher fetcher(manifest_json(c.offered));
    const UpdateCheckResult result = check_for_update(c.manual, fake_inputs(fetcher, c.skipped));
    EXPECT_EQ(result.manual, c.manual);
    EXPECT_EQ(std::holds_alternative<Available>(result.outcome), c.available)
        << c.offered << " skipped " << c.skipped.value_or("none") << (c.manual ? " manual" : " automatic");
    // An offered version that cannot be read, such as `1.1` or `v1.1.0`, must end here too and not
    // as a failure.
    if (!c.available) {
      EXPECT_TRUE(std::holds_alternative<UpToDate>(result.outcome)) << c.offered;
    }
  }
}

TEST(CheckForUpdate, OffersTheManifestsValuesAndReadsNoSettingsWhenAskedFor) {
  // The manifest may also be an array that fills the fields by position: version, address, notes.
  // The null becomes an absent notes address, and the fourth entry does not spoil the reading.
  FakeFetcher fetcher(R"(["2.0.0","https://example.invalid/get",null,"10"])");
  CheckInputs inputs = fake_inputs(fetcher);
  int reads = 0;
  inputs.skipped_version = [&reads] {
    ++reads;
    return std::optional<std::string>();
  };
  EXPECT_EQ(check_for_update(true, inputs),
            (UpdateCheckResult{Available{"2.0.0", "https://example.invalid/get", std::nullopt}, true}));
  EXPECT_EQ(reads, 0);
  check_for_update(false, inputs);
  EXPECT_EQ(reads, 1);
}

TEST(CheckForUpdate, FailsWithADebugLineOnAFetchOrReadFailure) {
  struct Case {
    std::expected<std::string, std::string> answer;
    // The expected start of the log line. What follows may be the JSON parser's own wording, so
    // the test compares just this prefix.
    std::string_view line;
  };
  const Case cases[] = {
      {std::unexpected(std::string("The requested URL returned error: 404")),
       "debug update: manifest fetch skipped (The requested URL returned error: 404)"},
      {std::string("{not json"), "debug update: manifest parse failed ("},
      {std::string(R"({"version":"2.0.0"})"), "debug update: manifest parse failed (missing field `url`"},
      {std::string(R"({"version":2,"url":"https://a.invalid/"})"), "debug update: manifest parse failed (invalid type"},
  };
  for (const Case& c : cases) {
    // The pattern prints the level and the message, without a time, so lines can be compared as
    // they stand.
    tessary::testing::TargetLogCapture capture(LOG_TARGET, "%l %v", spdlog::level::debug);
    FakeFetcher fetcher(c.answer);
    for (const bool manual : {false, true}) {
      EXPECT_EQ(check_for_update(manual, fake_inputs(fetcher)), (UpdateCheckResult{Failed{}, manual}));
    }
    // One line from the automatic check and one from the manual one. ASSERT guards the index
    // below.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].rfind(c.line, 0), 0u) << capture.lines()[0];
  }
}

TEST(ManifestAddress, UsesTheEnvironmentUnlessEmpty) {
  EXPECT_EQ(manifest_address(std::nullopt), DEFAULT_MANIFEST_URL);
  EXPECT_EQ(manifest_address(std::string()), DEFAULT_MANIFEST_URL);
  // The byte \xff is not valid UTF-8, so the whole value is passed over.
  EXPECT_EQ(manifest_address(std::string("http://127.0.0.1:9/\xff")), DEFAULT_MANIFEST_URL);
  EXPECT_EQ(manifest_address(std::string(" http://127.0.0.1:9/m.json ")), " http://127.0.0.1:9/m.json ");
  EXPECT_EQ(DEFAULT_MANIFEST_URL.rfind("https://", 0), 0u);
  EXPECT_TRUE(DEFAULT_MANIFEST_URL.ends_with("/updates/windows.json"));
}

TEST(ReadSkippedVersion, ReadsSettingsWithoutMovingAnUnusableFileAside) {
  tessary::testing::TemporaryFolder folder;
  const auto settings = folder / "settings.toml";
  EXPECT_EQ(read_skipped_version(folder.path()), std::nullopt);
  EXPECT_EQ(read_skipped_version(std::nullopt), std::nullopt);

  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // read. Opening it again further down empties the file first.
  std::ofstream(settings) << "active_theme = \"dark\"\nskipped_update_version = \"1.2.0\"\n";
  EXPECT_EQ(read_skipped_version(folder.path()), "1.2.0");

  std::ofstream(settings) << "skipped_update_version = [unclosed\n";
  EXPECT_EQ(read_skipped_version(folder.path()), std::nullopt);
  // A file moved aside would show up as a second entry or under another name.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path(), settings);
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace tessary::update
