/*
 * Carries start-up from a bare App to a visible window holding a document. resumed picks the path
 * to open and load_start_document turns it into an editor, while the two geometry functions choose
 * the size and place to create the window with. setup_window then fits the real frame to the work
 * area, waits for the render thread, and moves window and editor into App. The order inside it
 * matters: the renderer gets its text before the editor is moved, and the window is shown only
 * after the wait for a first frame. A second call to resumed does nothing once App holds a window
 * or a render sender.
 */
#include "chrome/shell/sidebar.h"
#include "chrome/shell/resume.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "app_actions/dialogs.h"
#include "app_actions/load.h"
#include "chrome/shell/app.h"
#include "chrome/shell/dialog_panels.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/history.h"
#include "chrome/shell/demo_drive.h"
#include "chrome/shell/panels.h"
#include "chrome/shell/popups.h"
#include "chrome/shell/documents.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/manuscript_refresh.h"
#include "chrome/shell/menu_bar.h"
#include "chrome/shell/panic.h"
#include "chrome/shell/render_commands.h"
#include "chrome/shell/spelling.h"
#include "core/log.h"
#include "i18n/ui_text.h"
#include "session/session.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view SHELL_TARGET = "tessary::chrome::shell";
constexpr std::chrono::milliseconds FIRST_FRAME_WAIT{1000};
// How long the loop polls for the render thread's first layout at most.
constexpr std::chrono::seconds FIRST_LAYOUT_POLL{10};

// Milliseconds since the process started, for the start-up line.
long long since_start(const App& app) {
  // Without a recorded start the log line reads 0 ms rather than failing.
  if (!app.started_at) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(app.now() - *app.started_at).count();
}

