#pragma once
// A key press in the main window: a binding's action, or typed text.

#include "platform/shell/window_events.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

void handle_key_press(App& app, EventLoop& loop, const platform::KeyInput& key);

}  // namespace tessary::chrome::shell
