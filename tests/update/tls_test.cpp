// The fetch over TLS against `openssl s_server` on loopback, with a
// certificate for 127.0.0.1 made here: trusted through the test's CA file
// the manifest arrives; without it verification refuses the server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "support/temporary_folder.h"
#include "support/test_requirements.h"
#include "update/check.h"
#include "update/loopback_server.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the server
// runs with the test's own environment.
extern char** environ;

namespace tessary::update {
namespace {

using namespace std::chrono_literals;

// True only for exit status 0. In a chain such as "cd ... && openssl ..." a failed cd also gives
// false, and the redirection applies to the last command.
bool run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A CA and a server certificate for the address 127.0.0.1 signed by it.
bool make_certificates(const std::filesystem::path& folder) {
  // The path goes into single quotes in the shell commands, so it may contain spaces but no single
  // quote.
  const std::string dir = folder.string();
  std::ofstream(folder / "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
  // The order matters: the last command signs server.csr with ca.pem and ca.key, which the first
  // two write. -nodes leaves the keys without a passphrase, so nothing stops to prompt for one.
  return run_quietly(fmt::format("cd '{}' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem "
                                 "-days 2 -subj /CN=TestCA",
                                 dir)) &&
         run_quietly(fmt::format("cd '{}' && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
                                 "-subj /CN=127.0.0.1",
                                 dir)) &&
         run_quietly(fmt::format("cd '{}' && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key "
                                 "-CAcreateserial -out server.pem -days 2 -extfile ext.cnf",
                                 dir));
}

// Owns one openssl child process, from the spawn in the constructor until the destructor has ended
// and reaped it.
class TlsServer {
 public:
  TlsServer(const std::filesystem::path& folder, std::uint16_t port) {
    const std::string accept = fmt::format("127.0.0.1:{}", port);
    std::vector<std::string> arguments{"openssl", "s_server", "-quiet", "-accept", accept, "-cert", "server.pem",
                                       "-key",    "server.key", "-WWW"};
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // spawn. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The certificate names are relative, and -WWW serves files relative to the working directory,
    // so a request for /manifest.json reads that file in `folder`.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp returns an error number and then leaves the pid unspecified, hence the reset to
    // -1.
    if (posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TlsServer() {
    // Without this check kill(-1) would signal every process the user may signal. The waitpid
    // below keeps the ended child from staying behind as a zombie.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // Says that the process was spawned, not that it already accepts connections.
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Starts from the production options and changes only the time limits and the extra CA, so the
// test sees the verification settings the program uses.
UpdateCheckResult check_at(const std::string& address, std::optional<std::filesystem::path> ca) {
  FetchOptions options = production_fetch_options();
  options.connect_timeout = 2s;
  options.read_timeout = 2s;
  options.total_timeout = 10s;
  options.extra_ca_file = std::move(ca);
  return check_for_update(true, CheckInputs{.fetcher = &curl_fetcher(),
                                            .options = options,
                                            .address = address,
                                            .running_version = "1.0.0",
                                            .skipped_version = {}});
}

TEST(FetchOverTls, VerificationStaysOn) {
  TESSARY_REQUIRE_OR_SKIP(tessary::testing::tool_available("openssl"), "openssl is not installed");
  tessary::testing::TemporaryFolder folder;
  ASSERT_TRUE(make_certificates(folder.path()));
  std::ofstream(folder / "manifest.json") << R"({"version":"9.0.0","url":"https://example.invalid/get"})";
  const std::uint16_t port = testing::closed_port();
  TlsServer server(folder.path(), port);
  ASSERT_TRUE(server.started());
  const std::string address = fmt::format("https://127.0.0.1:{}/manifest.json", port);

  // The server needs a moment to listen; a refused connection is retried.
  UpdateCheckResult trusted{Failed{}, true};
  // The initial Failed lets the loop run at least once. Sleeping alone takes up to 50 × 100 ms = 5
  // s, and the time of the checks comes on top.
  for (int attempt = 0; attempt < 50 && std::holds_alternative<Failed>(trusted.outcome); ++attempt) {
    std::this_thread::sleep_for(100ms);
    trusted = check_at(address, folder / "ca.pem");
  }
  EXPECT_EQ(trusted, (UpdateCheckResult{Available{"9.0.0", "https://example.invalid/get", std::nullopt}, true}));
  // This has to come after the trusted fetch: the server is then known to be listening, so Failed
  // means a refused certificate and not a refused connection.
  EXPECT_EQ(check_at(address, std::nullopt), (UpdateCheckResult{Failed{}, true}));
}

}  // namespace
}  // namespace tessary::update
