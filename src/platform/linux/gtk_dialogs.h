#pragma once
// Native dialogs on GTK: file choosers and message dialogs with the
// program's own button labels. Each runs a nested loop of the main context
// until answered; the main window's handlers only queue meanwhile.

#include <gtk/gtk.h>

#include <functional>

#include "platform/shell/dialogs.h"

namespace tessary::platform {

class GtkDialogs final : public Dialogs {
 public:
  // `main_window` gives the main window's toplevel, or null while there is
  // none (the window system's main_toplevel).
  explicit GtkDialogs(std::function<GtkWindow*()> main_window);

  std::optional<std::filesystem::path> open_file(const FileDialogSpec& spec) override;
  std::optional<std::filesystem::path> save_file(const FileDialogSpec& spec) override;
  std::optional<std::filesystem::path> pick_folder(const FileDialogSpec& spec) override;
  DialogResult message(const MessageDialogSpec& spec) override;
  void open_url(const std::string& target) override;

 private:
  std::optional<std::filesystem::path> choose(GtkFileChooserAction action, const FileDialogSpec& spec);

  std::function<GtkWindow*()> main_window_;
};

// The message dialog for a spec, not yet shown: the description as plain
// text, the custom buttons answering 1, 2, 3 ... in the labels' order (OK
// otherwise), the first one the default. The caller destroys it.
GtkWidget* build_message_dialog(const MessageDialogSpec& spec, GtkWindow* parent);

// The URI handed to the desktop for a target, as one argument and never
// through a shell: an https URL as it is; an existing local file (a path or a
// file URI) as a file URI; nothing for anything else. Any other scheme's
// handler (http, mailto, custom schemes) could start an arbitrary program or
// leak the address unencrypted, so none is opened.
std::optional<std::string> launchable_uri(const std::string& target);

}  // namespace tessary::platform
