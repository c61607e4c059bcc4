#pragma once
// The Word writer: each line a paragraph (headings with the heading styles,
// list items numbered, quotes indented), table rows collected into tables,
// links as external hyperlinks. Ordered lists restart wherever a new list
// begins, as in the other formats.

#include <cstdint>
#include <optional>
#include <vector>

#include "export/docx/package.h"
#include "export/docx_writer_base.h"

namespace tessary::exporting {

// Numbering instance 1 (bullets, over abstract numbering 1) and the first
// ordered list's instance 2 (over abstract numbering 2).
inline constexpr std::uint32_t BULLET_INSTANCE = 1;
inline constexpr std::uint32_t FIRST_ORDERED_INSTANCE = 2;
// Levels 0 to 8; a deeper item uses the last.
inline constexpr std::uint32_t NUMBERING_LEVELS = 9;

// A new document with the two list numberings and the Normal and heading
// styles.
docx::Document new_docx_document();

class DocxWriter final : public DocxWriterBase {
 public:
  explicit DocxWriter(docx::Packer packer = docx::pack_document);

  ExportStep document_break(std::string_view name) override;
  ExportStep end_block(const document::Block& block) override;

 private:
  void line_begins(const document::Block& block) override;
  docx::Paragraph paragraph_for(const document::Block& block) override;
  docx::Run styled_run(std::string text) const override;
  // The instance of the ordered list an item at `depth` belongs to, started
  // when no list at that depth is open.
  std::uint32_t ordered_instance(std::uint8_t depth);
  // The lists a line of this block ends.
  void end_lists(const document::Block& block);

  // Per depth, the numbering instance of the ordered list open there.
  std::vector<std::optional<std::uint32_t>> ordered_lists_;
  bool first_ordered_used_ = false;
};

}  // namespace tessary::exporting
