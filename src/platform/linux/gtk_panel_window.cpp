/*
 * Hosts a WebKit page in a GTK dialog or overlay and links its signals to the program's callbacks.
 * `create` builds the window, the message channel and the view, connects the handlers and then
 * starts the page load. Scripts given to `run_script` can wait in a queue until the load finishes,
 * and strings posted by the page come back through the `tessary` handler. Null pointers carry the
 * state: once `window_` is null, calls on the panel do nothing or return an empty result.
 * `tear_down` is the shared ending, reached from the window's `destroy` signal and from the
 * destructor.
 */
#include "platform/linux/gtk_panel_window.h"

#include <gdk/gdkx.h>

#include <algorithm>

#include "platform/linux/gtk_popup_window.h"

namespace tessary::platform {

namespace {

constexpr guint PANEL_TIMER_MS = 16;
constexpr std::int32_t MAX_SIDE = 32767;

// Raises zero and negative sizes to 1, because `gtk_window_resize` rejects them, and caps large
// ones: 0 gives 1 and 40000 gives 32767.
std::int32_t side(std::int32_t value) { return std::clamp(value, 1, MAX_SIDE); }

}  // namespace

// Signal and timer functions with the plain C signatures GLib needs, nested here so that they
// reach the private members. `data` is the bare panel pointer and keeps nothing alive, so every
// connection must be cut before the panel is freed.
struct GtkPanelWindow::Handlers {
  static void script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<GtkPanelWindow*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // The page's `send` posts one string; anything else is no message.
    if (value == nullptr || !jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    const std::string copy = text != nullptr ? text : "";
    g_free(text);
    // A copy, because the callback may destroy the window, and `destroyed` empties `callbacks_`
    // while the function is still running.
    auto message = self->callbacks_.message;
    if (message) message(copy);
  }

  static gboolean context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    // TRUE marks the signal as handled, so WebKit shows no context menu.
    return TRUE;
  }

  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer data) {
    auto* self = static_cast<GtkPanelWindow*>(data);
    // Only navigations and new windows are judged here; FALSE leaves responses to WebKit's default
    // handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri != nullptr ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && self->program_load_pending_ &&
        (address == PANEL_BASE_URI || address == "about:blank")) {
      // One load uses up the permission, so a page script that later navigates to the same address
      // is refused.
      self->program_load_pending_ = false;
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    // Nothing else navigates a panel: a clicked web link opens in the
    // browser, also one that asks for a new window.
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        address.starts_with("https://") && self->open_url_) {
      self->open_url_(address);
    }
    return TRUE;
  }

  static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkPanelWindow*>(data);
    if (event != WEBKIT_LOAD_FINISHED || self->failed_) return;
    // From here on `load_failed` reports nothing, until `load` clears the flag for another page.
    self->page_loaded_ = true;
    for (const std::string& script : self->scripts_.load_finished()) {
      if (self->view_ == nullptr) return;
      self->evaluate(script);
    }
  }

  static gboolean load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* self = static_cast<GtkPanelWindow*>(data);
    // Only the program's own load can fail the page. A navigation the panel
    // refused ends as an interrupted load; that is no failure either.
    if (self->page_loaded_ ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
      return FALSE;
    }
    self->fail(std::string("the page did not load: ") + (error != nullptr ? error->message : "unknown error"));
    return FALSE;
  }

  static void process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    static_cast<GtkPanelWindow*>(data)->fail(reason == WEBKIT_WEB_PROCESS_CRASHED ? "the web process crashed"
                                             : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                                 ? "the web process ran out of memory"
                                                 : "the web process ended");
  }

  static gboolean delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    // Without a callback, FALSE lets GTK destroy the window, which leads to `destroyed`. With one,
    // TRUE keeps the window open and the program decides whether to call `destroy`.
    auto close = static_cast<GtkPanelWindow*>(data)->callbacks_.close_requested;
    if (!close) return FALSE;
    close();
    return TRUE;
  }

  static void active_changed(GObject* window, GParamSpec*, gpointer data) {
    auto activation = static_cast<GtkPanelWindow*>(data)->callbacks_.activation;
    if (activation) activation(gtk_window_is_active(GTK_WINDOW(window)) != FALSE);
  }

  static void destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkPanelWindow*>(data);
    // Cleared first, so that a call on the panel from here on finds no window. The view is still
    // there for `tear_down`, as GTK destroys a container's children after the connected handlers
    // have run.
    self->window_ = nullptr;
    self->tear_down();
    // The callback may drop this object: it goes last.
    auto destroyed_callback = std::move(self->callbacks_.destroyed);
    self->callbacks_ = {};
    if (destroyed_callback) destroyed_callback();
  }

  static gboolean tick(gpointer data) {
    auto* self = static_cast<GtkPanelWindow*>(data);
    if (!self->tick_ || self->window_ == nullptr) {
      self->timer_ = 0;
      return G_SOURCE_REMOVE;
    }
    // The tick may stop the timer, start another one or destroy the window.
    const guint running = self->timer_;
    // Runs from a copy, because `stop_timer` and `start_timer` replace `tick_` and would otherwise
    // destroy the function in the middle of its call.
    auto tick = self->tick_;
    const bool again = tick();
    // After `stop_timer` the id is 0, after `start_timer` it is that of a new source. In both
    // cases this source is already removed, and the fields now belong to the new state, so they
    // stay untouched.
    if (self->timer_ != running) return G_SOURCE_REMOVE;
    if (!again) {
      // Returning G_SOURCE_REMOVE ends the source, so its id must be forgotten, or `stop_timer`
      // would later remove an id that no longer exists.
      self->timer_ = 0;
      self->tick_ = nullptr;
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }
};

