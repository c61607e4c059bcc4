// The structure outline: the manuscript's documents in manuscript order with
// their scenes, the open document's live from the editor and the closed
// ones from a cache that reads a file again only when it changed.

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "chrome/shell/app.h"
#include "chrome/shell/manuscript_refresh.h"
#include "chrome/shell/sidebar.h"
#include "chrome/shell/sidebar_window.h"
#include "core/utf8.h"
#include "document/scenes.h"
#include "i18n/ui_text.h"
#include "markdown/from_markdown.h"
#include "settings/settings_globals.h"

namespace tessary::chrome::shell {

namespace sp = sidebar_panel;

namespace {

// Serves the open document and the closed ones alike, so both are split into scenes by the same
// detection settings.
std::vector<sp::OutlineScene> outline_scenes(const document::Document& document,
                                             const document::SceneDetection& detection) {
  std::vector<sp::OutlineScene> scenes;
  for (document::OutlineItem& item : document::detect_scenes(document, detection)) {
    scenes.push_back(sp::OutlineScene{std::move(item.title), item.movable});
  }
  return scenes;
}

std::string stem_text(const std::filesystem::path& path) {
  // A file name that is not valid UTF-8 yields an empty title, since the title goes on into text
  // for the page. The path itself is kept unchanged in the outline.
  std::string stem = path.stem().string();
  return utf8::is_valid(stem) ? stem : std::string();
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read that broke off midway counts as a failure, so a truncated text is never parsed as the
  // whole document.
  if (in.bad()) return std::nullopt;
  return text;
}

// Entries are matched by file name alone and the first match decides. A document the config does
// not list shows its scenes.
bool show_scenes_of(const manuscript::ManuscriptConfig& config, const std::filesystem::path& document) {
  const std::string name = document.filename().string();
  for (const manuscript::FileEntry& entry : config.files) {
    if (entry.name == name) return entry.show_scenes;
  }
  return true;
}

}  // namespace

std::vector<sp::OutlineScene> structure_entry_for_file(StructureCache& cache, const std::filesystem::path& path,
                                                       const document::SceneDetection& detection) {
  // Counted before the read, so the number rises with each call, whether or not the file can be
  // opened. A cache hit never gets here, which is what makes the count useful for checking the
  // cache.
  ++cache.parsed;
  std::optional<std::string> text = read_whole_file(path);
  if (!text) return {};
  const document::Document document = document::Document::from_parsed(markdown::from_markdown(*text));
  return outline_scenes(document, detection);
}

std::vector<sp::OutlineFile> build_structure_model(StructureCache& cache, const manuscript::Manuscript& manuscript,
                                                   const std::optional<std::filesystem::path>& open_document,
                                                   const std::vector<sp::OutlineScene>& open_scenes,
                                                   const document::SceneDetection& detection) {
  const std::vector<std::filesystem::path> documents = manuscript::manuscript_documents(manuscript);
  const std::set<std::filesystem::path> listed(documents.begin(), documents.end());
  // Entries of documents that left the manuscript are dropped first, so the cache holds no more
  // files than the manuscript lists.
  std::erase_if(cache.entries, [&](const auto& entry) { return !listed.contains(entry.first); });

  std::vector<sp::OutlineFile> files;
  // One place more than the documents, for the untitled one that may follow them.
  files.reserve(documents.size() + 1);
  bool open_taken = false;
  for (const std::filesystem::path& path : documents) {
    sp::OutlineFile file{path, stem_text(path), {}, show_scenes_of(manuscript.config, path), true};
    // Only the file names are compared, so the open document is recognised even when its folder is
    // spelt differently. Its scenes come from the editor and never enter the cache.
    if (open_document && path.filename() == open_document->filename()) {
      // A second document of the same name (another spelling of the folder)
      // gets none: the live scenes are shown once.
      if (!open_taken) file.scenes = open_scenes;
      open_taken = true;
    } else {
      std::error_code error;
      const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
      // The size is asked for only when the time could be read, and both calls report into the
      // same error, so one check below covers them.
      const std::uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
      // Without a time and size there is nothing to compare later, so the document is read
      // directly and not cached.
      if (error) {
        file.scenes = structure_entry_for_file(cache, path, detection);
      } else {
        const __int128 stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
        const auto found = cache.entries.find(path);
        // Time and size must both match. A file saved again with the same length is caught by its
        // time, and one whose time was kept but whose length went from 900 to 940 bytes by its
        // size.
        if (found != cache.entries.end() && found->second.modified == stamp && found->second.size == size) {
          file.scenes = found->second.scenes;
        } else {
          file.scenes = structure_entry_for_file(cache, path, detection);
          cache.entries[path] = CachedStructure{file.scenes, stamp, static_cast<std::uint64_t>(size)};
        }
      }
    }
    files.push_back(std::move(file));
  }
  // An unsaved document has no path that could match a listed one, so its live scenes are added as
  // a last entry with an empty path.
  if (!open_document) {
    files.push_back(sp::OutlineFile{{}, std::string(i18n::ui_text().title_untitled), open_scenes, true, false});
  }
  return files;
}

std::vector<sp::OutlineFile> build_sidebar_outline(App& app) {
  const document::SceneDetection detection = settings::scene_detection();
  std::vector<sp::OutlineScene> open_scenes;
  // Without an editor, or when it has no rich document, the open document is still listed, but
  // with no scenes.
  if (app.editor && app.editor->rich()) open_scenes = outline_scenes(app.editor->rich()->document(), detection);
  const std::optional<std::filesystem::path> open = app.document_path.file_path();
  std::optional<manuscript::Manuscript> found;
  if (const std::optional<std::filesystem::path> folder = document_folder(app)) {
    found = manuscript::load_manuscript(*folder);
  }
  std::vector<sp::OutlineFile> files;
  if (found) {
    files = build_structure_model(app.structure_cache, *found, open, open_scenes, detection);
  } else if (open) {
    files.push_back(sp::OutlineFile{*open, stem_text(*open), std::move(open_scenes), true, true});
  } else {
    files.push_back(
        sp::OutlineFile{{}, std::string(i18n::ui_text().title_untitled), std::move(open_scenes), true, true});
  }
  // Filled in the order of the returned files, one entry for each, so a position in the page's
  // outline names the same document here. With two saved documents and an untitled one it holds
  // two paths and then nullopt.
  app.outline_files.clear();
  for (const sp::OutlineFile& file : files) {
    app.outline_files.push_back(file.path.empty() ? std::nullopt : std::optional(file.path));
  }
  return files;
}

// Building comes before the window check on purpose: outline_files is refilled and the stale flag
// cleared even when there is no page to receive the script.
void push_outline(App& app) {
  std::vector<sp::OutlineFile> files = build_sidebar_outline(app);
  if (app.sidebar_window && app.sidebar_window->exists()) {
    app.sidebar_window->run_script(sp::outline_update_script(files));
  }
  app.outline_stale = false;
}

}  // namespace tessary::chrome::shell
