// What every offset-taking operation of the document, the two editors and the
// editing target does with an offset past the end of the text or inside a
// multi-byte character. Where the operation clamps (Document::replace_range
// and Document::slice past the end, the style ranges past the end, both
// editors' set_selection and move_caret, which also snap back to a character
// start, and the caret of replace_all) the result is that of the clamped
// offset.
// Every other invalid offset, including the ends of annotations handed to
// the document, is refused: the text, the styles, the selection, the history
// and the edit version stay as they were, and exactly one error is logged.
//
// The rows run with the refusing policy of release builds switched on, so the
// refusals are checked in debug builds too.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "document/style.h"
#include "editor/target.h"
#include "support/random_document.h"
#include "support/refusal_scope.h"
#include "support/document_parts.h"

namespace tessary::editor {
namespace {

using document::BlockKind;
using document::Document;
using document::InlineAttr;
using document::ParsedDocument;

// "a€b\nc": the euro sign takes bytes 1 to 3, so 2 lies inside it; the text
// is 7 bytes long, so 99 lies past the end.
constexpr const char* kText = "a\xE2\x82\xAC" "b\nc";
// Sum of the bytes in kText: 1 for "a", 3 for the euro sign and 1 each for "b", the newline and
// "c". Clamping rows use it as the offset that kPast must fall back to, so it has to change
// together with kText.
constexpr std::uint64_t kLength = 7;
constexpr std::uint64_t kInside = 2;
constexpr std::uint64_t kPast = 99;

// One line of a test table for the given Subject. Whether clamped is set decides which rule
// check_rows applies: absent means the call must be refused, present means it must end like the
// clamped call.
template <class Subject>
struct Row {
  // Pushed as the trace of the row, so a failure names the operation that caused it.
  const char* operation;
  // Runs the operation and describes what it returned (empty for nothing).
  std::function<std::string(Subject&)> run;
  // For a clamping row, the same operation with the offsets clamped;
  // absent for a row that must be refused.
  std::function<std::string(Subject&)> clamped = nullptr;
};

// Flattens a parsed document into one comparable string. Of a span's style only bold is printed,
// as a trailing "b", and of an annotation only its range. Another style or a link's target
// therefore shows up here only if it changes the ranges.
std::string describe(const ParsedDocument& doc) {
  std::ostringstream out;
  out << '"' << doc.text << "\" blocks";
  for (const document::Block& block : doc.blocks) out << ' ' << document::debug_form(block.kind);
  out << " spans";
  for (const document::InlineSpan& span : doc.spans) {
    out << " [" << span.start << ',' << span.end << ')' << (span.style.bold ? "b" : "");
  }
  out << " annotations";
  for (const document::Annotation& annotation : doc.annotations) {
    out << " [" << annotation.start << ',' << annotation.end << ')';
  }
  return out.str();
}

// Gives the counts an edit returns as bytes/line/line_feeds, so that rows with different return
// types can all hand back a string.
std::string describe(const document::EditCounts& counts) {
  return std::to_string(counts.bytes) + "/" + std::to_string(counts.line) + "/" + std::to_string(counts.line_feeds);
}

// Anchor and head are printed in that order, not sorted, so a selection that changes direction
// counts as a change even when it covers the same bytes.
std::string describe(const Selection& selection) {
  return " selection " + std::to_string(selection.anchor) + "," + std::to_string(selection.head) + "," +
         std::to_string(selection.affinity);
}

// Describes the history by sizes and not by contents: undo and redo steps, the pending group if
// one is open, and the effective generation. An operation that opens a group and then gives up
// turns "/closed" into "/open 0" or more, which is enough to fail the comparison.
std::string describe_history(const UndoHistory& history) {
  return " history " + std::to_string(history.undo.size()) + "/" + std::to_string(history.redo.size()) +
         (history.pending ? "/open " + std::to_string(history.pending->size()) : "/closed") + " point " +
         std::to_string(history.effective_generation().serial) + "/" +
         std::to_string(history.effective_generation().ops);
}

// Everything a refusal must leave as it was.
std::string state_of(const Document& doc) {
  // The edit version is part of the state, so an operation that puts the text back but still
  // counts an edit does not pass as refused.
  return describe(doc.to_parsed()) + " version " + std::to_string(doc.edit_version());
}
std::string state_of(const WysiwygEditor& editor) {
  return state_of(editor.document()) + describe(editor.selection()) + describe_history(editor.history());
}
std::string state_of(const RawEditor& editor) {
  return '"' + editor.text().to_string() + "\" version " + std::to_string(editor.edit_version()) +
         describe(editor.selection()) + describe_history(editor.history());
}
// State seen through the editing target: text, version and selection. Styles and history are left
// out here; the rows that run directly on the two editors compare the history, and those of the
// rich editor the styles as well.
std::string state_of(const Editor& editor) {
  return '"' + editor.text().to_string() + "\" version " + std::to_string(editor.edit_version()) +
         describe(editor.selection());
}

// Runs each row on a subject of its own, fresh from make, so no row sees the edits of an earlier
// one. A refused row is compared with its own state from before the call, a clamping row with a
// second subject that was given the clamped offsets.
template <class Subject>
void check_rows(const std::function<Subject()>& make, std::span<const Row<Subject>> rows) {
  for (const Row<Subject>& row : rows) {
    SCOPED_TRACE(row.operation);
    Subject subject = make();
    const std::string before = state_of(subject);
    // Opened after the subject is built and described, so only what the operation itself causes is
    // counted.
    tessary::testing::RefusalScope refusals;
    const std::string result = row.run(subject);
    // The returned value of a refused operation is not compared; the row asks only for one error
    // and an unchanged state.
    if (!row.clamped) {
      EXPECT_EQ(refusals.take(), 1u) << "refused with one error";
      EXPECT_EQ(state_of(subject), before);
      continue;
    }
    EXPECT_EQ(refusals.take(), 0u) << "clamped, not refused";
    // The comparison needs an untouched second subject, since the first one already carries the
    // edit. Both start from the same make, so the edit versions in their states can be compared as
    // well.
    Subject expected = make();
    const std::string expected_result = row.clamped(expected);
    // Guards the table itself: if the offsets written as clamped were refused too, both subjects
    // could stay unchanged and the row would pass without showing anything.
    EXPECT_EQ(refusals.take(), 0u) << "the clamped offsets are valid";
    EXPECT_EQ(result, expected_result);
    EXPECT_EQ(state_of(subject), state_of(expected));
  }
}

// Builds the document the rows work on, with a block kind, a style and an annotation that differ
// from plain text, so that a half-done operation has something visible to disturb.
Document sample_document() {
  Document doc = tessary::testing::plain_document(kText);
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[0].kind = BlockKind::heading(1); });
  // Bytes 0 to 4 hold "a" and the whole euro sign (1 + 3 bytes), so the bold range ends on a
  // character start, and kInside lies within it.
  document::set_attr_in_range(doc, 0, 4, InlineAttr::Bold, true);
  // The link runs from the start of the euro sign at byte 1 to byte 6, just after the newline, so
  // it crosses the line border and also has kInside within it.
  document::insert_annotations(doc, {{document::LinkData{"u", ""}, 1, 6}});
  return doc;
}

