// Turning the renderer's state into one image on the window: the moment's
// quads and uniforms (frame_moment.cpp), then the scene pass, the bloom
// chain, the tone mapping into the persistent compositor target and the
// copy or blit to the window's image.
//
// A frame that only has damage redraws the damage: the scene pass is
// scissored to it, every bloom level and the tone mapping to the damage
// grown by the blur's reach, and the persistent targets keep the rest, so
// the image is the one a full frame would give.

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "rendering/decoration_layers.h"
#include "rendering/frame_quads.h"
#include "rendering/renderer.h"
#include "theme/theme.h"

namespace tessary::rendering {

namespace {

constexpr gpu::Color OPAQUE_BLACK{0, 0, 0, 1};
constexpr gpu::Color CLEAR_TRANSPARENT{0, 0, 0, 0};
// Below these the wash and the caret do not show.
constexpr float WASH_VISIBLE = 0.001f;
constexpr float CARET_VISIBLE = 0.001f;
// How far beyond a partial frame's scissor, in document px, a layer's drawn
// triangles reach.
constexpr float BAND_SLACK = 4.0f;

constexpr std::size_t index_of(Layer layer) { return static_cast<std::size_t>(layer); }

bool image_acquired(const gpu::SurfaceFrame& frame) {
  return (frame.status == gpu::SurfaceStatus::Ok || frame.status == gpu::SurfaceStatus::Suboptimal) &&
         frame.image != nullptr;
}

// What the scene pass draws and in which order.
struct Scene {
  const RendererPipelines& p;
  const gpu::BindGroup& text_group;
  const std::array<QuadLayer, LAYER_COUNT>& layers;
  bool wash = false;
  bool caret = false;
  float scroll = 0;
};

void record_scene_pass(gpu::Device& device, const Scene& scene, const gpu::Texture& target,
                       const std::optional<PartialFrame>& partial) {
  const RendererPipelines& p = scene.p;
  const auto layer = [&](Layer which) -> const QuadLayer& { return scene.layers[index_of(which)]; };
  // A partial frame's layers draw only the triangles that can reach the
  // scissor's rows: the rest would be clipped whole, after costing their
  // vertices and set-up. The band is a few px wider than the scissor, well
  // beyond where the projection's rounding could move a corner.
  std::optional<std::pair<float, float>> band;
  if (partial) {
    const float top = scene.scroll + static_cast<float>(partial->scene.y);
    band = {top - BAND_SLACK, top + static_cast<float>(partial->scene.height) + BAND_SLACK};
  }
  const auto draw = [&](const gpu::Pipeline& pipeline, const gpu::BindGroup& group, Layer which) {
    const QuadLayer& drawn = layer(which);
    if (!band) {
      draw_quad_buffers(device, pipeline, group, drawn);
      return;
    }
    if (drawn.index_count == 0 || !drawn.vertices || !drawn.indices) return;
    if (const auto part = drawn.draw_within(band->first, band->second)) device.draw_indexed(pipeline, group, *part);
  };
  device.begin_pass({"scene pass", &target, partial ? std::nullopt : std::optional(OPAQUE_BLACK),
                     partial ? std::optional(partial->scene) : std::nullopt});
  device.draw_triangle(*p.paper, *p.paper_group);
  draw(*p.solid, *p.solid_group, Layer::BlockDecoration);
  draw(*p.selection, *p.code_fill_group, Layer::CodeFill);
  draw(*p.bullet, *p.solid_group, Layer::BulletMarker);
  draw(*p.selection, *p.selection_group, Layer::Selection);
  draw(*p.solid, *p.solid_group, Layer::Highlight);
  draw(*p.text, scene.text_group, Layer::Glyph);
  draw(*p.text, scene.text_group, Layer::SceneBreakDinkus);
  draw(*p.solid, *p.solid_group, Layer::Strikethrough);
  draw(*p.solid, *p.solid_group, Layer::SpellUnderline);
  if (scene.wash) {
    const QuadLayer& wash = layer(Layer::JumpWash);
    device.draw_indexed(*p.solid_additive, *p.solid_group,
                        {wash.vertices.get(), wash.indices.get(), static_cast<std::uint32_t>(fx::QUAD_CORNER_ORDER.size())});
  }
  draw(*p.glow, *p.solid_group, Layer::Glow);
  draw(*p.particle_alpha, *p.solid_group, Layer::ParticleAlpha);
  draw(*p.particle_additive, *p.solid_group, Layer::Particle);
  draw(*p.text, scene.text_group, Layer::DebugOverlay);
  if (scene.caret) draw(*p.solid, *p.solid_group, Layer::Cursor);
  draw(*p.scrollbar, *p.solid_group, Layer::Scrollbar);
  device.end_pass();
}

// One full-screen pass of the bloom chain into a level; on a partial frame
// only within the level's share of the bloom rectangle, and not at all when
// that is empty.
void bloom_pass(gpu::Device& device, const char* label, const BloomLevel& level, std::size_t index,
                const gpu::Pipeline& pipeline, const gpu::BindGroup& group, const std::optional<PartialFrame>& partial) {
  std::optional<gpu::Rect> scissor;
  if (partial) {
    scissor = bloom_level_scissor(partial->bloom, index, level.width(), level.height());
    if (!scissor) return;
  }
  device.begin_pass({label, &level.view(), partial ? std::nullopt : std::optional(CLEAR_TRANSPARENT), scissor});
  device.draw_triangle(pipeline, group);
  device.end_pass();
}

void record_bloom(gpu::Device& device, const PostProcessing& post, const HdrTargets& targets,
                  const std::optional<PartialFrame>& partial) {
  if (!targets.bloom_enabled || targets.down.size() < 2) {
    // No chain to run: the tone mapping reads a level with no bloom in it.
    device.begin_pass({"bloom clear", &targets.bloom_result(), CLEAR_TRANSPARENT, std::nullopt});
    device.end_pass();
    return;
  }
  bloom_pass(device, "bloom threshold", targets.down[0], 0, *post.bloom_threshold, *targets.bloom_groups[0], partial);
  for (std::size_t i = 1; i < targets.down.size(); ++i)
    bloom_pass(device, "bloom downsample", targets.down[i], i, *post.bloom_downsample, *targets.bloom_groups[i],
               partial);
  for (std::size_t j = targets.up.size(); j-- > 0;)
    bloom_pass(device, "bloom upsample", targets.up[j], j, *post.bloom_upsample, *targets.upsample_groups[j], partial);
}

}  // namespace

bool Renderer::present(std::uint64_t anchor, std::uint64_t head) {
  if (!ticked_) throw std::logic_error("tick must be called before present");
  // One snapshot for every colour of the frame: a theme published meanwhile
  // shows from the next frame on, whole.
  const std::shared_ptr<const theme::Theme> theme = theme::current_theme();
  const FrameMoment moment = frame_moment(*theme);
  write_selection_uniforms(*theme);
  build_selection_layer(anchor, head);
  build_caret_and_glow(moment, *theme);
  build_scrollbar_layer(*theme);
  build_particle_layers();
  write_moment_uniforms(moment, *theme);

  gpu::Device& device = *context_.device;
  const gpu::SurfaceFrame frame = device.acquire();
  if (!image_acquired(frame)) {
    // No frame: the damage stays for the next one.
    after_failed_acquire(frame.status);
    return false;
  }

  // A partial frame needs the whole previous frame in the persistent targets.
  std::optional<PartialFrame> partial;
  if (hdr_ && compositor_holds_frame_ && !pacer_.full_frame && !pacer_.damage.empty()) {
    partial = partial_frame(pacer_.damage, scroll_.offset(), surface_width(), surface_height(),
                            bloom_reach(hdr_->down.size()));
  }
  // What the tick compares the effects with to decide on the next full frame.
  if (!partial) drawn_intensities_ = intensities_;
  write_paper_and_tonemap(*theme);

  const Scene scene{pipelines_,       *text_group_, layers_, moment.wash > WASH_VISIBLE, moment.caret_alpha > CARET_VISIBLE,
                    scroll_.offset()};
  record_scene_pass(device, scene, hdr_ ? hdr_->hdr.view() : *frame.image, partial);
  if (hdr_) {
    const PostProcessing& post = *pipelines_.post;
    record_bloom(device, post, *hdr_, partial);
    device.begin_pass({"tonemap pass", &hdr_->compositor.view(), partial ? std::nullopt : std::optional(OPAQUE_BLACK),
                       partial ? std::optional(partial->bloom) : std::nullopt});
    device.draw_triangle(*post.tonemap, *hdr_->tonemap_group);
    device.end_pass();
    compositor_to_window(*frame.image, partial ? std::optional(partial->bloom) : std::nullopt);
    compositor_holds_frame_ = true;
  }
  pacer_.frame_presented();
  window_holds_frame_ = device.present();
  if (!window_holds_frame_) {
    // The window surface went on the way: the next frame acquires the one
    // made again and draws everything onto it, at the loop's own pace (a
    // window that went for good must not turn the loop into a poll).
    pacer_.full_frame = true;
    return false;
  }
  return true;
}

bool Renderer::repaint_from_compositor() {
  if (!hdr_ || !compositor_holds_frame_) return false;
  gpu::Device& device = *context_.device;
  const gpu::SurfaceFrame frame = device.acquire();
  if (!image_acquired(frame)) {
    after_failed_acquire(frame.status);
    return false;
  }
  compositor_to_window(*frame.image, std::nullopt);
  window_holds_frame_ = device.present();
  return window_holds_frame_;
}

void Renderer::after_failed_acquire(gpu::SurfaceStatus status) {
  // Whatever the window shows now, the next frame copies all of it.
  window_holds_frame_ = false;
  if (status == gpu::SurfaceStatus::Outdated || status == gpu::SurfaceStatus::Lost)
    configure_surface(context_, context_.config.width, context_.config.height);
}

void Renderer::compositor_to_window(const gpu::Texture& image, const std::optional<gpu::Rect>& changed) {
  gpu::Device& device = *context_.device;
  const RenderTarget& compositor = hdr_->compositor;
  if (hdr_->copy_to_surface) {
    const std::uint32_t width = std::min(compositor.width(), image.width());
    const std::uint32_t height = std::min(compositor.height(), image.height());
    // A window whose image keeps the last frame, which it got whole, needs
    // only what the tone mapping rewrote; any other image is new and gets
    // the whole frame.
    if (changed && window_holds_frame_ && device.capabilities().surface_preserved) {
      const std::uint32_t x = std::min(changed->x, width), y = std::min(changed->y, height);
      const gpu::Rect part{x, y, std::min(changed->width, width - x), std::min(changed->height, height - y)};
      if (part.width > 0 && part.height > 0) device.copy_texture(compositor.view(), part, image, x, y);
      return;
    }
    device.copy_texture(compositor.view(), {0, 0, width, height}, image, 0, 0);
    return;
  }
  device.begin_pass({"blit pass (shader fallback)", &image, OPAQUE_BLACK, std::nullopt});
  device.draw_triangle(*pipelines_.post->blit, *hdr_->blit_group);
  device.end_pass();
}

}  // namespace tessary::rendering
