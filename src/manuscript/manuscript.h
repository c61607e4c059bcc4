#pragma once
// Manuscript folders. A manuscript is an ordinary folder of Markdown
// documents that holds "tessary/manuscript.toml". Nothing is cached: every
// operation reads the folder, the configuration or both afresh, and every
// Manuscript is a snapshot owned by its caller.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "manuscript/document_names.h"
#include "manuscript/listing.h"
#include "manuscript/manuscript_config.h"
#include "manuscript/order.h"

namespace tessary::manuscript {

inline constexpr std::string_view DEFAULT_DOCUMENT_STEM = "untitled";

struct Manuscript {
  // The folder's own name, or the localised untitled-document text when it
  // has none that is text.
  std::string name;
  ManuscriptConfig config;
  std::filesystem::path config_path;
  // The folder as it was passed in.
  std::filesystem::path root;
  bool operator==(const Manuscript&) const = default;
};

// folder/tessary/manuscript.toml
std::filesystem::path manuscript_config_path(const std::filesystem::path& folder);

// Whether folder/tessary/manuscript.toml is a regular file (links followed).
bool is_manuscript(const std::filesystem::path& folder);

// Makes a folder a manuscript by writing an empty configuration; a manuscript
// is left alone.
void ensure_manuscript(const std::filesystem::path& folder);

// None when the folder is no manuscript. A configuration that cannot be used
// loads as defaults; the folder still counts as a manuscript.
std::optional<Manuscript> load_manuscript(const std::filesystem::path& folder);

// The manuscript of the document's folder.
std::optional<Manuscript> manuscript_of_document(const std::filesystem::path& document);

// The listing in the order of the manuscript's entries as they are in memory.
std::vector<std::filesystem::path> manuscript_documents(const Manuscript& manuscript);

// Manuscript order when the folder is a manuscript, else the plain listing.
std::vector<std::filesystem::path> folder_documents(const std::filesystem::path& folder);

// Reconciles the entries with the folder and saves them when they changed.
bool sync_manuscript_files(Manuscript& manuscript);

// The first document of the folder in manuscript order (the manuscript's
// entries first, then by name) that still exists; none for a folder without
// documents.
std::optional<std::filesystem::path> first_document(const std::filesystem::path& folder);

// The listed document written last (the first listed wins a tie); the first
// listed when no time can be read; none for an empty folder.
std::optional<std::filesystem::path> most_recent_document(const std::filesystem::path& folder);

// The first of stem.md, stem-2.md, stem-3.md, ... that does not exist. An
// empty stem stands for "untitled". Nothing is created.
std::filesystem::path unique_document_path(const std::filesystem::path& folder, std::string_view stem);

// Adds a word to the ignored words of the document's manuscript, unless a
// word equal ignoring case is there, and saves the configuration either way.
// Nothing happens outside a manuscript.
void add_ignored_word(const std::filesystem::path& document, std::string_view word);

// The manuscript's word target for the goals pane; 0 without a manuscript or
// a target.
std::uint32_t word_target_of_document(const std::optional<std::filesystem::path>& document);

}  // namespace tessary::manuscript
