/*
 * Spreads one indexed job over a fixed set of threads and the calling thread. The job lives in
 * fields guarded by one mutex: run fills them in, raises the generation and wakes the workers, and
 * then every participant draws index ranges in take_items until none are left. The caller waits
 * until no range is still being worked on. There is room for a single job, so calls of run must
 * not overlap.
 */
#include "text_layout/engine/layout_workers.h"

#include <pthread.h>

#include <algorithm>
#include <string>

namespace tessary::text_layout {

namespace {
// Items are handed out a few at a time: paragraphs are small, and taking
// the lock for each one would cost more than it shares.
constexpr std::size_t ITEMS_PER_TAKE = 8;
}  // namespace

LayoutWorkers::LayoutWorkers(std::size_t count) {
  count = std::max<std::size_t>(count, 1);
  threads_.reserve(count);
  for (std::size_t number = 0; number < count; ++number) {
    threads_.emplace_back([this, number] { work(number); });
  }
}

LayoutWorkers::~LayoutWorkers() {
  {
    // Set under the lock, so that a worker between testing its condition and going to sleep cannot
    // miss the wake-up.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void LayoutWorkers::take_items(LayoutTools& tools) {
  std::unique_lock lock(mutex_);
  while (task_ != nullptr && next_ < count_) {
    const std::size_t first = next_;
    // With 20 items the ranges are 0 to 7, 8 to 15 and 16 to 19.
    const std::size_t end = std::min(count_, first + ITEMS_PER_TAKE);
    next_ = end;
    // Counted before the lock is released: run cannot return, and the caller's task cannot go
    // away, while a range is in progress.
    ++busy_;
    const auto* task = task_;
    lock.unlock();
    for (std::size_t index = first; index < end; ++index) (*task)(index, tools);
    lock.lock();
    --busy_;
  }
  if (busy_ == 0 && next_ >= count_) done_.notify_all();
}

void LayoutWorkers::work(std::size_t number) {
  const std::string name = "tessary-layout-" + std::to_string(number);
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  FontFaces fonts;
  LayoutTools tools;
  tools.fonts = &fonts;
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The generation keeps a worker that has finished its share from spinning on the same job
      // while the caller still waits for the others. One that wakes after the job has ended finds
      // no task and sleeps on.
      wake_.wait(lock, [&] { return stopping_ || (task_ != nullptr && generation_ != seen); });
      if (stopping_) return;
      seen = generation_;
    }
    take_items(tools);
  }
}

void LayoutWorkers::run(std::size_t count, FontFaces& caller_fonts,
                        const std::function<void(std::size_t, LayoutTools&)>& task) {
  if (count == 0) return;
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    busy_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  LayoutTools tools;
  tools.fonts = &caller_fonts;
  take_items(tools);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return busy_ == 0 && next_ >= count_; });
  task_ = nullptr;
}

}  // namespace tessary::text_layout
