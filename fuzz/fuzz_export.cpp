// Reads fuzzer bytes as Markdown and exports the document:
// - as HTML, whose tags must nest (every end tag closes the innermost open
//   element; hr, br, img and meta are void) and whose text, entities
//   decoded, must be the text of the exported lines outside images;
// - as PDF markup, whose square brackets must balance outside escapes, raw
//   text and quoted strings;
// - as the XML parts of a Word package, which must hold no character that
//   XML forbids.
// Any difference aborts with the input's page or markup printed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "export/docx/package.h"
#include "export/docx_writer.h"
#include "export/driver.h"
#include "export/html_writer.h"
#include "export/typeset_writer.h"
#include "markdown/from_markdown.h"

namespace {

using namespace tessary;

// Does not return, so code after a failed check may rely on what was checked. The abort is what
// the fuzzer records as a crash. The output is printed as a C string and so stops at its first
// NUL.
[[noreturn]] void fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "%s\n----\n%s\n----\n", what, output.c_str());
  std::abort();
}

// Both sides of the page comparison pass through this, so line breaks a writer puts between tags
// do not count as a difference. It also means that "a b" and "ab" compare equal.
std::string without_white_space(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r' && c != '\v' && c != '\f') out += c;
  }
  return out;
}

// Collects the text the page should show, beside the HTML writer.
class VisibleText final : public exporting::ExportWriter {
 public:
  exporting::ExportStep begin_document() override { return {}; }
  exporting::ExportStep document_break(std::string_view) override { return {}; }
  exporting::ExportStep begin_block(const document::Block& block) override {
    // The page is expected to show a scene break as three asterisks; a continuation block adds
    // none.
    if (block.kind.is(document::BlockTag::SceneBreak) && !block.continuation) text += "***";
    return {};
  }
  exporting::ExportStep end_block(const document::Block&) override { return {}; }
  exporting::ExportStep set_inline_style(const document::InlineStyle&) override { return {}; }
  exporting::ExportStep write_text(std::string_view piece) override {
    if (images == 0) text += piece;
    return {};
  }
  exporting::ExportStep begin_annotation(const document::Annotation& annotation) override {
    // A count instead of a flag, so that text stays left out until the last open image has ended.
    if (std::holds_alternative<document::ImageData>(annotation.kind)) ++images;
    return {};
  }
  exporting::ExportStep end_annotation(const document::Annotation& annotation) override {
    if (std::holds_alternative<document::ImageData>(annotation.kind)) --images;
    return {};
  }
  exporting::ExportStep begin_cell(std::size_t) override { return {}; }
  exporting::ExportStep end_cell() override { return {}; }
  exporting::ExportStep end_table_header(std::span<const document::ColumnAlign>) override { return {}; }
  // The result is read from the text member after the export, so the bytes stay empty.
  exporting::ExportBytes finish() override { return std::string(); }

  std::string text;
  int images = 0;
};

// One pass over the page: names of open elements go on a stack, and decoded characters outside
// tags are gathered for the final comparison. For "<p>a &lt; b</p>", p is pushed, "a < b" is
// gathered and p is popped.
void check_page(const std::string& page, const std::string& expected_text) {
  std::vector<std::string> open;
  std::string text;
  std::size_t i = 0;
  while (i < page.size()) {
    if (page[i] == '&') {
      const std::size_t end = page.find(';', i);
      if (end == std::string::npos) fail("bare &", page);
      const std::string_view entity = std::string_view(page).substr(i, end - i + 1);
      // Only these four entities are accepted; a numeric reference fails. A stray & with a
      // semicolon somewhere later fails here too, since "& b;" is none of the four.
      if (entity == "&amp;") text += '&';
      else if (entity == "&lt;") text += '<';
      else if (entity == "&gt;") text += '>';
      else if (entity == "&quot;") text += '"';
      else fail("unknown entity", page);
      i = end + 1;
      continue;
    }
    if (page[i] != '<') {
      text += page[i++];
      continue;
    }
    // Must come before the tag case, because a comment may hold < or > of its own. The search
    // starts after the opener, so "<!-->" does not count as closed.
    if (page.compare(i, 4, "<!--") == 0) {
      const std::size_t end = page.find("-->", i + 4);
      if (end == std::string::npos) fail("unclosed comment", page);
      i = end + 3;
      continue;
    }
    // The first > ends the tag, so one left raw in an attribute value would spill the rest of that
    // value into the gathered text.
    const std::size_t end = page.find('>', i);
    if (end == std::string::npos) fail("unclosed tag", page);
    const std::string tag = page.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag.find('<') != std::string::npos) fail("< inside a tag", page);
    if (tag.starts_with("!")) continue;
    if (tag.starts_with("/")) {
      // Compared with the innermost element only: after "<b><i>", "</b>" fails because i is on
      // top.
      if (open.empty() || open.back() != tag.substr(1)) fail("end tag of another element", page);
      open.pop_back();
      continue;
    }
    // Without a space, find gives npos and the whole tag is the name. A slash directly after the
    // name would become part of it, so "br/" would not match the void names.
    const std::string name = tag.substr(0, tag.find(' '));
    if (name == "hr" || name == "br" || name == "img" || name == "meta") continue;
    open.push_back(name);
  }
  if (!open.empty()) fail("element never closed", page);
  if (without_white_space(text) != without_white_space(expected_text)) fail("the page shows other text", page);
}

