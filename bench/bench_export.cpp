// Export of the 150,000-word corpus: the walk alone (a writer that does
// nothing), HTML and PDF markup (walk and writer), the PDF end to end with
// the typst program (and the peak memory of its process), and a manuscript
// of the corpus cut at its 40 chapters into documents to HTML (read, parse, walk, write).
// Beside HTML, pandoc on the same Markdown when Debian's pandoc is there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/commands.h"
#include "export/driver.h"
#include "export/html_writer.h"
#include "export/typeset_writer.h"
#include "export_corpus.h"
#include "platform/linux/typst_engine.h"

namespace {

using namespace tessary;
using namespace tessary::bench;

// Every hook accepts what it is given and returns a default step, so a run through this writer
// costs what the walk itself costs. Set beside the HTML and markup figures, it shows how much of
// them belongs to the writers.
class NullWriter final : public exporting::ExportWriter {
 public:
  exporting::ExportStep begin_document() override { return {}; }
  exporting::ExportStep document_break(std::string_view) override { return {}; }
  exporting::ExportStep begin_block(const document::Block&) override { return {}; }
  exporting::ExportStep end_block(const document::Block&) override { return {}; }
  exporting::ExportStep set_inline_style(const document::InlineStyle&) override { return {}; }
  // The one hook with an effect: the sum depends on each piece of text handed over, which gives
  // the benchmark a result to hold on to.
  exporting::ExportStep write_text(std::string_view text) override {
    bytes += text.size();
    return {};
  }
  exporting::ExportStep begin_annotation(const document::Annotation&) override { return {}; }
  exporting::ExportStep end_annotation(const document::Annotation&) override { return {}; }
  exporting::ExportStep begin_cell(std::size_t) override { return {}; }
  exporting::ExportStep end_cell() override { return {}; }
  exporting::ExportStep end_table_header(std::span<const document::ColumnAlign>) override { return {}; }
  exporting::ExportBytes finish() override { return std::string(); }
  std::size_t bytes = 0;
};

void BM_walk_only(benchmark::State& state) {
  const document::ParsedDocument& document = corpus_document();
  for (auto _ : state) {
    // A new writer per iteration, so the byte count starts from zero each time.
    NullWriter writer;
    benchmark::DoNotOptimize(exporting::export_single_document(document.text, document, writer));
    benchmark::DoNotOptimize(writer.bytes);
  }
}

void BM_html_export(benchmark::State& state) {
  const document::ParsedDocument& document = corpus_document();
  for (auto _ : state) {
    exporting::HtmlWriter writer;
    exporting::ExportBytes page = exporting::export_single_document(document.text, document, writer);
    benchmark::DoNotOptimize(page->data());
  }
}

void BM_pandoc_html(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/pandoc")) {
    state.SkipWithError("pandoc is not installed");
    return;
  }
  // The Markdown is written once, before the loop. What is timed is a whole process per iteration:
  // the shell, pandoc's start, its parsing and its writing. Compare the wall time, since the CPU
  // column does not count the child process.
  const ScratchFolder folder;
  const std::filesystem::path input = write_corpus_markdown(folder.path());
  // The single quotes keep a path with spaces in one piece for the shell, and the page goes to
  // /dev/null so that no disk write is timed.
  const std::string command = "/usr/bin/pandoc -f markdown -t html '" + input.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pandoc failed");
  }
}

void BM_pdf_markup(benchmark::State& state) {
  const document::ParsedDocument& document = corpus_document();
  for (auto _ : state) {
    // With no engine and no call to finish(), the work ends at the markup, which is taken straight
    // out of the writer. That is why begin_document() is called by hand here.
    exporting::TypesetPdfWriter writer("a4", nullptr);
    (void)writer.begin_document();
    (void)exporting::export_paragraphs(document.text, document, writer);
    std::string markup = writer.take_markup();
    benchmark::DoNotOptimize(markup.data());
  }
}

void BM_pdf_export_with_typst(benchmark::State& state) {
  if (!std::filesystem::exists(TESSARY_TYPST_PATH)) {
    state.SkipWithError("typst is not installed");
    return;
  }
  const document::ParsedDocument& document = corpus_document();
  // One engine serves all iterations, because the peak memory is read from it after the loop.
  platform::TypstEngine engine{std::filesystem::path(TESSARY_TYPST_PATH)};
  std::size_t pdf_bytes = 0;
  for (auto _ : state) {
    exporting::TypesetPdfWriter writer("a4", &engine);
    exporting::ExportBytes pdf = exporting::export_single_document(document.text, document, writer);
    // A failed export ends the benchmark with the engine's message and leaves the counters unset,
    // so no size or memory figure appears for a PDF that was not made.
    if (!pdf) {
      state.SkipWithError(pdf.error().message().c_str());
      return;
    }
    pdf_bytes = pdf->size();
  }
  // KiB divided by 1024, so 204,800 KiB shows as 200. The PDF size below is divided by a million
  // instead: 3,000,000 bytes show as 3.
  state.counters["child_peak_rss_MB"] = static_cast<double>(engine.last_peak_resident_kib()) / 1024.0;
  state.counters["pdf_MB"] = static_cast<double>(pdf_bytes) / 1e6;
}

void BM_manuscript_html_export(benchmark::State& state) {
  const CorpusManuscript chapters;
  export_each_iteration(state, chapters, [](const exporting::ExportDocuments& loaded) {
    exporting::HtmlWriter writer;
    exporting::ExportBytes page = exporting::export_documents(loaded.documents, writer);
    benchmark::DoNotOptimize(page->data());
  });
}

BENCHMARK(BM_walk_only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_html_export)->Unit(benchmark::kMillisecond);
// A fixed count, because each iteration starts a process; the library would otherwise choose the
// number of rounds itself.
BENCHMARK(BM_pandoc_html)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_pdf_markup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pdf_export_with_typst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_manuscript_html_export)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
