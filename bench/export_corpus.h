#pragma once
// What the export benchmarks share: the corpus's Markdown and its parse,
// made once per process; the corpus as a manuscript on disk, cut at its
// chapter headings into documents in a scratch folder; and the loop that
// reads that manuscript and exports it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "document/types.h"
#include "export/commands.h"
#include "manuscript/manuscript.h"
#include "markdown/from_markdown.h"
#include "scratch_folder.h"

namespace tessary::bench {

inline const std::string& corpus_markdown() {
  static const std::string markdown = corpus::generate_novel();
  return markdown;
}

inline const document::ParsedDocument& corpus_document() {
  static const document::ParsedDocument document = markdown::from_markdown(corpus_markdown());
  return document;
}

// The corpus cut at its chapter headings into the 40 documents of a
// manuscript, removed with its folder.
class CorpusManuscript {
 public:
  CorpusManuscript() {
    manuscript::ensure_manuscript(folder_.path());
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
      std::ofstream(folder_.path() / name, std::ios::binary) << markdown.substr(cuts[i], cuts[i + 1] - cuts[i]);
    }
  }

  // The document an export of the whole manuscript starts from.
  std::filesystem::path first_document() const { return folder_.path() / "chapter-01.md"; }

 private:
  ScratchFolder folder_;
};

// The corpus's Markdown as a file in `folder`, for the programs measured
// beside ours.
inline std::filesystem::path write_corpus_markdown(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "corpus.md";
  std::ofstream(file, std::ios::binary) << corpus_markdown();
  return file;
}

// Each iteration reads the manuscript's documents as an export does and hands
// them to `export_loaded`; the number of documents read becomes a counter.
template <typename ExportLoaded>
void export_each_iteration(benchmark::State& state, const CorpusManuscript& chapters, ExportLoaded export_loaded) {
  const std::filesystem::path open_document = chapters.first_document();
  std::size_t documents = 0;
  for (auto _ : state) {
    auto loaded = exporting::load_export_documents(open_document);
    if (!loaded) {
      state.SkipWithError("the manuscript did not load");
      break;
    }
    documents = loaded->documents.size();
    export_loaded(*loaded);
  }
  state.counters["documents"] = static_cast<double>(documents);
}

}  // namespace tessary::bench
