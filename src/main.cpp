// Start-up of the program. The editor window is not built yet: for now the
// program sets up logging, says so and exits.
#include <cstdio>

#include "core/log.h"

int main() {
  tessary::log::init();
  std::puts("tessary " TESSARY_VERSION ": the editor window is not built yet.");
  return 0;
}
