/*
 * Turns the difference between two layouts into running glyph animations and ages them until they
 * end. plan_layout_animations takes each new snapshot, carries the afterglow through the edit,
 * lets glyphs that are still moving go on from where they are drawn, and then replaces the
 * animations and their map. It reads the old snapshot, animations and map before overwriting them,
 * so its steps cannot be reordered freely. advance_animations then ages the result frame by frame.
 * Both maps must stay sorted by glyph identity, because the binary search here and the merging
 * walk of the composition depend on it.
 */
#include "fx/animation/animation_set.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fx/animation/diff.h"
#include "fx/animation/policy.h"
#include "theme/theme.h"

namespace tessary::fx::animation {

namespace {

// The afterglow intensity picks a glow duration between these two, in seconds.
constexpr float AFTERGLOW_SHORTEST_S = 0.4f;
constexpr float AFTERGLOW_LONGEST_S = 1.2f;

bool identity_less(const KeyedIndex& a, const KeyedIndex& b) { return a.identity < b.identity; }

// The map holds indices into set.animations, so it must be rebuilt whenever that vector is
// replaced; until then find_animation would return the wrong glyph's animation.
void rebuild_animation_map(AnimationSet& set) {
  set.animation_map.resize(set.animations.size());
  for (std::uint32_t i = 0; i < set.animations.size(); ++i) {
    set.animation_map[i] = {set.animations[i].identity(), i};
  }
  std::sort(set.animation_map.begin(), set.animation_map.end(), identity_less);
}

// Binary search, valid only while the map is sorted and matches the animations. The returned
// pointer dies with the next change to set.animations.
const Animation* find_animation(const AnimationSet& set, GlyphIdentity identity) {
  // The index 0 is a filler, since identity_less compares identities only.
  auto found = std::lower_bound(set.animation_map.begin(), set.animation_map.end(), KeyedIndex{identity, 0},
                                identity_less);
  if (found == set.animation_map.end() || found->identity != identity) return nullptr;
  return &set.animations[found->index];
}

// The edit as a position, a removed and an inserted byte count.
struct EditSpan {
  std::uint64_t position = 0;
  std::uint64_t removed = 0;
  std::uint64_t inserted = 0;
};

// Returns nothing for a restyle or for no edit, where no bytes move.
std::optional<EditSpan> edit_span_of(const editor::EditHint& hint) {
  using editor::EditHintKind;
  switch (hint.kind) {
    case EditHintKind::Deleted: {
      const std::uint64_t start = hint.words[editor::deleted_word::start];
      // An end before the start counts as an empty deletion; otherwise the unsigned difference
      // below would wrap to a huge length.
      const std::uint64_t end = std::max(start, hint.words[editor::deleted_word::end]);
      return EditSpan{start, end - start, 0};
    }
    case EditHintKind::Inserted:
      return EditSpan{hint.words[editor::inserted_word::start], hint.words[editor::inserted_word::removed],
                      hint.words[editor::inserted_word::inserted]};
    case EditHintKind::Replaced:
      return EditSpan{hint.words[editor::replaced_word::start], hint.words[editor::replaced_word::old_len],
                      hint.words[editor::replaced_word::new_len]};
    case EditHintKind::Restyled:
    case EditHintKind::None:
      break;
  }
  return std::nullopt;
}

// Afterglow follows its glyphs through the edit: glyphs inside the removed
// bytes are gone, glyphs after them moved by the length difference.
void move_afterglow_with_edit(AnimationSet& set, const editor::EditHint& hint) {
  // Without an edit to follow, the old keys cannot be related to the new layout, so the glow is
  // dropped.
  if (hint.kind == editor::EditHintKind::None) {
    set.afterglow_map.clear();
    return;
  }
  const std::optional<EditSpan> edit = edit_span_of(hint);
  // A restyle leaves every offset as it was, and the entries keep glowing.
  if (!edit) return;
  const std::uint64_t removed_end = edit->position + edit->removed;
  // With position 10, removed 3 and inserted 1, keys 10 to 12 go here and key 13 becomes 11 below.
  std::erase_if(set.afterglow_map, [&](const AfterglowEntry& entry) {
    return entry.key >= edit->position && entry.key < removed_end;
  });
  for (AfterglowEntry& entry : set.afterglow_map) {
    // A key at or past removed_end is at least as large as the removed length, so the subtraction
    // does not wrap. Moved keys land at or after position + inserted, above the untouched ones, so
    // the map stays sorted without a new sort.
    if (entry.key >= removed_end) entry.key = entry.key + edit->inserted - edit->removed;
  }
}

// The offset a glyph of the new layout had in the old one.
std::uint64_t old_offset_of(std::uint64_t key, const editor::EditHint& hint) {
  using editor::EditHintKind;
  if (hint.kind == EditHintKind::Deleted) {
    const std::uint64_t start = hint.words[editor::deleted_word::start];
    const std::uint64_t end = std::max(start, hint.words[editor::deleted_word::end]);
    // After deleting bytes 10 to 14, the glyph now at 10 was at 14 before.
    return key >= start ? key + (end - start) : key;
  }
  if (hint.kind == EditHintKind::Inserted) {
    const std::uint64_t position = hint.words[editor::inserted_word::start];
    const std::uint64_t inserted = hint.words[editor::inserted_word::inserted];
    const std::uint64_t removed = hint.words[editor::inserted_word::removed];
    // Only glyphs behind the inserted bytes moved: with start 5, 3 bytes inserted and 1 removed,
    // the glyph now at 8 was at 6.
    return key >= position + inserted ? key + removed - inserted : key;
  }
  return key;
}

// Where a still-running animation draws its glyph now.
GlyphInstance current_appearance(const Animation& animation) {
  const float t = animation_progress(animation);
  const float e = ease_animation(animation, t);
  // Fields that cannot be blended, such as the atlas rectangle, come whole from one end: the old
  // glyph below half the eased progress, the new one from there on. Colour and rectangle are
  // overwritten below.
  GlyphInstance appearance = e < 0.5f ? animation.from : animation.to;
  for (std::size_t c = 0; c < 4; ++c) {
    appearance.color[c] = animation.from.color[c] + e * (animation.to.color[c] - animation.from.color[c]);
  }
  const GlyphRect& a = animation.from.rect;
  const GlyphRect& b = animation.to.rect;
  GlyphRect rect{a.x + e * (b.x - a.x), a.y + e * (b.y - a.y), a.width + e * (b.width - a.width),
                 a.height + e * (b.height - a.height)};
  if (animation.pop != 0 && t > 0 && t < 1) {
    const float scale = 1 + animation.pop * std::sin(std::numbers::pi_v<float> * t);
    const float cx = rect.x + rect.width / 2;
    const float cy = rect.y + rect.height / 2;
    // Growing around the centre keeps the glyph in place while its size swells and returns.
    rect = {cx - rect.width * scale / 2, cy - rect.height * scale / 2, rect.width * scale, rect.height * scale};
  }
  appearance.rect = rect;
  return appearance;
}

// What a glyph of the new layout takes over from the animation it had in the old one.
struct Continuity {
  GlyphIdentity identity;  // in the new layout
  GlyphInstance appearance;
  bool passed_delay = false;
};

// Looks up each surviving glyph under its old identity and stores its drawn state under the new
// one. It must run while set still holds the old animations and map; the records are copies, so
// they outlive the replacement.
std::vector<Continuity> record_continuity(const AnimationSet& set, const std::vector<GlyphDiffOp>& ops,
                                          const GlyphSnapshot& new_snapshot, const editor::EditHint& hint) {
  std::vector<Continuity> records;
  if (set.animations.empty()) return records;
  for (const GlyphDiffOp& op : ops) {
    // Only these kinds have a counterpart in the old layout that could still be moving; for them
    // op.second is the index into the new snapshot.
    if (op.kind != GlyphDiffKind::Replaced && op.kind != GlyphDiffKind::Moved &&
        op.kind != GlyphDiffKind::Restyled) {
      continue;
    }
    const GlyphInstance& new_instance = new_snapshot.instances[op.second];
    const Animation* running =
        find_animation(set, {old_offset_of(new_instance.key, hint), new_instance.ordinal});
    // A finished animation has nothing to continue, so the planned start stands.
    if (running == nullptr || running->finished()) continue;
    GlyphInstance appearance = current_appearance(*running);
    // The appearance was copied from the old animation and still carries its old offset.
    appearance.key = new_instance.key;
    appearance.ordinal = new_instance.ordinal;
    records.push_back({new_instance.identity(), appearance, running->elapsed > running->delay});
  }
  // find_continuity searches these by identity.
  std::sort(records.begin(), records.end(),
            [](const Continuity& a, const Continuity& b) { return a.identity < b.identity; });
  return records;
}

const Continuity* find_continuity(const std::vector<Continuity>& records, GlyphIdentity identity) {
  auto found = std::lower_bound(records.begin(), records.end(), identity,
                                [](const Continuity& record, GlyphIdentity wanted) { return record.identity < wanted; });
  if (found == records.end() || found->identity != identity) return nullptr;
  return &*found;
}

// Glows last from 0.4 s at intensity 0 to 1.2 s at 1; an intensity of 0.5 gives 0.8 s.
void add_afterglow(AnimationSet& set, const std::vector<GlyphDiffOp>& ops, const GlyphSnapshot& new_snapshot) {
  const float duration =
      AFTERGLOW_SHORTEST_S + (AFTERGLOW_LONGEST_S - AFTERGLOW_SHORTEST_S) * set.afterglow_intensity;
  std::vector<AfterglowEntry> fresh;
  for (const GlyphDiffOp& op : ops) {
    if (op.kind != GlyphDiffKind::Inserted) continue;
    // For an insertion the index into the new snapshot is op.first, unlike the kinds read in
    // record_continuity.
    const GlyphInstance& instance = new_snapshot.instances[op.first];
    fresh.push_back({instance.key, instance.ordinal, duration, 0});
  }
  if (fresh.empty()) return;
  const auto less = [](const AfterglowEntry& a, const AfterglowEntry& b) { return a.identity() < b.identity(); };
  std::sort(fresh.begin(), fresh.end(), less);
  // A fresh entry replaces an older one of the same glyph.
  std::vector<AfterglowEntry> merged;
  merged.reserve(set.afterglow_map.size() + fresh.size());
  std::size_t k = 0;
  // Merges two sorted lists in one pass: old keys 3, 5, 9 and fresh keys 5, 6 give 3, fresh 5, 6,
  // 9, and the replaced glyph's glow starts again at full length.
  for (const AfterglowEntry& entry : fresh) {
    while (k < set.afterglow_map.size() && less(set.afterglow_map[k], entry)) merged.push_back(set.afterglow_map[k++]);
    if (k < set.afterglow_map.size() && set.afterglow_map[k].identity() == entry.identity()) ++k;
    merged.push_back(entry);
  }
  merged.insert(merged.end(), set.afterglow_map.begin() + static_cast<std::ptrdiff_t>(k), set.afterglow_map.end());
  set.afterglow_map = std::move(merged);
}

}  // namespace

AnimationSet new_animation_set() {
  AnimationSet set;
  set.afterglow_color = theme::current_theme()->afterglow;
  return set;
}

void plan_layout_animations(AnimationSet& set, GlyphSnapshot new_snapshot, const editor::EditHint& hint,
                            float band_top, float band_bottom) {
  std::optional<GlyphSnapshot> old_snapshot = std::move(set.snapshot);
  // Moving from an optional leaves it engaged with an emptied value, so it is reset explicitly.
  set.snapshot.reset();
  // The first layout has nothing to be compared with; it is stored and appears without animation.
  if (!old_snapshot) {
    set.snapshot = std::move(new_snapshot);
    return;
  }
  // Done before the early return below, so that the glow keeps its glyphs even when no difference
  // is found.
  move_afterglow_with_edit(set, hint);

  const std::vector<GlyphDiffOp> ops = diff_layout_glyphs(*old_snapshot, new_snapshot, hint);
  // No difference means every glyph is shown in its final place at once: running animations and
  // fades are dropped, while the afterglow goes on.
  if (ops.empty()) {
    set.animations.clear();
    set.fades.clear();
    set.animation_map.clear();
    set.snapshot = std::move(new_snapshot);
    return;
  }

  // Has to precede the assignment to set.animations, from which it reads.
  const std::vector<Continuity> continuity = record_continuity(set, ops, new_snapshot, hint);
  // With momentum in 0..1 the last argument runs from 2 down to 1.
  AnimationPlan plan = plan_animations(ops, *old_snapshot, new_snapshot, hint, band_top, band_bottom,
                                       2 - set.momentum);
  for (Animation& animation : plan.animations) {
    const Continuity* record = find_continuity(continuity, animation.identity());
    if (record == nullptr) continue;
    // The glyph was still moving: it goes on from where it was drawn.
    const bool changes_glyph = !animation.from.same_glyph(animation.to);
    // The comparison of the two glyphs above comes first because this line replaces the planned
    // start it looks at.
    animation.from = record->appearance;
    if (record->passed_delay) {
      // Any kind other than 1 makes ease_animation call easing, so a glyph already under way
      // continues without the overshoot. One still waiting in its delay keeps the planned curve.
      animation.kind = 0;
      animation.easing = ease_out_cubic;
    }
    // A glyph that only moves would visibly stop if it waited again; one that changes its shape
    // keeps its planned delay.
    if (!changes_glyph) animation.delay = 0;
    animation.elapsed = 0;
  }
  set.animations = std::move(plan.animations);
  // Fades are appended, as those of earlier layouts may still be running.
  set.fades.insert(set.fades.end(), plan.fades.begin(), plan.fades.end());
  rebuild_animation_map(set);

  // Needs new_snapshot intact, because the ops index into it; the next line moves it away.
  if (hint.kind == editor::EditHintKind::Inserted && hint.mergeable) add_afterglow(set, ops, new_snapshot);
  set.snapshot = std::move(new_snapshot);
}

void advance_animations(AnimationSet& set, float dt) {
  for (Animation& animation : set.animations) animation.elapsed += dt;
  for (FadeQuad& fade : set.fades) fade.elapsed += dt;
  for (AfterglowEntry& entry : set.afterglow_map) entry.elapsed += dt;

  // Ended animations go; the map keeps its order and only renumbers.
  std::vector<std::uint32_t> new_index;
  // Finished animations are squeezed out in place. If the second of four has ended, new_index
  // becomes 0, UINT32_MAX, 1, 2 and kept ends at 3.
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < set.animations.size(); ++i) {
    if (set.animations[i].finished()) {
      // The table is built only when the first finished animation is met, so a frame in which none
      // ends allocates nothing. Those before it keep their index.
      if (new_index.empty()) {
        new_index.resize(set.animations.size());
        for (std::uint32_t j = 0; j < i; ++j) new_index[j] = j;
      }
      new_index[i] = UINT32_MAX;
      continue;
    }
    if (!new_index.empty()) {
      new_index[i] = kept;
      set.animations[kept] = std::move(set.animations[i]);
    }
    ++kept;
  }
  if (!new_index.empty()) {
    set.animations.resize(kept);
    std::erase_if(set.animation_map, [&](KeyedIndex& entry) {
      entry.index = new_index[entry.index];
      return entry.index == UINT32_MAX;
    });
  }
  std::erase_if(set.fades, [](const FadeQuad& fade) { return fade.finished(); });
  std::erase_if(set.afterglow_map, [](const AfterglowEntry& entry) { return entry.elapsed >= entry.duration; });
}

// Without a snapshot, the next layout is treated as the first one and starts no animation.
void clear_animations(AnimationSet& set) {
  set.snapshot.reset();
  set.animations.clear();
  set.fades.clear();
  set.quads.clear();
  set.displaced.clear();
  set.animation_map.clear();
  set.afterglow_map.clear();
}

// Relies on advance_animations to remove ended entries; a list that is not aged keeps this true.
bool has_running_animations(const AnimationSet& set) {
  return !set.animations.empty() || !set.fades.empty() || !set.afterglow_map.empty();
}

}  // namespace tessary::fx::animation
