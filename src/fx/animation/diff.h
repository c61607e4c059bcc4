#pragma once
// The differences between the glyphs of two layouts: which glyphs were
// replaced, moved, recoloured, inserted or removed. The editor's hint of the
// edit that separates the layouts limits the comparison to what the edit can
// have changed.

#include <cstdint>
#include <vector>

#include "editor/undo/edit_hint.h"
#include "fx/animation/glyph_instance.h"

namespace tessary::fx::animation {

enum class GlyphDiffKind : std::uint8_t {
  Replaced = 0,  // same place in the text, another glyph, size or face
  Moved = 1,     // same glyph, moved by more than half a pixel in x or y
  Restyled = 2,  // same glyph and place, a colour channel changed by more than 0.001
  Inserted = 3,  // a new glyph without counterpart
  Removed = 4,   // an old glyph without counterpart
};

// Replaced, Moved and Restyled carry (old index, new index); Inserted carries
// the new index and Removed the old index in `first`.
struct GlyphDiffOp {
  GlyphDiffKind kind = GlyphDiffKind::Inserted;
  std::uint64_t first = 0;
  std::uint64_t second = 0;

  bool operator==(const GlyphDiffOp&) const = default;
};

// Chooses the comparison by the hint: a deletion or an insertion compares
// around the edited range, a change without animation gives nothing, anything
// else compares everything.
std::vector<GlyphDiffOp> diff_layout_glyphs(const GlyphSnapshot& old_snapshot, const GlyphSnapshot& new_snapshot,
                                            const editor::EditHint& hint);

// Every new glyph is looked up by its own identity.
std::vector<GlyphDiffOp> diff_glyphs(const GlyphSnapshot& old_snapshot, const GlyphSnapshot& new_snapshot);

// The edit replaced the old bytes [start, end) by `inserted` bytes: glyphs
// before it keep their offsets, glyphs after it moved by inserted − (end −
// start), and the new glyphs inside it are all inserted.
std::vector<GlyphDiffOp> diff_glyphs_in_range(const GlyphSnapshot& old_snapshot, const GlyphSnapshot& new_snapshot,
                                              std::uint64_t start, std::uint64_t end, std::uint64_t inserted);

// Appends at most one op for a matched pair.
void classify_glyph_change(const GlyphInstance& old_instance, const GlyphInstance& new_instance,
                           std::uint64_t old_index, std::uint64_t new_index, std::vector<GlyphDiffOp>& ops);

}  // namespace tessary::fx::animation
