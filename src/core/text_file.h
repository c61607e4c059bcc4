#pragma once
// Reading a whole file as UTF-8 text: how documents are opened (at start-up
// and by Open) and how other text files are imported. A file that is not
// valid UTF-8 is refused with an error, never repaired and never read in a
// guessed encoding: the writer's file stays as it is, and nothing the
// program would save later can differ from it by a replaced character.

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessary {

struct TextFileError {
  enum class Kind { CannotRead, NotUtf8 };
  Kind kind = Kind::CannotRead;
  // The system's reason when the file cannot be read.
  std::error_code code;
  // The reason in words, for the message the opener shows or logs.
  std::string message;
};

// The file's bytes when it is a regular file that can be read whole and is
// valid UTF-8; otherwise why not.
std::expected<std::string, TextFileError> read_utf8_file(const std::filesystem::path& path);

}  // namespace tessary
