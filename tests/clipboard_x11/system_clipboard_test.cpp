// The system clipboard against other X clients: xclip reads what the program
// offers and offers text the program reads; an owner that never answers
// gives no text instead of a hang. Without an X display or xclip the tests
// skip, or fail when the test command requires them.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "editor/rich/wysiwyg_editor.h"
#include "platform/linux/gtk_clipboard.h"
#include "support/random_document.h"
#include "support/test_requirements.h"
#include "support/document_parts.h"

// Xlib last: its macros (None, Status, ...) would otherwise clash.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

namespace tessary::platform {
namespace {

using namespace std::chrono_literals;

gboolean end_wait(gpointer data) {
  *static_cast<bool*>(data) = true;
  return G_SOURCE_REMOVE;
}

struct ClientRun {
  bool done = false;
  bool ok = false;
  std::string output;
};

void client_finished(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<ClientRun*>(data);
  GBytes* output = nullptr;
  GError* error = nullptr;
  run->ok = g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &output, nullptr, &error) &&
            g_subprocess_get_if_exited(G_SUBPROCESS(source)) && g_subprocess_get_exit_status(G_SUBPROCESS(source)) == 0;
  if (output != nullptr) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(output, &size));
    run->output.assign(bytes == nullptr ? "" : bytes, size);
    g_bytes_unref(output);
  }
  if (error != nullptr) g_error_free(error);
  run->done = true;
}

// Reports changes of the CLIPBOARD selection's owner, on a connection of its
// own. The offering xclip takes the selection just before it forks and its
// parent exits; the request reaches the server only when the child next
// talks to it. So "xclip has exited" does not yet mean "xclip owns the
// clipboard": the tests wait for the server to say so.
class OwnerChanges {
 public:
  OwnerChanges() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    int error_base = 0;
    if (!XFixesQueryExtension(display_, &event_base_, &error_base)) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XFixesSelectSelectionInput(display_, window_, XInternAtom(display_, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask);
    XSync(display_, False);
    watching_ = true;
  }
  ~OwnerChanges() {
    if (display_ == nullptr) return;
    if (window_ != 0) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  OwnerChanges(const OwnerChanges&) = delete;
  OwnerChanges& operator=(const OwnerChanges&) = delete;

  // Waits (at most 20 s) until some client has taken the selection since
  // the watch began.
  bool wait_for_new_owner() {
    if (!watching_) return false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (true) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == event_base_ + XFixesSelectionNotify &&
            reinterpret_cast<XFixesSelectionNotifyEvent*>(&event)->owner != 0) {
          return true;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      if (poll(&connection, 1, static_cast<int>(left.count())) < 0) return false;
    }
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  int event_base_ = 0;
  bool watching_ = false;
};

// Runs xclip on the CLIPBOARD selection with fixed arguments (no shell):
// with input it offers that text, without it prints the clipboard's text.
// The main loop keeps running meanwhile, so that this program can answer
// xclip's request for its own offer. Nothing when xclip failed.
std::optional<std::string> run_xclip(std::optional<std::string_view> input) {
  std::optional<OwnerChanges> owner_changes;
  if (input) owner_changes.emplace();
  const char* offer_args[] = {"xclip", "-selection", "clipboard", "-in", nullptr};
  const char* read_args[] = {"xclip", "-selection", "clipboard", "-out", nullptr};
  // The offering xclip stays in the background as the owner: it must not
  // hold on to an output pipe.
  const auto flags = static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDERR_SILENCE |
      (input ? G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_SILENCE : G_SUBPROCESS_FLAGS_STDOUT_PIPE));
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(input ? offer_args : read_args, flags, &error);
  if (process == nullptr) {
    ADD_FAILURE() << "xclip: " << error->message;
    g_error_free(error);
    return std::nullopt;
  }
  GBytes* sent = input ? g_bytes_new(input->data(), input->size()) : nullptr;
  ClientRun run;
  g_subprocess_communicate_async(process, sent, nullptr, client_finished, &run);
  bool out_of_time = false;
  const guint timer = g_timeout_add(20000, end_wait, &out_of_time);
  while (!run.done && !out_of_time) g_main_context_iteration(nullptr, TRUE);
  if (!out_of_time) g_source_remove(timer);
  if (!run.done) {
    ADD_FAILURE() << "xclip did not finish";
    g_subprocess_force_exit(process);
    while (!run.done) g_main_context_iteration(nullptr, TRUE);
  }
  if (sent != nullptr) g_bytes_unref(sent);
  g_object_unref(process);
  if (!run.ok) return std::nullopt;
  if (owner_changes && !owner_changes->wait_for_new_owner()) {
    ADD_FAILURE() << "xclip never took the clipboard";
    return std::nullopt;
  }
  return run.output;
}

