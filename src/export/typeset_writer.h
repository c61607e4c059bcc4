#pragma once
// The PDF export: the document as typesetting markup, which `finish` hands
// to the typesetting engine.
//
// Text is escaped so that no character of it is ever read as markup: a
// backslash goes before every character that is special anywhere in the
// markup (a comment's "//", a dash's "-", a heading's "=", ...), and the
// characters the engine reads as line breaks become spaces. Every inline call
// ends with ";", so text after it ("(2019)", ".x") is never taken as its
// arguments or a field. Each paragraph line is a paragraph of its own; a
// continuation line stays on its block's markup line after a forced break.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/export_writer.h"
#include "export/typesetting_engine.h"

namespace tessary::exporting {

// Appends `text` escaped for the markup.
void typeset_escape_into(std::string& out, std::string_view text);

class TypesetPdfWriter final : public ExportWriter {
 public:
  // `paper` is the engine's paper name ("a4", "us-letter"). Without an
  // engine, `finish` fails.
  TypesetPdfWriter(std::string paper, TypesettingEngine* engine);

  ExportStep begin_document() override;
  ExportStep document_break(std::string_view name) override;
  ExportStep begin_block(const document::Block& block) override;
  ExportStep end_block(const document::Block& block) override;
  ExportStep set_inline_style(const document::InlineStyle& style) override;
  ExportStep write_text(std::string_view text) override;
  ExportStep begin_annotation(const document::Annotation& annotation) override;
  ExportStep end_annotation(const document::Annotation& annotation) override;
  ExportStep begin_cell(std::size_t index) override;
  ExportStep end_cell() override;
  ExportStep end_table_header(std::span<const document::ColumnAlign> alignments) override;
  // The markup is handed to the engine.
  ExportBytes finish() override;

  // The markup written so far, with the open line ended and the open table
  // flushed: what `finish` hands to the engine.
  std::string take_markup();

 private:
  struct Table {
    std::vector<std::string> cells;
    std::string current;
    std::vector<document::ColumnAlign> alignments;
    std::size_t columns = 0;
  };
  struct OpenLink {
    std::string url;
    std::string text;
  };

  std::string& target();
  void emit(std::string_view markup);
  // Ends the open link: its markup goes to the target under it.
  void emit_link();
  void flush_table();
  // Writes the quote of the last line and the last line's end.
  void end_line();

  std::string paper_;
  TypesettingEngine* engine_;
  std::string out_;
  std::optional<Table> table_;
  std::optional<std::string> quote_;
  std::optional<OpenLink> link_;
  std::optional<std::string> alt_;
  std::size_t open_images_ = 0;
  document::InlineStyle style_;
  // What ends the last line, written when the next one is no continuation.
  std::string pending_end_;
  // The last line was one of text, which a continuation may go on.
  bool can_continue_ = false;
  // The line being written goes on the one before it.
  bool continued_line_ = false;
};

}  // namespace tessary::exporting
