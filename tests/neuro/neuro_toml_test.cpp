/*
 * Pins the text format of a session history in both directions: render_neuro_toml must give exact
 * text, and parse_neuro_toml must accept or refuse given inputs. The rendering side goes through
 * file_text, and its results are compared with literal text or parsed back and compared as values.
 * The last test feeds the parser hand-written text, including forms that are refused, and checks
 * what the accepted ones turn into. The tests share no state, so their order does not matter.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "neuro/history_file.h"

namespace tessary::neuro {
namespace {

// The rendered text of a history; these histories always render.
std::string file_text(const SessionHistory& history) {
  // A failed render is recorded as a test failure but does not stop the test: the caller gets an
  // empty string and goes on to its own comparison.
  auto text = render_neuro_toml(history);
  EXPECT_TRUE(text) << text.error().message;
  return text ? *text : std::string();
}

// A file as the program writes it: every table, every key, in order.
constexpr std::string_view FULL_FILE =
    "[last_session]\n"
    "date = \"2025-03-01\"\n"
    "words_written = 700\n"
    "net_words = 700\n"
    "session_duration_secs = 1834.25\n"
    "heat_at_close = 0.10000000149011612\n"
    "flow_score = 0.7799999713897705\n"
    "\n"
    "[streak]\n"
    "current_streak = 2\n"
    "last_streak_date = \"2025-03-01\"\n"
    "best_streak = 5\n"
    "\n"
    "[baseline]\n"
    "mean_burst_length = 25.5\n"
    "burst_length_sd = 3.0\n"
    "iki_mean = 0.20000000298023224\n"
    "iki_variance = 0.009999999776482582\n"
    "mean_cpm = 262.0\n"
    "calibration_words = 1000\n";

// Floats are written with the digits of their value widened to double, which is why 0.1f appears
// as 0.10000000149011612. Shortening them to "0.1" would still parse to the same float but would
// break the byte comparison at the end.
TEST(NeuroToml, ProgramFileRoundTripsByteForByte) {
  const auto history = parse_neuro_toml(FULL_FILE);
  ASSERT_TRUE(history) << history.error().message;
  ASSERT_TRUE(history->last_session);
  EXPECT_EQ(*history->last_session, (PreviousSession{"2025-03-01", 700, 700, 1834.25, 0.1f, 0.78f}));
  EXPECT_EQ(history->streak, (StreakState{2, "2025-03-01", 5}));
  EXPECT_EQ(history->baseline, (PersonalBaseline{25.5f, 3.0f, 0.2f, 0.01f, 262.0f, 1000}));
  EXPECT_EQ(file_text(*history), FULL_FILE);
}

TEST(NeuroToml, LayoutOfSparseHistories) {
  // The streak table is written even for an empty history, because the parser refuses a file
  // without it. The date key, the last session and the baseline are left out when there is nothing
  // to store.
  EXPECT_EQ(file_text(SessionHistory{}), "[streak]\ncurrent_streak = 0\nbest_streak = 0\n");

  SessionHistory history;
  // Each value here hits a rule of number output: whole floats get ".0", negative zero keeps its
  // sign, and neither very small nor very large values use an exponent. 1e-7f prints as
  // 0.00000010000000116860974 because that is the nearest float seen as a double. The last number
  // is the largest 32-bit unsigned value.
  history.baseline = PersonalBaseline{1.0f, 0.0f, -0.0f, 1e-7f, 3e9f, 4294967295u};
  EXPECT_EQ(file_text(history),
            "[streak]\ncurrent_streak = 0\nbest_streak = 0\n"
            "\n[baseline]\n"
            "mean_burst_length = 1.0\n"
            "burst_length_sd = 0.0\n"
            "iki_mean = -0.0\n"
            "iki_variance = 0.00000010000000116860974\n"
            "mean_cpm = 3000000000.0\n"
            "calibration_words = 4294967295\n");
}

// Crosses 12 strings with 8 durations, 96 histories in all. The strings mix backslashes, quotes,
// newlines, control characters and non-ASCII letters, since the renderer picks a different quoting
// style depending on which of them occur together.
TEST(NeuroToml, ValuesSurviveTheRoundTrip) {
  const std::string texts[] = {
      "plain",      "C:\\dates\\today", "it's \\ here", "ends with \\'", "two\nlines",
      "tab\there",  "quote \" mark",    "bell \x07",    "\xc3\xa9t\xc3\xa9",   "",
      "'''\\",      "back\\slash\nnl",
  };
  const double durations[] = {0.0, -0.0, 1e20, 1e-7, 123456.789, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
  for (const std::string& text : texts) {
    for (double duration : durations) {
      SCOPED_TRACE(::testing::Message() << text << " / " << duration);
      SessionHistory history;
      // Both ends of the integer ranges are used. The lowest 32-bit signed value is spelled as a
      // subtraction because 2147483648 on its own does not fit an int.
      history.last_session = PreviousSession{text, 4294967295u, -2147483647 - 1, duration, -0.5f, 1e-30f};
      history.streak = {4294967295u, text, 0};
      const std::string rendered = file_text(history);
      const auto parsed = parse_neuro_toml(rendered);
      ASSERT_TRUE(parsed) << parsed.error().message << "\n" << rendered;
      // Floating-point comparison treats -0.0 and 0.0 as equal, so this check alone could miss a
      // lost sign. Rendering the parsed history again catches it, as the texts differ.
      EXPECT_EQ(*parsed, history);
      EXPECT_EQ(file_text(*parsed), rendered);
    }
  }
}

// NaN is not equal to itself, so this test looks for pieces of the text instead of comparing
// parsed values. The sign of a NaN is kept in the output, as "-nan" shows.
TEST(NeuroToml, NonFiniteFloatsAndOddStringForms) {
  SessionHistory history;
  history.last_session = PreviousSession{"C:\\x", 0, 0, std::nan(""), std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::quiet_NaN()};
  // A backslash alone leads to single quotes, where it needs no escape. Adding an apostrophe rules
  // those out, so the triple form is used.
  history.streak.last_streak_date = "a'b\\c";
  const std::string text = file_text(history);
  EXPECT_NE(text.find("date = 'C:\\x'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("session_duration_secs = nan\n"), std::string::npos) << text;
  EXPECT_NE(text.find("heat_at_close = inf\n"), std::string::npos) << text;
  EXPECT_NE(text.find("flow_score = -nan\n"), std::string::npos) << text;
  EXPECT_NE(text.find("last_streak_date = '''a'b\\c'''\n"), std::string::npos) << text;

  // A trailing apostrophe would run into the closing triple quotes, so the text falls back to
  // double quotes with the backslash doubled.
  history.streak.last_streak_date = "ends'\\'";
  EXPECT_NE(file_text(history).find("last_streak_date = \"ends'\\\\'\"\n"), std::string::npos);
  history.streak.last_streak_date = "esc\x1b";
  EXPECT_NE(file_text(history).find("last_streak_date = \"esc\\u001B\"\n"), std::string::npos);
  // TOML drops a newline that directly follows the opening triple quotes. The renderer puts one
  // there, so the value still starts at "a".
  history.streak.last_streak_date = "a\nb";
  EXPECT_NE(file_text(history).find("last_streak_date = \"\"\"\na\nb\"\"\"\n"), std::string::npos);
}

TEST(NeuroToml, ReadingRules) {
  struct Case {
    const char* name;
    std::string_view text;
    bool ok;
  };
  // Integer fields refuse floats, even 1.0, while float fields accept integers. The limits are
  // tested one step outside the range: 4294967296 is 2^32 and 2147483648 is 2^31. Tables can also
  // be given as arrays in field order. One bad or missing required field fails the whole parse,
  // with flow_score as a field that may be absent.
  const Case cases[] = {
      {"empty file: streak is required", "", false},
      {"only a streak", "[streak]\ncurrent_streak = 1\nbest_streak = 1\n", true},
      {"streak without best", "[streak]\ncurrent_streak = 1\n", false},
      {"unknown keys and tables are ignored",
       "extra = [1, {a = 2}]\n[streak]\ncurrent_streak = 1\nbest_streak = 1\nnote = 'x'\n[other]\nx = 1\n", true},
      {"a key twice", "[streak]\ncurrent_streak = 1\ncurrent_streak = 2\nbest_streak = 1\n", false},
      {"syntax error", "[streak\ncurrent_streak = 1\n", false},
      {"negative u32", "[streak]\ncurrent_streak = -1\nbest_streak = 1\n", false},
      {"u32 too large", "[streak]\ncurrent_streak = 4294967296\nbest_streak = 1\n", false},
      {"u32 as float", "[streak]\ncurrent_streak = 1.0\nbest_streak = 1\n", false},
      {"date as a bare TOML date", "[streak]\ncurrent_streak = 1\nlast_streak_date = 2025-03-01\nbest_streak = 1\n", false},
      {"inline tables", "streak = {current_streak = 1, best_streak = 2}\n", true},
      {"positional streak", "streak = [1, \"2025-03-01\", 2]\n", true},
      {"positional streak needs the date element", "streak = [1]\n", false},
      {"streak as a date/time names its first field", "streak = 2025-03-01\n", false},
      {"streak as a string", "streak = \"1\"\n", false},
      {"last session without flow_score",
       "[last_session]\ndate = \"2025-03-01\"\nwords_written = 1\nnet_words = -1\n"
       "session_duration_secs = 1\nheat_at_close = 1\n[streak]\ncurrent_streak = 0\nbest_streak = 0\n",
       true},
      {"words_written as a float",
       "[last_session]\ndate = \"2025-03-01\"\nwords_written = 1.0\nnet_words = 1\n"
       "session_duration_secs = 1.0\nheat_at_close = 1.0\n[streak]\ncurrent_streak = 0\nbest_streak = 0\n",
       false},
      {"net_words beyond i32",
       "[last_session]\ndate = \"d\"\nwords_written = 1\nnet_words = 2147483648\n"
       "session_duration_secs = 1.0\nheat_at_close = 1.0\n[streak]\ncurrent_streak = 0\nbest_streak = 0\n",
       false},
      {"positional last session takes the default flow",
       "last_session = [\"d\", 1, 2, 3.5, 0.5]\n[streak]\ncurrent_streak = 0\nbest_streak = 0\n", true},
      {"baseline missing a field",
       "[streak]\ncurrent_streak = 0\nbest_streak = 0\n[baseline]\nmean_burst_length = 1.0\n", false},
      {"not UTF-8", "[streak]\ncurrent_streak = 0\nbest_streak = 0\nx = \"\xff\"\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto history = parse_neuro_toml(c.text);
    EXPECT_EQ(history.has_value(), c.ok) << (history ? "" : history.error().message);
  }

  // Surplus array elements are ignored: the 10 and "more" leave no trace, while the sixth element,
  // 9, becomes the flow score.
  const auto positional = parse_neuro_toml(
      "last_session = [\"d\", 1, 2, 3.5, 0.5, 9, 10]\nstreak = [1, \"2025-03-01\", 2, \"more\"]\n");
  ASSERT_TRUE(positional);
  EXPECT_EQ(*positional->last_session, (PreviousSession{"d", 1, 2, 3.5, 0.5f, 9.0f}));
  EXPECT_EQ(positional->streak, (StreakState{1, "2025-03-01", 2}));

  // Integers are widened to floating point, and the absent flow_score reads as 0.
  const auto integers = parse_neuro_toml(
      "[last_session]\ndate = \"2025-03-01\"\nwords_written = 1\nnet_words = -1\n"
      "session_duration_secs = 7\nheat_at_close = 1\n[streak]\ncurrent_streak = 0\nbest_streak = 0\n");
  ASSERT_TRUE(integers);
  EXPECT_EQ(integers->last_session->heat_at_close, 1.0f);
  EXPECT_EQ(integers->last_session->session_duration_secs, 7.0);
  EXPECT_EQ(integers->last_session->flow_score, 0.0f);

  // A number too large for a float becomes infinity instead of failing the parse, while the double
  // field keeps 1e300. 3.4028235e38 lies just above the largest float but rounds to it, so it must
  // not turn into infinity.
  const auto huge = parse_neuro_toml(
      "[last_session]\ndate = \"d\"\nwords_written = 1\nnet_words = -1\n"
      "session_duration_secs = 1e300\nheat_at_close = -1e300\nflow_score = 3.4028235e38\n"
      "[streak]\ncurrent_streak = 0\nbest_streak = 0\n");
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->last_session->session_duration_secs, 1e300);
  EXPECT_EQ(huge->last_session->heat_at_close, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(huge->last_session->flow_score, std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace tessary::neuro
