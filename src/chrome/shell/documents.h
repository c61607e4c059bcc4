#pragma once
// Replacing the open document (Open, Open File, New Document, a drop, the
// program's own choices) and switching its editing mode, as the shell sees
// them: the render thread gets the new text, the UI thread's layout starts
// over, and everything that belonged to the old document (finding, the
// writing session, the manuscript timeline's placeholders) is put back.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/channel.h"
#include "render_thread/render_command.h"

namespace tessary::editor {
class Editor;
}

namespace tessary::chrome::shell {

struct App;
class EventLoop;

// One UpdateDocument with the editor's styles, text and selection, an empty
// hint, the scroll request and whether to fade between the documents.
void send_document_update(const Sender<render_thread::RenderCommand>& sender, editor::Editor& editor,
                          const render_thread::ScrollRequest& scroll, bool animate);

// Opens a document the program itself has just chosen: the writer was asked
// about unsaved changes already (or need not be), so the open asks nothing.
bool open_file_action(App& app, const std::filesystem::path& path, EventLoop& loop);

// The document was replaced: the render thread gets it, and the UI thread
// takes the render thread's layout of it over once published instead of
// shaping the whole text on the next keystroke.
void show_replaced_document(App& app, const render_thread::ScrollRequest& scroll, bool animate);

// After the editor was rebuilt in the other mode: the render thread swaps
// to it, the layout starts over, the session's word counters are rebased
// so that the switch writes no words, and session.toml records the mode.
void show_switched_mode(App& app, std::uint32_t words_before, std::uint32_t words_after);

// What follows a replacement: the old document's placeholders leave the
// manuscript timeline, finding is cleared, and a new writing session starts
// on the new document's words.
void finish_document_replacement(App& app, const std::optional<std::filesystem::path>& old_path);

// A file the writer asked for could not be opened: they are told, with the
// file's name and the reason, and the document they had stays open.
void show_open_failed(App& app, const std::filesystem::path& path, std::string_view reason);

}  // namespace tessary::chrome::shell