// A fragment of one line without blocks, and the whole document as a fragment.
ParsedDocument one_line() { return ParsedDocument{"xy", {}, {{0, 2, document::InlineStyle{}}}, {}, std::nullopt}; }
// Taken from the sample by slice, so its blocks fit its two lines and it can stand in for the
// entire contents.
ParsedDocument whole() { return sample_document().slice(0, kLength); }

TEST(InvalidOffsets, Document) {
  using R = Row<Document>;
  // Rows whose operation returns nothing use the comma operator: "return call, done();" makes the
  // call first and then returns an empty string.
  const auto done = [](auto&&...) { return std::string(); };
  // A row with one function must be refused, a row with two must clamp. In "replace_range from
  // past the end" both 99 and 100 fall back to 7, which leaves an empty range at the end, and
  // "slice wholly past the end" becomes the empty slice from 7 to 7 in the same way.
  const R rows[] = {
      {"insert_text inside a character", [](Document& d) { return describe(d.insert_text(kInside, "x")); }},
      {"insert_text past the end", [](Document& d) { return describe(d.insert_text(kPast, "x")); }},
      {"insert_char inside a character", [](Document& d) { return describe(d.insert_char(kInside, U'x')); }},
      {"insert_char past the end", [](Document& d) { return describe(d.insert_char(kPast, U'x')); }},
      {"remove_range ending inside a character", [](Document& d) { return describe(d.remove_range(0, kInside)); }},
      {"remove_range starting inside a character", [](Document& d) { return describe(d.remove_range(kInside, 5)); }},
      {"remove_range past the end", [](Document& d) { return describe(d.remove_range(4, kPast)); }},
      {"replace_range ending inside a character", [&](Document& d) { return d.replace_range(0, kInside, one_line()), done(); }},
      {"replace_range starting inside a character", [&](Document& d) { return d.replace_range(kInside, 4, one_line()), done(); }},
      {"replace_range past the end", [&](Document& d) { return d.replace_range(0, kPast, whole()), done(); },
       [&](Document& d) { return d.replace_range(0, kLength, whole()), done(); }},
      {"replace_range from past the end", [&](Document& d) { return d.replace_range(kPast, kPast + 1, d.slice(kLength, kLength)), done(); },
       [&](Document& d) { return d.replace_range(kLength, kPast, d.slice(kLength, kLength)), done(); }},
      {"slice starting inside a character", [](Document& d) { return describe(d.slice(kInside, 4)); }},
      {"slice ending inside a character", [](Document& d) { return describe(d.slice(0, kInside)); }},
      {"slice past the end", [](Document& d) { return describe(d.slice(4, kPast)); },
       [](Document& d) { return describe(d.slice(4, kLength)); }},
      {"slice wholly past the end", [](Document& d) { return describe(d.slice(kPast, kPast + 5)); },
       [](Document& d) { return describe(d.slice(kLength, kLength)); }},
      {"set_spans inside a character", [&](Document& d) { return d.set_spans(kInside, 4, {{kInside, 4, {}}}), done(); }},
      {"set_spans past the end", [&](Document& d) { return d.set_spans(4, kPast, {{4, kPast, {}}}), done(); }},
      {"set_attr_in_range inside a character",
       [](Document& d) { return std::to_string(document::set_attr_in_range(d, kInside, 5, InlineAttr::Italic, true).size()); }},
      {"set_attr_in_range past the end",
       [](Document& d) { return std::to_string(document::set_attr_in_range(d, 4, kPast, InlineAttr::Italic, true).size()); },
       [](Document& d) { return std::to_string(document::set_attr_in_range(d, 4, kLength, InlineAttr::Italic, true).size()); }},
      {"clear_styles_in_range inside a character",
       [](Document& d) { return std::to_string(document::clear_styles_in_range(d, 0, kInside).size()); }},
      {"insert_annotations inside a character",
       [&](Document& d) { return document::insert_annotations(d, {{document::LinkData{"v", ""}, 0, kInside}}), done(); }},
      {"insert_annotations past the end",
       [&](Document& d) { return document::insert_annotations(d, {{document::LinkData{"v", ""}, 4, kPast}}), done(); }},
      {"set_annotations past the end",
       [&](Document& d) { return document::set_annotations(d, 0, kLength, {{document::LinkData{"v", ""}, 4, kPast}}), done(); }},
  };
  // Subject is spelled out because the compiler cannot deduce it through the conversions from a
  // function to std::function and from an array to std::span.
  check_rows<Document>(sample_document, rows);
}

