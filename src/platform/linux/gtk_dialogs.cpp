#include "platform/linux/gtk_dialogs.h"

#include <string_view>
#include <system_error>

#include "core/log.h"

namespace tessary::platform {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::platform::dialogs";

// The file URI of an existing regular file (an absolute path, links
// followed); nothing for anything else.
std::optional<std::string> existing_file_uri(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  if (error || !std::filesystem::is_regular_file(absolute, error) || error) return std::nullopt;
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
  if (uri == nullptr) return std::nullopt;
  std::string result(uri);
  g_free(uri);
  return result;
}

GtkMessageType message_type(DialogLevel level) {
  switch (level) {
    case DialogLevel::Warning:
      return GTK_MESSAGE_WARNING;
    case DialogLevel::Error:
      return GTK_MESSAGE_ERROR;
    case DialogLevel::Information:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// Response ids of the custom buttons: 1 for the first label, 2, 3 ...
constexpr gint FIRST_CUSTOM_RESPONSE = 1;

// The dialog's window is gone from the screen once the X server has seen its
// unmap: the renderer's next frame, sent on a connection of its own, then
// paints the uncovered part of the main window instead of being clipped by
// a dialog that is still there.
void wait_until_dialog_gone() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
}

}  // namespace

GtkDialogs::GtkDialogs(std::function<GtkWindow*()> main_window) : main_window_(std::move(main_window)) {}

std::optional<std::filesystem::path> GtkDialogs::choose(GtkFileChooserAction action, const FileDialogSpec& spec) {
  GtkWindow* parent = main_window_ ? main_window_() : nullptr;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(spec.title.c_str(), parent, action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), parent != nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  for (const FileFilter& filter : spec.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.label.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
    }
    // The chooser takes the floating reference.
    gtk_file_chooser_add_filter(files, gtk_filter);
  }
  if (spec.folder) gtk_file_chooser_set_current_folder(files, spec.folder->c_str());
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    if (spec.proposed_name) gtk_file_chooser_set_current_name(files, spec.proposed_name->c_str());
    gtk_file_chooser_set_do_overwrite_confirmation(files, spec.confirm_overwrite ? TRUE : FALSE);
  }
  std::optional<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(files); name != nullptr) {
      chosen = std::filesystem::path(name);
      g_free(name);
    }
  }
  g_object_unref(chooser);
  wait_until_dialog_gone();
  return chosen;
}

std::optional<std::filesystem::path> GtkDialogs::open_file(const FileDialogSpec& spec) {
  return choose(GTK_FILE_CHOOSER_ACTION_OPEN, spec);
}

std::optional<std::filesystem::path> GtkDialogs::save_file(const FileDialogSpec& spec) {
  return choose(GTK_FILE_CHOOSER_ACTION_SAVE, spec);
}

std::optional<std::filesystem::path> GtkDialogs::pick_folder(const FileDialogSpec& spec) {
  return choose(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, spec);
}

GtkWidget* build_message_dialog(const MessageDialogSpec& spec, GtkWindow* parent) {
  // The description is an argument of "%s", never the format itself, and the
  // dialog's label takes it as plain text, not markup: a text from outside
  // (an update's release-notes address) shows exactly as it is.
  GtkWidget* dialog = gtk_message_dialog_new(parent, parent != nullptr ? GTK_DIALOG_MODAL : GtkDialogFlags{},
                                             message_type(spec.level), GTK_BUTTONS_NONE, "%s",
                                             spec.description.c_str());
  // Found by its title; the text is the description.
  gtk_window_set_title(GTK_WINDOW(dialog), spec.title.c_str());

  const bool custom = spec.buttons.kind != DialogButtonsKind::Ok && !spec.buttons.labels.empty();
  GtkWidget* default_button = nullptr;
  if (custom) {
    gint response = FIRST_CUSTOM_RESPONSE;
    const std::size_t default_index = spec.default_button < spec.buttons.labels.size() ? spec.default_button : 0;
    for (const std::string& label : spec.buttons.labels) {
      // A plain label: an underscore in a translation is no mnemonic.
      GtkWidget* button = gtk_button_new_with_label(label.c_str());
      gtk_widget_set_can_default(button, TRUE);
      gtk_widget_show(button);
      gtk_dialog_add_action_widget(GTK_DIALOG(dialog), button, response);
      if (static_cast<std::size_t>(response - FIRST_CUSTOM_RESPONSE) == default_index) default_button = button;
      ++response;
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), FIRST_CUSTOM_RESPONSE + static_cast<gint>(default_index));
  } else {
    default_button = gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }
  // Enter answers the default button, whatever GTK focused first.
  gtk_widget_grab_focus(default_button);
  return dialog;
}

DialogResult GtkDialogs::message(const MessageDialogSpec& spec) {
  // What the writer was told, for a report that comes with the log.
  log::get(LOG_TARGET)->info("message dialog \"{}\": {}", spec.title, spec.description);
  GtkWindow* parent = spec.parented && main_window_ ? main_window_() : nullptr;
  GtkWidget* dialog = build_message_dialog(spec, parent);
  const bool custom = spec.buttons.kind != DialogButtonsKind::Ok && !spec.buttons.labels.empty();

  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  wait_until_dialog_gone();

  // Escape and the close box give a delete response: Cancel.
  DialogResult result;
  if (custom && response >= FIRST_CUSTOM_RESPONSE &&
      static_cast<std::size_t>(response - FIRST_CUSTOM_RESPONSE) < spec.buttons.labels.size()) {
    result.kind = DialogResultKind::Custom;
    result.index = static_cast<std::size_t>(response - FIRST_CUSTOM_RESPONSE);
    result.label = spec.buttons.labels[result.index];
  } else if (!custom && response == GTK_RESPONSE_OK) {
    result.kind = DialogResultKind::Ok;
  }
  return result;
}

std::optional<std::string> launchable_uri(const std::string& target) {
  if (target.empty()) return std::nullopt;
  gchar* scheme = g_uri_parse_scheme(target.c_str());
  std::filesystem::path file;
  if (scheme == nullptr) {
    file = target;
  } else {
    gchar* lower = g_ascii_strdown(scheme, -1);
    const std::string_view name(lower);
    const bool web = name == "https";
    const bool local = name == "file";
    g_free(lower);
    g_free(scheme);
    if (web) return target;
    if (!local) return std::nullopt;
    // Local files only: a file URI naming another host is refused here.
    gchar* host = nullptr;
    gchar* name_of_file = g_filename_from_uri(target.c_str(), &host, nullptr);
    const bool this_machine = host == nullptr || std::string_view(host) == "localhost";
    g_free(host);
    if (name_of_file == nullptr) return std::nullopt;
    file = name_of_file;
    g_free(name_of_file);
    if (!this_machine) return std::nullopt;
  }
  return existing_file_uri(file);
}

void GtkDialogs::open_url(const std::string& target) {
  const std::optional<std::string> uri = launchable_uri(target);
  if (!uri) {
    log::get(LOG_TARGET)->warn("not opened: \"{}\" is neither an https address nor an existing file", target);
    return;
  }
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri->c_str(), nullptr, &error) == FALSE) {
    log::get(LOG_TARGET)->warn("opening {} failed: {}", *uri, error != nullptr ? error->message : "unknown error");
  }
  if (error != nullptr) g_error_free(error);
}

}  // namespace tessary::platform
