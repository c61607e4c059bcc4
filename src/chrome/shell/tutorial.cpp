/*
 * Carries the tutorial from its script to the writer's first own document. Completion stops the
 * script, saves the fact in the session and turns the pill into a clickable invitation; a later
 * turn takes the click and asks for a new document. The pill's flags are shared with the window's
 * pill, and tutorial_document with tutorial_text_changed decides whether the text may go without a
 * question.
 */
#include "chrome/shell/tutorial.h"

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/demo_drive.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/event_loop.h"
#include "core/log.h"
#include "i18n/ui_text.h"
#include "session/session.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view EVENT_TARGET = "tessary::chrome::shell::event";
constexpr std::string_view INVITATION_FALLBACK = "Click to start a new document";

platform::PillTexts pill_texts() {
  const i18n::UiText& text = i18n::ui_text();
  // An empty translation would leave the invitation blank, so the English text steps in.
  const std::string_view after = text.tutorial_pill_text.empty() ? INVITATION_FALLBACK : text.tutorial_pill_text;
  return platform::PillTexts{std::string(text.tutorial_skip_hint), std::string(after)};
}

bool pill_exists(const App& app) { return app.tutorial_pill && app.tutorial_pill->exists(); }

}  // namespace

void tutorial_pill_create(App& app) {
  if (pill_exists(app) || !app.window) return;
  app.tutorial_pill = app.window->create_tutorial_pill(pill_texts(), app.pill_flags);
}

void tutorial_pill_show(App& app) {
  app.pill_flags->clickable = true;
  // Cleared so that a click from before the invitation does not open a document at once.
  app.pill_flags->clicked = false;
  if (pill_exists(app)) app.tutorial_pill->show_finished();
}

void tutorial_pill_leave(App& app) {
  // Without a pill the flags stay as they are.
  if (!pill_exists(app)) return;
  app.pill_flags->clickable = false;
  app.pill_flags->clicked = false;
  app.tutorial_pill->leave();
}

void complete_tutorial(App& app) {
  stop_script(app);
  app.tutorial_active = false;
  app.session.tutorial_completed = true;
  session::save_session(app.session);
  app.tutorial_document = true;
  // Reset once the script has stopped, so only changes made from here on count as the writer's.
  app.tutorial_text_changed = false;
  tutorial_pill_show(app);
  log::get(EVENT_TARGET)->info("Tutorial completed, showing post-tutorial pill");
}

void tutorial_pill_click_turn(App& app, EventLoop& loop) {
  // Taken in every turn, so a click that came while it could not count is
  // not kept for later.
  const bool clicked = platform::take_pill_click(*app.pill_flags);
  if (clicked && app.tutorial_document) dispatch_action(app, actions::ActionKind::NewDocument, loop);
}

void note_tutorial_text_changed(App& app) {
  // Only the first change after the tutorial acts; later ones return here.
  if (!app.tutorial_document || app.tutorial_text_changed) return;
  app.tutorial_text_changed = true;
  // A permission to discard given earlier does not cover text the writer has since changed.
  app.discard_without_prompt = false;
}

bool tutorial_text_untouched(const App& app) { return app.tutorial_document && !app.tutorial_text_changed; }

}  // namespace tessary::chrome::shell
