/*
 * Checks how a document is cut into scenes and how whole scenes are moved, taken out and inserted.
 * lines_document turns a short table of lines and kinds into a Document; scan_scenes returns its
 * scenes, which expect_scenes compares row by row, and detect_scenes returns the outline. The
 * move, take and insert tests name a scene by its index in scan_scenes order and mostly read the
 * result back through lines_of. A scene break belongs to the join between two scenes, so moves are
 * expected to drop or add one as the neighbours change.
 */
#include <gtest/gtest.h>

#include "document/reorder.h"
#include "document/scenes.h"
#include "support/random_document.h"
#include "support/document_parts.h"

namespace tessary::document {
namespace {

// A document from lines and one block kind per line ("p" paragraph, "h1".."h4"
// heading, "sb" scene break).
Document lines_document(std::initializer_list<std::pair<const char*, const char*>> lines) {
  std::string text;
  std::vector<Block> blocks;
  bool first = true;
  for (const auto& [line, kind] : lines) {
    if (!first) text += '\n';
    first = false;
    text += line;
    Block block;
    std::string k = kind;
    if (k == "sb") block.kind = BlockKind::scene_break();
    if (k.size() == 2 && k[0] == 'h') block.kind = BlockKind::heading(static_cast<std::uint8_t>(k[1] - '0'));
    blocks.push_back(block);
  }
  Document doc = testing::plain_document(text);
  // The number of blocks has to equal the number of lines. n entries are joined with n - 1 line
  // feeds, so the counts agree as long as no entry holds a line feed of its own.
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks = blocks; });
  return doc;
}

// One expected scene. Lines count from 0 and end_line is exclusive, so neighbouring rows share a
// number.
struct SceneRow {
  const char* title;
  std::uint64_t start_line, end_line;
  SceneKind kind;
};

void expect_scenes(const std::vector<Scene>& scenes, std::initializer_list<SceneRow> rows) {
  // A fatal assertion in a helper leaves only the helper, and the calling test goes on. It must
  // come before the loop, which indexes scenes by the number of rows.
  ASSERT_EQ(scenes.size(), rows.size());
  std::size_t i = 0;
  for (const SceneRow& row : rows) {
    EXPECT_EQ(scenes[i].title, row.title) << i;
    EXPECT_EQ(scenes[i].start_line, row.start_line) << i;
    EXPECT_EQ(scenes[i].end_line, row.end_line) << i;
    EXPECT_EQ(scenes[i].kind, row.kind) << i;
    ++i;
  }
}

const SceneDetection kDefaults{};

TEST(Scenes, DefaultsCutAtLevelTwoHeadingsAndBreaks) {
  Document doc = lines_document({{"Intro", "p"}, {"One", "h2"}, {"A", "p"}, {"", "sb"}, {"B", "p"}});
  std::vector<Scene> scenes = scan_scenes(doc, kDefaults);
  expect_scenes(scenes, {{"Intro", 0, 1, SceneKind::Body}, {"One", 1, 3, SceneKind::Body}, {"B", 3, 5, SceneKind::Break}});
  EXPECT_EQ(scenes[2].body_start, doc.text().line_start(4));
  EXPECT_EQ(scenes[2].end, doc.len());

  // A level one heading becomes a Header that covers its own line alone, and the text below it is
  // a separate Body. The outline lists the header but marks it as not movable.
  Document level_one = lines_document({{"Intro", "p"}, {"One", "h1"}, {"A", "p"}, {"", "sb"}, {"B", "p"}});
  expect_scenes(scan_scenes(level_one, kDefaults), {{"Intro", 0, 1, SceneKind::Body},
                                                    {"One", 1, 2, SceneKind::Header},
                                                    {"A", 2, 3, SceneKind::Body},
                                                    {"B", 3, 5, SceneKind::Break}});
  std::vector<OutlineItem> outline = detect_scenes(level_one, kDefaults);
  ASSERT_EQ(outline.size(), 4u);
  EXPECT_FALSE(outline[1].movable);
  EXPECT_TRUE(outline[3].movable);
}

TEST(Scenes, EmptyDividersJoinTheEntryBefore) {
  // Two breaks in a row: the first joins the scene before it, the second
  // opens a scene; a break on the last line joins that scene, keeping its kind.
  Document doc = lines_document({{"A", "p"}, {"", "sb"}, {"", "sb"}, {"B", "p"}, {"", "sb"}});
  expect_scenes(scan_scenes(doc, kDefaults), {{"A", 0, 2, SceneKind::Body}, {"B", 2, 5, SceneKind::Break}});
}

