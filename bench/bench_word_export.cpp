// Word export of the 150,000-word corpus: the whole export (walk, model,
// XML, zip), the walk and model alone, the package writer alone on the
// finished model (its XML, and its XML with the zip at a few deflate
// levels), and a standard manuscript of the corpus cut at its chapters into
// 40 documents (read, parse, count words, walk, pack). Beside the export,
// pandoc on the same Markdown when Debian's pandoc is there.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "export/commands.h"
#include "export/docx/package.h"
#include "export/docx_writer.h"
#include "export/driver.h"
#include "export/shunn_fields.h"
#include "export/shunn_writer.h"
#include "manuscript/manuscript.h"
#include "markdown/from_markdown.h"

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

const exporting::docx::Document& corpus_model() {
  static const exporting::docx::Document model = [] {
    exporting::docx::Document captured;
    exporting::DocxWriter writer([&](const exporting::docx::Document& document) {
      captured = document;
      return std::expected<std::string, std::string>(std::string());
    });
    const document::ParsedDocument& document = corpus_document();
    (void)exporting::export_single_document(document.text, document, writer);
    return captured;
  }();
  return model;
}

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
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path input = folder / ("tessary-bench-corpus-" + std::to_string(::getpid()) + ".md");
  const std::filesystem::path output = folder / ("tessary-bench-corpus-" + std::to_string(::getpid()) + ".docx");
  std::ofstream(input, std::ios::binary) << corpus_markdown();
  const std::string command =
      "/usr/bin/pandoc -f markdown -t docx -o '" + output.string() + "' '" + input.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pandoc failed");
  }
  std::error_code ignored;
  state.counters["docx_MB"] = static_cast<double>(std::filesystem::file_size(output, ignored)) / 1e6;
  std::filesystem::remove(input);
  std::filesystem::remove(output);
}

void BM_shunn_manuscript_export(benchmark::State& state) {
  // The corpus cut at its chapter headings into 40 documents of a manuscript.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessary-bench-shunn-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  manuscript::ensure_manuscript(folder);
  const std::string& markdown = corpus_markdown();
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
  settings::Settings settings;
  settings.author_name = "Mary Ann Evans";
  settings.contact_email = "mae@example.org";
  const std::filesystem::path open_document = folder / "chapter-01.md";
  std::size_t documents = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    auto loaded = exporting::load_export_documents(open_document);
    if (!loaded) {
      state.SkipWithError("the manuscript did not load");
      break;
    }
    documents = loaded->documents.size();
    exporting::ShunnDocxWriter writer(exporting::shunn_fields(settings, loaded->manuscript.config.title,
                                                              loaded->manuscript.name,
                                                              exporting::total_word_count(loaded->documents)));
    exporting::ExportBytes bytes = exporting::export_documents(loaded->documents, writer);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  }
  state.counters["documents"] = static_cast<double>(documents);
  state.counters["docx_MB"] = static_cast<double>(size) / 1e6;
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_word_export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_walk_and_model)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_package_xml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_package_xml_and_zip)->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pandoc_docx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_shunn_manuscript_export)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
