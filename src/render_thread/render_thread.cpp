#include "render_thread/render_thread.h"

#include <exception>
#include <utility>

#include "core/log.h"

namespace tessary::render_thread {

namespace {

// The panic line, as the process's own panic hook writes it.
constexpr std::string_view PANIC_TARGET = "tessary";

void log_panic(std::string_view message) { log::get(PANIC_TARGET)->error("panic: {}", message); }

}  // namespace

void render_thread_entry(RenderThreadStart start) noexcept {
  // Declared before anything that can fail, so that the clean-up below finds
  // them whatever happened.
  std::unique_ptr<rendering::Renderer> renderer;
  bool answered = false;
  bool failed = false;
  const auto answer = [&](SetupAnswer result) {
    if (answered) return;
    answered = true;
    start.ready.send(std::move(result));
  };

  try {
    std::optional<rendering::RendererBringUp> bring_up;
    {
      auto device = start.setup->bring_up();
      if (!device) {
        log::get(LOG_TARGET)->error("GPU set-up failed: {}", device.error().message);
        answer(std::unexpected(device.error().message));
      } else {
        bring_up.emplace(rendering::bring_up_renderer(std::move(*device)));
      }
    }
    // The window comes when the shell has made it; without one (the handle
    // went first) there is nothing to draw on.
    std::optional<AttachRequest> request;
    if (bring_up) {
      if (auto received = start.attach.recv()) request.emplace(std::move(*received));
    }
    if (request) {
      auto size = start.setup->attach(*bring_up->context.device, request->target);
      if (!size) {
        log::get(LOG_TARGET)->error("GPU set-up failed: {}", size.error().message);
        answer(std::unexpected(size.error().message));
      } else if (!request->styles) {
        answer(std::unexpected(std::string("no styles came with the first document")));
      } else {
        // Plain names: a lambda below captures the height.
        const std::uint32_t width = (*size)[0];
        const std::uint32_t height = (*size)[1];
        rendering::configure_surface(bring_up->context, width, height);
        start.feedback->update([&](FeedbackValues& values) { values.viewport_height = static_cast<float>(height); });
        renderer = rendering::Renderer::create(
            std::move(*bring_up),
            rendering::FirstDocument{request->text, *request->styles, request->layout},
            static_cast<float>(request->scale), *start.clock);
        bring_up.reset();
        answer({});
        std::optional<FirstFrameNotifier> notifier;
        if (start.first_frame) notifier = FirstFrameNotifier{std::move(*start.first_frame), width, height};
        render_thread_main(*renderer, std::move(request->text), std::move(request->styles), start.commands,
                           *start.scroll_offset, *start.feedback, std::move(notifier), *start.clock);
      }
    }
  } catch (const std::exception& error) {
    failed = true;
    log_panic(error.what());
    answer(std::unexpected(std::string(error.what())));
  } catch (...) {
    failed = true;
    log_panic("unknown exception");
    answer(std::unexpected(std::string("unknown exception")));
  }

  // The same clean-up after Shutdown and after a failure: the renderer's GPU
  // objects while its context is still current, then the device with its
  // surface, context and display connection.
  try {
    renderer.reset();
  } catch (...) {
    failed = true;
    log_panic("the renderer failed while it was released");
  }
  // From here sends are dropped and waiters learn that nothing will come.
  start.commands.close();
  start.attach.close();
  start.first_frame.reset();
  start.feedback->update([&](FeedbackValues& values) {
    values.ended = true;
    values.failed = failed;
    values.paused = false;
  });
  start.ready.reset();
}

std::unique_ptr<RenderThread> RenderThread::start(std::unique_ptr<gpu::DeviceSetup> setup, bool notify_first_frame,
                                                  const Clock& clock) {
  std::unique_ptr<RenderThread> handle(new RenderThread());
  handle->feedback_ = std::make_shared<RenderFeedback>();
  handle->scroll_offset_ = std::make_shared<ScrollOffsetCell>(0.0f);

  auto [command_sender, command_receiver] = make_channel<RenderCommand>();
  auto [attach_sender, attach_receiver] = make_channel<AttachRequest>();
  auto [ready_sender, ready_receiver] = make_channel<SetupAnswer>();
  auto [frame_sender, frame_receiver] = make_channel<FirstFrame>();
  handle->commands_ = std::move(command_sender);
  handle->attach_ = std::move(attach_sender);
  handle->ready_ = std::move(ready_receiver);
  handle->first_frame_ = std::move(frame_receiver);

  RenderThreadStart start{std::move(setup),
                          std::move(attach_receiver),
                          std::move(command_receiver),
                          std::move(ready_sender),
                          std::nullopt,
                          handle->feedback_,
                          handle->scroll_offset_,
                          &clock};
  if (notify_first_frame) start.first_frame = std::move(frame_sender);
  // A failed spawn throws std::system_error before anything runs; the
  // handle then goes with nothing to join.
  handle->thread_ = std::thread(render_thread_entry, std::move(start));
  return handle;
}

RenderThread::~RenderThread() { stop_and_join(); }

void RenderThread::attach(AttachRequest request) {
  attach_.send(std::move(request));
  // One window only; later calls find no sender.
  attach_.reset();
}

SetupAnswer RenderThread::wait_ready() {
  if (!answer_) {
    auto received = ready_.recv();
    answer_ = received ? std::move(*received)
                       : SetupAnswer(std::unexpected(std::string("the render thread ended before it was ready")));
  }
  return *answer_;
}

bool RenderThread::wait_first_frame(std::chrono::milliseconds timeout) {
  if (!first_frame_seen_) {
    first_frame_seen_ = first_frame_.recv_until(std::chrono::steady_clock::now() + timeout).has_value();
  }
  return first_frame_seen_;
}

void RenderThread::stop_and_join() {
  commands_.send(Shutdown{});
  // A thread still waiting for its window learns that none will come.
  attach_.reset();
  if (thread_.joinable()) thread_.join();
}

}  // namespace tessary::render_thread
