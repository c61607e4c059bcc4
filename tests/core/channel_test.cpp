// The channel on one thread: order, the three ways of receiving, what a
// vanished receiver does to sends, and when the receiver sees the end.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/channel.h"

namespace tessary {
namespace {

using namespace std::chrono_literals;

TEST(ChannelTest, ValuesArriveInTheOrderTheyWereSentFromEverySender) {
  auto [sender, receiver] = make_channel<std::string>();
  // A copy feeds the same queue, so the order is that of the send calls, whichever sender made
  // them.
  Sender<std::string> second = sender;
  EXPECT_TRUE(sender.send("one"));
  EXPECT_TRUE(second.send("two"));
  EXPECT_TRUE(sender.send("three"));
  EXPECT_EQ(receiver.try_recv().value(), "one");
  EXPECT_EQ(receiver.recv().value(), "two");
  EXPECT_EQ(receiver.recv_until(std::chrono::steady_clock::now() + 1s).value(), "three");
  // With senders still alive, an empty queue is Empty or Timeout, not Disconnected.
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Empty);
  EXPECT_EQ(receiver.recv_until(std::chrono::steady_clock::now() + 5ms).error(), RecvError::Timeout);
}

TEST(ChannelTest, TheReceiverSeesTheEndOnlyAfterWhatTheLastSenderSent) {
  auto [sender, receiver] = make_channel<int>();
  Sender<int> copy = sender;
  sender.send(1);
  // Gives up one of two senders; the channel stays open through `copy`.
  sender.reset();
  EXPECT_EQ(receiver.try_recv().value(), 1);
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Empty) << "a copy still lives";
  copy.send(2);
  { Sender<int> gone = std::move(copy); }
  // The last sender is already gone, yet its value is still delivered before the end is reported.
  EXPECT_EQ(receiver.recv().value(), 2);
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Disconnected);
  EXPECT_EQ(receiver.recv().error(), RecvError::Disconnected) << "recv must not block with no sender left";
  // Expects Disconnected rather than Timeout, although the deadline is far off.
  EXPECT_EQ(receiver.recv_until(std::chrono::steady_clock::now() + 10s).error(), RecvError::Disconnected);
}

TEST(ChannelTest, SendsFailAndAreDroppedOnceTheReceiverIsGone) {
  auto [sender, receiver] = make_channel<std::shared_ptr<int>>();
  auto queued = std::make_shared<int>(1);
  auto later = std::make_shared<int>(2);
  EXPECT_TRUE(sender.connected());
  sender.send(queued);
  receiver.close();
  // While queued the pointer had a second owner in the channel; a count of 1 shows that closing
  // released it.
  EXPECT_EQ(queued.use_count(), 1) << "what was queued went with the receiver";
  EXPECT_FALSE(sender.connected());
  EXPECT_FALSE(sender.send(later));
  EXPECT_EQ(later.use_count(), 1) << "a refused value is not kept";

  // A sender made without a channel refuses values like one whose receiver is gone.
  Sender<int> nowhere;
  EXPECT_FALSE(nowhere.send(3));
}

TEST(ChannelTest, AssignedAndMovedSendersCountOnce) {
  auto [sender, receiver] = make_channel<int>();
  auto [other, other_receiver] = make_channel<int>();
  Sender<int> copy;
  copy = sender;
  copy = copy;  // NOLINT: self-assignment keeps the count
  // Moving must hand over the count, not add to it: the first channel now has two senders,
  // `sender` and `moved`.
  Sender<int> moved(std::move(copy));
  sender.reset();
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Empty);
  // `moved` was the first channel's last sender after the reset, so assigning over it must end
  // that channel while joining the second.
  moved = other;  // leaves the first channel
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Disconnected);
  EXPECT_TRUE(moved.send(7));
  EXPECT_EQ(other_receiver.try_recv().value(), 7);
}

}  // namespace
}  // namespace tessary
