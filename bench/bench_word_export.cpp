// Word export of the 150,000-word corpus: the whole export (walk, model,
// XML, zip), the walk and model alone, the package writer alone on the
// finished model (its XML, and its XML with the zip at a few deflate
// levels), and a standard manuscript of the corpus cut at its chapters into
// 40 documents (read, parse, count words, walk, pack). Beside the export,
// pandoc on the same Markdown when Debian's pandoc is there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/commands.h"
#include "export/docx/package.h"
#include "export/docx_writer.h"
#include "export/driver.h"
#include "export/shunn_fields.h"
#include "export/shunn_writer.h"
#include "export_corpus.h"

namespace {

using namespace tessary;
using namespace tessary::bench;

// The finished model, caught by giving DocxWriter a callback that copies the document where the
// package would otherwise be made. It is built on the first call and kept for the process, so the
// package benchmarks call this before their timed loop to keep the walk out of their figures.
const exporting::docx::Document& corpus_model() {
  static const exporting::docx::Document model = [] {
    exporting::docx::Document captured;
    exporting::DocxWriter writer([&](const exporting::docx::Document& document) {
      captured = document;
      // An empty string counts as success; the export's bytes are not used here, only the copy
      // taken above.
      return std::expected<std::string, std::string>(std::string());
    });
    const document::ParsedDocument& document = corpus_document();
    (void)exporting::export_single_document(document.text, document, writer);
    return captured;
  }();
  return model;
}

// The parse is fetched before the loop, so its cost is not in the figure; a new writer is made for
// each export.
void BM_word_export(benchmark::State& state) {
  const document::ParsedDocument& document = corpus_document();
  std::size_t size = 0;
  for (auto _ : state) {
    exporting::DocxWriter writer;
    exporting::ExportBytes bytes = exporting::export_single_document(document.text, document, writer);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  }
  state.counters["docx_MB"] = static_cast<double>(size) / 1e6;
}

// The callback takes the model and returns at once, so neither XML nor zip is made. The gap to
// BM_word_export is roughly the cost of the package.
void BM_word_walk_and_model(benchmark::State& state) {
  const document::ParsedDocument& document = corpus_document();
  for (auto _ : state) {
    exporting::DocxWriter writer([](const exporting::docx::Document& model) {
      benchmark::DoNotOptimize(model.body.size());
      return std::expected<std::string, std::string>(std::string());
    });
    benchmark::DoNotOptimize(exporting::export_single_document(document.text, document, writer));
  }
}

void BM_word_package_xml(benchmark::State& state) {
  const exporting::docx::Document& model = corpus_model();
  std::size_t xml = 0;
  for (auto _ : state) {
    std::vector<exporting::docx::PackagePart> parts = exporting::docx::package_parts(model);
    // Reset in each iteration so that the counter gives the size of one package, not the sum over
    // the run.
    xml = 0;
    for (const auto& part : parts) xml += part.content.size();
    benchmark::DoNotOptimize(parts.data());
  }
  state.counters["xml_MB"] = static_cast<double>(xml) / 1e6;
}

// The package writer (XML and zip) at the deflate level of the argument.
void BM_word_package_xml_and_zip(benchmark::State& state) {
  const exporting::docx::Document& model = corpus_model();
  const int level = static_cast<int>(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    // The XML is made again for each zip, so subtract BM_word_package_xml to get the cost of
    // deflating alone.
    auto bytes = exporting::docx::zip_parts(exporting::docx::package_parts(model), level);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  }
  state.counters["docx_MB"] = static_cast<double>(size) / 1e6;
}

void BM_pandoc_docx(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/pandoc")) {
    state.SkipWithError("pandoc is not installed");
    return;
  }
  // Holds both the input and the output, so it must outlive the file_size call at the end.
  const ScratchFolder folder;
  const std::filesystem::path input = write_corpus_markdown(folder.path());
  const std::filesystem::path output = folder.path() / "corpus.docx";
  // The command goes through the shell; the quotes keep a path with spaces in one piece. The time
  // includes starting the shell and pandoc.
  const std::string command =
      "/usr/bin/pandoc -f markdown -t docx -o '" + output.string() + "' '" + input.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pandoc failed");
  }
  // With an error code, file_size does not throw when pandoc left no output.
  std::error_code ignored;
  state.counters["docx_MB"] = static_cast<double>(std::filesystem::file_size(output, ignored)) / 1e6;
}

// The chapter files are written once, before timing; each iteration then loads them again through
// export_each_iteration.
void BM_shunn_manuscript_export(benchmark::State& state) {
  const CorpusManuscript chapters;
  settings::Settings settings;
  settings.author_name = "Mary Ann Evans";
  settings.contact_email = "mae@example.org";
  std::size_t size = 0;
  export_each_iteration(state, chapters, [&](const exporting::ExportDocuments& loaded) {
    // The writer takes its fields when it is constructed, so the words of all documents are
    // counted before the walk starts, and that count is part of the measured time.
    exporting::ShunnDocxWriter writer(exporting::shunn_fields(settings, loaded.manuscript.config.title,
                                                              loaded.manuscript.name,
                                                              exporting::total_word_count(loaded.documents)));
    exporting::ExportBytes bytes = exporting::export_documents(loaded.documents, writer);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  });
  state.counters["docx_MB"] = static_cast<double>(size) / 1e6;
}

BENCHMARK(BM_word_export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_walk_and_model)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_package_xml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_package_xml_and_zip)->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
// Three runs are enough for a yardstick that starts a whole program each time.
BENCHMARK(BM_pandoc_docx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_shunn_manuscript_export)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
