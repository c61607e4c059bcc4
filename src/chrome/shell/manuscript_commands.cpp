/*
 * Runs the three commands that begin with a folder, each as a chain of early exits: find the
 * folder, check whether it is a manuscript, settle the unsaved changes, write what is needed, open
 * a document. The unsaved-changes question comes before the command writes anything, so a refusal
 * leaves both the folder and the open text as they were. Pickers and notices run with rendering
 * paused. An exit on the way returns false; otherwise the result of the opening call is passed on.
 */
#include "chrome/shell/manuscript_commands.h"

#include <string>
#include <string_view>

#include "actions/action.h"
#include "app_actions/dialogs.h"
#include "app_actions/load.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/closing.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/documents.h"
#include "core/log.h"
#include "core/text_file.h"
#include "i18n/ui_text.h"
#include "manuscript/manuscript.h"
#include "markdown/import.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view EVENT_TARGET = "tessary::chrome::shell::event";
constexpr std::string_view IMPORTED_STEM = "imported";

// The tutorial's text is never worth a question.
bool may_replace_document(App& app) { return app.tutorial_document || confirm_unsaved_changes(app); }

// A manuscript without documents gets an empty one to write in; none when it
// cannot be written (logged under `command`).
std::optional<std::filesystem::path> create_starter_document(App& app, const std::filesystem::path& folder,
                                                             std::string_view command) {
  const std::filesystem::path path = manuscript::unique_document_path(folder, manuscript::DEFAULT_DOCUMENT_STEM);
  // The empty text goes to disk first, because the callers open the starter by path like any other
  // document.
  if (config::FileWriteOutcome written = app.services.write_document(path, ""); !written) {
    log::get(EVENT_TARGET)->warn("{}: failed to create starter document: {}", command, written.error().message);
    return std::nullopt;
  }
  return path;
}

// The document after asking about unsaved changes, as the dispatcher's own
// Open File would: the question was asked here already.
bool open_without_asking(App& app, const std::filesystem::path& path, EventLoop& loop) {
  // The flag has to be up before the dispatch, since the question would come from inside that
  // call.
  app.suppress_unsaved_prompt = true;
  return dispatch_action(app, actions::Action::open_file(path, std::nullopt), loop);
}

}  // namespace

std::optional<std::filesystem::path> run_paused_file_dialog(App& app, std::string_view title) {
  // Leaving before the pause keeps pause and resume paired. The caller gets the same empty result
  // as for a cancelled picker.
  if (!app.services.dialogs) return std::nullopt;
  pause_rendering(app);
  std::optional<std::filesystem::path> folder = app_actions::pick_folder(*app.services.dialogs, title);
  resume_rendering(app);
  return folder;
}

bool new_manuscript(App& app, EventLoop& loop) {
  const std::optional<std::filesystem::path> folder =
      run_paused_file_dialog(app, i18n::ui_text().menu_new_manuscript);
  if (!folder) return false;
  // A folder that is a manuscript already is turned away with a notice, and the open document
  // stays.
  if (manuscript::is_manuscript(*folder)) {
    show_notice_paused(app, [](platform::Dialogs& dialogs, bool parented) {
      app_actions::show_new_manuscript_notice(dialogs, parented);
    });
    return false;
  }
  // A folder that holds documents gets no starter: its first document is opened instead, once the
  // writer has agreed to use the folder.
  if (const std::optional<std::filesystem::path> first = manuscript::first_document(*folder)) {
    bool confirmed = false;
    show_notice_paused(app, [&](platform::Dialogs& dialogs, bool parented) {
      confirmed = app_actions::ask_manuscript_folder_choice(dialogs, parented);
    });
    // The order matters: a writer who declines the folder is not asked about unsaved changes as
    // well, and ensure_manuscript runs only after both answers are yes.
    if (!confirmed || !may_replace_document(app)) return false;
    manuscript::ensure_manuscript(*folder);
    return open_file_action(app, *first, loop);
  }
  if (!may_replace_document(app)) return false;
  // The folder is made a manuscript before the starter is written into it, and the starter has to
  // exist before it can be opened.
  manuscript::ensure_manuscript(*folder);
  const std::optional<std::filesystem::path> starter = create_starter_document(app, *folder, "New Manuscript");
  if (!starter) return false;
  return open_file_action(app, *starter, loop);
}

bool open_manuscript(App& app, EventLoop& loop) {
  const std::optional<std::filesystem::path> folder =
      run_paused_file_dialog(app, i18n::ui_text().menu_open_manuscript);
  if (!folder) return false;
  if (!manuscript::is_manuscript(*folder)) {
    show_notice_paused(app, [](platform::Dialogs& dialogs, bool parented) {
      app_actions::show_open_manuscript_notice(dialogs, parented);
    });
    return false;
  }
  // Looking up the first document writes nothing, so it may come before the question. The starter
  // for an empty manuscript is created only after the answer.
  std::optional<std::filesystem::path> document = manuscript::first_document(*folder);
  if (!may_replace_document(app)) return false;
  if (!document) document = create_starter_document(app, *folder, "Open Manuscript");
  if (!document) return false;
  return open_without_asking(app, *document, loop);
}

bool import_into_manuscript(App& app, EventLoop& loop) {
  // The target is the folder of the open document; the only thing picked here is the source file.
  const std::optional<std::filesystem::path> folder = app.document_path.folder();
  if (!folder || !manuscript::load_manuscript(*folder)) {
    log::get(EVENT_TARGET)->warn("Import invoked without an open manuscript; ignoring");
    return false;
  }
  if (!app.services.dialogs) return false;
  pause_rendering(app);
  const std::optional<std::filesystem::path> source = app_actions::pick_import_file(*app.services.dialogs);
  resume_rendering(app);
  if (!source) return false;
  // The source is read and converted before the unsaved-changes question, so a file that cannot be
  // read costs the writer no question.
  std::expected<std::string, TextFileError> text = read_utf8_file(*source);
  if (!text) {
    log::get(EVENT_TARGET)->warn("Import: failed to read {}: {}", source->string(), text.error().message);
    return false;
  }
  // Line ends are made uniform before the conversion sees the text. The string is moved out of the
  // result, so text must not be read after this.
  const std::string markdown =
      markdown::import_as_markdown(source->string(), app_actions::normalise_line_ends(std::move(*text)));
  if (!may_replace_document(app)) return false;
  // The new document takes its stem from the source file; "imported" steps in when no stem can be
  // had as text.
  const std::string stem = app_actions::file_stem_text(*source).value_or(std::string(IMPORTED_STEM));
  const std::filesystem::path target = manuscript::unique_document_path(*folder, stem);
  // The converted text becomes a new document in the manuscript's folder and the source is only
  // read. A failed write ends the command with the open document still in place.
  if (config::FileWriteOutcome written = app.services.write_document(target, markdown); !written) {
    log::get(EVENT_TARGET)->warn("Import: failed to write {}: {}", target.string(), written.error().message);
    return false;
  }
  return open_file_action(app, target, loop);
}

}  // namespace tessary::chrome::shell
