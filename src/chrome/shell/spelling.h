#pragma once
// Spell checking as the shell drives it: the service started with the
// window, every edit and caret move reported to it, its answers polled once
// per turn and sent to the renderer, and the context menu of a right-click
// in the text with the suggestions for a misspelled word.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "editor/undo/edit_hint.h"
#include "spellcheck/ranges.h"

namespace tessary::chrome::shell {

struct App;

// A right-click on a misspelled word that waits for its suggestions.
struct PendingSpellingMenu {
  std::string word;
  SteadyInstant requested_at;
  spellcheck::ByteRange range;
};

// The misspelled word a context menu offers suggestions for.
struct Misspelling {
  std::string word;
  spellcheck::ByteRange range;
  std::vector<std::string> suggestions;
};

// Suggestions that take longer than this open no menu.
inline constexpr std::chrono::milliseconds SUGGESTION_WAIT{500};
inline constexpr std::size_t MAX_MENU_SUGGESTIONS = 5;

// Starts the service with the application's checker factory (none: no
// spell checking).
void start_spelling(App& app);
// The document's text changed as `hint` says (the hint the layout was given).
void note_spelling_edit(App& app, const editor::EditHint& hint);
void note_spelling_caret(App& app);
// A new document, or the same one in the other editing mode.
void reset_spelling(App& app);
// Step 18 of the turn: the worker's answers applied, the underlines sent.
void poll_spelling(App& app);
// Step 20: the pending menu opens once its suggestions are there.
void open_pending_spelling_menu(App& app);
// The service's wake-up, when it wants one.
std::optional<std::chrono::steady_clock::duration> spelling_wakeup(const App& app, SteadyInstant now);
// A press of the right button in the text.
void spelling_right_press(App& app);
// Shows the menu at the pointer and applies the choice.
void spelling_context_menu(App& app, std::optional<Misspelling> misspelling);

}  // namespace tessary::chrome::shell
