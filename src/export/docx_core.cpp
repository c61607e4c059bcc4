/*
 * Builds the body of a Word document step by step and packs it at the end. Runs go into the
 * pending link or the open paragraph, a flushed paragraph into the current cell or the body, cells
 * into rows, and rows into a table that reaches the body only in close_table. Calls must nest
 * accordingly: a link ends before its paragraph is flushed, a cell before its row, and a row
 * before the table closes.
 */
#include "export/docx_core.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tessary::exporting {

DocxCore::DocxCore(docx::Document document, docx::Packer packer)
    : document_(std::move(document)), packer_(std::move(packer)) {}

void DocxCore::open(docx::Paragraph paragraph) {
  flush_paragraph();
  open_paragraph_ = std::move(paragraph);
}

void DocxCore::flush_paragraph() {
  if (!open_paragraph_) return;
  if (in_table_) {
    cell_paragraphs_.push_back(std::move(*open_paragraph_));
  } else {
    document_.body.emplace_back(std::move(*open_paragraph_));
  }
  open_paragraph_.reset();
}

void DocxCore::close_table() {
  if (!table_rows_.empty()) {
    docx::Table table;
    table.rows = std::move(table_rows_);
    table_rows_.clear();
    document_.body.emplace_back(std::move(table));
  }
  in_table_ = false;
}

void DocxCore::append_to_body(docx::BodyItem item) { document_.body.push_back(std::move(item)); }

void DocxCore::begin_row() {
  // For the first row this runs while in_table_ is still false, so the paragraph before a table
  // goes into the body and not into the first cell.
  flush_paragraph();
  if (!in_table_) {
    in_table_ = true;
    table_rows_.clear();
  }
}

void DocxCore::end_row() {
  table_rows_.push_back(docx::TableRow{std::move(row_cells_)});
  row_cells_.clear();
}

void DocxCore::end_cell() {
  flush_paragraph();
  docx::TableCell cell;
  cell.paragraphs = std::move(cell_paragraphs_);
  cell_paragraphs_.clear();
  // WordprocessingML requires a paragraph in a table cell, so an empty cell gets an empty one.
  if (cell.paragraphs.empty()) cell.paragraphs.emplace_back();
  row_cells_.push_back(std::move(cell));
}

void DocxCore::push_run(docx::Run run) {
  if (pending_link_) {
    pending_link_->runs.push_back(std::move(run));
  } else if (open_paragraph_) {
    open_paragraph_->children.emplace_back(std::move(run));
  }
}

namespace {

std::string url_of(const document::Annotation& link) {
  const auto* data = std::get_if<document::LinkData>(&link.kind);
  return data ? data->url : std::string();
}

}  // namespace

void DocxCore::begin_link(const document::Annotation& link) {
  finish_hyperlink();
  open_links_.push_back(link);
  pending_link_ = PendingLink{url_of(link), {}};
}

void DocxCore::end_link(const document::Annotation& link) {
  const auto found = std::find(open_links_.rbegin(), open_links_.rend(), link);
  if (found == open_links_.rend()) return;
  const bool innermost = found == open_links_.rbegin();
  // The base of the next reverse iterator is the forward iterator to the very element `found`
  // points at.
  open_links_.erase(std::next(found).base());
  // If link A is begun, then B, and A ends first, A's text is already in its own hyperlink, and B
  // simply goes on gathering.
  if (!innermost) return;
  finish_hyperlink();
  if (!open_links_.empty()) pending_link_ = PendingLink{url_of(open_links_.back()), {}};
}

void DocxCore::finish_hyperlink() {
  if (!pending_link_) return;
  PendingLink link = std::move(*pending_link_);
  pending_link_.reset();
  // A link interrupted before it got any run, as when two begin at the same offset, leaves no
  // empty hyperlink behind.
  if (!open_paragraph_ || link.runs.empty()) return;
  open_paragraph_->children.emplace_back(docx::Hyperlink{std::move(link.url), std::move(link.runs)});
}

bool DocxCore::continue_paragraph() {
  if (!open_paragraph_) return false;
  docx::Run line_break;
  line_break.breaks = docx::Break::TextWrapping;
  open_paragraph_->children.emplace_back(std::move(line_break));
  return true;
}

ExportBytes DocxCore::finish() {
  flush_paragraph();
  close_table();
  std::expected<std::string, std::string> packed = packer_(document_);
  if (!packed) return std::unexpected(ExportError::format("docx pack error: " + packed.error()));
  return std::move(*packed);
}

docx::Run text_run(std::string text, docx::RunProperties properties) {
  docx::Run run;
  run.properties = std::move(properties);
  run.text = std::move(text);
  return run;
}

}  // namespace tessary::exporting
