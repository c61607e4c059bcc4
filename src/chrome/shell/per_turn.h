#pragma once
// The UI thread's per-turn work, run once after every batch of events before
// the loop sleeps: the only place where the shell looks at what arrived from
// outside its own events and at the passing of time.

namespace tessary::chrome::shell {

struct App;
class EventLoop;

void about_to_wait(App& app, EventLoop& loop);

}  // namespace tessary::chrome::shell
