/*
 * Stands in for the platform around the shell, so that shell code can run without a display, a
 * render thread or real dialogs. A test sets answers in public fields, runs the code and then
 * reads the recorded calls from other fields. FakeWindowSystem makes main windows and
 * FakeMainWindow makes tutorial pills; the caller gets ownership, and the maker keeps a raw
 * pointer to the newest one, which is good only while its owner keeps the object.
 * RecordingRenderHandle holds both ends of one command channel, so commands pile up there until
 * take() empties it.
 */
#pragma once
// Fakes of the platform around the shell: a window system that hands out
// scripted events, a window that remembers what was asked of it, dialogs
// that answer from a script, a crash reporter that counts, a clipboard in
// memory and a render handle whose commands can be read back.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chrome/shell/app.h"
#include "chrome/shell/render_handle.h"
#include "core/channel.h"
#include "platform/shell/crash_reporter.h"
#include "platform/shell/dialogs.h"
#include "platform/shell/window_shell.h"

namespace tessary::chrome::shell::fakes {

// A tutorial pill that counts what the shell asks of it; it exists until a
// test says its fade ended.
class FakeTutorialPill final : public platform::TutorialPill {
 public:
  // Cleared by the test and not by leave(), which only counts; a pill that was told to leave
  // therefore still exists until the test says otherwise.
  bool alive = true;
  int finished_shown = 0;
  int leaves = 0;
  bool exists() const override { return alive; }
  void show_finished() override { ++finished_shown; }
  void leave() override { ++leaves; }
};

// Records each popup menu it is asked to show and answers with the index
// the test chose (none: dismissed).
class RecordingPopupMenu final : public platform::PopupMenu {
 public:
  std::vector<std::vector<platform::PopupMenuItem>> shown;
  // Left empty, it makes each menu count as dismissed; a function that returns nullopt does the
  // same for a single menu.
  std::function<std::optional<std::size_t>(std::span<const platform::PopupMenuItem>)> answer;

  std::optional<std::size_t> show(std::span<const platform::PopupMenuItem> items) override {
    // The span only borrows the items, so they are copied. The copy is made before the answer is
    // asked for, so the callback already finds this menu at the back of shown.
    shown.emplace_back(items.begin(), items.end());
    return answer ? answer(items) : std::nullopt;
  }
};

// Getters read the plain fields and setters write them, so a test can put the window in a state
// directly or let the shell do it. No setter causes an event; a test that needs Resized or Moved
// has to send it itself.
class FakeMainWindow final : public platform::MainWindow {
 public:
  RecordingPopupMenu popup;
  platform::PopupMenu* popup_menu() override { return &popup; }
  std::string title;
  double scale = 1;
  std::array<std::uint32_t, 2> size{1267, 918};
  // As wide as the inner size and 30 px taller (948 against 918). The two are independent values:
  // request_inner_size() changes size and leaves this rectangle as it was.
  std::optional<platform::PhysicalRect> outer = platform::PhysicalRect{326, 65, 1267, 948};
  std::optional<platform::PhysicalRect> work_area = platform::PhysicalRect{0, 0, 1920, 1080};
  bool active = true;
  bool minimized = false;
  bool fullscreen = false;
  // Number of show_and_focus() calls. Comparing it before and after an action tells whether the
  // action brought the window forward.
  int shown = 0;

  void set_title(std::string_view text) override { title = std::string(text); }
  double scale_factor() const override { return scale; }
  std::array<std::uint32_t, 2> inner_size() const override { return size; }
  std::optional<platform::PhysicalRect> outer_rect() const override { return outer; }
  std::optional<platform::PhysicalRect> nearest_work_area() const override { return work_area; }
  void request_inner_size(std::uint32_t width, std::uint32_t height) override { size = {width, height}; }
  void set_outer_position(std::int32_t x, std::int32_t y) override {
    // Only the corner moves, width and height stay. With no rectangle set the call has no effect,
    // so outer_rect() goes on answering nullopt.
    if (outer) {
      outer->x = x;
      outer->y = y;
    }
  }
  unsigned long native_surface() override { return 42; }
  void show_and_focus() override { ++shown; }
  bool is_minimized() const override { return minimized; }
  bool is_active() const override { return active; }
  bool is_fullscreen() const override { return fullscreen; }
  void set_fullscreen(bool on) override { fullscreen = on; }

