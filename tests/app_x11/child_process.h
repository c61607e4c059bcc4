#pragma once
// A process the window tests start (an X server, the window manager, the
// program under test). It is ended by the process id it was started with when
// the object goes away, also when the test has failed, so nothing the test
// started outlives it.

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessary::testing {

// How a process ended: its exit code, or the signal that ended it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
  bool success() const { return code == 0; }
  std::string describe() const;
};

class ChildProcess {
 public:
  // Runs `arguments` (the first is the program, looked up on PATH) with
  // exactly `environment` ("NAME=value" entries), standard input from
  // /dev/null and standard output and error appended to `output`. The
  // descriptor `inherited`, when not -1, stays open in the child.
  static std::expected<ChildProcess, std::string> start(const std::vector<std::string>& arguments,
                                                        const std::vector<std::string>& environment,
                                                        const std::filesystem::path& output, int inherited = -1);

  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // True while the process has not ended (it is reaped when it has).
  bool running();
  // Waits for the process to end by itself; an error at the deadline.
  std::expected<ExitStatus, std::string> wait_for_exit(std::chrono::milliseconds deadline);
  // Ends the process: SIGTERM, then SIGKILL if it is still there after a
  // grace period; reaps it. Does nothing when it has already ended.
  void stop();

 private:
  bool reap(int options);

  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
};

}  // namespace tessary::testing
