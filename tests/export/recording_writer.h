/*
 * Turns the calls of an export walk into a list of strings that a test can compare with the
 * expected sequence. The overrides only format their arguments; `record` stores the line and
 * decides whether the call succeeds. The number of stored lines doubles as the call counter, so
 * clearing or editing `calls` during a walk would move the point of failure.
 */
#pragma once
// A writer that records every call as a short line, and can fail at its n-th
// call to show that the walk stops there.

#include <optional>
#include <string>
#include <vector>

#include "export/export_writer.h"

namespace tessary::testing {

class RecordingWriter final : public exporting::ExportWriter {
 public:
  // Fails (with Format "stop") at call number `fail_at`, counting from 0.
  explicit RecordingWriter(std::optional<std::size_t> fail_at = std::nullopt) : fail_at_(fail_at) {}

  exporting::ExportStep begin_document() override { return record("begin_document"); }
  exporting::ExportStep document_break(std::string_view name) override {
    return record("break " + std::string(name));
  }
  exporting::ExportStep begin_block(const document::Block& block) override {
    return record("begin " + document::debug_form(block.kind) + " " + std::to_string(block.depth) +
                  (block.continuation ? " cont" : ""));
  }
  // Spacing is recorded only here, and depth and continuation only at the beginning, so each
  // property shows up once per block.
  exporting::ExportStep end_block(const document::Block& block) override {
    return record("end " + document::debug_form(block.kind) + (block.space_after ? " space" : ""));
  }
  // Flags are added in a fixed order, so bold with highlight is "style bh"; a style with none of
  // the five flags is "style plain".
  exporting::ExportStep set_inline_style(const document::InlineStyle& style) override {
    std::string flags;
    if (style.bold) flags += 'b';
    if (style.italic) flags += 'i';
    if (style.code) flags += 'c';
    if (style.strikethrough) flags += 's';
    if (style.highlight) flags += 'h';
    return record("style " + (flags.empty() ? std::string("plain") : flags));
  }
  exporting::ExportStep write_text(std::string_view text) override {
    return record("text " + std::string(text));
  }
  exporting::ExportStep begin_annotation(const document::Annotation& annotation) override {
    return record("begin_annotation " + name_of(annotation));
  }
  exporting::ExportStep end_annotation(const document::Annotation& annotation) override {
    return record("end_annotation " + name_of(annotation));
  }
  exporting::ExportStep begin_cell(std::size_t index) override { return record("cell " + std::to_string(index)); }
  exporting::ExportStep end_cell() override { return record("end_cell"); }
  // Alignments are written as their enum numbers, so reordering ColumnAlign changes the expected
  // lines.
  exporting::ExportStep end_table_header(std::span<const document::ColumnAlign> alignments) override {
    std::string line = "header";
    for (const document::ColumnAlign align : alignments) line += " " + std::to_string(static_cast<int>(align));
    return record(line);
  }
  exporting::ExportBytes finish() override {
    // Finishing counts as a call and can be the one that fails; otherwise the fixed text "bytes"
    // marks success.
    if (auto step = record("finish"); !step) return std::unexpected(step.error());
    return std::string("bytes");
  }

  std::vector<std::string> calls;

 private:
  static std::string name_of(const document::Annotation& annotation) {
    if (const auto* link = std::get_if<document::LinkData>(&annotation.kind)) return "link " + link->url;
    if (const auto* image = std::get_if<document::ImageData>(&annotation.kind)) return "image " + image->url;
    // Whatever is neither a link nor an image is recorded as a table, without its columns.
    return "table";
  }
  exporting::ExportStep record(std::string line) {
    // With `fail_at` 2, two calls are stored as usual and the third as "failed: ...". The failed
    // line is stored too, so the count moves on and later calls would succeed and be listed, which
    // exposes a walk that did not stop.
    if (fail_at_ && calls.size() == *fail_at_) {
      calls.push_back("failed: " + line);
      return std::unexpected(exporting::ExportError::format("stop"));
    }
    calls.push_back(std::move(line));
    return {};
  }

  // Empty means that no call fails.
  std::optional<std::size_t> fail_at_;
};

}  // namespace tessary::testing