TEST(Scenes, EdgeCases) {
  Document leading_break = lines_document({{"", "sb"}, {"Head", "h2"}, {"x", "p"}});
  std::vector<Scene> scenes = scan_scenes(leading_break, kDefaults);
  ASSERT_GE(scenes.size(), 1u);
  EXPECT_EQ(scenes[0].kind, SceneKind::Break);
  EXPECT_EQ(scenes[0].title, "");
  EXPECT_EQ(scenes[0].body_start, scenes[0].end);

  Document only_h4 = lines_document({{"a", "p"}, {"Deep", "h4"}, {"b", "p"}});
  EXPECT_TRUE(detect_scenes(only_h4, kDefaults).empty());
  expect_scenes(scan_scenes(only_h4, kDefaults),
                {{"a", 0, 1, SceneKind::Body}, {"Deep", 1, 2, SceneKind::Header}, {"b", 2, 3, SceneKind::Body}});

  Document empty;
  std::vector<Scene> empty_scenes = scan_scenes(empty, kDefaults);
  expect_scenes(empty_scenes, {{"", 0, 1, SceneKind::Body}});
  EXPECT_EQ(empty_scenes[0].end, 0u);
  EXPECT_TRUE(detect_scenes(empty, kDefaults).empty());

  // The title comes from the first line that is not blank, trimmed at both ends. The em space and
  // the no-break space count as blanks here, like the ASCII ones.
  Document blank_first = lines_document({{"", "p"}, {"  \t", "p"}, {"\u2003 Title \u00a0", "p"}});
  EXPECT_EQ(scan_scenes(blank_first, kDefaults)[0].title, "Title");

  SceneDetection divider_off = kDefaults;
  divider_off.divider = false;
  Document off = lines_document({{"A", "p"}, {"", "sb"}, {"B", "p"}});
  expect_scenes(scan_scenes(off, divider_off), {{"A", 0, 3, SceneKind::Body}});
}

// Splits at line feeds and keeps empty lines: n feeds give n + 1 entries, so an empty text gives
// one empty string. This is why a break shows up as "" in the expected lists.
std::vector<std::string> lines_of(const ParsedDocument& fragment) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t feed = fragment.text.find('\n', start);
    out.push_back(fragment.text.substr(start, feed == std::string::npos ? std::string::npos : feed - start));
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  return out;
}

TEST(Reorder, MovingABreakSceneFirstDropsItsBreakAndSeparatesTheOther) {
  Document doc = lines_document({{"A1", "p"}, {"A2", "p"}, {"", "sb"}, {"B1", "p"}});
  std::optional<SceneMove> moved = move_scene(doc, 1, 0, kDefaults);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(lines_of(moved->contents), (std::vector<std::string>{"B1", "", "A1", "A2"}));
  EXPECT_EQ(doc.blocks()[1].kind, BlockKind::scene_break());
  EXPECT_EQ(moved->caret, 0u);
  EXPECT_EQ(doc.check_invariants(), std::nullopt);
}

TEST(Reorder, RefusedMovesChangeNothing) {
  // Scene 0 is A, 1 is the break with B, 2 is the heading and 3 is C. The target is a gap counted
  // before the scene is lifted out, so gaps 0 and 1 both mean the place scene 0 already has. Index
  // 9 names no scene.
  Document doc = lines_document({{"A", "p"}, {"", "sb"}, {"B", "p"}, {"Fixed", "h1"}, {"C", "p"}});
  ParsedDocument before = doc.to_parsed();
  EXPECT_FALSE(move_scene(doc, 0, 0, kDefaults).has_value());
  EXPECT_FALSE(move_scene(doc, 0, 1, kDefaults).has_value());
  EXPECT_FALSE(move_scene(doc, 2, 0, kDefaults).has_value());  // a Header
  EXPECT_FALSE(move_scene(doc, 9, 0, kDefaults).has_value());
  EXPECT_EQ(doc.to_parsed(), before);
  // Far past the end moves to the end.
  ASSERT_TRUE(move_scene(doc, 0, 100, kDefaults).has_value());
  EXPECT_EQ(lines_of(doc.to_parsed()), (std::vector<std::string>{"B", "Fixed", "C", "", "A"}));
}

TEST(Reorder, HeadingScenesNeedNoSeparator) {
  Document doc = lines_document({{"Scene one", "h2"}, {"x", "p"}, {"Scene two", "h2"}, {"y", "p"}});
  ASSERT_TRUE(move_scene(doc, 0, 2, kDefaults).has_value());
  EXPECT_EQ(lines_of(doc.to_parsed()), (std::vector<std::string>{"Scene two", "y", "Scene one", "x"}));
}

TEST(Reorder, MovedAndMovedBackGivesTheIdenticalDocument) {
  Document doc = lines_document({{"Intro", "p"}, {"", "sb"}, {"Middle", "p"}, {"more", "p"}, {"", "sb"}, {"End", "p"}});
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.spans = testing::make_spans({{0, 5, "b"}, {5, doc.len(), ""}});
  });
  ParsedDocument before = doc.to_parsed();
  // End goes from index 2 to gap 1, giving Intro, End, Middle. It is then scene 1, and gap 3 puts
  // it back last. The comparison includes the spans, so the bold on Intro must come through both
  // moves.
  ASSERT_TRUE(move_scene(doc, 2, 1, kDefaults).has_value());
  ASSERT_TRUE(move_scene(doc, 1, 3, kDefaults).has_value());
  EXPECT_EQ(doc.to_parsed(), before);
}