GtkPanelWindow::GtkPanelWindow(PanelWindowKind kind, PanelCallbacks callbacks, GtkPanelSystem::UrlOpener open_url)
    : kind_(kind), callbacks_(std::move(callbacks)), open_url_(std::move(open_url)) {}

// Returns a panel that is not shown yet but whose page is already loading, or an error text. An
// early return runs the destructor, so by then each member must be either null or valid to
// release.
std::expected<std::unique_ptr<PanelWindow>, std::string> GtkPanelWindow::create(GtkPanelSystem& system,
                                                                                const PanelWindowSpec& spec,
                                                                                PanelCallbacks callbacks) {
  std::unique_ptr<GtkPanelWindow> panel(new GtkPanelWindow(spec.kind, std::move(callbacks), system.open_url()));
  const std::int32_t width = side(spec.rect.width);
  const std::int32_t height = side(spec.rect.height);

  GtkWidget* window = nullptr;
  if (spec.kind == PanelWindowKind::Dialog) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window != nullptr) {
      GtkWindow* dialog = GTK_WINDOW(window);
      gtk_window_set_title(dialog, spec.title.c_str());
      gtk_window_set_type_hint(dialog, GDK_WINDOW_TYPE_HINT_DIALOG);
      gtk_window_set_resizable(dialog, FALSE);
      gtk_window_set_transient_for(dialog, system.owner());
      gtk_window_set_destroy_with_parent(dialog, TRUE);
      gtk_window_set_modal(dialog, spec.modal ? TRUE : FALSE);
    }
  } else {
    window = create_popup_window(system.owner(), spec.focusable ? PopupKind::Focusable : PopupKind::NeverFocused,
                                 nullptr);
  }
  if (window == nullptr) return std::unexpected(std::string("the window could not be made"));
  panel->window_ = window;

  panel->content_ = webkit_user_content_manager_new();
  if (webkit_user_content_manager_register_script_message_handler(panel->content_, "tessary") == FALSE) {
    // Undone by hand and set to null, so that `tear_down` neither unregisters a handler that was
    // refused nor releases the manager a second time.
    g_object_unref(panel->content_);
    panel->content_ = nullptr;
    gtk_widget_destroy(window);
    panel->window_ = nullptr;
    return std::unexpected(std::string("the page message handler could not be registered"));
  }
  // A view related to the warm one shares its web process and takes over its web context, so the
  // context is named only when there is no warm view.
  gpointer view_object =
      system.warm_view() != nullptr
          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", system.warm_view(), "settings", system.settings(),
                         "user-content-manager", panel->content_, nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", system.context(), "settings", system.settings(),
                         "user-content-manager", panel->content_, nullptr);
  panel->view_ = WEBKIT_WEB_VIEW(view_object);
  GdkRGBA background{1, 1, 1, 1};
  if (gdk_rgba_parse(&background, spec.background.c_str()) == FALSE) background = GdkRGBA{1, 1, 1, 1};
  // The colour is forced opaque whatever the text said: `rgba(0,0,0,0.5)` becomes solid black.
  background.alpha = 1;
  webkit_web_view_set_background_color(panel->view_, &background);
  panel->cancellable_ = g_cancellable_new();

  // The handlers are connected before `load`, so that the policy decision for the first page is
  // not missed. The pointer stays good after the return, since moving the unique pointer does not
  // move the panel.
  GtkPanelWindow* self = panel.get();
  g_signal_connect(panel->content_, "script-message-received::tessary", G_CALLBACK(Handlers::script_message), self);
  g_signal_connect(panel->view_, "context-menu", G_CALLBACK(Handlers::context_menu), self);
  g_signal_connect(panel->view_, "decide-policy", G_CALLBACK(Handlers::decide_policy), self);
  g_signal_connect(panel->view_, "load-changed", G_CALLBACK(Handlers::load_changed), self);
  g_signal_connect(panel->view_, "load-failed", G_CALLBACK(Handlers::load_failed), self);
  g_signal_connect(panel->view_, "web-process-terminated", G_CALLBACK(Handlers::process_ended), self);
  g_signal_connect(window, "delete-event", G_CALLBACK(Handlers::delete_event), self);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(Handlers::active_changed), self);
  g_signal_connect(window, "destroy", G_CALLBACK(Handlers::destroyed), self);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(panel->view_));
  if (spec.kind == PanelWindowKind::Dialog) {
    // A fixed-size window takes the size its content asks for.
    gtk_widget_set_size_request(GTK_WIDGET(panel->view_), width, height);
    // The rectangle describes the content, but GTK places the outer corner of the frame. For
    // content at 100, 200 and a frame of 4 px left and 30 px top, the window moves to 96, 170.
    const FrameExtents frame = system.dialog_frame();
    gtk_window_move(GTK_WINDOW(window), spec.rect.x - frame.left, spec.rect.y - frame.top);
  } else {
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_move(GTK_WINDOW(window), spec.rect.x, spec.rect.y);
  }
  gtk_widget_show(GTK_WIDGET(panel->view_));
  // Realizing creates the GDK window before `show`, so that `client_rect` and `native_id` have a
  // surface to ask.
  gtk_widget_realize(window);
  panel->load(spec.html);
  return std::unique_ptr<PanelWindow>(std::move(panel));
}

