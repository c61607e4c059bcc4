#pragma once
// Quick open, recover and the find bar as the shell drives them: the panels
// made over the hosts, and their steps in the turn (the quick-open choice,
// the recover insertion, the find bar's events and the find results).

#include <optional>
#include <string_view>

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// Makes the popups once the hosts exist and fills their steps of the turn.
void install_popups(App& app);

// Step 4: a chosen document opens, with the unsaved-changes question.
void run_quick_open_choice(App& app, EventLoop& loop);
// Step 5: a chosen passage goes in at the selection and counts as recovered.
void run_recover_insertion(App& app);
// Step 9: the find bar's events in order.
void run_find_bar_events(App& app, EventLoop& loop);
// Step 13.3: while the bar is open, the matches follow the text and reach
// the renderer and the counter when they changed.
void run_find_results(App& app);
// Step 19.2: the recover panel opens once its list has arrived.
void open_recover_when_listed(App& app);

// Inserts a passage at the selection: the rich editor reads it as
// Markdown, the raw editor takes it as typed. Then counts as a keystroke.
void insert_passage(App& app, std::string_view text);
// Steps to the next or previous match and selects it.
void step_find(App& app, bool forward);
// Hides the find bar (fade-out) and clears the renderer's matches.
void dismiss_find(App& app);

}  // namespace tessary::chrome::shell
