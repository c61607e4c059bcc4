/*
 * Drives and measures another program's window from outside, through X11, the file system and
 * /proc. A run first lays out a private home, builds an environment pointing at it, and spawns the
 * command with its output going to a log. The window is then found by its title, activated and
 * watched until its drawing stops, while the log and /proc give progress, memory and CPU time.
 * Waiting is done by polling against a deadline, and timestamps come from one monotonic clock, so
 * they can be subtracted from each other. The only state left behind between calls is the
 * process-wide X error handler that the window search installs.
 */
#include "window/window_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/content_hash.h"
#include "session/session.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

extern char** environ;

namespace tessary::probe {
namespace {

// Paragraphs between the top of the restored view and the caret, so that
// the caret sits inside the view rather than on its first line.
constexpr int PARAGRAPHS_ABOVE_CARET = 3;
// Damage narrower than this is a blinking caret, not the text.
constexpr int MIN_DAMAGE_WIDTH = 3;

// A file that is missing or unreadable gives an empty string, not an error; the log and /proc
// readers below rely on that.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads a property of type WINDOW from a window, at most 4096 entries; an absent property or one
// of another type gives an empty vector.
std::vector<unsigned long> long_property(Display* display, Window window, const char* name) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, XA_WINDOW, &actual,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      // Xlib hands out format 32 items as C longs, even where a long has 64 bits, so the data must
      // not be read as 32-bit integers.
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

// Prefers the UTF-8 title, cut at 4096 bytes (1024 units of four), and falls back to the older
// WM_NAME when that is absent or empty.
std::string title_of(Display* display, Window window) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

// Xlib's default handler ends the process on a protocol error, and a window may close between
// being listed and being queried. With this one the failed call just returns its failure value.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

double now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Splits the time into seconds and nanoseconds: 1234.5 ms becomes 1 s and 234,500,000 ns. A signal
// makes nanosleep store the remainder in `left`, so the loop resumes with what is left instead of
// starting over. Zero or negative times return at once, which lets callers pass an overrun period.
void sleep_ms(double milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(std::fmod(milliseconds, 1000.0) * 1e6)};
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
}

// Byte offset just after the first newline at or past the middle. In "aaaa\nbbbb\ncc" (12 bytes)
// the search starts at 6, finds the newline at 9 and returns 10. Without such a newline the result
// is 0.
std::size_t middle_line_start(const std::filesystem::path& document) {
  const std::string text = read_text(document);
  const std::size_t newline = text.find('\n', text.size() / 2);
  return newline == std::string::npos ? 0 : newline + 1;
}

void prepare_home(const std::filesystem::path& home, const std::optional<CaretPlacement>& caret) {
  for (const char* folder : {".config/tessary", ".local/share", ".cache"}) {
    std::filesystem::create_directories(home / folder);
  }
  session::SessionState state;
  state.tutorial_completed = true;
  if (caret) {
    const std::string text = read_text(caret->document);
    std::size_t anchor = std::min(caret->caret_offset, text.size());
    // Each round moves `anchor` back to the blank line before it: the first finds the start of the
    // caret's own paragraph, the other three climb above it. With paragraphs a to e of one letter
    // each and the caret on e at 12, the anchor goes 10, 7, 4, 1, and the step of 2 below lands on
    // b at 3, with b, c and d above the caret. Reaching the top stops it at 0, which needs no
    // step.
    for (int paragraph = 0; paragraph <= PARAGRAPHS_ABOVE_CARET && anchor > 0; ++paragraph) {
      const std::size_t previous = text.rfind("\n\n", anchor - 1);
      anchor = previous == std::string::npos ? 0 : previous;
    }
    if (anchor > 0) anchor += 2;
    session::record_file_state(state, caret->document, caret->caret_offset, anchor, 0.0f,
                               compute_content_hash(text));
  }
  session::save_session(home / ".config/tessary", state);
}

// Copies the probe's own environment without the variables set below, so that no name appears
// twice with different values. Without a home, HOME and the XDG folders are inherited unchanged.
std::vector<std::string> program_environment(const std::optional<std::filesystem::path>& home,
                                             std::string_view log_filter) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    std::string name(text.substr(0, text.find('=')));
    // Proxy variables are in use in both upper and lower case. An inherited no_proxy matches the
    // suffix too and gives way to the one added at the end.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // No run reaches outside the machine: no proxy, and the update check
    // asks a loopback address (a closed port unless the probe names one).
    const bool offline = name.ends_with("_proxy") || text.starts_with("TESSARY_UPDATE_MANIFEST=");
    const bool replaced = text.starts_with("LANG=") || text.starts_with("LANGUAGE=") || text.starts_with("LC_") ||
                          text.starts_with("TESSARY_LOG=") || offline ||
                          (home && (text.starts_with("HOME=") || text.starts_with("XDG_CONFIG_HOME=") ||
                                    text.starts_with("XDG_DATA_HOME=") || text.starts_with("XDG_CACHE_HOME=")));
    if (!replaced) entries.emplace_back(text);
  }
  if (home) {
    entries.push_back("HOME=" + home->string());
    entries.push_back("XDG_CONFIG_HOME=" + (*home / ".config").string());
    entries.push_back("XDG_DATA_HOME=" + (*home / ".local/share").string());
    entries.push_back("XDG_CACHE_HOME=" + (*home / ".cache").string());
  }
  entries.emplace_back("LC_ALL=C.UTF-8");
  entries.push_back("TESSARY_LOG=" + std::string(log_filter));
  const char* manifest = std::getenv("PROBE_UPDATE_MANIFEST");
  entries.push_back("TESSARY_UPDATE_MANIFEST=" +
                    std::string(manifest != nullptr && *manifest != '\0' ? manifest : "http://127.0.0.1:1/updates.json"));
  entries.emplace_back("no_proxy=127.0.0.1,::1");
  return entries;
}

