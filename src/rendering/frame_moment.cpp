// What a frame draws of the moment: the selection and the find outlines,
// the caret with its glow and trails, the scrollbar, the particles and the
// wash of a transition, and the uniforms that go with them. Everything here
// is written anew for every frame from the state the last tick left, with
// the colours of the frame's one theme snapshot.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "fx/scrollbar/scrollbar_geometry.h"
#include "fx/tween/color.h"
#include "rendering/frame_quads.h"
#include "rendering/renderer.h"
#include "text_layout/query.h"
#include "theme/theme.h"

namespace tessary::rendering {

namespace {

// The selection's gradient runs through all its colours in this long.
constexpr float GRADIENT_CYCLE_SECS = 5.0f;
constexpr float SELECTION_MIN_WIDTH = 20.0f;  // times the scale: an empty line's selection
constexpr float CORNER_RADIUS = 5.0f;          // times the scale
constexpr float OUTLINE_STROKE = 1.5f;         // times the scale
constexpr float CARET_WIDTH = 2.0f;            // times the scale
constexpr float GLOW_HALF_SIZE = 40.0f;        // times the scale and the pulse
constexpr float LIGHT_RADIUS = 150.0f;         // times the scale
// The glow layer holds the caret's glow and up to 220 trail dots.
constexpr std::size_t GLOW_QUADS = 221;

constexpr std::size_t index_of(Layer layer) { return static_cast<std::size_t>(layer); }

std::array<float, 3> rgb(const std::array<float, 4>& c) { return {c[0], c[1], c[2]}; }

// A rounded selection box: the colour slots carry the corner radius over the
// width and the height (one half where there is no size) and the outline's
// stroke over the height (0 fills).
void push_box(float x, float y, float width, float height, float radius, float stroke, QuadVertices& vertices,
              QuadIndices& indices) {
  const float rx = width > 0 ? radius / width : 0.5f;
  const float ry = height > 0 ? radius / height : 0.5f;
  push_quad(x, y, x + width, y + height, UNIT_UVS, {rx, ry, stroke, 0}, vertices, indices);
}

}  // namespace

Renderer::FrameMoment Renderer::frame_moment(const theme::Theme& theme) const {
  FrameMoment moment;
  moment.fade = text_fade(doc_transition_);
  moment.wash = wash_weight(doc_transition_);
  const CaretVisual& visual = caret_.visual;
  moment.caret_x = visual.x;
  moment.caret_y = visual.y;
  moment.caret_height = visual.height;
  moment.caret_alpha = visual.alpha;
  moment.caret_glow = visual.glow;
  moment.glow_factor = visual.glow_factor;
  const JumpTrail& jump = caret_.jump_trail;
  if (jump.active) {
    // On its arcs the caret is where the jump has carried it, in the view.
    const Point centre = jump_caret_centre(jump);
    moment.caret_x = centre.x - scale_factor_;
    moment.caret_y = centre.y + scroll_.offset() - visual.height / 2;
  }
  moment.glow_colour = fx::lerp_color_hsl(theme.cursor_glow, theme.flow_cursor_glow,
                                          std::clamp(intensities_.cursor_glow, 0.0f, 1.0f));
  return moment;
}

void Renderer::write_selection_uniforms(const theme::Theme& theme) {
  if (!current_layout_) return;
  const text_layout::TextLayout& layout = *current_layout_;
  const float since_created = std::chrono::duration<float>(clock_->steady_now() - created_).count();
  const float cycles = since_created / GRADIENT_CYCLE_SECS;
  const float phase = cycles - std::floor(cycles);
  const SelectionParams selection =
      selection_params(theme.selection, selection_flash_, layout.column_left_x, layout.column_width, phase);
  gpu::Device& device = *context_.device;
  device.write_buffer(*pipelines_.selection_params, 0, std::as_bytes(std::span(&selection, 1)));
  const SelectionParams code = code_fill_params(theme.code_bg, layout.column_left_x, layout.column_width);
  device.write_buffer(*pipelines_.code_fill_params, 0, std::as_bytes(std::span(&code, 1)));
}

void Renderer::build_selection_layer(std::uint64_t anchor, std::uint64_t head) {
  const std::pair<std::uint64_t, std::uint64_t> pair{anchor, head};
  if (built_selection_ == pair && !quads_dirty_) return;
  built_selection_ = pair;
  quads_dirty_ = false;
  QuadLayer& layer = layers_[index_of(Layer::Selection)];
  if (!current_layout_ || (anchor == head && find_matches_.empty())) {
    layer.index_count = 0;
    return;
  }
  const text_layout::TextLayout& layout = *current_layout_;
  const float left = layout.column_left_x;
  scratch_vertices_.clear();
  scratch_indices_.clear();
  if (anchor != head) {
    for (const text_layout::SelectionRect& rect :
         text_layout::selection_rects(layout, std::min(anchor, head), std::max(anchor, head))) {
      const float width = std::max(rect.width, SELECTION_MIN_WIDTH * scale_factor_);
      const float radius = std::min(CORNER_RADIUS * scale_factor_, rect.height / 2);
      push_box(left + rect.x, rect.y, width, rect.height, radius, 0, scratch_vertices_, scratch_indices_);
    }
  }
  // Every other match is outlined; the current one is the selection itself.
  for (std::size_t i = 0; i < find_matches_.size(); ++i) {
    if (current_match_ == i) continue;
    const auto [start, end] = find_matches_[i];
    for (const text_layout::SelectionRect& rect : text_layout::selection_rects(layout, start, end)) {
      const float radius = std::min(CORNER_RADIUS * scale_factor_, rect.height / 2);
      const float stroke = rect.height > 0 ? OUTLINE_STROKE * scale_factor_ / rect.height : 0;
      push_box(left + rect.x, rect.y, rect.width, rect.height, radius, stroke, scratch_vertices_, scratch_indices_);
    }
  }
  ensure_glyph_buffers(layer, *context_.device, scratch_vertices_, scratch_indices_);
}

void Renderer::build_caret_and_glow(const FrameMoment& moment, const theme::Theme& theme) {
  gpu::Device& device = *context_.device;
  const float scale = scale_factor_;
  const float x = moment.caret_x, y = moment.caret_y, height = moment.caret_height;

  // The caret: one quad written straight into its buffers.
  QuadLayer& cursor = layers_[index_of(Layer::Cursor)];
  const std::array<float, 4> caret_colour{theme.cursor[0], theme.cursor[1], theme.cursor[2],
                                          theme.cursor[3] * moment.caret_alpha * moment.fade};
  const std::array<fx::GlyphVertex, 4> bar{{{{x, y}, {0, 0}, caret_colour},
                                            {{x + CARET_WIDTH * scale, y}, {1, 0}, caret_colour},
                                            {{x + CARET_WIDTH * scale, y + height}, {1, 1}, caret_colour},
                                            {{x, y + height}, {0, 1}, caret_colour}}};
  device.write_buffer(*cursor.vertices, 0, std::as_bytes(std::span(bar)));
  device.write_buffer(*cursor.indices, 0, std::as_bytes(std::span(fx::QUAD_CORNER_ORDER)));
  cursor.index_count = static_cast<std::uint32_t>(fx::QUAD_CORNER_ORDER.size());

  // The glow and the trails' dots.
  size_quad_lists(GLOW_QUADS, scratch_vertices_, scratch_indices_);
  const float cx = x + scale, cy = y + height / 2;
  const float half = GLOW_HALF_SIZE * scale * (1 + intensities_.cursor_pulse);
  push_quad(cx - half, cy - half, cx + half, cy + half, UNIT_UVS,
            {moment.glow_colour[0], moment.glow_colour[1], moment.glow_colour[2], moment.caret_glow * moment.fade},
            scratch_vertices_, scratch_indices_);
  const std::array<float, 3> cursor_rgb = rgb(theme.cursor);
  const TrailDots dots{{cursor_rgb[0] * 2.5f, cursor_rgb[1] * 2.5f, cursor_rgb[2] * 2.5f},
                       is_light(theme.background) ? 0.25f : 0.12f,
                       scale};
  push_caret_trail_dots(caret_.trail, dots, scratch_vertices_, scratch_indices_);
  push_jump_trail_dots(caret_.jump_trail, scroll_.offset(), dots, scratch_vertices_, scratch_indices_);
  ensure_glyph_buffers(layers_[index_of(Layer::Glow)], device, scratch_vertices_, scratch_indices_);
}

void Renderer::build_scrollbar_layer(const theme::Theme& theme) {
  QuadLayer& layer = layers_[index_of(Layer::Scrollbar)];
  layer.index_count = 0;
  const float opacity = scrollbar_fade_.opacity;
  if (!(opacity > 0.001f)) return;
  const float offset = scroll_.offset();
  const auto geometry =
      fx::scrollbar_thumb_geometry(offset, bottom_padding_ * scale_factor_ + content_height_, viewport_height(),
                                   static_cast<float>(surface_width()), scale_factor_, scrollbar_fade_.hover);
  if (!geometry) return;
  const float luminance = is_light(theme.background) ? 0.0f : 0.9f;
  scratch_vertices_.clear();
  scratch_indices_.clear();
  if (scrollbar_hovered_)
    fx::push_rounded_rect(geometry->track, offset, luminance, 0.16f * opacity, scratch_vertices_, scratch_indices_);
  fx::push_rounded_rect(geometry->thumb, offset, luminance, 0.55f * opacity, scratch_vertices_, scratch_indices_);
  ensure_glyph_buffers(layer, *context_.device, scratch_vertices_, scratch_indices_);
}

void Renderer::build_particle_layers() {
  QuadLayer& additive = layers_[index_of(Layer::Particle)];
  QuadLayer& alpha = layers_[index_of(Layer::ParticleAlpha)];
  additive.index_count = 0;
  alpha.index_count = 0;
  if (particles_.live_count() == 0) return;
  const float offset = scroll_.offset();
  for (const fx::ParticleBlend blend : {fx::ParticleBlend::Additive, fx::ParticleBlend::Alpha}) {
    scratch_vertices_.clear();
    scratch_indices_.clear();
    for (const fx::Particle& particle : particles_.live()) {
      if (particle.appearance.blend != blend) continue;
      // Drawn exactly as far as the tick damaged it.
      const float t = particle.lifetime > 0 ? std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f) : 1.0f;
      const float half = particle.size * std::max(fx::sample_tween(particle.appearance.size, t), 0.0f);
      const float a = fx::sample_tween(particle.appearance.alpha, t);
      fx::Vec3 colour = particle.color;
      if (particle.appearance.color) {
        const fx::Vec3 curve = fx::sample_tween3(*particle.appearance.color, t);
        for (std::size_t c = 0; c < 3; ++c) colour[c] *= curve[c];
      }
      // Document px, as the tick damaged it: an anchored particle moved with
      // the text since it was spawned, the others stay put in the window.
      const float y = particle.y + ((particle.flags & fx::PARTICLE_ANCHORED) != 0 ? particle.anchor : offset);
      push_quad(particle.x - half, y - half, particle.x + half, y + half, UNIT_UVS, {colour[0], colour[1], colour[2], a},
                scratch_vertices_, scratch_indices_);
    }
    if (scratch_indices_.empty()) continue;
    ensure_glyph_buffers(blend == fx::ParticleBlend::Additive ? additive : alpha, *context_.device,
                         scratch_vertices_, scratch_indices_);
  }
}

