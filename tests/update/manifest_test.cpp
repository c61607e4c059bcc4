/*
 * Runs tables of JSON text through deserialize_manifest, which yields either a Manifest or an
 * error text. Accepted rows are compared as whole structs, then written by serialize_manifest and
 * read again; refused rows must give an error that names the struct. The failure messages carry
 * the row's JSON, because the rows have no other label.
 */
#include "update/manifest.h"

#include <gtest/gtest.h>

namespace tessary::update {
namespace {

// The JSON literals below spell this address out again, so a change here has to be made in them
// too.
constexpr std::string_view URL = "https://example.invalid/get";

// The array form goes by position: version, url, notes_url, min_os. It needs all four places, with
// null for a missing value, while the object form may leave the two optional keys out and take the
// rest in any order.
TEST(DeserializeManifest, ReadsTheObjectAndTheArrayForm) {
  struct Case {
    std::string_view json;
    Manifest expected;
  };
  const Case cases[] = {
      {R"({"version":"1.2.0","url":"https://example.invalid/get","notes_url":"https://example.invalid/n","min_os":"10"})",
       {"1.2.0", std::string(URL), "https://example.invalid/n", "10"}},
      {R"(["1.2.0","https://example.invalid/get","https://example.invalid/n",null])",
       {"1.2.0", std::string(URL), "https://example.invalid/n", std::nullopt}},
      // Absent or null notes are none; unknown keys (of any shape) are skipped.
      {R"({"url":"https://example.invalid/get","version":"1.2.0","extra":{"version":5,"a":[1,{"b":null}]}})",
       {"1.2.0", std::string(URL), std::nullopt, std::nullopt}},
      {R"({"version":"1.2.0","url":"https://example.invalid/get","notes_url":null,"min_os":null,"x":1})",
       {"1.2.0", std::string(URL), std::nullopt, std::nullopt}},
      // Text from the network stays text, whatever it looks like.
      {R"({"version":"x","url":"https://example.invalid/get","notes_url":"%s%n<b>x</b>"})",
       {"x", std::string(URL), "%s%n<b>x</b>", std::nullopt}},
  };
  for (const Case& c : cases) {
    const auto manifest = deserialize_manifest(c.json);
    // The streamed error() is evaluated only when the assertion fails, so it is not read on a
    // result that holds a manifest.
    ASSERT_TRUE(manifest) << c.json << ": " << manifest.error();
    EXPECT_EQ(*manifest, c.expected) << c.json;
    // Compares the values after a round trip, not the text, so the serializer is free to choose
    // its form and key order.
    EXPECT_EQ(deserialize_manifest(serialize_manifest(*manifest)), manifest) << c.json;
  }
}

// The first two rows have three and five elements, one off the required four on either side.
TEST(DeserializeManifest, RefusesWhatIsNotAManifest) {
  const std::string_view cases[] = {
      R"(["1.2.0","https://example.invalid/get",null])",
      R"(["1.2.0","https://example.invalid/get",null,null,null])",
      R"({"version":"1.2.0","version":"1.3.0","url":"https://example.invalid/get"})",
      R"({"version":"1.2.0","ver\u0073ion":"1.3.0","url":"https://example.invalid/get"})",
      R"({"version":1,"url":"https://example.invalid/get"})",
      R"({"version":"1.2.0","url":"https://example.invalid/get","min_os":10})",
      R"({"version":"1.2.0","url":"https://example.invalid/get","notes_url":["a"]})",
      R"({"version":"1.2.0","url":"https://example.invalid/get"} x)",
      R"({"version":"1.2.0"})",
      R"({"url":"https://example.invalid/get"})",
      R"({"version":null,"url":"https://example.invalid/get"})",
      R"("1.2.0")",
      R"({"version":"1.2.0","url":"https://example.invalid/get")",
      "",
      // The one address the program would open must be plain https.
      R"({"version":"1.2.0","url":"http://example.invalid/get"})",
      R"x({"version":"1.2.0","url":"javascript:alert(1)"})x",
      R"({"version":"1.2.0","url":"https://example.invalid/a b"})",
      R"({"version":"1.2.0","url":"https://example.invalid/a\nb"})",
      R"({"version":"1.2.0","url":"example.invalid/get"})",
      R"({"version":"1.2.0","url":""})",
  };
  for (const std::string_view json : cases) {
    const auto manifest = deserialize_manifest(json);
    ASSERT_FALSE(manifest) << json;
    EXPECT_NE(manifest.error().find("struct Manifest"), std::string::npos) << manifest.error();
  }
}

TEST(DeserializeManifest, NamesTheDuplicateField) {
  const auto manifest = deserialize_manifest(R"({"url":"https://a.invalid/","ver\u0073ion":"1","version":"2"})");
  ASSERT_FALSE(manifest);
  EXPECT_NE(manifest.error().find("duplicate field `version`"), std::string::npos) << manifest.error();
}

}  // namespace
}  // namespace tessary::update
