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

namespace tessary::text_layout {

class LayoutWorkers {
 public:
  // Starts `count` workers (at least one).
  explicit LayoutWorkers(std::size_t count);
  ~LayoutWorkers();
  LayoutWorkers(const LayoutWorkers&) = delete;
  LayoutWorkers& operator=(const LayoutWorkers&) = delete;

  std::size_t size() const { return threads_.size(); }

  // Calls task(index, buffer) for every index below `count`, spread over the
  // workers and the calling thread, each with a shaping buffer of its own;
  // returns when all calls have returned.
  void run(std::size_t count, const std::function<void(std::size_t, detail::ShapingBuffer&)>& task);

 private:
  void work(std::size_t number);
  void take_items(detail::ShapingBuffer& buffer);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  // The job in progress, guarded by mutex_.
  const std::function<void(std::size_t, detail::ShapingBuffer&)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t busy_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace tessary::text_layout