void Renderer::write_moment_uniforms(const FrameMoment& moment, const theme::Theme& theme) {
  gpu::Device& device = *context_.device;
  const float offset = scroll_.offset();
  const auto width = static_cast<float>(surface_width());
  const auto height = static_cast<float>(surface_height());

  // The wash pushes the whole page towards an over-bright white.
  if (moment.wash >= 0.001f) {
    const float w = moment.wash;
    const std::array<float, 4> colour{(1.5f - theme.background[0]) * w, (1.5f - theme.background[1]) * w,
                                      (1.5f - theme.background[2]) * w, 1};
    const std::array<fx::GlyphVertex, 4> wash{{{{0, offset}, {0, 0}, colour},
                                               {{width, offset}, {1, 0}, colour},
                                               {{width, offset + height}, {1, 1}, colour},
                                               {{0, offset + height}, {0, 1}, colour}}};
    device.write_buffer(*layers_[index_of(Layer::JumpWash)].vertices, 0, std::as_bytes(std::span(wash)));
  }

  LightParams light;
  light.cursor_pos = {moment.caret_x, moment.caret_y + moment.caret_height / 2};
  light.light_radius = LIGHT_RADIUS * scale_factor_;
  light.intensity = moment.fade * moment.caret_alpha * 1.5f * moment.glow_factor;
  light.atlas_size = static_cast<float>(text_->atlas.edge());
  light.specular_power = 2.0f;
  light.tint_r = moment.glow_colour[0];
  light.tint_g = moment.glow_colour[1];
  light.tint_b = moment.glow_colour[2];
  light.scroll_offset = offset;
  light.scale_factor = scale_factor_;
  // Finer ink texture on denser screens.
  const float c = std::clamp(scale_factor_ - 1, 0.0f, 1.0f);
  light.ink_strike_depth = 0.85f - 0.25f * c;
  light.ink_roughness = 0.15f + 0.45f * c;
  light.jump_fade = moment.fade;
  device.write_buffer(*pipelines_.light_params, 0, std::as_bytes(std::span(&light, 1)));

  // Written here rather than through write_view_uniform: the view is the
  // same one the damage was reckoned in, no reason for a full frame.
  const Uniforms view = projection_for(surface_width(), surface_height(), offset, content_offset_x_);
  device.write_buffer(*pipelines_.projection, 0, std::as_bytes(std::span(&view, 1)));
}

