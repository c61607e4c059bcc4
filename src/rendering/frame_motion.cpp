// The frame tick's steps that write layers or damage what moves on them:
// the glyph animations composed into the glyph layer with the decorations
// that follow them, the break line's transition with its burst, the glyph
// band kept around the view, and the damage of particles and the selection.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/log.h"
#include "fx/animation/animation_set.h"
#include "fx/animation/break_transition.h"
#include "fx/tween/easing.h"
#include "rendering/decoration_layers.h"
#include "rendering/renderer.h"
#include "theme/theme.h"

namespace tessary::rendering {

namespace {

constexpr std::string_view FRAME_LOG_TARGET = "tessary::rendering::renderer::frame";
constexpr float PI = std::numbers::pi_v<float>;
// Each group of the break line's burst.
constexpr int BURST_PARTICLES = 15;

// A growing bounding box of rectangles.
struct Bounds {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool empty = true;

  void add(float x, float y, float width, float height) {
    if (!(width > 0) || !(height > 0)) return;
    if (empty) {
      left = x, top = y, right = x + width, bottom = y + height;
      empty = false;
      return;
    }
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + width);
    bottom = std::max(bottom, y + height);
  }
  void add(const fx::animation::GlyphRect& rect) { add(rect.x, rect.y, rect.width, rect.height); }
  void add(const text_layout::GlyphQuad& quad) { add(quad.x, quad.y, quad.width, quad.height); }
};

// Everything the running animations, fades and afterglow can draw this
// frame or drew last, in column coordinates: each animated glyph's path
// from start to end with its current quads (a pop or an overshoot leaves
// the path), each fade at its largest, and each glowing glyph.
Bounds animation_bounds(const fx::animation::AnimationSet& set) {
  Bounds bounds;
  for (const fx::animation::Animation& animation : set.animations) {
    bounds.add(animation.from.rect);
    bounds.add(animation.to.rect);
    const fx::animation::SampledQuads sampled = fx::animation::sample_animation(animation);
    for (const text_layout::GlyphQuad& quad : sampled.view()) bounds.add(quad);
  }
  for (const fx::animation::FadeQuad& fade : set.fades) {
    const fx::animation::GlyphRect& rect = fade.instance.rect;
    const float grow = std::max(fade.end_scale, 1.0f);
    const float width = rect.width * grow;
    const float height = rect.height * grow;
    bounds.add(rect.x + (rect.width - width) / 2, rect.y + (rect.height - height) / 2, width, height);
  }
  if (set.snapshot) {
    for (const fx::animation::AfterglowEntry& glow : set.afterglow_map) {
      if (const auto index = fx::animation::find_instance(*set.snapshot, glow.identity())) {
        bounds.add(set.snapshot->instances[*index].rect);
      }
    }
  }
  return bounds;
}

// The two groups of the break line's burst: quick sparks flaring up and
// away, and slower motes drifting upwards as they fade. Both keep to the
// text: they are anchored to the document, not to the window.
fx::ParticleTemplate burst_sparks() {
  fx::ParticleTemplate sparks;
  sparks.appearance.blend = fx::ParticleBlend::Additive;
  sparks.appearance.size = fx::Eased<float>{1.0f, 0.2f, fx::ease_out_cubic};
  sparks.appearance.alpha = fx::Eased<float>{1.0f, 0.0f, fx::ease_in_out_quad};
  sparks.speed_min = 60.0f;
  sparks.speed_max = 160.0f;
  sparks.size_min = 1.5f;
  sparks.size_max = 3.0f;
  sparks.lifetime_min = 0.45f;
  sparks.lifetime_max = 0.8f;
  sparks.direction = -PI / 2;
  sparks.spread = PI;
  sparks.drag = 0.15f;
  sparks.gravity = 90.0f;
  sparks.flags = fx::PARTICLE_ANCHORED;
  return sparks;
}

fx::ParticleTemplate burst_motes() {
  fx::ParticleTemplate motes;
  motes.appearance.blend = fx::ParticleBlend::Alpha;
  motes.appearance.alpha = fx::Eased<float>{0.8f, 0.0f, fx::ease_out_cubic};
  motes.speed_min = 8.0f;
  motes.speed_max = 28.0f;
  motes.size_min = 2.0f;
  motes.size_max = 4.0f;
  motes.drift_velocity_y = -24.0f;
  motes.wobble_amplitude_min = 2.0f;
  motes.wobble_amplitude_max = 5.0f;
  motes.wobble_frequency_min = 3.0f;
  motes.wobble_frequency_max = 6.0f;
  motes.lifetime_min = 0.8f;
  motes.lifetime_max = 1.3f;
  motes.direction = -PI / 2;
  motes.spread = 2 * PI;
  motes.drag = 0.4f;
  motes.flags = fx::PARTICLE_ANCHORED;
  return motes;
}

}  // namespace

