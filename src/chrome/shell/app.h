#pragma once
// The application state of the UI thread: the one record that the event loop
// hands to its handlers, owned by the main thread alone. Every other thread
// sees only what the shell sends it (render commands) or what it publishes
// (the render feedback).

#include <array>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app_actions/document_path.h"
#include "chronicle/state.h"
#include "chrome/shell/autosave.h"
#include "chrome/shell/demo_driver.h"
#include "chrome/shell/layout_state.h"
#include "chrome/shell/menu_state.h"
#include "chrome/shell/panic.h"
#include "chrome/shell/render_handle.h"
#include "chrome/shell/sidebar_state.h"
#include "chrome/shell/spelling.h"
#include "chrome/shell/turn_hooks.h"
#include "config/atomic_write.h"
#include "core/channel.h"
#include "core/clock.h"
#include "editor/manuscript_undo.h"
#include "editor/shared/clipboard_provider.h"
#include "editor/target.h"
#include "export/typesetting_engine.h"
#include "find/find.h"
#include "keymap/binding.h"
#include "neuro/history_file.h"
#include "neuro/neuro.h"
#include "platform/shell/crash_reporter.h"
#include "chrome/webview/hosts.h"
#include "chrome/popups/popup_panels.h"
#include "platform/shell/dialogs.h"
#include "platform/shell/window_shell.h"
#include "render_thread/render_command.h"
#include "render_thread/render_feedback.h"
#include "session/session.h"
#include "spellcheck/service.h"
#include "text_layout/pointer/pointer.h"

namespace tessary::chrome::shell {

// What `main` reads from the command line.
struct StartupOptions {
  bool demo_requested = false;
  bool tutorial_requested = false;
  std::optional<std::filesystem::path> cli_path;
};

// The platform facilities the shell talks to; each outlives the App.
struct AppServices {
  platform::WindowSystem* windows = nullptr;
  platform::Dialogs* dialogs = nullptr;
  platform::CrashReporter* crash = nullptr;
  editor::ClipboardProvider* clipboard = nullptr;
  const Clock* clock = &SystemClock::instance();
  PanicReporter* panics = &process_panic_reporter();
  // Lays out the PDF export; without it a PDF export fails with a notice.
  exporting::TypesettingEngine* typesetting = nullptr;
  // How a structural move writes a document (atomically); tests make one
  // chosen write fail through it.
  std::function<config::FileWriteOutcome(const std::filesystem::path&, std::string_view)> write_document =
      config::write_file_atomically;
  // Builds the spell checker on its thread; none: no spell checking.
  spellcheck::CheckerFactory spell_checker_factory;
  // Starts an update check on a thread of its own (manual: asked for by the
  // writer); the program's starter wakes the loop when a result waits.
  std::function<void(bool manual)> start_update_check = {};
  // Starts the writing history service; none: no history.
  std::function<std::unique_ptr<chronicle::ChronicleState>()> start_history;
};

class SidebarWindow;

struct App {
  AppServices services;

  // Document and editing.
  app_actions::DocumentPath document_path;
  std::optional<editor::Editor> editor;
  // Closing or replacing this document never asks to save it (the
  // tutorial's text).
  bool discard_without_prompt = false;
  std::optional<SteadyInstant> last_key_time;
  // Saves that failed in a row; autosave backs off while it lasts.
  SaveFailureStreak save_failures;
  find::FindState find;
  bool find_bar_open = false;
  bool find_matches_changed = false;
  editor::ManuscriptUndo manuscript_undo;
  std::uint32_t manuscript_word_target = 0;
  bool suppress_unsaved_prompt = false;

  // Session, rhythm and services.
  session::SessionState session;
  std::unique_ptr<neuro::HistoryStore> neuro_store;
  neuro::NeuroState neuro;
  bool lost_passages_requested = false;
  // Writing history, from the window's set-up on; dropping it stops its
  // worker (waiting at most 250 ms).
  std::unique_ptr<chronicle::ChronicleState> chronicle;
  // The manuscript.toml of the open document's manuscript, as the last
  // manuscript refresh or save found it; none unless the open document is a
  // file in a manuscript. Only such a document is snapshotted, and the goals
  // pane's edits go to this file.
  std::optional<std::filesystem::path> manuscript_config;