GtkPanelWindow::~GtkPanelWindow() {
  if (window_ != nullptr) {
    GtkWidget* window = window_;
    window_ = nullptr;
    // Gone without calling back: the program is done with it.
    g_signal_handlers_disconnect_by_data(window, this);
    // Must come before the window is destroyed, because the view goes with it and its handlers
    // still point to this panel.
    tear_down();
    gtk_widget_destroy(window);
  }
  tear_down();
}

// Each pointer is set to null once dealt with, so a second call finds nothing left to release. The
// view is only forgotten, since the window's container owns it, while the manager and the
// cancellable hold references taken in `create`.
void GtkPanelWindow::tear_down() {
  scripts_.drop();
  stop_timer();
  if (cancellable_ != nullptr) {
    // Every evaluation was started with this cancellable, so this one call ends those still
    // running.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    cancellable_ = nullptr;
  }
  if (view_ != nullptr) {
    g_signal_handlers_disconnect_by_data(view_, this);
    view_ = nullptr;
  }
  if (content_ != nullptr) {
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_, "tessary");
    g_object_unref(content_);
    content_ = nullptr;
  }
}

// The state is set before WebKit is asked: `decide_policy` lets the load through only while
// `program_load_pending_` is true, and the queue must know that a new page is on its way.
void GtkPanelWindow::load(const std::string& html) {
  scripts_.load_started();
  page_loaded_ = false;
  program_load_pending_ = true;
  webkit_web_view_load_html(view_, html.c_str(), PANEL_BASE_URI);
}

// `failed_` is never reset, so a panel that has failed once takes no further page.
void GtkPanelWindow::load_page(std::string html) {
  if (view_ == nullptr || failed_) return;
  load(html);
}

void GtkPanelWindow::evaluate(const std::string& script) {
  if (view_ == nullptr) return;
  // The result is not read; a failure is dropped.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      cancellable_, nullptr, nullptr);
}

// Only the first failure is reported: when the web process ends after a failed load, the program
// hears of the load alone. Scripts still waiting are dropped.
void GtkPanelWindow::fail(std::string error) {
  if (failed_ || window_ == nullptr) return;
  failed_ = true;
  scripts_.drop();
  auto failed = callbacks_.failed;
  if (failed) failed(error);
}

