/*
 * Checks how actions turn into names and back, and when two actions count as the same. Parsing is
 * tried on fixed spellings first, then a loop over the whole range of kinds sends each name
 * through action_name and parse_action_name. The remaining tests compare headings by level and
 * files by path and scene, and show that a clone outlives its source.
 */
#include <gtest/gtest.h>

#include "actions/action.h"

namespace tessary::actions {
namespace {

TEST(ActionNames, ParseExactNamesOnly) {
  struct Case {
    const char* name;
    std::optional<ActionKind> kind;
    std::uint8_t level;
  };
  const Case cases[] = {
      {"Undo", ActionKind::Undo, 0},
      {"undo", std::nullopt, 0},
      {"Undo ", std::nullopt, 0},
      {" Undo", std::nullopt, 0},
      {"", std::nullopt, 0},
      {"None", ActionKind::None, 0},
      {"ToggleHeading1", ActionKind::ToggleHeading, 1},
      {"ToggleHeading3", ActionKind::ToggleHeading, 3},
      {"ToggleHeading", std::nullopt, 0},
      {"ToggleHeading4", std::nullopt, 0},
      {"ToggleHeading0", std::nullopt, 0},
      {"ShowRecover", std::nullopt, 0},
      {"CheckForUpdates", std::nullopt, 0},
      {"ShowReflection", std::nullopt, 0},
      {"OpenFile", std::nullopt, 0},
      {"ToggleEditingMode", ActionKind::ToggleEditingMode, 0},
      {"ExportPdf", ActionKind::ExportPdf, 0},
  };
  for (const Case& c : cases) {
    std::optional<Action> parsed = parse_action_name(c.name);
    // Presence is asserted before the value is read; once both sides agree, an empty result has
    // nothing more to compare and the loop moves on.
    ASSERT_EQ(parsed.has_value(), c.kind.has_value()) << c.name;
    if (!parsed) continue;
    EXPECT_EQ(parsed->kind, *c.kind) << c.name;
    EXPECT_EQ(parsed->level, c.level) << c.name;
  }
}

TEST(ActionNames, EveryBindableNameRoundTrips) {
  int bindable = 0;
  for (std::size_t i = 0; i < ACTION_KIND_COUNT; ++i) {
    Action action(static_cast<ActionKind>(i));
    // A heading action has a name only with a level from 1 to 3, as the table above shows for 0, 4
    // and no digit, so a valid level is set before asking for it.
    if (action.kind == ActionKind::ToggleHeading) action.level = 2;
    std::string_view name = action_name(action);
    if (name.empty()) continue;
    ++bindable;
    std::optional<Action> parsed = parse_action_name(name);
    ASSERT_TRUE(parsed.has_value()) << name;
    EXPECT_TRUE(action_eq(*parsed, action)) << name;
  }
  EXPECT_EQ(ACTION_KIND_COUNT, 81u);
  EXPECT_EQ(bindable, 77);  // all but the four without a name
}

TEST(ActionEquality, HeadingLevelsAndFilePaths) {
  EXPECT_TRUE(action_eq(Action::toggle_heading(2), *parse_action_name("ToggleHeading2")));
  EXPECT_FALSE(action_eq(Action::toggle_heading(2), Action::toggle_heading(3)));
  EXPECT_FALSE(action_eq(ActionKind::Undo, ActionKind::Redo));
  struct Case {
    const char* a;
    std::optional<std::uint64_t> scene_a;
    const char* b;
    std::optional<std::uint64_t> scene_b;
    bool equal;
  };
  // Paths compare by their parts: a doubled slash, a "." part and a trailing slash make no
  // difference, while letter case does. Scene 0 is a real scene and differs from no scene.
  const Case cases[] = {
      {"/n/a.md", std::nullopt, "/n/a.md", std::nullopt, true},
      {"/n/a.md", 0, "/n/a.md", std::nullopt, false},
      {"/n/a.md", 2, "/n/a.md", 2, true},
      {"/n//a.md", std::nullopt, "/n/a.md", std::nullopt, true},
      {"/n/./a.md", std::nullopt, "/n/a.md", std::nullopt, true},
      {"/n/dir/", std::nullopt, "/n/dir", std::nullopt, true},
      {"/n/x/../a.md", std::nullopt, "/n/x/../a.md", std::nullopt, true},
      {"/n/x/../a.md", std::nullopt, "/n/a.md", std::nullopt, false},  // ".." is kept
      {"/n/a\\b.md", std::nullopt, "/n/a/b.md", std::nullopt, false},  // a backslash is an ordinary character
      {"/n/A.md", std::nullopt, "/n/a.md", std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(action_eq(Action::open_file(c.a, c.scene_a), Action::open_file(c.b, c.scene_b)), c.equal)
        << c.a << " vs " << c.b;
  }
}

TEST(ActionEquality, ACopyOwnsItsPath) {
  Action copy;
  {
    // The inner block destroys the original before the copy is read. The path has 33 characters,
    // more than common string types store inline, so a copy that merely pointed at it would be
    // left dangling.
    Action original = Action::open_file(std::string("/a/very/long/path/to/a/chapter.md"), 4);
    copy = action_clone(original);
  }
  EXPECT_EQ(copy.path, "/a/very/long/path/to/a/chapter.md");
  EXPECT_EQ(copy.scene, 4u);
}

}  // namespace
}  // namespace tessary::actions
