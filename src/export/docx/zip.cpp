/*
 * Packs the parts of a Word package into one zip archive held in memory and returns its bytes, or
 * the error text of the step that failed. pack_document turns a document into parts for zip_parts,
 * which adds them to a libzip archive over a memory buffer; closing the archive writes it, and
 * read_back copies the bytes out. Ownership passes between libzip and the smart pointers on the
 * way, so the order of the steps matters.
 */
#include <zip.h>

#include <ctime>
#include <memory>

#include "export/docx/package.h"

namespace tessary::exporting::docx {
namespace {

// Until zip_close succeeds the archive is still ours, and discarding it on an early return frees
// it without writing anything.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

std::string error_text(zip_error_t* error) {
  const char* text = zip_error_strerror(error);
  return text ? std::string(text) : std::string("unknown zip error");
}

// 1980-01-01 00:00, the earliest time a zip entry can carry. libzip stores
// times as local time, so the instant is the local one.
time_t entry_time() {
  // tm_year counts from 1900 and tm_mon from 0, so 80, 0 and 1 mean 1 January 1980; the -1 leaves
  // daylight saving for mktime to work out.
  std::tm date{};
  date.tm_year = 80;
  date.tm_mon = 0;
  date.tm_mday = 1;
  date.tm_isdst = -1;
  return std::mktime(&date);
}

std::expected<std::string, std::string> read_back(zip_source_t* buffer) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer, &stat) < 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    return std::unexpected(error_text(zip_source_error(buffer)));
  }
  if (zip_source_open(buffer) < 0) return std::unexpected(error_text(zip_source_error(buffer)));
  std::string bytes(static_cast<std::size_t>(stat.size), '\0');
  const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  // A short read counts as a failure too, so a cut-off archive is never returned.
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
    return std::unexpected(std::string("could not read the packed archive back"));
  }
  return bytes;
}

}  // namespace

std::expected<std::string, std::string> zip_parts(const std::vector<PackagePart>& parts, int level) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) {
    std::string text = error_text(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(text));
  }
  // When this fails, libzip leaves the source with the caller, and `buffer` still frees it.
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    std::string text = error_text(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(text));
  }
  zip_error_fini(&error);
  // The archive takes a reference of its own; ours keeps the buffer alive
  // past zip_close so the bytes can be read back.
  zip_source_keep(buffer.get());

  const time_t time = entry_time();
  for (const PackagePart& part : parts) {
    // The parts outlive the archive's writing, so libzip may read them in
    // place (freep 0).
    zip_source_t* content = zip_source_buffer(archive.get(), part.content.data(), part.content.size(), 0);
    if (!content) return std::unexpected(error_text(zip_get_error(archive.get())));
    // Once added, the source belongs to the archive; only a failed add leaves it to be freed here.
    const zip_int64_t index = zip_file_add(archive.get(), part.name.c_str(), content, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(content);
      return std::unexpected(error_text(zip_get_error(archive.get())));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive.get(), entry, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) < 0 ||
        zip_file_set_mtime(archive.get(), entry, time, 0) < 0) {
      return std::unexpected(error_text(zip_get_error(archive.get())));
    }
  }
  if (zip_close(archive.get()) < 0) return std::unexpected(error_text(zip_get_error(archive.get())));
  // A successful zip_close has already freed the archive, so the pointer must let go of it or
  // ArchiveCloser would free it again.
  static_cast<void>(archive.release());
  return read_back(buffer.get());
}

std::expected<std::string, std::string> pack_document(const Document& document) {
  return zip_parts(package_parts(document));
}

}  // namespace tessary::exporting::docx
