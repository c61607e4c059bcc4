// A process that exits while an update check is still running on its
// detached thread ends with status 0 and no sanitizer report: everything the
// thread touches outlives the exit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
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

Exit run_probe(const std::string& manifest) {
  tessary::testing::TemporaryFolder folder;
  const auto log = folder / "probe.log";
  const std::string command = fmt::format("env TESSARY_UPDATE_MANIFEST='{}' XDG_CONFIG_HOME='{}' '{}' >'{}' 2>&1",
                                          manifest, folder.path().string(), TESSARY_UPDATE_EXIT_PROBE, log.string());
  const int status = std::system(command.c_str());
  std::stringstream output;
  output << std::ifstream(log).rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.str()};
}

// Once waiting for an HTTP answer, once inside a TLS handshake the server
// never finishes.
TEST(UpdateAtExit, AProcessQuittingDuringACheckExitsCleanly) {
  testing::LoopbackServer silent([](testing::Connection& c, const std::string&) { c.wait_for_close(5s); });
  const std::string addresses[] = {silent.url(), fmt::format("https://127.0.0.1:{}/m.json", silent.port())};
  for (const std::string& address : addresses) {
    const int before = silent.connections();
    const Exit exit = run_probe(address);
    EXPECT_EQ(exit.status, 0) << address << '\n' << exit.output;
    EXPECT_EQ(silent.connections(), before + 1) << address;
    EXPECT_EQ(exit.output.find("Sanitizer"), std::string::npos) << exit.output;
    EXPECT_EQ(exit.output.find("runtime error"), std::string::npos) << exit.output;
  }
}

}  // namespace
}  // namespace tessary::update