// Halves round away from zero. NaN becomes 0 and out-of-range values stick at the limits, because
// converting such a double to an integer is undefined behaviour.
std::int32_t round_to_i32(double value) {
  if (std::isnan(value)) return 0;
  value = std::round(value);
  return static_cast<std::int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// NaN, zero and negative lengths all give 0. The upper bound is the largest 32-bit unsigned value,
// which a double holds exactly, so the cast stays in range.
std::uint32_t round_to_u32(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  return static_cast<std::uint32_t>(std::min(std::round(value), 4294967295.0));
}

// restore is set only when the file's hash matched the session's record; otherwise the document
// opens without stored cursor or scroll positions.
struct LoadedDocument {
  editor::Editor editor;
  std::filesystem::path path;
  std::optional<session::RestoredPositions> restore;
};

// Reads the file and builds its editor; a read failure goes back to the caller, which decides
// whether the user hears of it. The editing mode comes from the first source that has one: the
// session's record for this exact text, the session's mode for this path, the default in the
// settings, then Wysiwyg.
std::expected<LoadedDocument, app_actions::OpenFailure> load_start_document(App& app,
                                                                          const std::filesystem::path& path,
                                                                          const settings::Settings& settings) {
  std::expected<app_actions::DocumentText, app_actions::OpenFailure> read = app_actions::read_document_text(path);
  if (!read) {
    log::get(SHELL_TARGET)->warn("starting untitled: {} could not be read ({})", path.string(), read.error().reason);
    return std::unexpected(std::move(read.error()));
  }
  std::string text = std::move(read->text);
  const std::uint64_t hash = read->hash;
  const session::FileRestore restore = session::restore_state_for(app.session, path, hash);
  EditingMode mode = EditingMode::Wysiwyg;
  if (restore.hash_matches) {
    mode = restore.editing_mode;
  } else if (std::optional<EditingMode> stored = session::editing_mode_for(app.session, path)) {
    mode = *stored;
  } else if (settings.default_editing_mode) {
    mode = *settings.default_editing_mode;
  }
  LoadedDocument loaded{app_actions::editor_for_text(std::move(text), mode), path, std::nullopt};
  if (restore.hash_matches) {
    // Stored offsets may come from another text: clamped to this one and
    // moved to a character boundary before the rope sees them.
    const session::RestoredPositions positions = session::clamp_restore_to_text(restore, loaded.editor.text());
    // Both ends get the same offset, so the caret returns but no selected range does.
    loaded.editor.set_selection(editor::Selection{positions.cursor_offset, positions.cursor_offset, 1});
    loaded.restore = positions;
  }
  return loaded;
}

// Corrects the created window by its real outer frame, which is known only now. If the frame or
// the work area cannot be had, or the frame already fits, the window stays where it is.
void place_window(platform::MainWindow& window) {
  const std::optional<platform::PhysicalRect> outer = window.outer_rect();
  if (!outer) return;
  const std::optional<platform::PhysicalRect> work_area = window.nearest_work_area();
  if (!work_area) return;
  const std::array<std::uint32_t, 2> client = window.inner_size();
  const std::optional<Placement> placement = place_in_work_area(*outer, client[0], client[1], *work_area);
  if (!placement) return;
  window.request_inner_size(placement->inner_width, placement->inner_height);
  window.set_outer_position(placement->outer.x, placement->outer.y);
}

// Takes ownership of the window and the editor and hands both to App on the way. Code before those
// moves must use the parameters, code after them app.window and app.editor.
void setup_window(App& app, std::unique_ptr<platform::MainWindow> window, editor::Editor editor,
                  std::optional<session::RestoredPositions> restore) {
  const long long window_made = since_start(app);
  place_window(*window);
  // Read after place_window, which may have asked for another size.
  app.inner_size = window->inner_size();

  // The render thread brought the GPU up while the window and the document
  // were made; now it gets the surface and lays the first document out.
  if (app.render_thread) {
    // Text and styles are taken from the local editor here, before it is moved into App further
    // down.
    render_thread::AttachRequest request;
    request.target = gpu::WindowSurface{window->native_surface()};
    request.scale = window->scale_factor();
    request.text = editor.text();
    request.styles = editor.style_snapshot();
    app.render_thread->attach(std::move(request));
    // Blocks until the render thread answers; start-up cannot go on without a renderer, so an
    // error ends in fatal.
    if (render_thread::SetupAnswer answer = app.render_thread->wait_ready(); !answer) fatal(answer.error());
  }
  const long long renderer_ready = since_start(app);
  start_spelling(app);
  start_history(app);

  // The variable shares its name with the namespace. This compiles because a name before :: is
  // looked up only among namespaces and types, so settings:: still means the namespace.
  const settings::Settings settings = settings::load_settings();
  app.sidebar_pane_structure = settings.sidebar && settings.sidebar->pane == settings::SidebarPane::Structure;
  app.window = std::move(window);
  if (platform::MenuBar* bar = app.window->menu_bar()) {
    assemble_menu_bar(app, *bar);
    app.hooks.menu_events = run_menu_events;
    app.hooks.menu_loop_ended = react_to_menu_loop_end;
  }

  if (app.render_thread) {
    app.awaiting_render_layout = true;
    app.render_layout_given_up_at = app.now() + FIRST_LAYOUT_POLL;
    app.render_sender = app.render_thread->sender();
    app.render_feedback = app.render_thread->feedback();
    app.scroll_offset_cell = app.render_thread->scroll_offset_cell();
    // Exposes are answered at once, so that a modal dialog (whose loop keeps
    // the shell's events waiting) never stands over the remains of the one
    // before it: a paused render thread copies its last image back.
    app.window->set_expose_handler([sender = *app.render_sender] {
      send_render_command(&sender, render_thread::Repaint{});
    });
  }
  // The count must be taken before the next line moves the editor away.
  neuro::set_session_words(app.neuro, editor.word_count());
  app.editor = std::move(editor);
  // The first document is loaded: its whole text is checked first.
  reset_spelling(app);

  send_selection(app);
  if (restore) {
    send_render_command(app, render_thread::RestoreScrollAnchor{restore->scroll_anchor_byte,
                                                                restore->scroll_anchor_delta});
  }
  // The wait is bounded and its outcome is not consulted: a slow first frame delays the window but
  // does not keep it hidden.
  if (app.render_thread) app.render_thread->wait_first_frame(FIRST_FRAME_WAIT);
  app.window->show_and_focus();
  app.window_shown = true;
  // The panels' views are warmed later, when the loop first has nothing to do.
  setup_panels(app);
  install_popups(app);
  refresh_manuscript(app, false);
  schedule_manuscript_offer(app);
  app.hooks.manuscript_refresh = run_due_manuscript_refresh;
  install_dialog_panel_hooks(app);
  install_sidebar(app);
  restore_saved_sidebar(app);
  log::get(SHELL_TARGET)
      ->info("start-up: window and document at {} ms, renderer ready at {} ms, first frame shown at {} ms",
             window_made, renderer_ready, since_start(app));
}

}  // namespace

