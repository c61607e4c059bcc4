/*
 * Builds the default key bindings by walking the menu tables and then adding a fixed set by hand.
 * A chord changed in the tables changes its binding here without an edit. The fixed set serves
 * mostly keys that have no place in a menu, and also commands such as full screen whose menu item
 * carries no accelerator.
 */
#include "chrome/menu/default_bindings.h"

#include "chrome/menu/menu_tables.h"

namespace tessary::chrome::menu {

namespace {

using actions::ActionKind;
using keymap::BindingKey;
using keymap::KeyBinding;
using keymap::NamedKey;

// Sets shift alone; the other modifiers and the context keep their defaults.
KeyBinding fixed(ActionKind action, NamedKey key, bool shift = false) {
  return KeyBinding{.action = action, .shift = shift, .key = BindingKey::named(key)};
}

}  // namespace

void collect_menu_bindings(const std::vector<MenuEntry>& entries, std::vector<KeyBinding>& out) {
  for (const MenuEntry& entry : entries) {
    if (const auto* item = std::get_if<MenuEntry::Item>(&entry.value)) {
      if (!item->accelerator) continue;
      const KeyChord& chord = *item->accelerator;
      // The values are given by position, so two swapped modifier flags would still compile. The
      // action is cloned because the shared table keeps its own.
      out.push_back(KeyBinding{actions::action_clone(item->action), std::nullopt, chord.primary, chord.shift,
                               chord.alt, chord.secondary, chord.key});
    } else if (const auto* submenu = std::get_if<MenuEntry::Submenu>(&entry.value)) {
      collect_menu_bindings(submenu->entries, out);
    }
  }
}

std::vector<KeyBinding> default_key_bindings() {
  std::vector<KeyBinding> bindings;
  // Room only, not a limit: the tables give 28 bindings and the fixed set 29, so 57 fit without
  // regrowth.
  bindings.reserve(64);
  for (const TopLevelMenu& menu : menu_bar_items()) collect_menu_bindings(menu.entries, bindings);

  constexpr bool SHIFT = true;
  bindings.push_back(fixed(ActionKind::Backspace, NamedKey::Backspace));
  bindings.push_back(fixed(ActionKind::DeleteForward, NamedKey::Delete));
  bindings.push_back(fixed(ActionKind::MoveLeft, NamedKey::ArrowLeft));
  bindings.push_back(fixed(ActionKind::MoveRight, NamedKey::ArrowRight));
  bindings.push_back(fixed(ActionKind::MoveUp, NamedKey::ArrowUp));
  bindings.push_back(fixed(ActionKind::MoveDown, NamedKey::ArrowDown));
  bindings.push_back(fixed(ActionKind::MoveHome, NamedKey::Home));
  bindings.push_back(fixed(ActionKind::MoveEnd, NamedKey::End));
  // Each selecting key is the moving key with shift added; a new movement needs its partner here
  // too.
  bindings.push_back(fixed(ActionKind::SelectLeft, NamedKey::ArrowLeft, SHIFT));
  bindings.push_back(fixed(ActionKind::SelectRight, NamedKey::ArrowRight, SHIFT));
  bindings.push_back(fixed(ActionKind::SelectUp, NamedKey::ArrowUp, SHIFT));
  bindings.push_back(fixed(ActionKind::SelectDown, NamedKey::ArrowDown, SHIFT));
  bindings.push_back(fixed(ActionKind::SelectHome, NamedKey::Home, SHIFT));
  bindings.push_back(fixed(ActionKind::SelectEnd, NamedKey::End, SHIFT));
  bindings.push_back(fixed(ActionKind::MovePageUp, NamedKey::PageUp));
  bindings.push_back(fixed(ActionKind::MovePageDown, NamedKey::PageDown));
  bindings.push_back(fixed(ActionKind::SelectPageUp, NamedKey::PageUp, SHIFT));
  bindings.push_back(fixed(ActionKind::SelectPageDown, NamedKey::PageDown, SHIFT));
  // Enter with the primary modifier is not listed here, as it comes from the Format menu's scene
  // break.
  bindings.push_back(fixed(ActionKind::InsertNewline, NamedKey::Enter));
  bindings.push_back(fixed(ActionKind::InsertHardBreak, NamedKey::Enter, SHIFT));
  bindings.push_back(fixed(ActionKind::InsertTab, NamedKey::Tab));
  bindings.push_back(fixed(ActionKind::Outdent, NamedKey::Tab, SHIFT));
  bindings.push_back(KeyBinding{.action = ActionKind::Find, .primary = true, .key = BindingKey::character(U'f')});
  KeyBinding dismiss = fixed(ActionKind::DismissFind, NamedKey::Escape);
  // The one binding with a context: outside the find bar this list gives Escape no meaning.
  dismiss.context = keymap::ContextExpr::atom("FindBar");
  bindings.push_back(std::move(dismiss));
  bindings.push_back(fixed(ActionKind::ToggleFullscreen, NamedKey::F11));
  bindings.push_back(fixed(ActionKind::FindNext, NamedKey::F3));
  bindings.push_back(fixed(ActionKind::FindPrevious, NamedKey::F3, SHIFT));
  // The View menu's item has the same chord and action, so a change of this shortcut has to be
  // made in both places.
  bindings.push_back(KeyBinding{
      .action = ActionKind::ToggleEditingMode, .primary = true, .shift = true, .key = BindingKey::character(U'm')});
  // accelerator_for does not accept a backslash, so this chord stands here and not on the View
  // menu's item.
  bindings.push_back(
      KeyBinding{.action = ActionKind::ToggleSidebar, .primary = true, .key = BindingKey::character(U'\\')});
  return bindings;
}

}  // namespace tessary::chrome::menu
