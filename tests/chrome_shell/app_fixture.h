#pragma once
// An application state as the first resume leaves it, on fakes: a window, a
// render thread that records its commands, scripted dialogs, a clipboard in
// memory, a fake clock and the default key bindings.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chrome/menu/default_bindings.h"
#include "chrome/shell/app.h"
#include "chrome/shell/event_loop.h"
#include "chrome/shell/panic.h"
#include "app_actions/load.h"
#include "chrome/shell/resume.h"
#include "neuro/history_store.h"
#include "shell_fakes.h"

namespace tessary::chrome::shell::fakes {

class MemoryHistoryStore final : public neuro::HistoryStore {
 public:
  neuro::SessionHistory load() override { return history; }
  void save(const neuro::SessionHistory& saved) override {
    history = saved;
    ++saves;
  }
  neuro::SessionHistory history;
  int saves = 0;
};

class AppFixture : public ::testing::Test {
 protected:
  AppFixture() {
    app.services.windows = &windows;
    app.services.dialogs = &dialogs;
    app.services.crash = &crash;
    app.services.clipboard = &clipboard;
    app.services.clock = &clock;
    app.services.panics = &panics;
    auto store = std::make_unique<MemoryHistoryStore>();
    history = store.get();
    app.neuro_store = std::move(store);
    app.neuro = neuro::create_neuro_state(clock, *app.neuro_store);
    app.bindings = menu::default_key_bindings();
    app.active_contexts.insert("Editor");
  }

  // The state after the first resume with this document (rich unless said).
  void open(std::string text, EditingMode mode = EditingMode::Wysiwyg) {
    auto window = std::make_unique<FakeMainWindow>();
    main_window = window.get();
    app.window = std::move(window);
    app.window_shown = true;
    app.inner_size = main_window->size;
    app.render_sender = render.sender();
    app.render_feedback = render.feedback();
    app.scroll_offset_cell = render.scroll_offset_cell();
    app.editor = app_actions::editor_for_text(std::move(text), mode);
  }

  std::vector<std::string> commands() { return command_names(render.take()); }

  FakeClock clock;
  FakeWindowSystem windows;
  ScriptedDialogs dialogs;
  CountingCrashReporter crash;
  PanicReporter panics{&crash};
  MemoryClipboard clipboard;
  RecordingRenderHandle render;
  MemoryHistoryStore* history = nullptr;
  FakeMainWindow* main_window = nullptr;
  EventLoop loop;
  App app;
};

}  // namespace tessary::chrome::shell::fakes