  int pills_created = 0;
  // Borrowed from the unique_ptr given to the caller: null before the first pill, replaced by the
  // next one, and dangling once the owner destroys the pill.
  FakeTutorialPill* pill = nullptr;
  std::optional<platform::PillTexts> pill_texts;
  std::unique_ptr<platform::TutorialPill> create_tutorial_pill(const platform::PillTexts& texts,
                                                               std::shared_ptr<platform::PillFlags>) override {
    ++pills_created;
    pill_texts = texts;
    auto made = std::make_unique<FakeTutorialPill>();
    // Must be read before made is returned, since the return hands the ownership over and leaves
    // nothing to ask.
    pill = made.get();
    return made;
  }
};

// Hands out the batches it is given, one per drain; each wait records its
// control flow and ends the loop once the batches are used up, unless told
// to go on.
class FakeWindowSystem final : public platform::WindowSystem {
 public:
  std::deque<std::vector<platform::WindowEvent>> batches;
  std::vector<platform::ControlFlow> waits;
  std::optional<platform::MonitorInfo> monitor = platform::MonitorInfo{{0, 0, 1920, 1080}, 1.0};
  // The newest window, owned by whoever called create_window(). Null until a creation succeeds.
  FakeMainWindow* last_window = nullptr;
  bool fail_window = false;
  std::function<void()> on_wait;

  std::optional<platform::MonitorInfo> primary_monitor() const override { return monitor; }
  std::expected<std::unique_ptr<platform::MainWindow>, std::string> create_window(
      const platform::WindowAttributes& attributes) override {
    // Checked before a window is made, so a failed call leaves last_window as it was.
    if (fail_window) return std::unexpected(std::string("no display"));
    auto window = std::make_unique<FakeMainWindow>();
    window->title = attributes.title;
    last_window = window.get();
    return window;
  }
  void drain(std::vector<platform::WindowEvent>& events) override {
    // With no batch left the caller's vector is not touched. Otherwise the batch replaces its
    // contents and is not appended to them.
    if (batches.empty()) return;
    events = std::move(batches.front());
    batches.pop_front();
  }
  void wait(const platform::ControlFlow& flow) override {
    waits.push_back(flow);
    // Runs after the flow is recorded, so the callback can read the current one as waits.back()
    // and may queue further batches for the next drain.
    if (on_wait) on_wait();
  }
};

// Each call is recorded and answered at once from a queue, front first. Once a queue is empty the
// answer is that of a user who cancels, so a test only scripts the dialogs it wants confirmed.
class ScriptedDialogs final : public platform::Dialogs {
 public:
  // Shared by open_file, save_file and pick_folder: answers are used up in the order of the calls,
  // whichever kind of dialog asks. A nullopt entry plays a cancelled dialog in the middle of a
  // script.
  std::deque<std::optional<std::filesystem::path>> file_answers;
  std::deque<platform::DialogResult> message_answers;
  std::vector<platform::FileDialogSpec> file_specs;
  std::vector<platform::MessageDialogSpec> messages;
  std::vector<std::string> opened_urls;

