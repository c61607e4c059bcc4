#pragma once
// One private desktop for one window test: an Xvfb server of its own
// (1920×1080, 24 bits, no TCP), openbox on it, and a private home whose
// configuration, data and cache folders are fresh. Tests each start their own,
// so they run in parallel without typing into each other's windows.
//
// Every wait here polls with a deadline and never sleeps a fixed time. The
// server, the window manager and the programs a test starts are ended by the
// process ids started here when their objects go, also after a failure.

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app_x11/child_process.h"
#include "app_x11/x_client.h"
#include "support/temporary_folder.h"

namespace tessary::testing {

// How long any wait of a window test may take: generous, as the program under
// test is the sanitizer build on a software rasteriser.
inline constexpr std::chrono::milliseconds WAIT_DEADLINE{20000};

inline constexpr int SCREEN_WIDTH = 1920;
inline constexpr int SCREEN_HEIGHT = 1080;

// A program started on the session's display; its standard output and error
// go to a log file that the test can wait on.
class ProgramProcess {
 public:
  ProgramProcess(ChildProcess process, std::filesystem::path log);
  ProgramProcess(ProgramProcess&&) noexcept = default;
  ProgramProcess& operator=(ProgramProcess&&) noexcept = default;
  // A program that is still running is ended; when the test failed, the end
  // of its log is printed to help find why.
  ~ProgramProcess();

  pid_t pid() const { return process_.pid(); }
  bool running() { return process_.running(); }
  std::expected<ExitStatus, std::string> wait_for_exit(std::chrono::milliseconds deadline = WAIT_DEADLINE);
  void stop() { process_.stop(); }

  const std::filesystem::path& log_path() const { return log_; }
  std::string log() const;
  // Waits for a line of the log holding `fragment`; returns that line.
  std::expected<std::string, std::string> wait_for_log_line(std::string_view fragment,
                                                            std::chrono::milliseconds deadline = WAIT_DEADLINE) const;

 private:
  ChildProcess process_;
  std::filesystem::path log_;
};

class XSession {
 public:
  // Starts Xvfb, connects to it and starts openbox, returning once openbox
  // has put _NET_SUPPORTING_WM_CHECK on the root window.
  static std::expected<std::unique_ptr<XSession>, std::string> start();
  ~XSession();

  XClient& x() { return *client_; }
  const std::string& display_name() const { return display_name_; }
  const std::filesystem::path& home() const { return home_.path(); }
  // $XDG_CONFIG_HOME of the session.
  std::filesystem::path config_home() const;
  pid_t server_pid() const { return server_.pid(); }
  pid_t window_manager_pid() const { return window_manager_.pid(); }

  // The environment every program of the session gets: the test's own, with
  // the display, the private home and its XDG folders, an English interface,
  // GSettings in memory, no accessibility bridge, local files only, two
  // llvmpipe threads, no session bus (so nothing is started on one that the
  // test would not end), the program's log at info and the leak checker's
  // suppressions. `extra` entries ("NAME=value") come last and win.
  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const;

  // Starts `program` with `arguments`; its output goes to <home>/<log_name>.
  std::expected<ProgramProcess, std::string> launch(const std::filesystem::path& program,
                                                    const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>& extra_environment = {},
                                                    std::string_view log_name = "program.log");

 private:
  XSession() = default;

  TemporaryFolder home_;
  ChildProcess server_;
  std::string display_name_;
  std::unique_ptr<XClient> client_;
  ChildProcess window_manager_;
  int launches_ = 0;
};

// Polls `condition` every TITLE_POLL until it holds; false at the deadline.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds deadline = WAIT_DEADLINE) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(TITLE_POLL);
  }
  return true;
}

// Reads a whole file; empty when it cannot be read.
std::string read_file_bytes(const std::filesystem::path& path);

// Waits until the file holds exactly `expected`.
std::expected<void, std::string> wait_for_file_bytes(const std::filesystem::path& path, std::string_view expected,
                                                     std::chrono::milliseconds deadline = WAIT_DEADLINE);

}  // namespace tessary::testing
