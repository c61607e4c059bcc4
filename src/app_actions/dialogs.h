#pragma once
// The shell's native dialogs as the program uses them: the window title, the
// file pickers, the unsaved-changes question, the manuscript questions and
// the notices. The texts come from the interface language's text record; the
// dialogs themselves are the platform's (`platform::Dialogs`), so tests run
// these with a scripted fake. Every call blocks until the writer answers.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/dialogs.h"

namespace tessary::app_actions {

// The main window's title: the file's stem ("notes" for notes.md), or the
// localised "Untitled" without a usable stem, then " — Edited" when dirty,
// then " — Tessary".
std::string format_window_title(const std::optional<std::filesystem::path>& path, bool dirty);

// The file name without its last extension ("chapter.one" for
// chapter.one.md); nothing when the path has no file name or the stem is not
// valid UTF-8.
std::optional<std::string> file_stem_text(const std::filesystem::path& path);

// File pickers; each gives the chosen path, nothing when cancelled. The
// dialogs carry titles of the text record (the harness of the program's
// window tests finds a dialog by its title).
std::optional<std::filesystem::path> pick_open_file(platform::Dialogs& dialogs);
std::optional<std::filesystem::path> pick_import_file(platform::Dialogs& dialogs);
std::optional<std::filesystem::path> pick_folder(platform::Dialogs& dialogs, std::string_view title);
// The save picker proposes "untitled.md". Documents are Markdown files, so a
// chosen name without the ".md" extension gets it. When the name with ".md"
// added already exists, nothing may be replaced unasked: the dialog opens
// again in the same folder with that name proposed, where the platform's own
// overwrite question asks, and a cancel there cancels the save.
std::optional<std::filesystem::path> pick_save_path(platform::Dialogs& dialogs);

enum class SaveChoice : std::uint8_t { Save = 0, Discard = 1, Cancel = 2 };

// "Unsaved Changes": Save, Don't Save or Cancel. Closing the dialog without a
// button, and any answer that is not one of the first two buttons, cancels.
SaveChoice ask_save_changes(platform::Dialogs& dialogs, bool parented);
// "Create a Manuscript Here?" for a folder that already holds documents.
bool ask_manuscript_folder_choice(platform::Dialogs& dialogs, bool parented);
// "Create a Manuscript?" for the named folder; the name is inserted as it is,
// even when it holds "{}" itself.
bool ask_create_manuscript(platform::Dialogs& dialogs, bool parented, std::string_view folder_name);

// An information dialog with one OK button; the answer is not read.
void show_message_dialog(platform::Dialogs& dialogs, bool parented, std::string_view title, std::string_view text);
void show_open_manuscript_notice(platform::Dialogs& dialogs, bool parented);
void show_new_manuscript_notice(platform::Dialogs& dialogs, bool parented);
// Tells the writer that a save failed and that the text is still open: the
// target's file name and the system's reason, inserted in one pass so that
// braces in either are shown as they are.
void show_save_failed_notice(platform::Dialogs& dialogs, bool parented, const std::filesystem::path& target,
                             std::string_view reason);
// Tells the writer that a file they asked for could not be opened and that
// the open document stays: the file name and the reason, filled in the same
// way.
void show_open_failed_notice(platform::Dialogs& dialogs, bool parented, const std::filesystem::path& path,
                             std::string_view reason);

}  // namespace tessary::app_actions