// Works in logical pixels. A 1920 x 1080 monitor at scale 1 gives 0.66 * 1920 = 1267.2 and 0.85 *
// 1080 = 918, so 1267 x 918 at x 326, y 65; 3840 x 2160 at scale 2 gives the same.
InitialGeometry initial_window_geometry(const platform::MonitorInfo& monitor) {
  const double scale = monitor.scale > 0 ? monitor.scale : 1.0;
  const double W = monitor.bounds.width / scale;
  const double H = monitor.bounds.height / scale;
  const double mx = monitor.bounds.x / scale;
  const double my = monitor.bounds.y / scale;
  // The monitor's own size is the outermost limit and beats the minimum: on 1024 x 600 the width
  // is raised to 900, but the height, raised to 640, is cut back to 600.
  const double w = std::min(W, std::min(1280.0, std::max(900.0, 0.66 * W)));
  const double h = std::min(H, std::min(1024.0, std::max(640.0, 0.85 * H)));
  return InitialGeometry{
      .width = round_to_u32(w),
      .height = round_to_u32(h),
      .x = round_to_i32(mx + std::max(0.0, (W - w) * 0.5)),
      .y = round_to_i32(my + std::max(0.0, (H - h) * 0.4)),
  };
}

platform::WindowAttributes main_window_attributes(std::string title,
                                                  const std::optional<settings::WindowGeometry>& saved,
                                                  const std::optional<platform::MonitorInfo>& monitor) {
  platform::WindowAttributes attributes;
  attributes.title = std::move(title);
  auto sane = [](std::uint32_t length) { return length >= 1 && length <= 9999; };
  // Both lengths must pass, so a saved 800 x 0 falls through to the monitor. The saved position is
  // copied as it stands; place_window later pulls the window back if it lies outside the work
  // area. With neither source the attributes keep their defaults.
  if (saved && sane(saved->width) && sane(saved->height)) {
    attributes.width = saved->width;
    attributes.height = saved->height;
    attributes.x = saved->x;
    attributes.y = saved->y;
  } else if (monitor) {
    const InitialGeometry geometry = initial_window_geometry(*monitor);
    attributes.width = geometry.width;
    attributes.height = geometry.height;
    attributes.x = geometry.x;
    attributes.y = geometry.y;
  }
  return attributes;
}

// An outer frame of 2000 x 1200 at (100, 50) with a 1984 x 1161 client area, on a 1920 x 1040 work
// area at the origin, becomes 1920 x 1040 at (0, 0) with a 1904 x 1001 client area.
std::optional<Placement> place_in_work_area(const platform::PhysicalRect& outer, std::uint32_t client_width,
                                            std::uint32_t client_height, const platform::PhysicalRect& work_area) {
  // Sums and differences are done in 64 bits, so edges near the 32-bit limits cannot overflow and
  // mixing signed with unsigned lengths cannot wrap.
  const std::int64_t ow = outer.width, oh = outer.height;
  // The frame's share of the outer size, title bar and borders included; it is taken off again at
  // the end because the window is resized by its client area.
  const std::int64_t fw = std::max<std::int64_t>(0, ow - client_width);
  const std::int64_t fh = std::max<std::int64_t>(0, oh - client_height);
  const std::int64_t left = work_area.x, top = work_area.y;
  const std::int64_t right = left + work_area.width, bottom = top + work_area.height;
  const std::int64_t nw = std::max<std::int64_t>(1, std::min(right - left, ow));
  const std::int64_t nh = std::max<std::int64_t>(1, std::min(bottom - top, oh));
  std::int64_t x = outer.x, y = outer.y;
  // The right edge is pulled in first and the left edge applied last, so the left wins if both
  // cannot hold. A frame 800 wide at x 1500 on a 1920 wide area moves to 1120.
  x = std::max(left, right < x + nw ? right - nw : x);
  y = std::max(top, bottom < y + nh ? bottom - nh : y);
  if (x == outer.x && y == outer.y && nw == ow && nh == oh) return std::nullopt;
  return Placement{
      .outer = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(nw),
                static_cast<std::int32_t>(nh)},
      .inner_width = static_cast<std::uint32_t>(std::max<std::int64_t>(1, nw - fw)),
      .inner_height = static_cast<std::uint32_t>(std::max<std::int64_t>(1, nh - fh)),
  };
}

