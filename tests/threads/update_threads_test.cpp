// The update checks' slot under concurrent stores and takes, with a fetcher
// in memory so that no uninstrumented library runs on the threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/log_capture.h"
#include "update/fake_fetcher.h"
#include "update/pending.h"

namespace tessary::update {
namespace {

using testing::FakeFetcher;
using testing::fake_inputs;
using testing::manifest_json;

// The tests put update results into one slot shared by the whole program and take them out again:
// by a direct store, by a check on a thread the test joins, and by a spawned check. A fake
// fetcher's answer passes through the check into the slot, and a callback then wakes the loop. The
// slot outlives a single test, so the fixture empties it before and after.
class UpdateSlot : public ::testing::Test {
 protected:
  void SetUp() override { take_update_result(); }
  void TearDown() override { take_update_result(); }
};

TEST_F(UpdateSlot, TheLaterStoreWinsAndATakeEmptiesTheSlot) {
  store_update_result({UpToDate{}, true});
  store_update_result({Failed{}, true});
  EXPECT_EQ(take_update_result(), (UpdateCheckResult{Failed{}, true}));
  EXPECT_EQ(take_update_result(), std::nullopt);

  // Two checks storing while the UI thread takes: every take is whole, and
  // nothing is taken twice.
  constexpr int STORES = 2000;
  std::atomic<bool> done{false};
  std::vector<UpdateCheckResult> taken;
  std::thread ui([&] {
    // The loop can see `done` right after a last store it has not taken, so the slot is read once
    // more after the join.
    while (!done) {
      if (auto result = take_update_result()) taken.push_back(std::move(*result));
    }
  });
  std::vector<std::thread> checks;
  for (const std::string version : {"2.0.0", "3.0.0"}) {
    checks.emplace_back([version] {
      for (int i = 0; i < STORES; ++i) store_update_result({Available{version, "https://a.invalid/", "n"}, true});
    });
  }
  // `done` is set only when both storing threads have ended, so the taker does not stop while
  // stores still come. Once `ui` is joined, `taken` is used by this thread alone and needs no
  // lock.
  for (std::thread& check : checks) check.join();
  done = true;
  ui.join();
  if (auto last = take_update_result()) taken.push_back(std::move(*last));
  ASSERT_FALSE(taken.empty());
  // Two threads with 2000 stores each allow 4000 takes at most; a result replaced before it is
  // taken lowers the count.
  EXPECT_LE(taken.size(), 2u * STORES);
  for (const UpdateCheckResult& result : taken) {
    const auto* offer = std::get_if<Available>(&result.outcome);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->version == "2.0.0" || offer->version == "3.0.0");
    EXPECT_EQ(offer->notes_url, "n");
  }
}

TEST_F(UpdateSlot, OnlyOffersAndManualAnswersAreStoredAndEachWakesTheLoopOnce) {
  struct Case {
    std::expected<std::string, std::string> answer;
    bool manual;
    bool stored;
  };
  const Case cases[] = {
      {manifest_json("2.0.0"), false, true},
      {manifest_json("1.0.0"), false, false},
      {std::unexpected(std::string("no route")), false, false},
      {manifest_json("1.0.0"), true, true},
      {std::unexpected(std::string("no route")), true, true},
  };
  for (const Case& c : cases) {
    FakeFetcher fetcher(c.answer);
    std::atomic<int> wakes{0};
    std::thread check([&] { update_check_thread(c.manual, fake_inputs(fetcher), [&wakes] { ++wakes; }); });
    // The join comes before the take, so an empty slot means that nothing was stored, not that the
    // check is still running.
    check.join();
    EXPECT_EQ(take_update_result().has_value(), c.stored) << (c.manual ? "manual" : "automatic");
    EXPECT_EQ(wakes, c.stored ? 1 : 0);
  }
}

TEST_F(UpdateSlot, ASpawnedCheckStoresItsResultAndWakes) {
  FakeFetcher fetcher(manifest_json("2.0.0"));
  std::atomic<int> wakes{0};
  spawn_update_check(
      false, [&wakes] { ++wakes; }, [&fetcher] { return fake_inputs(fetcher); }, start_detached);
  // A detached thread cannot be joined, so this waits for the wake, for at most 500 pauses of 10
  // ms, or 5 seconds. The take that follows relies on the check storing before it wakes.
  for (int i = 0; i < 500 && wakes == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(wakes, 1);
  const auto result = take_update_result();
  ASSERT_TRUE(result);
  EXPECT_EQ(std::get<Available>(result->outcome).version, "2.0.0");
}

TEST_F(UpdateSlot, AThreadThatCannotStartIsLoggedAndTheProgramGoesOn) {
  tessary::testing::TargetLogCapture capture(LOG_TARGET);
  FakeFetcher fetcher(manifest_json("2.0.0"));
  spawn_update_check(
      true, [] {}, [&fetcher] { return fake_inputs(fetcher); },
      [](std::function<void()>) {
        // This is the exception `std::thread` throws when no thread can be started. The function
        // handed over is never called, so nothing is fetched.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      });
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].rfind("error failed to spawn update check thread: ", 0), 0u) << capture.lines()[0];
  EXPECT_EQ(fetcher.fetches, 0);
  EXPECT_EQ(take_update_result(), std::nullopt);
}

}  // namespace
}  // namespace tessary::update
