// The layout queries and line breaking on a layout the size of the corpus.
//
// The layout is synthetic: the rich text of the 150,000-word corpus broken
// by break_lines into a 640 px column with one cluster per character (9 px,
// spaces 5 px, chapter headings 1.5 times that), lines 27 px high (18 px text at
// a line height of 1.5). Every line has glyphs, so the searches run over as
// many lines and glyphs as the real engine's layout would give them, but the
// figures say nothing of shaping.
#include <benchmark/benchmark.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "markdown/from_markdown.h"
#include "text_layout/pipeline.h"
#include "text_layout/query.h"

namespace {

using namespace tessary;
using text_layout::LayoutGlyph;
using text_layout::LayoutLine;
using text_layout::ShapedCluster;
using text_layout::TextLayout;

// Builds one synthetic layout from the generated corpus and times line breaking, hit testing,
// caret lookup and selection rectangles on it. corpus_layout does the whole build on its first
// call and returns the same const object afterwards, and each benchmark fetches it before its
// loop, so the build stays out of the figures. Cluster offsets count from the start of their
// paragraph, while lines and glyphs carry offsets into the whole text. break_paragraph serves both
// the build and the line-breaking benchmark, so the timed breaks are the ones the layout was made
// from.
constexpr float kColumnWidth = 640;
// Centres the column: (1280 - 640) / 2 = 320.
constexpr float kColumnLeft = 320;  // a 1280 px window
constexpr float kLineHeight = 27;
constexpr float kViewportHeight = 800;

// The text is a view into Corpus::text and owns nothing; start is where that view begins there, in
// bytes.
struct Paragraph {
  std::uint64_t start = 0;
  std::string_view text;
  std::vector<ShapedCluster> clusters;
};

// The paragraphs view into text, so text must be in place before they are filled and stay
// unmodified afterwards.
struct Corpus {
  std::string text;
  std::vector<Paragraph> paragraphs;
  std::vector<std::uint64_t> chapter_starts;
  TextLayout layout;
};

// True for UTF-8 bytes of the form 10xxxxxx. For é (C3 A9), C3 & C0 is C0, so it starts a
// character, and A9 & C0 is 80, so it continues one.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::vector<text_layout::LineBreak> break_paragraph(const Paragraph& paragraph) {
  const std::span<const ShapedCluster> run(paragraph.clusters);
  return text_layout::break_lines({&run, 1}, paragraph.text, kColumnWidth);
}

const Corpus& corpus_layout() {
  static const Corpus built = [] {
    Corpus corpus;
    document::ParsedDocument parsed = markdown::from_markdown(corpus::generate_novel());
    corpus.text = std::move(parsed.text);
    // Taken only after the move, so that the paragraph views refer to the string that is kept and
    // not to the parser's.
    const std::string_view text = corpus.text;

    std::uint64_t start = 0;
    // The exit is at the bottom, after the paragraph is stored, so the text behind the last
    // newline is kept too: "ab\ncd" gives paragraphs starting at 0 and 3.
    for (std::size_t line = 0;; ++line) {
      const std::size_t feed = text.find('\n', start);
      const std::uint64_t end = feed == std::string_view::npos ? text.size() : feed;
      // Pairs the n-th newline-separated line with the n-th block; the size check keeps lines
      // beyond the last block from indexing past it.
      const bool chapter = line < parsed.blocks.size() && parsed.blocks[line].kind.is(document::BlockTag::Heading) &&
                           parsed.blocks[line].kind.level == 2;
      if (chapter) corpus.chapter_starts.push_back(start);
      Paragraph& paragraph = corpus.paragraphs.emplace_back();
      paragraph.start = start;
      paragraph.text = text.substr(start, end - start);
      float x = 0;
      for (std::size_t i = 0; i < paragraph.text.size(); ++i) {
        // Only the first byte of a character makes a cluster, yet i goes on counting bytes, so
        // cluster offsets are byte offsets.
        if (is_continuation_byte(paragraph.text[i])) continue;
        const float advance = (paragraph.text[i] == ' ' ? 5.0f : 9.0f) * (chapter ? 1.5f : 1.0f);
        paragraph.clusters.push_back({i, x, advance});
        x += advance;
      }
      if (feed == std::string_view::npos) break;
      start = feed + 1;
    }

    TextLayout& layout = corpus.layout;
    layout.column_left_x = kColumnLeft;
    layout.column_width = kColumnWidth;
    float top = 0;
    for (std::size_t p = 0; p < corpus.paragraphs.size(); ++p) {
      const Paragraph& paragraph = corpus.paragraphs[p];
      const bool last_paragraph = p + 1 == corpus.paragraphs.size();
      const std::vector<text_layout::LineBreak> breaks = break_paragraph(paragraph);
      std::size_t cluster = 0;
      // n breaks make n + 1 lines, hence <=; a paragraph without breaks still gets one line.
      for (std::size_t line_index = 0; line_index <= breaks.size(); ++line_index) {
        const bool last_line = line_index == breaks.size();
        const std::size_t end_cluster = last_line ? paragraph.clusters.size() : breaks[line_index].cluster;
        // Cluster positions run on across the whole paragraph, so the break's x is subtracted to
        // restart each line at its left edge: with a break at 635, a cluster at 644 gets pen_x 9.
        const float start_x = line_index == 0 ? 0.0f : breaks[line_index - 1].x;
        LayoutLine line;
        // An empty paragraph has no cluster to ask, so its line starts where the paragraph does.
        line.start = paragraph.start + (cluster < paragraph.clusters.size() ? paragraph.clusters[cluster].offset : 0);
        // A paragraph's last line takes in its newline byte, which the final paragraph lacks. For
        // "ab\ncd" the lines are 0 to 3 and 3 to 5, so each line ends where the next begins.
        line.end = last_line ? paragraph.start + paragraph.text.size() + (last_paragraph ? 0 : 1)
                             : paragraph.start + paragraph.clusters[end_cluster].offset;
        line.has_newline = last_line && !last_paragraph ? 1 : 0;
        line.top = top;
        line.height = kLineHeight;
        line.leading = 9;
        line.first_glyph = layout.glyphs.size();
        // cluster is not reset between lines: each line goes on where the one before stopped, up
        // to but not including end_cluster.
        for (; cluster < end_cluster; ++cluster) {
          LayoutGlyph glyph;
          glyph.offset = paragraph.start + paragraph.clusters[cluster].offset;
          glyph.pen_x = paragraph.clusters[cluster].x - start_x;
          glyph.draw_x = glyph.pen_x;
          glyph.advance = paragraph.clusters[cluster].advance;
          layout.glyphs.push_back(glyph);
        }
        line.end_glyph = layout.glyphs.size();
        layout.lines.push_back(line);
        top += kLineHeight;
      }
    }
    layout.content_height = top;
    return corpus;
  }();
  return built;
}

