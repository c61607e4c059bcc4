/*
 * Builds the queue of timed steps that a driver plays later; nothing here edits a document or
 * reads a clock. build_demo_script runs the scenes in order over one DemoScriptBuilder, and the
 * scenes queue pauses, typed text, actions and caret moves through small helpers. demo_type_text
 * reads the builder's last typed character and step count back to time the next character, so the
 * same texts give the same script, and an added step changes the jitter of those after it. Text
 * goes in at the caret, so a scene that moved the caret away must bring it back to the document's
 * end before the next one types.
 */
#include "chrome/shell/demo_script.h"

#include <algorithm>

#include "core/utf8.h"
#include "i18n/ui_text.h"

namespace tessary::chrome::shell {

namespace {

using std::chrono::duration;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

using Seconds = duration<double>;

// The cast drops any fraction of a nanosecond.
DemoDuration seconds(double value) { return duration_cast<DemoDuration>(Seconds(value)); }

// The pause before a character grows with what was typed just before it.
double rhythm_factor(std::optional<char32_t> previous) {
  // Nothing typed just before, as after a pause or an action: the character comes at once, because
  // that step has already supplied the gap.
  if (!previous) return 0.0;
  switch (*previous) {
    case U'\n': return 4.5;
    case U' ': return 1.7;
    case U'.': case U'!': case U'?': return 3.1;
    case U',': case U';': case U':': return 1.43;
    default: return 1.0;
  }
}

// A doubled letter needs the finger to lift and strike again.
DemoDuration repeat_pause() {
  // At the present interval 0.55 gives about 34.7 ms, so the 40 ms floor is what applies.
  return std::max(duration_cast<DemoDuration>(Seconds(Seconds(DEMO_CHAR_INTERVAL).count() * 0.55)),
                  DemoDuration(milliseconds(40)));
}

// Besides adding time, a pause makes the builder forget the last character, so the text after it
// starts without a rhythm delay.
void wait(DemoScriptBuilder& builder, double secs) { builder.push(demo_step::Wait{seconds(secs)}); }

// The action's own delay adds to a pause before it: after wait(0.6) the action runs 0.68 s after
// the step before the pause.
void act(DemoScriptBuilder& builder, actions::Action action) {
  builder.push(demo_step::Action{std::move(action), DEMO_ACTION_DELAY});
}

// The step keeps its own copy of the needle, so the caller's text need not outlive the script.
void move_to(DemoScriptBuilder& builder, std::string_view needle, std::int32_t offset) {
  builder.push(demo_step::MoveCaretTo{std::string(needle), DEMO_ACTION_DELAY, offset});
}

// A negative offset goes back into the needle: with "abcd" and -2 the caret stands between b and
// c.
void move_after(DemoScriptBuilder& builder, std::string_view needle, std::int32_t offset) {
  builder.push(demo_step::MoveCaretAfter{std::string(needle), DEMO_ACTION_DELAY, offset});
}

// Encoded first so that a single letter takes the same rhythm and jitter path as running text.
void type_char(DemoScriptBuilder& builder, char32_t c) {
  std::string encoded;
  utf8::append(encoded, c);
  demo_type_text(builder, encoded);
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// The search goes on after each match, so inserted text is not searched again. `from` must not be
// empty, since its length is what moves the search forward.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(from, at);
    if (found == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, found - at)).append(to);
    at = found + from.size();
  }
}

void opening(DemoScriptBuilder& b, const i18n::UiText& t) {
  using actions::ActionKind;
  wait(b, 2.0);
  demo_type_text(b, t.tutorial_title_welcome);
  wait(b, 0.15);
  act(b, ActionKind::InsertNewline);
  wait(b, 0.5);
  demo_type_text(b, t.tutorial_welcome_1);
  wait(b, 0.3);
  demo_type_text(b, t.tutorial_welcome_2);
  demo_type_text(b, t.tutorial_welcome_3);
  wait(b, 0.4);
  demo_type_text(b, t.tutorial_welcome_typo);
  wait(b, 0.2);
  demo_type_text(b, t.tutorial_welcome_5);
  wait(b, 0.3);
  demo_type_text(b, t.tutorial_welcome_6);
  wait(b, 0.14);
  act(b, ActionKind::InsertNewline);
  // The first typo: the caret lands on the wrong letter, which goes before
  // the right one is typed.
  wait(b, 1.5);
  move_after(b, t.typo1_word, t.typo1_offset);
  wait(b, 0.6);
  act(b, ActionKind::DeleteForward);
  wait(b, 0.2);
  type_char(b, t.typo1_char);
  wait(b, 0.8);
  move_to(b, t.tutorial_title_welcome, 0);
  wait(b, 0.5);
  act(b, actions::Action::toggle_heading(1));
  wait(b, 1.2);
  // Trimmed so that the selection ends with the phrase's last visible character. The driver holds
  // the following steps until the glide has arrived, so the bold action finds the whole phrase
  // selected.
  b.push(demo_step::SelectText{std::string(trim_end(t.tutorial_welcome_2)), DEMO_ACTION_DELAY});
  wait(b, 0.5);
  act(b, ActionKind::ToggleBold);
  wait(b, 0.9);
  // Leaves the selected phrase, which the next typed text would otherwise meet, and puts the caret
  // where the second scene goes on.
  act(b, ActionKind::MoveDocumentEnd);
  wait(b, 0.9);
}

