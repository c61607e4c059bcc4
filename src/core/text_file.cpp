/*
 * Reads a regular file whole into a string and returns it only when the bytes are valid UTF-8. The
 * kind of file is checked before anything is read, and the descriptor is closed on each path once
 * open has succeeded. System failures carry an error code, while special files and invalid text
 * are refused with a message alone.
 */
#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "core/utf8.h"

namespace tessary {

namespace {

std::unexpected<TextFileError> cannot_read(int error) {
  std::error_code code(error, std::system_category());
  return std::unexpected(TextFileError{TextFileError::Kind::CannotRead, code, code.message()});
}

}  // namespace

std::expected<std::string, TextFileError> read_utf8_file(const std::filesystem::path& path) {
  // Not blocking on open: a FIFO given by mistake must not hang the program.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return cannot_read(errno);
  struct stat status {};
  // Asks about the open descriptor, not the path, so the file checked is the one read even if the
  // path is replaced meanwhile.
  if (::fstat(descriptor, &status) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    return cannot_read(error);
  }
  if (S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return cannot_read(EISDIR);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return std::unexpected(TextFileError{TextFileError::Kind::CannotRead, {}, "not a regular file"});
  }
  std::string text;
  // Only saves reallocations: the loop reads to the end of the file, whatever size was reported.
  text.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(descriptor);
      return cannot_read(error);
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  if (const auto checked = utf8::validate(text); !checked) {
    return std::unexpected(TextFileError{TextFileError::Kind::NotUtf8, {},
                                         fmt::format("the file is not valid UTF-8 (invalid byte at offset {})",
                                                     checked.error().offset)});
  }
  return text;
}

}  // namespace tessary
