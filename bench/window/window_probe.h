#pragma once
// What the window probes share: launching a program into a private home on
// the current X display, finding its window by a part of its title, timing
// XDamage, reading a process's memory and CPU time from /proc, and the
// summary of a series of samples. The probes measure any X11 program the same
// way, so the program can be compared with another editor in the same run.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace tessary::probe {

using WindowId = unsigned long;

double now_ms();
void sleep_ms(double milliseconds);

// A private home for the program: fresh XDG folders, a session.toml that
// marks the tutorial completed and, for `document` (when given), remembers
// the caret at `caret_offset` with the view's top line a few paragraphs
// above it, keyed by the document's content hash.
struct CaretPlacement {
  std::filesystem::path document;
  std::size_t caret_offset = 0;
};
void prepare_home(const std::filesystem::path& home, const std::optional<CaretPlacement>& caret);
// The start of the line that holds the middle byte of the file's text.
std::size_t middle_line_start(const std::filesystem::path& document);

// The environment of a launched program: the probe's own, with HOME and the
// XDG folders under `home` when one is given, an English interface and the
// program's log at `log_filter`.
std::vector<std::string> program_environment(const std::optional<std::filesystem::path>& home,
                                             std::string_view log_filter);

// Starts `command` with `environment`, output appended to `log`; -1 on failure.
pid_t launch(const std::vector<std::string>& command, const std::vector<std::string>& environment,
             const std::filesystem::path& log);
// SIGTERM, then SIGKILL after two seconds; reaps the process.
void end_process(pid_t pid);

// The first viewable managed window whose title holds `title_part`.
std::optional<WindowId> find_window(_XDisplay* display, std::string_view title_part);
std::optional<WindowId> active_window(_XDisplay* display);
// Asks the window manager to activate `window` and waits (up to `deadline_ms`)
// until it is the active window.
bool activate(_XDisplay* display, WindowId window, double deadline_ms);
struct Rectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
std::optional<Rectangle> screen_rectangle(_XDisplay* display, WindowId window);

// Waits until no damage wider than 2 px has reached `window` for `quiet_ms`
// (or `deadline_ms` passed); false at the deadline.
bool wait_for_quiet(_XDisplay* display, WindowId window, double quiet_ms, double deadline_ms);

// Polls `log` for a line holding `fragment` (every 2 ms); the time it was
// seen, or nullopt at the deadline.
std::optional<double> wait_for_log_line(const std::filesystem::path& log, std::string_view fragment,
                                        double deadline_ms);

struct Memory {
  long vm_rss_kb = 0;
  long rss_anon_kb = 0;
  long rss_file_kb = 0;
};
Memory read_memory(pid_t pid);
// User plus system CPU time of a process, or of one of its threads, in ms.
double cpu_time_ms(pid_t pid, std::optional<pid_t> thread = std::nullopt);

struct Summary {
  std::size_t count = 0;
  double min = 0;
  double median = 0;
  double p95 = 0;
  double p99 = 0;
  double max = 0;
};
// Nearest-rank percentiles.
Summary summarize(std::vector<double> samples);

}  // namespace tessary::probe
