#pragma once
// Tests that need a document in a particular state (styles, kinds or links
// that no editing sequence would produce as briefly) rebuild it from its
// parts. The rebuilt document goes through Document::from_parsed like any
// parsed file, so tests never reach into its lists.

#include <utility>

#include "document/document.h"

namespace tessary::testing {

// Hands the document's parts to `change` and rebuilds the document from
// what it leaves.
template <class Change>
void edit_parts(document::Document& document, Change&& change) {
  document::ParsedDocument parts = document.to_parsed();
  std::forward<Change>(change)(parts);
  document = document::Document::from_parsed(std::move(parts));
}

}  // namespace tessary::testing
