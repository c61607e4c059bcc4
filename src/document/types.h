#pragma once
// The records a document is made of: one Block per line, the inline style
// spans that partition the text, and annotations (links, images, tables).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessary::document {

enum class BlockTag : std::uint8_t {
  Paragraph = 0,
  Heading = 1,
  HorizontalRule = 2,
  SceneBreak = 3,
  UnorderedListItem = 4,
  OrderedListItem = 5,
  Blockquote = 6,
  TableRow = 7,
  CodeBlock = 8,
};

// What kind of line a block is. `level` is meaningful for headings only and
// `lang` (the fence's info word) for code blocks only.
struct BlockKind {
  BlockTag tag = BlockTag::Paragraph;
  std::uint8_t level = 0;
  std::optional<std::string> lang;

  static BlockKind paragraph() { return {}; }
  static BlockKind heading(std::uint8_t level) { return {BlockTag::Heading, level, std::nullopt}; }
  static BlockKind horizontal_rule() { return {BlockTag::HorizontalRule, 0, std::nullopt}; }
  static BlockKind scene_break() { return {BlockTag::SceneBreak, 0, std::nullopt}; }
  static BlockKind unordered_list_item() { return {BlockTag::UnorderedListItem, 0, std::nullopt}; }
  static BlockKind ordered_list_item() { return {BlockTag::OrderedListItem, 0, std::nullopt}; }
  static BlockKind blockquote() { return {BlockTag::Blockquote, 0, std::nullopt}; }
  static BlockKind table_row() { return {BlockTag::TableRow, 0, std::nullopt}; }
  static BlockKind code_block(std::optional<std::string> lang = std::nullopt) {
    return {BlockTag::CodeBlock, 0, std::move(lang)};
  }

  bool is(BlockTag t) const { return tag == t; }
  // Equal variants with equal data (heading level, code language).
  bool operator==(const BlockKind& other) const {
    if (tag != other.tag) return false;
    if (tag == BlockTag::Heading) return level == other.level;
    if (tag == BlockTag::CodeBlock) return lang == other.lang;
    return true;
  }
};

// The debug text of a kind: "Paragraph", "Heading(2)", "CodeBlock { lang: Some(\"rust\") }".
std::string debug_form(const BlockKind& kind);

struct Block {
  BlockKind kind;
  std::uint8_t depth = 0;
  bool continuation = false;
  bool space_after = false;
  bool operator==(const Block&) const = default;
};

enum class InlineAttr : std::uint8_t { Bold = 0, Italic = 1, Code = 2, Strikethrough = 3, Highlight = 4 };

struct InlineStyle {
  bool bold = false;
  bool italic = false;
  bool code = false;
  bool strikethrough = false;
  bool highlight = false;

  bool get(InlineAttr attr) const;
  void set(InlineAttr attr, bool value);
  bool any() const { return bold || italic || code || strikethrough || highlight; }
  bool operator==(const InlineStyle&) const = default;
};

struct InlineSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  InlineStyle style;
  bool operator==(const InlineSpan&) const = default;
};

enum class ColumnAlign : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3 };

struct LinkData {
  std::string url;
  std::string title;
  bool operator==(const LinkData&) const = default;
};
struct ImageData {
  std::string url;
  std::string title;
  bool operator==(const ImageData&) const = default;
};
struct TableData {
  std::vector<ColumnAlign> alignments;
  bool operator==(const TableData&) const = default;
};

// Link 0, Image 1, Table 2 (the variant index is the stored tag).
using AnnotationKind = std::variant<LinkData, ImageData, TableData>;

struct Annotation {
  AnnotationKind kind;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const Annotation&) const = default;
};

// An annotation that a deletion changed (shrank or dropped), as it was, with
// its place in the document's list before the deletion. Undo puts exactly
// these back where they were and leaves every other annotation alone.
struct DeletedAnnotation {
  Annotation annotation;
  // Index in the annotation list before the deletion.
  std::size_t index = 0;
  // False when the deletion dropped it; true when a shortened part remained.
  bool survived = false;
  bool operator==(const DeletedAnnotation&) const = default;
};

// An annotation that an insertion added, with the index it took in the
// document's list. Redo puts it back at that index and Undo removes it from
// there, so the list comes back in exactly the same order.
struct PlacedAnnotation {
  Annotation annotation;
  std::size_t index = 0;
  bool operator==(const PlacedAnnotation&) const = default;
};

// A document in transportable form: what Markdown reading produces, what
// slices and undo records carry.
struct ParsedDocument {
  std::string text;
  std::vector<Block> blocks;
  std::vector<InlineSpan> spans;
  std::vector<Annotation> annotations;
  std::optional<std::string> front_matter;
  bool operator==(const ParsedDocument&) const = default;
};

// The triple that insertions and removals report: bytes inserted or removed,
// the line index of the edit's start, and the number of LF characters.
struct EditCounts {
  std::uint64_t bytes = 0;
  std::uint64_t line = 0;
  std::uint64_t line_feeds = 0;
  bool operator==(const EditCounts&) const = default;
};

}  // namespace tessary::document
