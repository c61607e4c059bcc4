// One command at a time, as it arrives: what each kind changes in the render
// thread's document state and in the renderer. Nothing here lays out, ticks
// or draws; the loop does that once the queue is drained.

#include "render_thread/command_handler.h"

#include <algorithm>
#include <array>
#include <utility>

#include "editor/shared/outside_text.h"
#include "fx/animation/animation_set.h"
#include "rendering/motion_records.h"

namespace tessary::render_thread {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// A replaced document fades out over 0.25 s, is swapped, and fades in over
// 0.3 s; every frame of it is full.
void start_swap_fade(rendering::Renderer& renderer) {
  rendering::start_doc_transition(renderer.doc_transition(), rendering::SWAP_FADE_OUT_SECS,
                                  rendering::SWAP_FADE_IN_SECS);
  renderer.pacer().request_full_frame();
}

// A layout the UI thread made before the scale, theme or text size changed
// would draw the text as it was: the next relayout lays it out here.
void relayout_in_full(RenderDocState& state) {
  state.relayout = true;
  state.layout = nullptr;
}

void take_selection(rendering::Renderer& renderer, RenderDocState& state, const Selection& selection) {
  state.selection = selection;
  renderer.set_selection(selection.anchor, selection.head);
}

// A change of the document that waits for its swap point: the replacement
// takes it, so the swap installs the newest text. The old document keeps
// being shown (and nothing is laid out) until then.
void fold_into_pending(DocumentUpdate& pending, DocumentChanged& change) {
  pending.text = std::move(change.text);
  pending.styles = std::move(change.styles);
  pending.selection = change.selection;
  // A replacement without a hint changes everything; a later edit of it
  // does not narrow that down.
  if (pending.edit_hint.kind != editor::EditHintKind::None) editor::merge_edit_hint(pending.edit_hint, change.edit_hint);
  pending.layout = std::move(change.layout);
  if (change.break_marker.flag != 2) pending.break_marker = change.break_marker;
}

}  // namespace

void signal_applied(SharedAppliedSignal& signal) {
  if (!signal) return;
  signal->signal();
  signal.reset();
}

Selection clamp_selection(const Selection& selection, const Rope& text) {
  return {editor::snap_to_text(text, selection.anchor), editor::snap_to_text(text, selection.head), selection.affinity};
}

void apply_document_snapshot(rendering::Renderer& renderer, RenderDocState& state, DocumentUpdate update) {
  state.text = std::move(update.text);
  if (update.styles) state.styles = std::move(update.styles);
  take_selection(renderer, state, update.selection);
  state.scroll = update.scroll;
  // The layout belongs to this text and no other: the update's own, or none
  // (then the text is laid out here in full).
  state.layout = std::move(update.layout);
  fx::animation::clear_animations(renderer.animations());
  renderer.record_edit(update.edit_hint);
  if (update.break_marker) renderer.set_pending_break(*update.break_marker);
  state.relayout = true;
  state.jump_caret = true;
}