void check_markup(const std::string& markup) {
  int depth = 0;
  for (std::size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    // Skips the escaped character as well, so "\[" does not change the depth.
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '`') {
      // Backslashes mean nothing inside raw text. Pairing single backticks also covers a fence of
      // three: the first two pair up, the third runs to the closing fence, and the last two pair
      // up.
      const std::size_t end = markup.find('`', i + 1);
      if (end == std::string::npos) fail("unclosed raw text", markup);
      i = end;
      continue;
    }
    // A quote opens a string only as the first argument of these two calls; anywhere else it is
    // plain text, and brackets after it still count.
    if (c == '"' && i > 0 && markup[i - 1] == '(') {
      const std::string_view before = std::string_view(markup).substr(0, i);
      if (before.ends_with("#link(") || before.ends_with("#raw(")) {
        // Stops on the closing quote, which the outer loop then steps over. An escaped quote does
        // not end the string.
        for (++i; i < markup.size() && markup[i] != '"'; ++i) {
          if (markup[i] == '\\') ++i;
        }
        continue;
      }
    }
    if (c == '[') ++depth;
    // Checked at each bracket because "][" would end at depth zero and pass the last test.
    if (c == ']' && --depth < 0) fail("] without [", markup);
  }
  if (depth != 0) fail("[ without ]", markup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view markdown(reinterpret_cast<const char*>(data), size);
  const document::ParsedDocument document = markdown::from_markdown(markdown);

  exporting::HtmlWriter html;
  const exporting::ExportBytes page = exporting::export_single_document(document.text, document, html);
  if (!page) fail("the HTML writer failed", "");
  // The same document goes through the same driver again, so the expected text comes from the
  // lines that the HTML writer was given.
  VisibleText visible;
  (void)exporting::export_single_document(document.text, document, visible);
  check_page(*page, visible.text);

  exporting::TypesetPdfWriter pdf("a4", nullptr);
  // Driven step by step without finish(), so that the markup itself can be taken and checked.
  if (!pdf.begin_document() || !exporting::export_paragraphs(document.text, document, pdf)) {
    fail("the PDF writer failed", "");
  }
  check_markup(pdf.take_markup());

  // The zip is libzip's; the parts are ours.
  exporting::DocxWriter word([](const exporting::docx::Document& model) {
    for (const exporting::docx::PackagePart& part : exporting::docx::package_parts(model)) {
      for (const char c : part.content) {
        // Plain char may be signed; without the cast, the bytes of non-ASCII UTF-8 could be
        // negative and count as below 0x20. Tab and newline are the only control bytes let
        // through, so a carriage return fails too.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n') fail("a forbidden character in a Word part", part.content);
      }
      // The UTF-8 forms of U+FFFE and U+FFFF, which the byte test above cannot catch.
      if (part.content.find("\xEF\xBF\xBE") != std::string::npos || part.content.find("\xEF\xBF\xBF") != std::string::npos) {
        fail("a non-character in a Word part", part.content);
      }
    }
    // An empty success: the parts have been checked by now, and no package needs to be built.
    return std::expected<std::string, std::string>(std::string());
  });
  if (!exporting::export_single_document(document.text, document, word)) fail("the Word writer failed", "");
  return 0;
}
