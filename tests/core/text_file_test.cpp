/*
 * Reads files from a temporary folder and checks both outcomes of the reader: the exact bytes on
 * success, or an error with a kind, a system code and a message.
 */
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include "support/temporary_folder.h"

namespace tessary {
namespace {

using testing::TemporaryFolder;
using testing::write_text_file;

TEST(ReadUtf8File, ReadsTheWholeFileAsItIs) {
  TemporaryFolder folder;
  // Larger than one read, with CR LF and a NUL kept as they are.
  std::string text = std::string("line\r\nwith \0 nul\n", 17);
  while (text.size() < 200000) text += "caf\xC3\xA9 \xE2\x80\x94 words\n";
  write_text_file(folder / "novel.md", text);
  auto read = read_utf8_file(folder / "novel.md");
  ASSERT_TRUE(read.has_value()) << read.error().message;
  // Comparing strings covers the bytes after the NUL too, which a C string comparison would miss.
  EXPECT_EQ(*read, text);
}

TEST(ReadUtf8File, WhatCannotBeReadIsAnErrorWithTheSystemsReason) {
  TemporaryFolder folder;
  // A pipe with no writer: a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  struct Row {
    const char* name;
    std::filesystem::path path;
    int error_number;  // 0: no system error, only a reason
  } rows[] = {
      {"missing", folder / "missing.md", ENOENT},
      {"folder", folder.path(), EISDIR},
      {"pipe (must not block)", folder / "pipe", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto read = read_utf8_file(row.path);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, TextFileError::Kind::CannotRead);
    // The kind is the same for each row, so the code is what separates a missing file from a
    // folder.
    EXPECT_EQ(read.error().code.value(), row.error_number);
    EXPECT_FALSE(read.error().message.empty());
  }
}

}  // namespace
}  // namespace tessary
