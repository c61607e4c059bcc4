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
#include "fx/tween/tween.h"
#include "neuro/frame.h"
#include "neuro/milestone.h"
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
#include "text_offsets/text_offsets.h"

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

using ByteRange = text_offsets::ByteRange;

// The break line an edit formed, as the document change reports it: the
// byte offset of its marker glyphs and how it came (0 by a command, 1 typed
// as a shortcut, 2 no break).
struct BreakRecord {
  std::uint64_t offset = 0;
  std::uint8_t flag = 2;
};

// The document y range whose glyphs the glyph layer holds.
struct ComposedBand {
  float top = 0;
  float bottom = 0;
  bool operator==(const ComposedBand&) const = default;
};

// The selection's damage rectangles, kept for the selection and layout they
// were computed for.
struct SelectionDamageCache {
  std::uint64_t anchor = 0;
  std::uint64_t head = 0;
  std::uint64_t layout_generation = 0;
  std::vector<DamageRect> rects;
};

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
  // The layout the layers were last built from (never empty once created).
  const text_layout::SharedTextLayout& current_layout() const { return current_layout_; }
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
  // The tick's caret target: the caret at `head` in the current layout,
  // with the column's left x, the snap a caret check left and the scroll
  // jump under way (if any).
  void update_caret_target(std::uint64_t head, std::uint8_t affinity, bool drag_selecting);
  bool take_caret_snapped() { return std::exchange(caret_snapped_, false); }
  void set_bottom_padding(float logical) { bottom_padding_ = logical; }
  void set_scrollbar_hovered(bool hovered) { scrollbar_hovered_ = hovered; }

  float viewport_height() const;
  float content_offset_x() const { return content_offset_x_; }
  bool scrollbar_hovered() const { return scrollbar_hovered_; }
  CaretState& caret() { return caret_; }
  ScrollbarFade& scrollbar_fade() { return scrollbar_fade_; }
  DocTransition& doc_transition() { return doc_transition_; }
  SidebarSlide& sidebar_slide() { return sidebar_slide_; }
  std::optional<ContentSlide>& content_slide() { return content_slide_; }
  SelectionFlash& selection_flash() { return selection_flash_; }
  // ---- The text and decoration layers and the damage edits cause
  // (text_layers.cpp, decoration_layers.cpp, damage.cpp) ----

  // A document change with the UI thread's layout: keeps a far caret in
  // view, builds the band and uploads it.
  void relayout_on_render_thread(text_layout::SharedDocumentLayout layout, const editor::EditHint& hint,
                                 std::uint64_t caret_offset);
  // A full layout on the render thread (no layout came with the text).
  void rebuild_layout_and_instances(const Rope& text, editor::LineStyleSource& styles,
                                    const editor::EditHint& hint);
  // After every new band: glyphs, animations, decorations, underlines and
  // the damage the change needs.
  void upload_text_instances(RenderLayout band, const editor::EditHint& hint);
  // The five layers that follow the layout, then the layout becomes current.
  void build_decoration_layers(text_layout::SharedTextLayout layout);
  // The spelling underline layer from the misspelled ranges.
  void build_range_layers();
  // The glyph layer over seven viewports around [top, bottom], animated
  // glyphs at their current state.
  void rebuild_animated_text(float top, float bottom);
  // A new theme or text size: everything is drawn again with it.
  void refresh_theme();

  // An edit arrived: its hint joins the pending one.
  void record_edit(const editor::EditHint& hint);
  // The render loop takes the pending hint for the relayout it runs.
  editor::EditHint take_pending_edit();
  // From the line holding the offset to the bottom of the view: the coarse
  // damage of an edit for a caller that knows only where it happened (an
  // upload compares layouts instead and damages only the rows that changed).
  void damage_below_offset(std::uint64_t offset);
  void damage_find_matches();
  void damage_selection(std::uint64_t anchor, std::uint64_t head);
  void set_spelling_ranges(std::span<const ByteRange> ranges);
  void set_find_matches(std::vector<ByteRange> matches, std::optional<std::size_t> current);
  void set_neuro_stats(const neuro::NeuroStats& stats);
  void set_technique_mask(const neuro::TechniqueMask& mask, std::span<const neuro::Milestone> milestones);
  // What the document and sidebar commands leave for the next upload.
  void set_selection(std::uint64_t anchor, std::uint64_t head);
  void set_pending_break(BreakRecord record) { pending_break_ = record; }
  // The column moves (the sidebar opens or closes): the next upload slides
  // it from where it was drawn, `previous_x`, over `duration` seconds.
  void set_pending_column_shift(float previous_x, float duration) { sidebar_slide_ = {1, previous_x, duration}; }

  std::uint64_t layout_generation() const { return layout_generation_; }
  const std::vector<ByteRange>& spelling_ranges() const { return spelling_ranges_; }
  const std::vector<ByteRange>& find_matches() const { return find_matches_; }
  std::optional<std::size_t> current_match() const { return current_match_; }
  const neuro::NeuroStats& neuro_stats() const { return neuro_stats_; }
  const neuro::TechniqueMask& technique_mask() const { return technique_mask_; }
  const std::vector<neuro::Milestone>& pending_milestones() const { return pending_milestones_; }
  ComposedBand composed_band() const { return composed_band_; }
  bool text_animating() const { return text_animating_; }
  SteadyInstant last_activity() const { return caret_.last_activity; }

  // ---- The frame tick (renderer_frame.cpp, frame_motion.cpp) ----

  // Advances everything that moves by the time since the last tick, with
  // the selection and caret as the UI thread last sent them, and leaves in
  // the pacer what the next frame redraws and how often frames are needed.
  void tick(std::uint64_t anchor, std::uint64_t head, std::uint8_t affinity);
  // Layout time and paused time never reach the tick as a time step.
  void reset_tick_clock() { last_tick_ = clock_->steady_now(); }
  // An inactive window shows no caret; coming back counts as caret activity.
  void set_inactive(bool inactive);
  void set_drag_selecting(bool dragging) { drag_selecting_ = dragging; }
  bool inactive() const { return inactive_; }
  std::vector<fx::ParticleEmitter>& emitters() { return emitters_; }
  // The intensities the last full frame was requested for.
  const techniques::TechniqueIntensities& drawn_intensities() const { return drawn_intensities_; }

  // ---- Presentation (present.cpp) ----

  // Draws and presents one frame of the current state, with the selection
  // the render loop holds. True when a frame reached the window; an
  // outdated, lost or occluded surface gives none and keeps the damage, and
  // a surface lost at the swap asks for a full frame on the one made again.
  // Throws std::logic_error before the first tick, and whatever the device
  // throws when it cannot go on (a lost GL context).
  bool present(std::uint64_t anchor, std::uint64_t head);
  // While the render thread is paused: the last composed image to the
  // window again (an expose), without a tick or a layout.
  bool repaint_from_compositor();

  // ---- What the render commands change (renderer_commands.cpp) ----

  // The view moves by `delta` px (positive towards the top), clamped to the
  // content; velocity and phase stay as they are, and during a jump the
  // offset does not move. The view transform is written either way.
  void scroll_by(float delta);
  // A page is 0.9 of the viewport; the view stops where it lands.
  void scroll_page(bool down);
  // The top of the line holding `byte` goes `delta` logical px below the
  // view's top; nothing without a layout.
  void restore_scroll_anchor(std::uint64_t byte, float delta);
  // The pointer is over the scrollbar strip: it counts only while the
  // content overflows, and then the scrollbar shows as for a movement.
  void hover_scrollbar();
  void flash_selection();
  // The caret shows fully, and its blink and idle clocks start again now.
  void restart_blink();
  // The column's left inset (logical px) for the sidebar: a change of half
  // a pixel or more slides the column from where it is drawn when
  // `animate`, else it stands at once.
  void set_sidebar_inset(float inset, bool animate);
  float sidebar_inset() const { return sidebar_inset_; }
  float bottom_padding() const { return bottom_padding_; }
  bool drag_selecting() const { return drag_selecting_; }
  // The tick reached a cross-fade's swap point since the last call.
  bool take_swap_due() { return std::exchange(swap_due_, false); }

 private:
  Renderer(GpuContext context, RendererPipelines pipelines, float scale_factor, const Clock& clock);

  void rebuild_text_group();
  // With nothing animating, the glyph layer is the band's own quads and
  // markers, written once; otherwise the frame code composes it.
  void write_static_glyph_layer(std::span<const text_layout::GlyphQuad> text_quads, float column_x);
  void remap_spelling_ranges(const editor::EditHint& hint);
  void damage_layout_change(const text_layout::SharedDocumentLayout& before,
                            const text_layout::SharedTextLayout& before_text);
  // The tick's steps that work on the layers (frame_motion.cpp).
  void advance_glyph_animations(float dt);
  void write_composed_glyph_layer(float top, float bottom);
  void advance_break_transition(float dt);
  void check_composed_band();
  void damage_particles();
  void damage_selection_change(std::uint64_t anchor, std::uint64_t head);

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
  text_layout::SharedTextLayout current_layout_;
  std::vector<text_layout::GlyphQuad> marker_quads_;
  editor::EditHint pending_edit_ = editor::EditHint::none();
  bool edit_pending_ = false;  // pending_edit_ holds edits not yet laid out

  fx::ScrollController scroll_;
  FramePacer pacer_;
  fx::animation::AnimationSet animations_;
  fx::animation::BreakTransition break_transition_;
  fx::ParticleSystem particles_;
  techniques::TechniqueIntensities intensities_;
  techniques::TechniqueIntensities drawn_intensities_;
  std::vector<fx::ParticleEmitter> emitters_;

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
  CaretState caret_;
  ScrollbarFade scrollbar_fade_;
  bool scrollbar_hovered_ = false;
  DocTransition doc_transition_;
  SidebarSlide sidebar_slide_;
  std::optional<ContentSlide> content_slide_;
  SelectionFlash selection_flash_;
  // The text and decoration layers' own state.
  const Clock* clock_;
  std::uint64_t layout_generation_ = 0;
  // The document layout the layers now show: what the next change is
  // compared with for its damage.
  text_layout::SharedDocumentLayout shown_document_layout_;
  std::vector<text_layout::LayoutRect> scratch_rects_;
  std::vector<ByteRange> spelling_ranges_;
  std::vector<ByteRange> find_matches_;
  std::optional<std::size_t> current_match_;
  std::uint64_t selection_anchor_ = 0;
  std::uint64_t selection_head_ = 0;
  bool selection_changed_ = false;
  std::optional<SelectionDamageCache> selection_damage_;
  std::optional<BreakRecord> pending_break_;
  ComposedBand composed_band_;
  bool text_animating_ = false;
  // The frame tick's own state.
  SteadyInstant last_tick_;
  bool inactive_ = false;
  bool drag_selecting_ = false;
  // The selection as the last tick saw it (and the next frame draws it).
  std::uint64_t drawn_anchor_ = 0;
  std::uint64_t drawn_head_ = 0;
  // Glyph animations that only a full frame shows (any change but typing
  // or deleting a range); a ranged edit's animations damage what moves.
  bool animations_need_full_frames_ = false;
  // What the running glyph animations covered at the last tick, and the
  // particles likewise: damaged once more when they move on or end.
  std::optional<DamageRect> animation_damage_;
  std::optional<DamageRect> particle_damage_;
  neuro::NeuroStats neuro_stats_;
  neuro::TechniqueMask technique_mask_;
  std::vector<neuro::Milestone> pending_milestones_;
  bool ticked_ = false;

  // Presentation state (present.cpp).

  // What one frame shows of the moment: the text's fade and the wash of a
  // transition, the caret where it is drawn (its bar's top-left, document
  // px) and the colour of its glow.
  struct FrameMoment {
    float fade = 1;
    float wash = 0;
    float caret_x = 0, caret_y = 0, caret_height = 0;
    float caret_alpha = 0, caret_glow = 0, glow_factor = 0;
    std::array<float, 3> glow_colour{};
  };
  // The quads and uniforms of the moment (frame_moment.cpp), all read from
  // the frame's one theme snapshot.
  FrameMoment frame_moment(const theme::Theme& theme) const;
  void write_selection_uniforms(const theme::Theme& theme);
  void build_selection_layer(std::uint64_t anchor, std::uint64_t head);
  void build_caret_and_glow(const FrameMoment& moment, const theme::Theme& theme);
  void build_scrollbar_layer(const theme::Theme& theme);
  void build_particle_layers();
  void write_moment_uniforms(const FrameMoment& moment, const theme::Theme& theme);
  void write_paper_and_tonemap(const theme::Theme& theme);
  // The surface could not give an image: an outdated or lost one is
  // configured again for the next frame.
  void after_failed_acquire(gpu::SurfaceStatus status);
  // The finished image to the window's: copied, or drawn by the blit
  // program. `changed`: what a partial frame rewrote of the compositor.
  void compositor_to_window(const gpu::Texture& image, const std::optional<gpu::Rect>& changed);

  // The (anchor, head) the selection layer was last built for.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> built_selection_;
  // The compositor target holds a whole frame: not before the first one,
  // nor after the targets were made anew.
  bool compositor_holds_frame_ = false;
  // The window's image holds the last frame whole: a frame reached it since
  // the surface was last configured or refused an image.
  bool window_holds_frame_ = false;

  // What the render commands keep (renderer_commands.cpp).
};

}  // namespace tessary::rendering
