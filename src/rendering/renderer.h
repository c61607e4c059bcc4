#pragma once
// The render thread's one object: the GPU context with its pipelines and
// targets, the text resources and the first layout, the quad layers, and the
// motion and effect state a frame reads. Built in two steps (bring-up, then
// the surface and the first document) on the render thread; frames are drawn
// by the frame code, which this object serves.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "editor/target.h"
#include "editor/undo/edit_hint.h"
#include "fx/animation/animation_set.h"
#include "fx/animation/break_transition.h"
#include "fx/particles/particle_system.h"
#include "fx/scroll/scroll_controller.h"
#include "rendering/caret_state.h"
#include "rendering/frame_pacer.h"
#include "rendering/gpu_context.h"
#include "rendering/hdr_targets.h"
#include "rendering/quad_geometry.h"
#include "rendering/render_layout.h"
#include "rendering/motion_records.h"
#include "rendering/renderer_pipelines.h"
#include "rendering/scrollbar_fade.h"
#include "rendering/scrolling.h"
#include "rendering/uniforms.h"
#include "rope/rope.h"
#include "techniques/intensities.h"
#include "text_layout/engine/paragraph_layout.h"
#include "text_layout/engine/text_metrics.h"

namespace tessary::rendering {

// The quad layers, in the order they are made.
enum class Layer : std::uint8_t {
  Glyph,
  Glow,
  Scrollbar,
  Cursor,
  Selection,
  Highlight,
  Strikethrough,
  BlockDecoration,
  BulletMarker,
  CodeFill,
  SpellUnderline,
  DebugOverlay,
  Particle,
  ParticleAlpha,
  SceneBreakDinkus,
  JumpWash,
};
inline constexpr std::size_t LAYER_COUNT = 16;

struct LayerSpec {
  const char* label;
  std::uint32_t capacity;  // quads
};
inline constexpr std::array<LayerSpec, LAYER_COUNT> LAYER_SPECS{{
    {"glyph", 1},
    {"glow", 49},
    {"scrollbar", 2},
    {"cursor", 1},
    {"selection", 8},
    {"highlight", 8},
    {"strikethrough", 8},
    {"block decoration", 8},
    {"bullet marker", 8},
    {"code fill", 8},
    {"spell underline", 16},
    {"debug overlay", 128},
    {"particle", 512},
    {"particle alpha", 512},
    {"scene break dinkus", 16},
    {"jump wash", 1},
}};

enum class ResizeOutcome : std::uint8_t { Unchanged = 0, HeightChanged = 1, WidthChanged = 2 };

// The first document: its text and styling, and the layout the UI thread
// already made of it for the same width, scale and metrics, if any (then it
// is adopted instead of laid out again).
struct FirstDocument {
  const Rope& text;
  editor::LineStyleSource& styles;
  text_layout::SharedDocumentLayout layout;
};

// What bring-up made before the window and the document exist.
struct RendererBringUp {
  GpuContext context;
  RendererPipelines pipelines;
};

// The context's decisions, every pipeline, layout, sampler and uniform
// buffer, and one warm-up draw per pipeline.
RendererBringUp bring_up_renderer(std::unique_ptr<gpu::Device> device);

// Column-major projection of document px at `scroll` onto a width × height
// surface, the column moved right by `content_offset_x`.
Uniforms projection_for(std::uint32_t width, std::uint32_t height, float scroll, float content_offset_x = 0);

class Renderer {
 public:
  // The second step of construction: the context (configured at the
  // surface's size) and what the first step built, then the text resources,
  // the first layout, the targets at the surface size, the layers,
  // animations and seeds.
  static std::unique_ptr<Renderer> create(GpuContext context, RendererPipelines pipelines,
                                          const FirstDocument& document, float scale_factor,
                                          const Clock& clock = SystemClock::instance());
  static std::unique_ptr<Renderer> create(RendererBringUp bring_up, const FirstDocument& document,
                                          float scale_factor, const Clock& clock = SystemClock::instance()) {
    return create(std::move(bring_up.context), std::move(bring_up.pipelines), document, scale_factor, clock);
  }

  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // A new physical surface size. 0 on either side keeps everything (a
  // minimised window).
  ResizeOutcome resize_targets(std::uint32_t width, std::uint32_t height);

  // A new scale factor: true when it really changed, and then the atlas is
  // new and empty, the animations are gone and everything is redrawn.
  bool set_scale_factor(double scale);

  // After every rasterising pass that grew the atlas: each uv the renderer
  // holds from before (the animations, the break-line transition, the marker
  // quads) is rescaled once per growth, and the text bind group reads the
  // new texture.
  void after_atlas_growth(std::span<const AtlasGrowth> growths);

  const GpuContext& context() const { return context_; }
  gpu::Device& device() { return *context_.device; }
  const RendererPipelines& pipelines() const { return pipelines_; }
  const std::optional<HdrTargets>& hdr() const { return hdr_; }
  const gpu::BindGroup& text_group() const { return *text_group_; }
  const QuadLayer& layer(Layer which) const { return layers_[static_cast<std::size_t>(which)]; }
  std::uint32_t surface_width() const { return context_.config.width; }
  std::uint32_t surface_height() const { return context_.config.height; }

  RenderTextState& text() { return *text_; }
  const text_layout::TextMetrics& metrics() const { return metrics_; }
  const text_layout::SharedDocumentLayout& document_layout() const { return document_layout_; }
  const text_layout::TextLayout& first_layout() const { return first_layout_; }
  const std::vector<text_layout::GlyphQuad>& marker_quads() const { return marker_quads_; }

