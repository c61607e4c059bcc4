/*
 * Wraps a GTK toplevel whose drawing area is painted by the program's renderer through its own X
 * window. GTK signals enter through the static handlers, which update the cached state and append
 * records to the shared event queue; a draw goes straight to the expose handler when one is set.
 * GTK works in logical pixels while the sizes and positions given out or taken in here are
 * physical, so values are multiplied or divided by the scale factor at this border. The last
 * reported size, pointer, scale and occlusion are remembered so that unchanged values queue
 * nothing.
 */
#include "platform/linux/gtk_main_window.h"

#include "platform/linux/gtk_panel_system.h"
#include "platform/linux/gtk_tutorial_pill.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>

#include "platform/linux/gtk_event_queue.h"
#include "platform/shell/menu_events.h"

namespace tessary::platform {

namespace {

MouseButton mouse_button(guint button) {
  switch (button) {
    case 1:
      return MouseButton::Left;
    case 2:
      return MouseButton::Middle;
    case 3:
      return MouseButton::Right;
    default:
      return MouseButton::Other;
  }
}

// Rounds up so that the area is never smaller than asked: 1001 physical pixels at scale 2 become
// 501 logical ones. The scale must not be 0, which scale() ensures.
std::uint32_t to_logical(std::uint32_t physical, int scale) {
  return static_cast<std::uint32_t>(std::ceil(static_cast<double>(physical) / scale));
}

}  // namespace

// Decodes the URI's percent escapes into a local path. The result is empty when GLib cannot
// convert the URI, as with a scheme other than file, or when it names another host; no host,
// localhost and this machine's own name are accepted.
std::optional<std::filesystem::path> dropped_file_path(const char* uri) {
  gchar* hostname = nullptr;
  gchar* filename = g_filename_from_uri(uri, &hostname, nullptr);
  std::optional<std::filesystem::path> path;
  if (filename != nullptr && (hostname == nullptr || g_str_equal(hostname, "localhost") != FALSE ||
                              g_str_equal(hostname, g_get_host_name()) != FALSE)) {
    path = std::filesystem::path(filename);
  }
  g_free(filename);
  g_free(hostname);
  return path;
}

// GTK calls these as plain C callbacks, with the window passed to connect() as the last argument.
// For the event signals, returning TRUE stops GTK's further handling and FALSE lets it go on.
struct GtkMainWindow::Handlers {
  static gboolean key(GtkWidget* /*widget*/, GdkEventKey* event, gpointer self) {
    // Every key is the program's: GTK's focus keys never move the focus.
    SWALLOW_MENU_CLICK.store(false);
    static_cast<GtkMainWindow*>(self)->keyboard_.handle_key(*event);
    return TRUE;
  }

  static gboolean focus(GtkWidget* /*widget*/, GdkEventFocus* event, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    const bool focused = event->in != 0;
    // A menu click still waiting to be swallowed is forgotten here, so the first click after the
    // focus returns is not lost.
    if (!focused) SWALLOW_MENU_CLICK.store(false);
    window->keyboard_.focus_changed(focused);
    window->queue_->events.emplace_back(Focused{focused});
    return FALSE;
  }

  static gboolean delete_event(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    // The application decides; the window stays until it is destroyed.
    static_cast<GtkMainWindow*>(self)->queue_->events.emplace_back(CloseRequested{});
    return TRUE;
  }

  // GTK sends this for resizes as well as moves, so the record carries no position; outer_rect()
  // gives the current one. Returning FALSE leaves GTK its own handling of the new size.
  static gboolean configure(GtkWidget* /*widget*/, GdkEventConfigure* /*event*/, gpointer self) {
    static_cast<GtkMainWindow*>(self)->queue_->events.emplace_back(Moved{});
    return FALSE;
  }

  static gboolean window_state(GtkWidget* /*widget*/, GdkEventWindowState* event, gpointer self) {
    static_cast<GtkMainWindow*>(self)->update_window_state(event->new_window_state);
    return FALSE;
  }

  static gboolean map(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    // Both flags must be set before update_occlusion(), which reads them. mapped_once_ is not
    // cleared again, so hiding the window later does count as an occlusion.
    window->mapped_ = true;
    window->mapped_once_ = true;
    window->update_occlusion();
    return FALSE;
  }

  static gboolean unmap(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    window->mapped_ = false;
    window->update_occlusion();
    return FALSE;
  }

