#pragma once
// The main window's events: size, close, focus, keys, pointer, wheel, scale
// and occlusion, turned into render commands, actions and typed text.

#include "platform/shell/window_events.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

void window_event(App& app, EventLoop& loop, const platform::WindowEvent& event);

// The pointer entered or left the scrollbar band at the right edge.
void update_scrollbar_hover(App& app, float x);
void on_cursor_left(App& app);

}  // namespace tessary::chrome::shell
