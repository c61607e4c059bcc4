#pragma once
// The writing rhythm, once per turn: the words are counted again after the
// writer pauses (raising word and goal milestones), the rhythm advances by
// the time that passed, and the renderer gets the turn's statistics frame
// that its effects read.

namespace tessary::chrome::shell {

struct App;

void rhythm_step(App& app);

}  // namespace tessary::chrome::shell