  static void scale_changed(GObject* /*object*/, GParamSpec* /*spec*/, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    const int scale = window->scale();
    if (scale == window->reported_scale_) return;
    window->reported_scale_ = scale;
    window->queue_->events.emplace_back(ScaleFactorChanged{static_cast<double>(scale)});
    // The same logical area has a new physical size now: 800 × 600 at scale 1 becomes 1600 × 1200
    // at scale 2. The scale record is queued first, so the size that follows can be read with the
    // right factor.
    window->queue_size();
  }

  static void dropped(GtkWidget* /*widget*/, GdkDragContext* /*context*/, gint /*x*/, gint /*y*/,
                      GtkSelectionData* data, guint /*info*/, guint /*time*/, gpointer self) {
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris == nullptr) return;
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
      // One drop may hold several files; each local one gets its own record in the order of the
      // list, and the other URIs are passed over.
      if (auto path = dropped_file_path(*uri)) {
        static_cast<GtkMainWindow*>(self)->queue_->events.emplace_back(DroppedFile{std::move(*path)});
      }
    }
    g_strfreev(uris);
  }

  static gboolean draw(GtkWidget* /*widget*/, cairo_t* /*cairo*/, gpointer self) {
    // The renderer paints the area's own X window; GTK paints nothing there.
    auto* window = static_cast<GtkMainWindow*>(self);
    // A handler paints at once, inside the GTK callback; without one the request waits in the
    // queue until the application drains it.
    if (window->expose_handler_) {
      window->expose_handler_();
    } else {
      window->queue_->events.emplace_back(RedrawRequested{});
    }
    return TRUE;
  }

  static void allocated(GtkWidget* /*widget*/, GdkRectangle* /*allocation*/, gpointer self) {
    static_cast<GtkMainWindow*>(self)->queue_size();
  }

  static gboolean motion(GtkWidget* /*widget*/, GdkEventMotion* event, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    // The state goes first, so a modifier change is queued ahead of the movement it applies to.
    window->keyboard_.note_state(event->state);
    window->queue_pointer(event->x, event->y);
    return TRUE;
  }

  static gboolean button(GtkWidget* /*widget*/, GdkEventButton* event, gpointer self) {
    // The program counts clicks itself; GDK's extra double and triple
    // presses would count twice.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    auto* window = static_cast<GtkMainWindow*>(self);
    window->keyboard_.note_state(event->state);
    // The click that closed a menu of the bar neither moves the caret nor
    // starts a selection; any other press or release ends that.
    const bool swallowed = SWALLOW_MENU_CLICK.exchange(false);
    // The exchange has already cleared the flag, so at most one event is affected. Only a primary
    // press is dropped; a secondary press that finds the flag set clears it and goes on as usual.
    if (swallowed && event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) return TRUE;
    // The button record has no position of its own. The pointer's place is queued before it, so
    // that the click lands where it happened even if no motion event came first.
    window->queue_pointer(event->x, event->y);
    // The GDK event is valid only during this callback, so the popup menu gets it now and not when
    // the queued press is taken.
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY) window->popup_->keep_trigger(event);
    window->queue_->events.emplace_back(MouseInput{mouse_button(event->button), event->type == GDK_BUTTON_PRESS});
    return TRUE;
  }

  static gboolean scroll(GtkWidget* /*widget*/, GdkEventScroll* event, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    window->keyboard_.note_state(event->state);
    MouseWheel wheel;
    switch (event->direction) {
      case GDK_SCROLL_UP:
        wheel.delta_y = 1;
        break;
      case GDK_SCROLL_DOWN:
        wheel.delta_y = -1;
        break;
      case GDK_SCROLL_SMOOTH: {
        gdouble dx = 0;
        gdouble dy = 0;
        gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy);
        const bool stop = gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(event)) != FALSE;
        // A purely horizontal movement is ignored. A stop event passes even without a delta,
        // because it carries the end of the gesture.
        if (dy == 0 && !stop) return TRUE;
        // GDK counts towards the end of the document; the program towards
        // its top.
        wheel.delta_y = static_cast<float>(-dy);
        if (stop) wheel.phase = TouchPhase::Ended;
        break;
      }
      default:
        return TRUE;
    }
    window->queue_->events.emplace_back(wheel);
    return TRUE;
  }

  static gboolean left(GtkWidget* /*widget*/, GdkEventCrossing* event, gpointer self) {
    // Entering a child window is not leaving.
    if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    auto* window = static_cast<GtkMainWindow*>(self);
    // Forgetting the position makes the pointer's return count as a movement, even at exactly the
    // place last reported.
    window->reported_pointer_.reset();
    window->queue_->events.emplace_back(CursorLeft{});
    return FALSE;
  }
};

