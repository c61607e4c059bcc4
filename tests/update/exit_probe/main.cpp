// Starts an automatic update check against $TESSARY_UPDATE_MANIFEST and
// returns from main while it runs, as the program does when the writer quits
// during a slow check. The process must end cleanly all the same.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <openssl/crypto.h>

#include "update/pending.h"

int main(int argc, char** argv) {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  const int wait_ms = argc > 1 ? std::atoi(argv[1]) : 300;
  tessary::update::spawn_update_check(false, [] {});
  // Long enough for the thread to connect and sit in its fetch.
  std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  return 0;
}