// A rich editor over the sample with "€b" selected and one committed step
// in its history.
struct RichSample {
  // Shared by the editors that make builds. The tests here do not move it.
  FakeClock clock;
  WysiwygEditor make() const {
    WysiwygEditor editor(sample_document(), clock);
    // The caret goes to the end first, so the typed "!" lands at byte 7 and the offsets below it,
    // kInside among them, keep their meaning.
    editor.set_selection({kLength, kLength, 1});
    editor.type_char(U'!');
    // Closes the typing group, so the history starts out as "/closed" and an operation that
    // wrongly leaves a group open can be told apart.
    editor.commit_pending_edits();
    // Bytes 1 to 5 are the euro sign (1 to 4) and "b" (4 to 5). With a selection that is not
    // empty, a refused operation that collapses it or moves the caret changes the state.
    editor.set_selection({1, 5, 1});
    return editor;
  }
};

TEST(InvalidOffsets, RichEditor) {
  RichSample sample;
  using R = Row<WysiwygEditor>;
  const auto done = [](auto&&...) { return std::string(); };
  const std::uint64_t length = kLength + 1;  // with the typed "!"
  // Offsets 2 and 3 both lie in the euro sign, so set_selection snaps both back to 1. Past the
  // end, 99 becomes 8 here because of the typed "!". The caret of replace_all is different: it is
  // clamped to the new contents, which are 7 bytes long, so that row expects kLength and not
  // length. The range from 5 to 4 uses two valid offsets and is refused for their order alone.
  const R rows[] = {
      {"set_selection inside a character", [&](WysiwygEditor& e) { return e.set_selection({kInside, kInside + 1, 0}), done(); },
       [&](WysiwygEditor& e) { return e.set_selection({1, 1, 0}), done(); }},
      {"set_selection past the end", [&](WysiwygEditor& e) { return e.set_selection({kPast, 0, 1}), done(); },
       [&](WysiwygEditor& e) { return e.set_selection({length, 0, 1}), done(); }},
      {"replace_range inside a character", [&](WysiwygEditor& e) { return e.replace_range(kInside, 4, "x"), done(); }},
      {"replace_range past the end", [&](WysiwygEditor& e) { return e.replace_range(4, kPast, "x"), done(); }},
      {"replace_range with its start after its end", [&](WysiwygEditor& e) { return e.replace_range(5, 4, "x"), done(); }},
      {"delete_range inside a character", [&](WysiwygEditor& e) { return describe(e.delete_range(0, kInside, true)); }},
      {"delete_range past the end", [&](WysiwygEditor& e) { return describe(e.delete_range(4, kPast, true)); }},
      {"text_in_range inside a character", [&](WysiwygEditor& e) { return e.text_in_range(kInside, 5); }},
      {"text_in_range past the end", [&](WysiwygEditor& e) { return e.text_in_range(4, kPast); }},
      {"replace_all with its caret past the end", [&](WysiwygEditor& e) { return e.replace_all(whole(), kPast), done(); },
       [&](WysiwygEditor& e) { return e.replace_all(whole(), kLength), done(); }},
      {"replace_all with its caret inside a character", [&](WysiwygEditor& e) { return e.replace_all(whole(), kInside), done(); },
       [&](WysiwygEditor& e) { return e.replace_all(whole(), 1), done(); }},
      {"place_caret_after_edit inside a character", [&](WysiwygEditor& e) { return e.place_caret_after_edit(kInside), done(); }},
      {"place_caret_after_edit past the end", [&](WysiwygEditor& e) { return e.place_caret_after_edit(kPast), done(); }},
      {"carry_spans_over_newline inside a character",
       [&](WysiwygEditor& e) { return e.carry_spans_over_newline(kInside, 1), done(); }},
      {"carry_spans_over_newline past the end", [&](WysiwygEditor& e) { return e.carry_spans_over_newline(kPast, 1), done(); }},
      {"reset_line_block inside a character",
       [&](WysiwygEditor& e) { return e.reset_line_block(0, kInside, 4, BlockKind::paragraph()), done(); }},
      {"reset_line_block past the end",
       [&](WysiwygEditor& e) { return e.reset_line_block(0, 0, kPast, BlockKind::paragraph()), done(); }},
      {"insert_recorded inside a character", [&](WysiwygEditor& e) { return describe(e.insert_recorded(kInside, "x")); }},
      {"insert_recorded past the end", [&](WysiwygEditor& e) { return describe(e.insert_recorded(kPast, "x")); }},
      {"toggle_attr_recorded inside a character",
       [&](WysiwygEditor& e) { return e.toggle_attr_recorded(kInside, 5, InlineAttr::Bold), done(); }},
      {"toggle_attr_recorded past the end",
       [&](WysiwygEditor& e) { return e.toggle_attr_recorded(4, kPast, InlineAttr::Bold), done(); }},
      {"move_caret inside a character", [&](WysiwygEditor& e) { return e.move_caret({kInside, kPast, 0, 5.0f}), done(); },
       [&](WysiwygEditor& e) { return e.move_caret({1, length, 0, 5.0f}), done(); }},
  };
  check_rows<WysiwygEditor>([&] { return sample.make(); }, rows);
}