void Renderer::write_paper_and_tonemap(const theme::Theme& theme) {
  gpu::Device& device = *context_.device;
  PaperParams paper;
  const fx::Vec3 background =
      fx::lerp_color_hsl(rgb(theme.background), theme.flow_background, std::clamp(intensities_.warmth, 0.0f, 1.0f));
  paper.background = {background[0], background[1], background[2], theme.background[3]};
  paper.viewport_size = {static_cast<float>(surface_width()), static_cast<float>(surface_height())};
  paper.scroll_offset = scroll_.offset();
  paper.intensity = std::max(intensities_.grain + 0.01f, 0.0f);
  paper.scale_factor = scale_factor_;
  paper.vignette_strength = intensities_.vignette;
  paper.vignette_color = intensities_.vignette_color;
  device.write_buffer(*pipelines_.paper_params, 0, std::as_bytes(std::span(&paper, 1)));
  if (!hdr_ || !pipelines_.post) return;

  TonemapParams tonemap;
  tonemap.shoulder = TONEMAP_SHOULDER;
  // A forming break line pulses the bloom.
  const fx::animation::BreakTransition& dissolve = break_transition_;
  tonemap.bloom_intensity = dissolve_pulse(dissolve.active != 0, dissolve.ghost_duration, dissolve.elapsed) +
                            intensities_.bloom + theme.bloom_intensity;
  device.write_buffer(*pipelines_.post->tonemap_params, 0, std::as_bytes(std::span(&tonemap, 1)));
}

}  // namespace tessary::rendering
