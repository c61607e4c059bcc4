// The ranged diff on real layouts: random text is laid out before and after
// a random insertion, deletion or replacement made by the raw editor, and the
// ops are checked against what the edit can have changed.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

#include "fx/animation/diff.h"
#include "real_layout.h"

namespace tessary::fx::animation {
namespace {

using testing::Captured;
using testing::RealLayouts;

// Draws straight from the engine with a modulo, not through a standard distribution, whose results
// may differ between libraries. A seed therefore gives the same text everywhere, and a failure can
// be repeated from the seed in its trace.
std::string random_text(std::mt19937_64& random) {
  // Words of plain, accented and combined letters ("q" with a combining acute
  // has no precomposed form: two glyphs share one offset), some emphasis.
  static const char* kWords[] = {"lamp", "keeper", "night", "stair", "é", "q\u0301", "wind", "sea",
                                 "*wild*", "**dark**", "`oil`", "==log==", "naïve", "tide", "\u2014", "x"};
  std::string text;
  const int paragraphs = 8 + static_cast<int>(random() % 8);
  for (int p = 0; p < paragraphs; ++p) {
    const int words = 5 + static_cast<int>(random() % 40);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      text += kWords[random() % std::size(kWords)];
    }
    // One paragraph in four ends in a single newline, so some neighbours are separated by a line
    // break without a blank line.
    text += random() % 4 == 0 ? "\n" : "\n\n";
  }
  return text;
}

// Moves an offset back to the start of its UTF-8 character by skipping continuation bytes
// (10xxxxxx). In "é", bytes C3 A9, offset 1 goes back to 0. Offsets past the end are clamped, and
// 0 and the end are left as they are.
std::uint64_t char_boundary(const std::string& text, std::uint64_t at) {
  at = std::min<std::uint64_t>(at, text.size());
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// Needs an editor that holds a raw one, since raw() is dereferenced unchecked. Offsets a and b
// refer to the text before the edit. Because a is already a boundary, rounding b back can't take
// it below a, so the range is never reversed, though it may be empty.
void random_edit(std::mt19937_64& random, editor::Editor& editor) {
  editor::RawEditor& raw = *editor.raw();
  const std::string text = editor.text().to_string();
  const std::uint64_t a = char_boundary(text, random() % (text.size() + 1));
  const std::uint64_t b = char_boundary(text, std::min<std::uint64_t>(text.size(), a + random() % 12));
  static const char* kInserted[] = {"a", "word ", "é", "q\u0301", "\n", "two words", "**"};
  switch (random() % 5) {
    case 0:
      raw.set_selection({a, a, 0});
      raw.insert_text(kInserted[random() % std::size(kInserted)]);
      break;
    case 1:
      raw.set_selection({a, a, 0});
      raw.insert_char(U'z');
      break;
    case 2:
      raw.set_selection({a, b, 0});
      raw.backspace();
      break;
    case 3:
      raw.set_selection({b, b, 0});
      raw.delete_forward();
      break;
    default:
      raw.replace_range(a, b, kInserted[random() % std::size(kInserted)]);
      break;
  }
}

// Decides whether the test expects an op for a surviving glyph. Its tolerances, half a pixel and
// 0.001 per colour channel, have to agree with those of the diff, or glyphs between the two limits
// would fail the test.
bool same_appearance(const GlyphInstance& a, const GlyphInstance& b) {
  if (!a.same_glyph(b) || std::fabs(a.rect.x - b.rect.x) > 0.5f || std::fabs(a.rect.y - b.rect.y) > 0.5f) {
    return false;
  }
  for (int c = 0; c < 4; ++c) {
    if (std::fabs(a.color[c] - b.color[c]) > 0.001f) return false;
  }
  return true;
}

// Chains twelve edits on each of twelve texts, with every layout serving as the old side of the
// next step. Expectations come from the hint's byte ranges and from looking up each glyph's old
// self, not from a second diff.
TEST(RangedDiffOnRealLayouts, OpsMatchTheEdit) {
  RealLayouts layouts;
  int ranged_edits = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    std::mt19937_64 random(seed);
    editor::Editor editor = layouts.raw(random_text(random));
    // Drops any hint left from building the editor, so that the one taken in step 0 describes the
    // first edit alone.
    RealLayouts::take_hint(editor);
    testing::FakeGlyphAtlas atlas;
    Captured before = layouts.lay_out(editor, editor::EditHint::none(), std::nullopt, atlas);
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " step " << step);
      random_edit(random, editor);
      const editor::EditHint hint = RealLayouts::take_hint(editor);
      Captured after = layouts.lay_out(editor, hint, std::nullopt, atlas);
      const GlyphSnapshot& old_side = before.snapshot;
      const GlyphSnapshot& new_side = after.snapshot;
      const std::vector<GlyphDiffOp> ops = diff_layout_glyphs(old_side, new_side, hint);

      // Every op points into its snapshots; no glyph is in two ops.
      std::vector<int> old_uses(old_side.instances.size(), 0);
      std::vector<int> new_uses(new_side.instances.size(), 0);
      // Maps a new glyph's index to the kind of its op. Removed ops don't appear, as they have no
      // new side.
      std::map<std::uint64_t, GlyphDiffKind> op_of_new;
      for (const GlyphDiffOp& op : ops) {
        if (op.kind == GlyphDiffKind::Removed) {
          ASSERT_LT(op.first, old_side.instances.size());
          ++old_uses[op.first];
        } else if (op.kind == GlyphDiffKind::Inserted) {
          ASSERT_LT(op.first, new_side.instances.size());
          ++new_uses[op.first];
          op_of_new[op.first] = op.kind;
        } else {
          ASSERT_LT(op.first, old_side.instances.size());
          ASSERT_LT(op.second, new_side.instances.size());
          ++old_uses[op.first];
          ++new_uses[op.second];
          op_of_new[op.second] = op.kind;
        }
      }
      for (int uses : old_uses) ASSERT_LE(uses, 1);
      for (int uses : new_uses) ASSERT_LE(uses, 1);

      // The edit as ranges: old bytes [start, start + removed) gave way to new bytes [start, start
      // + inserted). A deletion leaves inserted at 0.
      std::uint64_t start = 0;
      std::uint64_t removed = 0;
      std::uint64_t inserted = 0;
      if (hint.kind == editor::EditHintKind::Deleted) {
        start = hint.words[editor::deleted_word::start];
        removed = hint.words[editor::deleted_word::end] - start;
      } else if (hint.kind == editor::EditHintKind::Inserted) {
        start = hint.words[editor::inserted_word::start];
        removed = hint.words[editor::inserted_word::removed];
        inserted = hint.words[editor::inserted_word::inserted];
      } else {
        // The layout must still become the old side, or the next diff would span two edits with a
        // hint for only one.
        before = std::move(after);
        continue;
      }
      ++ranged_edits;

      // The new glyphs of the inserted bytes are each inserted once.
      for (std::uint32_t i = 0; i < new_side.instances.size(); ++i) {
        const GlyphInstance& glyph = new_side.instances[i];
        if (glyph.key >= start && glyph.key < start + inserted) {
          ASSERT_TRUE(op_of_new.contains(i) && op_of_new[i] == GlyphDiffKind::Inserted) << "new glyph " << i;
          continue;
        }
        // A glyph outside the edit: compared with its old self.
        const std::uint64_t old_offset = glyph.key < start ? glyph.key : glyph.key - inserted + removed;
        // Offsets behind the edit are mapped back: with start 10, 3 bytes removed and 5 inserted,
        // new offset 20 was 18. Such a glyph lies at or past start + inserted, so the subtraction
        // can't wrap. The ordinal tells apart glyphs that share an offset.
        const std::optional<std::uint32_t> old_index = find_instance(old_side, {old_offset, glyph.ordinal});
        // A glyph outside the inserted bytes may lack an old self; it must then appear without an
        // op.
        if (!old_index) {
          ASSERT_FALSE(op_of_new.contains(i)) << "new glyph " << i;
        } else if (same_appearance(old_side.instances[*old_index], glyph)) {
          ASSERT_FALSE(op_of_new.contains(i)) << "unchanged glyph " << i;
        } else {
          // Any kind of op will do here, but the old glyph must be used by one as well.
          ASSERT_TRUE(op_of_new.contains(i)) << "changed glyph " << i;
          ASSERT_EQ(old_uses[*old_index], 1);
        }
      }
      // Old glyphs of the removed bytes that nothing took are removed once.
      for (std::uint32_t i = 0; i < old_side.instances.size(); ++i) {
        const std::uint64_t key = old_side.instances[i].key;
        if (key >= start && key < start + removed) {
          ASSERT_EQ(old_uses[i], 1) << "old glyph " << i;
        }
      }
      before = std::move(after);
    }
  }
  // Steps with other hint kinds skip the range checks, so this makes sure that well over half of
  // the 144 edits went through them.
  EXPECT_GT(ranged_edits, 100);
}

}  // namespace
}  // namespace tessary::fx::animation
