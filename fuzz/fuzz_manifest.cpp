// The update manifest's reader on arbitrary bytes: it never crashes, and a
// manifest it accepts, written back, reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto manifest = tessary::update::deserialize_manifest(input);
  if (!manifest) return 0;
  const auto again = tessary::update::deserialize_manifest(tessary::update::serialize_manifest(*manifest));
  if (!again || *again != *manifest) std::abort();
  return 0;
}
