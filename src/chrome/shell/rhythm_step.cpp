#include "chrome/shell/rhythm_step.h"

#include <utility>

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/sidebar.h"
#include "neuro/frame.h"

namespace tessary::chrome::shell {

void rhythm_step(App& app) {
  bool words_counted = false;
  if (app.editor && neuro::word_refresh_due(app.neuro, app.last_key_time, app.now())) {
    neuro::refresh_words(app.neuro, app.editor->word_count());
    words_counted = true;
  }
  sidebar_upkeep(app, words_counted);
  // No frames are drawn while a dialog holds the renderer or the window is
  // hidden; the rhythm then stands still and the first turn after it
  // advances by the whole time.
  if (app.render_paused || app.occluded) return;
  neuro::NeuroFrameContent frame = neuro::tick_neuro(app.neuro);
  send_render_command(app, render_thread::NeuroFrame{.milestones = std::move(frame.milestones),
                                                     .stats = frame.stats,
                                                     .techniques = frame.mask,
                                                     .show_stats_overlay = false});
}

}  // namespace tessary::chrome::shell