  fx::ScrollController& scroll() { return scroll_; }
  const FramePacer& pacer() const { return pacer_; }
  FramePacer& pacer() { return pacer_; }
  fx::animation::AnimationSet& animations() { return animations_; }
  fx::animation::BreakTransition& break_transition() { return break_transition_; }
  const fx::ParticleSystem& particles() const { return particles_; }
  const techniques::TechniqueIntensities& intensities() const { return intensities_; }
  const editor::EditHint& pending_edit() const { return pending_edit_; }

  float scale_factor() const { return scale_factor_; }
  float content_height() const { return content_height_; }
  bool instances_stale() const { return instances_stale_; }
  bool quads_dirty() const { return quads_dirty_; }
  bool swap_due() const { return swap_due_; }
  bool caret_snapped() const { return caret_snapped_; }

  // Scrolling, and the caret and motion records the frame tick advances
  // (scrolling.cpp, caret_state.h, motion_records.h, scrollbar_fade.h).
  // The view transform from the surface size, the column's slide and the
  // offset; the next frame is full.
  void write_view_uniform();
  void scroll_to_offset(float target);
  void reset_scroll();
  // Brings the caret at `head` into view: at once (and without a caret
  // trail) unless `animated`, else by a smooth follow or a long jump.
  void ensure_caret_visible(std::uint64_t head, std::uint8_t affinity, bool animated);
  // Absent while the content does not overflow.
  std::optional<ScrollbarGeometry> scrollbar_geometry() const;
  // The fade's tick step (`dt` capped at 0.1 s), with its rate and damage.
  void advance_scrollbar_fade(float dt);
  // A new band when the view nears the edge of the laid-out one; true when
  // it laid one out.
  bool scroll_rebuild();
  // The scroll extents after the content height or viewport changed; an
  // offset this pulls back requests a full frame.
  void update_scroll_extent();
  void install_layout(text_layout::SharedTextLayout layout);
  // The tick's caret target: the caret at `head` in the current layout,
  // with the column's left x, the snap a caret check left and the scroll
  // jump under way (if any).
  void update_caret_target(std::uint64_t head, std::uint8_t affinity, bool drag_selecting);
  bool take_caret_snapped() { return std::exchange(caret_snapped_, false); }
  void set_bottom_padding(float logical) { bottom_padding_ = logical; }
  void set_scrollbar_hovered(bool hovered) { scrollbar_hovered_ = hovered; }

  float viewport_height() const;
  float content_offset_x() const { return content_offset_x_; }
  const text_layout::SharedTextLayout& layout() const { return layout_; }
  std::uint64_t layout_generation() const { return layout_generation_; }
  bool scrollbar_hovered() const { return scrollbar_hovered_; }
  struct StaticBand {
    float top = 0, bottom = 0;
  };
  const StaticBand& static_band() const { return static_band_; }
  CaretState& caret() { return caret_; }
  ScrollbarFade& scrollbar_fade() { return scrollbar_fade_; }
  DocTransition& doc_transition() { return doc_transition_; }
  SidebarSlide& sidebar_slide() { return sidebar_slide_; }
  std::optional<ContentSlide>& content_slide() { return content_slide_; }
  SelectionFlash& selection_flash() { return selection_flash_; }

 private:
  Renderer(GpuContext context, RendererPipelines pipelines, float scale_factor, const Clock& clock);

  void rebuild_text_group();

  GpuContext context_;
  RendererPipelines pipelines_;
  std::unique_ptr<RenderTextState> text_;
  std::unique_ptr<gpu::BindGroup> text_group_;
  std::optional<HdrTargets> hdr_;
  std::array<QuadLayer, LAYER_COUNT> layers_;
  QuadVertices scratch_vertices_;
  QuadIndices scratch_indices_;

  text_layout::TextMetrics metrics_;
  text_layout::SharedDocumentLayout document_layout_;
  text_layout::TextLayout first_layout_;
  std::vector<text_layout::GlyphQuad> marker_quads_;
  editor::EditHint pending_edit_ = editor::EditHint::none();

  fx::ScrollController scroll_;
  FramePacer pacer_;
  fx::animation::AnimationSet animations_;
  fx::animation::BreakTransition break_transition_;
  fx::ParticleSystem particles_;
  techniques::TechniqueIntensities intensities_;
  techniques::TechniqueIntensities last_full_frame_intensities_;

  float scale_factor_ = 1;
  float bottom_padding_ = 0;  // logical px
  float bottom_reserve_ = 0;  // physical px
  float sidebar_inset_ = 0;
  float content_offset_x_ = 0;
  float content_height_ = 0;
  SteadyInstant created_;

  bool instances_stale_ = false;
  bool quads_dirty_ = false;
  bool swap_due_ = false;
  bool caret_snapped_ = false;

  // Scrolling, the caret and the motion records.
  text_layout::SharedTextLayout layout_;  // the band on screen
  std::uint64_t layout_generation_ = 0;
  StaticBand static_band_;
  CaretState caret_;
  ScrollbarFade scrollbar_fade_;
  bool scrollbar_hovered_ = false;
  DocTransition doc_transition_;
  SidebarSlide sidebar_slide_;
  std::optional<ContentSlide> content_slide_;
  SelectionFlash selection_flash_;
};

}  // namespace tessary::rendering
