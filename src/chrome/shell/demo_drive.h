#pragma once
// The running script inside the application: starting the demonstration or
// the tutorial, releasing its steps each turn of the loop and doing what
// they say as a writer would (typing, actions, caret moves, a pointer glide
// that selects), and letting the keyboard and the mouse stop it.

#include <cstdint>
#include <string_view>

#include "platform/shell/window_events.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

inline constexpr std::string_view DEMO_LOG_TARGET = "tessary::chrome::shell::demo_drive";

// "--demo": the script in an empty document.
void start_demonstration(App& app);
// The first start (or "--tutorial"): the same script, the pill, and a text
// that may go without a question.
void start_tutorial(App& app);

// Runs the steps that are due, stopping at a glide frame (one a turn) or a
// step not yet due. True when the script has run out.
bool advance_demo(App& app, EventLoop& loop);
// Step 11 of the turn: advances the script and ends it when it ran out.
void demo_turn(App& app, EventLoop& loop);

// Drops the script; a glide in progress lets go of its simulated press, so
// no drag outlives it.
void stop_script(App& app);

// The caret to the start (or, with `after`, the end) of the needle's first
// occurrence, moved by `offset` characters.
void demo_move_to_needle(App& app, std::string_view needle, bool after, std::int32_t offset);

// While a script runs it sees keys and mouse presses first: Escape cancels
// the demonstration, any key ends the tutorial, and neither the key nor a
// press goes further. True when the event was taken.
bool intercept_script_event(App& app, const platform::WindowEvent& event);

}  // namespace tessary::chrome::shell