// A raw editor over the same text with "€b" selected and one step in its
// history.
struct RawSample {
  FakeClock clock;
  // Starts with the caret at the end of the text, so "!" is appended and the text grows to 8 bytes
  // as in RichSample. The typing is not followed by a commit.
  RawEditor make() const {
    RawEditor editor(Rope(kText), kLength, RawThemeColours{}, clock);
    editor.insert_char(U'!');
    editor.set_selection({1, 5, 1});
    return editor;
  }
};

TEST(InvalidOffsets, RawEditor) {
  RawSample sample;
  using R = Row<RawEditor>;
  const auto done = [](auto&&...) { return std::string(); };
  const std::uint64_t length = kLength + 1;
  // Prints the raw editor's edit record in the same form that describe gives EditCounts.
  const auto record = [](const RawEditRecord& r) {
    return std::to_string(r.bytes) + "/" + std::to_string(r.line) + "/" + std::to_string(r.line_feeds);
  };
  // set_selection and move_caret clamp as in the rich editor, while place_caret refuses the same
  // offsets, so the two ways of moving the caret are not interchangeable. In "replace_range from
  // past the end" the start, 99, is both past the text and after the end of the range.
  const R rows[] = {
      {"set_selection inside a character", [&](RawEditor& e) { return e.set_selection({kInside, kInside + 1, 0}), done(); },
       [&](RawEditor& e) { return e.set_selection({1, 1, 0}), done(); }},
      {"set_selection past the end", [&](RawEditor& e) { return e.set_selection({kPast, 0, 1}), done(); },
       [&](RawEditor& e) { return e.set_selection({length, 0, 1}), done(); }},
      {"replace_range inside a character", [&](RawEditor& e) { return e.replace_range(kInside, 4, "x"), done(); }},
      {"replace_range past the end", [&](RawEditor& e) { return e.replace_range(4, kPast, "x"), done(); }},
      {"replace_range from past the end", [&](RawEditor& e) { return e.replace_range(kPast, 4, "x"), done(); }},
      {"delete_range inside a character", [&](RawEditor& e) { return record(e.delete_range(0, kInside)); }},
      {"delete_range past the end", [&](RawEditor& e) { return record(e.delete_range(4, kPast)); }},
      {"insert_recorded inside a character", [&](RawEditor& e) { return record(e.insert_recorded(kInside, "x")); }},
      {"insert_recorded past the end", [&](RawEditor& e) { return record(e.insert_recorded(kPast, "x")); }},
      {"place_caret inside a character", [&](RawEditor& e) { return e.place_caret(kInside), done(); }},
      {"place_caret past the end", [&](RawEditor& e) { return e.place_caret(kPast), done(); }},
      {"remove_wrap_markers inside a character", [&](RawEditor& e) { return e.remove_wrap_markers(kInside, 4, 1), done(); }},
      {"remove_wrap_markers past the end", [&](RawEditor& e) { return e.remove_wrap_markers(4, kPast, 1), done(); }},
      {"move_caret inside a character", [&](RawEditor& e) { return e.move_caret({kInside, kPast, 0, 5.0f}), done(); },
       [&](RawEditor& e) { return e.move_caret({1, length, 0, 5.0f}), done(); }},
  };
  check_rows<RawEditor>([&] { return sample.make(); }, rows);
}

