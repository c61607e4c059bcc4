#pragma once
// The one command vocabulary: key bindings, menu items, panel messages and
// the demonstration script all end in an Action.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tessary::actions {

// In declaration order; the order is part of the vocabulary. None stays
// last: ACTION_KIND_COUNT counts the kinds up to it, and the tables indexed
// by the kind (the names, both editors' dispatchers) check their size
// against it when they are built, so a kind added before None does not
// build until each of them has its entry.
enum class ActionKind : std::uint8_t {
  InsertNewline, InsertHardBreak, InsertTab, Backspace, DeleteForward, DeleteWordBackward,
  DeleteWordForward, DeleteToLineStart,
  MoveLeft, MoveRight, MoveUp, MoveDown, MoveHome, MoveEnd, MoveWordLeft, MoveWordRight,
  MoveDocumentStart, MoveDocumentEnd, MovePageUp, MovePageDown,
  SelectLeft, SelectRight, SelectUp, SelectDown, SelectHome, SelectEnd, SelectWordLeft,
  SelectWordRight, SelectDocumentStart, SelectDocumentEnd, SelectPageUp, SelectPageDown, SelectAll,
  Undo, Redo, Copy, Cut, Paste,
  Save, SaveAs, Open, NewDocument, NewManuscript, OpenManuscript, Import, Quit,
  ToggleBold, ToggleItalic, ToggleStrikethrough, ToggleHighlight, ToggleHeading,
  ToggleUnorderedList, ToggleOrderedList, ToggleBlockquote, InsertHorizontalRule, InsertSceneBreak,
  Outdent,
  Find, FindNext, FindPrevious, DismissFind,
  ShowPreferences, ShowGoals, ShowStructure, ToggleSidebar, ShowAbout, CheckForUpdates, OpenSupport,
  OpenHelp, QuickOpen, ShowRecover, ShowReflection,
  OpenFile, ClearRecentFiles, ExportWord, ExportHtml, ExportPdf, ShowExportManuscript,
  ToggleFullscreen, ToggleEditingMode,
  None,
};

constexpr std::size_t ACTION_KIND_COUNT = static_cast<std::size_t>(ActionKind::None) + 1;

struct Action {
  ActionKind kind = ActionKind::None;
  std::uint8_t level = 0;                // ToggleHeading: 1, 2 or 3
  std::filesystem::path path;            // OpenFile
  std::optional<std::uint64_t> scene;    // OpenFile: scene to place the caret at

  Action() = default;
  // Implicit on purpose: most actions carry no data.
  Action(ActionKind k) : kind(k) {}  // NOLINT(google-explicit-constructor)

  static Action toggle_heading(std::uint8_t level) {
    Action action(ActionKind::ToggleHeading);
    action.level = level;
    return action;
  }
  static Action open_file(std::filesystem::path path, std::optional<std::uint64_t> scene = std::nullopt) {
    Action action(ActionKind::OpenFile);
    action.path = std::move(path);
    action.scene = scene;
    return action;
  }
};

// The action of a keybindings.toml name, matched exactly; nothing for every
// other string (including the variants that cannot be bound).
std::optional<Action> parse_action_name(std::string_view name);
// The keybindings.toml name of an action; empty for the ones without a name.
std::string_view action_name(const Action& action);
// The variant's name (for logs), whether or not it can be bound.
std::string_view action_kind_name(ActionKind kind);

Action action_clone(const Action& action);
// Same variant, same heading level, and for OpenFile the same path (compared
// component by component) and the same scene.
bool action_eq(const Action& a, const Action& b);

}  // namespace tessary::actions
