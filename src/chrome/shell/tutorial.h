#pragma once
// The first start's tutorial around its script: the pill that floats over
// the window, the end of the tutorial (by a key or by running out), the
// pill's click that starts a new document, and the exemption that lets the
// tutorial's own text go without a question.

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// Shows the pill with its entry animation; a pill that exists stays alone.
void tutorial_pill_create(App& app);
// The pill turns into the invitation and becomes clickable; without a pill
// only the flags change.
void tutorial_pill_show(App& app);
// A new document replaced the finished tutorial's text: the pill fades out
// (a fade already running goes on), its clicks stop counting.
void tutorial_pill_leave(App& app);

// The tutorial ended: the script stops, session.toml records it, the pill
// invites the writer to a new document.
void complete_tutorial(App& app);

// Step 12 of the turn: a click on the pill after the tutorial opens a new
// document.
void tutorial_pill_click_turn(App& app, EventLoop& loop);

// The finished tutorial's text was changed (typing, an edit, a paste): from
// now on it is the writer's, and closing or replacing it asks first.
void note_tutorial_text_changed(App& app);
// The tutorial's text, untouched since the script ended: it goes without a
// question.
bool tutorial_text_untouched(const App& app);

}  // namespace tessary::chrome::shell
