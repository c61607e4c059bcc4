// A process that exits while an update check is still running on its
// detached thread ends with status 0 and no sanitizer report: everything the
// thread touches outlives the exit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "support/temporary_folder.h"
#include "update/loopback_server.h"

namespace tessary::update {
namespace {

using namespace std::chrono_literals;

struct Exit {
  int status = -1;
  std::string output;
};

// `reached` is the file the server makes once the check's request arrived;
// the probe returns from main then.
Exit run_probe(const std::string& manifest, const std::filesystem::path& reached) {
  tessary::testing::TemporaryFolder folder;
  const auto log = folder / "probe.log";
  const std::string command =
      fmt::format("env TESSARY_UPDATE_MANIFEST='{}' XDG_CONFIG_HOME='{}' '{}' '{}' >'{}' 2>&1", manifest,
                  folder.path().string(), TESSARY_UPDATE_EXIT_PROBE, reached.string(), log.string());
  const int status = std::system(command.c_str());
  std::stringstream output;
  output << std::ifstream(log).rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.str()};
}

// Once waiting for an HTTP answer, once inside a TLS handshake the server
// never finishes.
TEST(UpdateAtExit, AProcessQuittingDuringACheckExitsCleanly) {
  tessary::testing::TemporaryFolder folder;
  const std::filesystem::path reached = folder / "reached";
  testing::LoopbackServer silent([&reached](testing::Connection& c, const std::string&) {
    std::ofstream{reached};
    c.wait_for_close(30s);
  });
  const std::string addresses[] = {silent.url(), fmt::format("https://127.0.0.1:{}/m.json", silent.port())};
  for (const std::string& address : addresses) {
    std::filesystem::remove(reached);
    const int before = silent.connections();
    const Exit exit = run_probe(address, reached);
    EXPECT_EQ(exit.status, 0) << address << '\n' << exit.output;
    EXPECT_EQ(silent.connections(), before + 1) << address;
    EXPECT_EQ(exit.output.find("Sanitizer"), std::string::npos) << exit.output;
    EXPECT_EQ(exit.output.find("runtime error"), std::string::npos) << exit.output;
  }
}

}  // namespace
}  // namespace tessary::update
