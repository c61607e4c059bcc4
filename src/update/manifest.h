#pragma once
// The update manifest: one small JSON document naming the newest version,
// the address its Update button opens and, optionally, release notes.
//
//   {"version": "1.2.0", "url": "https://…", "notes_url": "https://…" | null,
//    "min_os": "…" | null}
//
// or the same four values as an array, in that order. Other keys are
// ignored; a known key given twice (however its name is escaped), a missing
// required key or a value of the wrong type makes the manifest unreadable,
// and so does a "url" that is not a plain https address: it is the one thing
// from the network the program ever opens.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::update {

struct Manifest {
  std::string version;
  std::string url;
  std::optional<std::string> notes_url;
  std::optional<std::string> min_os;
  bool operator==(const Manifest&) const = default;
};

// The reader's error text names "struct Manifest" as what it expected.
std::expected<Manifest, std::string> deserialize_manifest(std::string_view json);
// The object form; absent optional values are written as null.
std::string serialize_manifest(const Manifest& manifest);

// An address the Update button may open: scheme https, a host, and no white
// space or control character anywhere.
bool is_openable_update_url(std::string_view url);

}  // namespace tessary::update