  std::optional<std::filesystem::path> open_file(const platform::FileDialogSpec& spec) override { return next(spec); }
  std::optional<std::filesystem::path> save_file(const platform::FileDialogSpec& spec) override { return next(spec); }
  std::optional<std::filesystem::path> pick_folder(const platform::FileDialogSpec& spec) override { return next(spec); }
  platform::DialogResult message(const platform::MessageDialogSpec& spec) override {
    messages.push_back(spec);
    if (message_answers.empty()) return {platform::DialogResultKind::Cancel, {}};
    platform::DialogResult answer = message_answers.front();
    message_answers.pop_front();
    return answer;
  }
  void open_url(const std::string& target) override { opened_urls.push_back(target); }

 private:
  std::optional<std::filesystem::path> next(const platform::FileDialogSpec& spec) {
    // Recorded before the queue is looked at, so a dialog without a scripted answer still shows up
    // here.
    file_specs.push_back(spec);
    if (file_answers.empty()) return std::nullopt;
    std::optional<std::filesystem::path> answer = file_answers.front();
    file_answers.pop_front();
    return answer;
  }
};

// The count is shown.size(); the messages are kept too, in the order they came.
class CountingCrashReporter final : public platform::CrashReporter {
 public:
  std::vector<std::string> shown;
  void show_crash_dialog(const std::string& message) override { shown.push_back(message); }
};

class MemoryClipboard final : public editor::ClipboardProvider {
 public:
  std::optional<std::string> text;
  std::optional<std::string> get_text() override { return text; }
  void set_text(std::string_view value) override { text = std::string(value); }
};

// A render thread that never draws: its commands wait in a receiver the
// test reads.
class RecordingRenderHandle final : public RenderHandle {
 public:
  RecordingRenderHandle() {
    // Both ends have to come from the same call, or take() would not see what goes out through
    // sender().
    auto [sender, receiver] = make_channel<render_thread::RenderCommand>();
    sender_ = std::move(sender);
    receiver_ = std::move(receiver);
  }
  std::optional<render_thread::AttachRequest> attached;
  // Given unchanged by wait_ready(), so a test that wants another outcome of the setup sets it
  // before the shell waits.
  render_thread::SetupAnswer answer{};
  bool stopped = false;

  void attach(render_thread::AttachRequest request) override { attached = std::move(request); }
  render_thread::SetupAnswer wait_ready() override { return answer; }
  // Answers at once without using up the timeout, so no test waits for a frame that is never
  // drawn.
  bool wait_first_frame(std::chrono::milliseconds) override { return true; }
  Sender<render_thread::RenderCommand> sender() const override { return sender_; }
  render_thread::SharedFeedback feedback() const override { return feedback_; }
  render_thread::SharedScrollOffsetCell scroll_offset_cell() const override { return cell_; }
  void stop_and_join() override { stopped = true; }

  // The commands sent since the last call, in order.
  std::vector<render_thread::RenderCommand> take() {
    std::vector<render_thread::RenderCommand> out;
    // try_recv() does not block and gives an empty result when nothing is waiting, which ends the
    // loop. Commands are moved out, so a second call right away returns an empty list.
    for (auto command = receiver_.try_recv(); command; command = receiver_.try_recv()) out.push_back(std::move(*command));
    return out;
  }
  const render_thread::SharedFeedback& shared_feedback() const { return feedback_; }

 private:
  Sender<render_thread::RenderCommand> sender_;
  Receiver<render_thread::RenderCommand> receiver_;
  // Made once with the handle; feedback() and shared_feedback() both lead to this object, so a
  // test can write to it what the shell then reads.
  render_thread::SharedFeedback feedback_ = std::make_shared<render_thread::RenderFeedback>();
  render_thread::SharedScrollOffsetCell cell_ = std::make_shared<render_thread::ScrollOffsetCell>(0.0f);
};

// The kind names of recorded commands, for compact expectations.
inline std::vector<std::string> command_names(const std::vector<render_thread::RenderCommand>& commands) {
  std::vector<std::string> names;
  for (const render_thread::RenderCommand& command : commands) names.emplace_back(render_thread::command_name(command));
  return names;
}

}  // namespace tessary::chrome::shell::fakes