TEST(Reorder, TakeAndInsert) {
  Document single = lines_document({{"Only", "p"}});
  std::optional<TakenScene> taken = take_scene(single, 0, kDefaults);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->scene.text, "Only");
  EXPECT_EQ(taken->rest.text, "");
  EXPECT_EQ(taken->rest.blocks, std::vector<Block>{Block{}});

  Document lone_break = lines_document({{"A", "p"}, {"", "sb"}, {"B", "h2"}});
  // The break directly before a heading joins scene A; index 1 is the heading scene.
  EXPECT_FALSE(take_scene(lone_break, 5, kDefaults).has_value());
  Document starts_with_break = lines_document({{"", "sb"}, {"Head", "h2"}});
  EXPECT_FALSE(take_scene(starts_with_break, 0, kDefaults).has_value());

  ParsedDocument fragment = lines_document({{"New", "p"}, {"scene", "p"}}).to_parsed();
  fragment.front_matter.reset();
  Document empty;
  // The single empty line of an empty document gives way to the new text, so there are two blocks
  // and no break.
  ParsedDocument into_empty = insert_scene_at(empty, fragment, 0, kDefaults);
  EXPECT_EQ(lines_of(into_empty), (std::vector<std::string>{"New", "scene"}));
  EXPECT_EQ(into_empty.blocks.size(), 2u);

  Document doc = lines_document({{"Old", "p"}});
  EXPECT_EQ(lines_of(insert_scene_at(doc, fragment, 0, kDefaults)), (std::vector<std::string>{"New", "scene", "", "Old"}));
}

TEST(Reorder, SpansStopAtLineEndsAndTablesSplitPerLine) {
  Document doc = lines_document({{"A", "p"}, {"", "sb"}, {"bold1", "p"}, {"bold2", "p"}, {"", "sb"}, {"C", "p"}});
  std::uint64_t bold_start = doc.text().line_start(2);
  std::uint64_t bold_end = doc.text().line_end(3);
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.spans = testing::make_spans({{0, bold_start, ""}, {bold_start, bold_end, "b"}, {bold_end, doc.len(), ""}});
  });
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.annotations.push_back({TableData{{ColumnAlign::Left, ColumnAlign::Center}}, bold_start, bold_end});
  });
  ASSERT_TRUE(move_scene(doc, 1, 0, kDefaults).has_value());
  // bold1 \n bold2 first: the LF between them is plain.
  EXPECT_EQ(doc.spans(), testing::make_spans({{0, 5, "b"}, {5, 6, ""}, {6, 11, "b"}, {11, doc.len(), ""}}));
  // One table over two lines comes out as one annotation per line, 0 to 5 and 6 to 11, and the
  // second still has both column alignments.
  ASSERT_EQ(doc.annotations().size(), 2u);
  EXPECT_EQ(doc.annotations()[0].start, 0u);
  EXPECT_EQ(doc.annotations()[0].end, 5u);
  EXPECT_EQ(doc.annotations()[1].start, 6u);
  EXPECT_EQ(std::get<TableData>(doc.annotations()[1].kind).alignments.size(), 2u);
}

TEST(Reorder, RandomPermutationsKeepEveryScenesTextExactlyOnce) {
  std::mt19937_64 random(4242);
  for (int round = 0; round < 200; ++round) {
    // Scenes separated by breaks, each with a unique word.
    std::vector<std::pair<std::string, std::string>> lines;
    int scenes = 2 + static_cast<int>(random() % 5);
    // There are at most six words, word0 to word5. With a single digit no word is the start of
    // another; word1 would also be found inside word10.
    std::vector<std::string> words;
    for (int s = 0; s < scenes; ++s) {
      if (s > 0) lines.push_back({"", "sb"});
      if (random() % 3 == 0) lines.push_back({"Heading" + std::to_string(s), "h2"});
      words.push_back("word" + std::to_string(s));
      lines.push_back({words.back(), "p"});
    }
    std::string text;
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += lines[i].first;
      Block block;
      if (lines[i].second == "sb") block.kind = BlockKind::scene_break();
      if (lines[i].second == "h2") block.kind = BlockKind::heading(2);
      blocks.push_back(block);
    }
    Document doc = testing::plain_document(text);
    tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks = blocks; });
    for (int move = 0; move < 5; ++move) {
      // Counted anew for each move, so the index drawn names a scene of the document as it now is.
      // The target may lie one past the last gap, and the result is ignored because a refusal is
      // allowed.
      std::size_t count = scan_scenes(doc, kDefaults).size();
      move_scene(doc, random() % count, random() % (count + 2), kDefaults);
      ASSERT_EQ(doc.check_invariants(), std::nullopt);
      std::string now = doc.text().to_string();
      for (const std::string& word : words) {
        std::size_t first = now.find(word);
        ASSERT_NE(first, std::string::npos) << word;
        EXPECT_EQ(now.find(word, first + 1), std::string::npos) << word << " twice in " << now;
      }
    }
  }
}

}  // namespace
}  // namespace tessary::document
