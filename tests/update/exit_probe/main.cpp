// Starts an automatic update check against $TESSARY_UPDATE_MANIFEST and
// returns from main while it runs, as the program does when the writer quits
// during a slow check. The process must end cleanly all the same. It
// returns once the file named by its argument exists (the test's server
// makes it when the check's request has reached it), or after 30 s.
#include <chrono>
#include <filesystem>
#include <thread>

#include <openssl/crypto.h>

#include "update/pending.h"

int main(int argc, char** argv) {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  if (argc < 2) return 2;
  const std::filesystem::path reached = argv[1];
  tessary::update::spawn_update_check(false, [] {});
  // A fixed sleep is not enough on a busy machine: wait until the check sits
  // in its fetch.
  for (int waited = 0; waited < 3000 && !std::filesystem::exists(reached); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
