#pragma once
// What the history benchmarks share: a scratch folder removed afterwards and
// the corpus cut at its chapters into the documents of a manuscript.

#include <cstdio>
#include <string>

#include "chronicle/git_history.h"
#include "corpus/corpus.h"
#include "scratch_folder.h"

namespace tessary::bench {

inline chronicle::SnapshotFiles corpus_chapters() {
  const std::string novel = corpus::generate_novel();
  chronicle::SnapshotFiles documents;
  std::size_t start = 0;
  int number = 0;
  for (;;) {
    const std::size_t next = novel.find("\n## ", novel.find("## ", start) + 1);
    const std::size_t end = next == std::string::npos ? novel.size() : next + 1;
    char name[32];
    std::snprintf(name, sizeof name, "chapter-%02d.md", ++number);
    documents[name] = novel.substr(start, end - start);
    if (next == std::string::npos) break;
    start = end;
  }
  return documents;
}

// The chapters, cut once per process.
inline const chronicle::SnapshotFiles& chapters() {
  static const chronicle::SnapshotFiles documents = corpus_chapters();
  return documents;
}

}  // namespace tessary::bench