void second_scene(DemoScriptBuilder& b, const i18n::UiText& t) {
  using actions::ActionKind;
  demo_type_scene_break(b);
  wait(b, 1.4);
  demo_type_text(b, t.tutorial_title_page);
  act(b, ActionKind::InsertNewline);
  wait(b, 0.4);
  demo_type_text(b, t.tutorial_page_1);
  demo_type_text(b, t.tutorial_page_2);
  wait(b, 0.3);
  demo_type_text(b, t.tutorial_page_3);
  wait(b, 0.4);
  demo_type_text(b, t.tutorial_page_4);
  wait(b, 0.3);
  demo_type_text(b, t.tutorial_page_5);
  wait(b, 0.2);
  demo_type_text(b, t.tutorial_page_typo);
  demo_type_text(b, t.tutorial_page_7);
  wait(b, 0.2);
  demo_type_text(b, t.tutorial_page_8);
  // The second typo lacks a letter: it is inserted where it belongs.
  wait(b, 1.0);
  move_after(b, t.typo2_word, t.typo2_offset);
  wait(b, 0.6);
  type_char(b, t.typo2_char);
  wait(b, 0.8);
  move_to(b, t.tutorial_title_page, 0);
  wait(b, 0.5);
  act(b, actions::Action::toggle_heading(2));
  wait(b, 1.2);
  act(b, ActionKind::MoveDocumentEnd);
  wait(b, 0.9);
}

void third_scene(DemoScriptBuilder& b, const i18n::UiText& t) {
  using actions::ActionKind;
  demo_type_scene_break(b);
  wait(b, 1.4);
  demo_type_text(b, t.tutorial_title_staying);
  act(b, ActionKind::InsertNewline);
  wait(b, 0.4);
  demo_type_text(b, t.tutorial_staying_intro);
  act(b, ActionKind::InsertNewline);
  demo_type_text(b, t.tutorial_list_1);
  wait(b, 1.0);
  // The first item is typed as plain text and turned into a list while the caret is still in it;
  // the other items follow by newline.
  act(b, ActionKind::ToggleUnorderedList);
  for (std::string_view item : {t.tutorial_list_2, t.tutorial_list_3, t.tutorial_list_4}) {
    wait(b, 0.4);
    act(b, ActionKind::InsertNewline);
    wait(b, 0.4);
    demo_type_text(b, item);
  }
  wait(b, 0.4);
  act(b, ActionKind::InsertNewline);
  wait(b, 0.2);
  act(b, ActionKind::InsertNewline);
  wait(b, 0.2);
  demo_type_text(b, t.tutorial_staying_close);
  wait(b, 1.0);
  move_to(b, t.tutorial_title_staying, 0);
  wait(b, 0.5);
  act(b, actions::Action::toggle_heading(2));
  wait(b, 0.9);
  act(b, ActionKind::MoveDocumentEnd);
  wait(b, 0.6);
}

void fourth_scene(DemoScriptBuilder& b, const i18n::UiText& t) {
  using actions::ActionKind;
  demo_type_scene_break(b);
  wait(b, 1.4);
  demo_type_text(b, t.tutorial_title_longer);
  act(b, ActionKind::InsertNewline);
  wait(b, 0.4);
  demo_type_text(b, t.tutorial_longer_1);
  act(b, ActionKind::InsertNewline);
  // Kept in a variable because the filled-in text is both typed and searched for below; the raw
  // text with "{}" would not be found in the document.
  const std::string hint = replace_all(t.tutorial_structure_hint, "{}", "Ctrl+R");
  wait(b, 0.3);
  demo_type_text(b, hint);
  wait(b, 0.9);
  act(b, ActionKind::ShowStructure);
  wait(b, 1.6);
  move_to(b, t.tutorial_title_longer, 0);
  wait(b, 0.5);
  act(b, actions::Action::toggle_heading(2));
  wait(b, 1.7);
  move_after(b, hint, 0);
  wait(b, 0.5);
  demo_type_text(b, t.tutorial_structure_drag);
  wait(b, 1.3);
  demo_type_text(b, t.tutorial_structure_esc);
  wait(b, 1.5);
  act(b, ActionKind::ToggleSidebar);
  wait(b, 1.6);
  act(b, ActionKind::MoveDocumentEnd);
  wait(b, 0.6);
}

