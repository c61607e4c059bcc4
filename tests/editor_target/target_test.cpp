/*
 * Exercises the editing target, which holds either a rich or a raw editor behind one interface,
 * and the switch between the two. The first tests compare what the modes count, commit and style.
 * The later ones follow switch_editing_mode, which replaces the editor inside the target, and
 * check that text, styles, caret, modified state and edit version survive it. After a switch the
 * editor must be fetched again through rich() or raw().
 */
#include <gtest/gtest.h>

#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"
#include "support/canonical_document.h"
#include "theme/theme.h"

namespace tessary::editor {
namespace {

Editor rich_from_markdown(std::string_view markdown, const Clock& clock) {
  return Editor(WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
}

TEST(EditorTarget, WordCountsDifferByMode) {
  FakeClock clock;
  const std::string markdown = "Three small words\n\n```python\none two three four five six seven eight nine ten\n```\n";
  Editor editor = rich_from_markdown(markdown, clock);
  // The rich count leaves the code block out, so only "Three small words" remains. The raw count
  // below adds the info word and the ten words of code: 3 + 1 + 10 = 14.
  EXPECT_EQ(editor.word_count(), 3u);
  Editor raw(RawEditor(Rope(markdown), 0, clock));
  EXPECT_EQ(raw.word_count(), 14u);  // the fence's info word counts too
  EXPECT_EQ(Editor(WysiwygEditor(document::Document(), clock)).text_len(), 0u);
}

TEST(EditorTarget, CommitClosesRichTypingOnly) {
  FakeClock clock;
  Editor editor(WysiwygEditor(document::Document(), clock));
  editor.rich()->type_char(U'a');
  editor.rich()->type_char(U'b');
  EXPECT_TRUE(editor.rich()->history().pending.has_value());
  editor.commit_pending_edits();
  EXPECT_FALSE(editor.rich()->history().pending.has_value());
  // Both characters were typed into the same group, so one undo takes back "a" and "b" together.
  editor.undo();
  EXPECT_EQ(editor.text_len(), 0u);

  Editor raw(RawEditor(Rope("x"), 1, clock));
  raw.raw()->insert_char(U'y');
  std::uint64_t groups = raw.raw()->history().undo.size();
  raw.commit_pending_edits();
  // Raw typing leaves nothing for a commit to close, so the number of undo groups must stay the
  // same.
  EXPECT_EQ(raw.raw()->history().undo.size(), groups);
}

TEST(EditorTarget, SnapshotsKeepStylingTheOldText) {
  FakeClock clock;
  Editor rich = rich_from_markdown("# Title\n\nbody **bold**\n", clock);
  // The text is kept next to the snapshot because style_line is handed the text to style; the pair
  // must come from the same moment.
  Rope old_text = rich.text();
  std::unique_ptr<StyleSnapshot> rich_snapshot = rich.style_snapshot();
  rich.rich()->place_caret_after_edit(0);
  rich.rich()->type_char(U'X');
  rich.rich()->begin_edit();
  // Changes the block kind as well as the text, so a snapshot that read the live document would no
  // longer report a heading.
  rich.rich()->set_block_recorded(0, document::Block{});
  rich_snapshot->prepare_line(old_text, 0);
  document::StyledLine heading = rich_snapshot->style_line(old_text, 0, 20, {0, 0, 0, 1});
  EXPECT_EQ(heading.text, "Title");
  EXPECT_EQ(heading.kind, document::BlockKind::heading(1));

  Editor raw(RawEditor(Rope("```\ncode\n```\ntext\n"), 0, clock));
  Rope old_source = raw.text();
  std::unique_ptr<StyleSnapshot> raw_snapshot = raw.style_snapshot();
  raw.raw()->insert_text("a");  // the first line is no longer a fence
  std::unique_ptr<StyleSnapshot> new_snapshot = raw.style_snapshot();
  raw_snapshot->prepare_line(old_source, 1);
  new_snapshot->prepare_line(raw.text(), 1);
  document::StyledLine old_code = raw_snapshot->style_line(old_source, 1, 16, {0, 0, 0, 1});
  document::StyledLine new_line = new_snapshot->style_line(raw.text(), 1, 16, {0, 0, 0, 1});
  ASSERT_FALSE(old_code.runs.empty());
  ASSERT_FALSE(new_line.runs.empty());
  // Inside the old fence the line is code; after the edit it is plain text.
  EXPECT_NE(old_code.runs[0].color, new_line.runs[0].color);
}

TEST(EditorTarget, RichSnapshotKeepsTheThemeColoursOfWhenItWasTaken) {
  FakeClock clock;
  Editor rich = rich_from_markdown("==marked==\n", clock);
  const theme::Theme verdant = *theme::builtin_theme_named("Verdant");
  const theme::Theme mocha = *theme::builtin_theme_named("Catppuccin Mocha");
  // If both themes had the same highlight colour, the comparisons at the end could not tell the
  // snapshots apart.
  ASSERT_NE(verdant.highlight_text, mocha.highlight_text);
  theme::set_current_theme(verdant);
  std::unique_ptr<StyleSnapshot> before = rich.style_snapshot();
  theme::set_current_theme(mocha);
  std::unique_ptr<StyleSnapshot> after = rich.style_snapshot();
  // The current theme is shared state. Setting it back before styling means the second snapshot
  // can only give the Mocha colour if it kept it from when it was taken.
  theme::set_current_theme(verdant);

  const Rope text = rich.text();
  document::StyledLine old_colours = before->style_line(text, 0, 16, {0, 0, 0, 1});
  document::StyledLine new_colours = after->style_line(text, 0, 16, {0, 0, 0, 1});
  ASSERT_EQ(old_colours.runs.size(), 1u);
  ASSERT_EQ(new_colours.runs.size(), 1u);
  EXPECT_TRUE(old_colours.runs[0].highlight);
  EXPECT_EQ(old_colours.runs[0].color, verdant.highlight_text);
  EXPECT_EQ(new_colours.runs[0].color, mocha.highlight_text);
}

TEST(ModeSwitch, RichToRawToRichKeepsTheDocumentAndTheCaretLine) {
  FakeClock clock;
  // A fixed seed makes the documents the same on each run, so a failing round number can be
  // reproduced.
  std::mt19937_64 random(77);
  for (int round = 0; round < 200; ++round) {
    document::ParsedDocument parsed = testing::canonical_document(random);
    document::Document original = document::Document::from_parsed(parsed);
    Editor editor(WysiwygEditor(document::Document::from_parsed(parsed), clock));
    // The guard avoids a remainder by zero when the text reports no lines.
    const std::uint64_t line = original.text().len_lines() == 0 ? 0 : random() % original.text().len_lines();
    editor.rich()->place_caret_after_edit(original.text().line_start(line));

    ModeSwitch to_raw = switch_editing_mode(editor, clock);
    ASSERT_EQ(to_raw.new_mode, EditingMode::Raw);
    ModeSwitch to_rich = switch_editing_mode(editor, clock);
    ASSERT_EQ(to_rich.new_mode, EditingMode::Wysiwyg);
    // Compares two rich counts, the one before leaving for raw and the one after coming back. The
    // raw counts in between may differ because of the markers.
    EXPECT_EQ(to_rich.words_after, to_raw.words_before) << round;

    const document::Document& back = editor.rich()->document();
    ASSERT_EQ(back.text().to_string(), original.text().to_string()) << round;
    EXPECT_EQ(back.blocks(), original.blocks()) << round;
    EXPECT_EQ(back.spans(), original.spans()) << round;
    EXPECT_EQ(back.text().line_of_offset(editor.rich()->caret().head), line) << round;
    // Two switches without an edit must not make the document look unsaved.
    EXPECT_FALSE(editor.is_modified());
  }
}

TEST(ModeSwitch, ColumnIsKeptAndModifiedStateCarriesOver) {
  FakeClock clock;
  Editor editor = rich_from_markdown("first\n\nsecond **line** here\n", clock);
  // Caret after "second " (column 7 of document line 1).
  editor.rich()->place_caret_after_edit(editor.rich()->document().text().line_start(1) + 7);
  editor.rich()->type_char(U'X');
  ASSERT_TRUE(editor.is_modified());
  ModeSwitch result = switch_editing_mode(editor, clock);
  RawEditor& raw = *editor.raw();
  EXPECT_TRUE(editor.is_modified());
  // The markers split "X**line**" into two words in raw mode: the rhythm
  // rebases by this difference.
  EXPECT_EQ(result.words_before, 4u);
  EXPECT_EQ(result.words_after, 5u);
  // Markdown line 2 is "second X**line** here"; column 8 keeps the caret after the X.
  EXPECT_EQ(raw.text().line_of_offset(raw.caret().head), 2u);
  EXPECT_EQ(raw.caret().head - raw.text().line_start(2), 8u);
  // The raw editor starts with an empty history, so the modified state checked above cannot come
  // from its undo steps and has to be carried over by the switch.
  EXPECT_TRUE(raw.history().undo.empty());
  switch_editing_mode(editor, clock);
  EXPECT_TRUE(editor.is_modified());
}

// Find and spelling recognise stale results by the edit version, so it never
// goes back: not when the editor is replaced by one of the other mode, and
// not when that one's own count starts again.
TEST(ModeSwitch, EditVersionOnlyIncreases) {
  FakeClock clock;
  Editor editor = rich_from_markdown("first\n\nsecond\n", clock);
  editor.rich()->place_caret_after_edit(0);
  // Five edits bring the version to at least 5, so a replacement editor that began counting from
  // zero would be noticed at the first switch.
  for (char32_t c : std::u32string_view(U"abcde")) editor.rich()->type_char(c);
  std::uint64_t last = editor.edit_version();
  ASSERT_GE(last, 5u);
  // Moves last forward after each check, so every step must exceed the one just before it and not
  // only the starting version.
  auto expect_increase = [&](const char* what) {
    EXPECT_GT(editor.edit_version(), last) << what;
    last = editor.edit_version();
  };
  switch_editing_mode(editor, clock);
  expect_increase("to raw");
  editor.raw()->insert_char(U'x');
  expect_increase("raw typing");
  editor.undo();
  expect_increase("raw undo");
  switch_editing_mode(editor, clock);
  expect_increase("back to rich");
  editor.rich()->type_char(U'y');
  expect_increase("rich typing");
  switch_editing_mode(editor, clock);
  expect_increase("to raw again");
}

}  // namespace
}  // namespace tessary::editor