void Renderer::write_composed_glyph_layer(float top, float bottom) {
  const float column_x = current_layout_ ? current_layout_->column_left_x : 0.0f;
  const fx::animation::ComposedQuads composed = fx::animation::compose_animated_quads(animations_, top, bottom);
  push_glyph_quad(composed.quads, column_x, scratch_vertices_, scratch_indices_);
  push_solid_quad(marker_quads_, break_transition_.active != 0, break_transition_.key, column_x, scratch_vertices_,
                  scratch_indices_);
  ensure_glyph_buffers(layers_[static_cast<std::size_t>(Layer::Glyph)], *context_.device, scratch_vertices_,
                       scratch_indices_);
  composed_band_ = {top, bottom};
  if (!current_layout_) return;

  // The underlines and code backgrounds follow the glyphs where they are
  // drawn now.
  gpu::Device& device = *context_.device;
  QuadLayer& underlines = layers_[static_cast<std::size_t>(Layer::SpellUnderline)];
  underlines.index_count = 0;
  if (!spelling_ranges_.empty()) {
    const std::shared_ptr<const theme::Theme> theme = theme::current_theme();
    scratch_rects_.clear();
    build_range_decorations(composed.quads, *current_layout_, composed.displaced, spelling_ranges_,
                            3.0f * scale_factor_, theme->spell_underline, scratch_rects_,
                            animations_.snapshot ? &*animations_.snapshot : nullptr);
    if (!scratch_rects_.empty()) {
      push_rect_quads(scratch_rects_, column_x, false, scratch_vertices_, scratch_indices_);
      ensure_glyph_buffers(underlines, device, scratch_vertices_, scratch_indices_);
    }
  }
  build_block_decorations(*current_layout_, composed.displaced, column_x, 8.0f * scale_factor_, device,
                          layers_[static_cast<std::size_t>(Layer::CodeFill)],
                          {scratch_vertices_, scratch_indices_, scratch_rects_});
}

void Renderer::advance_glyph_animations(float dt) {
  const float column_x = current_layout_ ? current_layout_->column_left_x : 0.0f;
  const auto damage_once_more = [&] {
    if (animation_damage_) pacer_.add_damage_rect(*animation_damage_);
    animation_damage_.reset();
  };
  if (!fx::animation::has_running_animations(animations_)) {
    damage_once_more();
    return;
  }
  fx::animation::advance_animations(animations_, dt);
  animations_.afterglow_color = intensities_.afterglow_color;
  animations_.afterglow_intensity = intensities_.afterglow;
  const float top = scroll_.offset();
  const float bottom = top + static_cast<float>(surface_height());
  quads_dirty_ = true;

  if (!fx::animation::has_running_animations(animations_)) {
    // Everything settled: the glyph layer holds the text at rest around the
    // view, and the decorations are back where the layout puts them.
    rebuild_animated_text(top, bottom);
    text_animating_ = false;
    animations_need_full_frames_ = false;
    if (current_layout_) {
      build_block_decorations(*current_layout_, {}, column_x, 8.0f * scale_factor_, *context_.device,
                              layers_[static_cast<std::size_t>(Layer::CodeFill)],
                              {scratch_vertices_, scratch_indices_, scratch_rects_});
    }
    damage_once_more();
    return;
  }

  write_composed_glyph_layer(top, bottom);
  if (animations_need_full_frames_) return;  // the tick asked for a full frame
  // A typed or deleted range: only what moves is drawn again, its place at
  // the last tick and now. The rows are redrawn across the whole width: a
  // glyph that changes line drags its underline and code background along
  // them. A line's underline sits below the glyphs' ink, so the rows reach a
  // line further either way.
  const Bounds bounds = animation_bounds(animations_);
  if (bounds.empty) {
    damage_once_more();
    return;
  }
  const float line = metrics_.font_size * metrics_.line_height_scale * scale_factor_;
  const DamageRect now{0, bounds.top - line, static_cast<float>(surface_width()), bounds.bottom - bounds.top + 2 * line};
  damage_once_more();
  pacer_.add_damage_rect(now);
  animation_damage_ = now;
}

