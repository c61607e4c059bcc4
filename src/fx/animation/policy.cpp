/*
 * Turns diff ops into timed animations and fades. plan_animations first sorts the visible ops by
 * kind; the edit hint then decides how inserted, removed and replaced glyphs are planned and which
 * delay and duration the moved ones get. Moves are planned after that switch because they need the
 * timing it settles. The helpers keep no state and append to the lists they are given, and some
 * return the length of their stagger so that the moves can wait for it.
 */
#include "fx/animation/policy.h"

#include <algorithm>
#include <cmath>

namespace tessary::fx::animation {

namespace {

using IndexPair = std::pair<std::uint64_t, std::uint64_t>;

constexpr float RISE_DURATION_S = 0.25f;
constexpr float FADE_DURATION_S = 0.1f;
constexpr float FADE_END_SCALE = 0.5f;
constexpr float GLIDE_DURATION_S = 0.25f;
constexpr float GLIDE_POP = 0.27f;
// Moves take the first duration unless the hint's case in plan_animations picks one of the two
// shorter ones.
constexpr float MOVE_DURATION_S = 0.4f;
constexpr float MOVE_SHORT_DURATION_S = 0.25f;
constexpr float MOVE_TYPED_DURATION_S = 0.05f;
constexpr float RESTYLE_DURATION_S = 0.4f;

// Both edges count: a glyph at y 90 with height 10 touches a band that starts at 100.
bool touches_band(const GlyphInstance& instance, float top, float bottom) {
  return instance.rect.y <= bottom && top <= instance.rect.y + instance.rect.height;
}

// The time between the first and last start in a group. 11 glyphs give 10 * 0.008 = 0.08 s, and
// from 58 glyphs on the cap of 0.45 s holds. The early return also keeps count - 1 from wrapping
// when count is 0.
float stagger_spread(std::size_t count) {
  if (count < 2) return 0;
  return std::min(STAGGER_STEP_S * static_cast<float>(count - 1), MAX_STAGGER_S);
}

// The animation carries the new glyph's identity, since an edit can have shifted the offset that
// the old one had.
Animation animation_between(const GlyphInstance& from, const GlyphInstance& to) {
  Animation animation;
  animation.from = from;
  animation.to = to;
  animation.key = to.key;
  animation.ordinal = to.ordinal;
  return animation;
}

// The pairs are (old index, new index); inserted holds indices into the new instances and removed
// indices into the old ones.
struct SortedOps {
  std::vector<IndexPair> replaced;
  std::vector<IndexPair> moved;
  std::vector<IndexPair> restyled;
  std::vector<std::uint64_t> inserted;
  std::vector<std::uint64_t> removed;
};

// The ops have to come from a diff of these same two snapshots, because their numbers are used
// directly as indices.
SortedOps sort_ops(std::span<const GlyphDiffOp> ops, const GlyphSnapshot& old_snapshot,
                   const GlyphSnapshot& new_snapshot, float top, float bottom) {
  SortedOps sorted;
  // One end in the band is enough, so a glyph that moves into or out of view is still animated.
  // Only for paired kinds: in the other ops, second is no index.
  const auto pair_visible = [&](const GlyphDiffOp& op) {
    return touches_band(old_snapshot.instances[op.first], top, bottom) ||
           touches_band(new_snapshot.instances[op.second], top, bottom);
  };
  for (const GlyphDiffOp& op : ops) {
    switch (op.kind) {
      case GlyphDiffKind::Replaced:
        if (pair_visible(op)) sorted.replaced.emplace_back(op.first, op.second);
        break;
      case GlyphDiffKind::Moved:
        if (pair_visible(op)) sorted.moved.emplace_back(op.first, op.second);
        break;
      case GlyphDiffKind::Restyled:
        if (pair_visible(op)) sorted.restyled.emplace_back(op.first, op.second);
        break;
      case GlyphDiffKind::Inserted:
        if (touches_band(new_snapshot.instances[op.first], top, bottom)) sorted.inserted.push_back(op.first);
        break;
      case GlyphDiffKind::Removed:
        if (touches_band(old_snapshot.instances[op.first], top, bottom)) sorted.removed.push_back(op.first);
        break;
    }
  }
  return sorted;
}

void plan_rise(std::vector<std::uint64_t> inserted, std::span<const GlyphInstance> new_instances, bool typed,
               float overshoot, std::vector<Animation>& animations) {
  // Orders by x alone, across lines; glyphs with equal x keep the order of their ops. The list is
  // taken by value so that it can be sorted here.
  std::stable_sort(inserted.begin(), inserted.end(), [&](std::uint64_t a, std::uint64_t b) {
    return new_instances[a].rect.x < new_instances[b].rect.x;
  });
  const std::size_t count = inserted.size();
  const float spread = stagger_spread(count);
  for (std::size_t rank = 0; rank < count; ++rank) {
    const GlyphInstance& to = new_instances[inserted[rank]];
    GlyphInstance from = to;
    // Starts transparent at half size around the same centre: a glyph at x 100 with width 8 starts
    // at x 102 with width 4, and both are centred on 104.
    from.color[3] = 0;
    from.rect = {to.rect.x + to.rect.width / 4, to.rect.y + to.rect.height / 4, to.rect.width / 2,
                 to.rect.height / 2};
    Animation animation = animation_between(from, to);
    animation.duration = RISE_DURATION_S;
    animation.easing = ease_out_back;
    if (typed) {
      // Merged typed insertions keep the typing rhythm: 8 ms per glyph.
      animation.kind = EASING_BACK_WITH_OVERSHOOT;
      animation.overshoot = overshoot;
      animation.delay = static_cast<float>(rank) * STAGGER_STEP_S;
    } else if (count >= 2) {
      animation.delay = spread * ease_in_out_quad(static_cast<float>(rank) / static_cast<float>(count - 1));
    }
    animations.push_back(animation);
  }
}

// All moved glyphs share one delay and one duration, so the text shifts as a block without a
// stagger.
void plan_moves(std::span<const IndexPair> moved, const GlyphSnapshot& old_snapshot,
                const GlyphSnapshot& new_snapshot, float delay, float duration, std::vector<Animation>& animations) {
  for (const auto& [old_index, new_index] : moved) {
    Animation animation = animation_between(old_snapshot.instances[old_index], new_snapshot.instances[new_index]);
    animation.easing = ease_in_out_cubic;
    animation.delay = delay;
    animation.duration = duration;
    animations.push_back(animation);
  }
}

// A vertical shift counts as a change of line only when it exceeds the new glyph's height: at
// height 14, a shift of 20 does and one of 3 doesn't.
bool some_glyph_changed_line(std::span<const IndexPair> moved, const GlyphSnapshot& old_snapshot,
                             const GlyphSnapshot& new_snapshot) {
  return std::any_of(moved.begin(), moved.end(), [&](const IndexPair& pair) {
    const GlyphRect& old_rect = old_snapshot.instances[pair.first].rect;
    const GlyphRect& new_rect = new_snapshot.instances[pair.second].rect;
    return std::fabs(old_rect.y - new_rect.y) > new_rect.height;
  });
}

}  // namespace

float plan_fade_out(std::span<const std::uint64_t> removed, std::span<const GlyphInstance> old_instances,
                    bool right_to_left, std::vector<FadeQuad>& fades) {
  std::vector<std::uint64_t> order(removed.begin(), removed.end());
  std::stable_sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) {
    return right_to_left ? old_instances[a].rect.x > old_instances[b].rect.x
                         : old_instances[a].rect.x < old_instances[b].rect.x;
  });
  // With nothing removed, the loop adds no fade and the returned spread is 0, so moves that wait
  // for it start at once.
  const std::size_t count = order.size();
  const float spread = stagger_spread(count);
  for (std::size_t rank = 0; rank < count; ++rank) {
    FadeQuad fade;
    fade.easing = ease_out_cubic;
    fade.instance = old_instances[order[rank]];
    fade.end_scale = FADE_END_SCALE;
    // The same eased stagger as for pasted glyphs in plan_rise, again with the division kept away
    // from a single glyph.
    fade.delay =
        count >= 2 ? spread * ease_in_out_quad(static_cast<float>(rank) / static_cast<float>(count - 1)) : 0;
    fade.duration = FADE_DURATION_S;
    fades.push_back(fade);
  }
  return spread;
}

