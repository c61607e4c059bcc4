/*
 * Runs a private X desktop for a window test and the programs under test on it. Start-up goes in a
 * fixed order: home folders, Xvfb, its display number through a pipe, the client connection, then
 * openbox, since each step needs the one before. Programs launched afterwards get a filtered copy
 * of the test's environment with the session's own values added, and write to log files in the
 * private home. The waits re-read a file until it matches or a steady-clock deadline passes, and
 * failures come back as text in std::unexpected.
 */
#include "app_x11/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tessary::testing {
namespace {

constexpr std::chrono::milliseconds FILE_POLL{50};
// The lines of a failed test's program log that are printed.
constexpr std::size_t LOG_TAIL_BYTES = 6000;

// A proxy variable in any case (http_proxy, HTTPS_PROXY, no_proxy, ...).
bool is_proxy_variable(std::string_view entry) {
  std::string name(entry.substr(0, entry.find('=')));
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.ends_with("_proxy");
}

// Variables of the test's environment that would reach outside the session
// (another display, the real home, a session bus, a proxy, an update host) or
// change the language.
bool left_out(std::string_view entry) {
  // An entry ending in '=' matches one variable exactly, so "LANG=" does not cover "LANGUAGE=".
  // One ending in '_' drops a whole family: "LC_" removes LC_ALL and LC_CTYPE alike.
  static constexpr std::string_view PREFIXES[] = {
      "DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=", "HOME=", "XDG_", "LANG=", "LANGUAGE=", "LC_",
      "DBUS_SESSION_BUS_ADDRESS=", "GTK_", "GDK_", "TESSARY_LOG=", "LSAN_OPTIONS=", "SESSION_MANAGER=",
      "TESSARY_UPDATE_MANIFEST="};
  for (std::string_view prefix : PREFIXES) {
    if (entry.starts_with(prefix)) return true;
  }
  return is_proxy_variable(entry);
}

// Reads the display number Xvfb writes to the -displayfd pipe once it
// accepts connections.
std::expected<std::string, std::string> read_display_number(int fd, std::chrono::milliseconds deadline) {
  // Collects across reads, as a pipe may split the text: "9" followed by "9\n" gives "99". Only
  // the newline shows that the number is complete.
  std::string number;
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (true) {
    // The time left is worked out anew each round, so an interrupted poll or a partial read does
    // not extend the deadline. Less than one millisecond truncates to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::unexpected("Xvfb gave no display number within the deadline");
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[32];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // End of file (0) arrives only once every write end is closed, which is why start() closes its
    // own copy before reading. Otherwise a server that died early would be noticed only at the
    // deadline.
    if (got <= 0) return std::unexpected("Xvfb ended before giving its display number");
    number.append(buffer, static_cast<std::size_t>(got));
    if (number.find('\n') != std::string::npos) {
      number.resize(number.find('\n'));
      return number;
    }
  }
}

}  // namespace

std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // Inserting from an unopened or empty file only sets the failbit of `bytes`, so the result is
  // still an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

std::expected<void, std::string> wait_for_file_bytes(const std::filesystem::path& path, std::string_view expected,
                                                     std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (true) {
    std::error_code error;
    // The existence check matters when `expected` is empty: a missing file also reads as "" and
    // would pass. The test comes before the deadline check, so even a zero deadline looks once.
    if (std::filesystem::exists(path, error) && read_file_bytes(path) == expected) return {};
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(FILE_POLL);
  }
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    return std::unexpected(path.string() + " does not exist after " + std::to_string(deadline.count()) + " ms");
  }
  return std::unexpected(path.string() + " holds \"" + read_file_bytes(path) + "\", not \"" + std::string(expected) +
                         "\", after " + std::to_string(deadline.count()) + " ms");
}

ProgramProcess::ProgramProcess(ChildProcess process, std::filesystem::path log)
    : process_(std::move(process)), log_(std::move(log)) {}

ProgramProcess::~ProgramProcess() {
  if (process_.pid() < 0) return;
  // Stopped before the log is read, so that output written while ending is included.
  process_.stop();
  if (::testing::Test::HasFailure()) {
    std::string text = log();
    // Cuts by bytes, not lines: a log of 10000 bytes is printed from offset 4000, possibly in
    // mid-line.
    if (text.size() > LOG_TAIL_BYTES) text = "…" + text.substr(text.size() - LOG_TAIL_BYTES);
    std::cerr << "---- " << log_.filename().string() << " (pid " << process_.pid() << ")\n" << text << "----\n";
  }
}

std::expected<ExitStatus, std::string> ProgramProcess::wait_for_exit(std::chrono::milliseconds deadline) {
  return process_.wait_for_exit(deadline);
}

std::string ProgramProcess::log() const { return read_file_bytes(log_); }

std::expected<std::string, std::string> ProgramProcess::wait_for_log_line(std::string_view fragment,
                                                                         std::chrono::milliseconds deadline) const {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (true) {
    // Each round reads the log from its beginning, so a line written before the call matches at
    // once, and the earliest match is returned.
    std::istringstream lines(log());
    for (std::string line; std::getline(lines, line);) {
      if (line.find(fragment) != std::string::npos) return line;
    }
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(FILE_POLL);
  }
  return std::unexpected("no line with \"" + std::string(fragment) + "\" in " + log_.filename().string() +
                         " after " + std::to_string(deadline.count()) + " ms");
}

