/*
 * Translates between actions and their names in both directions, and compares actions. One table
 * indexed by the enum value serves both ways: the parser searches it for a string, the naming
 * functions index into it. Heading toggles take their own path because their names carry the
 * level, and one shared check keeps the kinds without a binding name out of both directions.
 */
#include "actions/action.h"

#include <array>

#include "core/paths.h"

namespace tessary::actions {
namespace {

// The position of each name is its enum value, so the order must match the declaration exactly.
// The size check below catches a missing or extra name but not two swapped ones.
constexpr auto KIND_NAMES = std::to_array<std::string_view>({
    "InsertNewline", "InsertHardBreak", "InsertTab", "Backspace", "DeleteForward", "DeleteWordBackward",
    "DeleteWordForward", "DeleteToLineStart",
    "MoveLeft", "MoveRight", "MoveUp", "MoveDown", "MoveHome", "MoveEnd", "MoveWordLeft", "MoveWordRight",
    "MoveDocumentStart", "MoveDocumentEnd", "MovePageUp", "MovePageDown",
    "SelectLeft", "SelectRight", "SelectUp", "SelectDown", "SelectHome", "SelectEnd", "SelectWordLeft",
    "SelectWordRight", "SelectDocumentStart", "SelectDocumentEnd", "SelectPageUp", "SelectPageDown", "SelectAll",
    "Undo", "Redo", "Copy", "Cut", "Paste",
    "Save", "SaveAs", "Open", "NewDocument", "NewManuscript", "OpenManuscript", "Import", "Quit",
    "ToggleBold", "ToggleItalic", "ToggleStrikethrough", "ToggleHighlight", "ToggleHeading",
    "ToggleUnorderedList", "ToggleOrderedList", "ToggleBlockquote", "InsertHorizontalRule", "InsertSceneBreak",
    "Outdent",
    "Find", "FindNext", "FindPrevious", "DismissFind",
    "ShowPreferences", "ShowGoals", "ShowStructure", "ToggleSidebar", "ShowAbout", "CheckForUpdates", "OpenSupport",
    "OpenHelp", "QuickOpen", "ShowRecover", "ShowReflection",
    "OpenFile", "ClearRecentFiles", "ExportWord", "ExportHtml", "ExportPdf", "ShowExportManuscript",
    "ToggleFullscreen", "ToggleEditingMode",
    "None",
});
static_assert(KIND_NAMES.size() == ACTION_KIND_COUNT, "every ActionKind needs its name");

// A new kind is bindable unless it is listed here. None is not listed, so the string "None" parses
// to an action that carries no command.
bool has_binding_name(ActionKind kind) {
  switch (kind) {
    case ActionKind::CheckForUpdates:
    case ActionKind::ShowRecover:
    case ActionKind::ShowReflection:
    case ActionKind::OpenFile:
    case ActionKind::ToggleHeading:  // named per level instead
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string_view action_kind_name(ActionKind kind) { return KIND_NAMES[static_cast<std::size_t>(kind)]; }

std::optional<Action> parse_action_name(std::string_view name) {
  constexpr std::string_view HEADING = "ToggleHeading";
  // "ToggleHeading2" is 13 + 1 characters long and gives level 2, while "ToggleHeading4" is
  // refused at once. Plain "ToggleHeading" goes on to the table, matches there and is turned down
  // by has_binding_name.
  if (name.size() == HEADING.size() + 1 && name.starts_with(HEADING)) {
    char digit = name.back();
    if (digit >= '1' && digit <= '3') return Action::toggle_heading(static_cast<std::uint8_t>(digit - '0'));
    return std::nullopt;
  }
  for (std::size_t i = 0; i < KIND_NAMES.size(); ++i) {
    // Comparing sizes first keeps an unknown name down to a few comparisons.
    if (KIND_NAMES[i].size() != name.size() || KIND_NAMES[i] != name) continue;
    ActionKind kind = static_cast<ActionKind>(i);
    if (!has_binding_name(kind)) return std::nullopt;
    return Action(kind);
  }
  return std::nullopt;
}

std::string_view action_name(const Action& action) {
  if (action.kind == ActionKind::ToggleHeading) {
    switch (action.level) {
      case 1: return "ToggleHeading1";
      case 2: return "ToggleHeading2";
      case 3: return "ToggleHeading3";
      // A level outside 1 to 3 has no name that the parser would read back.
      default: return {};
    }
  }
  if (!has_binding_name(action.kind)) return {};
  return action_kind_name(action.kind);
}

Action action_clone(const Action& action) { return action; }

// Level, path and scene count only for the kinds that use them, so leftover values in other
// actions do not make them differ.
bool action_eq(const Action& a, const Action& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == ActionKind::ToggleHeading) return a.level == b.level;
  if (a.kind == ActionKind::OpenFile) return a.scene == b.scene && same_path(a.path, b.path);
  return true;
}

}  // namespace tessary::actions
