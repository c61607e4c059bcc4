/*
 * Shows the crash dialog by running the program a second time. The crashing process spawns itself
 * with the dialog argument and blocks; the new process recognises that argument and shows the
 * dialog until it is dismissed.
 */
#include "platform/linux/crash_reporter.h"

#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "core/log.h"
#include "i18n/ui_text.h"
#include "platform/linux/gtk_window_system.h"

extern char** environ;

namespace tessary::platform {

namespace {

constexpr std::string_view LOG_TARGET = "tessary";
constexpr const char* SELF = "/proc/self/exe";

}  // namespace

void ProcessCrashReporter::show_crash_dialog(const std::string& message) {
  std::string program(SELF);
  // posix_spawn takes non-const, null-terminated strings, so the string_view is copied into one.
  std::string argument(CRASH_DIALOG_ARGUMENT);
  std::string text = message;
  char* arguments[] = {program.data(), argument.data(), text.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, SELF, nullptr, nullptr, arguments, environ) != 0) return;
  int status = 0;
  // Only a wait interrupted by a signal is repeated; any other failure ends the loop.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

bool is_crash_dialog_mode(int argc, char** argv) {
  return argc >= 2 && argv[1] != nullptr && std::string_view(argv[1]) == CRASH_DIALOG_ARGUMENT;
}

int run_crash_dialog(int argc, char** argv) {
  // The message goes to the log only; the dialog shows the texts from ui_text.
  if (argc >= 3 && argv[2] != nullptr) log::get(LOG_TARGET)->info("crash dialog for: {}", argv[2]);
  if (!init_gtk(argc, argv)) return 1;
  const i18n::UiText& text = i18n::ui_text();
  const std::string title(text.crash_title);
  const std::string body(text.crash_message);
  // Passed through "%s" so that a percent sign in the text is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                             body.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return 0;
}

}  // namespace tessary::platform
