#pragma once
// The synthetic corpus for benchmarks and large tests: a novel of about
// 150,000 words written as Markdown (chapters, scene breaks, emphasis, links,
// lists, quotes, a table and code blocks), the same bytes for the same seed.

#include <cstdint>
#include <string>

namespace tessary::corpus {

struct CorpusOptions {
  std::uint64_t seed = 20261217;
  std::size_t words = 150000;
  std::size_t chapters = 40;
};

std::string generate_novel(const CorpusOptions& options = {});

// A small document of about the given size in bytes, cut from the same kind of
// text at a paragraph boundary.
std::string generate_document_of_size(std::size_t bytes, std::uint64_t seed = 20261217);

}  // namespace tessary::corpus
