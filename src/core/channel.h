#pragma once
// A channel between threads: unbounded, any number of senders, one receiver.
//
// Sending never blocks: the value joins the queue, or, once the receiver is
// gone, it is dropped and send answers false. The receiver takes values in
// the order they were sent, without waiting (try_recv), until one arrives
// (recv) or until a deadline (recv_until). The channel is disconnected for
// the receiver once every sender is gone and the queue is empty: values sent
// before the last sender went are still delivered.
//
// Senders are copied to hand them to more threads; a default-constructed or
// moved-from sender belongs to no channel and its sends fail.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

namespace tessary {

enum class RecvError : unsigned char {
  Empty,         // try_recv: nothing queued yet
  Timeout,       // recv_until: the deadline passed with nothing queued
  Disconnected,  // every sender is gone and nothing is left
};

namespace channel_detail {

template <class T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Sender;
template <class T>
class Receiver;

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel();

template <class T>
class Sender {
 public:
  Sender() = default;
  Sender(const Sender& other) : shared_(other.shared_) { attach(); }
  Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      Sender copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      detach();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // Queues the value; false (and the value dropped) when the receiver is
  // gone or this sender belongs to no channel.
  bool send(T value) const {
    if (!shared_) return false;
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->receiver_alive) return false;
      shared_->queue.push_back(std::move(value));
    }
    shared_->ready.notify_one();
    return true;
  }

  // Whether a receiver may still take what is sent.
  bool connected() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    return shared_->receiver_alive;
  }

  // Leaves the channel now, as destroying this sender would.
  void reset() { detach(); }

  explicit operator bool() const { return shared_ != nullptr; }

 private:
  friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();
  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) { attach(); }

  void attach() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    ++shared_->senders;
  }
  void detach() {
    if (!shared_) return;
    bool last = false;
    {
      std::lock_guard lock(shared_->mutex);
      last = --shared_->senders == 0;
    }
    // A receiver waiting for values that can no longer come learns it now.
    if (last) shared_->ready.notify_all();
    shared_.reset();
  }

  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept : shared_(std::move(other.shared_)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  ~Receiver() { close(); }

  // The next value if one is queued.
  std::expected<T, RecvError> try_recv() {
    if (!shared_) return std::unexpected(RecvError::Disconnected);
    std::lock_guard lock(shared_->mutex);
    return take_locked();
  }

  // Waits until a value arrives or every sender is gone.
  std::expected<T, RecvError> recv() {
    if (!shared_) return std::unexpected(RecvError::Disconnected);
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait(lock, [&] { return !shared_->queue.empty() || shared_->senders == 0; });
    return take_locked();
  }

  // Waits until a value arrives, every sender is gone or `deadline` passes.
  template <class Clock, class Duration>
  std::expected<T, RecvError> recv_until(std::chrono::time_point<Clock, Duration> deadline) {
    if (!shared_) return std::unexpected(RecvError::Disconnected);
    std::unique_lock lock(shared_->mutex);
    const bool woken =
        shared_->ready.wait_until(lock, deadline, [&] { return !shared_->queue.empty() || shared_->senders == 0; });
    if (!woken) return std::unexpected(RecvError::Timeout);
    return take_locked();
  }

  // Leaves the channel now: later sends fail and what was queued is dropped.
  void close() {
    if (!shared_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->receiver_alive = false;
      dropped.swap(shared_->queue);
    }
    // The queued values are released outside the lock: their destructors
    // may be anything.
    shared_.reset();
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();
  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}

  std::expected<T, RecvError> take_locked() {
    if (shared_->queue.empty()) {
      return std::unexpected(shared_->senders == 0 ? RecvError::Disconnected : RecvError::Empty);
    }
    T value = std::move(shared_->queue.front());
    shared_->queue.pop_front();
    return value;
  }

  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto shared = std::make_shared<channel_detail::Shared<T>>();
  return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace tessary
