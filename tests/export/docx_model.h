/*
 * Turns a finished Word model into short strings that a test can compare with literals, and takes
 * that model from the writer before it is packed. The describe overloads nest: a body item is a
 * paragraph or a table, a table describes the paragraphs of its cells, and a paragraph describes
 * its properties and runs. Table borders, widths and grids, styles, numbering definitions, page
 * setup and headers leave no trace in the strings, so a test of those reads the captured model
 * itself.
 */
#pragma once
// Short readable forms of a Word model for tables of cases, and a capturing
// packer that hands a writer's finished model to the test instead of bytes.

#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "export/docx/model.h"
#include "export/docx/package.h"

namespace tessary::testing {

// "r[b,i,code,hl,strike,style=Strong]'text'", "br", "page", "r" for a run
// without text.
inline std::string describe(const exporting::docx::Run& run) {
  using exporting::docx::Break;
  // Flags come out in the order of the calls below, whatever order the writer set them in, so
  // expected strings must follow it: a highlighted code run reads r[font=Courier New,hl=yellow].
  std::string flags;
  const auto flag = [&](bool on, std::string_view name) {
    if (!on) return;
    flags += flags.empty() ? "" : ",";
    flags += name;
  };
  const auto& p = run.properties;
  // The argument is built even when the flag is off, so value_or is needed here to avoid reading
  // an empty optional.
  flag(p.style_id.has_value(), "style=" + p.style_id.value_or(""));
  flag(p.bold, "b");
  flag(p.italic, "i");
  flag(p.strike, "strike");
  flag(p.fonts.has_value(), "font=" + (p.fonts ? p.fonts->all : ""));
  flag(p.size.has_value(), "sz=" + std::to_string(p.size.value_or(0)));
  flag(p.highlight.has_value(), "hl=" + p.highlight.value_or(""));
  std::string out;
  if (run.breaks == Break::TextWrapping) out += "br";
  if (run.breaks == Break::Page) out += "page";
  // A bare break prints without "r", and its flags are then not shown. A break with text gives
  // "br+r'x'", and a run with neither gives "r".
  if (run.text || run.breaks == Break::None) {
    if (!out.empty()) out += "+";
    out += "r";
    if (!flags.empty()) out += "[" + flags + "]";
    if (run.text) out += "'" + *run.text + "'";
  }
  return out;
}

// Items keep a fixed order: style, num, sp, ind, jc. The keep_next and outline_level properties
// are not printed, so a difference in them does not show.
inline std::string describe(const exporting::docx::ParagraphProperties& p) {
  std::string out;
  const auto add = [&](std::string item) {
    out += out.empty() ? "" : " ";
    out += item;
  };
  if (p.style_id) add("style=" + *p.style_id);
  if (p.numbering) add("num=" + std::to_string(p.numbering->instance) + "/" + std::to_string(p.numbering->level));
  // Spacing that is set but holds no values still prints "sp=", which keeps it apart from no
  // spacing at all.
  if (p.spacing) {
    std::string spacing = "sp=";
    if (p.spacing->before) spacing += "b" + std::to_string(*p.spacing->before);
    if (p.spacing->after) spacing += "a" + std::to_string(*p.spacing->after);
    if (p.spacing->line_auto) spacing += "l" + std::to_string(*p.spacing->line_auto);
    add(spacing);
  }
  if (p.indentation) {
    std::string ind = "ind=";
    if (p.indentation->left) ind += "l" + std::to_string(*p.indentation->left);
    if (p.indentation->hanging) ind += "h" + std::to_string(*p.indentation->hanging);
    if (p.indentation->first_line) ind += "f" + std::to_string(*p.indentation->first_line);
    add(ind);
  }
  if (p.justification) {
    add(*p.justification == exporting::docx::Justification::Center  ? "jc=center"
        : *p.justification == exporting::docx::Justification::Right ? "jc=right"
                                                                     : "jc=left");
  }
  return out;
}

// "P(style=Heading2){r'Title'}", children separated by spaces.
inline std::string describe(const exporting::docx::Paragraph& paragraph) {
  std::string out = "P";
  const std::string properties = describe(paragraph.properties);
  if (!properties.empty()) out += "(" + properties + ")";
  out += "{";
  bool first = true;
  for (const auto& child : paragraph.children) {
    if (!first) out += " ";
    first = false;
    if (const auto* run = std::get_if<exporting::docx::Run>(&child)) {
      out += describe(*run);
    } else if (const auto* link = std::get_if<exporting::docx::Hyperlink>(&child)) {
      out += "link(" + link->url + "){";
      for (std::size_t i = 0; i < link->runs.size(); ++i) out += (i ? " " : "") + describe(link->runs[i]);
      out += "}";
    } else {
      // Whatever is neither a run nor a link must be a field; std::get throws for any other
      // alternative.
      const auto& field = std::get<exporting::docx::SimpleField>(child);
      out += "field(" + field.instruction + "){";
      for (std::size_t i = 0; i < field.runs.size(); ++i) out += (i ? " " : "") + describe(field.runs[i]);
      out += "}";
    }
  }
  return out + "}";
}

// "T{[P{..}|P{..}] [..]}": rows in brackets, cells separated by "|".
inline std::string describe(const exporting::docx::Table& table) {
  std::string out = "T{";
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    out += r ? " [" : "[";
    for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
      if (c) out += "|";
      // Several paragraphs in one cell follow each other without a separator, and a cell without
      // paragraphs prints nothing between the bars, while one empty paragraph prints P{}.
      for (const auto& paragraph : table.rows[r].cells[c].paragraphs) out += describe(paragraph);
    }
    out += "]";
  }
  return out + "}";
}

inline std::vector<std::string> describe_body(const exporting::docx::Document& document) {
  std::vector<std::string> lines;
  for (const auto& item : document.body) {
    if (const auto* paragraph = std::get_if<exporting::docx::Paragraph>(&item)) {
      lines.push_back(describe(*paragraph));
    } else {
      lines.push_back(describe(std::get<exporting::docx::Table>(item)));
    }
  }
  return lines;
}

// A packer that keeps the model and gives "packed".
struct CapturingPacker {
  // Holds the model of the latest call; each further call to the packer replaces it.
  exporting::docx::Document captured;
  // The returned function holds a pointer to this object, so the object must stay in place and
  // outlive the writer that uses the function.
  exporting::docx::Packer packer() {
    return [this](const exporting::docx::Document& document) -> std::expected<std::string, std::string> {
      captured = document;
      return std::string("packed");
    };
  }
};

}  // namespace tessary::testing
