/*
 * Brings up the renderer and keeps its GPU resources in step with the surface size, the scale
 * factor and the glyph atlas. Bring-up turns a device into a context and pipelines; create takes
 * both over, adopts or computes the first layout, makes the layers and targets, then uploads the
 * first band. Later size and scale changes lay nothing out here: they mark the instances stale and
 * ask the pacer for a full frame.
 */
#include "rendering/renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "fx/animation/atlas_growth.h"
#include "fx/animation/glyph_instance.h"
#include "rendering/uniforms.h"

namespace tessary::rendering {

// Maps document px to clip space, y pointing down. At 800 × 600 with scroll 300, y = 300 gives -1
// + 1 + 1 = 1, the top edge; an offset of 80 puts x = 0 at 0.2 - 1 = -0.8. Sides count as at least
// 1, so a zero size never divides by zero.
Uniforms projection_for(std::uint32_t width, std::uint32_t height, float scroll, float content_offset_x) {
  const float w = static_cast<float>(std::max(width, 1u));
  const float h = static_cast<float>(std::max(height, 1u));
  Uniforms u;
  u.projection = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 1, 0, 2.0f * content_offset_x / w - 1,
                  1 + 2.0f * scroll / h, 0, 1};
  return u;
}

RendererBringUp bring_up_renderer(std::unique_ptr<gpu::Device> device) {
  RendererBringUp result{make_gpu_context(std::move(device)), {}};
  result.pipelines = create_renderer_pipelines(result.context);
  prewarm_pipeline_variants(result.context, result.pipelines);
  return result;
}

// Two initialisers copy earlier members (drawn_intensities_ from intensities_, last_tick_ from
// created_), so the declaration order in the class matters. The clock is kept by pointer and must
// outlive the renderer.
Renderer::Renderer(GpuContext context, RendererPipelines pipelines, float scale_factor, const Clock& clock)
    : context_(std::move(context)),
      pipelines_(std::move(pipelines)),
      animations_(fx::animation::new_animation_set()),
      particles_(fx::particle_seed(clock), scale_factor),
      intensities_(techniques::new_technique_intensities(clock)),
      drawn_intensities_(intensities_),
      scale_factor_(scale_factor),
      created_(clock.steady_now()),
      clock_(&clock),
      last_tick_(created_) {
  caret_.scale = scale_factor;
  restart_caret_blink(caret_, created_);
}

std::unique_ptr<Renderer> Renderer::create(GpuContext context, RendererPipelines pipelines,
                                           const FirstDocument& document, float scale_factor, const Clock& clock) {
  // The constructor is private, which std::make_unique could not call. From here on the context is
  // reached through r, as the parameter has been moved from.
  std::unique_ptr<Renderer> r(new Renderer(std::move(context), std::move(pipelines), scale_factor, clock));
  gpu::Device& device = *r->context_.device;
  const std::uint32_t width = r->context_.config.width;
  const std::uint32_t height = r->context_.config.height;

  // Text resources and the first layout: the UI thread's when it came along
  // (the same result, shaped once), else laid out here.
  r->text_ = std::make_unique<RenderTextState>(device);
  r->metrics_ = text_layout::text_metrics_for_size(0.0f);
  const text_layout::LayoutBand band{0.0f, static_cast<float>(height)};
  RenderLayout first;
  if (document.layout) {
    r->text_->engine.adopt(document.layout);
    r->document_layout_ = document.layout;
    first = layout_band_for_render(*r->text_, *document.layout, band);
  } else {
    first = layout_for_render(*r->text_, document.text, document.styles, static_cast<float>(width), scale_factor,
                              r->metrics_, editor::EditHint::none(), band);
    r->document_layout_ = r->text_->engine.current();
  }
  // The band's own quads carry the final uvs already; what the renderer held
  // from before (nothing yet, here) follows the growths.
  r->after_atlas_growth(first.growths);

  for (std::size_t i = 0; i < LAYER_COUNT; ++i)
    r->layers_[i] = create_instance_buffer(device, LAYER_SPECS[i].label, LAYER_SPECS[i].capacity);
  // The jump wash is a fixed quad: its indices never change. The caret's get
  // the same with every frame's caret quad.
  const QuadLayer& wash = r->layers_[static_cast<std::size_t>(Layer::JumpWash)];
  device.write_buffer(*wash.indices, 0, std::as_bytes(std::span(fx::QUAD_CORNER_ORDER)));

  Uniforms projection = projection_for(width, height, 0.0f);
  device.write_buffer(*r->pipelines_.projection, 0, std::as_bytes(std::span(&projection, 1)));

  // Without a post pipeline hdr_ stays empty, and a later resize then makes no HDR targets either.
  if (r->pipelines_.post) r->hdr_ = create_hdr_targets(r->context_, r->pipelines_, width, height);
  log::get(RENDERER_LOG_TARGET)
      ->info("HDR supported: {}, HDR pipeline active: {}, blit mode: {}", r->context_.hdr_supported,
             r->hdr_.has_value(), blit_mode_name(r->context_.copy_to_surface));

  // Read before `first` is moved into the upload below.
  r->content_height_ = first.layout.content_height;
  r->caret_.scale = scale_factor;
  // Padding is logical and is scaled to physical px; the reserve is physical already. The viewport
  // is held at 0 or more should the reserve exceed the height.
  r->scroll_ = fx::ScrollController(r->bottom_padding_ * scale_factor + r->content_height_,
                                    std::max(static_cast<float>(height) - r->bottom_reserve_, 0.0f));
  // The first layout goes through the same upload as every later one: its
  // glyphs, markers and decorations, and the snapshot the first edit
  // animates against.
  r->upload_text_instances(std::move(first), editor::EditHint::none());
  // The first frame builds every layer it draws anyway: the flags start at
  // rest.
  r->quads_dirty_ = false;
  return r;
}

