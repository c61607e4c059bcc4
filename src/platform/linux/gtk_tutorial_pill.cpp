/*
 * Shows a small floating text window that slides and fades in over the main window and later
 * leaves the same way. `create` measures the text, places the window fully transparent and starts
 * a timer; each tick asks the animation for a frame and applies it. The timer stops when a
 * movement is done, and `leave` starts it again for the way out. Text and font are measured in
 * device px, while GTK is given logical px, so sizes and positions are divided by `scale_`. The
 * shared flags choose which text is drawn and receive the press.
 */
#include "platform/linux/gtk_tutorial_pill.h"

#include <algorithm>
#include <chrono>

#include "platform/linux/gtk_popup_window.h"

namespace tessary::platform {

namespace {

constexpr double PILL_FONT_POINTS = 12.0;

SteadyInstant monotonic_now() { return SteadyInstant(std::chrono::microseconds(g_get_monotonic_time())); }

// The desktop's interface font (family and style), at the pill's size.
PangoFontDescription* interface_font(double dpi) {
  gchar* name = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-font-name", &name, nullptr);
  PangoFontDescription* font = pango_font_description_from_string(name != nullptr ? name : "Sans");
  g_free(name);
  pango_font_description_set_weight(font, PANGO_WEIGHT_NORMAL);
  // 12 pt in device px (16 px at 96 dpi), as the window is drawn 1:1.
  pango_font_description_set_absolute_size(font, dpi * PILL_FONT_POINTS / 72.0 * PANGO_SCALE);
  return font;
}

}  // namespace

// The functions GTK and GLib call, with the bare pill pointer as `data`. They rely on the
// destructor stopping the timer and destroying the window while the pill still exists.
struct GtkTutorialPill::Handlers {
  static gboolean draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* pill = static_cast<GtkTutorialPill*>(data);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, pill->current_text().c_str());
    pango_layout_set_font_description(layout, pill->font_);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    const int area_width = gtk_widget_get_allocated_width(widget);
    const int area_height = gtk_widget_get_allocated_height(widget);
    // The layout is in device px; the widget in logical px.
    cairo_save(cr);
    cairo_scale(cr, 1.0 / pill->scale_, 1.0 / pill->scale_);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Centres the text in device px: at scale 2, a widget 150 px wide spans 300, so text 200 px
    // wide starts at 50.
    cairo_move_to(cr, (area_width * pill->scale_ - width) / 2.0, (area_height * pill->scale_ - height) / 2.0);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    return TRUE;
  }

  static gboolean pressed(GtkWidget*, GdkEventButton* event, gpointer data) {
    // GTK sends an extra double-click event after the second press, with a type of its own;
    // checking the type keeps that press from counting twice.
    if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_BUTTON_PRESS) {
      pill_pressed(*static_cast<GtkTutorialPill*>(data)->flags_);
    }
    return TRUE;
  }

  static gboolean tick(gpointer data) {
    return static_cast<GtkTutorialPill*>(data)->tick() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  static void destroyed(GtkWidget*, gpointer data) {
    auto* pill = static_cast<GtkTutorialPill*>(data);
    pill->window_ = nullptr;
    // Needed when the window goes down with its owner, so that no tick is left waiting for a
    // window that is gone.
    pill->stop_timer();
  }
};

GtkTutorialPill::GtkTutorialPill(const MainWindow& owner, PillTexts texts, std::shared_ptr<PillFlags> flags)
    : owner_(owner), texts_(std::move(texts)), flags_(std::move(flags)) {}

// Returns null when the main window has no rectangle or the popup cannot be made. Measuring comes
// before the window exists, because the text size decides the geometry.
std::unique_ptr<TutorialPill> GtkTutorialPill::create(const MainWindow& owner, GtkWindow* owner_window,
                                                      const PillTexts& texts, std::shared_ptr<PillFlags> flags) {
  const std::optional<PhysicalRect> outer = owner.outer_rect();
  if (!outer) return nullptr;
  std::unique_ptr<GtkTutorialPill> pill(new GtkTutorialPill(owner, texts, std::move(flags)));
  pill->scale_ = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(owner_window)));
  pill->font_ = interface_font(pill->dpi());
  const auto [text_width, text_height] = pill->measure(pill->texts_.during);
  const PillGeometry geometry = pill_geometry(*outer, text_width, text_height, pill->dpi());

  GtkWidget* window = create_popup_window(owner_window, PopupKind::NeverFocused, PILL_WINDOW_TITLE);
  if (window == nullptr) return nullptr;
  pill->window_ = window;
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window, "draw", G_CALLBACK(Handlers::draw), pill.get());
  g_signal_connect(window, "button-press-event", G_CALLBACK(Handlers::pressed), pill.get());
  g_signal_connect(window, "destroy", G_CALLBACK(Handlers::destroyed), pill.get());

  const int s = pill->scale_;
  gtk_window_set_default_size(GTK_WINDOW(window), std::max(1, geometry.width / s), std::max(1, geometry.height / s));
  // Starts `slide` px below the resting place and invisible, so that showing the window does not
  // flash it before the first frame.
  gtk_window_move(GTK_WINDOW(window), geometry.x / s, (geometry.y + geometry.slide) / s);
  gtk_widget_set_opacity(window, 0.0);
  gtk_widget_realize(window);
  pill->set_shape(geometry);
  // Must be set before the timer starts, since `tick` ends the timer when there is no animation.
  pill->animation_.emplace(geometry, monotonic_now());
  gtk_widget_show(window);
  pill->start_timer();
  return pill;
}