// Needs a non-empty command. The program is looked up in PATH; the result is the child's pid, to
// be handed to end_process, or -1 when it could not be started.
pid_t launch(const std::vector<std::string>& command, const std::vector<std::string>& environment,
             const std::filesystem::path& log) {
  std::vector<char*> argv;
  // The pointers borrow from `command` and `environment`, which outlive the spawn call; the cast
  // only satisfies its signature, as the strings are not modified.
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Must follow the opening of the log: stderr duplicates whatever stdout is at that moment.
  // Append mode means an existing log is continued, not emptied.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself and need not set errno.
  if (failed != 0) {
    std::fprintf(stderr, "probe: cannot start %s: %s\n", argv[0], std::strerror(failed));
    return -1;
  }
  return pid;
}

// Asks with SIGTERM, polls for about 2 s (200 steps of 10 ms), then kills. Waiting also reaps the
// child, so no zombie remains. The guard matters because kill with -1 would signal every process
// the user may signal, and -1 is what a failed launch returns.
void end_process(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int step = 0; step < 200; ++step) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    sleep_ms(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Returns the first viewable window, in the window manager's list order, whose title contains the
// part; an empty part would match any title.
std::optional<WindowId> find_window(_XDisplay* display, std::string_view title_part) {
  XSetErrorHandler(ignore_x_error);
  for (unsigned long window : long_property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST")) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) continue;
    if (title_of(display, window).find(title_part) != std::string::npos) return window;
  }
  return std::nullopt;
}

std::optional<WindowId> active_window(_XDisplay* display) {
  std::vector<unsigned long> active = long_property(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW");
  if (active.empty() || active.front() == 0) return std::nullopt;
  return active.front();
}

// Sends the request once, then polls until the window manager reports the window as active. A
// window already active succeeds without a request.
bool activate(_XDisplay* display, WindowId window, double deadline_ms) {
  const double until = now_ms() + deadline_ms;
  bool asked = false;
  while (active_window(display) != window) {
    if (now_ms() >= until) return false;
    if (!asked) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
      event.xclient.format = 32;
      // Source 2: a pager, whose requests window managers honour.
      event.xclient.data.l[0] = 2;
      event.xclient.data.l[1] = CurrentTime;
      // Window managers listen for such requests on the root window, through these two event
      // masks.
      XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &event);
      XFlush(display);
      asked = true;
    }
    sleep_ms(10);
  }
  return true;
}

