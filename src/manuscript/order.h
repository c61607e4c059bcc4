#pragma once
// The manuscript order and the `files` entries that fix it: the documents
// named by the entries, in entry order, each once, then every other listed
// document in listing order. The operations here change a configuration in
// memory only; the caller saves it.

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "manuscript/listing.h"
#include "manuscript/manuscript_config.h"

namespace tessary::manuscript {

// The listed documents in manuscript order. A document whose name is not
// text is left out; entries that name no listed document add nothing.
std::vector<std::filesystem::path> order_documents(std::span<const FileEntry> entries,
                                                   std::span<const std::filesystem::path> documents);

// The entry for a document: its name (empty when not text) and the flag of
// the first old entry of that name, true when there is none.
FileEntry file_entry_for_document(const std::filesystem::path& document, std::span<const FileEntry> old_entries);

// Brings `files` in step with a listing: entries keep their position and flag
// while their document exists, repeated and orphaned entries go, and listed
// documents without an entry are appended with show_scenes true, in listing
// order. Entries of documents that exist beyond the listing cap are kept as
// they are. Returns whether `files` changed.
bool sync_file_entries(ManuscriptConfig& config, const DocumentListing& listing);

// The flag of the first entry of that name; true when there is none.
bool show_scenes_for(const ManuscriptConfig& config, std::string_view name);

// Sets the flag of the first entry of that name; adds no entry.
void set_show_scenes(ManuscriptConfig& config, std::string_view name, bool show_scenes);

// Moves the entry of `moved` just before the entry of `before`, or to the end
// when `before` is absent or has no entry. Nothing happens when `moved` has
// no entry.
void move_file_entry(ManuscriptConfig& config, const std::filesystem::path& moved,
                     const std::optional<std::filesystem::path>& before);

}  // namespace tessary::manuscript
