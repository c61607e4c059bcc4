/*
 * Carries what the popups produce into the document and the renderer. Choices and find bar events
 * wait in the panels until a step of the turn takes them, so the editor changes at fixed points of
 * the turn. Find keeps its query and matches in app.find; the steps here raise
 * app.find_matches_changed, and run_find_results, which comes later in the turn, sends the matches
 * and the counter once for however many changes came before.
 */
#include "chrome/shell/popups.h"

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dispatch.h"
#include "i18n/ui_text.h"

namespace tessary::chrome::shell {

namespace {

// The rich editor always searches with affinity 1, whatever its selection holds; the raw editor
// passes its own.
std::uint8_t find_affinity(const editor::Editor& editor) {
  return editor.rich() != nullptr ? 1 : editor.selection().affinity;
}

// Find's render commands through the shell's sender.
class ShellFindSink final : public find::FindRenderSink {
 public:
  // Keeps only a reference to app; the functions here make a sink on the stack for a single step.
  explicit ShellFindSink(App& app) : app_(app) {}
  bool set_selection(std::uint64_t anchor, std::uint64_t head, std::uint8_t affinity) override {
    render_thread::SetSelection command;
    command.selection.anchor = anchor;
    command.selection.head = head;
    command.selection.affinity = affinity;
    send_render_command(app_, std::move(command));
    // Sending reports no result, so true says the command was handed over, not that the renderer
    // took it.
    return true;
  }
  bool set_find_matches(std::optional<std::size_t> current, std::vector<find::FindMatch> ranges) override {
    render_thread::SetFindMatches command;
    // Without a current match the command keeps its default, while the matches are still sent.
    if (current) command.current = *current;
    command.matches.reserve(ranges.size());
    for (const find::FindMatch& match : ranges) command.matches.emplace_back(match.start, match.end);
    send_render_command(app_, std::move(command));
    return true;
  }