void BM_BreakLinesOfTheCorpus(benchmark::State& state) {
  const Corpus& corpus = corpus_layout();
  std::size_t breaks = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports the breaks of one pass and not a running sum.
    breaks = 0;
    for (const Paragraph& paragraph : corpus.paragraphs) breaks += break_paragraph(paragraph).size();
    benchmark::DoNotOptimize(breaks);
  }
  state.counters["paragraphs"] = static_cast<double>(corpus.paragraphs.size());
  state.counters["breaks"] = static_cast<double>(breaks);
}
BENCHMARK(BM_BreakLinesOfTheCorpus)->Unit(benchmark::kMillisecond);

// Pointer positions over a window scrolled to the middle of the corpus.
void BM_HitTestMidCorpus(benchmark::State& state) {
  const TextLayout& layout = corpus_layout().layout;
  const float scroll = layout.content_height / 2;
  std::mt19937 random(5);
  // Covers the whole window, while the column spans 320 to 960, so about half of the positions lie
  // beside the text.
  std::uniform_real_distribution<float> x(0, 1280);
  std::uniform_real_distribution<float> y(0, kViewportHeight);
  std::vector<std::pair<float, float>> positions(4096);
  for (auto& position : positions) position = {x(random), y(random)};
  std::size_t next = 0;
  for (auto _ : state) {
    // The count of positions is a power of two, so the mask wraps the index: 4096 & 4095 is 0.
    // Changing one number means changing the other.
    const auto& [px, py] = positions[next++ & 4095];
    benchmark::DoNotOptimize(text_layout::hit_test(&layout, px, py, scroll));
  }
  state.counters["lines"] = static_cast<double>(layout.lines.size());
  state.counters["glyphs"] = static_cast<double>(layout.glyphs.size());
}
BENCHMARK(BM_HitTestMidCorpus);

void BM_CaretPositionMidCorpus(benchmark::State& state) {
  const Corpus& corpus = corpus_layout();
  const std::uint64_t middle = corpus.text.size() / 2;
  std::mt19937 random(6);
  // Needs a text of at least 100,000 bytes: with less, the unsigned middle - 50000 would wrap
  // round.
  std::uniform_int_distribution<std::uint64_t> offset(middle - 50000, middle + 50000);
  std::vector<std::uint64_t> offsets(4096);
  for (auto& value : offsets) value = offset(random);
  std::size_t next = 0;
  for (auto _ : state) {
    const std::uint64_t at = offsets[next & 4095];
    // The last argument alternates between 0 and 1. As 4096 is even, a given slot meets the same
    // value on every round.
    benchmark::DoNotOptimize(text_layout::caret_position(corpus.layout, at, static_cast<std::uint8_t>(next & 1)));
    ++next;
  }
}
BENCHMARK(BM_CaretPositionMidCorpus);

// The middle chapter selected from its heading to the next chapter's.
void BM_SelectionRectsOfAChapter(benchmark::State& state) {
  const Corpus& corpus = corpus_layout();
  const std::size_t chapter = corpus.chapter_starts.size() / 2;
  const std::uint64_t start = corpus.chapter_starts[chapter];
  // The last chapter has no successor and runs to the end of the text.
  const std::uint64_t end =
      chapter + 1 < corpus.chapter_starts.size() ? corpus.chapter_starts[chapter + 1] : corpus.text.size();
  std::size_t rects = 0;
  for (auto _ : state) {
    auto result = text_layout::selection_rects(corpus.layout, start, end);
    rects = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["rects"] = static_cast<double>(rects);
  state.counters["bytes"] = static_cast<double>(end - start);
}
BENCHMARK(BM_SelectionRectsOfAChapter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
