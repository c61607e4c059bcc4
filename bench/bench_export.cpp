// Export of the 150,000-word corpus: the walk alone (a writer that does
// nothing), HTML and PDF markup (walk and writer), the PDF end to end with
// the typst program (and the peak memory of its process), and a manuscript
// of the corpus cut at its 40 chapters into documents to HTML (read, parse, walk, write).
// Beside HTML, pandoc on the same Markdown when Debian's pandoc is there.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "export/commands.h"
#include "export/driver.h"
#include "export/html_writer.h"
#include "export/typeset_writer.h"
#include "manuscript/manuscript.h"
#include "markdown/from_markdown.h"
#include "platform/linux/typst_engine.h"

namespace {

using namespace tessary;

const std::string& corpus_markdown() {
  static const std::string markdown = corpus::generate_novel();
  return markdown;
}

const document::ParsedDocument& corpus_document() {
  static const document::ParsedDocument document = markdown::from_markdown(corpus_markdown());
  return document;
}

class NullWriter final : public exporting::ExportWriter {
 public:
  exporting::ExportStep begin_document() override { return {}; }
  exporting::ExportStep document_break(std::string_view) override { return {}; }
  exporting::ExportStep begin_block(const document::Block&) override { return {}; }
  exporting::ExportStep end_block(const document::Block&) override { return {}; }
  exporting::ExportStep set_inline_style(const document::InlineStyle&) override { return {}; }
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
  const std::filesystem::path input = std::filesystem::temp_directory_path() / "tessary-bench-corpus.md";
  std::ofstream(input, std::ios::binary) << corpus_markdown();
  const std::string command = "/usr/bin/pandoc -f markdown -t html '" + input.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pandoc failed");
  }
  std::filesystem::remove(input);
}

void BM_pdf_markup(benchmark::State& state) {
  const document::ParsedDocument& document = corpus_document();
  for (auto _ : state) {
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
  platform::TypstEngine engine{std::filesystem::path(TESSARY_TYPST_PATH)};
  std::size_t pdf_bytes = 0;
  for (auto _ : state) {
    exporting::TypesetPdfWriter writer("a4", &engine);
    exporting::ExportBytes pdf = exporting::export_single_document(document.text, document, writer);
    if (!pdf) {
      state.SkipWithError(pdf.error().message().c_str());
      return;
    }
    pdf_bytes = pdf->size();
  }
  state.counters["child_peak_rss_MB"] = static_cast<double>(engine.last_peak_resident_kib()) / 1024.0;
  state.counters["pdf_MB"] = static_cast<double>(pdf_bytes) / 1e6;
}

void BM_manuscript_html_export(benchmark::State& state) {
  // The corpus cut at its chapter headings into 40 documents of a manuscript.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessary-bench-manuscript-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  manuscript::ensure_manuscript(folder);
  const std::string& markdown = corpus_markdown();
  // The title goes with the first chapter; each "## Chapter" starts one.
  std::vector<std::size_t> cuts = {0};
  for (std::size_t at = markdown.find("\n## ", markdown.find("\n## ") + 1); at != std::string::npos;
       at = markdown.find("\n## ", at + 1)) {
    cuts.push_back(at + 1);
  }
  cuts.push_back(markdown.size());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "chapter-%02zu.md", i + 1);
    std::ofstream(folder / name, std::ios::binary) << markdown.substr(cuts[i], cuts[i + 1] - cuts[i]);
  }
  const std::filesystem::path open_document = folder / "chapter-01.md";
  std::size_t documents = 0;
  for (auto _ : state) {
    auto loaded = exporting::load_export_documents(open_document);
    if (!loaded) {
      state.SkipWithError("the manuscript did not load");
      break;
    }
    documents = loaded->documents.size();
    exporting::HtmlWriter writer;
    exporting::ExportBytes page = exporting::export_documents(loaded->documents, writer);
    benchmark::DoNotOptimize(page->data());
  }
  state.counters["documents"] = static_cast<double>(documents);
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_walk_only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_html_export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pandoc_html)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_pdf_markup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pdf_export_with_typst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_manuscript_html_export)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
