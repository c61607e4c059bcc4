#pragma once
// The render thread may end on its own (a GPU failure, a fault in a frame).
// The writer's text lives on the UI thread, so the program keeps running:
// the crash dialog says what happened, once, and typing, saving and closing
// go on without pictures.

namespace tessary::chrome::shell {

struct App;

void report_render_thread_end(App& app);

}  // namespace tessary::chrome::shell
