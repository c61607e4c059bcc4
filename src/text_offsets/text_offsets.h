#pragma once
// Keeping lists of byte ranges (misspellings, highlights) in step with the
// text when bytes are removed from it.

#include <cstdint>
#include <utility>
#include <vector>

namespace tessary::text_offsets {

using ByteRange = std::pair<std::uint64_t, std::uint64_t>;

// After the bytes [start, end) were removed: ranges after the removed part
// move back by its length, ranges that overlap it lose the overlapping part,
// ranges inside it and ranges left empty are dropped; the order is kept.
// Inserted text is not handled here: callers shift their ranges for it.
void remap_ranges_after_edit(std::vector<ByteRange>& ranges, std::uint64_t start, std::uint64_t end);

}  // namespace tessary::text_offsets
