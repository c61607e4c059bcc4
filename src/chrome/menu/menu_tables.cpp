/*
 * Holds the contents of the menu bar as tables that pair a command with its label, id and optional
 * chord. Each table is a static inside its function, filled on the first call and handed out by
 * const reference. Larger tables take copies of smaller ones: the File menu holds the export
 * items, and the bar holds every menu. default_key_bindings walks the bar's tables for chords, so
 * an accelerator added here also becomes a working key. The labels are those the interface texts
 * gave when the table was first built.
 */
#include "chrome/menu/menu_tables.h"

#include "i18n/ui_text.h"

namespace tessary::chrome::menu {

namespace {

using actions::Action;
using actions::ActionKind;
using keymap::BindingKey;
using keymap::NamedKey;

// Sets the primary flag, which accelerator_for passes on as control; the overload below does the
// same for named keys.
KeyChord ctrl(char32_t character) { return KeyChord{.primary = true, .key = BindingKey::character(character)}; }
KeyChord ctrl(NamedKey key) { return KeyChord{.primary = true, .key = BindingKey::named(key)}; }
// The character is the one without shift, 's' and not 'S': accelerator_for finds no shortcut for a
// capital.
KeyChord ctrl_shift(char32_t character) {
  return KeyChord{.primary = true, .shift = true, .key = BindingKey::character(character)};
}

// The label and id are stored as views, so they must outlive the tables, as string literals and
// the interface texts do.
MenuEntry item(Action action, std::string_view label, std::string_view id,
               std::optional<KeyChord> accelerator = std::nullopt) {
  return MenuEntry{MenuEntry::Item{std::move(action), label, id, accelerator}};
}

MenuEntry separator() { return MenuEntry{MenuEntry::Separator{}}; }

const i18n::UiText& text() { return i18n::ui_text(); }

}  // namespace

const std::vector<MenuEntry>& menu_export_items() {
  // No item has a chord, so the submenu adds nothing to the key bindings.
  static const std::vector<MenuEntry> table{
      item(ActionKind::ExportWord, text().menu_export_word, "export-word"),
      item(ActionKind::ExportHtml, text().menu_export_html, "export-html"),
      item(ActionKind::ExportPdf, text().menu_export_pdf, "export-pdf"),
  };
  return table;
}

const std::vector<MenuEntry>& menu_file_items() {
  // Building this table builds the export table too. Tables may use one another only in one
  // direction, since re-entering a static's initialisation is undefined behaviour. Save and Save
  // As share a character and differ by shift alone.
  static const std::vector<MenuEntry> table{
      item(ActionKind::NewDocument, text().menu_new, "new-document", ctrl(U'n')),
      item(ActionKind::NewManuscript, text().menu_new_manuscript, "new-manuscript"),
      item(ActionKind::Open, text().menu_open, "open", ctrl(U'o')),
      item(ActionKind::OpenManuscript, text().menu_open_manuscript, "open-manuscript"),
      separator(),
      item(ActionKind::Import, text().menu_import, "import"),
      separator(),
      item(ActionKind::Save, text().menu_save, "save", ctrl(U's')),
      item(ActionKind::SaveAs, text().menu_save_as, "save-as", ctrl_shift(U's')),
      separator(),
      MenuEntry{MenuEntry::Submenu{text().menu_export, menu_export_items()}},
      item(ActionKind::ShowExportManuscript, text().menu_export_manuscript, "export-manuscript"),
      item(ActionKind::Quit, text().menu_exit, "quit"),
  };
  return table;
}

const std::vector<MenuEntry>& menu_edit_items() {
  static const std::vector<MenuEntry> table{
      item(ActionKind::Undo, text().menu_undo, "undo", ctrl(U'z')),
      item(ActionKind::Redo, text().menu_redo, "redo", ctrl_shift(U'z')),
      item(ActionKind::Cut, text().menu_cut, "cut", ctrl(U'x')),
      item(ActionKind::Copy, text().menu_copy, "copy", ctrl(U'c')),
      item(ActionKind::Paste, text().menu_paste, "paste", ctrl(U'v')),
      item(ActionKind::SelectAll, text().menu_select_all, "select-all", ctrl(U'a')),
      item(ActionKind::ShowPreferences, text().menu_preferences, "preferences", ctrl(U',')),
  };
  return table;
}

const std::vector<MenuEntry>& menu_view_items() {
  // The sidebar and full screen items carry no chord, so the bar shows none beside them; their
  // keys are set in default_key_bindings.
  static const std::vector<MenuEntry> table{
      item(ActionKind::ToggleSidebar, text().sidebar_toggle, "toggle-sidebar"),
      separator(),
      item(ActionKind::ToggleFullscreen, text().menu_full_screen, "toggle-fullscreen"),
      separator(),
      item(ActionKind::ToggleEditingMode, text().menu_toggle_markdown_mode, "toggle-editing-mode",
           ctrl_shift(U'm')),
  };
  return table;
}

const std::vector<MenuEntry>& menu_format_items() {
  // The three headings are one command with a level from 1 to 3, so each needs an id of its own.
  // List chords name the digit keys, '8' and '7', not the signs that shift makes of them. The
  // scene break uses Enter, one of the two named keys that accelerator_for can show.
  static const std::vector<MenuEntry> table{
      item(ActionKind::ToggleBold, text().menu_bold, "bold", ctrl(U'b')),
      item(ActionKind::ToggleItalic, text().menu_italic, "italic", ctrl(U'i')),
      item(ActionKind::ToggleStrikethrough, text().menu_strikethrough, "strikethrough", ctrl(U'd')),
      item(ActionKind::ToggleHighlight, text().menu_highlight, "highlight", ctrl_shift(U'h')),
      separator(),
      item(Action::toggle_heading(1), text().menu_heading1, "heading1", ctrl(U'1')),
      item(Action::toggle_heading(2), text().menu_heading2, "heading2", ctrl(U'2')),
      item(Action::toggle_heading(3), text().menu_heading3, "heading3", ctrl(U'3')),
      separator(),
      item(ActionKind::ToggleUnorderedList, text().menu_bullet_list, "bullet-list", ctrl_shift(U'8')),
      item(ActionKind::ToggleOrderedList, text().menu_numbered_list, "numbered-list", ctrl_shift(U'7')),
      item(ActionKind::ToggleBlockquote, text().menu_blockquote, "blockquote", ctrl_shift(U'.')),
      separator(),
      item(ActionKind::InsertHorizontalRule, text().menu_horizontal_rule, "horizontal-rule", ctrl_shift(U'-')),
      item(ActionKind::InsertSceneBreak, text().menu_scene_break, "scene-break", ctrl(NamedKey::Enter)),
  };
  return table;
}

const std::vector<MenuEntry>& menu_panels_items() {
  // Structure and Recover share 'r' and are told apart by shift. The Structure label is the
  // sidebar's own text, so rewording it there changes this item as well.
  static const std::vector<MenuEntry> table{
      item(ActionKind::QuickOpen, text().menu_quick_open, "quick-open", ctrl(U'p')),
      item(ActionKind::ShowGoals, text().menu_goals, "goals", ctrl(U't')),
      item(ActionKind::ShowStructure, text().sidebar_structure, "structure", ctrl(U'r')),
      item(ActionKind::ShowRecover, text().menu_recover, "recover", ctrl_shift(U'r')),
      item(ActionKind::ShowReflection, text().menu_reflect, "reflect"),
  };
  return table;
}

const std::vector<MenuEntry>& menu_help_items() {
  static const std::vector<MenuEntry> table{
      item(ActionKind::OpenSupport, text().menu_support, "open-support"),
      separator(),
      item(ActionKind::ShowAbout, text().menu_about, "show-about"),
      separator(),
      item(ActionKind::CheckForUpdates, text().menu_check_updates, "check-for-updates"),
  };
  return table;
}

const std::vector<TopLevelMenu>& menu_bar_items() {
  // This list sets the order on the bar, which is not the order of MenuKind: View stands third
  // here, but its enumerator has the value 3 and Format's has 2. A kind must therefore not be used
  // as an index into this list.
  static const std::vector<TopLevelMenu> bar{
      {text().menu_file, menu_file_items(), MenuKind::FileMenu},
      {text().menu_edit, menu_edit_items(), MenuKind::EditMenu},
      {text().menu_view, menu_view_items(), MenuKind::ViewMenu},
      {text().menu_format, menu_format_items(), MenuKind::FormatMenu},
      {text().menu_manuscript, menu_panels_items(), MenuKind::ManuscriptMenu},
      {text().menu_help, menu_help_items(), MenuKind::HelpMenu},
  };
  return bar;
}

}  // namespace tessary::chrome::menu
