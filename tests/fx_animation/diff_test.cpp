/*
 * Checks how two glyph snapshots are compared to find the glyphs that were inserted, removed,
 * moved, replaced or restyled. The full comparison matches glyphs across both snapshots, while the
 * ranged one uses the position and lengths of an edit to line up the text behind it.
 * diff_layout_glyphs takes the edit hint, which can also rule out animation altogether. Results
 * are compared in order, and their numbers are positions in the snapshots, not byte offsets.
 */
#include <gtest/gtest.h>

#include "fx/animation/diff.h"
#include "glyph_fixtures.h"

namespace tessary::fx::animation {
namespace {

using namespace testing;
using Kind = GlyphDiffKind;

TEST(GlyphDiff, NoAnimationHintGivesNoOpsEvenWhenEverythingMoved) {
  const GlyphSnapshot before = snapshot_of(line_of(0, 5));
  const GlyphSnapshot after = snapshot_of(shifted(line_of(0, 5), 0, 40));
  // The hint decides before any positions count: the same pair of snapshots gives five moves under
  // a full change.
  EXPECT_TRUE(diff_layout_glyphs(before, after, no_animation()).empty());
  EXPECT_EQ(diff_layout_glyphs(before, after, full_change()).size(), 5u);
}

// Each row changes glyph 2 of five in one way and diffs in full and around it.
TEST(GlyphDiff, ClassifiesOneChangedGlyph) {
  struct Row {
    const char* name;
    void (*change)(GlyphInstance&);
    std::vector<GlyphDiffOp> full;
    std::vector<GlyphDiffOp> ranged;
  };
  // The rows pin the tolerances from both sides: a colour change of 0.0005 is ignored and 0.002 is
  // not, and a shift of 0.5 px is ignored while 0.51 px is a move. The two comparisons differ for
  // another glyph id: in full, the old and new glyph are unrelated, so one is removed and one
  // inserted, while the ranged one pairs them by offset and reports a replacement.
  const std::vector<Row> rows = {
      {"colour by 0.0005", [](GlyphInstance& g) { g.color[1] += 0.0005f; }, {}, {}},
      {"colour by 0.002", [](GlyphInstance& g) { g.color[3] -= 0.002f; }, {{Kind::Restyled, 2, 2}},
       {{Kind::Restyled, 2, 2}}},
      {"moved by exactly 0.5 px", [](GlyphInstance& g) { g.rect.x += 0.5f; }, {}, {}},
      {"moved down by 0.51 px", [](GlyphInstance& g) { g.rect.y += 0.51f; }, {{Kind::Moved, 2, 2}},
       {{Kind::Moved, 2, 2}}},
      {"other glyph id", [](GlyphInstance& g) { g.atlas_key.glyph_id += 1; },
       {{Kind::Removed, 2, 0}, {Kind::Inserted, 2, 0}}, {{Kind::Replaced, 2, 2}}},
      {"other pixel size", [](GlyphInstance& g) { g.atlas_key.pixel_size += 2; }, {{Kind::Replaced, 2, 2}},
       {{Kind::Replaced, 2, 2}}},
      {"other face", [](GlyphInstance& g) { g.atlas_key.face_key = 1; }, {{Kind::Replaced, 2, 2}},
       {{Kind::Replaced, 2, 2}}},
      // Identity beats everything else: a moved bold glyph is replaced.
      {"other face and moved", [](GlyphInstance& g) { g.atlas_key.face_key = 1; g.rect.x += 9; },
       {{Kind::Replaced, 2, 2}}, {{Kind::Replaced, 2, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<GlyphInstance> changed = line_of(0, 5);
    row.change(changed[2]);
    const GlyphSnapshot before = snapshot_of(line_of(0, 5));
    const GlyphSnapshot after = snapshot_of(changed);
    EXPECT_EQ(diff_glyphs(before, after), row.full);
    // An edit elsewhere (at byte 0, nothing inserted) still compares byte 2.
    EXPECT_EQ(diff_glyphs_in_range(before, after, 0, 0, 0), row.ranged);
  }
}

// A matched pair gives the old position, then the new one: byte 2 goes from position 2 to 0. For
// an insertion the first number is a position in the new snapshot, for a removal one in the old,
// and the last number stays 0. So {Inserted, 2, 0} is byte 4, and glyphs that vanished come last.
TEST(GlyphDiff, FullDiffListsNewAndVanishedGlyphs) {
  const GlyphSnapshot before = snapshot_of(line_of(0, 4));
  const GlyphSnapshot after = snapshot_of(line_of(2, 4));  // bytes 0 and 1 gone, 4 and 5 new
  EXPECT_EQ(diff_glyphs(before, after), (std::vector<GlyphDiffOp>{{Kind::Moved, 2, 0},
                                                                  {Kind::Moved, 3, 1},
                                                                  {Kind::Inserted, 2, 0},
                                                                  {Kind::Inserted, 3, 0},
                                                                  {Kind::Removed, 0, 0},
                                                                  {Kind::Removed, 1, 0}}));
  // Against an empty snapshot every one of the four glyphs is new.
  EXPECT_EQ(diff_glyphs(snapshot_of({}), after).size(), 4u);
}

TEST(GlyphDiff, RangedDiffFollowsTheEdit) {
  // "abcdef" becomes "abXYZf": bytes [2, 5) replaced by three new ones.
  std::vector<GlyphInstance> old_line = line_of(0, 6);
  std::vector<GlyphInstance> new_line = line_of(0, 2);
  // The new glyphs take the very places of "cde", so neither offset nor position shows that they
  // are new; the ids from 900 up set them apart.
  for (std::uint64_t i = 0; i < 3; ++i) new_line.push_back(glyph_at(2 + i, 20 + 10 * static_cast<float>(i), 0, 900 + i));
  new_line.push_back(old_line[5]);
  const GlyphSnapshot before = snapshot_of(old_line);
  const GlyphSnapshot after = snapshot_of(new_line);
  // Inside the edited range nothing is paired up, so the result is three insertions and three
  // removals although the offsets agree. The "f" behind it lines up with itself, unmoved, and
  // gives no entry.
  EXPECT_EQ(diff_layout_glyphs(before, after, editor::EditHint::inserted(2, 3, 3, 0, 0, 0, false)),
            (std::vector<GlyphDiffOp>{{Kind::Inserted, 2, 0},
                                      {Kind::Inserted, 3, 0},
                                      {Kind::Inserted, 4, 0},
                                      {Kind::Removed, 2, 0},
                                      {Kind::Removed, 3, 0},
                                      {Kind::Removed, 4, 0}}));
  // Deleting "cd": "ef" moves back two bytes and 20 px.
  std::vector<GlyphInstance> deleted = line_of(0, 2);
  for (GlyphInstance glyph : shifted({old_line[4], old_line[5]}, -2, -20)) deleted.push_back(glyph);
  // Old offsets behind the deletion are lowered by two before matching, so "e" at position 4 meets
  // position 2. Without that, "e" and "f" would look like other glyphs.
  EXPECT_EQ(diff_layout_glyphs(before, snapshot_of(deleted), backspace(2, 4)),
            (std::vector<GlyphDiffOp>{{Kind::Moved, 4, 2}, {Kind::Moved, 5, 3}, {Kind::Removed, 2, 0},
                                      {Kind::Removed, 3, 0}}));
}

// A letter with a combining mark without a precomposed form: two glyphs carry
// one byte offset, and each is matched with its own counterpart.
TEST(GlyphDiff, GlyphsOfOneClusterKeepTheirOwnIdentity) {
  std::vector<GlyphInstance> old_line = {glyph_at(0, 0), glyph_at(1, 10, 0, 500), glyph_at(1, 10, 0, 501),
                                         glyph_at(3, 20)};
  const GlyphSnapshot before = snapshot_of(old_line);
  // The ordinal tells apart glyphs that share an offset. Here both also stand at x = 10, so
  // position could not do it.
  EXPECT_EQ(before.instances[1].ordinal, 0u);
  EXPECT_EQ(before.instances[2].ordinal, 1u);
  // A letter typed before the cluster moves both of its glyphs.
  std::vector<GlyphInstance> new_line = {glyph_at(0, 0), glyph_at(1, 10, 0, 77)};
  for (GlyphInstance glyph : shifted({old_line[1], old_line[2], old_line[3]}, 1, 10)) new_line.push_back(glyph);
  const GlyphSnapshot after = snapshot_of(new_line);
  // Entries follow the new layout from left to right, which puts the insertion ahead of the moves.
  // Each cluster glyph keeps its partner: 1 goes to 2, and 2 goes to 3.
  EXPECT_EQ(diff_layout_glyphs(before, after, typed(1, 1)),
            (std::vector<GlyphDiffOp>{{Kind::Inserted, 1, 0}, {Kind::Moved, 1, 2}, {Kind::Moved, 2, 3},
                                      {Kind::Moved, 3, 4}}));
  // A snapshot compared with itself must give nothing. If the offset alone were the key, the
  // second glyph of the cluster could be matched with the first and show up as a change.
  EXPECT_EQ(diff_glyphs(after, after), std::vector<GlyphDiffOp>{});
}

}  // namespace
}  // namespace tessary::fx::animation
