/*
 * Pins the complete list of default key bindings, in order. Each binding is turned into readable
 * text and compared, together with its action and context, with the row at the same position in a
 * table, so adding, removing or moving a default means editing the table too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chrome/menu/default_bindings.h"

namespace tessary::chrome::menu {
namespace {

using actions::Action;
using actions::ActionKind;
using keymap::KeyBinding;

// A binding as the defaults table writes it: "Ctrl+Shift+8", "Shift+F3".
std::string describe(const KeyBinding& binding) {
  // The modifiers are added in a fixed order, so a table row has to write Ctrl before Shift or it
  // will not match.
  std::string text;
  if (binding.primary) text += "Ctrl+";
  if (binding.shift) text += "Shift+";
  if (binding.alt) text += "Alt+";
  if (binding.secondary) text += "Super+";
  if (binding.key.is_named()) {
    text += keymap::named_key_name(binding.key.named_key());
  } else {
    const char32_t c = binding.key.code_point();
    // Lower-case letters are shown as capitals by their offset: 's' is 18 after 'a', which gives
    // 'S'. Other characters pass unchanged. The cast to char only suits ASCII, which covers every
    // character in the table.
    text += c >= U'a' && c <= U'z' ? static_cast<char>(c - U'a' + U'A') : static_cast<char>(c);
  }
  return text;
}

TEST(DefaultBindings, AreTheMenuAcceleratorsThenTheFixedKeys) {
  const struct {
    std::string_view keys;
    // Most rows convert from a bare ActionKind; headings need a factory call because they carry a
    // level.
    Action action;
  } table[] = {
      {"Ctrl+N", ActionKind::NewDocument},
      {"Ctrl+O", ActionKind::Open},
      {"Ctrl+S", ActionKind::Save},
      {"Ctrl+Shift+S", ActionKind::SaveAs},
      {"Ctrl+Z", ActionKind::Undo},
      {"Ctrl+Shift+Z", ActionKind::Redo},
      {"Ctrl+X", ActionKind::Cut},
      {"Ctrl+C", ActionKind::Copy},
      {"Ctrl+V", ActionKind::Paste},
      {"Ctrl+A", ActionKind::SelectAll},
      {"Ctrl+,", ActionKind::ShowPreferences},
      {"Ctrl+Shift+M", ActionKind::ToggleEditingMode},
      {"Ctrl+B", ActionKind::ToggleBold},
      {"Ctrl+I", ActionKind::ToggleItalic},
      {"Ctrl+D", ActionKind::ToggleStrikethrough},
      {"Ctrl+Shift+H", ActionKind::ToggleHighlight},
      {"Ctrl+1", Action::toggle_heading(1)},
      {"Ctrl+2", Action::toggle_heading(2)},
      {"Ctrl+3", Action::toggle_heading(3)},
      {"Ctrl+Shift+8", ActionKind::ToggleUnorderedList},
      {"Ctrl+Shift+7", ActionKind::ToggleOrderedList},
      {"Ctrl+Shift+.", ActionKind::ToggleBlockquote},
      {"Ctrl+Shift+-", ActionKind::InsertHorizontalRule},
      {"Ctrl+Enter", ActionKind::InsertSceneBreak},
      {"Ctrl+P", ActionKind::QuickOpen},
      {"Ctrl+T", ActionKind::ShowGoals},
      {"Ctrl+R", ActionKind::ShowStructure},
      {"Ctrl+Shift+R", ActionKind::ShowRecover},
      {"Backspace", ActionKind::Backspace},
      {"Delete", ActionKind::DeleteForward},
      {"ArrowLeft", ActionKind::MoveLeft},
      {"ArrowRight", ActionKind::MoveRight},
      {"ArrowUp", ActionKind::MoveUp},
      {"ArrowDown", ActionKind::MoveDown},
      {"Home", ActionKind::MoveHome},
      {"End", ActionKind::MoveEnd},
      {"Shift+ArrowLeft", ActionKind::SelectLeft},
      {"Shift+ArrowRight", ActionKind::SelectRight},
      {"Shift+ArrowUp", ActionKind::SelectUp},
      {"Shift+ArrowDown", ActionKind::SelectDown},
      {"Shift+Home", ActionKind::SelectHome},
      {"Shift+End", ActionKind::SelectEnd},
      {"PageUp", ActionKind::MovePageUp},
      {"PageDown", ActionKind::MovePageDown},
      {"Shift+PageUp", ActionKind::SelectPageUp},
      {"Shift+PageDown", ActionKind::SelectPageDown},
      {"Enter", ActionKind::InsertNewline},
      {"Shift+Enter", ActionKind::InsertHardBreak},
      {"Tab", ActionKind::InsertTab},
      {"Shift+Tab", ActionKind::Outdent},
      {"Ctrl+F", ActionKind::Find},
      {"Escape", ActionKind::DismissFind},
      {"F11", ActionKind::ToggleFullscreen},
      {"F3", ActionKind::FindNext},
      {"Shift+F3", ActionKind::FindPrevious},
      {"Ctrl+Shift+M", ActionKind::ToggleEditingMode},
      {"Ctrl+\\", ActionKind::ToggleSidebar},
  };
  const std::vector<KeyBinding> defaults = default_key_bindings();
  // This has to stop the test, because the loop below uses the position in the defaults to index
  // the table and would run past its end if there were more defaults than rows. Ctrl+Shift+M
  // counts twice, as it stands both among the menu accelerators and among the fixed keys.
  ASSERT_EQ(defaults.size(), std::size(table));
  for (std::size_t row = 0; row < defaults.size(); ++row) {
    const KeyBinding& binding = defaults[row];
    // Rows are reported counting from 1, so "row 3" is Ctrl+S.
    EXPECT_EQ(describe(binding), table[row].keys) << "row " << row + 1;
    EXPECT_TRUE(actions::action_eq(binding.action, table[row].action)) << "row " << row + 1;
    // Only Escape is limited to a context: the find bar.
    if (table[row].keys == "Escape") {
      EXPECT_EQ(binding.context, keymap::ContextExpr::atom("FindBar"));
    } else {
      EXPECT_FALSE(binding.context) << "row " << row + 1;
    }
  }
  // Letters are stored in lower case.
  EXPECT_EQ(defaults[2].key, keymap::BindingKey::character(U's'));
  // The table cannot show this, since describe writes both 's' and 'S' as a capital. The key at
  // index 2, Ctrl+S, is therefore checked directly.
  EXPECT_EQ(defaults[2].key.code_point(), U's');
}

}  // namespace
}  // namespace tessary::chrome::menu
