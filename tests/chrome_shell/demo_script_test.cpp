#include "chrome/shell/demo_script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/utf8.h"
#include "i18n/tables.h"
#include "i18n/ui_text.h"

namespace tessary::chrome::shell {
namespace {

using namespace std::chrono_literals;

const i18n::UiText& english() { return i18n::english_table; }

// What the script types, in order, with every step that is no character
// shown as a marker: enough to see which parts a script holds.
std::string typed(const DemoScript& script) {
  std::string out;
  for (const DemoStep& step : script) {
    if (const auto* c = std::get_if<demo_step::TypeChar>(&step)) utf8::append(out, c->ch);
  }
  return out;
}

std::size_t count_actions(const DemoScript& script, actions::ActionKind kind) {
  std::size_t count = 0;
  for (const DemoStep& step : script) {
    if (const auto* a = std::get_if<demo_step::Action>(&step); a && a->action.kind == kind) ++count;
  }
  return count;
}

double ms(DemoDuration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST(DemoScript, EnglishScriptHasItsStepsAndTexts) {
  const DemoScript script = build_demo_script(english());
  EXPECT_EQ(script.size(), 1366u);
  const std::string text = typed(script);
  EXPECT_NE(text.find("Press Ctrl+R and the Structure view lays them all out."), std::string::npos);
  EXPECT_EQ(text.find("{}"), std::string::npos);
  // Both typo corrections are typed as single characters after their waits.
  EXPECT_NE(text.find("sentance"), std::string::npos);
  EXPECT_EQ(count_actions(script, actions::ActionKind::DeleteForward), 1u);
  EXPECT_EQ(count_actions(script, actions::ActionKind::ToggleEditingMode), 2u);
  EXPECT_EQ(count_actions(script, actions::ActionKind::ShowStructure), 1u);

  // The caret moves carry the typo offsets and the replaced shortcut.
  std::vector<std::pair<std::string, std::int32_t>> after;
  std::string selected;
  for (const DemoStep& step : script) {
    if (const auto* m = std::get_if<demo_step::MoveCaretAfter>(&step)) after.emplace_back(m->needle, m->offset);
    if (const auto* s = std::get_if<demo_step::SelectText>(&step)) selected = s->needle;
  }
  const std::vector<std::pair<std::string, std::int32_t>> expected{
      {"sentance", -4}, {"setles", -3}, {"Press Ctrl+R and the Structure view lays them all out.", 0}};
  EXPECT_EQ(after, expected);
  // The phrase made bold, without the space typed after it.
  EXPECT_EQ(selected, "The tools step back");
  // The script opens with its first pause and ends on the last character.
  EXPECT_TRUE(std::holds_alternative<demo_step::Wait>(script.front()));
  EXPECT_EQ(ms(demo_step_delay(script.front())), 2000.0);
  EXPECT_TRUE(text.ends_with("You came here to write. Begin."));
}

TEST(DemoScript, EmptyOptionalTextsLeaveTheirPartsOut) {
  const DemoScript full = build_demo_script(english());
  i18n::UiText text = english();
  text.tutorial_title_staying = "";
  text.tutorial_title_longer = "";
  text.tutorial_markdown_hint = "";
  const DemoScript reduced = build_demo_script(text);
  EXPECT_LT(reduced.size(), full.size());
  const std::string typed_text = typed(reduced);
  EXPECT_EQ(typed_text.find("Some days"), std::string::npos);
  EXPECT_EQ(typed_text.find("Structure view"), std::string::npos);
  EXPECT_EQ(typed_text.find("clean view"), std::string::npos);
  EXPECT_EQ(count_actions(reduced, actions::ActionKind::ToggleUnorderedList), 0u);
  EXPECT_EQ(count_actions(reduced, actions::ActionKind::ShowStructure), 0u);
  EXPECT_EQ(count_actions(reduced, actions::ActionKind::ToggleEditingMode), 0u);
  // The second scene and the close are always there.
  EXPECT_NE(typed_text.find("The Page Breathes"), std::string::npos);
  EXPECT_TRUE(typed_text.ends_with("You came here to write. Begin."));

  // Each optional part on its own.
  text = english();
  text.tutorial_markdown_hint = "";
  const DemoScript no_markdown = build_demo_script(text);
  EXPECT_EQ(count_actions(no_markdown, actions::ActionKind::ToggleEditingMode), 0u);
  EXPECT_EQ(count_actions(no_markdown, actions::ActionKind::ShowStructure), 1u);
}

TEST(DemoScript, TypingRhythm) {
  const double interval = 60.0 / 950.0 * 1000.0;  // ms
  // The jitter of a few step counts, worked out by hand.
  struct JitterCase {
    std::uint64_t steps;
    double jitter;
  };
  for (const JitterCase& c : {JitterCase{0, 1.01464}, {1, 0.90109}, {2, 1.04482}, {1000, 1.14265}}) {
    EXPECT_NEAR(demo_jitter(c.steps), c.jitter, 1e-12) << c.steps;
  }

  struct Case {
    const char* name;
    std::string before;  // typed first (after a wait, so it starts at once)
    std::string next;
    double factor;
    double extra_ms;
  };
  const Case cases[] = {
      {"letter after letter", "a", "b", 1.0, 0},
      {"doubled letter", "l", "l", 1.0, 40},
      {"after a space", " ", "x", 1.7, 0},
      {"doubled space", " ", " ", 1.7, 40},
      {"after a line feed", "\n", "x", 4.5, 0},
      {"after a full stop", ".", "x", 3.1, 0},
      {"after a question mark", "?", "x", 3.1, 0},
      {"after a comma", ",", "x", 1.43, 0},
      {"after a colon", ":", "x", 1.43, 0},
      {"after a multi-byte letter", "é", "x", 1.0, 0},
  };
  for (const Case& c : cases) {
    DemoScriptBuilder builder;
    builder.push(demo_step::Wait{1s});
    demo_type_text(builder, c.before);
    const std::uint64_t count = builder.step_count();
    demo_type_text(builder, c.next);
    const DemoScript steps = builder.take();
    ASSERT_EQ(steps.size(), 3u) << c.name;
    // The first character after a wait is due at once.
    EXPECT_EQ(demo_step_delay(steps[1]), DemoDuration::zero()) << c.name;
    EXPECT_NEAR(ms(demo_step_delay(steps[2])), interval * c.factor * demo_jitter(count) + c.extra_ms, 1e-5)
        << c.name;
  }

  // After an action the next character is due at once as well.
  DemoScriptBuilder builder;
  demo_type_text(builder, "ab");
  builder.push(demo_step::Action{actions::ActionKind::ToggleBold, DEMO_ACTION_DELAY});
  demo_type_text(builder, "c");
  EXPECT_EQ(demo_step_delay(builder.steps().back()), DemoDuration::zero());
  EXPECT_FALSE(builder.last_char() == std::nullopt);
}

TEST(DemoScript, SceneBreakSteps) {
  DemoScriptBuilder builder;
  demo_type_text(builder, "x");
  demo_type_scene_break(builder);
  const DemoScript steps = builder.take();
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_TRUE(std::holds_alternative<demo_step::Wait>(steps[1]));
  EXPECT_EQ(ms(demo_step_delay(steps[1])), 800.0);
  for (std::size_t i = 2; i <= 4; ++i) {
    ASSERT_TRUE(std::holds_alternative<demo_step::TypeChar>(steps[i]));
    EXPECT_EQ(std::get<demo_step::TypeChar>(steps[i]).ch, U'*');
  }
  EXPECT_EQ(demo_step_delay(steps[2]), DemoDuration::zero());
  // Jitter from the step count when each is pushed (3 and 4), plus 40 ms.
  EXPECT_NEAR(ms(demo_step_delay(steps[3])), 400.0 * demo_jitter(3) + 40.0, 1e-5);
  EXPECT_NEAR(ms(demo_step_delay(steps[4])), 400.0 * demo_jitter(4) + 40.0, 1e-5);
  EXPECT_TRUE(std::holds_alternative<demo_step::Wait>(steps[5]));
  EXPECT_EQ(ms(demo_step_delay(steps[5])), 1000.0);
}

TEST(DemoScript, OffsetByCharacters) {
  const std::string sentence = "Write one sentance. ";
  const std::uint64_t word_end = sentence.find("sentance") + 8;
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t offset;
    std::int64_t count;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"four back from the typo's end is its fifth letter", sentence, word_end, -4, word_end - 4},
      {"zero leaves the offset", sentence, 7, 0, 7},
      {"forward", sentence, 0, 5, 5},
      {"forward clamps at the end", "abc", 1, 10, 3},
      {"back clamps at the start", "abc", 2, -10, 0},
      {"forward over two-byte letters", "éé!", 0, 2, 4},
      {"back over a four-byte character", "a😀b", 6, -2, 1},
      {"back over a three-byte character", "€x", 4, -2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(demo_offset_by_chars(c.text, c.offset, c.count), c.expected) << c.name;
  }
  EXPECT_EQ(sentence.substr(demo_offset_by_chars(sentence, word_end, -4), 1), "a");
}

}  // namespace
}  // namespace tessary::chrome::shell
