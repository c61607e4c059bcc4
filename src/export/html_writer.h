#pragma once
// The HTML page of an export: a bare head with the character set, then one
// element per line. Inline styles and links are kept as one stack of open
// elements, so the page always nests: closing an element closes those opened
// inside it first, and they open again before the next text that still has
// their style. Style elements open only right before the text or image they
// apply to, so the page never holds an empty pair.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/export_writer.h"

namespace tessary::exporting {

// Appends `text` with the double quote, "&", "<" and ">" replaced by their
// entities.
void html_escape_into(std::string& out, std::string_view text);

class HtmlWriter final : public ExportWriter {
 public:
  HtmlWriter();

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
  ExportBytes finish() override;

 private:
  enum class Element : std::uint8_t { Mark, Bold, Italic, Strike, Code, Link };
  struct OpenElement {
    Element element;
    // For a link: its place in links_ (links_ entries are never reused
    // within a line).
    std::size_t link = 0;
  };
  struct Link {
    std::string start_tag;
    bool open = true;
  };
  struct ListEntry {
    bool ordered = false;
    std::uint8_t depth = 0;
  };

  std::optional<std::size_t> innermost_link() const;
  bool wanted(const OpenElement& element) const;
  // Brings the open elements in line with the style and the open links.
  void sync_elements();
  void close_elements();
  void close_element(const OpenElement& element);
  void end_line();
  void close_lists();
  void close_table();
  void list_step(bool ordered, std::uint8_t depth);

  std::string out_;
  std::vector<ListEntry> lists_;
  std::optional<std::string> alt_;
  std::size_t open_images_ = 0;
  bool in_table_ = false;
  bool header_row_ = false;
  document::InlineStyle style_;
  std::vector<OpenElement> open_;
  std::vector<Link> links_;
  // The end of the last line's element ("</p>\n"), written when the next line
  // is not a continuation of it.
  std::string pending_end_;
  // The last line was one of text, which a continuation may go on.
  bool can_continue_ = false;
  // The line being written goes on the one before it.
  bool continued_line_ = false;
};

}  // namespace tessary::exporting
