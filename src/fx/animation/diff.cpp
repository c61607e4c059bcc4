/*
 * Compares two glyph snapshots by walking their sorted key maps side by side, and lists what
 * became of the glyphs. diff_layout_glyphs picks the full or the ranged comparison from the edit
 * hint. Both look up old glyphs through an OldCursor and hand the pairs they keep to match, which
 * sets a flag for the old instance. Old glyphs whose flag stays unset are reported as removed, in
 * the ranged case only those inside the edited range, so all pairing has to be finished before
 * that last step.
 */
#include "fx/animation/diff.h"

#include <cmath>

namespace tessary::fx::animation {

namespace {

constexpr float MOVE_THRESHOLD_PX = 0.5f;
constexpr float COLOR_THRESHOLD = 0.001f;

// Walks the old key map forwards to the given identity. Callers ask for
// identities in increasing order, so a whole diff is one pass over both sides.
class OldCursor {
public:
  explicit OldCursor(const GlyphSnapshot& snapshot, std::size_t start = 0)
      : key_map_(snapshot.key_map), position_(start) {}

  // Stays on the entry it finds, so asking again for the same identity finds it again. It can't go
  // back: an identity smaller than the entry it stands on gives nullptr, even if the map holds it.
  const KeyedIndex* seek(GlyphIdentity identity) {
    while (position_ < key_map_.size() && key_map_[position_].identity < identity) ++position_;
    if (position_ < key_map_.size() && key_map_[position_].identity == identity) return &key_map_[position_];
    return nullptr;
  }

private:
  // A reference into the snapshot, which has to outlive the cursor and the pointers that seek
  // hands out.
  const std::vector<KeyedIndex>& key_map_;
  std::size_t position_;
};

void match(const GlyphSnapshot& old_snapshot, const GlyphSnapshot& new_snapshot, const KeyedIndex& old_entry,
           std::uint32_t new_index, std::vector<std::uint8_t>& matched, std::vector<GlyphDiffOp>& ops) {
  // Marked whatever the comparison finds: an unchanged pair yields no op, and without the flag
  // diff_glyphs would report its old glyph as removed.
  matched[old_entry.index] = 1;
  classify_glyph_change(old_snapshot.instances[old_entry.index], new_snapshot.instances[new_index],
                        old_entry.index, new_index, ops);
}

}  // namespace

void classify_glyph_change(const GlyphInstance& old_instance, const GlyphInstance& new_instance,
                           std::uint64_t old_index, std::uint64_t new_index, std::vector<GlyphDiffOp>& ops) {
  // The tests stop at the first hit, so their order is a ranking: a glyph that both moved and
  // changed colour is reported as Moved alone.
  if (!old_instance.same_glyph(new_instance)) {
    ops.push_back({GlyphDiffKind::Replaced, old_index, new_index});
    return;
  }
  // Each axis is tested by itself: a shift of 0.4 px in x and 0.4 px in y is no move, though the
  // distance is about 0.57 px.
  if (std::fabs(old_instance.rect.x - new_instance.rect.x) > MOVE_THRESHOLD_PX ||
      std::fabs(old_instance.rect.y - new_instance.rect.y) > MOVE_THRESHOLD_PX) {
    ops.push_back({GlyphDiffKind::Moved, old_index, new_index});
    return;
  }
  for (std::size_t channel = 0; channel < 4; ++channel) {
    if (std::fabs(old_instance.color[channel] - new_instance.color[channel]) > COLOR_THRESHOLD) {
      ops.push_back({GlyphDiffKind::Restyled, old_index, new_index});
      return;
    }
  }
}

std::vector<GlyphDiffOp> diff_glyphs(const GlyphSnapshot& old_snapshot, const GlyphSnapshot& new_snapshot) {
  std::vector<GlyphDiffOp> ops;
  std::vector<std::uint8_t> matched(old_snapshot.instances.size(), 0);
  OldCursor cursor(old_snapshot);
  for (const KeyedIndex& entry : new_snapshot.key_map) {
    const KeyedIndex* old_entry = cursor.seek(entry.identity);
    if (old_entry == nullptr) {
      ops.push_back({GlyphDiffKind::Inserted, entry.index, 0});
      continue;
    }
    const GlyphInstance& old_instance = old_snapshot.instances[old_entry->index];
    // Pairs with equal glyph ids go on to match, where atlas keys that still compare unequal make
    // them Replaced.
    if (old_instance.atlas_key.glyph_id != new_snapshot.instances[entry.index].atlas_key.glyph_id) {
      // Another character at the same place: the old one goes, the new one comes.
      matched[old_entry->index] = 1;
      ops.push_back({GlyphDiffKind::Removed, old_entry->index, 0});
      ops.push_back({GlyphDiffKind::Inserted, entry.index, 0});
      continue;
    }
    match(old_snapshot, new_snapshot, *old_entry, entry.index, matched, ops);
  }
  for (std::uint32_t i = 0; i < matched.size(); ++i) {
    if (matched[i] == 0) ops.push_back({GlyphDiffKind::Removed, i, 0});
  }
  return ops;
}

std::vector<GlyphDiffOp> diff_glyphs_in_range(const GlyphSnapshot& old_snapshot, const GlyphSnapshot& new_snapshot,
                                              std::uint64_t start, std::uint64_t end, std::uint64_t inserted) {
  std::vector<GlyphDiffOp> ops;
  // A reversed range counts as an empty one at start, so the removal loop below finds nothing.
  if (end < start) end = start;
  std::vector<std::uint8_t> matched(old_snapshot.instances.size(), 0);
  const auto& new_keys = new_snapshot.key_map;
  // Splits the new key map into the glyphs before, inside and after the edit. Without inserted
  // bytes both positions are equal and the middle part is empty.
  const std::size_t before_edit = first_at_or_after(new_keys, start);
  const std::size_t after_edit = first_at_or_after(new_keys, start + inserted);

  OldCursor before(old_snapshot);
  for (std::size_t k = 0; k < before_edit; ++k) {
    if (const KeyedIndex* old_entry = before.seek(new_keys[k].identity)) {
      match(old_snapshot, new_snapshot, *old_entry, new_keys[k].index, matched, ops);
    }
  }
  for (std::size_t k = before_edit; k < after_edit; ++k) {
    ops.push_back({GlyphDiffKind::Inserted, new_keys[k].index, 0});
  }
  // Starts past the old range. The shift is the same for every later glyph, so the identities
  // still arrive in increasing order, as seek needs.
  OldCursor after(old_snapshot, first_at_or_after(old_snapshot.key_map, end));
  for (std::size_t k = after_edit; k < new_keys.size(); ++k) {
    // Translates a new offset into its old one: with start 10, end 12 and 5 inserted bytes, new
    // offset 20 becomes 12 + (20 - 15) = 17. The subtraction can't wrap, because glyphs from
    // after_edit on lie at or beyond start + inserted.
    const GlyphIdentity moved_back{end + (new_keys[k].identity.offset - (start + inserted)),
                                   new_keys[k].identity.ordinal};
    if (const KeyedIndex* old_entry = after.seek(moved_back)) {
      match(old_snapshot, new_snapshot, *old_entry, new_keys[k].index, matched, ops);
    }
  }
  const auto& old_keys = old_snapshot.key_map;
  for (std::size_t k = first_at_or_after(old_keys, start); k < old_keys.size() && old_keys[k].identity.offset < end;
       ++k) {
    if (matched[old_keys[k].index] == 0) ops.push_back({GlyphDiffKind::Removed, old_keys[k].index, 0});
  }
  return ops;
}

std::vector<GlyphDiffOp> diff_layout_glyphs(const GlyphSnapshot& old_snapshot, const GlyphSnapshot& new_snapshot,
                                            const editor::EditHint& hint) {
  using editor::EditHintKind;
  switch (hint.kind) {
    case EditHintKind::Deleted:
      return diff_glyphs_in_range(old_snapshot, new_snapshot, hint.words[editor::deleted_word::start],
                                  hint.words[editor::deleted_word::end], 0);
    case EditHintKind::Inserted: {
      // An insertion can also take text away: start 10 with 2 bytes removed and 5 inserted
      // compares old [10, 12) with new [10, 15).
      const std::uint64_t start = hint.words[editor::inserted_word::start];
      return diff_glyphs_in_range(old_snapshot, new_snapshot, start,
                                  start + hint.words[editor::inserted_word::removed],
                                  hint.words[editor::inserted_word::inserted]);
    }
    case EditHintKind::Replaced:
      return {};
    case EditHintKind::Restyled:
    case EditHintKind::None:
      break;
  }
  return diff_glyphs(old_snapshot, new_snapshot);
}

}  // namespace tessary::fx::animation
