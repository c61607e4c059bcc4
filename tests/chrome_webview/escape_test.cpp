/*
 * Pins three ways of escaping text for a page: html_escape for markup, js_string_escape for the
 * inside of a single-quoted script string and page_json for JSON within a script. Tables fix exact
 * outputs first. A seeded random test then checks that the characters which would break each
 * context are gone, and that html_unescape, js_unescape or the JSON parser brings the input back.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "chrome/webview/escape.h"

namespace tessary::chrome::webview {
namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
};

TEST(HtmlEscape, ReplacesTheFiveCharactersAndNothingElse) {
  const EscapeCase cases[] = {
      {"&", "&amp;"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"\"", "&quot;"},
      {"'", "&#39;"},
      {"&lt;", "&amp;lt;"},
      {"a<b>'c'\"d\"&e", "a&lt;b&gt;&#39;c&#39;&quot;d&quot;&amp;e"},
      {"Grüße – 日本 \n\t\\ {{X}}", "Grüße – 日本 \n\t\\ {{X}}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(html_escape(c.input), c.expected) << c.input;
}

TEST(JsStringEscape, EscapesQuotesLineEndsAndScriptBreakers) {
  const EscapeCase cases[] = {
      {"a\\b'c\nd\re", "a\\\\b\\'c\\nd\\re"},
      {"</script><!--", "\\u003c/script>\\u003c!--"},
      {"x\xE2\x80\xA8y\xE2\x80\xA9z", "x\\u2028y\\u2029z"},
      // Other control characters, the double quote and non-ASCII text pass.
      {"\t\"é\xE2\x80\xAA", "\t\"é\xE2\x80\xAA"},
  };
  for (const auto& c : cases) EXPECT_EQ(js_string_escape(c.input), c.expected) << c.input;
}

TEST(PageJson, EscapesForAScriptAndRepairsInvalidUtf8PerString) {
  // The first two values must come back unchanged after parsing. The stray 0xFF in a string and
  // the cut-off 0xC3 in a key must each come back as U+FFFD, with the text around them kept.
  nlohmann::json value = nlohmann::json::array();
  value.push_back("</script><!--");
  value.push_back("line\xE2\x80\xA8sep");
  value.push_back("bad\xFFname");
  value.push_back(nlohmann::json{{"k\xC3", "ok"}});
  const std::string text = page_json(value);
  EXPECT_EQ(text.find('<'), std::string::npos);
  EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
  // One bad name spoils only its own byte, not the list.
  const auto parsed = nlohmann::json::parse(text);
  ASSERT_EQ(parsed.size(), 4u);
  EXPECT_EQ(parsed[0], "</script><!--");
  EXPECT_EQ(parsed[1], "line\xE2\x80\xA8sep");
  EXPECT_EQ(parsed[2], "bad\xEF\xBF\xBDname");
  EXPECT_EQ(parsed[3].begin().key(), "k\xEF\xBF\xBD");
}

// Reverses the escapes, as the page's parser would.
std::string html_unescape(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    bool matched = false;
    for (const auto& [entity, c] : {std::pair{"&amp;", '&'}, std::pair{"&lt;", '<'}, std::pair{"&gt;", '>'},
                                    std::pair{"&quot;", '"'}, std::pair{"&#39;", '\''}}) {
      // None of the entities is a prefix of another, so at most one matches and their order does
      // not matter. Stepping past the whole entity keeps its output from being read again:
      // &amp;lt; gives &lt; and stops there.
      if (text.compare(at, std::char_traits<char>::length(entity), entity) == 0) {
        out += c;
        at += std::char_traits<char>::length(entity);
        matched = true;
        break;
      }
    }
    if (!matched) out += text[at++];
  }
  return out;
}

std::string js_unescape(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    // at() throws when a backslash ends the text, so a broken escape fails the test instead of
    // reading past the end.
    const char next = text.at(++at);
    if (next == 'n') out += '\n';
    else if (next == 'r') out += '\r';
    else if (next == 'u') {
      const std::string code = text.substr(at + 1, 4);
      // Leaves at on the last hex digit; the loop's own step then moves past it.
      at += 4;
      if (code == "003c") out += '<';
      else if (code == "2028") out += "\xE2\x80\xA8";
      else if (code == "2029") out += "\xE2\x80\xA9";
      else ADD_FAILURE() << "unexpected escape " << code;
    } else out += next;
  }
  return out;
}

TEST(Escapes, RandomMarkupTextHasNoForbiddenCharacterAndComesBack) {
  const std::string pieces[] = {"<", ">", "&", "\"", "'", "\\", "\n", "\r", "a", " ", "{{", "}}", "é",
                                "\xE2\x80\xA8", "\xE2\x80\xA9", "&lt;", "</script>", "<!--", "\\u003c"};
  // With a fixed seed and a plain remainder instead of a library distribution, each run sees the
  // same texts. A length of 0 is possible, so empty text is covered too.
  std::mt19937 random(20251218);
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];

    const std::string html = html_escape(text);
    // The ampersand is missing from this list because every entity begins with one.
    EXPECT_EQ(html.find_first_of("<>\"'"), std::string::npos) << text;
    EXPECT_EQ(html_unescape(html), text);

    const std::string js = js_string_escape(text);
    EXPECT_EQ(js.find_first_of("<\n\r"), std::string::npos) << text;
    // An apostrophe may stand only behind a backslash. Skipping the character after each backslash
    // keeps pairs together, so an apostrophe after two backslashes counts as bare and fails.
    for (std::size_t at = 0; at < js.size(); ++at) {
      if (js[at] == '\\') {
        ++at;  // the escaped character
      } else {
        EXPECT_NE(js[at], '\'') << "an apostrophe ends the string: " << text;
      }
    }
    EXPECT_EQ(js.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(js.find("\xE2\x80\xA9"), std::string::npos);
    EXPECT_EQ(js_unescape(js), text);

    const std::string json = page_json(nlohmann::json(text));
    EXPECT_EQ(json.find('<'), std::string::npos) << text;
    EXPECT_EQ(json.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text);
  }
}

}  // namespace
}  // namespace tessary::chrome::webview
