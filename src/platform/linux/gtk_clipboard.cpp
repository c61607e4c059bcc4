#include "platform/linux/gtk_clipboard.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <thread>
#include <vector>

#include "core/check.h"
#include "core/utf8.h"

namespace tessary::platform {

namespace {

constexpr const char* LOG_TARGET = "tessary::platform::clipboard";

// The text offered while the program owns the selection. GTK holds it as the
// selection's user data and hands it back to clear_offer when the ownership
// ends (another program took the selection, or the program offered new text).
struct Offer {
  std::string text;
  // The clipboard that made the offer; null once that clipboard is gone.
  SystemClipboard::State* owner = nullptr;
};

// One read of another owner's text, answered by GTK's callback.
struct TextRequest {
  bool answered = false;
  // Set when the wait for the answer ran out; the callback then only frees
  // the request.
  bool abandoned = false;
  std::optional<std::string> text;
};

// Requests whose owner never answered in time. GTK gives up on them on its
// own much later and then calls back; until then they are kept here, so that
// nothing dangles and nothing counts as leaked.
std::vector<std::unique_ptr<TextRequest>>& abandoned_requests() {
  static std::vector<std::unique_ptr<TextRequest>> requests;
  return requests;
}

// Text that may go on the clipboard: valid UTF-8 without NUL, since the
// clipboard's text ends at the first NUL and a reader would get less than
// was offered.
bool is_offerable_text(std::string_view text) {
  return utf8::is_valid(text) && text.find('\0') == std::string_view::npos;
}

void answer_request(GtkClipboard* /*clipboard*/, const gchar* text, gpointer data) {
  auto* request = static_cast<TextRequest*>(data);
  if (request->abandoned) {
    std::erase_if(abandoned_requests(), [request](const auto& kept) { return kept.get() == request; });
    return;
  }
  request->answered = true;
  // The text ends at its first NUL; whatever GTK converted it from, only
  // valid UTF-8 is handed on.
  if (text != nullptr && utf8::is_valid(text)) request->text = std::string(text);
}

gboolean end_wait(gpointer data) {
  *static_cast<bool*>(data) = true;
  return G_SOURCE_REMOVE;
}

// The X window that owns the CLIPBOARD selection now, asked of the server
// (one round trip, no nested loop); 0 for none or a display that is not X.
Window selection_owner(GtkClipboard* clipboard) {
  GdkDisplay* display = gtk_clipboard_get_display(clipboard);
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return 0;
  return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display),
                            gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD"));
}

}  // namespace

struct SystemClipboard::State {
  GtkClipboard* clipboard = nullptr;
  // The text the program offers while it owns the selection.
  Offer* offer = nullptr;
  // The window that took the selection for that offer.
  Window offer_window = 0;
  std::thread::id thread = std::this_thread::get_id();
  std::chrono::milliseconds answer_timeout;

  bool on_owner_thread() const { return std::this_thread::get_id() == thread; }

  // True while the offer is the clipboard's text. The notice that another
  // client took the selection arrives through the main loop and may not have
  // been handled yet, so the server is asked. The window is compared by its
  // id: GDK's own owner lookup can name a stale wrapper of a foreign window
  // whose id the server has since given to another client.
  bool offer_is_current() const { return offer != nullptr && offer_window != 0 && selection_owner(clipboard) == offer_window; }
};

namespace {

void give_offered_text(GtkClipboard* /*clipboard*/, GtkSelectionData* selection, guint /*info*/, gpointer data) {
  const auto* offer = static_cast<const Offer*>(data);
  gtk_selection_data_set_text(selection, offer->text.data(), static_cast<gint>(offer->text.size()));
}

void clear_offer(GtkClipboard* /*clipboard*/, gpointer data) {
  auto* offer = static_cast<Offer*>(data);
  if (offer->owner != nullptr && offer->owner->offer == offer) offer->owner->offer = nullptr;
  delete offer;
}

}  // namespace

SystemClipboard::SystemClipboard(std::chrono::milliseconds answer_timeout) : state_(std::make_unique<State>()) {
  state_->answer_timeout = answer_timeout;
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr) state_->clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
}

SystemClipboard::~SystemClipboard() {
  // GTK keeps offering the text after this object is gone; the offer just
  // no longer reports back to it.
  if (state_->offer != nullptr) state_->offer->owner = nullptr;
}

std::optional<std::string> SystemClipboard::get_text() {
  if (!TESSARY_PRECONDITION(state_->on_owner_thread(), LOG_TARGET)) return std::nullopt;
  if (state_->clipboard == nullptr) return std::nullopt;
  if (state_->offer_is_current()) return state_->offer->text;

  auto request = std::make_unique<TextRequest>();
  gtk_clipboard_request_text(state_->clipboard, answer_request, request.get());
  bool out_of_time = false;
  const guint timer = g_timeout_add(static_cast<guint>(state_->answer_timeout.count()), end_wait, &out_of_time);
  while (!request->answered && !out_of_time) g_main_context_iteration(nullptr, TRUE);
  if (!out_of_time) g_source_remove(timer);
  if (!request->answered) {
    request->abandoned = true;
    abandoned_requests().push_back(std::move(request));
    return std::nullopt;
  }
  return std::move(request->text);
}

void SystemClipboard::set_text(std::string_view text) {
  if (!TESSARY_PRECONDITION(state_->on_owner_thread(), LOG_TARGET)) return;
  if (state_->clipboard == nullptr || !is_offerable_text(text)) return;

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);

  auto* offer = new Offer{std::string(text), state_.get()};
  // Taking the selection over from an earlier offer clears that one first.
  if (gtk_clipboard_set_with_data(state_->clipboard, targets, static_cast<guint>(count), give_offered_text,
                                  clear_offer, offer)) {
    state_->offer = offer;
    state_->offer_window = selection_owner(state_->clipboard);
    gtk_clipboard_set_can_store(state_->clipboard, nullptr, 0);
  } else {
    delete offer;
  }
  gtk_target_table_free(targets, count);
}

void SystemClipboard::store_at_exit() {
  if (!TESSARY_PRECONDITION(state_->on_owner_thread(), LOG_TARGET)) return;
  if (state_->clipboard == nullptr || state_->offer == nullptr) return;
  gtk_clipboard_store(state_->clipboard);
}

}  // namespace tessary::platform
