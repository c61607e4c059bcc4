#pragma once
// The main window's keyboard: key events of the toplevel turned into
// ModifiersChanged and KeyboardInput records. Text goes through a simple
// input method, so dead keys and Compose sequences give their character.

#include <gtk/gtk.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/shell/window_events.h"

namespace tessary::platform {

struct GtkEventQueue;

class GtkKeyboard {
 public:
  explicit GtkKeyboard(GtkEventQueue& queue);
  ~GtkKeyboard();
  GtkKeyboard(const GtkKeyboard&) = delete;
  GtkKeyboard& operator=(const GtkKeyboard&) = delete;

  // The input method needs the toplevel's window for its keymap.
  void set_client_window(GdkWindow* window);
  void handle_key(const GdkEventKey& event);
  // Button events carry the modifier state too.
  void note_state(unsigned state);
  void focus_changed(bool focused);

 private:
  static void on_commit(GtkIMContext* context, const gchar* text, gpointer self);
  void set_modifiers(const Modifiers& modifiers);

  GtkEventQueue& queue_;
  GtkIMContext* input_method_ = nullptr;
  std::string committed_;
  Modifiers modifiers_;
  // Hardware keys held down, to tell auto-repeated presses.
  std::set<std::uint16_t> held_;
};

}  // namespace tessary::platform
