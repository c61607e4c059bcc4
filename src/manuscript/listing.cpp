#include "manuscript/listing.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "core/log.h"
#include "manuscript/document_names.h"
#include "manuscript/manuscript_config.h"

namespace tessary::manuscript {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::manuscript";

// The extension is what follows the last dot; a name whose only dot is its
// first character (".md") has none.
bool has_document_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot + 1) == "md";
}

// Listings run often (every refresh, every snapshot): say once per folder
// that documents were left out, not on every call.
void warn_about_cap(const std::filesystem::path& folder, std::size_t found) {
  // Never destroyed: the history worker lists folders and may still be
  // running while the process exits.
  static std::mutex mutex;
  static auto* warned = new std::set<std::string>();
  {
    std::lock_guard lock(mutex);
    if (!warned->insert(folder.native()).second) return;
  }
  log::get(LOG_TARGET)->warn("{} holds {} documents; only the first {} are listed", folder.string(), found,
                             MAX_LISTED_DOCUMENTS);
}

}  // namespace

std::optional<std::filesystem::path> document_filter(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  // The type the folder listing reported, when it did (no system call then);
  // a link is never followed.
  if (entry.is_symlink(error) || error) return std::nullopt;
  if (!entry.is_regular_file(error) || error) return std::nullopt;
  const std::string name = entry.path().filename().native();
  if (name == MANUSCRIPT_FOLDER_NAME) return std::nullopt;
  if (!has_document_extension(name)) return std::nullopt;
  return entry.path();
}

namespace {

// The listing of what could be read; `complete` tells whether that was the
// whole folder.
DocumentListing collect_listing(const std::filesystem::path& folder, bool& complete) {
  struct Keyed {
    std::string key;
    std::filesystem::path path;
  };
  std::vector<Keyed> found;
  std::error_code error;
  complete = false;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return {};
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) break;
    std::optional<std::filesystem::path> document = document_filter(*entries);
    if (!document) continue;
    std::string key = document_sort_key(*document);
    found.push_back(Keyed{std::move(key), std::move(*document)});
  }
  complete = !error;
  // Keys are computed once; equal keys keep the order of the folder listing.
  std::stable_sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

  DocumentListing listing;
  std::size_t listed = std::min(found.size(), MAX_LISTED_DOCUMENTS);
  listing.documents.reserve(listed);
  for (std::size_t index = 0; index < listed; ++index) listing.documents.push_back(std::move(found[index].path));
  if (found.size() > listed) {
    listing.beyond_cap.reserve(found.size() - listed);
    for (std::size_t index = listed; index < found.size(); ++index) {
      listing.beyond_cap.push_back(std::move(found[index].path));
    }
    warn_about_cap(folder, found.size());
  }
  return listing;
}

}  // namespace

DocumentListing read_document_listing(const std::filesystem::path& folder) {
  bool complete = false;
  return collect_listing(folder, complete);
}

std::optional<DocumentListing> try_read_document_listing(const std::filesystem::path& folder) {
  bool complete = false;
  DocumentListing listing = collect_listing(folder, complete);
  if (!complete) return std::nullopt;
  return listing;
}

std::vector<std::filesystem::path> list_documents(const std::filesystem::path& folder) {
  return read_document_listing(folder).documents;
}

}  // namespace tessary::manuscript
