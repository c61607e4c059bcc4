/*
 * Turns markup into PDF bytes by running the typst program as a child process. typeset writes the
 * source and an empty font configuration into a fresh folder, spawns the program with its output
 * sent to files there, polls until it ends or the time is up, and then reads the diagnostics or
 * the PDF back into memory. The folder object lives for the whole call, so its removal comes after
 * the result was read, on whichever path the call returns. A failed step comes back as an error
 * value with a text for the caller.
 */
#include "platform/linux/typst_engine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

#ifndef TESSARY_TYPST_PROGRAM
#define TESSARY_TYPST_PROGRAM "typst"
#endif

namespace tessary::platform {
namespace {

using exporting::ExportBytes;
using exporting::ExportError;

constexpr std::size_t DIAGNOSTIC_BYTES = 4096;
constexpr std::string_view PDF_MAGIC = "%PDF-";
constexpr std::chrono::milliseconds POLL_INTERVAL{2};
constexpr std::chrono::milliseconds LONGEST_POLL{20};

ExportError generation_failed(std::string_view reason) {
  return ExportError::format("PDF generation failed: " + std::string(reason));
}

// A private folder, removed with everything in it when it goes.
class PrivateFolder {
 public:
  // mkdtemp replaces the X's in place, so it needs a writable buffer ending in NUL. With TMPDIR
  // set to /var/tmp the pattern is /var/tmp/tessary-typst-XXXXXX. On failure path_ stays empty,
  // which made() reports and the destructor heeds.
  PrivateFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = (tmpdir && *tmpdir) ? tmpdir : "/tmp";
    pattern += "/tessary-typst-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data())) path_ = buffer.data();
  }
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool write_whole(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk shows in the stream's state before it is tested.
  file.close();
  return static_cast<bool>(file);
}

// None means the file could not be opened; an empty file gives an empty string. With a limit the
// string is first made that long and then cut to what was read: 100 bytes under a limit of 4096
// leave 100.
std::optional<std::string> read_whole(const std::filesystem::path& path, std::size_t limit = std::string::npos) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes;
  if (limit == std::string::npos) {
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } else {
    bytes.resize(limit);
    file.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
  }
  return bytes;
}

// The spawn's attributes and file actions, released however the run ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::filesystem::path default_typst_program() {
  if (const char* configured = std::getenv("TESSARY_TYPST"); configured && *configured) return configured;
  return TESSARY_TYPST_PROGRAM;
}

TypstEngine::TypstEngine(std::optional<std::filesystem::path> program, std::chrono::milliseconds timeout)
    : program_(program ? std::move(*program) : default_typst_program()), timeout_(timeout) {}

ExportBytes TypstEngine::typeset(std::string_view markup) {
  const PrivateFolder folder;
  if (!folder.made()) return std::unexpected(generation_failed(std::strerror(errno)));
  const std::filesystem::path& dir = folder.path();
  const std::string main_file = (dir / "main.typ").string();
  const std::string out_file = (dir / "out.pdf").string();
  const std::string fonts_file = (dir / "fonts.conf").string();
  const std::string stdout_file = (dir / "stdout").string();
  const std::string stderr_file = (dir / "stderr").string();
  // An empty font configuration: the program finds no font of the system
  // and sets the text in the fonts built into it.
  if (!write_whole(main_file, markup) || !write_whole(fonts_file, "<fontconfig></fontconfig>\n")) {
    return std::unexpected(generation_failed("cannot write the typesetting source"));
  }

  const std::string program = program_.string();
  const std::string root = dir.string();
  std::vector<std::string> arguments = {program,   "compile", "--diagnostic-format", "short", "--root",
                                        root,      main_file, out_file};
  std::vector<std::string> environment = {"FONTCONFIG_FILE=" + fonts_file, "HOME=" + root,
                                          "XDG_CACHE_HOME=" + root};
  // These pointers refer into the strings above, so both string vectors must stay unchanged until
  // the spawn; a null pointer ends each list.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  SpawnSetup setup;
  // Output goes to files: a pipe nobody drains could fill and stall it.
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, stdout_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, stderr_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Actions run in the order added: 0, 1 and 2 are replaced first, then everything from 3 up is
  // closed.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  // Its own process group, so that a time-out ends whatever it started too;
  // signals as a fresh program has them.
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  // An ignored signal stays ignored across exec, so these two are set back to their default
  // action.
  sigaddset(&default_signals, SIGPIPE);
  sigaddset(&default_signals, SIGCHLD);
  // Group 0 means a new group whose id is the child's own pid, which is why kill with -child below
  // addresses the group.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
  posix_spawnattr_setsigdefault(&setup.attributes, &default_signals);
  // Without its flag, an attribute set above has no effect.
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  // posix_spawn returns the error number instead of setting errno.
  if (const int failed = posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                     envp.data())) {
    return std::unexpected(generation_failed("cannot run " + program + ": " + std::strerror(failed)));
  }

  int status = 0;
  rusage usage{};
  bool timed_out = false;
  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  std::chrono::milliseconds poll = POLL_INTERVAL;
  while (true) {
    // Checked before the deadline, so a program that ended during the last sleep still counts as
    // finished.
    const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      ::kill(-child, SIGKILL);
      // After the kill the child still has to be reaped, or it would stay a zombie; a wait cut
      // short by a signal is repeated.
      while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(poll);
    // The pauses grow 2, 4, 8, 16, then 20 ms, so a short run is noticed quickly and a long one
    // costs few wake-ups.
    poll = std::min(poll * 2, LONGEST_POLL);
  }
  // Whatever the program started and left behind goes with it.
  ::kill(-child, SIGKILL);
  // Linux counts ru_maxrss in KiB. A run that could not be spawned returned earlier and leaves the
  // previous value.
  last_peak_resident_kib_ = usage.ru_maxrss;

  if (timed_out) {
    return std::unexpected(generation_failed("the typesetting took longer than " +
                                             std::to_string(timeout_.count()) + " ms"));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string diagnostic = read_whole(stderr_file, DIAGNOSTIC_BYTES).value_or(std::string());
    if (diagnostic.empty() && WIFSIGNALED(status)) diagnostic = "ended by signal " + std::to_string(WTERMSIG(status));
    return std::unexpected(ExportError::format("typst compilation failed: " + diagnostic));
  }
  std::optional<std::string> pdf = read_whole(out_file);
  // An exit status of 0 alone is not enough: the file must open and begin with the PDF signature.
  if (!pdf || !pdf->starts_with(PDF_MAGIC)) {
    return std::unexpected(generation_failed("the typesetting program wrote no PDF"));
  }
  return std::move(*pdf);
}

}  // namespace tessary::platform
