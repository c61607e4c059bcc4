// Start-up, memory and idle of a program's window. Each run starts the
// command, times the moment a window whose title holds TITLE_PART is
// viewable and the first damage inside it (watched on the root window from
// before the start, so nothing drawn before the window is found is missed;
// damage narrower than 3 px is ignored), and, with --settled, the log line
// that says start-up has settled. The first run starts with an empty shader
// cache (a fresh private home) and is reported apart as the cold start; the
// median is over the warm runs after it.
//
//   probe_startup -n TITLE_PART [-N WARM_RUNS] [-l LABEL] [--home DIR] [--settled TEXT]
//                 [--memory] [--idle SECONDS] -- COMMAND...
//
// --memory reads VmRSS, RssAnon and RssFile of the last run once settled.
// --idle types a key, moves the focus to a window of the probe's own and,
// for SECONDS after that last input, counts the program's frame-gate log lines
// and the CPU time of its main (UI) thread and of the whole process; then the
// same with the focus back on the program and its caret blinking.

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "window/window_probe.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

namespace probe = tessary::probe;

namespace {

constexpr double WINDOW_DEADLINE_MS = 60000;
constexpr double SETTLED_DEADLINE_MS = 30000;
constexpr double MEMORY_DELAY_MS = 1000;
constexpr double SCREEN_QUIET_MS = 300;
constexpr int MIN_DAMAGE_WIDTH = 3;
// The program's render loop at debug reports its frames in these lines.
constexpr const char* LOG_FILTER = "info,tessary::rendering::render_thread=debug";

struct Run {
  double viewable_ms = -1;
  double first_damage_ms = -1;
  double settled_ms = -1;
};

struct Damaged {
  double at = 0;
  probe::Rectangle area;
};

bool overlaps(const probe::Rectangle& a, const probe::Rectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct IdleFigures {
  int frame_gate_lines = 0;
  long presented = 0;
  double ui_thread_cpu_ms = 0;
  double process_cpu_percent = 0;
};

constexpr double IDLE_SETTLE_MS = 5000;

IdleFigures measure_idle(pid_t pid, const std::filesystem::path& log, double seconds) {
  const std::size_t log_start = read_text(log).size();
  const double ui_before = probe::cpu_time_ms(pid, pid);
  const double process_before = probe::cpu_time_ms(pid);
  const double started = probe::now_ms();
  probe::sleep_ms(seconds * 1000);
  IdleFigures figures;
  figures.ui_thread_cpu_ms = probe::cpu_time_ms(pid, pid) - ui_before;
  figures.process_cpu_percent = (probe::cpu_time_ms(pid) - process_before) / (probe::now_ms() - started) * 100;
  const std::string text = read_text(log);
  std::istringstream lines(text.size() > log_start ? text.substr(log_start) : std::string());
  static const std::regex PRESENTED(R"(\[frame-gate\] presented (\d+))");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, PRESENTED)) {
      ++figures.frame_gate_lines;
      figures.presented += std::stol(match[1]);
    }
  }
  return figures;
}

