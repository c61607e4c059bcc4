#pragma once
// A small pool of threads that shape the paragraphs of a large layout (the
// whole novel at start-up, after a change of text size) in parallel. The
// workers are named, wait on a condition variable while idle and are joined
// when the pool is destroyed. The engine that owns the pool stays on its own
// thread; only shaping, which reads immutable fonts, runs on the workers.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "text_layout/engine/detail/shaping.h"
#include "text_layout/engine/font_faces.h"

namespace tessary::text_layout {

// What a thread needs to lay out paragraphs: a shaping buffer and faces for
// the metrics (FreeType faces belong to one thread each).
struct LayoutTools {
  detail::ShapingBuffer buffer;
  FontFaces* fonts = nullptr;
};

class LayoutWorkers {
 public:
  // Starts `count` workers (at least one).
  explicit LayoutWorkers(std::size_t count);
  ~LayoutWorkers();
  LayoutWorkers(const LayoutWorkers&) = delete;
  LayoutWorkers& operator=(const LayoutWorkers&) = delete;

  std::size_t size() const { return threads_.size(); }

  // Calls task(index, tools) for every index below `count`, spread over the
  // workers and the calling thread (which lends its own faces), each thread
  // with tools of its own; returns when all calls have returned.
  void run(std::size_t count, FontFaces& caller_fonts,
           const std::function<void(std::size_t, LayoutTools&)>& task);

 private:
  void work(std::size_t number);
  void take_items(LayoutTools& tools);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  // The job in progress, guarded by mutex_.
  const std::function<void(std::size_t, LayoutTools&)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t busy_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace tessary::text_layout