class SystemClipboardTest : public ::testing::Test {
 protected:
  static bool display_available() {
    static const bool available = [] {
      // The accessibility bridge wants a session bus, which an Xvfb run has
      // not got; it only leaves allocations behind.
      ::setenv("NO_AT_BRIDGE", "1", 1);
      gdk_set_allowed_backends("x11");
      return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return available;
  }
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(display_available(), "no X display");
    TESSARY_REQUIRE_OR_SKIP(tessary::testing::tool_available("xclip"), "xclip is not installed");
  }
};

const char* const kTexts[] = {
    "plain words",
    "h\xC3\xA9llo w\xC3\xB6rld \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D \xF0\x9D\x84\x9E \xE6\x97\xA5\xE6\x9C\xAC",
    "two\nlines\n",
};

TEST_F(SystemClipboardTest, OtherClientsReadWhatTheProgramOffers) {
  SystemClipboard clipboard;
  for (const char* text : kTexts) {
    clipboard.set_text(text);
    EXPECT_EQ(run_xclip(std::nullopt), text);
    // The program's own offer is answered without asking the server.
    EXPECT_EQ(clipboard.get_text(), text);
  }
  // An empty text is offered as an empty text.
  clipboard.set_text("");
  EXPECT_EQ(run_xclip(std::nullopt), "");
  EXPECT_EQ(clipboard.get_text(), "");
  // Text that is not UTF-8 is not offered: the clipboard keeps what it had.
  clipboard.set_text("bad \xC3\x28");
  EXPECT_EQ(run_xclip(std::nullopt), "");
  // Nor is text holding a NUL, which a reader would get only in part.
  clipboard.set_text(std::string_view("a\0b", 3));
  EXPECT_EQ(run_xclip(std::nullopt), "");
}

TEST_F(SystemClipboardTest, ReadsWhatOtherClientsOffer) {
  SystemClipboard clipboard;
  clipboard.set_text("ours first");
  for (const char* text : kTexts) {
    ASSERT_TRUE(run_xclip(text).has_value());
    EXPECT_EQ(clipboard.get_text(), text);
  }
  // Another program's CR LF arrives as it was written; text ends at a NUL.
  ASSERT_TRUE(run_xclip(std::string_view("a\r\nb")).has_value());
  EXPECT_EQ(clipboard.get_text(), "a\r\nb");
  ASSERT_TRUE(run_xclip(std::string_view("abc\0def", 7)).has_value());
  EXPECT_EQ(clipboard.get_text(), "abc");
  // Another program's text that is not UTF-8 is no text at all.
  for (const std::string_view malformed : {"cut \xE2\x82", "over\xC0\xAFlong", "sur\xED\xA0\x80rogate", "stray \x80",
                                           "lone lead \xF0"}) {
    ASSERT_TRUE(run_xclip(malformed).has_value());
    EXPECT_EQ(clipboard.get_text(), std::nullopt) << ::testing::PrintToString(std::string(malformed));
  }
}

TEST_F(SystemClipboardTest, AnOwnerThatNeverAnswersGivesNoText) {
  // A client that takes the selection and never reads its requests.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom selection = XInternAtom(display, "CLIPBOARD", False);
  XSetSelectionOwner(display, selection, window, CurrentTime);
  XSync(display, False);
  ASSERT_EQ(XGetSelectionOwner(display, selection), window);

  SystemClipboard clipboard(150ms);
  EXPECT_EQ(clipboard.get_text(), std::nullopt);
  EXPECT_EQ(clipboard.get_text(), std::nullopt);
  XDestroyWindow(display, window);
  XCloseDisplay(display);

  // The clipboard works again once a live owner has it.
  ASSERT_TRUE(run_xclip(std::string_view("alive")).has_value());
  EXPECT_EQ(clipboard.get_text(), "alive");
}

TEST_F(SystemClipboardTest, TheEditorKeepsStylesThroughTheSystemClipboard) {
  SystemClipboard clipboard;
  document::Document doc = tessary::testing::plain_document("bold plain");
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.spans = tessary::testing::make_spans({{0, 4, "b"}, {4, 10, ""}});
  });
  editor::WysiwygEditor editor(std::move(doc));
  editor.set_selection({0, 4, 1});
  editor.copy(clipboard, nullptr);
  EXPECT_EQ(run_xclip(std::nullopt), "bold");

  editor.set_selection({10, 10, 1});
  editor.paste(clipboard);  // our own text: the bold comes back
  EXPECT_EQ(editor.document().text().to_string(), "bold plainbold");
  EXPECT_EQ(editor.document().spans(), tessary::testing::make_spans({{0, 4, "b"}, {4, 10, ""}, {10, 14, "b"}}));

  ASSERT_TRUE(run_xclip(std::string_view("x\r\ny")).has_value());
  editor.paste(clipboard);  // another program's text: plain, LF only
  EXPECT_EQ(editor.document().text().to_string(), "bold plainboldx\ny");
  clipboard.store_at_exit();
}

}  // namespace
}  // namespace tessary::platform
