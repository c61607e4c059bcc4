/*
 * Supplies what panel windows share: one web context and settings object, the program's assets
 * over a custom URI scheme, the geometry of the owner window and a spare web view. The constructor
 * sets up the context and settings; prewarm later adds the spare view, which is dropped if its web
 * process ends. Geometry is read from GDK at each call and nothing is cached, so answers are empty
 * until the owner has a window. The owner and client area are plain pointers that this object does
 * not keep alive.
 */
#include "platform/linux/gtk_panel_system.h"

#include <gdk/gdkx.h>

#include "platform/linux/gtk_panel_window.h"

namespace tessary::platform {

guint32 last_user_time() {
  GdkDisplay* display = gdk_display_get_default();
  // Only the X11 backend can report this time. Elsewhere GDK_CURRENT_TIME stands for "no
  // particular event".
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return GDK_CURRENT_TIME;
  return gdk_x11_display_get_user_time(display);
}

struct GtkPanelSystem::Handlers {
  static void serve(WebKitURISchemeRequest* request, gpointer data) {
    auto* system = static_cast<GtkPanelSystem*>(data);
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    const auto& serve = system->services_.serve_asset;
    const AssetResponse answer = serve ? serve(uri != nullptr ? uri : "") : AssetResponse{};
    // The body is the program's own read-only data: no copy, nothing to free.
    GInputStream* stream = g_memory_input_stream_new_from_data(answer.body.data(),
                                                               static_cast<gssize>(answer.body.size()), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
    // The reason phrase knows two cases: 200 gives "OK", and any other status goes out with "Not
    // Found".
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status),
                                          answer.status == 200 ? "OK" : "Not Found");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
      // Header names are case-insensitive, so "content-type" matches too. The type is set on the
      // response as well as in the headers, since WebKit has a separate property for it.
      if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
        webkit_uri_scheme_response_set_content_type(response, value.c_str());
      }
    }
    // The response takes ownership of the headers, so they are not freed here, unlike the response
    // and the stream, whose own references are dropped below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  static void warm_view_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    // A new one is warmed at the next idle moment.
    static_cast<GtkPanelSystem*>(data)->drop_warm_view();
  }
};

GtkPanelSystem::GtkPanelSystem(GtkWindow* owner, PanelSystemServices services, PanelViewOptions options,
                               GtkWidget* client_area)
    : owner_(owner), client_area_(client_area), services_(std::move(services)) {
  context_ = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The handler gets a plain pointer to this object, which therefore has to outlive the requests
  // made through the context.
  webkit_web_context_register_uri_scheme(context_, "tessary", Handlers::serve, this, nullptr);
  // Storage and page caching are off, in keeping with the ephemeral context. The list is variadic
  // name and value pairs and must end with the null pointer.
  settings_ = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "enable-page-cache", FALSE, "enable-html5-local-storage", FALSE,
      "enable-html5-database", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, "hardware-acceleration-policy",
      options.hardware_acceleration ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
      nullptr);
}

GtkPanelSystem::~GtkPanelSystem() {
  if (warm_view_ != nullptr) {
    // Disconnected first, so that a termination signal during the destroy cannot enter
    // drop_warm_view and release the view a second time.
    g_signal_handlers_disconnect_by_data(warm_view_, this);
    gtk_widget_destroy(GTK_WIDGET(warm_view_));
    g_object_unref(warm_view_);
    warm_view_ = nullptr;
  }
  g_object_unref(settings_);
  g_object_unref(context_);
}

std::expected<std::unique_ptr<PanelWindow>, std::string> GtkPanelSystem::create_panel(const PanelWindowSpec& spec,
                                                                                      PanelCallbacks callbacks) {
  return GtkPanelWindow::create(*this, spec, std::move(callbacks));
}

