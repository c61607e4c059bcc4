#pragma once
// Where the session history is kept between runs. The rhythm state reads it
// once when it is created and writes it after each change; the file-backed
// store is in history_file.h, tests use one in memory.

#include "neuro/history.h"

namespace tessary::neuro {

class HistoryStore {
 public:
  virtual ~HistoryStore() = default;
  // The stored history, or the empty history when there is none or it cannot
  // be read.
  virtual SessionHistory load() = 0;
  // Keeps the history; failures are the store's own business.
  virtual void save(const SessionHistory& history) = 0;
};

}  // namespace tessary::neuro
