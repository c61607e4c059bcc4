// Run under ThreadSanitizer by the test script: what the render thread will
// receive from the editor (a rope copy and a style snapshot) is handed to a
// second thread and only read there, while the editor goes on editing and
// undoing on this one. The second thread must style every line exactly as
// this thread did before the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"

namespace tessary::editor {
namespace {

std::string sample_markdown() {
  std::string markdown = "# The Title\n\n";
  for (int index = 0; index < 60; ++index) {
    markdown += "A line with **bold** and *soft* words, number " + std::to_string(index) + ".\n\n";
    if (index % 10 == 0) markdown += "## Part " + std::to_string(index) + "\n\n```\ncode " + std::to_string(index) + "\n```\n\n";
  }
  return markdown;
}

// Every line of `text` styled through `snapshot`, in a form that compares.
std::string style_all_lines(StyleSnapshot& snapshot, const Rope& text) {
  std::ostringstream out;
  snapshot.prepare_line(text, 0);
  for (std::uint64_t line = 0; line < text.len_lines(); ++line) {
    document::StyledLine styled = snapshot.style_line(text, line, 16, {0, 0, 0, 1});
    out << styled.text << '|' << styled.start << '-' << styled.end;
    for (const document::StyledRun& run : styled.runs) {
      out << " [" << run.start << ',' << run.end << ' ' << int{run.face} << ' ' << run.color[0] << ']';
    }
    out << '\n';
  }
  return out.str();
}

void edit_and_undo(Editor& editor, int round) {
  for (int edit = 0; edit < 40; ++edit) {
    std::uint64_t at = (static_cast<std::uint64_t>(round * 131 + edit) * 7919u) % editor.text_len();
    std::string text = editor.text().to_string();
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    editor.replace_range(at, at, edit % 5 == 0 ? "\n" : "x");
    editor.commit_pending_edits();
  }
  for (int step = 0; step < 10; ++step) editor.undo();
}

void read_snapshots_while_editing(Editor& editor) {
  for (int round = 0; round < 6; ++round) {
    Rope text = editor.text();
    std::unique_ptr<StyleSnapshot> snapshot = editor.style_snapshot();
    const std::string expected = style_all_lines(*snapshot, text);
    std::atomic<bool> same{true};
    std::thread render([text = std::move(text), snapshot = std::move(snapshot), &expected, &same] {
      for (int pass = 0; pass < 3; ++pass) {
        if (style_all_lines(*snapshot, text) != expected) same = false;
      }
    });
    edit_and_undo(editor, round);
    render.join();
    EXPECT_TRUE(same.load()) << "round " << round;
  }
}

TEST(SnapshotThreads, RichSnapshotReadWhileTheEditorEdits) {
  Editor editor(WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(sample_markdown()))));
  read_snapshots_while_editing(editor);
}

TEST(SnapshotThreads, RawSnapshotReadWhileTheEditorEdits) {
  Editor editor{RawEditor(Rope(sample_markdown()))};
  read_snapshots_while_editing(editor);
}

}  // namespace
}  // namespace tessary::editor
