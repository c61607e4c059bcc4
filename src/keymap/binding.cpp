/*
 * Finds the action bound to a key press and hands back a copy of it. A press is first built with
 * its fallback characters, then looked up under the same modifiers. The produced key is tried over
 * the whole list before any fallback, so its binding wins even over a later binding of a fallback.
 */
#include "keymap/binding.h"

namespace tessary::keymap {

namespace {

// The result points into `bindings`, so it lasts only as long as that list; both callers clone the
// action at once.
const KeyBinding* find_binding(std::span<const KeyBinding> bindings, const BindingKey& key, Modifiers modifiers,
                               const ActiveContexts& active) {
  // A binding whose context fails is passed over without ending the search, so an earlier binding
  // of the same key can still apply.
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) {
    if (it->key != key || it->modifiers() != modifiers) continue;
    if (it->context && !eval_context_expr(*it->context, active)) continue;
    return &*it;
  }
  return nullptr;
}

}  // namespace

KeyPress make_key_press(std::optional<BindingKey> produced, Modifiers modifiers,
                        std::optional<char32_t> unshifted, std::optional<char32_t> ascii_layout) {
  KeyPress press{produced, {}};
  if (!modifiers.commands()) return press;
  std::size_t count = 0;
  auto add = [&](char32_t character) {
    const BindingKey key = BindingKey::character(character);
    if (key == produced) return;
    for (std::size_t index = 0; index < count; ++index) {
      if (BindingKey::character(*press.fallbacks[index]) == key) return;
    }
    // Two slots are enough: `add` runs at most once for each of the two optional characters.
    press.fallbacks[count++] = character;
  };
  if (unshifted) add(*unshifted);
  // A named key needs no other layout; a key that produced no character
  // (a dead key, say) or one outside ASCII does.
  const bool produced_latin = produced && (produced->is_named() || produced->code_point() < 0x80);
  // For Ctrl+S on a Cyrillic layout, "ы" is produced and is also the unshifted character, so it is
  // dropped above and "s" takes the first slot. For Ctrl+Shift+8, "*" is ASCII, so only "8" is
  // added.
  if (ascii_layout && !produced_latin) add(*ascii_layout);
  return press;
}

std::optional<actions::Action> lookup_binding(std::span<const KeyBinding> bindings, const BindingKey& key,
                                              Modifiers modifiers, const ActiveContexts& active) {
  const KeyBinding* found = find_binding(bindings, key, modifiers, active);
  if (found == nullptr) return std::nullopt;
  return actions::action_clone(found->action);
}

std::optional<actions::Action> lookup_binding(std::span<const KeyBinding> bindings, const KeyPress& press,
                                              Modifiers modifiers, const ActiveContexts& active) {
  if (press.key) {
    if (const KeyBinding* found = find_binding(bindings, *press.key, modifiers, active)) {
      return actions::action_clone(found->action);
    }
  }
  if (!modifiers.commands()) return std::nullopt;
  for (const std::optional<char32_t>& fallback : press.fallbacks) {
    if (!fallback) continue;
    if (const KeyBinding* found = find_binding(bindings, BindingKey::character(*fallback), modifiers, active)) {
      return actions::action_clone(found->action);
    }
  }
  return std::nullopt;
}

}  // namespace tessary::keymap
