#pragma once
// Key bindings and the lookup that turns a key press into a command. The
// list holds the defaults first and the user's bindings after them; the
// lookup walks it from the end, so a later binding wins over an earlier one.

#include <array>
#include <optional>
#include <span>

#include "actions/action.h"
#include "keymap/context_expr.h"
#include "keymap/key.h"

namespace tessary::keymap {

// The modifier keys held: `primary` is Control, `secondary` the logo key.
struct Modifiers {
  bool primary = false;
  bool shift = false;
  bool alt = false;
  bool secondary = false;

  // Control, Alt or the logo key: a press with one of these types no text.
  constexpr bool commands() const { return primary || alt || secondary; }
  friend constexpr bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyBinding {
  actions::Action action;
  // None: the binding applies in every context.
  std::optional<ContextExpr> context = std::nullopt;
  bool primary = false;
  bool shift = false;
  bool alt = false;
  bool secondary = false;
  BindingKey key = BindingKey::character(0);

  constexpr Modifiers modifiers() const { return {primary, shift, alt, secondary}; }
};

// What the platform layer knows of one key press. `key` is the key the press
// produced (a character of its text or a named key), if any. The fallbacks
// are other characters of the same physical key, tried only when the
// produced key matched nothing and Control, Alt or the logo key is held:
// shortcuts are written with the key's unshifted, Latin character (Ctrl+
// Shift+8, Ctrl+S), while the layout produces "*" or "ы".
struct KeyPress {
  std::optional<BindingKey> key;
  std::array<std::optional<char32_t>, 2> fallbacks{};
};

// Builds a press by the fallback rules: none without Control, Alt or the logo
// key; then the key's character without Shift, then, only when the press
// produced no ASCII character and no named key, the key's character in the
// first layout whose base level is ASCII. A fallback equal to the produced
// key or to an earlier fallback is left out.
KeyPress make_key_press(std::optional<BindingKey> produced, Modifiers modifiers,
                        std::optional<char32_t> unshifted, std::optional<char32_t> ascii_layout);

// The action of the last binding whose four modifier flags equal `modifiers`,
// whose key equals `key` and whose context is absent or holds over `active`;
// none when no binding matches. Allocates only for the copy of the action.
std::optional<actions::Action> lookup_binding(std::span<const KeyBinding> bindings, const BindingKey& key,
                                              Modifiers modifiers, const ActiveContexts& active);

// The produced key first; then, when nothing matched and Control, Alt or the
// logo key is held, each fallback in order. The produced key always goes
// first, so a binding of the character the layout produced wins.
std::optional<actions::Action> lookup_binding(std::span<const KeyBinding> bindings, const KeyPress& press,
                                              Modifiers modifiers, const ActiveContexts& active);

}  // namespace tessary::keymap
