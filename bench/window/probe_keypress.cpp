// Key press to pixels: presses keys through XTest at a steady rhythm into a
// window found by a part of its title and times each, from just before the
// press is sent to the first XDamage on the window (its child windows'
// drawing counts; damage narrower than 3 px is a blinking caret and is
// ignored). A warm-up of typing at the same rhythm comes first, unmeasured.
//
//   probe_keypress -n TITLE_PART [-w WARM_UP_S] [-c KEYS] [-r KEYS_PER_S] [-l LABEL]
//                  [--home DIR [--caret-mid FILE]] [-- COMMAND...]
//
// With a command it is started first (in the private home DIR, when given,
// whose session.toml may place the caret in the middle of FILE) and ended
// afterwards; without one, an already running window is measured. Prints one
// table row: label, keys, median, p95, p99, max (ms), keys without damage.

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "window/window_probe.h"

// Last: Xlib's macros would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

namespace probe = tessary::probe;

namespace {

constexpr double KEY_TIMEOUT_MS = 500;
constexpr double WINDOW_DEADLINE_MS = 60000;
constexpr double QUIET_MS = 500;
constexpr int MIN_DAMAGE_WIDTH = 3;
constexpr const char* TEXT = "lorem ipsum dolor sit amet ";

struct Key {
  KeyCode code = 0;
  bool shifted = false;
};

int usage() {
  std::fprintf(stderr,
               "usage: probe_keypress -n TITLE_PART [-w WARM_UP_S] [-c KEYS] [-r KEYS_PER_S] [-l LABEL]\n"
               "                      [--home DIR [--caret-mid FILE]] [-- COMMAND...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string title_part;
  std::string label = "keys";
  double warm_up_s = 30;
  int count = 200;
  double rate = 10;
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> caret_document;
  std::vector<std::string> command;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    auto value = [&]() -> std::string { return index + 1 < argc ? argv[++index] : ""; };
    if (argument == "-n") title_part = value();
    else if (argument == "-w") warm_up_s = std::atof(value().c_str());
    else if (argument == "-c") count = std::atoi(value().c_str());
    else if (argument == "-r") rate = std::atof(value().c_str());
    else if (argument == "-l") label = value();
    else if (argument == "--home") home = value();
    else if (argument == "--caret-mid") caret_document = value();
    else if (argument == "--") {
      command.assign(argv + index + 1, argv + argc);
      break;
    } else return usage();
  }
  if (title_part.empty() || count <= 0 || rate <= 0) return usage();

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "probe_keypress: no X display\n");
    return 1;
  }
  int damage_event = 0;
  int damage_error = 0;
  int xtest_event = 0;
  int xtest_error = 0;
  int major = 0;
  int minor = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
      !XTestQueryExtension(display, &xtest_event, &xtest_error, &major, &minor)) {
    std::fprintf(stderr, "probe_keypress: the X server lacks DAMAGE or XTEST\n");
    return 1;
  }

  pid_t pid = -1;
  if (!command.empty()) {
    if (home) {
      std::optional<probe::CaretPlacement> caret;
      if (caret_document) {
        caret = probe::CaretPlacement{std::filesystem::absolute(*caret_document),
                                      probe::middle_line_start(*caret_document)};
      }
      probe::prepare_home(*home, caret);
    }
    const std::filesystem::path log = home ? *home / "keypress.log" : std::filesystem::path("/dev/null");
    pid = probe::launch(command, probe::program_environment(home, "warn"), log);
    if (pid < 0) return 1;
  }
  std::optional<probe::WindowId> window;
  const double until = probe::now_ms() + WINDOW_DEADLINE_MS;
  while (!(window = probe::find_window(display, title_part)) && probe::now_ms() < until) probe::sleep_ms(20);
  if (!window || !probe::activate(display, *window, 5000)) {
    std::fprintf(stderr, "probe_keypress: no active window titled *%s*\n", title_part.c_str());
    probe::end_process(pid);
    return 1;
  }
  probe::wait_for_quiet(display, *window, QUIET_MS, WINDOW_DEADLINE_MS);

  std::vector<Key> keys;
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (const char* character = TEXT; *character != '\0'; ++character) {
    const KeySym keysym = *character == ' ' ? XK_space : static_cast<KeySym>(*character);
    Key key{XKeysymToKeycode(display, keysym), false};
    key.shifted = XkbKeycodeToKeysym(display, key.code, 0, 0) != keysym;
    keys.push_back(key);
  }

  const Damage damage = XDamageCreate(display, *window, XDamageReportRawRectangles);
  XSync(display, False);
  const double period = 1000.0 / rate;
  const int warm_up_keys = static_cast<int>(warm_up_s * rate);
  std::vector<double> samples;
  int missed = 0;
  for (int index = -warm_up_keys; index < count; ++index) {
    const double started = probe::now_ms();
    while (XPending(display) > 0) {
      XEvent stale;
      XNextEvent(display, &stale);
    }
    const Key& key = keys[static_cast<std::size_t>(index + warm_up_keys) % keys.size()];
    if (key.shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    const double pressed = probe::now_ms();
    XTestFakeKeyEvent(display, key.code, True, CurrentTime);
    XTestFakeKeyEvent(display, key.code, False, CurrentTime);
    if (key.shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XFlush(display);
    double first = -1;
    while (first < 0 && probe::now_ms() - pressed < KEY_TIMEOUT_MS) {
      if (XPending(display) == 0) {
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, 1 + static_cast<int>(KEY_TIMEOUT_MS - (probe::now_ms() - pressed)));
        continue;
      }
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify &&
          reinterpret_cast<XDamageNotifyEvent*>(&event)->area.width >= MIN_DAMAGE_WIDTH) {
        first = probe::now_ms() - pressed;
      }
    }
    if (index >= 0) {
      if (first < 0) ++missed;
      else samples.push_back(first);
    }
    probe::sleep_ms(period - (probe::now_ms() - started));
  }
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  probe::end_process(pid);

  const probe::Summary summary = probe::summarize(samples);
  std::printf("| %s | %zu | %.2f | %.2f | %.2f | %.2f | %d |\n", label.c_str(), summary.count, summary.median,
              summary.p95, summary.p99, summary.max, missed);
  return 0;
}