void press_key(Display* display, KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

int usage() {
  std::fprintf(stderr,
               "usage: probe_startup -n TITLE_PART [-N WARM_RUNS] [-l LABEL] [--home DIR] [--settled TEXT]\n"
               "                     [--memory] [--idle SECONDS] -- COMMAND...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string title_part;
  std::string label = "start-up";
  std::string settled_text;
  int warm_runs = 10;
  bool memory = false;
  double idle_seconds = 0;
  std::optional<std::filesystem::path> home;
  std::vector<std::string> command;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    auto value = [&]() -> std::string { return index + 1 < argc ? argv[++index] : ""; };
    if (argument == "-n") title_part = value();
    else if (argument == "-N") warm_runs = std::atoi(value().c_str());
    else if (argument == "-l") label = value();
    else if (argument == "--home") home = value();
    else if (argument == "--settled") settled_text = value();
    else if (argument == "--memory") memory = true;
    else if (argument == "--idle") idle_seconds = std::atof(value().c_str());
    else if (argument == "--") {
      command.assign(argv + index + 1, argv + argc);
      break;
    } else return usage();
  }
  if (title_part.empty() || command.empty() || warm_runs < 1) return usage();
  const std::filesystem::path folder = home ? *home : std::filesystem::temp_directory_path();
  if (home) {
    // An empty cache: the first run compiles its shaders afresh.
    std::filesystem::remove_all(*home / ".cache");
    probe::prepare_home(*home, std::nullopt);
  }

  Display* display = XOpenDisplay(nullptr);
  int damage_event = 0;
  int damage_error = 0;
  if (display == nullptr || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "probe_startup: no X display with DAMAGE\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  std::vector<Run> runs;
  for (int run_index = 0; run_index <= warm_runs; ++run_index) {
    const bool last = run_index == warm_runs;
    const std::filesystem::path log = folder / ("startup-" + std::to_string(run_index) + ".log");
    std::filesystem::remove(log);
    const Damage damage = XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, False);
    while (XPending(display) > 0) {
      XEvent stale;
      XNextEvent(display, &stale);
    }
    Run run;
    std::vector<Damaged> damaged;
    std::optional<probe::Rectangle> area;
    const double started = probe::now_ms();
    const pid_t pid = probe::launch(command, probe::program_environment(home, LOG_FILTER), log);
    if (pid < 0) return 1;
    while (run.first_damage_ms < 0 && probe::now_ms() - started < WINDOW_DEADLINE_MS) {
      pollfd readable{ConnectionNumber(display), POLLIN, 0};
      if (XPending(display) == 0) poll(&readable, 1, 2);
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damage_event + XDamageNotify) continue;
        const XRectangle& rectangle = reinterpret_cast<XDamageNotifyEvent*>(&event)->area;
        if (rectangle.width < MIN_DAMAGE_WIDTH) continue;
        damaged.push_back({probe::now_ms(), {rectangle.x, rectangle.y, rectangle.width, rectangle.height}});
      }
      if (!area) {
        if (std::optional<probe::WindowId> window = probe::find_window(display, title_part)) {
          run.viewable_ms = probe::now_ms() - started;
          area = probe::screen_rectangle(display, *window);
        }
      }
      if (area) {
        for (const Damaged& entry : damaged) {
          if (overlaps(entry.area, *area)) {
            run.first_damage_ms = entry.at - started;
            break;
          }
        }
      }
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    if (!settled_text.empty()) {
      if (std::optional<double> seen = probe::wait_for_log_line(log, settled_text, SETTLED_DEADLINE_MS)) {
        run.settled_ms = *seen - started;
      }
    }
    runs.push_back(run);

    if (last && memory) {
      probe::sleep_ms(MEMORY_DELAY_MS);
      const probe::Memory figures = probe::read_memory(pid);
      std::printf("memory %s: VmRSS %.1f MB, RssAnon %.1f MB, RssFile %.1f MB\n", label.c_str(),
                  figures.vm_rss_kb / 1024.0, figures.rss_anon_kb / 1024.0, figures.rss_file_kb / 1024.0);
    }
    if (last && idle_seconds > 0) {
      std::optional<probe::WindowId> window = probe::find_window(display, title_part);
      if (window && probe::activate(display, *window, 5000)) {
        press_key(display, XK_space);
        // The focus goes to a window of the probe's own.
        const Window elsewhere = XCreateSimpleWindow(display, root, 0, 0, 200, 100, 0, 0, 0xffffff);
        XStoreName(display, elsewhere, "probe focus");
        XMapWindow(display, elsewhere);
        XSync(display, False);
        const bool moved = probe::activate(display, elsewhere, 5000);
        // What the last key and the loss of focus set moving (the typed
        // glyph, the caret's fade, the dimming) settles first; idle is what
        // follows.
        probe::sleep_ms(IDLE_SETTLE_MS);
        const IdleFigures away = measure_idle(pid, log, idle_seconds);
        std::printf("idle %s, focus elsewhere%s, from 5 s after the last input: %d frame-gate lines, %ld presented, UI thread CPU +%.0f ms, "
                    "process CPU %.2f %% of a core\n",
                    label.c_str(), moved ? "" : " (focus did not move)", away.frame_gate_lines, away.presented,
                    away.ui_thread_cpu_ms, away.process_cpu_percent);
        XDestroyWindow(display, elsewhere);
        XSync(display, False);
        if (probe::activate(display, *window, 5000)) {
          press_key(display, XK_space);
          const IdleFigures focused = measure_idle(pid, log, idle_seconds);
          std::printf("idle %s, focused (caret blinking): %d frame-gate lines, %ld presented, UI thread CPU +%.0f "
                      "ms, process CPU %.2f %% of a core\n",
                      label.c_str(), focused.frame_gate_lines, focused.presented, focused.ui_thread_cpu_ms,
                      focused.process_cpu_percent);
        }
      } else {
        std::printf("idle %s: the window could not be activated\n", label.c_str());
      }
    }
    probe::end_process(pid);
    // The screen repaints where the window was: that must not be taken for
    // the next run's first damage.
    probe::wait_for_quiet(display, root, SCREEN_QUIET_MS, WINDOW_DEADLINE_MS);
  }
  XCloseDisplay(display);

  std::vector<double> viewable;
  std::vector<double> first_damage;
  std::vector<double> settled;
  for (std::size_t index = 1; index < runs.size(); ++index) {
    if (runs[index].viewable_ms >= 0) viewable.push_back(runs[index].viewable_ms);
    if (runs[index].first_damage_ms >= 0) first_damage.push_back(runs[index].first_damage_ms);
    if (runs[index].settled_ms >= 0) settled.push_back(runs[index].settled_ms);
  }
  const probe::Summary damage_summary = probe::summarize(first_damage);
  std::printf("start-up %s: exec to first damage median %.0f ms (min %.0f, max %.0f, %zu warm runs), viewable "
              "median %.0f ms, settled median %s; cold run: first damage %.0f ms, settled %s\n",
              label.c_str(), damage_summary.median, damage_summary.min, damage_summary.max, damage_summary.count,
              probe::summarize(viewable).median,
              settled.empty() ? "-" : (std::to_string(static_cast<int>(probe::summarize(settled).median)) + " ms").c_str(),
              runs.front().first_damage_ms,
              runs.front().settled_ms < 0 ? "-" : (std::to_string(static_cast<int>(runs.front().settled_ms)) + " ms").c_str());
  return 0;
}
