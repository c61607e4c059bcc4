/*
 * Checks the shared feedback each turn and, on a failed end, drops the sender and reports once,
 * leaving the document alone.
 */
#include "chrome/shell/render_failure.h"

#include "chrome/shell/app.h"
#include "chrome/shell/panic.h"
#include "core/log.h"

namespace tessary::chrome::shell {

void report_render_thread_end(App& app) {
  if (app.render_end_reported || !app.render_feedback) return;
  // Both flags must be set: an end without failure is not reported.
  const bool ended = app.render_feedback->read(
      [](const render_thread::FeedbackValues& values) { return values.ended && values.failed; });
  if (!ended) return;
  app.render_end_reported = true;
  // Commands would only be dropped from now on.
  app.render_sender.reset();
  app.services.panics->report("the render thread has ended; the document is still open and can be saved");
}

}  // namespace tessary::chrome::shell