TEST(InvalidOffsets, EditingTarget) {
  RichSample rich;
  RawSample raw;
  using R = Row<Editor>;
  const auto done = [](auto&&...) { return std::string(); };
  // These rows hold no clamped version: a replacement through the target must be refused at either
  // end of the range, whichever editor it holds.
  const R rows[] = {
      {"replace_range inside a character", [&](Editor& e) { return e.replace_range(kInside, 4, "x"), done(); }},
      {"replace_range ending inside a character", [&](Editor& e) { return e.replace_range(0, kInside, "x"), done(); }},
      {"replace_range past the end", [&](Editor& e) { return e.replace_range(4, kPast, "x"), done(); }},
  };
  // The same table runs over both modes, so the target is held to one behaviour for rich and raw
  // text.
  check_rows<Editor>([&] { return Editor(rich.make()); }, rows);
  check_rows<Editor>([&] { return Editor(raw.make()); }, rows);
}

// Whole contents whose blocks do not give one block per line are refused
// before anything is recorded: the history never holds a replacement the
// document did not make.
TEST(InvalidOffsets, ReplaceAllRefusesContentsThatDoNotFit) {
  RichSample sample;
  WysiwygEditor editor = sample.make();
  const std::string before = state_of(editor);
  tessary::testing::RefusalScope refusals;
  // "x\ny" has two lines but only one block. The span covers all 3 bytes and the caret 0 is valid,
  // which leaves the number of blocks as the reason for the refusal.
  editor.replace_all(ParsedDocument{"x\ny", {document::Block{}}, {{0, 3, {}}}, {}, std::nullopt}, 0);
  EXPECT_EQ(refusals.refusals(), 1u);
  EXPECT_EQ(state_of(editor), before);
}

// A caret kept from an older, longer text no longer blocks typing: it is
// clamped when set, and the next character goes in at the end.
TEST(InvalidOffsets, StaleCaretStillTypes) {
  RichSample sample;
  WysiwygEditor editor = sample.make();
  tessary::testing::RefusalScope refusals;
  // Both ends fall from 99 to 8, the end of the sample with its "!". No refusal may be logged for
  // this or for the typing that follows.
  editor.set_selection({kPast, kPast, 1});
  editor.type_char(U'z');
  EXPECT_EQ(refusals.refusals(), 0u);
  EXPECT_EQ(editor.document().text().to_string(), std::string(kText) + "!z");
  // The text was 8 bytes long and "z" adds one, so the caret stands at 9, which is kLength + 2.
  EXPECT_EQ(editor.caret().head, kLength + 2);
}

}  // namespace
}  // namespace tessary::editor