GlideResult plan_glide_animations(std::span<const IndexPair> pairs, std::span<const GlyphInstance> old_instances,
                                  std::span<const GlyphInstance> new_instances, std::vector<Animation>& animations) {
  GlideResult result;
  // Returns before front() is called, which needs at least one pair.
  if (pairs.empty()) return result;
  // Read from the first pair as the caller listed it, so it has to come before the sort. This one
  // answer sets the sort key and the easing for the whole group.
  result.shrink = old_instances[pairs.front().first].rect.height > new_instances[pairs.front().second].rect.height;
  std::vector<IndexPair> order(pairs.begin(), pairs.end());
  std::stable_sort(order.begin(), order.end(), [&](const IndexPair& a, const IndexPair& b) {
    return result.shrink ? old_instances[a.first].rect.x < old_instances[b.first].rect.x
                         : new_instances[a.second].rect.x < new_instances[b.second].rect.x;
  });
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    Animation animation = animation_between(old_instances[order[rank].first], new_instances[order[rank].second]);
    animation.easing = result.shrink ? ease_out_cubic : ease_out_back;
    // Capped like every other stagger, so a toggle over a screenful of text
    // finishes within half a second instead of sweeping for many.
    animation.delay = std::min(static_cast<float>(rank) * STAGGER_STEP_S, MAX_STAGGER_S);
    animation.duration = GLIDE_DURATION_S;
    animation.pop = GLIDE_POP;
    animations.push_back(animation);
  }
  // Equals the delay of the last rank, as both use the same step and cap: three pairs end at 2 *
  // 0.008 = 0.016 s. A change to the delay above has to be made in stagger_spread as well.
  result.stagger = stagger_spread(order.size());
  return result;
}

