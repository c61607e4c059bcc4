#include "platform/linux/gtk_keyboard.h"

#include <vector>

#include "platform/linux/gtk_event_queue.h"
#include "platform/linux/gtk_key_translation.h"

namespace tessary::platform {

namespace {

// The fallbacks of a shortcut press: the same key without Shift, then, when
// the produced character is not ASCII, the key in the first ASCII layout.
std::array<std::optional<char32_t>, 2> shortcut_fallbacks(const GdkEventKey& event,
                                                          std::optional<char32_t> produced) {
  std::array<std::optional<char32_t>, 2> fallbacks{};
  GdkDisplay* display = event.window != nullptr ? gdk_window_get_display(event.window) : gdk_display_get_default();
  if (display == nullptr) return fallbacks;
  GdkKeymap* keymap = gdk_keymap_get_for_display(display);
  guint unshifted = 0;
  if (gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode,
                                          static_cast<GdkModifierType>(event.state & ~GDK_SHIFT_MASK), event.group,
                                          &unshifted, nullptr, nullptr, nullptr) != FALSE) {
    const std::optional<char32_t> character = keyval_character(unshifted);
    if (character != produced) fallbacks[0] = character;
  }
  if (produced && *produced >= 0x80) {
    GdkKeymapKey* keys = nullptr;
    guint* keyvals = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keycode(keymap, event.hardware_keycode, &keys, &keyvals, &count) != FALSE) {
      std::vector<KeymapEntry> entries;
      for (gint i = 0; i < count; ++i) entries.push_back({keys[i].group, keys[i].level, keyvals[i]});
      g_free(keys);
      g_free(keyvals);
      fallbacks[1] = first_ascii_base_character(entries);
    }
  }
  return fallbacks;
}

}  // namespace

GtkKeyboard::GtkKeyboard(GtkEventQueue& queue) : queue_(queue), input_method_(gtk_im_context_simple_new()) {
  // The program draws its own text; a composition in progress is not shown.
  gtk_im_context_set_use_preedit(input_method_, FALSE);
  g_signal_connect(input_method_, "commit", G_CALLBACK(on_commit), this);
}

GtkKeyboard::~GtkKeyboard() {
  g_signal_handlers_disconnect_by_data(input_method_, this);
  gtk_im_context_set_client_window(input_method_, nullptr);
  g_object_unref(input_method_);
}

void GtkKeyboard::set_client_window(GdkWindow* window) { gtk_im_context_set_client_window(input_method_, window); }

void GtkKeyboard::on_commit(GtkIMContext* /*context*/, const gchar* text, gpointer self) {
  static_cast<GtkKeyboard*>(self)->committed_ += text;
}

void GtkKeyboard::set_modifiers(const Modifiers& modifiers) {
  if (modifiers == modifiers_) return;
  modifiers_ = modifiers;
  queue_.events.emplace_back(ModifiersChanged{modifiers});
}

void GtkKeyboard::note_state(unsigned state) { set_modifiers(modifiers_from_state(state)); }

void GtkKeyboard::focus_changed(bool focused) {
  if (focused) {
    gtk_im_context_focus_in(input_method_);
  } else {
    gtk_im_context_focus_out(input_method_);
    // Keys released while another window has the focus never report back.
    held_.clear();
  }
}

void GtkKeyboard::handle_key(const GdkEventKey& event) {
  const bool pressed = event.type == GDK_KEY_PRESS;
  Modifiers modifiers = modifiers_from_state(event.state);
  if (event.is_modifier != 0 || is_modifier_keyval(event.keyval)) {
    set_modifiers(apply_own_modifier(modifiers, event.keyval, pressed));
    return;
  }
  set_modifiers(modifiers);

  KeyInput input;
  input.pressed = pressed;
  input.named = named_key_for_keyval(event.keyval);
  if (pressed) {
    input.repeat = !held_.insert(event.hardware_keycode).second;
  } else {
    held_.erase(event.hardware_keycode);
  }

  if (!is_shortcut(modifiers)) {
    committed_.clear();
    // The input method sees releases too: some sequences end on one.
    const bool taken = gtk_im_context_filter_keypress(input_method_, const_cast<GdkEventKey*>(&event)) != FALSE;
    if (taken) {
      // Part of a dead-key or Compose sequence, or the character it gave.
      input.named.reset();
      input.text = pressed ? committed_ : std::string();
    } else if (pressed && !input.named) {
      if (const auto character = keyval_character(event.keyval)) input.text = character_text(*character);
    }
    committed_.clear();
  } else if (pressed) {
    // A shortcut: the key's character is looked up, never typed, and a
    // dead key pressed before it no longer waits for a letter.
    gtk_im_context_reset(input_method_);
    if (!input.named) {
      const std::optional<char32_t> produced = keyval_character(event.keyval);
      if (produced) input.text = character_text(*produced);
      input.fallbacks = shortcut_fallbacks(event, produced);
    }
  }
  queue_.events.emplace_back(KeyboardInput{std::move(input)});
}

}  // namespace tessary::platform