std::expected<std::unique_ptr<MainWindow>, std::string> GtkMainWindow::create(const WindowAttributes& attributes,
                                                                                std::shared_ptr<GtkEventQueue> queue) {
  std::unique_ptr<GtkMainWindow> window(new GtkMainWindow(attributes, std::move(queue)));
  // The constructor returns no error, so a missing GDK window is the sign that realising failed.
  // The unique_ptr then runs the destructor, which also takes the toplevel out of the queue again.
  if (gtk_widget_get_window(window->area_) == nullptr) return std::unexpected("the window could not be realised");
  return window;
}

GtkMainWindow::GtkMainWindow(const WindowAttributes& attributes, std::shared_ptr<GtkEventQueue> queue)
    : queue_(std::move(queue)), keyboard_(*queue_) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // The window is the program's until it destroys it: a close request only
  // reports.
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, attributes.title.c_str());
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  area_ = gtk_drawing_area_new();
  gtk_widget_set_hexpand(area_, TRUE);
  gtk_widget_set_vexpand(area_, TRUE);
  // The minimum is set on the area and not on the window, so a menu bar adds its height to it and
  // does not eat into it.
  gtk_widget_set_size_request(area_, static_cast<gint>(attributes.min_width), static_cast<gint>(attributes.min_height));
  gtk_widget_add_events(area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                   GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_widget_add_events(GTK_WIDGET(window_), GDK_STRUCTURE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_KEY_PRESS_MASK |
                                                 GDK_KEY_RELEASE_MASK);
  // The renderer owns every pixel of the area. GTK must not paint it: its
  // theme background, drawn into a buffer and copied over the window after
  // each expose, would land on top of a frame the renderer presented a
  // moment before (white where a dialog stood).
  gtk_widget_set_app_paintable(area_, TRUE);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(area_, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_box_pack_end(GTK_BOX(box_), area_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  expected_size_ = {attributes.width, attributes.height};
  gtk_window_set_default_size(window_, static_cast<gint>(attributes.width), static_cast<gint>(attributes.height));
  if (attributes.x && attributes.y) gtk_window_move(window_, *attributes.x, *attributes.y);

  // With all the defaults on, GTK itself answers the drag's motion, asks for the data and finishes
  // the drop, so the handler only has to read the URIs.
  gtk_drag_dest_set(GTK_WIDGET(window_), GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(GTK_WIDGET(window_));
  connect();
  popup_ = std::make_unique<GtkPopupMenu>(area_);

  // Realising creates the GDK windows without showing anything, and realises the parents first.
  // That gives the renderer a surface before the first show, and the keyboard its toplevel window
  // below.
  gtk_widget_realize(area_);
  if (GdkWindow* surface = gtk_widget_get_window(area_); surface != nullptr) {
    // A GDK child window may exist only on the client side; the renderer needs a real X window
    // with an id.
    gdk_window_ensure_native(surface);
    // No background for the X server to fill exposed parts with either:
    // they keep what was there until the renderer's next frame.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_pattern(surface, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  keyboard_.set_client_window(gtk_widget_get_window(GTK_WIDGET(window_)));
  reported_scale_ = scale();
  queue_->toplevel = window_;
}

GtkMainWindow::~GtkMainWindow() {
  // Its menus go while the window that holds them is still whole.
  menu_bar_.reset();
  popup_.reset();
  // Another window may have registered itself in the shared queue meanwhile; its entry is left
  // alone.
  if (queue_->toplevel == window_) queue_->toplevel = nullptr;
  // Destroying the widgets emits signals such as unmap, which would call handlers on an object
  // already being torn down. The handlers go first, and the input method lets go of its window
  // before that window disappears.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(area_, this);
  keyboard_.set_client_window(nullptr);
  gtk_widget_destroy(GTK_WIDGET(window_));
  // gtk_widget_destroy() drops GTK's own reference; this gives back the one taken in the
  // constructor.
  g_object_unref(window_);
}

// Keys, focus and window state are taken from the toplevel, pointer events from the area, so that
// their coordinates start at the area's corner and not under the menu bar. The destructor
// disconnects these two widgets by the data pointer; a signal connected on a further object needs
// its own disconnect there.
void GtkMainWindow::connect() {
  GtkWidget* top = GTK_WIDGET(window_);
  g_signal_connect(top, "key-press-event", G_CALLBACK(Handlers::key), this);
  g_signal_connect(top, "key-release-event", G_CALLBACK(Handlers::key), this);
  g_signal_connect(top, "focus-in-event", G_CALLBACK(Handlers::focus), this);
  g_signal_connect(top, "focus-out-event", G_CALLBACK(Handlers::focus), this);
  g_signal_connect(top, "delete-event", G_CALLBACK(Handlers::delete_event), this);
  g_signal_connect(top, "configure-event", G_CALLBACK(Handlers::configure), this);
  g_signal_connect(top, "window-state-event", G_CALLBACK(Handlers::window_state), this);
  g_signal_connect(top, "map-event", G_CALLBACK(Handlers::map), this);
  g_signal_connect(top, "unmap-event", G_CALLBACK(Handlers::unmap), this);
  g_signal_connect(top, "notify::scale-factor", G_CALLBACK(Handlers::scale_changed), this);
  g_signal_connect(top, "drag-data-received", G_CALLBACK(Handlers::dropped), this);
  g_signal_connect(area_, "draw", G_CALLBACK(Handlers::draw), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(Handlers::allocated), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(Handlers::motion), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(Handlers::button), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(Handlers::button), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(Handlers::scroll), this);
  g_signal_connect(area_, "leave-notify-event", G_CALLBACK(Handlers::left), this);
}

// Created on the first call, so a window that never asks has no bar. The area is packed from the
// end and the bar from the start, which puts the bar on top whatever the order of creation. The
// window keeps ownership of the returned pointer.
MenuBar* GtkMainWindow::menu_bar() {
  if (!menu_bar_) {
    menu_bar_ = std::make_unique<GtkMenuBarWidget>();
    gtk_box_pack_start(GTK_BOX(box_), menu_bar_->widget(), FALSE, FALSE, 0);
  }
  return menu_bar_.get();
}

std::unique_ptr<TutorialPill> GtkMainWindow::create_tutorial_pill(const PillTexts& texts,
                                                                std::shared_ptr<PillFlags> flags) {
  return GtkTutorialPill::create(*this, window_, texts, std::move(flags));
}

std::unique_ptr<PanelSystem> GtkMainWindow::create_panel_system(PanelSystemServices services) {
  return std::make_unique<GtkPanelSystem>(window_, std::move(services), PanelViewOptions{}, area_);
}

int GtkMainWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

// Called on each allocation and after a scale change; the comparison in physical pixels lets only
// real changes through.
void GtkMainWindow::queue_size() {
  GtkAllocation allocation{};
  gtk_widget_get_allocation(area_, &allocation);
  // The size the area last had is what it has again when shown after a hide.
  if (gtk_widget_get_visible(GTK_WIDGET(window_)) && allocation.width > 1 && allocation.height > 1) {
    expected_size_ = {static_cast<std::uint32_t>(allocation.width), static_cast<std::uint32_t>(allocation.height)};
  }
  const std::array<std::uint32_t, 2> size = inner_size();
  if (reported_size_ == size) return;
  reported_size_ = size;
  queue_->events.emplace_back(Resized{size[0], size[1]});
}

// Takes logical coordinates within the area: (10.5, 20) at scale 2 is reported as (21, 40).
void GtkMainWindow::queue_pointer(double x, double y) {
  const auto factor = static_cast<double>(scale());
  const std::array<float, 2> position{static_cast<float>(x * factor), static_cast<float>(y * factor)};
  if (reported_pointer_ == position) return;
  reported_pointer_ = position;
  queue_->events.emplace_back(CursorMoved{position[0], position[1]});
}

// The window manager's word replaces whatever set_fullscreen() assumed.
void GtkMainWindow::update_window_state(GdkWindowState state) {
  iconified_ = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  withdrawn_ = (state & GDK_WINDOW_STATE_WITHDRAWN) != 0;
  fullscreen_ = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  update_occlusion();
}

void GtkMainWindow::update_occlusion() {
  // Hidden before the first show is how the window starts, not an
  // occlusion: the first frame must not wait for a resume.
  if (!mapped_once_) return;
  // One cause is enough, and several may come together. Minimising may set the iconified state and
  // then unmap the window; the second step finds the value unchanged and queues nothing.
  const bool occluded = iconified_ || withdrawn_ || !mapped_;
  if (occluded == occluded_) return;
  occluded_ = occluded;
  queue_->events.emplace_back(Occluded{occluded});
}

// A string_view need not end in a null byte, which GTK requires, so the title is copied first.
void GtkMainWindow::set_title(std::string_view title) { gtk_window_set_title(window_, std::string(title).c_str()); }

double GtkMainWindow::scale_factor() const { return static_cast<double>(scale()); }

std::array<std::uint32_t, 2> GtkMainWindow::inner_size() const {
  const auto factor = static_cast<std::uint32_t>(scale());
  GtkAllocation allocation{};
  gtk_widget_get_allocation(area_, &allocation);
  // Before the first show GTK has allocated nothing yet (1 × 1); the size
  // asked for is what the area will get.
  if (!gtk_widget_get_visible(GTK_WIDGET(window_)) || allocation.width <= 1 || allocation.height <= 1) {
    return {expected_size_[0] * factor, expected_size_[1] * factor};
  }
  return {static_cast<std::uint32_t>(allocation.width) * factor, static_cast<std::uint32_t>(allocation.height) * factor};
}

// Covers the window manager's frame as well as the content, unlike inner_size(). Empty while the
// toplevel has no GDK window.
std::optional<PhysicalRect> GtkMainWindow::outer_rect() const {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  if (surface == nullptr) return std::nullopt;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(surface, &frame);
  const int factor = scale();
  return PhysicalRect{frame.x * factor, frame.y * factor, frame.width * factor, frame.height * factor};
}

std::optional<PhysicalRect> GtkMainWindow::nearest_work_area() const {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  if (surface == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // The work area is scaled by its monitor's own factor, which need not be the one the window
  // currently reports.
  const int factor = std::max(1, gdk_monitor_get_scale_factor(monitor));
  return PhysicalRect{area.x * factor, area.y * factor, area.width * factor, area.height * factor};
}

// At scale 2, a request for 1601 × 1200 becomes 801 × 600 logical. If the window is 800 × 630
// around an area of 800 × 600, the extra height is 30 and the window is resized to 801 × 630.
void GtkMainWindow::request_inner_size(std::uint32_t width, std::uint32_t height) {
  const int factor = scale();
  const std::uint32_t logical_width = to_logical(width, factor);
  const std::uint32_t logical_height = to_logical(height, factor);
  // Whatever sits around the area (a menu bar) keeps its size.
  gint window_width = 0;
  gint window_height = 0;
  gtk_window_get_size(window_, &window_width, &window_height);
  GtkAllocation allocation{};
  gtk_widget_get_allocation(area_, &allocation);
  gint extra_width = 0;
  gint extra_height = 0;
  // Without a real allocation the difference would be meaningless, so nothing is added; before the
  // first show, show_and_focus() adds the bar's height instead.
  if (gtk_widget_get_visible(GTK_WIDGET(window_)) && allocation.width > 1 && allocation.height > 1) {
    extra_width = std::max(0, window_width - allocation.width);
    extra_height = std::max(0, window_height - allocation.height);
  }
  // Remembered because inner_size() answers from it while the window is hidden.
  expected_size_ = {logical_width, logical_height};
  gtk_window_resize(window_, static_cast<gint>(logical_width) + extra_width,
                    static_cast<gint>(logical_height) + extra_height);
}

void GtkMainWindow::set_outer_position(std::int32_t x, std::int32_t y) {
  const int factor = scale();
  gtk_window_move(window_, x / factor, y / factor);
}

// Gives 0 when the area has no GDK window, so callers must check before using the id.
unsigned long GtkMainWindow::native_surface() {
  GdkWindow* surface = gtk_widget_get_window(area_);
  if (surface == nullptr) return 0;
  gdk_window_ensure_native(surface);
  return gdk_x11_window_get_xid(surface);
}

void GtkMainWindow::show_and_focus() {
  // Only before the first mapping: later the window's size already includes the bar, and adding it
  // again would make the window grow with each show. An area of 800 with a bar of 28 gives a
  // window height of 828.
  if (menu_bar_ && !mapped_once_) {
    // The drawing area keeps the size asked for (the remembered one); the
    // bar, whose height is known only once it holds its menus, adds to the
    // window's.
    gint bar_height = 0;
    gtk_widget_get_preferred_height(menu_bar_->widget(), nullptr, &bar_height);
    const auto width = static_cast<gint>(expected_size_[0]);
    const auto height = static_cast<gint>(expected_size_[1]) + bar_height;
    gtk_window_set_default_size(window_, width, height);
    gtk_window_resize(window_, width, height);
  }
  gtk_widget_show_all(GTK_WIDGET(window_));
  // Presenting would restore a minimised window, so that one stays minimised; an active window
  // needs no further request for the focus.
  if (!iconified_ && gtk_window_is_active(window_) == FALSE) gtk_window_present(window_);
}

bool GtkMainWindow::is_minimized() const { return iconified_; }

bool GtkMainWindow::is_active() const { return gtk_window_is_active(window_) != FALSE; }

bool GtkMainWindow::is_fullscreen() const { return fullscreen_; }

void GtkMainWindow::set_fullscreen(bool fullscreen) {
  if (fullscreen) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
  // The window manager confirms through a state event; until then the
  // request is the state.
  fullscreen_ = fullscreen;
}

}  // namespace tessary::platform