AnimationPlan plan_animations(std::span<const GlyphDiffOp> ops, const GlyphSnapshot& old_snapshot,
                              const GlyphSnapshot& new_snapshot, const editor::EditHint& hint, float band_top,
                              float band_bottom, float overshoot) {
  using editor::EditHintKind;
  AnimationPlan plan;
  const SortedOps sorted = sort_ops(ops, old_snapshot, new_snapshot, band_top, band_bottom);
  const auto& old_instances = old_snapshot.instances;
  const auto& new_instances = new_snapshot.instances;
  // The same hint bit has two uses below: for a deletion it makes the fades run right to left, for
  // an insertion it marks typed text.
  const bool flag = hint.mergeable;
  float move_delay = 0;
  float move_duration = MOVE_DURATION_S;

  switch (hint.kind) {
    case EditHintKind::Restyled: {
      const GlideResult glide = plan_glide_animations(sorted.replaced, old_instances, new_instances, plan.animations);
      // Judged by the first visible moved pair alone. y grows downwards, so a larger old y means
      // the text went up; it then waits for the glides' stagger and keeps the long duration.
      // Otherwise the moves start at once and take the short one.
      const bool moved_up = !sorted.moved.empty() &&
                            old_instances[sorted.moved.front().first].rect.y >
                                new_instances[sorted.moved.front().second].rect.y;
      if (moved_up) {
        move_delay = glide.stagger;
      } else {
        move_duration = MOVE_SHORT_DURATION_S;
      }
      break;
    }
    case EditHintKind::Deleted: {
      // The remaining text closes the gap once the last fade has started: five removed glyphs
      // delay the moves by 4 * 0.008 = 0.032 s.
      move_delay = plan_fade_out(sorted.removed, old_instances, flag, plan.fades);
      plan_glide_animations(sorted.replaced, old_instances, new_instances, plan.animations);
      break;
    }
    case EditHintKind::Inserted: {
      plan_rise(sorted.inserted, new_instances, flag, overshoot, plan.animations);
      // The spread is dropped here, so moves after an insertion start without delay.
      plan_fade_out(sorted.removed, old_instances, false, plan.fades);
      plan_glide_animations(sorted.replaced, old_instances, new_instances, plan.animations);
      // While typing within a line, the text behind the caret gives way in 0.05 s. As soon as one
      // visible glyph changes line, all moves keep the longer default.
      if (flag && !some_glyph_changed_line(sorted.moved, old_snapshot, new_snapshot)) {
        move_duration = MOVE_TYPED_DURATION_S;
      }
      break;
    }
    case EditHintKind::Replaced:
    case EditHintKind::None: {
      // These fades are neither staggered nor shrunk: the delay keeps its default and the end
      // scale is 1.
      for (std::uint64_t index : sorted.removed) {
        FadeQuad fade;
        fade.easing = ease_out_cubic;
        fade.instance = old_instances[index];
        fade.end_scale = 1;
        fade.duration = FADE_DURATION_S;
        plan.fades.push_back(fade);
      }
      plan_glide_animations(sorted.replaced, old_instances, new_instances, plan.animations);
      break;
    }
  }

  // Runs for every hint kind, with the delay and duration left by the switch.
  plan_moves(sorted.moved, old_snapshot, new_snapshot, move_delay, move_duration, plan.animations);
  for (const auto& [old_index, new_index] : sorted.restyled) {
    Animation animation = animation_between(old_instances[old_index], new_instances[new_index]);
    animation.easing = ease_out_cubic;
    animation.duration = RESTYLE_DURATION_S;
    plan.animations.push_back(animation);
  }
  return plan;
}

}  // namespace tessary::fx::animation