bool handle_render_command(RenderCommand command, rendering::Renderer& renderer, RenderDocState& state) {
  return std::visit(
      Overloaded{
          [&](DocumentChanged& change) {
            // A waiter whose document was overtaken is released now.
            signal_applied(state.applied);
            if (state.pending_swap) {
              fold_into_pending(*state.pending_swap, change);
              signal_applied(change.applied);
              return false;
            }
            state.text = std::move(change.text);
            if (change.styles) state.styles = std::move(change.styles);
            take_selection(renderer, state, change.selection);
            renderer.record_edit(change.edit_hint);
            renderer.set_pending_break(change.break_marker);
            state.relayout = true;
            state.layout = std::move(change.layout);
            state.applied = std::move(change.applied);
            return false;
          },
          [&](SwapDocument& swap) {
            signal_applied(state.applied);
            signal_applied(swap.applied);
            state.pending_swap = DocumentUpdate{std::move(swap.styles), ScrollRequest::keep(), swap.edit_hint,
                                                std::move(swap.text), swap.selection, nullptr, std::nullopt};
            start_swap_fade(renderer);
            return false;
          },
          [&](SetSelection& set) {
            take_selection(renderer, state, set.selection);
            // The selection of a replacement still fading in belongs to it:
            // the swap must not bring back an older one.
            if (state.pending_swap) state.pending_swap->selection = set.selection;
            state.caret_check = true;
            renderer.restart_blink();
            return false;
          },
          [&](SetDragSelecting& set) {
            renderer.set_drag_selecting(set.dragging);
            return false;
          },
          [&](FlashSelection&) {
            renderer.flash_selection();
            return false;
          },
          [&](ScrollWheel& wheel) {
            renderer.scroll().wheel(wheel.delta, wheel.phase);
            renderer.write_view_uniform();
            return false;
          },
          [&](ScrollBy& by) {
            renderer.scroll_by(by.delta);
            return false;
          },
          [&](ScrollbarHover&) {
            renderer.hover_scrollbar();
            return false;
          },
          [&](ScrollbarUnhover&) {
            renderer.set_scrollbar_hovered(false);
            return false;
          },
          [&](ScrollTo& to) {
            renderer.scroll_to_offset(to.offset);
            return false;
          },
          [&](ScrollPage& page) {
            renderer.scroll_page(page.down);
            return false;
          },
          [&](NeuroFrame& frame) {
            renderer.set_neuro_stats(frame.stats);
            renderer.set_technique_mask(frame.techniques, frame.milestones);
            return false;
          },
          [&](Resize& resize) {
            state.resize = std::pair{resize.width, resize.height};
            return false;
          },
          [&](ScaleFactorChanged& scale) {
            if (renderer.set_scale_factor(scale.scale)) relayout_in_full(state);
            return false;
          },
          [&](UpdateDocument& update) {
            signal_applied(state.applied);
            DocumentUpdate replacement{std::move(update.styles), update.scroll, update.edit_hint,
                                       std::move(update.text), update.selection,  nullptr,
                                       std::nullopt};
            if (update.animate) {
              signal_applied(update.applied);
              state.pending_swap = std::move(replacement);
              start_swap_fade(renderer);
            } else {
              // A replacement shown at once overtakes one still waiting.
              state.pending_swap.reset();
              apply_document_snapshot(renderer, state, std::move(replacement));
              state.applied = std::move(update.applied);
            }
            return false;
          },
          [&](ResetScroll&) {
            renderer.reset_scroll();
            return false;
          },
          [&](RestoreScrollAnchor& anchor) {
            renderer.restore_scroll_anchor(anchor.byte, anchor.delta);
            return false;
          },
          [&](RefreshTheme&) {
            renderer.refresh_theme();
            relayout_in_full(state);
            return false;
          },
          [&](RefreshTextSize&) {
            renderer.refresh_theme();
            relayout_in_full(state);
            return false;
          },
          [&](SetFindMatches& set) {
            std::optional<std::size_t> current;
            if (set.current) current = static_cast<std::size_t>(*set.current);
            renderer.set_find_matches(std::move(set.matches), current);
            return false;
          },
          [&](ClearFindMatches&) {
            // Damages the old matches (or asks for a full frame when the
            // layout is stale), then empties the list.
            renderer.set_find_matches({}, std::nullopt);
            return false;
          },
          [&](SetSpellingRanges& set) {
            renderer.set_spelling_ranges(set.ranges);
            return false;
          },
          [&](Pause&) {
            state.paused = true;
            return false;
          },
          [&](Resume&) {
            state.paused = false;
            // The first tick after a pause must not see the paused time.
            renderer.reset_tick_clock();
            // A dialog or a hidden window may have left anything on the
            // window meanwhile: the first frame paints all of it.
            renderer.pacer().request_full_frame();
            return false;
          },
          [&](Repaint&) {
            renderer.pacer().request_full_frame();
            // Paused, nothing is drawn anew: what was composed last goes to
            // the window again, so a window dragged over it leaves no trail.
            if (state.paused) renderer.repaint_from_compositor();
            return false;
          },
          [&](SetBottomPadding& padding) {
            renderer.set_bottom_padding(padding.padding);
            return false;
          },
          [&](SetInactive& set) {
            if (set.inactive != renderer.inactive()) renderer.set_inactive(set.inactive);
            return false;
          },
          [&](SetSidebarInset& set) {
            renderer.set_sidebar_inset(set.inset, set.animate);
            return false;
          },
          [&](Shutdown&) { return true; },
      },
      command);
}

std::string_view command_name(const RenderCommand& command) {
  static constexpr std::array<std::string_view, RENDER_COMMAND_KINDS> NAMES{
      "DocumentChanged", "SwapDocument",     "SetSelection",     "SetDragSelecting", "FlashSelection",
      "ScrollWheel",     "ScrollBy",         "ScrollbarHover",   "ScrollbarUnhover", "ScrollTo",
      "ScrollPage",      "NeuroFrame",       "Resize",           "ScaleFactorChanged", "UpdateDocument",
      "ResetScroll",     "RestoreScrollAnchor", "RefreshTheme",  "RefreshTextSize",  "SetFindMatches",
      "ClearFindMatches", "SetSpellingRanges", "Pause",          "Resume",           "Repaint",
      "SetBottomPadding", "SetInactive",     "SetSidebarInset",  "Shutdown"};
  return NAMES[command.index()];
}

}  // namespace tessary::render_thread
