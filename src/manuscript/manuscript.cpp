/*
 * Finds and loads the manuscript a folder or document belongs to, and answers questions about its
 * documents. A folder is a manuscript when its configuration path leads to a regular file, and
 * most functions start from that test. Nothing is cached: each call reads the disk again, so a
 * Manuscript is a snapshot from the time it was loaded. Document order comes from the folder
 * listing, rearranged by the configuration's file entries where there is a configuration.
 * Functions that change the configuration edit the loaded copy and then save it to its own path.
 */
#include "manuscript/manuscript.h"

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "i18n/ui_text.h"

namespace tessary::manuscript {

namespace {

// Follows links, so a link to a regular file passes while a directory of that name does not. Any
// failure of stat counts as no file.
bool is_plain_file(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Unlike is_plain_file, this counts a directory or a socket too, since either one occupies the
// name.
bool something_at(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// The path without separators at its end, so that "book/" names "book".
std::filesystem::path without_trailing_separator(const std::filesystem::path& path) {
  // The size check keeps the last character, so "/" stays the root instead of becoming the empty
  // path.
  std::string text = path.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The folder's final name, as text; none for a root, "." or "..".
std::optional<std::string> folder_name_text(const std::filesystem::path& folder) {
  std::filesystem::path trimmed = without_trailing_separator(folder);
  // Steps out of trailing dots: "book/." has the final name "." and becomes "book". A bare "." has
  // no parent, so it ends the loop and is refused below.
  while (trimmed.filename() == "." && trimmed.has_parent_path() && trimmed.parent_path() != trimmed) {
    trimmed = without_trailing_separator(trimmed.parent_path());
  }
  std::filesystem::path name = trimmed.filename();
  if (name == "." || name == "..") return std::nullopt;
  return file_name_text(trimmed);
}

// The folder holding a document; none for an empty path or a root. A bare
// file name lies in the current folder (the empty path).
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& document) {
  if (document.empty() || !document.has_relative_path()) return std::nullopt;
  return without_trailing_separator(document).parent_path();
}

}  // namespace

std::filesystem::path manuscript_config_path(const std::filesystem::path& folder) {
  return folder / MANUSCRIPT_FOLDER_NAME / MANUSCRIPT_FILE_NAME;
}

bool is_manuscript(const std::filesystem::path& folder) { return is_plain_file(manuscript_config_path(folder)); }

// An existing configuration file is left untouched; defaults are written only where there is none.
void ensure_manuscript(const std::filesystem::path& folder) {
  if (is_manuscript(folder)) return;
  save_manuscript_config(ManuscriptConfig{}, manuscript_config_path(folder));
}

std::optional<Manuscript> load_manuscript(const std::filesystem::path& folder) {
  std::filesystem::path config_path = manuscript_config_path(folder);
  if (!is_plain_file(config_path)) return std::nullopt;
  Manuscript manuscript;
  // The name comes from the folder, not from the configuration's title, and falls back to the
  // untitled text when the folder has no usable name.
  manuscript.name = folder_name_text(folder).value_or(std::string(i18n::ui_text().title_untitled));
  manuscript.config = read_manuscript_config(config_path);
  manuscript.config_path = std::move(config_path);
  manuscript.root = folder;
  return manuscript;
}

std::optional<Manuscript> manuscript_of_document(const std::filesystem::path& document) {
  std::optional<std::filesystem::path> folder = parent_folder(document);
  if (!folder) return std::nullopt;
  return load_manuscript(*folder);
}

std::vector<std::filesystem::path> manuscript_documents(const Manuscript& manuscript) {
  return order_documents(manuscript.config.files, list_documents(manuscript.root));
}

// Also serves folders that are not manuscripts: without a configuration file the listing's order
// by name stands.
std::vector<std::filesystem::path> folder_documents(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> listed = list_documents(folder);
  std::filesystem::path config_path = manuscript_config_path(folder);
  if (!is_plain_file(config_path)) return listed;
  return order_documents(read_manuscript_config(config_path).files, listed);
}

bool sync_manuscript_files(Manuscript& manuscript) {
  bool changed = sync_file_entries(manuscript.config, read_document_listing(manuscript.root));
  // Saved only on a change, so repeated calls with nothing new do not rewrite the file.
  if (changed) save_manuscript_config(manuscript.config, manuscript.config_path);
  return changed;
}

std::optional<std::filesystem::path> first_document(const std::filesystem::path& folder) {
  for (const std::filesystem::path& document : folder_documents(folder)) {
    // Listed a moment ago, but another program may have taken it away since.
    std::error_code error;
    // symlink_status does not follow links, in keeping with the listing, which leaves them out: a
    // document replaced by a link since then is passed over.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(document, error))) return document;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> most_recent_document(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> listed = list_documents(folder);
  if (listed.empty()) return std::nullopt;
  // Points into the listing, which must therefore stay unchanged until the return.
  const std::filesystem::path* best = nullptr;
  std::filesystem::file_time_type best_time{};
  for (const std::filesystem::path& document : listed) {
    std::error_code error;
    std::filesystem::file_time_type written = std::filesystem::last_write_time(document, error);
    if (error) continue;
    // The strict comparison lets the earlier name win when two times are equal.
    if (best == nullptr || written > best_time) {
      best = &document;
      best_time = written;
    }
  }
  // When no time could be read, the first document by name stands in, so a folder with listed
  // documents still gives one.
  return best != nullptr ? *best : listed.front();
}

// The first free name, counting from 2: with "notes.md" and "notes-2.md" taken, the stem "notes"
// gives "notes-3.md". The file is not created here, so the name stays free until the caller writes
// it.
std::filesystem::path unique_document_path(const std::filesystem::path& folder, std::string_view stem) {
  std::string base = stem.empty() ? std::string(DEFAULT_DOCUMENT_STEM) : std::string(stem);
  std::filesystem::path candidate = folder / (base + ".md");
  for (std::uint64_t number = 2; something_at(candidate); ++number) {
    candidate = folder / fmt::format("{}-{}.md", base, number);
  }
  return candidate;
}

void add_ignored_word(const std::filesystem::path& document, std::string_view word) {
  std::optional<Manuscript> manuscript = manuscript_of_document(document);
  if (!manuscript) return;
  std::vector<std::string>& words = manuscript->config.spelling.ignored_words;
  std::string key = lower_case(word);
  // The binary search needs the list sorted by lower-cased word, and inserting at the position
  // found keeps it so. With "apple" and "Zebra" listed, "Mango" goes between them, while "zebra"
  // matches "Zebra" and is not added, leaving the listed spelling as it is.
  auto position = std::lower_bound(words.begin(), words.end(), key,
                                   [](const std::string& listed, const std::string& wanted) {
                                     return lower_case(listed) < wanted;
                                   });
  if (position == words.end() || lower_case(*position) != key) words.insert(position, std::string(word));
  save_manuscript_config(manuscript->config, manuscript->config_path);
}

// 0 stands for no target, whether there is no document, no manuscript around it or no target in
// its configuration.
std::uint32_t word_target_of_document(const std::optional<std::filesystem::path>& document) {
  if (!document) return 0;
  std::optional<Manuscript> manuscript = manuscript_of_document(*document);
  if (!manuscript) return 0;
  return manuscript->config.manuscript_word_target.value_or(0);
}

}  // namespace tessary::manuscript
