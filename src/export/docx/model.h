#pragma once
// An in-memory WordprocessingML document: the body's paragraphs and tables,
// runs and hyperlinks, list numberings, styles, document defaults, the page
// set-up and headers. Writers build one; the package writer (package.h)
// turns it into the parts of a .docx file. Lengths are twips, font sizes
// half-points.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessary::exporting::docx {

enum class Justification : std::uint8_t { Left, Center, Right };

enum class Break : std::uint8_t { None, Page, TextWrapping };

struct Fonts {
  // The same face in the four script slots (ASCII, high ANSI, East Asian,
  // complex script).
  std::string all;
  bool operator==(const Fonts&) const = default;
};

struct RunProperties {
  std::optional<std::string> style_id;
  std::optional<Fonts> fonts;
  bool bold = false;
  bool italic = false;
  // Single strike with double strike off.
  bool strike = false;
  // Sets both the size and the complex-script size.
  std::optional<std::uint32_t> size;
  std::optional<std::string> highlight;
  bool operator==(const RunProperties&) const = default;
};

struct Run {
  RunProperties properties;
  // A break, when set, comes before the text.
  Break breaks = Break::None;
  // Absent for a run that holds no text at all.
  std::optional<std::string> text;
  bool operator==(const Run&) const = default;
};

struct Hyperlink {
  std::string url;
  std::vector<Run> runs;
  bool operator==(const Hyperlink&) const = default;
};

// A field whose instruction Word evaluates ("PAGE"), with the runs of its
// last result, which readers show until they update it.
struct SimpleField {
  std::string instruction;
  std::vector<Run> runs;
  bool operator==(const SimpleField&) const = default;
};

using ParagraphChild = std::variant<Run, Hyperlink, SimpleField>;

struct Spacing {
  std::optional<std::uint32_t> before;
  std::optional<std::uint32_t> after;
  // In 240ths of a line (rule auto).
  std::optional<std::uint32_t> line_auto;
  bool operator==(const Spacing&) const = default;
};

struct Indentation {
  std::optional<std::uint32_t> left;
  std::optional<std::uint32_t> hanging;
  std::optional<std::uint32_t> first_line;
  bool operator==(const Indentation&) const = default;
};

struct NumberingReference {
  std::uint32_t instance = 0;
  std::uint32_t level = 0;
  bool operator==(const NumberingReference&) const = default;
};

struct ParagraphProperties {
  std::optional<std::string> style_id;
  bool keep_next = false;
  std::optional<NumberingReference> numbering;
  std::optional<Spacing> spacing;
  std::optional<Indentation> indentation;
  std::optional<Justification> justification;
  std::optional<std::uint8_t> outline_level;
  bool operator==(const ParagraphProperties&) const = default;
};

struct Paragraph {
  ParagraphProperties properties;
  std::vector<ParagraphChild> children;
  bool operator==(const Paragraph&) const = default;
};

struct TableCell {
  std::optional<std::uint32_t> width;
  // At least one; the package writer adds an empty one to a cell without.
  std::vector<Paragraph> paragraphs;
  bool operator==(const TableCell&) const = default;
};

struct TableRow {
  std::vector<TableCell> cells;
  bool operator==(const TableRow&) const = default;
};

enum class TableBorders : std::uint8_t { Single, None };

struct Table {
  TableBorders borders = TableBorders::Single;
  // Absent: the table takes the width of its columns.
  std::optional<std::uint32_t> width;
  // One width per column. Empty: the columns of the widest row share the
  // text width equally.
  std::vector<std::uint32_t> grid;
  std::vector<TableRow> rows;
  bool operator==(const Table&) const = default;
};

using BodyItem = std::variant<Paragraph, Table>;

enum class NumberFormat : std::uint8_t { Bullet, Decimal };

struct NumberingLevel {
  std::uint32_t start = 1;
  NumberFormat format = NumberFormat::Decimal;
  std::string text;
  Justification justification = Justification::Left;
  std::uint32_t left = 720;
  std::uint32_t hanging = 360;
  bool operator==(const NumberingLevel&) const = default;
};

struct AbstractNumbering {
  std::uint32_t id = 0;
  std::vector<NumberingLevel> levels;
  bool operator==(const AbstractNumbering&) const = default;
};

struct NumberingInstance {
  std::uint32_t id = 0;
  std::uint32_t abstract_id = 0;
  // Every level starts again at this number in this instance.
  std::optional<std::uint32_t> start_override;
  std::uint32_t override_levels = 0;
  bool operator==(const NumberingInstance&) const = default;
};

enum class StyleType : std::uint8_t { Paragraph, Character };

struct Style {
  std::string id;
  StyleType type = StyleType::Paragraph;
  std::string name;
  bool is_default = false;
  std::optional<std::string> based_on;
  std::optional<std::string> next;
  bool primary = false;
  ParagraphProperties paragraph;
  RunProperties run;
  bool operator==(const Style&) const = default;
};

struct DocumentDefaults {
  std::optional<Fonts> fonts;
  std::optional<std::uint32_t> size;
  bool operator==(const DocumentDefaults&) const = default;
};

struct PageSetup {
  std::uint32_t width = 12240;
  std::uint32_t height = 15840;
  std::uint32_t top = 1440;
  std::uint32_t right = 1440;
  std::uint32_t bottom = 1440;
  std::uint32_t left = 1440;
  std::uint32_t header = 851;
  std::uint32_t footer = 992;
  std::uint32_t gutter = 0;
  bool operator==(const PageSetup&) const = default;
};

struct Header {
  std::vector<Paragraph> paragraphs;
  bool operator==(const Header&) const = default;
};

struct Document {
  std::vector<BodyItem> body;
  std::vector<AbstractNumbering> abstract_numberings;
  std::vector<NumberingInstance> numbering_instances;
  std::vector<Style> styles;
  std::optional<DocumentDefaults> defaults;
  std::optional<PageSetup> page;
  std::optional<Header> default_header;
  // With a first-page header the first page uses it instead of the default.
  std::optional<Header> first_header;
  bool operator==(const Document&) const = default;
};

}  // namespace tessary::exporting::docx