void resumed(App& app, EventLoop& loop) {
  if (app.render_sender || app.window) return;
  // Taking the path out of App means it is used for one attempt only.
  const std::optional<std::filesystem::path> cli_path = std::exchange(app.cli_path, std::nullopt);
  const settings::Settings settings = settings::load_settings();

  std::optional<std::filesystem::path> path = cli_path;
  if (!path && app.session.last_file) {
    const std::filesystem::path last{*app.session.last_file};
    std::error_code error;
    // The error_code overload reports trouble instead of throwing, so a remembered file that is
    // gone or cannot be queried just leaves the path empty.
    if (std::filesystem::exists(last, error) && !error) path = last;
  }
  // The tutorial and the demonstration start on an empty document, even when a file was named.
  if (app.tutorial_requested || app.demo_requested) path.reset();

  std::optional<LoadedDocument> loaded;
  // A file named on the command line that cannot be opened is reported once
  // the window is up; the one the session remembered fails silently.
  std::optional<std::pair<std::filesystem::path, std::string>> cli_failure;
  if (path) {
    std::expected<LoadedDocument, app_actions::OpenFailure> load = load_start_document(app, *path, settings);
    if (load) {
      loaded = std::move(*load);
    } else if (path == cli_path) {
      cli_failure = std::pair{*path, std::move(load.error().reason)};
    }
  }

  std::optional<platform::MonitorInfo> monitor;
  if (app.services.windows) monitor = app.services.windows->primary_monitor();
  // Built from the loaded document, not the requested path, so a file that failed to open does not
  // appear in the title.
  const std::optional<std::filesystem::path> title_path =
      loaded ? std::optional<std::filesystem::path>(loaded->path) : std::nullopt;
  platform::WindowAttributes attributes =
      main_window_attributes(app_actions::format_window_title(title_path, false), settings.window, monitor);

  std::expected<std::unique_ptr<platform::MainWindow>, std::string> window =
      app.services.windows ? app.services.windows->create_window(attributes)
                           : std::unexpected(std::string("no window system"));
  if (!window) {
    log::get(SHELL_TARGET)->error("failed to create window: {}", window.error());
    // There is no window to own the message, hence parented is false. The loop is told to exit
    // whether or not dialogs are available.
    if (app.services.dialogs) {
      const i18n::UiText& text = i18n::ui_text();
      platform::MessageDialogSpec spec{.title = std::string(text.window_failure_title),
                                       .description = std::string(text.window_failure_message),
                                       .level = platform::DialogLevel::Error,
                                       .buttons = {},
                                       .parented = false};
      app.services.dialogs->message(spec);
    }
    loop.exit();
    return;
  }
  if (loaded) {
    // Set before setup_window so that the services started there already find the document's path
    // in App.
    app.document_path = app_actions::DocumentPath::file(loaded->path);
    setup_window(app, std::move(*window), std::move(loaded->editor), loaded->restore);
    // Returning here means an opened document keeps the tutorial from starting, even if it was
    // never completed.
    return;
  }
  setup_window(app, std::move(*window), editor::Editor(editor::WysiwygEditor(document::Document())), std::nullopt);
  if (cli_failure) show_open_failed(app, cli_failure->first, cli_failure->second);
  // A requested demonstration goes before the tutorial, which otherwise runs on request or until
  // the session marks it completed.
  if (app.demo_requested) {
    start_demonstration(app);
  } else if (app.tutorial_requested || !app.session.tutorial_completed) {
    start_tutorial(app);
  }
}

}  // namespace tessary::chrome::shell
