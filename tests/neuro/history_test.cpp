/*
 * Checks the date arithmetic and the session history built on it. Dates are handled as day numbers
 * counted from 1970-01-01 in UTC, which lets streaks and gaps be found by subtraction, and a fake
 * clock supplies today. Recording a session replaces the last session and updates the streak when
 * the goal is met, so the order of calls on one history matters.
 */
#include <gtest/gtest.h>

#include "neuro/history.h"
#include "neuro_test_support.h"

namespace tessary::neuro {
namespace {

using testing::utc_day;

TEST(ParseIsoDate, DayNumbers) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> expected;
  };
  // The text splits at hyphens into exactly three numbers, which is why a leading minus or a
  // doubled hyphen leaves an empty part and fails. Years go up to 2147483647, months and days up
  // to 4294967295. Values beyond the calendar carry over: month 13 of 2024 and December 32 both
  // give 2025-01-01, day 20089.
  const Case cases[] = {
      {"1970-01-01", 0},
      {"1969-12-31", -1},
      {"2000-03-01", 11017},
      {"2024-02-29", 19782},
      {"2024-2-29", 19782},
      {"+2024-+02-+29", 19782},
      {"2024-13-01", 20089},  // months are not range-checked
      {"2024-12-32", 20089},
      {"2024-00-01", 19692},  // month 0 is the December before
      {"0000-03-01", -719468},
      {"2147483647-12-31", 784351576776},        // needs more than 32 bits
      {"2024-4294967295-4294967295", 135720986212},  // still no overflow in 64 bits
      {"2024-02", std::nullopt},
      {"2024/02/29", std::nullopt},
      {"2024-02-29-01", std::nullopt},
      {"2024--29", std::nullopt},
      {"2024-02-", std::nullopt},
      {"-2024-02-29", std::nullopt},
      {"2024-02-29 ", std::nullopt},
      {"2024-0x2-29", std::nullopt},
      {"2147483648-01-01", std::nullopt},
      {"2024-4294967296-01", std::nullopt},
      {"+-01-01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_iso_date(c.text), c.expected);
  }
}

TEST(IsoDate, DayNumbersRoundTrip) {
  // Includes both sides of the epoch, the leap day of 2000 with the day after it, and the first
  // date with a five-digit year.
  for (std::int64_t day : {-719468LL, -1LL, 0LL, 11016LL, 11017LL, 19782LL, 2932897LL}) {
    SCOPED_TRACE(day);
    EXPECT_EQ(parse_iso_date(iso_date_from_day_number(day)), day);
  }
  EXPECT_EQ(iso_date_from_day_number(19782), "2024-02-29");
  EXPECT_EQ(iso_date_from_day_number(2932897), "10000-01-01");
}

TEST(IsoDate, TodayIsTheUtcDate) {
  // Second 86399 is the last of the day, so advancing by one must change the date.
  FakeClock clock(utc_day(19782, 86399));  // 23:59:59 UTC
  EXPECT_EQ(today_iso_date(clock), "2024-02-29");
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(today_iso_date(clock), "2024-03-01");
  // Times before the epoch are held at its first day, even one nanosecond before, where rounding
  // toward zero and rounding down would disagree.
  clock.set_wall(WallInstant{} - std::chrono::hours(24 * 400));
  EXPECT_EQ(today_iso_date(clock), "1970-01-01");
  clock.set_wall(WallInstant{} - std::chrono::nanoseconds(1));
  EXPECT_EQ(today_iso_date(clock), "1970-01-01");
}

// A net loss is clamped to 0 before the cast; converting a negative number to unsigned would give
// a huge word count.
SessionSummary summary(std::int32_t net, std::uint32_t goal) {
  return {.session_secs = 600.0,
          .words_written = static_cast<std::uint32_t>(std::max(net, 0)),
          .net_words = net,
          .daily_goal = goal};
}

// Kept as a day number so that tests can add days to it: adding 3 gives 2025-03-04.
const std::int64_t MARCH_1_2025 = *parse_iso_date("2025-03-01");

TEST(RecordSession, StreakCountsConsecutiveUtcDaysThatMeetTheGoal) {
  struct Step {
    std::int64_t day;
    std::int64_t second_of_day;
    std::int32_t net;
    std::uint32_t goal;
    std::uint32_t current, best;
    std::optional<std::string> date;
  };
  const std::int64_t d = MARCH_1_2025;
  // The steps run in order on one history, so each expectation depends on the rows above it. After
  // the 4th, the sessions on days 4 and 5 miss out, so the goal met on the 6th finds a gap of two
  // days and restarts at 1; the 7th and 8th then bring it to 3, a new best.
  const Step steps[] = {
      {d, 3600, 600, 500, 1, 1, "2025-03-01"},
      {d, 80000, 700, 500, 1, 1, "2025-03-01"},      // same day keeps it
      {d + 1, 10, 500, 500, 2, 2, "2025-03-02"},     // next UTC day, right after midnight
      {d + 1, 20, 499, 500, 2, 2, "2025-03-02"},     // missed goal: untouched
      {d + 3, 0, 900, 500, 1, 2, "2025-03-04"},      // a day skipped
      {d + 4, 0, 900, 0, 1, 2, "2025-03-04"},        // goal 0 never counts
      {d + 5, 0, -700, 500, 1, 2, "2025-03-04"},     // a loss of words is no streak day
      {d + 5, 60, 500, 500, 1, 2, "2025-03-06"},     // gap of two days since the 4th
      {d + 6, 60, 500, 500, 2, 2, "2025-03-07"},
      {d + 7, 60, 500, 500, 3, 3, "2025-03-08"},
  };
  SessionHistory history;
  FakeClock clock;
  for (const Step& step : steps) {
    clock.set_wall(utc_day(step.day, step.second_of_day));
    SCOPED_TRACE(today_iso_date(clock));
    record_session(history, summary(step.net, step.goal), 0.25f, 0.5f, clock);
    EXPECT_EQ(history.streak.current_streak, step.current);
    EXPECT_EQ(history.streak.best_streak, step.best);
    EXPECT_EQ(history.streak.last_streak_date, step.date);
    ASSERT_TRUE(history.last_session);
    EXPECT_EQ(history.last_session->date, today_iso_date(clock));
    // The last session is replaced on every step, including those that leave the streak untouched.
    EXPECT_EQ(history.last_session->net_words, step.net);
  }
  EXPECT_EQ(*history.last_session, (PreviousSession{"2025-03-08", 500, 500, 600.0, 0.25f, 0.5f}));
}

TEST(RecordSession, OddStoredStreaks) {
  FakeClock clock(utc_day(MARCH_1_2025, 100));
  struct Case {
    const char* name;
    StreakState before;
    std::uint32_t current, best;
  };
  // The best streak is never lowered: restarting at 1 keeps a best of 9, while going from 4 to 5
  // raises it. A date of today normally keeps the streak, but a stored 0 still has to become 1.
  const Case cases[] = {
      {"streak 0 dated today becomes 1", {0, "2025-03-01", 0}, 1, 1},
      {"unparsable date restarts", {5, "yesterday", 9}, 1, 9},
      {"clock set back behind the date", {5, "2025-03-05", 9}, 1, 9},
      {"no date yet", {3, std::nullopt, 3}, 1, 3},
      {"yesterday continues", {4, "2025-02-28", 4}, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionHistory history;
    history.streak = c.before;
    // Asked before recording, since recording changes the state the answer is based on; both must
    // arrive at the same number.
    EXPECT_EQ(streak_if_goal_met(history, 500, 500, clock), c.current);
    EXPECT_EQ(history.streak, c.before);  // asking changes nothing
    record_session(history, summary(500, 500), 0.0f, 0.0f, clock);
    EXPECT_EQ(history.streak.current_streak, c.current);
    EXPECT_EQ(history.streak.best_streak, c.best);
  }
  SessionHistory history;
  // No value means the session would not count, whether through missing the goal by one word or
  // having a goal of 0.
  EXPECT_FALSE(streak_if_goal_met(history, 499, 500, clock));
  EXPECT_FALSE(streak_if_goal_met(history, 5000, 0, clock));
}

TEST(DaysSinceLastSession, CountsUtcDaysAndNeverGoesNegative) {
  FakeClock clock(utc_day(MARCH_1_2025 + 10, 5));
  SessionHistory history;
  EXPECT_FALSE(days_since_last_session(history, clock));
  history.last_session = PreviousSession{.date = "2025-03-01"};
  EXPECT_EQ(days_since_last_session(history, clock), 10u);
  // A session dated after today, as when the clock was set back, counts as 0 days ago; unsigned
  // subtraction would wrap around.
  history.last_session->date = "2025-03-30";
  EXPECT_EQ(days_since_last_session(history, clock), 0u);
  history.last_session->date = "0000-03-01";
  // Today is day 20158 and the stored date lies 719468 days before the epoch, so the two add up.
  EXPECT_EQ(days_since_last_session(history, clock), 20158u + 719468u);
  history.last_session->date = "March";
  EXPECT_FALSE(days_since_last_session(history, clock));
}

}  // namespace
}  // namespace tessary::neuro
