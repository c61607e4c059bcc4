#pragma once
// Where the open document lives: a file, or nowhere yet. An untitled document
// may still belong to a folder (the manuscript it was started in), so that a
// new document keeps its manuscript until it is first saved.

#include <filesystem>
#include <optional>
#include <utility>
#include <variant>

namespace tessary::app_actions {

class DocumentPath {
 public:
  struct File {
    std::filesystem::path path;
    bool operator==(const File&) const = default;
  };
  struct Untitled {
    std::optional<std::filesystem::path> folder;
    bool operator==(const Untitled&) const = default;
  };

  DocumentPath() = default;
  DocumentPath(File file) : value_(std::move(file)) {}              // NOLINT(google-explicit-constructor)
  DocumentPath(Untitled untitled) : value_(std::move(untitled)) {}  // NOLINT(google-explicit-constructor)

  static DocumentPath file(std::filesystem::path path) { return File{std::move(path)}; }
  static DocumentPath untitled(std::optional<std::filesystem::path> folder = std::nullopt) {
    return Untitled{std::move(folder)};
  }

  bool is_file() const { return std::holds_alternative<File>(value_); }
  bool is_untitled() const { return std::holds_alternative<Untitled>(value_); }
  // The file's path; nothing while untitled.
  std::optional<std::filesystem::path> file_path() const {
    if (const File* file = std::get_if<File>(&value_)) return file->path;
    return std::nullopt;
  }
  // The folder the document belongs to: the untitled document's folder, or
  // the file's parent folder (nothing when the path has none).
  std::optional<std::filesystem::path> folder() const {
    if (const Untitled* untitled = std::get_if<Untitled>(&value_)) return untitled->folder;
    std::filesystem::path parent = std::get<File>(value_).path.parent_path();
    if (parent.empty()) return std::nullopt;
    return parent;
  }

  const std::variant<Untitled, File>& value() const { return value_; }
  bool operator==(const DocumentPath&) const = default;

 private:
  std::variant<Untitled, File> value_;
};

}  // namespace tessary::app_actions
