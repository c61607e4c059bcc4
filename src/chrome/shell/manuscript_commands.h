#pragma once
// The commands that start from a folder: New Manuscript, Open Manuscript and
// Import. Each asks its own questions (folder picker, notices, the
// unsaved-changes question) and ends by opening a document of the folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// Shows the folder picker (titled after the command) with rendering paused;
// the chosen folder, none when cancelled. Rendering resumes afterwards even
// when it was paused before.
std::optional<std::filesystem::path> run_paused_file_dialog(App& app, std::string_view title);

// Each returns what the dispatcher does: true when the document was replaced.
bool new_manuscript(App& app, EventLoop& loop);
bool open_manuscript(App& app, EventLoop& loop);
bool import_into_manuscript(App& app, EventLoop& loop);

}  // namespace tessary::chrome::shell
