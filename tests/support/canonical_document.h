#pragma once
// Random documents in the writer's canonical form: documents that a write
// followed by a read gives back exactly. Styles cover whole phrases bounded
// by spaces (nested at most one word deep), links hold whole phrases, list
// items nest one level at a time and are never empty, table rows have equal
// cell counts, and `space_after` is what reading sets from the block order.

#include <random>

#include "document/types.h"

namespace tessary::testing {

document::ParsedDocument canonical_document(std::mt19937_64& random);

}  // namespace tessary::testing
