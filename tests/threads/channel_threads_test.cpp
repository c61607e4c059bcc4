// The channel across threads: four senders and one receiver lose nothing and
// keep each sender's order; a receiver waiting without a deadline wakes when
// the last sender goes; senders racing a receiver that leaves never block
// and never crash.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/channel.h"

namespace tessary {
namespace {

struct Message {
  int sender = 0;
  int sequence = 0;
};

TEST(ChannelThreadsTest, ManySendersOneReceiverLoseNothingAndKeepEachSendersOrder) {
  constexpr int SENDERS = 4;
  constexpr int EACH = 5000;
  auto [sender, receiver] = make_channel<Message>();
  std::vector<std::thread> threads;
  for (int s = 0; s < SENDERS; ++s) {
    threads.emplace_back([s, copy = sender] {
      for (int i = 0; i < EACH; ++i) ASSERT_TRUE(copy.send({s, i}));
    });
  }
  sender.reset();

  std::array<int, SENDERS> next{};
  int received = 0;
  // Ends when the last sender thread has finished and its copy is gone.
  while (auto message = receiver.recv()) {
    ASSERT_EQ(message->sequence, next[static_cast<std::size_t>(message->sender)]);
    ++next[static_cast<std::size_t>(message->sender)];
    ++received;
  }
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Disconnected);
  EXPECT_EQ(received, SENDERS * EACH);
  for (std::thread& thread : threads) thread.join();
}

TEST(ChannelThreadsTest, AReceiverWaitingWithADeadlineWakesWhenTheLastSenderGoes) {
  auto [sender, receiver] = make_channel<int>();
  std::thread waiter([&receiver] {
    // Far beyond the test's own timeout: only the disconnection wakes it.
    auto result = receiver.recv_until(std::chrono::steady_clock::now() + std::chrono::hours(1));
    EXPECT_EQ(result.error(), RecvError::Disconnected);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sender.reset();
  waiter.join();
}

TEST(ChannelThreadsTest, SendersRacingAReceiverThatLeavesNeverBlock) {
  auto [sender, receiver] = make_channel<std::vector<int>>();
  std::vector<std::thread> threads;
  for (int s = 0; s < 3; ++s) {
    threads.emplace_back([copy = sender] {
      for (int i = 0; i < 2000; ++i) {
        (void)copy.send(std::vector<int>(16, i));
      }
    });
  }
  for (int i = 0; i < 100; ++i) (void)receiver.try_recv();
  receiver.close();
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(sender.send({}));
}

}  // namespace
}  // namespace tessary