void Renderer::advance_break_transition(float dt) {
  if (break_transition_.active == 0) return;
  const fx::animation::BreakTick step = fx::animation::tick_break_transition(break_transition_, dt);
  const float column_x = current_layout_ ? current_layout_->column_left_x : 0.0f;
  if (step.burst) {
    const fx::animation::BreakBounds& box = *step.burst;
    const float offset = scroll_.offset();
    const fx::EmitterShape shape{fx::EmitterKind::Rectangle, box.x + column_x, box.y - offset, box.width, box.height};
    const std::array<float, 3> colour = theme::current_theme()->flow_afterglow;
    const fx::Vec3 tint{colour[0], colour[1], colour[2]};
    const fx::ParticleTemplate groups[] = {burst_sparks(), burst_motes()};
    for (const fx::ParticleTemplate& group : groups) {
      for (int i = 0; i < BURST_PARTICLES; ++i) fx::spawn_particle(particles_, group, tint, shape, offset);
    }
  }
  QuadLayer& dinkus = layers_[static_cast<std::size_t>(Layer::SceneBreakDinkus)];
  if (!step.draw) {
    // Over: the break line is drawn at rest with the text again.
    dinkus.index_count = 0;
    const float top = scroll_.offset();
    rebuild_animated_text(top, top + static_cast<float>(surface_height()));
    pacer_.request_full_frame();
    return;
  }
  std::vector<text_layout::GlyphQuad> quads;
  fx::animation::emit_fade_out_quads(break_transition_, quads);
  size_quad_lists(quads.size(), scratch_vertices_, scratch_indices_);
  push_solid_quad(quads, false, 0, column_x, scratch_vertices_, scratch_indices_);
  ensure_glyph_buffers(dinkus, *context_.device, scratch_vertices_, scratch_indices_);
  pacer_.raise_rate(60);
  pacer_.request_full_frame();
}

void Renderer::check_composed_band() {
  // Only the text at rest is kept as a band around the view; while glyphs
  // animate the layer is composed for the view on every tick.
  if (text_animating_ || !(composed_band_.bottom < std::numeric_limits<float>::max())) return;
  const float h = static_cast<float>(surface_height());
  const float offset = scroll_.offset();
  const bool near_top = composed_band_.top + h > offset && composed_band_.top > 0;
  const bool near_bottom = offset + h > composed_band_.bottom - h && content_height_ > composed_band_.bottom;
  if (!near_top && !near_bottom) return;
  if (fx::animation::has_running_animations(animations_)) {
    log::get(FRAME_LOG_TARGET)
        ->info("[anim-debug] JIT scroll rebuild OVERWRITING animated quads! quads=[{:.0f}..{:.0f}], content_h={:.0f}",
               composed_band_.top, composed_band_.bottom, content_height_);
  }
  rebuild_animated_text(offset, offset + h);
}

void Renderer::damage_particles() {
  Bounds bounds;
  const float offset = scroll_.offset();
  for (const fx::Particle& particle : particles_.live()) {
    const float life = particle.lifetime > 0 ? std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f) : 1.0f;
    const float half = particle.size * std::max(fx::sample_tween(particle.appearance.size, life), 0.0f);
    // Document px: an anchored particle moved with the text since it was
    // spawned, the others stay put in the window.
    const float y = particle.y + ((particle.flags & fx::PARTICLE_ANCHORED) != 0 ? particle.anchor : offset);
    bounds.add(particle.x - half, y - half, 2 * half, 2 * half);
  }
  if (particle_damage_) pacer_.add_damage_rect(*particle_damage_);
  particle_damage_.reset();
  if (bounds.empty) return;
  particle_damage_ = DamageRect{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
  pacer_.add_damage_rect(*particle_damage_);
}

void Renderer::damage_selection_change(std::uint64_t anchor, std::uint64_t head) {
  if (anchor != drawn_anchor_ || head != drawn_head_) {
    if (drawn_anchor_ != drawn_head_) damage_selection(drawn_anchor_, drawn_head_);
    if (anchor != head) damage_selection(anchor, head);
    drawn_anchor_ = anchor;
    drawn_head_ = head;
  } else if (anchor != head) {
    // A selection shimmers: it is drawn again, though not at full speed.
    damage_selection(anchor, head);
    pacer_.raise_rate(20);
  }
}

}  // namespace tessary::rendering
