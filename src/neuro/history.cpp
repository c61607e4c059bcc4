/*
 * Does the date arithmetic and streak bookkeeping for the session history. Dates are stored as
 * text and turned into day numbers, so that neighbouring days differ by exactly 1 across month and
 * year ends. record_session updates a history in place, while streak_if_goal_met works out the
 * same count through the same helpers without changing anything. The current day comes from the
 * Clock passed in, and no state is kept here between calls.
 */
#include "neuro/history.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <fmt/format.h>

namespace tessary::neuro {
namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;

// A decimal number with an optional leading plus and nothing else.
template <class Integer>
std::optional<Integer> parse_decimal(std::string_view text) {
  // from_chars accepts no plus sign, so one is dropped here; the digit loop then refuses a minus
  // or a second plus, and from_chars itself reports values too large for Integer.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  Integer value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Integer division in C++ truncates towards zero, but eras before year 0 need rounding down:
// floor_div(-1, 400) is -1, where -1 / 400 is 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t today_day_number(const Clock& clock) {
  const auto since_epoch = clock.wall_now().time_since_epoch();
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  if (since_epoch.count() < 0) return 0;
  return seconds / SECONDS_PER_DAY;
}

// The streak day count of a goal-meeting session recorded on `today`.
std::uint32_t streak_for_today(const StreakState& streak, const std::string& today) {
  if (!streak.last_streak_date) return 1;
  // A second goal-meeting session on the same day leaves the count alone; the max lifts a stored 0
  // to 1.
  if (*streak.last_streak_date == today) return std::max<std::uint32_t>(streak.current_streak, 1);
  const auto last = parse_iso_date(*streak.last_streak_date);
  const auto now = parse_iso_date(today);
  if (last && now && *now - *last == 1) {
    // A streak can't realistically reach the limit, but the count must not wrap.
    return streak.current_streak == std::numeric_limits<std::uint32_t>::max()
               ? streak.current_streak
               : streak.current_streak + 1;
  }
  return 1;
}

bool goal_met(std::int32_t net_words, std::uint32_t daily_goal) {
  // Both sides widen to 64 bits, since comparing the 32-bit types directly would turn -1 net words
  // into 4294967295.
  return daily_goal != 0 && static_cast<std::int64_t>(net_words) >= static_cast<std::int64_t>(daily_goal);
}

}  // namespace

bool is_valid_baseline(const PersonalBaseline& baseline) {
  return baseline.calibration_words >= 1000 && baseline.mean_burst_length > 0.0f &&
         baseline.mean_cpm > 0.0f;
}

std::optional<std::int64_t> parse_iso_date(std::string_view text) {
  std::string_view parts[3];
  std::size_t count = 0;
  for (;;) {
    const std::size_t hyphen = text.find('-');
    // A fourth part ends the parse before it can overrun the array, so a full date with a trailing
    // hyphen or a minus before the year fails as well.
    if (count == 3) return std::nullopt;
    parts[count++] = text.substr(0, hyphen);
    if (hyphen == std::string_view::npos) break;
    text.remove_prefix(hyphen + 1);
  }
  if (count != 3) return std::nullopt;
  const auto year = parse_decimal<std::int32_t>(parts[0]);
  const auto month = parse_decimal<std::uint32_t>(parts[1]);
  const auto day = parse_decimal<std::uint32_t>(parts[2]);
  if (!year || !month || !day) return std::nullopt;

  // Days from civil, in 64 bits: unchecked months and days can be large.
  const std::int64_t m = *month;
  // Years are counted from March, so the leap day falls at the end and needs no special case. For
  // 2024-03-01, era is 5, year_of_era 24 and day_of_year 0; day_of_era is then 8766 and the result
  // 730485 + 8766 - 719468 = 19783.
  const std::int64_t y = static_cast<std::int64_t>(*year) - (m <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - 400 * era;
  const std::int64_t shifted_month = m >= 3 ? m - 3 : m + 9;
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + static_cast<std::int64_t>(*day) - 1;
  const std::int64_t day_of_era =
      365 * year_of_era + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return 146097 * era + day_of_era - 719468;
}

std::string iso_date_from_day_number(std::int64_t day_number) {
  const std::int64_t z = day_number + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t day_of_era = z - era * 146097;
  // Takes the leap days out before dividing by 365: day number 19783 has day_of_era 8766, and
  // (8766 - 6) / 365 is 24, which leads back to 2024-03-01.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::string today_iso_date(const Clock& clock) {
  return iso_date_from_day_number(today_day_number(clock));
}

void record_session(SessionHistory& history, const SessionSummary& summary, float heat,
                    float flow, const Clock& clock) {
  std::string today = today_iso_date(clock);
  if (goal_met(summary.net_words, summary.daily_goal)) {
    // The count must be taken before last_streak_date is overwritten below, or today would look
    // already counted. A session short of the goal leaves the streak untouched.
    const std::uint32_t days = streak_for_today(history.streak, today);
    history.streak.current_streak = days;
    history.streak.last_streak_date = today;
    history.streak.best_streak = std::max(history.streak.best_streak, days);
  }
  history.last_session = PreviousSession{
      .date = std::move(today),
      .words_written = summary.words_written,
      .net_words = summary.net_words,
      .session_duration_secs = summary.session_secs,
      .heat_at_close = heat,
      .flow_score = flow,
  };
}

std::optional<std::uint32_t> days_since_last_session(const SessionHistory& history,
                                                     const Clock& clock) {
  if (!history.last_session) return std::nullopt;
  const auto stored = parse_iso_date(history.last_session->date);
  if (!stored) return std::nullopt;
  const auto today = parse_iso_date(today_iso_date(clock));
  if (!today) return std::nullopt;
  const std::int64_t days = *today - *stored;
  if (days <= 0) return 0u;
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(days, std::numeric_limits<std::uint32_t>::max()));
}

std::optional<std::uint32_t> streak_if_goal_met(const SessionHistory& history,
                                                std::int32_t net_words, std::uint32_t daily_goal,
                                                const Clock& clock) {
  if (!goal_met(net_words, daily_goal)) return std::nullopt;
  // Asking again after record_session has stored this streak on the same day gives the same
  // number, because today's date is then already the last streak date.
  return streak_for_today(history.streak, today_iso_date(clock));
}

}  // namespace tessary::neuro