GtkTutorialPill::~GtkTutorialPill() {
  stop_timer();
  // The window goes before the font, because `draw` uses the font as long as the window lives.
  destroy_window();
  if (font_ != nullptr) pango_font_description_free(font_);
}

const std::string& GtkTutorialPill::current_text() const {
  return flags_->clickable.load() ? texts_.after : texts_.during;
}

// At scale 2 this is 192, which makes the 12 pt font 32 device px high.
double GtkTutorialPill::dpi() const { return 96.0 * scale_; }

// Uses a context of its own from the default font map, as `create` calls this before there is a
// widget. The font's size is absolute, so the context's resolution does not change the result.
std::pair<int, int> GtkTutorialPill::measure(const std::string& text) const {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font_);
  pango_layout_set_text(layout, text.c_str(), -1);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  g_object_unref(context);
  return {width, height};
}

void GtkTutorialPill::set_shape(const PillGeometry& geometry) {
  if (window_ == nullptr) return;
  // The rounded outline as a one-bit mask, in the window's logical px: a
  // shaped window needs no compositor.
  const int s = scale_;
  const int width = std::max(1, geometry.width / s);
  const int height = std::max(1, geometry.height / s);
  // `corner` is used as a diameter, and the radius is held to half of each side so that the arcs
  // cannot overlap. With a corner of 40, scale 2 and a height of 18 logical px, 10 is cut to 9.
  const double radius = std::min({geometry.corner / 2.0 / s, width / 2.0, height / 2.0});
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
  cairo_t* cr = cairo_create(mask);
  cairo_new_sub_path(cr);
  cairo_arc(cr, width - radius, radius, radius, -G_PI / 2, 0);
  cairo_arc(cr, width - radius, height - radius, radius, 0, G_PI / 2);
  cairo_arc(cr, radius, height - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr, radius, radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
  gtk_widget_shape_combine_region(window_, region);
  cairo_region_destroy(region);
  cairo_surface_destroy(mask);
}

void GtkTutorialPill::apply(const PillFrame& frame) {
  if (window_ == nullptr) return;
  gtk_window_move(GTK_WINDOW(window_), frame.x / scale_, frame.y / scale_);
  // Turns the 0 to 255 alpha into GTK's 0 to 1: 51 gives 0.2.
  gtk_widget_set_opacity(window_, frame.alpha / 255.0);
}

void GtkTutorialPill::start_timer() {
  if (timer_ == 0) timer_ = g_timeout_add(PILL_TIMER_MS, Handlers::tick, this);
}

void GtkTutorialPill::stop_timer() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
}

// The return value tells GLib whether to keep the source. Wherever it is false, `timer_` is
// already 0, so `start_timer` can start a new one and `stop_timer` does not remove a source that
// is ending by itself.
bool GtkTutorialPill::tick() {
  if (window_ == nullptr || !animation_) {
    timer_ = 0;
    return false;
  }
  const PillPhase phase = animation_->phase();
  const PillFrame frame = animation_->step(monotonic_now());
  // Only the end of the leaving phase destroys the window; after the other movements it stays up
  // without a timer.
  if (phase == PillPhase::Leaving && frame.finished) {
    timer_ = 0;
    destroy_window();
    return false;
  }
  apply(frame);
  if (frame.finished) timer_ = 0;
  return !frame.finished;
}

void GtkTutorialPill::show_finished() {
  if (window_ == nullptr || !animation_) return;
  const std::optional<PhysicalRect> outer = owner_.outer_rect();
  const auto [text_width, text_height] = measure(texts_.after);
  // Without a rectangle for the main window, the pill keeps its present geometry.
  PillGeometry geometry = animation_->geometry();
  if (outer) geometry = pill_geometry(*outer, text_width, text_height, dpi());
  // The animation gets the new geometry too, so that later frames start from the new place and not
  // the old one.
  animation_->set_geometry(geometry);
  set_shape(geometry);
  const int s = scale_;
  gtk_window_resize(GTK_WINDOW(window_), std::max(1, geometry.width / s), std::max(1, geometry.height / s));
  gtk_window_move(GTK_WINDOW(window_), geometry.x / s, geometry.y / s);
  if (GdkWindow* surface = gtk_widget_get_window(window_)) {
    GdkCursor* hand = gdk_cursor_new_from_name(gdk_window_get_display(surface), "pointer");
    gdk_window_set_cursor(surface, hand);
    if (hand != nullptr) g_object_unref(hand);
  }
  gtk_widget_queue_draw(window_);
}

// `begin_leaving` tells whether a timer is needed; if one is still running from the way in,
// `start_timer` keeps it.
void GtkTutorialPill::leave() {
  if (window_ == nullptr) return;
  if (!animation_) {
    destroy_window();
    return;
  }
  if (animation_->begin_leaving(monotonic_now())) start_timer();
}

void GtkTutorialPill::destroy_window() {
  if (window_ == nullptr) return;
  GtkWidget* window = window_;
  // Cleared before the destroy call, so that a nested call returns at once; the `destroy` signal
  // then runs `destroyed`, which finds the timer already stopped.
  window_ = nullptr;
  stop_timer();
  gtk_widget_destroy(window);
}

}  // namespace tessary::platform
