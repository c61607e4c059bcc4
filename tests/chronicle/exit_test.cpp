// A program whose history worker is still busy when main returns exits
// cleanly, again and again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

TEST(BusyWorkerAtExit, FiftyRunsExitCleanly) {
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE(run);
    const std::string command = std::string("'") + TESSARY_BUSY_WORKER_PROGRAM + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    // The worker logged after the loggers' registry was gone.
    EXPECT_NE(output.find("chronicle: deletions diff failed at commit"), std::string::npos) << output;
  }
}

}  // namespace
