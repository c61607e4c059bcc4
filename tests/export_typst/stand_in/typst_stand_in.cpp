// Stands in for the typst program in the runner's tests. It reads what to do
// from "<argv[0]>.mode" and reports to "<argv[0]>.report":
//   fail    a diagnostic on stderr, exit 1
//   no-pdf  exit 0 without writing anything
//   hang    start a child that sleeps too, report both ids and the --root
//           folder, then sleep
//   env     report the environment and the open descriptors, then exit 1
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  const std::string self = argv[0];
  std::ifstream mode_file(self + ".mode");
  std::string mode;
  std::getline(mode_file, mode);
  mode_file.close();
  std::ofstream report(self + ".report", std::ios::trunc);
  if (mode == "fail") {
    std::fputs("error: unexpected end of file\n", stderr);
    return 1;
  }
  if (mode == "no-pdf") return 0;
  if (mode == "hang") {
    std::string root;
    for (int i = 1; i + 1 < argc; ++i) {
      if (std::strcmp(argv[i], "--root") == 0) root = argv[i + 1];
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::sleep(60);
      return 0;
    }
    report << ::getpid() << "\n" << child << "\n" << root << "\n";
    report.close();
    ::sleep(60);
    return 0;
  }
  if (mode == "env") {
    for (char** variable = environ; *variable; ++variable) report << "env " << *variable << "\n";
    report.close();
    // Listed after the report is closed, so that it is not among them.
    std::ostringstream descriptors;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
      const int own = ::dirfd(folder);
      while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
        descriptors << "fd " << entry->d_name << "\n";
      }
      ::closedir(folder);
    }
    std::ofstream(self + ".report", std::ios::app) << descriptors.str();
    return 1;
  }
  return 2;
}