std::optional<PhysicalRect> GtkPanelSystem::owner_rect() const {
  GdkWindow* window = owner_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(owner_)) : nullptr;
  if (window == nullptr) return std::nullopt;
  GdkRectangle frame{};
  // Includes the window manager's decorations, unlike owner_client_rect.
  gdk_window_get_frame_extents(window, &frame);
  return PhysicalRect{frame.x, frame.y, frame.width, frame.height};
}

std::optional<PhysicalRect> GtkPanelSystem::owner_client_rect() const {
  GdkWindow* surface = client_area_ != nullptr ? gtk_widget_get_window(client_area_) : nullptr;
  if (surface == nullptr) return std::nullopt;
  int x = 0, y = 0;
  // The position comes from the window's origin on the screen, because the x and y of an
  // allocation are relative to a parent window. Only the size is taken from the allocation.
  gdk_window_get_origin(surface, &x, &y);
  GtkAllocation allocation{};
  gtk_widget_get_allocation(client_area_, &allocation);
  return PhysicalRect{x, y, allocation.width, allocation.height};
}

std::optional<PhysicalRect> GtkPanelSystem::work_area() const {
  GdkWindow* window = owner_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(owner_)) : nullptr;
  if (window == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(window), window);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  // The monitor's area without the room reserved for desktop panels and docks.
  gdk_monitor_get_workarea(monitor, &area);
  return PhysicalRect{area.x, area.y, area.width, area.height};
}

FrameExtents GtkPanelSystem::dialog_frame() const {
  // The window manager decorates the dialogs as it decorates the main
  // window; its frame is the best guess before a dialog is mapped.
  GdkWindow* window = owner_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(owner_)) : nullptr;
  // Before it is mapped the owner has no decorations to measure.
  if (window == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(owner_))) return {};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  const int width = gdk_window_get_width(window);
  const int height = gdk_window_get_height(window);
  // Each side is the gap between frame and content. A frame at 100,50 of 820x640 around content at
  // 110,80 of 800x600 gives left 10, right 920 - 910 = 10, top 30 and bottom 690 - 680 = 10.
  FrameExtents extents{x - frame.x, frame.x + frame.width - (x + width), y - frame.y,
                       frame.y + frame.height - (y + height)};
  // Content reaching outside the reported frame means the two readings do not fit together, so no
  // side is used.
  if (extents.left < 0 || extents.right < 0 || extents.top < 0 || extents.bottom < 0) return {};
  return extents;
}

void GtkPanelSystem::present_owner() {
  // The time of the writer's last input lets the window manager see the request as an answer to
  // it; without one it may refuse the focus.
  if (owner_ != nullptr) gtk_window_present_with_time(owner_, last_user_time());
}

void GtkPanelSystem::prewarm() {
  if (warm_view_ != nullptr) return;
  warm_view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings_, nullptr));
  // The view is put in no container that would own it, so this object takes the floating reference
  // itself.
  g_object_ref_sink(warm_view_);
  g_signal_connect(warm_view_, "web-process-terminated", G_CALLBACK(Handlers::warm_view_ended), this);
  // Loading a page gets the web process running ahead of the first panel.
  webkit_web_view_load_html(warm_view_, "", PANEL_BASE_URI);
}

void GtkPanelSystem::drop_warm_view() {
  if (warm_view_ == nullptr) return;
  WebKitWebView* view = warm_view_;
  // Cleared at once, so warm() turns false and prewarm can make a new view before the old one is
  // gone.
  warm_view_ = nullptr;
  g_signal_handlers_disconnect_by_data(view, this);
  // The view may be inside one of its own signals: let it go from an idle.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE,
                  [](gpointer data) -> gboolean {
                    // The reference taken in prewarm travels with the data pointer and is released
                    // here. The callback does not touch the panel system, so it may run after that
                    // has been destroyed.
                    GtkWidget* widget = GTK_WIDGET(data);
                    gtk_widget_destroy(widget);
                    g_object_unref(widget);
                    return G_SOURCE_REMOVE;
                  },
                  view, nullptr);
}

}  // namespace tessary::platform
