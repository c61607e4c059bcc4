#include "text_offsets/text_offsets.h"

#include <algorithm>

#include "core/check.h"

namespace tessary::text_offsets {

namespace {

constexpr const char* LOG_TARGET = "tessary::text_offsets";

}  // namespace

void remap_ranges_after_edit(std::vector<ByteRange>& ranges, std::uint64_t start, std::uint64_t end) {
  if (!TESSARY_PRECONDITION(start <= end, LOG_TARGET)) return;
  const std::uint64_t removed = end - start;
  std::erase_if(ranges, [&](ByteRange& range) {
    auto& [s, e] = range;
    if (e <= start) {
      // Wholly before the removed part.
    } else if (s >= end) {
      s -= removed;
      e -= removed;
    } else if (start <= s && e <= end) {
      return true;  // inside it
    } else if (s < start && e <= end) {
      e = start;  // overlaps its beginning
    } else if (s >= start) {
      s = start;  // overlaps its end
      e -= removed;
    } else {
      e -= removed;  // covers it
    }
    return s >= e;
  });
}

}  // namespace tessary::text_offsets
