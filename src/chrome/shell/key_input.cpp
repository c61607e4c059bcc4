/*
 * Offers a key press to the bindings first and types its text only when none matches in the active
 * contexts. A matched press runs through dispatch_action; unmatched text goes straight to the rich
 * or the raw editor, one character at a time. The held modifiers are read from app.modifiers,
 * which must be up to date before the press arrives.
 */
#include "chrome/shell/key_input.h"

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/event_loop.h"
#include "core/utf8.h"
#include "keymap/binding.h"
#include "neuro/pause_context.h"

namespace tessary::chrome::shell {

namespace {

// Covers the C0 controls, DEL and the C1 range, so a carriage return or tab in a key's text is
// never typed; U+00A0, the first code point past the range, is.
bool is_control_character(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

keymap::Modifiers binding_modifiers(const platform::Modifiers& m) {
  return keymap::Modifiers{.primary = m.control, .shift = m.shift, .alt = m.alt, .secondary = m.super};
}

keymap::KeyPress key_press_of(const platform::KeyInput& key, keymap::Modifiers modifiers) {
  std::optional<keymap::BindingKey> produced;
  if (key.named) {
    // The cast carries the number over as it is, so the platform's named keys and the keymap's
    // must keep the same values.
    produced = keymap::BindingKey::named(static_cast<keymap::NamedKey>(*key.named));
  } else {
    produced = keymap::key_for_text(key.text);
  }
  return keymap::make_key_press(produced, modifiers, key.fallbacks[0], key.fallbacks[1]);
}

void type_text(App& app, const std::string& text) {
  if (!app.editor) return;
  bool typed = false;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded decoded = utf8::next(text, at);
    at += decoded.length;
    const char32_t c = decoded.code_point;
    if (!decoded.valid || is_control_character(c)) continue;
    if (editor::WysiwygEditor* rich = app.editor->rich()) {
      rich->type_char(c);
    } else if (editor::RawEditor* raw = app.editor->raw()) {
      raw->insert_char(c);
    }
    typed = true;
  }
  // One press is recorded once however many characters it brought, and not at all when each was
  // invalid or a control character.
  if (typed) record_keystroke(app);
}

}  // namespace

void handle_key_press(App& app, EventLoop& loop, const platform::KeyInput& key) {
  const keymap::Modifiers modifiers = binding_modifiers(app.modifiers);
  const keymap::KeyPress press = key_press_of(key, modifiers);
  if (std::optional<actions::Action> action =
          keymap::lookup_binding(app.bindings, press, modifiers, app.active_contexts)) {
    const actions::ActionKind kind = action->kind;
    const bool changed = dispatch_action(app, *action, loop);
    // A newline or tab inserted by a binding never passes through type_text, so its keystroke is
    // reported here, with the text and caret as they are after the edit.
    if (changed && app.editor &&
        (kind == actions::ActionKind::InsertNewline || kind == actions::ActionKind::InsertTab)) {
      const Rope text = app.editor->text();
      neuro::on_keystroke(app.neuro, app.now(), neuro::TextBeforeCaret(text, app.editor->selection().head));
    }
    // A bound press ends here even when its action changed nothing; otherwise its character could
    // be typed as well.
    return;
  }
  // Control, Alt and the logo key make shortcuts, never text; AltGr is not
  // among them, so its characters type.
  if (app.modifiers.control || app.modifiers.alt || app.modifiers.super) return;
  if (key.text.empty()) return;
  type_text(app, key.text);
}

}  // namespace tessary::chrome::shell