 private:
  App& app_;
};

popups::PopupTexts popup_texts() {
  const i18n::UiText& text = i18n::ui_text();
  popups::PopupTexts texts;
  texts.quick_open.placeholder = text.quick_open_placeholder;
  texts.quick_open.no_results = text.quick_open_no_results;
  texts.find_bar.placeholder = text.find_placeholder;
  texts.find_bar.previous = text.find_previous;
  texts.find_bar.next = text.find_next;
  texts.find_bar.close = text.find_close;
  texts.counter_position = text.find_counter;
  texts.no_matches = text.find_no_matches;
  return texts;
}

}  // namespace

void install_popups(App& app) {
  // A repeated call keeps the popups already made, and without hosts there are none. The hooks are
  // set either way, so each step checks app.popups for itself.
  if (app.panel_hosts && app.panel_system && !app.popups) {
    app.popups = std::make_unique<popups::PopupPanels>(*app.panel_hosts, *app.panel_system, *app.services.clock,
                                                       popup_texts());
  }
  app.hooks.quick_open_choice = run_quick_open_choice;
  app.hooks.recover_insertion = run_recover_insertion;
  app.hooks.find_bar_events = run_find_bar_events;
  app.hooks.find_results = run_find_results;
}

void run_quick_open_choice(App& app, EventLoop& loop) {
  if (!app.popups) return;
  // Taking the choice empties it, so one choice opens one document.
  if (std::optional<std::filesystem::path> path = app.popups->quick_open.take_pending()) {
    dispatch_action(app, actions::Action::open_file(std::move(*path)), loop);
  }
}

void insert_passage(App& app, std::string_view text) {
  if (!app.editor) return;
  if (editor::WysiwygEditor* rich = app.editor->rich()) {
    rich->insert_markdown(text);
  } else if (editor::RawEditor* raw = app.editor->raw()) {
    raw->insert_text(text);
  }
  record_keystroke(app);
}

void run_recover_insertion(App& app) {
  if (!app.popups) return;
  const std::optional<std::string> text = app.popups->recover.take_pending();
  if (!text) return;
  insert_passage(app, *text);
  // Counted after the insertion step, once for each passage taken.
  if (app.chronicle) app.chronicle->add_recovered();
}

// Find chooses the match and tells the renderer through the sink; the editor's own selection has
// to be moved here, or the next keystroke would go in at the old place.
void step_find(App& app, bool forward) {
  ShellFindSink sink(app);
  if (!app.editor) {
    // With no document there is no text to search, but find is still told of the step.
    find::find_step(app.find, nullptr, forward, &sink);
    return;
  }
  const Rope text = app.editor->text();
  const find::FindTarget target{text, app.editor->edit_version(), app.editor->selection().head,
                                find_affinity(*app.editor)};
  const std::optional<find::FindSelection> chosen = find::find_step(app.find, &target, forward, &sink);
  if (chosen) {
    app.editor->set_selection(editor::Selection{chosen->anchor, chosen->head, chosen->affinity});
    // A step changes the current match without changing the text, so refresh alone would not bring
    // the counter up to date.
    app.find_matches_changed = true;
  }
}

// The query in app.find stays, which lets Find Next reopen the bar with it. Clearing find_bar_open
// also keeps run_find_results from sending the matches again after the renderer has dropped them.
void dismiss_find(App& app) {
  if (app.popups) app.popups->find_bar.dismiss();
  app.find_bar_open = false;
  app.active_contexts.erase("FindBar");
  send_render_command(app, render_thread::ClearFindMatches{});
}

void run_find_bar_events(App& app, EventLoop& loop) {
  if (!app.popups) return;
  // Events are handled in order, so a new query followed by Next steps through the matches of that
  // query.
  for (popups::FindBarEvent& event : app.popups->find_bar.take_events()) {
    if (auto* changed = std::get_if<popups::find_bar_event::QueryChanged>(&event)) {
      if (!app.editor) continue;
      // The edit version goes in with the text, so that later refreshes can tell whether the
      // matches still belong to it.
      app.find.set_query(changed->query, app.editor->text(), app.editor->edit_version());
      app.find_matches_changed = true;
    } else if (std::holds_alternative<popups::find_bar_event::Next>(event)) {
      step_find(app, true);
    } else if (std::holds_alternative<popups::find_bar_event::Previous>(event)) {
      step_find(app, false);
    } else if (app.editor) {
      // With a document, closing goes through the dispatcher like the same command from elsewhere.
      dispatch_action(app, actions::Action(actions::ActionKind::DismissFind), loop);
    } else {
      // The dispatcher runs nothing without a document; the bar still goes.
      dismiss_find(app);
    }
  }
}

void run_find_results(App& app) {
  if (!app.find_bar_open) return;
  // The text is searched again only when it changed since the matches were
  // made, not on every turn until the next word count: a mouse move must
  // not search the whole text, and a pause must not forget the current match.
  if (!app.find.query.empty() && app.editor) {
    const Rope text = app.editor->text();
    const find::FindTarget target{text, app.editor->edit_version(), app.editor->selection().head,
                                  find_affinity(*app.editor)};
    if (app.find.refresh(target)) app.find_matches_changed = true;
  }
  // The flag may also come from a step or a new query earlier in this turn, not just from the
  // refresh above.
  if (!app.find_matches_changed) return;
  app.find_matches_changed = false;
  app.find.results_changed = false;
  ShellFindSink sink(app);
  sink.set_find_matches(app.find.current, app.find.matches);
  if (app.popups) app.popups->find_bar.update_counter(app.find.current, app.find.matches.size());
}

void open_recover_when_listed(App& app) {
  if (!app.lost_passages_requested || !app.chronicle) return;
  // No answer yet leaves the request standing, and the next turn asks again.
  std::optional<std::vector<chronicle::LostPassage>> passages = app.chronicle->take_lost_answer();
  if (!passages) return;
  // Cleared even when no panel can be shown, so one request is answered once.
  app.lost_passages_requested = false;
  if (app.window && app.popups) app.popups->recover.open(*passages);
}

}  // namespace tessary::chrome::shell
