#pragma once
// The scripted writing session that the demonstration ("--demo") and the
// first start's tutorial play back: a queue of timed steps that type
// localised text with a human rhythm, correct two typos, make headings, glide
// the pointer over a phrase to make it bold, type scene breaks and a list,
// and visit the structure view and the Markdown view.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "actions/action.h"

namespace tessary::i18n {
struct UiText;
}

namespace tessary::chrome::shell {

using DemoDuration = std::chrono::nanoseconds;

// Every delay is the time from the moment the previous step ran (or the
// script started, or the last pointer glide arrived) to the moment this one
// runs.
namespace demo_step {
struct TypeChar {
  DemoDuration delay{};
  char32_t ch = 0;
};
struct Action {
  actions::Action action;
  DemoDuration delay{};
};
// Glides the pointer across the first occurrence of the needle, selecting it.
struct SelectText {
  std::string needle;
  DemoDuration delay{};
};
// The caret to the start of the needle's first occurrence, moved by `offset`
// characters.
struct MoveCaretTo {
  std::string needle;
  DemoDuration delay{};
  std::int32_t offset = 0;
};
// The caret to the end of the needle's first occurrence, moved by `offset`
// characters.
struct MoveCaretAfter {
  std::string needle;
  DemoDuration delay{};
  std::int32_t offset = 0;
};
struct Wait {
  DemoDuration delay{};
};
}  // namespace demo_step

using DemoStep = std::variant<demo_step::TypeChar, demo_step::Action, demo_step::SelectText,
                              demo_step::MoveCaretTo, demo_step::MoveCaretAfter, demo_step::Wait>;
using DemoScript = std::deque<DemoStep>;

DemoDuration demo_step_delay(const DemoStep& step);

// One character at 950 characters a minute.
inline constexpr DemoDuration DEMO_CHAR_INTERVAL{63'157'895};
// Actions, selections and caret moves all wait this long.
inline constexpr DemoDuration DEMO_ACTION_DELAY = std::chrono::milliseconds(80);

class DemoScriptBuilder {
 public:
  void push(DemoStep step);
  // Steps pushed so far; the typing jitter is derived from it.
  std::uint64_t step_count() const { return step_count_; }
  std::optional<char32_t> last_char() const { return last_char_; }
  DemoScript take() { return std::move(steps_); }
  const DemoScript& steps() const { return steps_; }

 private:
  DemoScript steps_;
  std::optional<char32_t> last_char_;
  std::uint64_t step_count_ = 0;
};

// The jitter factor (0.85 to 1.15) of the step about to be pushed.
double demo_jitter(std::uint64_t step_count);
// One TypeChar per character, delayed by the rhythm of the one before.
void demo_type_text(DemoScriptBuilder& builder, std::string_view text);
// A typed "***" between pauses.
void demo_type_scene_break(DemoScriptBuilder& builder);

// The whole script in the language of `text`; its optional scenes are left
// out where their texts are empty.
DemoScript build_demo_script(const i18n::UiText& text);
// The script in the process's language.
DemoScript build_demo_script();

// `count` characters (UTF-8 sequences) forward or, negative, back from
// `offset`, clamped to the text.
std::uint64_t demo_offset_by_chars(std::string_view text, std::uint64_t offset, std::int64_t count);

}  // namespace tessary::chrome::shell