std::optional<Rectangle> screen_rectangle(_XDisplay* display, WindowId window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the origin is translated to root coordinates.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return Rectangle{x, y, attributes.width, attributes.height};
}

// True once no counted damage has arrived for `quiet_ms`, which therefore is also the shortest
// wait. It consumes every pending event on the connection, whatever its kind, so callers must not
// have events queued that they still need.
bool wait_for_quiet(_XDisplay* display, WindowId window, double quiet_ms, double deadline_ms) {
  int event_base = 0;
  int error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) return false;
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  const double start = now_ms();
  double last = start;
  bool quiet = false;
  while (true) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == event_base + XDamageNotify &&
          reinterpret_cast<XDamageNotifyEvent*>(&event)->area.width >= MIN_DAMAGE_WIDTH) {
        last = now_ms();
      }
    }
    const double now = now_ms();
    if (now - last >= quiet_ms) {
      quiet = true;
      break;
    }
    if (now - start >= deadline_ms) break;
    sleep_ms(5);
  }
  XDamageDestroy(display, damage);
  XSync(display, False);
  return quiet;
}

std::optional<double> wait_for_log_line(const std::filesystem::path& log, std::string_view fragment,
                                        double deadline_ms) {
  const double until = now_ms() + deadline_ms;
  std::size_t searched = 0;
  while (true) {
    const std::string text = read_text(log);
    // Steps back by the fragment's length, since an earlier read may have ended inside it: with
    // 100 bytes searched and a fragment of 7, the search resumes at 93.
    const std::size_t from = searched > fragment.size() ? searched - fragment.size() : 0;
    // This is when the poll saw the line, not when it was written; a line already present yields
    // the time of the call.
    if (text.find(fragment, from) != std::string::npos) return now_ms();
    searched = text.size();
    if (now_ms() >= until) return std::nullopt;
    sleep_ms(2);
  }
}

Memory read_memory(pid_t pid) {
  Memory memory;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    auto value = [&](std::string_view key, long& out) {
      // atol skips the padding after the key and stops before the unit, so "VmRSS:   51234 kB"
      // gives 51234.
      if (line.starts_with(key)) out = std::atol(line.c_str() + key.size());
    };
    value("VmRSS:", memory.vm_rss_kb);
    value("RssAnon:", memory.rss_anon_kb);
    value("RssFile:", memory.rss_file_kb);
  }
  return memory;
}

// CPU time used so far, user and system together, by the whole process or by one thread; passing
// the pid as the thread selects the main thread. An unreadable entry gives 0.
double cpu_time_ms(pid_t pid, std::optional<pid_t> thread) {
  const std::string path = "/proc/" + std::to_string(pid) +
                           (thread ? "/task/" + std::to_string(*thread) + "/stat" : std::string("/stat"));
  const std::string text = read_text(path);
  // The command name may itself contain spaces and parentheses, so fields are counted from the
  // last one.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // After the command's closing parenthesis: state (field 3) ... utime (14), stime (15).
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) system = std::stoull(field);
  }
  // The kernel counts in clock ticks: at 100 per second, 250 ticks are 2500 ms, and differences
  // below 10 ms do not show.
  return static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Summary summarize(std::vector<double> samples) {
  Summary summary;
  summary.count = samples.size();
  if (samples.empty()) return summary;
  std::sort(samples.begin(), samples.end());
  // Nearest rank, without interpolation: of 10 samples the median is the 5th and p95 is the 10th,
  // since 9.5 rounds up. Small sets thus report their maximum as p95 and p99.
  auto rank = [&](double percent) {
    auto index = static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(index, 1, samples.size()) - 1];
  };
  summary.min = samples.front();
  summary.median = rank(50);
  summary.p95 = rank(95);
  summary.p99 = rank(99);
  summary.max = samples.back();
  return summary;
}

}  // namespace tessary::probe
