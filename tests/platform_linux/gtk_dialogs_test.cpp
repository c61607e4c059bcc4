// Message dialogs and the crash dialog on a real X server: their window
// titles, which button Enter and Escape answer, how answers map back, and
// the addresses handed to the desktop. Keys go straight to the dialog.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "gtk_test_support.h"
#include "i18n/ui_text.h"
#include "platform/linux/crash_reporter.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/gtk_window_system.h"
#include "support/temporary_folder.h"
#include "support/test_requirements.h"

namespace tessary::platform {
namespace {

using testing::gtk_ready;
using testing::titled;
using testing::send_key;
using testing::when_window_appears;

// The property getter returns a new copy of the text, which is freed here after it has been put
// into the result. A null text becomes an empty string.
std::string dialog_text(GtkWindow* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

// Sends the press and then the release, as a real key does. The dialog must already have its GDK
// window, so this is called once the dialog has appeared.
void press(GtkWindow* window, unsigned keyval) {
  send_key(gtk_widget_get_window(GTK_WIDGET(window)), keyval, 0, true);
  send_key(gtk_widget_get_window(GTK_WIDGET(window)), keyval, 0, false);
}

// Searches depth first and returns the first button whose label matches exactly, or null. The
// button still belongs to the dialog.
GtkButton* find_button(GtkWidget* widget, const std::string& label) {
  if (GTK_IS_BUTTON(widget)) {
    const gchar* text = gtk_button_get_label(GTK_BUTTON(widget));
    if (text != nullptr && label == text) return GTK_BUTTON(widget);
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkButton* found = nullptr;
  for (GList* item = children; item != nullptr && found == nullptr; item = item->next) {
    found = find_button(GTK_WIDGET(item->data), label);
  }
  // The list is a new one owned by the caller, but the widgets in it are not, so only the list is
  // freed.
  g_list_free(children);
  return found;
}

void click_button(GtkWindow* dialog, const std::string& label) {
  GtkButton* button = find_button(GTK_WIDGET(dialog), label);
  // A failed assertion returns from this helper alone, not from the test that called it.
  ASSERT_NE(button, nullptr) << label;
  gtk_button_clicked(button);
}

TEST(GtkDialogs, MessageAnswersMapBackToTheLabelsAndEscapeCancels) {
  TESSARY_REQUIRE_OR_SKIP(gtk_ready(), "the dialog tests need an X display");
  GtkWindowSystem system;
  auto window = system.create_window(titled("Dialog owner"));
  ASSERT_TRUE(window.has_value());
  // The parent window is supplied through a function, so the dialogs can ask for it when they need
  // it.
  GtkDialogs dialogs([&system] { return system.main_toplevel(); });

  const std::vector<std::string> labels{"Save", "Don’t Save", "Cancel"};
  struct Case {
    const char* what;
    DialogButtonsKind kind;
    bool parented;
    std::function<void(GtkWindow*)> answer;
    // A custom answer also carries the text of its label. Cancel and Ok are told by the kind
    // alone, and the expected label is then empty.
    DialogResultKind result;
    std::string label;
  };
  const std::vector<Case> cases{
      {"Enter answers the first label", DialogButtonsKind::YesNoCancelCustom, true,
       [](GtkWindow* d) { press(d, GDK_KEY_Return); }, DialogResultKind::Custom, "Save"},
      {"a button answers its own label", DialogButtonsKind::YesNoCancelCustom, true,
       [](GtkWindow* d) { click_button(d, "Don’t Save"); }, DialogResultKind::Custom, "Don’t Save"},
      {"Escape cancels", DialogButtonsKind::YesNoCancelCustom, true, [](GtkWindow* d) { press(d, GDK_KEY_Escape); },
       DialogResultKind::Cancel, ""},
      {"the close box cancels", DialogButtonsKind::YesNoCancelCustom, false,
       [](GtkWindow* d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT); }, DialogResultKind::Cancel,
       ""},
      {"one OK button answers Ok", DialogButtonsKind::Ok, true, [](GtkWindow* d) { press(d, GDK_KEY_Return); },
       DialogResultKind::Ok, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageDialogSpec spec{.title = "Unsaved Changes",
                           .description = "You have unsaved changes. Save before closing?",
                           .buttons = {c.kind, c.kind == DialogButtonsKind::Ok ? std::vector<std::string>{} : labels},
                           .parented = c.parented};
    GtkWindow* parent = nullptr;
    bool modal = false;
    std::string text;
    // Must be set up before the call to message, which returns only once the dialog has been
    // answered. The answer comes last in the callback, because the dialog may be gone after it and
    // its parent, modality and text could no longer be read.
    when_window_appears(spec.title, [&](GtkWindow* dialog) {
      parent = gtk_window_get_transient_for(dialog);
      modal = gtk_window_get_modal(dialog) != FALSE;
      text = dialog_text(dialog);
      c.answer(dialog);
    });
    const DialogResult result = dialogs.message(spec);
    EXPECT_EQ(result.kind, c.result);
    EXPECT_EQ(result.label, c.label);
    EXPECT_EQ(text, spec.description);
    EXPECT_EQ(parent, c.parented ? system.main_toplevel() : nullptr);
    // Modality is checked only with a parent; the case without one leaves it open.
    if (c.parented) {
      EXPECT_TRUE(modal);
    }
  }
}

TEST(GtkDialogs, SaveChooserStartsInTheFolderWithTheProposedName) {
  TESSARY_REQUIRE_OR_SKIP(gtk_ready(), "the dialog tests need an X display");
  const tessary::testing::TemporaryFolder folder;
  // There is no main window in this test, so the chooser is opened without a parent.
  GtkDialogs dialogs([] { return nullptr; });
  const FileDialogSpec spec{.title = "Save As",
                            .filters = {{"Markdown", {"md"}}},
                            .proposed_name = "untitled.md",
                            .folder = folder.path()};
  struct Seen {
    std::string name;
    bool confirms = false;
  } seen;
  // The same chooser is answered both ways: accepting must give a path, cancelling must give none.
  // What the dialog showed is checked for both.
  for (const gint answer : {GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL}) {
    when_window_appears(spec.title, [&seen, answer](GtkWindow* dialog) {
      // GTK returns a new string here, so it is copied into the record and then freed.
      gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
      seen.name = name != nullptr ? name : "";
      g_free(name);
      seen.confirms = gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog)) != FALSE;
      if (answer == GTK_RESPONSE_ACCEPT) {
        // As Enter does: the chooser checks the name before it answers.
        gtk_window_activate_default(dialog);
      } else {
        gtk_dialog_response(GTK_DIALOG(dialog), answer);
      }
    });
    const auto chosen = dialogs.save_file(spec);
    EXPECT_EQ(seen.name, "untitled.md");
    EXPECT_TRUE(seen.confirms);
    // Accepting gives the proposed name in the folder it started in.
    if (answer == GTK_RESPONSE_ACCEPT) {
      EXPECT_EQ(chosen, folder.path() / "untitled.md");
    } else {
      EXPECT_EQ(chosen, std::nullopt);
    }
  }
}

TEST(GtkDialogs, CrashDialogShowsTheCrashTextsUntilDismissed) {
  TESSARY_REQUIRE_OR_SKIP(gtk_ready(), "the crash dialog test needs an X display");
  const i18n::UiText& ui = i18n::ui_text();
  std::string text;
  when_window_appears(std::string(ui.crash_title), [&](GtkWindow* dialog) {
    text = dialog_text(dialog);
    press(dialog, GDK_KEY_Return);
  });
  // An argument vector needs writable characters, so the texts live in local strings that outlast
  // the call. The closing null is not counted, which leaves the count at 3.
  std::string program = "tessary";
  std::string argument(CRASH_DIALOG_ARGUMENT);
  std::string message = "panic: index out of range";
  char* argv[] = {program.data(), argument.data(), message.data(), nullptr};
  EXPECT_TRUE(is_crash_dialog_mode(3, argv));
  // Returns only after the dialog is dismissed, so the Enter key sent by the callback above is
  // what lets the test go on.
  EXPECT_EQ(run_crash_dialog(3, argv), 0);
  // The dialog's main text is the fixed message for the user, not the panic text passed as an
  // argument.
  EXPECT_EQ(text, ui.crash_message);
}

// Only https addresses and existing local files reach the desktop, each as
// one URI: every other scheme's handler could start a program, and a missing
// file is refused here rather than by whatever handler would get it.
TEST(GtkDialogs, OnlyHttpsAddressesAndExistingFilesAreHandedOn) {
  tessary::testing::TemporaryFolder folder;
  // The space and the quotes must be percent-encoded in a file URI, so the plain path and its URI
  // differ and both forms can be tested.
  const std::filesystem::path notes = folder / "my notes \"draft\".md";
  tessary::testing::write_text_file(notes, "text\n");
  // The conversion needs an absolute path and returns a new string, freed once it is copied.
  // Passing null as the host gives a URI for the local machine.
  gchar* escaped = g_filename_to_uri(notes.c_str(), nullptr, nullptr);
  const std::string notes_uri(escaped);
  g_free(escaped);
  struct Case {
    std::string target;
    // An empty optional means the target is refused.
    std::optional<std::string> uri;
  };
  // An accepted web address comes back unchanged, capitals, spaces and quotes included. A local
  // file gives the same URI whether named by path or by URI. A folder is refused although it
  // exists, and so is a file URI that names another host.
  const std::vector<Case> cases{
      {"https://example.org/help", "https://example.org/help"},
      {"HTTPS://example.org/a b?q=\"x\"&y='z'", "HTTPS://example.org/a b?q=\"x\"&y='z'"},
      {notes.string(), notes_uri},
      {notes_uri, notes_uri},
      {(folder / "missing.md").string(), std::nullopt},
      {"file://" + (folder / "missing.md").string(), std::nullopt},
      {"file://elsewhere.example.org/etc/passwd", std::nullopt},
      {folder.path().string(), std::nullopt},
      {"http://example.org/help", std::nullopt},
      {"mailto:help@example.org", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"ms-settings:privacy", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(launchable_uri(c.target), c.uri) << c.target;
}

}  // namespace
}  // namespace tessary::platform

namespace tessary::platform {
namespace {

// Collects the labels at any depth in tree order. The pointers are borrowed and hold only while
// the dialog exists.
void collect_labels(GtkWidget* widget, std::vector<GtkLabel*>& labels) {
  if (GTK_IS_LABEL(widget)) labels.push_back(GTK_LABEL(widget));
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* item = children; item != nullptr; item = item->next) collect_labels(GTK_WIDGET(item->data), labels);
  g_list_free(children);
}

// A text from outside (an update's release-notes address) is neither a
// format nor markup: the dialog shows it byte for byte.
TEST(GtkDialogs, TheDescriptionIsPlainTextNeverAFormatOrMarkup) {
  TESSARY_REQUIRE_OR_SKIP(testing::gtk_ready(), "the dialog tests need an X display");
  // Holds format directives and a tag, so reading it as a format or as markup would change what is
  // shown.
  const std::string description = "Tessary 9.0.0 is available.\n\nWhat's new: %s%n<b>x</b>";
  const MessageDialogSpec spec{.title = "Update Tessary",
                               .description = description,
                               .buttons = {DialogButtonsKind::YesNoCancelCustom, {"Update", "Later", "Skip"}}};
  // The dialog is built but not run, so no answer is needed and the test has to destroy it itself.
  GtkWidget* dialog = build_message_dialog(spec, nullptr);
  std::vector<GtkLabel*> labels;
  collect_labels(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog)), labels);
  bool found = false;
  for (GtkLabel* label : labels) {
    // This call returns the visible text, without tags, when a label uses markup. The exact
    // comparison therefore fails if the bold tag was interpreted.
    if (description == gtk_label_get_text(label)) {
      found = true;
      EXPECT_FALSE(gtk_label_get_use_markup(label));
      EXPECT_FALSE(gtk_label_get_use_underline(label));
    }
  }
  // Without this check the test would pass when no label matched, since the expectations in the
  // loop would never run.
  EXPECT_TRUE(found);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Update Tessary");
  gtk_widget_destroy(dialog);
}

// Two translations may give two buttons the same label: the answer is told
// by the button's position.
TEST(GtkDialogs, EqualLabelsAreToldApartByPosition) {
  TESSARY_REQUIRE_OR_SKIP(testing::gtk_ready(), "the dialog tests need an X display");
  GtkDialogs dialogs([] { return nullptr; });
  const MessageDialogSpec spec{.title = "Equal Labels",
                               .description = "Which one?",
                               .buttons = {DialogButtonsKind::YesNoCancelCustom, {"Same", "Later", "Same"}}};
  // The first and the third button share a label, so the label in the result could not tell which
  // was pressed.
  for (const std::size_t index : {0u, 2u}) {
    testing::when_window_appears(spec.title, [index](GtkWindow* dialog) {
      // Response numbers start at 1, one above the button's index: index 2 is sent as 3 and must
      // come back as 2. GTK's own responses are negative, so they cannot collide with these.
      gtk_dialog_response(GTK_DIALOG(dialog), static_cast<gint>(index) + 1);
    });
    const DialogResult result = dialogs.message(spec);
    EXPECT_EQ(result.kind, DialogResultKind::Custom);
    EXPECT_EQ(result.index, index);
  }
}

}  // namespace
}  // namespace tessary::platform
