// Writes the synthetic corpus to standard output: `tessary_make_corpus [seed]`.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus/corpus.h"

int main(int argc, char** argv) {
  tessary::corpus::CorpusOptions options;
  if (argc > 1) options.seed = std::strtoull(argv[1], nullptr, 10);
  std::string text = tessary::corpus::generate_novel(options);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
