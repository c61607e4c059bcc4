#pragma once
// What the action handler asks of the shell, and what an action did to the
// document. The handler never touches the window, the panels or the render
// thread; it hands back an ordered list of requests that the shell's
// dispatcher executes in that order.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessary::app_actions {

// What an action changed; the editors' own dispatchers report the same three
// values, with the same numbers.
enum class ActionEffect : std::uint8_t {
  Unchanged = 0,
  SelectionChanged = 1,
  TextChanged = 2,
};

// Set the main window's title to this text.
struct SetTitle {
  std::string text;
  bool operator==(const SetTitle&) const = default;
};
// Run the close path, as for Quit.
struct Close {
  bool operator==(const Close&) const = default;
};
// The document was replaced; show it from its top.
struct DocumentReset {
  bool operator==(const DocumentReset&) const = default;
};
// The document was replaced; show it from this scroll anchor (a byte offset
// and the anchor line's distance to the top of the view, in logical px).
struct DocumentOpened {
  std::uint64_t byte = 0;
  float delta = 0.0f;
  bool operator==(const DocumentOpened&) const = default;
};
// A save succeeded; the hash is that of the text written.
struct Saved {
  std::uint64_t hash = 0;
  bool operator==(const Saved&) const = default;
};
struct ShowFind {
  bool operator==(const ShowFind&) const = default;
};
struct DismissFind {
  bool operator==(const DismissFind&) const = default;
};
struct FindNext {
  bool operator==(const FindNext&) const = default;
};
struct FindPrevious {
  bool operator==(const FindPrevious&) const = default;
};
struct ShowPreferences {
  bool operator==(const ShowPreferences&) const = default;
};
struct ShowGoals {
  bool operator==(const ShowGoals&) const = default;
};
struct ShowExportManuscript {
  bool operator==(const ShowExportManuscript&) const = default;
};
struct ShowStructure {
  bool operator==(const ShowStructure&) const = default;
};
struct ToggleSidebar {
  bool operator==(const ToggleSidebar&) const = default;
};
struct ShowAbout {
  bool operator==(const ShowAbout&) const = default;
};
struct CheckForUpdates {
  bool operator==(const CheckForUpdates&) const = default;
};
struct QuickOpen {
  bool operator==(const QuickOpen&) const = default;
};
struct ShowRecover {
  bool operator==(const ShowRecover&) const = default;
};
struct ShowReflection {
  bool operator==(const ShowReflection&) const = default;
};
struct ToggleFullscreen {
  bool operator==(const ToggleFullscreen&) const = default;
};
// The editor was replaced by the other mode's editor; show the new text.
struct ToggleEditingMode {
  // The word counts of the text before and after: the two modes count
  // markers and code differently, and the writing session is rebased by the
  // difference so that the switch itself writes no words.
  std::uint32_t words_before = 0;
  std::uint32_t words_after = 0;
  bool operator==(const ToggleEditingMode&) const = default;
};
struct RecentFilesChanged {
  bool operator==(const RecentFilesChanged&) const = default;
};
// A save the writer asked for failed: the text, its modified state and the
// document path are as they were. The shell tells the writer, with the
// target's file name and the system's reason, so that a failed Ctrl+S is
// never silent.
struct SaveFailed {
  std::filesystem::path path;
  std::string reason;
  bool operator==(const SaveFailed&) const = default;
};
// A file the writer asked to open could not be read, or is not UTF-8 text:
// the open document is as it was. The shell tells the writer, with the file
// name and the reason.
struct OpenFailed {
  std::filesystem::path path;
  std::string reason;
  bool operator==(const OpenFailed&) const = default;
};

// In declaration order; the shell matches on the alternatives.
using ShellRequest =
    std::variant<SetTitle, Close, DocumentReset, DocumentOpened, Saved, ShowFind, DismissFind, FindNext, FindPrevious,
                 ShowPreferences, ShowGoals, ShowExportManuscript, ShowStructure, ToggleSidebar, ShowAbout,
                 CheckForUpdates, QuickOpen, ShowRecover, ShowReflection, ToggleFullscreen, ToggleEditingMode,
                 RecentFilesChanged, SaveFailed, OpenFailed>;

struct ActionResult {
  ActionEffect effect = ActionEffect::Unchanged;
  // Always ends with one SetTitle.
  std::vector<ShellRequest> requests;
};

}  // namespace tessary::app_actions
