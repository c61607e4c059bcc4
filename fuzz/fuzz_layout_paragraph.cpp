// Lays out one paragraph of arbitrary bytes (invalid UTF-8 included) with
// arbitrary runs, faces, sizes, depths and widths, and checks what the
// queries, hit testing and line breaking rely on: cluster offsets inside the
// paragraph and never decreasing, lines that follow each other from 0 to the
// text's length (plus the newline), glyph ranges that cover every glyph once.
// The runs are put on character boundaries here, as a style source does.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "text_layout/engine/detail/layout_paragraph.h"
#include "text_layout/engine/layout_engine.h"

namespace {

using namespace tessary;
using namespace tessary::text_layout;

void require(bool condition) {
  if (!condition) std::abort();
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
  std::string rest() {
    std::string text(reinterpret_cast<const char*>(data_ + position_), size_ - position_);
    position_ = size_;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ShapingFaces faces;
  static FontFaces fonts;
  static detail::ShapingBuffer buffer;

  Reader reader(data, size);
  const float width = static_cast<float>(reader.word() % 2000);
  const std::uint8_t flags = reader.byte();
  const std::size_t run_count = reader.byte() % 8;
  struct RunBytes {
    std::uint16_t boundary;
    std::uint8_t face;
    std::uint8_t size;
  };
  std::vector<RunBytes> run_bytes(run_count);
  for (RunBytes& run : run_bytes) run = {reader.word(), reader.byte(), reader.byte()};
  std::string text = reader.rest();
  // One paragraph: a line feed would end it.
  std::replace(text.begin(), text.end(), '\n', ' ');

  document::StyledLine line;
  line.text = text;
  line.start = 1000;
  line.end = 1000 + text.size();
  line.has_newline = (flags & 1) != 0;
  line.depth = static_cast<std::uint8_t>(flags >> 1);
  line.kind = (flags & 0x40) ? document::BlockKind::ordered_list_item() : document::BlockKind::paragraph();
  std::vector<std::uint64_t> boundaries;
  for (const RunBytes& run : run_bytes) {
    boundaries.push_back(detail::character_start_at_or_before(text, run.boundary % (text.size() + 1)));
  }
  std::sort(boundaries.begin(), boundaries.end());
  std::uint64_t previous = 0;
  for (std::size_t index = 0; index <= run_bytes.size(); ++index) {
    document::StyledRun run;
    run.start = previous;
    run.end = index < boundaries.size() ? boundaries[index] : text.size();
    run.face = index < run_bytes.size() ? run_bytes[index].face % 8 : 0;
    run.size = index < run_bytes.size() ? run_bytes[index].size % 100 : 18;
    run.highlight = (run.face & 1) != 0;
    line.runs.push_back(run);
    previous = run.end;
  }

  detail::ParagraphContext context;
  context.faces = &faces;
  context.fonts = &fonts;
  context.buffer = &buffer;
  context.column_width = width;
  context.scale = 1;
  context.pixel_size = 18;
  context.line_height_scale = 1.3f;
  const SharedParagraphLayout paragraph = detail::layout_paragraph(context, line, nullptr, 3);

  require(!paragraph->lines.empty());
  require(paragraph->lines.front().start == 0);
  require(paragraph->lines.back().end == text.size() + (line.has_newline ? 1 : 0));
  for (std::size_t index = 0; index + 1 < paragraph->lines.size(); ++index) {
    const LayoutLine& line_here = paragraph->lines[index];
    const LayoutLine& next = paragraph->lines[index + 1];
    require(next.start == line_here.end);
    require(next.first_glyph == line_here.end_glyph);
    // No empty visual line: each but the last ends past its start.
    require(line_here.end > line_here.start);
  }
  if (paragraph->shaped) {
    const std::vector<ShapedGlyph>& glyphs = paragraph->shaped->glyphs;
    require(paragraph->lines.back().end_glyph == glyphs.size());
    std::uint64_t last = 0;
    for (const ShapedGlyph& glyph : glyphs) {
      require(glyph.offset < text.size());
      require(glyph.offset >= last);
      last = glyph.offset;
    }
  }

  DocumentLayout document;
  document.paragraphs.push_back(paragraph);
  document.starts.push_back(line.start);
  document.tops.push_back(72);
  document.column_width = width;
  document.scale = 1;
  const TextLayout flat = build_text_layout(document, std::nullopt);
  for (const LayoutGlyph& glyph : flat.glyphs) {
    require(glyph.offset >= line.start && glyph.offset < line.end);
  }
  return 0;
}