void markdown_view(DemoScriptBuilder& b, const i18n::UiText& t) {
  using actions::ActionKind;
  demo_type_text(b, t.tutorial_markdown_hint);
  wait(b, 1.5);
  act(b, ActionKind::ToggleEditingMode);
  wait(b, 2.5);
  // The caret still stands behind the hint, so going home, selecting to the end and deleting
  // clears it for the next text.
  act(b, ActionKind::MoveHome);
  wait(b, 0.4);
  act(b, ActionKind::SelectEnd);
  wait(b, 0.4);
  act(b, ActionKind::Backspace);
  wait(b, 0.8);
  demo_type_text(b, t.tutorial_clean_view);
  wait(b, 2.0);
  // Pairs with the toggle above, so the script's closing text is typed in the mode the scene began
  // in.
  act(b, ActionKind::ToggleEditingMode);
  wait(b, 1.2);
}

}  // namespace

// Works for any step type with a member named `delay`; a new alternative without one does not
// compile.
DemoDuration demo_step_delay(const DemoStep& step) {
  return std::visit([](const auto& s) { return s.delay; }, step);
}

void DemoScriptBuilder::push(DemoStep step) {
  // Read before the step is moved into the queue, as `typed` points into it. Any step but a typed
  // character clears the memory.
  const auto* typed = std::get_if<demo_step::TypeChar>(&step);
  last_char_ = typed ? std::optional<char32_t>(typed->ch) : std::nullopt;
  steps_.push_back(std::move(step));
  ++step_count_;
}

// A fixed hash rather than a random source, so a script can be repeated exactly. The product
// wraps, and the shift brings high bits into the remainder. A remainder of 0 gives 0.85, 5000
// gives 1.0 and 9999 just under 1.15.
double demo_jitter(std::uint64_t step_count) {
  const std::uint64_t h = (step_count ^ 0xDEADBEEFCAFEull) * 0x100000001B3ull;
  const std::uint64_t m = (h ^ (h >> 17)) % 10000;
  return static_cast<double>(m) / 10000.0 * 0.3 + 0.85;
}

void demo_type_text(DemoScriptBuilder& builder, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded decoded = utf8::next(text, at);
    // At least one byte is passed even if the decoder reports none, so the loop ends on malformed
    // text. Invalid bytes queue no step and leave rhythm and jitter as they were.
    at += std::max<std::size_t>(decoded.length, 1);
    if (!decoded.valid) continue;
    const char32_t c = decoded.code_point;
    const double factor = rhythm_factor(builder.last_char());
    const double jitter = demo_jitter(builder.step_count());
    // After a full stop this is about 63.2 ms * 3.1 = 196 ms before jitter; after an ordinary
    // letter 54 to 73 ms.
    DemoDuration delay = seconds(Seconds(DEMO_CHAR_INTERVAL).count() * factor * jitter);
    if (builder.last_char() == c) delay += repeat_pause();
    builder.push(demo_step::TypeChar{delay, c});
  }
}

void demo_type_scene_break(DemoScriptBuilder& builder) {
  wait(builder, 0.8);
  builder.push(demo_step::TypeChar{DemoDuration::zero(), U'*'});
  for (int i = 0; i < 2; ++i) {
    // Set by hand, as the normal rhythm would give only about 0.1 s: 0.4 s with jitter plus the 40
    // ms repeat pause makes 0.38 to 0.5 s.
    const DemoDuration delay = seconds(0.4 * demo_jitter(builder.step_count())) + repeat_pause();
    builder.push(demo_step::TypeChar{delay, U'*'});
  }
  wait(builder, 1.0);
}

DemoScript build_demo_script(const i18n::UiText& text) {
  DemoScriptBuilder builder;
  opening(builder, text);
  second_scene(builder, text);
  // The title alone decides for its scene. Since the scene before has returned the caret to the
  // end, leaving one out does not disturb the next.
  if (!text.tutorial_title_staying.empty()) third_scene(builder, text);
  if (!text.tutorial_title_longer.empty()) fourth_scene(builder, text);
  if (!text.tutorial_markdown_hint.empty()) markdown_view(builder, text);
  act(builder, actions::ActionKind::InsertNewline);
  wait(builder, 0.4);
  demo_type_text(builder, text.tutorial_begin);
  return builder.take();
}

DemoScript build_demo_script() { return build_demo_script(i18n::ui_text()); }

// Characters are counted by skipping bytes of the form 10xxxxxx. In "aéb", whose é takes bytes 1
// and 2, one step forward from 1 gives 3, and one back from 3 gives 1. A count of zero returns the
// clamped offset even inside a character.
std::uint64_t demo_offset_by_chars(std::string_view text, std::uint64_t offset, std::int64_t count) {
  auto continuation = [&](std::uint64_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
  // Clamped first so that stepping back never reads past the text.
  offset = std::min<std::uint64_t>(offset, text.size());
  for (; count > 0 && offset < text.size(); --count) {
    ++offset;
    while (offset < text.size() && continuation(offset)) ++offset;
  }
  for (; count < 0 && offset > 0; ++count) {
    --offset;
    while (offset > 0 && continuation(offset)) --offset;
  }
  return offset;
}

}  // namespace tessary::chrome::shell
