#pragma once
// The documents of a folder: its own regular files whose extension is exactly
// "md", sorted by lower-cased name, at most MAX_LISTED_DOCUMENTS of them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace tessary::manuscript {

inline constexpr std::size_t MAX_LISTED_DOCUMENTS = 200;

// A folder's listing with what the cap left out. The documents past the cap
// still exist: whoever reconciles or snapshots a manuscript must not take
// them for deleted.
struct DocumentListing {
  // Sorted, at most MAX_LISTED_DOCUMENTS.
  std::vector<std::filesystem::path> documents;
  // The documents that sort after the last listed one, in order.
  std::vector<std::filesystem::path> beyond_cap;
};

// The path of an entry when it is a document: a regular file (not a link,
// directory, FIFO, socket or device) named "<something>.md", the extension
// compared bytewise. Nothing is followed and nothing is opened.
std::optional<std::filesystem::path> document_filter(const std::filesystem::directory_entry& entry);

// Lists a folder; an unreadable folder gives an empty listing. When there are
// more documents than the cap, a warning is logged (once per folder).
DocumentListing read_document_listing(const std::filesystem::path& folder);

// The same, but absent when the folder cannot be read whole (it cannot be
// opened, or reading its entries fails part way): for callers that must not
// take an unreadable folder for an empty one.
std::optional<DocumentListing> try_read_document_listing(const std::filesystem::path& folder);

// The listed documents alone.
std::vector<std::filesystem::path> list_documents(const std::filesystem::path& folder);

}  // namespace tessary::manuscript