std::expected<std::unique_ptr<XSession>, std::string> XSession::start() {
  // Owned from the first step, so any early return below runs ~XSession, which ends whatever has
  // been started.
  std::unique_ptr<XSession> session(new XSession());
  if (session->home().empty()) return std::unexpected("cannot make a private home folder");
  for (const char* folder : {".config", ".local/share", ".cache", "runtime"}) {
    std::filesystem::create_directories(session->home() / folder);
  }
  // Leaves mode 0700, which the XDG rules demand of a runtime folder.
  std::filesystem::permissions(session->home() / "runtime", std::filesystem::perms::owner_all);

  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  // environment() cannot serve here because it needs the display number, which only the running
  // server can give.
  std::vector<std::string> base_environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!left_out(*entry)) base_environment.emplace_back(*entry);
  }
  // With -displayfd the server picks a free display number itself, so sessions running in parallel
  // do not collide. The screen argument comes out as "1920x1080x24".
  auto server = ChildProcess::start({"Xvfb", "-displayfd", std::to_string(pipe_ends[1]), "-screen", "0",
                                     std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) + "x24",
                                     "-nolisten", "tcp"},
                                    base_environment, session->home() / "xvfb.log", pipe_ends[1]);
  ::close(pipe_ends[1]);
  if (!server) {
    ::close(pipe_ends[0]);
    return std::unexpected(server.error());
  }
  session->server_ = std::move(*server);
  std::expected<std::string, std::string> number = read_display_number(pipe_ends[0], WAIT_DEADLINE);
  ::close(pipe_ends[0]);
  if (!number) return std::unexpected(number.error() + "; log: " + read_file_bytes(session->home() / "xvfb.log"));
  session->display_name_ = ":" + *number;

  std::optional<XClient> client = XClient::connect(session->display_name_);
  if (!client) return std::unexpected("cannot connect to Xvfb on " + session->display_name_);
  session->client_ = std::make_unique<XClient>(std::move(*client));

  auto manager = ChildProcess::start({"openbox", "--sm-disable"}, session->environment(),
                                     session->home() / "openbox.log");
  if (!manager) return std::unexpected(manager.error());
  session->window_manager_ = std::move(*manager);
  const auto until = std::chrono::steady_clock::now() + WAIT_DEADLINE;
  while (!session->client_->window_manager_check()) {
    // A window manager that has died is reported at once with its log, instead of after the full
    // deadline.
    if (!session->window_manager_.running()) {
      return std::unexpected("openbox ended at start-up: " + read_file_bytes(session->home() / "openbox.log"));
    }
    if (std::chrono::steady_clock::now() >= until) return std::unexpected("openbox did not take the screen");
    std::this_thread::sleep_for(TITLE_POLL);
  }
  return session;
}

XSession::~XSession() {
  // The order matters: Xlib's default reaction to a lost server connection is to exit the process,
  // so the client goes before the server.
  window_manager_.stop();
  client_.reset();
  server_.stop();
}

std::filesystem::path XSession::config_home() const { return home() / ".config"; }

std::vector<std::string> XSession::environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!left_out(*entry)) entries.emplace_back(*entry);
  }
  const std::string home_text = home().string();
  // The plain literals are wrapped in std::string because a braced list in a range-for needs a
  // single element type.
  for (std::string entry : {
           "DISPLAY=" + display_name_,
           "HOME=" + home_text,
           "XDG_CONFIG_HOME=" + home_text + "/.config",
           "XDG_DATA_HOME=" + home_text + "/.local/share",
           "XDG_CACHE_HOME=" + home_text + "/.cache",
           "XDG_RUNTIME_DIR=" + home_text + "/runtime",
           // C.UTF-8 gives the English interface and UTF-8 text on any machine.
           std::string("LC_ALL=C.UTF-8"),
           std::string("GSETTINGS_BACKEND=memory"),
           std::string("NO_AT_BRIDGE=1"),
           std::string("GIO_USE_VFS=local"),
           std::string("LP_NUM_THREADS=2"),
           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home_text + "/runtime/no-bus",
           std::string("TESSARY_LOG=info"),
           // The update check asks a loopback port nobody listens on (tests
           // that serve a manifest name their own), never through a proxy:
           // no run reaches outside the machine.
           std::string("TESSARY_UPDATE_MANIFEST=http://127.0.0.1:1/updates.json"),
           std::string("no_proxy=127.0.0.1,::1"),
           "LSAN_OPTIONS=suppressions=" + std::string(TESSARY_LSAN_SUPPRESSIONS) + ":print_suppressions=0",
       }) {
    entries.push_back(std::move(entry));
  }
  for (const std::string& entry : extra) {
    const std::size_t equals = entry.find('=');
    // The prefix keeps the '=', so "HOME=/a" replaces HOME but leaves a variable such as HOMEPAGE
    // alone. Of two extras with the same name, the later one stays.
    const std::string prefix = entry.substr(0, equals + 1);
    std::erase_if(entries, [&](const std::string& existing) { return existing.starts_with(prefix); });
    entries.push_back(entry);
  }
  return entries;
}

std::expected<ProgramProcess, std::string> XSession::launch(const std::filesystem::path& program,
                                                            const std::vector<std::string>& arguments,
                                                            const std::vector<std::string>& extra_environment,
                                                            std::string_view log_name) {
  std::vector<std::string> command{program.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // Each start gets a log of its own, so a second start's lines are its own.
  ++launches_;
  std::string name(log_name);
  // The first launch keeps the plain name and the second becomes "2-program.log". The count rises
  // before the start, so a failed launch uses up a number too.
  if (launches_ > 1) name = std::to_string(launches_) + "-" + name;
  std::filesystem::path log = home() / name;
  auto process = ChildProcess::start(command, environment(extra_environment), log);
  if (!process) return std::unexpected(process.error());
  // The session keeps no handle on the program: the returned object ends it, and its destructor
  // may read the log inside the session's home, so it should go before the session.
  return ProgramProcess(std::move(*process), log);
}

}  // namespace tessary::testing
