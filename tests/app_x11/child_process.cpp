/*
 * Starts a child with posix_spawnp and follows it until waitpid has collected its end. Polling,
 * waiting and stopping all go through reap, which stores the result in status_ once; from then on
 * the calls answer from that field. The process id stays set after the end, so status_ is what
 * shows that it may no longer be signalled. Moving hands the id over, which leaves a single object
 * to end the child.
 */
#include "app_x11/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace tessary::testing {
namespace {

constexpr std::chrono::milliseconds REAP_STEP{10};
constexpr std::chrono::milliseconds TERMINATE_GRACE{5000};

// The pointers borrow the strings' own storage, so the strings must outlive the spawn call. The
// closing null is how argv and envp mark their end.
std::vector<char*> pointers_to(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string ExitStatus::describe() const {
  if (code) return "exit status " + std::to_string(*code);
  if (signal) return std::string("ended by signal ") + std::to_string(*signal) + " (" + ::strsignal(*signal) + ")";
  return "no status";
}

std::expected<ChildProcess, std::string> ChildProcess::start(const std::vector<std::string>& arguments,
                                                            const std::vector<std::string>& environment,
                                                            const std::filesystem::path& output, int inherited) {
  if (arguments.empty()) return std::unexpected("no program to start");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // File actions run in the order they were added: standard output must already be the file when
  // it is duplicated.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (inherited >= 0) {
    // dup2 onto itself clears close-on-exec in the child only.
    posix_spawn_file_actions_adddup2(&actions, inherited, inherited);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A process group of its own: a terminal's Ctrl+C reaches the test, which
  // then ends its children itself.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's own process id its group id.
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<char*> argv = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  // PATH lookup uses the test's own PATH; the environment given is the child's.
  pid_t pid = -1;
  const int failed = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (failed != 0) return std::unexpected("cannot start " + arguments[0] + ": " + std::strerror(failed));
  ChildProcess process;
  process.pid_ = pid;
  return process;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::move(other.status_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended first, or its id would be lost; this can block for the grace
    // period.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    status_ = std::move(other.status_);
  }
  return *this;
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::reap(int options) {
  // A second waitpid on a collected id would fail, or meet an unrelated child that reused it.
  if (pid_ < 0 || status_) return true;
  int raw = 0;
  pid_t done = -1;
  do {
    done = ::waitpid(pid_, &raw, options);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return false;
  ExitStatus status;
  // If waitpid failed, both fields stay empty: the child counts as ended, but success() is false.
  if (done == pid_ && WIFEXITED(raw)) status.code = WEXITSTATUS(raw);
  if (done == pid_ && WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
  status_ = status;
  return true;
}

bool ChildProcess::running() { return !reap(WNOHANG); }

std::expected<ExitStatus, std::string> ChildProcess::wait_for_exit(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!reap(WNOHANG)) {
    // Checked only after a failed reap, so even a zero deadline looks once. With 25 ms the looks
    // come at about 0, 10, 20 and 30 ms.
    if (std::chrono::steady_clock::now() >= until) {
      return std::unexpected("process " + std::to_string(pid_) + " still running after " +
                             std::to_string(deadline.count()) + " ms");
    }
    std::this_thread::sleep_for(REAP_STEP);
  }
  // Reached by an object that never held a process or was moved from.
  if (!status_) return std::unexpected("no process");
  return *status_;
}

void ChildProcess::stop() {
  if (pid_ < 0 || reap(WNOHANG)) return;
  ::kill(pid_, SIGTERM);
  if (!wait_for_exit(TERMINATE_GRACE)) {
    ::kill(pid_, SIGKILL);
    // Without WNOHANG this blocks until the killed child is collected, leaving no zombie.
    reap(0);
  }
}

}  // namespace tessary::testing
