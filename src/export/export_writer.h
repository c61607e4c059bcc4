#pragma once
// The interface every export format implements, and what its operations
// return. The walk (driver.h) calls the operations line by line; a writer
// turns them into the bytes of one file.
//
// The module lives in src/export; `export` is a keyword of C++, so its
// namespace is tessary::exporting.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "document/types.h"

namespace tessary::exporting {

inline constexpr std::string_view LOG_TARGET = "tessary::export";

// The format of a plain export; the numbers are the ones the export form and
// the actions carry.
enum class ExportFormat : std::uint8_t { Word = 0, Html = 1, Pdf = 2 };

class ExportError {
 public:
  enum class Kind : std::uint8_t { Io, Format };

  // An empty Format error; results hold one only in the stand-in of
  // std::expected the fuzz build uses.
  ExportError() = default;
  static ExportError io(std::string message) { return ExportError(Kind::Io, std::move(message)); }
  static ExportError format(std::string message) { return ExportError(Kind::Format, std::move(message)); }

  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  // `Io(<text>)` or `Format("<text>")`, as the log lines print it.
  std::string debug_form() const;

  bool operator==(const ExportError&) const = default;

 private:
  ExportError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_ = Kind::Format;
  std::string message_;
};

using ExportStep = std::expected<void, ExportError>;
using ExportBytes = std::expected<std::string, ExportError>;

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;

  virtual ExportStep begin_document() = 0;
  virtual ExportStep document_break(std::string_view name) = 0;
  virtual ExportStep begin_block(const document::Block& block) = 0;
  virtual ExportStep end_block(const document::Block& block) = 0;
  virtual ExportStep set_inline_style(const document::InlineStyle& style) = 0;
  // Never called with an empty text.
  virtual ExportStep write_text(std::string_view text) = 0;
  // Links and images only.
  virtual ExportStep begin_annotation(const document::Annotation& annotation) = 0;
  virtual ExportStep end_annotation(const document::Annotation& annotation) = 0;
  virtual ExportStep begin_cell(std::size_t index) = 0;
  virtual ExportStep end_cell() = 0;
  virtual ExportStep end_table_header(std::span<const document::ColumnAlign> alignments) = 0;
  // Last call; the writer is of no further use afterwards.
  virtual ExportBytes finish() = 0;
};

}  // namespace tessary::exporting