  // Rendering and layout.
  std::optional<Sender<render_thread::RenderCommand>> render_sender;
  std::unique_ptr<RenderHandle> render_thread;
  render_thread::SharedFeedback render_feedback;
  render_thread::SharedScrollOffsetCell scroll_offset_cell;
  bool render_paused = false;
  // The window is minimised or hidden: the render thread is paused, but
  // unlike a modal pause every deadline of the loop keeps running.
  bool occluded = false;
  // Full frames still due after a modal dialog closed: the window manager
  // may take its frame off the screen a while after the dialog itself is
  // gone, and an expose for that is not always delivered.
  std::vector<SteadyInstant> repaints_due;
  // The render thread's end was reported to the writer (once).
  bool render_end_reported = false;
  LayoutState layout;
  // From the first resume, an open or a mode switch until the UI thread has
  // taken over the render thread's layout of the new text (or seen that it
  // cannot): the loop polls for it.
  bool awaiting_render_layout = false;
  // The document was replaced and the layout the render thread shares may
  // still be the old text's; cleared once a layout of this text is known.
  bool render_layout_stale = false;
  SteadyInstant render_layout_given_up_at{};

  // Window and input.
  std::unique_ptr<platform::MainWindow> window;
  std::array<std::uint32_t, 2> inner_size{800, 600};
  bool window_focused = true;
  bool window_shown = false;
  bool sidebar_active = false;
  text_layout::PointerState pointer;
  bool scrollbar_hover = false;
  std::optional<float> thumb_drag;
  platform::Modifiers modifiers;
  std::vector<keymap::KeyBinding> bindings;
  keymap::ActiveContexts active_contexts;

  // Spell checking, from the window's set-up on; dropping it stops and
  // joins its thread.
  std::unique_ptr<spellcheck::SpellcheckState> spellcheck;
  std::optional<PendingSpellingMenu> pending_spelling_menu;

  // Menus and panels.
  MenuState menus;
  bool sidebar_open = false;
  bool sidebar_pane_structure = false;
  bool outline_stale = false;
  bool stats_stale = true;
  // The path of every entry of the structure outline last built, in outline
  // order; an entry without a path is the untitled open document. The
  // sidebar's events name files by their place in this list.
  std::vector<std::optional<std::filesystem::path>> outline_files;
  // The words the open document's manuscript tells spell checking to
  // ignore, as the last manuscript refresh found them (empty outside a
  // manuscript); the spell checker takes them from here.
  std::vector<std::string> manuscript_ignored_words;
  std::optional<SteadyInstant> manuscript_refresh_due;
  bool reflection_shown = false;
  // The panels' windows over the main window and their hosts, once the
  // window is up; none where the window system has no web views. The hosts
  // go first.
  std::unique_ptr<platform::PanelSystem> panel_system;
  std::unique_ptr<webview::PanelHosts> panel_hosts;
  // Quick open, recover and the find bar over those hosts (gone before
  // them).
  std::unique_ptr<popups::PopupPanels> popups;

  // The sidebar: its window once made (it lives until the main window goes),
  // the state last written to settings.toml (2: nothing written yet), the
  // closed documents' scenes, and the manuscript's word total with the open
  // document's words at the last full count.
  std::shared_ptr<SidebarWindow> sidebar_window;
  std::uint8_t saved_sidebar_visible = 2;
  bool saved_sidebar_pane = false;
  StructureCache structure_cache;
  std::array<std::uint32_t, 2> word_totals{0, 0};
  // This turn applied an edit from the goals pane (its figures are pushed).
  bool goal_edits_applied = false;

  // Command line, demonstration and tutorial.
  std::optional<std::filesystem::path> cli_path;
  bool demo_requested = false;
  bool tutorial_requested = false;
  // The script being played (demonstration or tutorial), none otherwise.
  std::optional<DemoDriver> demo;
  bool tutorial_active = false;
  // The tutorial ended and its text is still open, with the pill inviting a
  // new document.
  bool tutorial_document = false;
  // That text was changed after the tutorial ended: it is the writer's now.
  bool tutorial_text_changed = false;
  std::unique_ptr<platform::TutorialPill> tutorial_pill;
  std::shared_ptr<platform::PillFlags> pill_flags = std::make_shared<platform::PillFlags>();

  // When the process started, for the start-up figures.
  std::optional<SteadyInstant> started_at;
  bool settled_logged = false;

  // The steps of later subsystems in the per-turn work, absent until built.
  TurnHooks hooks;

  SteadyInstant now() const { return services.clock->steady_now(); }
};

}  // namespace tessary::chrome::shell
