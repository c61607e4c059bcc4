/*
 * Tests the context expressions that limit a key binding to certain active contexts.
 * parse_context_expr turns text into a tree of names, negations and conjunctions, or nothing when
 * a term is empty, and eval_context_expr tests that tree against a set of active names.
 */
#include <gtest/gtest.h>

#include "keymap/context_expr.h"

namespace tessary::keymap {
namespace {

const ActiveContexts EDITOR{"Editor"};
const ActiveContexts FIND_BAR{"Editor", "FindBar"};

TEST(ContextExpr, ParsesAndEvaluatesOverTheActiveSet) {
  // A text that is no operator becomes a name, and a name that is not active is simply false. So
  // "!!FindBar" negates the inactive name "!FindBar" and holds in both sets.
  const struct {
    std::string_view text;
    bool valid;
    bool in_editor;
    bool with_find_bar;
  } cases[] = {
      {"FindBar", true, false, true},
      {"Editor", true, true, true},
      {"!FindBar", true, true, false},
      {"  ! FindBar\t", true, true, false},
      {"Editor && !FindBar", true, true, false},
      {"FindBar && !Editor", true, false, false},
      {"Editor&&FindBar", true, false, true},
      {"Editor && FindBar && !Nowhere", true, false, true},
      // No alternatives, parentheses or double negation: part of a name.
      {"Editor || FindBar", true, false, false},
      {"(Editor)", true, false, false},
      {"!!FindBar", true, true, true},
      {"\xE2\x80\x83" "Editor\xC2\xA0", true, true, true},  // em space, no-break space
      {"editor", true, false, false},
      {"", false, false, false},
      {"   ", false, false, false},
      {"Editor &&", false, false, false},
      {"&& Editor", false, false, false},
      {"Editor && && FindBar", false, false, false},
      {"!", false, false, false},
      {"Editor && ! ", false, false, false},
  };
  for (const auto& c : cases) {
    std::optional<ContextExpr> expr = parse_context_expr(c.text);
    ASSERT_EQ(expr.has_value(), c.valid) << c.text;
    // Rejected texts have no tree to evaluate, so their last two columns are not read.
    if (!expr) continue;
    EXPECT_EQ(eval_context_expr(*expr, EDITOR), c.in_editor) << c.text;
    EXPECT_EQ(eval_context_expr(*expr, FIND_BAR), c.with_find_bar) << c.text;
  }
}

TEST(ContextExpr, TermsJoinFromTheLeftAndNamesKeepInnerText) {
  using E = ContextExpr;
  // The tree leans left, as (a && !b) && c.
  EXPECT_EQ(parse_context_expr("a && !b && c"),
            E::conjunction(E::conjunction(E::atom("a"), E::negation(E::atom("b"))), E::atom("c")));
  EXPECT_EQ(parse_context_expr("!!x"), E::negation(E::atom("!x")));
  EXPECT_EQ(parse_context_expr(" Find Bar "), E::atom("Find Bar"));
  EXPECT_EQ(parse_context_expr("a & b"), E::atom("a & b"));
}

TEST(ContextExpr, CopiesAreDeep) {
  std::optional<ContextExpr> original = parse_context_expr("Editor && !FindBar");
  ASSERT_TRUE(original);
  ContextExpr copy = *original;
  // The original goes first, so a copy that merely pointed at its nodes would be left dangling.
  original.reset();
  EXPECT_EQ(copy.kind(), ContextExpr::Kind::And);
  // A negation keeps its operand on the left.
  EXPECT_EQ(copy.right().left().name(), "FindBar");
  EXPECT_TRUE(eval_context_expr(copy, EDITOR));
}

}  // namespace
}  // namespace tessary::keymap
