/*
 * Tests how a key press is matched to an action. The binding lists are the default ones with user
 * bindings appended, and lookup_binding picks the last entry whose key, modifiers and context fit.
 * It is called with a plain key or with a KeyPress, which make_key_press fills with the produced
 * key and up to two fallback characters. The fallbacks let a shortcut work when Shift or a
 * non-Latin layout changes the character.
 */
#include <gtest/gtest.h>

#include <vector>

#include "chrome/menu/default_bindings.h"
#include "keymap/binding.h"
#include "keymap/user_bindings.h"

namespace tessary::keymap {
namespace {

using actions::Action;
using actions::ActionKind;

const Modifiers NONE{};
const Modifiers SHIFT{.shift = true};
const Modifiers CTRL{.primary = true};
const Modifiers CTRL_SHIFT{.primary = true, .shift = true};
const Modifiers ALT{.alt = true};
const ActiveContexts EDITOR{"Editor"};

// The key string must be valid, since the parsed value is read right after the check. The binding
// has no context, so it applies whatever is active.
KeyBinding user_binding(std::string_view keys, ActionKind action) {
  std::optional<ParsedKeyString> parsed = parse_key_string(keys);
  EXPECT_TRUE(parsed) << keys;
  const Modifiers m = parsed->modifiers;
  // The four modifiers are passed by position as plain booleans, so swapping two of them would
  // still compile.
  return KeyBinding{Action(action), std::nullopt, m.primary, m.shift, m.alt, m.secondary, parsed->key};
}

// User bindings go after the defaults because a later entry wins over an earlier one.
std::vector<KeyBinding> with_defaults(std::vector<KeyBinding> user = {}) {
  std::vector<KeyBinding> all = chrome::menu::default_key_bindings();
  for (KeyBinding& binding : user) all.push_back(std::move(binding));
  return all;
}

// Drops the payload and keeps "no binding" apart from an action's kind.
std::optional<ActionKind> kind_of(const std::optional<Action>& action) {
  if (!action) return std::nullopt;
  return action->kind;
}

BindingKey chr(char32_t c) { return BindingKey::character(c); }
BindingKey named(NamedKey key) { return BindingKey::named(key); }

TEST(Lookup, DefaultsByExactModifiersKindAndContext) {
  const std::vector<KeyBinding> bindings = with_defaults();
  const ActiveContexts find_bar{"Editor", "FindBar"};
  // Modifiers must match exactly: adding Alt or the secondary modifier to Ctrl+S finds nothing.
  // The case of the letter does not matter, so only Shift separates Save from SaveAs.
  const struct {
    Modifiers modifiers;
    BindingKey key;
    // A reference, so the context sets must outlive the table; they do, as globals or locals
    // declared above it.
    const ActiveContexts& active;
    std::optional<ActionKind> action;
  } cases[] = {
      {CTRL, chr(U's'), EDITOR, ActionKind::Save},
      {CTRL, chr(U'S'), EDITOR, ActionKind::Save},
      {CTRL_SHIFT, chr(U'S'), EDITOR, ActionKind::SaveAs},
      {NONE, chr(U's'), EDITOR, std::nullopt},
      {Modifiers{.primary = true, .alt = true}, chr(U's'), EDITOR, std::nullopt},
      {Modifiers{.primary = true, .secondary = true}, chr(U's'), EDITOR, std::nullopt},
      {CTRL, named(NamedKey::Enter), EDITOR, ActionKind::InsertSceneBreak},
      {NONE, named(NamedKey::Enter), EDITOR, ActionKind::InsertNewline},
      {SHIFT, named(NamedKey::Enter), EDITOR, ActionKind::InsertHardBreak},
      {SHIFT, named(NamedKey::F3), EDITOR, ActionKind::FindPrevious},
      {CTRL, chr(U'\\'), EDITOR, ActionKind::ToggleSidebar},
      // Escape dismisses the find bar only while it is open.
      {NONE, named(NamedKey::Escape), EDITOR, std::nullopt},
      {NONE, named(NamedKey::Escape), find_bar, ActionKind::DismissFind},
      // A control character with the number of a named key is another key.
      {NONE, chr(2), EDITOR, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kind_of(lookup_binding(bindings, c.key, c.modifiers, c.active)), c.action)
        << static_cast<std::uint32_t>(c.key.code_point());
  }
}

TEST(Lookup, CopiesTheActionWithItsPayload) {
  // The binding list is a temporary that is gone after this statement, so the result has to be an
  // action of its own and not refer into the list.
  std::optional<Action> action = lookup_binding(with_defaults(), chr(U'2'), CTRL, EDITOR);
  ASSERT_TRUE(action);
  // Comparing kinds would not notice a wrong heading level, so the whole action is compared.
  EXPECT_TRUE(actions::action_eq(*action, Action::toggle_heading(2)));
}

TEST(Lookup, UserBindingsWinAndTheLastOneMost) {
  // Three bindings compete for Ctrl+S: the default Save, then Undo, then Redo. The last one wins.
  const std::vector<KeyBinding> bindings =
      with_defaults({user_binding("primary+s", ActionKind::Undo), user_binding("primary+s", ActionKind::Redo)});
  EXPECT_EQ(kind_of(lookup_binding(bindings, chr(U's'), CTRL, EDITOR)), ActionKind::Redo);
}

// The layouts' fallbacks: a shortcut is written with the key's unshifted
// Latin character, while the layout produces another one.
TEST(Lookup, ShortcutsMatchThroughTheKeysOtherCharacters) {
  const std::vector<KeyBinding> defaults = with_defaults();
  const std::vector<KeyBinding> star = with_defaults({user_binding("primary+shift+*", ActionKind::Find)});
  const std::vector<KeyBinding> shift_k = with_defaults({user_binding("shift+k", ActionKind::Undo)});
  // make_key_press takes the produced key, the modifiers, the key's unshifted character and its
  // character on a Latin layout. For Ctrl+Shift+Ы the produced Ы and the unshifted ы match
  // nothing, then S, folded to s, finds SaveAs. Fallbacks replace only the character, so Alt+ы
  // tries Alt+S, which has no default.
  const struct {
    const char* what;
    const std::vector<KeyBinding>& bindings;
    Modifiers modifiers;
    KeyPress press;
    std::optional<ActionKind> action;
  } cases[] = {
      // US layout: Ctrl+Shift+8, 7, . and - produce *, &, > and _.
      {"ctrl+shift+8", defaults, CTRL_SHIFT, make_key_press(chr(U'*'), CTRL_SHIFT, U'8', std::nullopt),
       ActionKind::ToggleUnorderedList},
      {"ctrl+shift+7", defaults, CTRL_SHIFT, make_key_press(chr(U'&'), CTRL_SHIFT, U'7', std::nullopt),
       ActionKind::ToggleOrderedList},
      {"ctrl+shift+.", defaults, CTRL_SHIFT, make_key_press(chr(U'>'), CTRL_SHIFT, U'.', std::nullopt),
       ActionKind::ToggleBlockquote},
      {"ctrl+shift+-", defaults, CTRL_SHIFT, make_key_press(chr(U'_'), CTRL_SHIFT, U'-', std::nullopt),
       ActionKind::InsertHorizontalRule},
      // Russian layout: Ctrl+S produces ы; the key's Latin character is s.
      {"ctrl+ы", defaults, CTRL, make_key_press(chr(U'ы'), CTRL, U'ы', U's'), ActionKind::Save},
      {"ctrl+shift+Ы", defaults, CTRL_SHIFT, make_key_press(chr(U'Ы'), CTRL_SHIFT, U'ы', U'S'),
       ActionKind::SaveAs},
      // Greek layout, Ctrl+Shift+8: the produced * and the unshifted 8.
      {"greek ctrl+shift+8", defaults, CTRL_SHIFT, make_key_press(chr(U'*'), CTRL_SHIFT, U'8', U'8'),
       ActionKind::ToggleUnorderedList},
      // A binding of the produced character comes first.
      {"user *", star, CTRL_SHIFT, make_key_press(chr(U'*'), CTRL_SHIFT, U'8', std::nullopt), ActionKind::Find},
      // No fallback for a press without Control, Alt or the logo key: Shift+Л
      // is typed, not taken for Shift+K.
      {"shift+Л", shift_k, SHIFT, make_key_press(chr(U'Л'), SHIFT, U'л', U'K'), std::nullopt},
      {"shift+Л, fallbacks given anyway", shift_k, SHIFT, KeyPress{chr(U'Л'), {U'k', U'K'}}, std::nullopt},
      {"shift+k", shift_k, SHIFT, make_key_press(chr(U'K'), SHIFT, U'k', std::nullopt), ActionKind::Undo},
      // A press that produced no key can still match through its fallbacks.
      {"ctrl+dead key", defaults, CTRL, make_key_press(std::nullopt, CTRL, std::nullopt, U'z'), ActionKind::Undo},
      // An ASCII character produced: the other layout is not consulted.
      {"ctrl+;", defaults, CTRL, make_key_press(chr(U';'), CTRL, U';', U'z'), std::nullopt},
      {"alt+ы", defaults, ALT, make_key_press(chr(U'ы'), ALT, U'ы', U's'), std::nullopt},
  };
  for (const auto& c : cases) {
    // This call takes the whole KeyPress. One row hands it fallbacks with Shift alone, so the
    // lookup itself must ignore them too, not just make_key_press.
    EXPECT_EQ(kind_of(lookup_binding(c.bindings, c.press, c.modifiers, EDITOR)), c.action) << c.what;
  }
}

// The two slots hold the unshifted character first and the Latin one second, and lookup tries them
// in that order. A candidate equal to the produced key after folding, or to one already kept, is
// dropped: ß with s and s keeps a single s. A named key gets no fallback even if a Latin character
// is given.
TEST(Lookup, KeyPressKeepsOnlyUsefulFallbacksInOrder) {
  const struct {
    const char* what;
    KeyPress press;
    // An empty initialiser leaves both slots without a value.
    std::array<std::optional<char32_t>, 2> fallbacks;
  } cases[] = {
      {"no command modifier", make_key_press(chr(U'*'), SHIFT, U'8', U'8'), {}},
      {"unshifted only for ASCII", make_key_press(chr(U'*'), CTRL_SHIFT, U'8', U'8'), {U'8', std::nullopt}},
      {"both for another script", make_key_press(chr(U'Ж'), CTRL_SHIFT, U'ж', U':'), {U'ж', U':'}},
      {"same as produced", make_key_press(chr(U's'), CTRL, U's', std::nullopt), {}},
      {"same after folding", make_key_press(chr(U'S'), CTRL_SHIFT, U's', std::nullopt), {}},
      {"repeated", make_key_press(chr(U'ß'), ALT, U's', U's'), {U's', std::nullopt}},
      {"named key", make_key_press(named(NamedKey::Enter), CTRL, std::nullopt, U'x'), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.press.fallbacks, c.fallbacks) << c.what;
}

}  // namespace
}  // namespace tessary::keymap