// The group is tied to the atlas texture of this moment, so it has to be made again whenever that
// texture is replaced.
void Renderer::rebuild_text_group() {
  const RendererPipelines& p = pipelines_;
  text_group_ = context_.device->create_bind_group({"text bind group",
                                                    p.text_layout.get(),
                                                    {{0, p.projection.get(), nullptr, nullptr},
                                                     {1, nullptr, &text_->atlas.texture(), nullptr},
                                                     {2, nullptr, nullptr, p.sampler.get()},
                                                     {3, p.light_params.get(), nullptr, nullptr}}});
}

ResizeOutcome Renderer::resize_targets(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return ResizeOutcome::Unchanged;
  if (width == context_.config.width && height == context_.config.height) return ResizeOutcome::Unchanged;
  const std::uint32_t old_width = context_.config.width;
  configure_surface(context_, width, height);
  // Replaced whole: the old groups go with the old textures they read.
  if (hdr_) hdr_ = create_hdr_targets(context_, pipelines_, width, height);
  // Frames that redraw only their damage rely on a whole earlier image, and none exists at the new
  // size.
  compositor_holds_frame_ = false;
  window_holds_frame_ = false;
  update_scroll_extent();
  instances_stale_ = true;
  pacer_.request_full_frame();
  // A change of both sides reports WidthChanged.
  return width != old_width ? ResizeOutcome::WidthChanged : ResizeOutcome::HeightChanged;
}

bool Renderer::set_scale_factor(double scale) {
  const auto factor = static_cast<float>(scale);
  // From 1 up, neighbouring floats lie at least one epsilon apart, so there any different value
  // counts as a change.
  if (std::fabs(factor - scale_factor_) < std::numeric_limits<float>::epsilon()) return false;
  scale_factor_ = factor;
  caret_.scale = factor;
  particles_.set_scale(factor);
  // The bind group must follow the reset to read the new texture, and running animations hold uvs
  // into the old one.
  text_->atlas.reset();
  rebuild_text_group();
  fx::animation::clear_animations(animations_);
  instances_stale_ = true;
  pacer_.request_full_frame();
  return true;
}

void Renderer::after_atlas_growth(std::span<const AtlasGrowth> growths) {
  if (growths.empty()) return;
  for (const AtlasGrowth& growth : growths) {
    fx::animation::rescale_atlas_uvs(animations_, break_transition_, growth.old_edge, growth.new_edge);
    // Growing from 1024 to 2048 gives 0.5, so a uv of 0.5 becomes 0.25; a second doubling makes it
    // 0.125. The casts come first because integer division would give 0.
    const float factor = static_cast<float>(growth.old_edge) / static_cast<float>(growth.new_edge);
    for (text_layout::GlyphQuad& quad : marker_quads_)
      for (float& coordinate : quad.uv) coordinate *= factor;
  }
  rebuild_text_group();
}

}  // namespace tessary::rendering
