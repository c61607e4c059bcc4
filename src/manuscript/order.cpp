/*
 * Joins two lists by file name: the saved entries, which carry order and flags, and the documents
 * found in the folder. Ordering and syncing both index the documents by name, walk the entries
 * first and append the remaining documents after them, with a set of seen names so that a repeated
 * name comes out once. The operations on a single entry search linearly and act on the first
 * match.
 */
#include "manuscript/order.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "manuscript/document_names.h"

namespace tessary::manuscript {

namespace {

// The names of a list of documents, computed once, with the first document
// of each name.
struct NamedDocuments {
  // A document whose name is not text keeps an empty slot, so an index means the same in names and
  // in documents. try_emplace leaves an existing key alone, so the first document of a repeated
  // name wins. A copy of this struct would hold views into the original's strings.
  explicit NamedDocuments(std::span<const std::filesystem::path> documents) : names(documents.size()) {
    first_of_name.reserve(documents.size());
    for (std::size_t index = 0; index < documents.size(); ++index) {
      names[index] = file_name_text(documents[index]);
      if (names[index]) first_of_name.try_emplace(*names[index], index);
    }
  }

  const std::string* find(std::string_view name) const {
    auto found = first_of_name.find(name);
    return found == first_of_name.end() ? nullptr : &*names[found->second];
  }
  std::optional<std::size_t> index_of(std::string_view name) const {
    auto found = first_of_name.find(name);
    if (found == first_of_name.end()) return std::nullopt;
    return found->second;
  }

  std::vector<std::optional<std::string>> names;
  // Views into `names`, which is never resized.
  std::unordered_map<std::string_view, std::size_t> first_of_name;
};

std::vector<FileEntry>::iterator first_entry_named(std::vector<FileEntry>& files, std::string_view name) {
  return std::find_if(files.begin(), files.end(), [&](const FileEntry& entry) { return entry.name == name; });
}

}  // namespace

std::vector<std::filesystem::path> order_documents(std::span<const FileEntry> entries,
                                                   std::span<const std::filesystem::path> documents) {
  NamedDocuments named(documents);
  std::unordered_set<std::string_view> seen;
  seen.reserve(documents.size());
  std::vector<std::filesystem::path> ordered;
  ordered.reserve(documents.size());
  // Entries c, x, a, c over documents a, b, c give c and a here: x has no document and the second
  // c is already seen. The loop below then adds b.
  for (const FileEntry& entry : entries) {
    std::optional<std::size_t> index = named.index_of(entry.name);
    if (!index) continue;
    if (!seen.insert(*named.names[*index]).second) continue;
    ordered.push_back(documents[*index]);
  }
  for (std::size_t index = 0; index < documents.size(); ++index) {
    if (!named.names[index]) continue;
    if (!seen.insert(*named.names[index]).second) continue;
    ordered.push_back(documents[index]);
  }
  return ordered;
}

FileEntry file_entry_for_document(const std::filesystem::path& document, std::span<const FileEntry> old_entries) {
  FileEntry entry;
  entry.name = file_name_text(document).value_or(std::string());
  for (const FileEntry& old : old_entries) {
    if (old.name == entry.name) {
      entry.show_scenes = old.show_scenes;
      break;
    }
  }
  return entry;
}

bool sync_file_entries(ManuscriptConfig& config, const DocumentListing& listing) {
  NamedDocuments listed(listing.documents);
  // Names of documents past the cap: their entries stay, untouched, since the
  // documents still exist.
  std::unordered_set<std::string> beyond_cap;
  for (const std::filesystem::path& document : listing.beyond_cap) {
    if (std::optional<std::string> name = file_name_text(document)) beyond_cap.insert(std::move(*name));
  }

  std::vector<FileEntry> updated;
  updated.reserve(listing.documents.size() + beyond_cap.size());
  // The views point into listed.names and beyond_cap, which must not change while this set is in
  // use.
  std::unordered_set<std::string_view> seen;
  seen.reserve(config.files.size() + listing.documents.size());
  // Entries in entry order: the first of each name whose document exists.
  for (const FileEntry& entry : config.files) {
    // With entries b, gone, b, z, listed documents a and b, and z beyond the cap, the result is b,
    // z, a: gone is in neither list, the second b is dropped, and a is appended below.
    if (const std::string* name = listed.find(entry.name)) {
      if (seen.insert(*name).second) updated.push_back(entry);
    } else if (auto kept = beyond_cap.find(entry.name); kept != beyond_cap.end()) {
      if (seen.insert(*kept).second) updated.push_back(entry);
    }
  }
  // Then every listed document that has no entry yet.
  for (const std::optional<std::string>& name : listed.names) {
    if (!name || !seen.insert(*name).second) continue;
    updated.push_back(FileEntry{*name, true});
  }

  // Compared before the move, while config.files still holds the old entries and updated the new
  // ones.
  bool changed = updated != config.files;
  config.files = std::move(updated);
  return changed;
}

bool show_scenes_for(const ManuscriptConfig& config, std::string_view name) {
  for (const FileEntry& entry : config.files) {
    if (entry.name == name) return entry.show_scenes;
  }
  return true;
}

// Changes the same entry that show_scenes_for reads, so the two agree even when a name is
// repeated.
void set_show_scenes(ManuscriptConfig& config, std::string_view name, bool show_scenes) {
  auto entry = first_entry_named(config.files, name);
  if (entry != config.files.end()) entry->show_scenes = show_scenes;
}

void move_file_entry(ManuscriptConfig& config, const std::filesystem::path& moved,
                     const std::optional<std::filesystem::path>& before) {
  std::optional<std::string> moved_name = file_name_text(moved);
  if (!moved_name) return;
  auto found = first_entry_named(config.files, *moved_name);
  if (found == config.files.end()) return;
  FileEntry entry = std::move(*found);
  // Erasing invalidates iterators from here to the end, so the target is looked up only
  // afterwards. Moving c before a in a, b, c leaves a, b, finds a and inserts there, giving c, a,
  // b.
  config.files.erase(found);
  auto target = config.files.end();
  if (before) {
    if (std::optional<std::string> before_name = file_name_text(*before)) {
      target = first_entry_named(config.files, *before_name);
    }
  }
  config.files.insert(target, std::move(entry));
}

}  // namespace tessary::manuscript