void GtkPanelWindow::show() {
  if (window_ != nullptr) gtk_widget_show(window_);
}

void GtkPanelWindow::hide() {
  if (window_ != nullptr) gtk_widget_hide(window_);
}

void GtkPanelWindow::present() {
  // The window manager compares this time with the user's last action to decide whether the window
  // may take the focus.
  if (window_ != nullptr) gtk_window_present_with_time(GTK_WINDOW(window_), last_user_time());
}

void GtkPanelWindow::move_resize(const PhysicalRect& rect) {
  if (window_ == nullptr) return;
  gtk_window_move(GTK_WINDOW(window_), rect.x, rect.y);
  resize(rect.width, rect.height);
}

// For a dialog, the view's size request acts as a minimum, so it has to change together with the
// window's limits or the window could not shrink. Sizes pass through `side`: a height of 0 becomes
// 1.
void GtkPanelWindow::resize(std::int32_t width, std::int32_t height) {
  if (window_ == nullptr) return;
  if (kind_ == PanelWindowKind::Dialog) {
    gtk_widget_set_size_request(GTK_WIDGET(view_), side(width), side(height));
    // A window that cannot be resized takes its content's natural size, and
    // a web view's natural height is its page's, never less than the view
    // it fills: such a window could grow but never shrink to a shorter page.
    // Fixed minimum and maximum sizes keep the writer from resizing it and
    // let the program shrink it.
    GdkGeometry fixed{};
    fixed.min_width = fixed.max_width = side(width);
    fixed.min_height = fixed.max_height = side(height);
    gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &fixed,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }
  gtk_window_resize(GTK_WINDOW(window_), side(width), side(height));
}

// Gives the content area without the frame, with its origin in root window coordinates. Empty
// before the window is realized and after it is gone.
std::optional<PhysicalRect> GtkPanelWindow::client_rect() const {
  if (window_ == nullptr) return std::nullopt;
  GdkWindow* surface = gtk_widget_get_window(window_);
  if (surface == nullptr) return std::nullopt;
  int x = 0, y = 0;
  gdk_window_get_origin(surface, &x, &y);
  return PhysicalRect{x, y, gdk_window_get_width(surface), gdk_window_get_height(surface)};
}

void GtkPanelWindow::set_opacity(double opacity) {
  if (window_ != nullptr) gtk_widget_set_opacity(window_, std::clamp(opacity, 0.0, 1.0));
}

void GtkPanelWindow::set_shape(std::span<const ShapeSpan> rows) {
  if (window_ != nullptr) set_window_shape(window_, rows);
}

void GtkPanelWindow::focus_view() {
  if (view_ != nullptr) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkPanelWindow::set_accept_focus(bool accept) {
  if (window_ != nullptr) gtk_window_set_accept_focus(GTK_WINDOW(window_), accept ? TRUE : FALSE);
}

void GtkPanelWindow::run_script(std::string script) {
  if (view_ == nullptr) return;
  // The queue hands the script back when it can run now; otherwise it keeps it, and `load_changed`
  // evaluates it when the load finishes.
  if (auto now = scripts_.submit(std::move(script))) evaluate(*now);
}

void GtkPanelWindow::start_timer(std::function<bool()> tick) {
  if (window_ == nullptr) return;
  // Has to come before the assignment, because `stop_timer` clears `tick_` and would throw away
  // the new function.
  stop_timer();
  tick_ = std::move(tick);
  timer_ = g_timeout_add(PANEL_TIMER_MS, Handlers::tick, this);
}

void GtkPanelWindow::stop_timer() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
  tick_ = nullptr;
}

// Unlike the destructor, this leaves the handlers connected, so `destroyed` runs and the program
// is called back. That callback may free the panel, so nothing here may touch a member after the
// call.
void GtkPanelWindow::destroy() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

unsigned long GtkPanelWindow::native_id() const {
  if (window_ == nullptr) return 0;
  GdkWindow* surface = gtk_widget_get_window(window_);
  // Only an X11 surface has an XID; on another backend, such as Wayland, the result is 0.
  if (surface == nullptr || !GDK_IS_X11_WINDOW(surface)) return 0;
  return gdk_x11_window_get_xid(surface);
}

// WebKit answers with `web-process-terminated`, so the panel fails through `process_ended` as it
// would in earnest.
void GtkPanelWindow::terminate_web_process() {
  if (view_ != nullptr) webkit_web_view_terminate_web_process(view_);
}

}  // namespace tessary::platform
