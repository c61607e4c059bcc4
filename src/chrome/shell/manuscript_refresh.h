#pragma once
// Keeping the shell in step with the manuscript of the open document: its
// daily goal, its word target, the words spelling ignores and the
// Manuscript menu's documents; and, for a saved document outside any
// manuscript, the offer to make its folder one.

#include <filesystem>
#include <optional>
#include <string>

namespace tessary::chrome::shell {

struct App;

// The folder the open document belongs to, manuscript or not.
std::optional<std::filesystem::path> document_folder(const App& app);

// The name a folder is shown by: its last component as text, else the whole
// path as text, else empty.
std::string folder_display_name(const std::filesystem::path& folder);

// Looks the open document's manuscript up again and hands on what it sets.
// With `offer_to_create`, a saved document whose folder is no manuscript
// brings up "Create a Manuscript?".
void refresh_manuscript(App& app, bool offer_to_create);

// After a save: inside a manuscript only its word target and menu section
// follow (the file is known to it); outside one, the full refresh with the
// offer.
void refresh_after_save(App& app);

// At start-up: a document with a file outside any manuscript is offered a
// manuscript one second later, once the window is up.
void schedule_manuscript_offer(App& app);

// The turn's deferred refresh, when its time has come.
void run_due_manuscript_refresh(App& app);

}  // namespace tessary::chrome::shell
