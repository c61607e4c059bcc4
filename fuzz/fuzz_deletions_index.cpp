// Reads arbitrary bytes as a deletions index. Nothing may crash, and any
// index the reader accepts is written again, read back and found equal, and
// its written form is a fixed point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chronicle/deletions_index.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessary::chronicle;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<PersistedIndex> parsed = parse_deletions_index(text);
  if (!parsed) return 0;
  const std::string written = render_deletions_index(*parsed);
  const std::optional<PersistedIndex> again = parse_deletions_index(written);
  require(again.has_value());
  require(*again == *parsed);
  require(render_deletions_index(*again) == written);
  if (const auto lost = from_persisted_hunks(parsed->lost)) {
    require(to_persisted_hunks(*lost) == parsed->lost);
  }
  return 0;
}
