// The bounded library call: what a caller sees when the call returns, throws
// or hangs, and how a library stays stuck until its hung call returns.
#include "asio/BoundedCall.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asio/Diagnostics.h"

using namespace std::chrono_literals;
using ::testing::HasSubstr;

TEST(BoundedCall, ACallThatReturnsInTimeRunsOnceAndReportsSuccess) {
  TBoundedLibrary library("Test");
  int runs = 0;
  std::thread::id where;
  EXPECT_TRUE(library.Call("counting", 10s, [&] {
    ++runs;
    where = std::this_thread::get_id();
  }));
  EXPECT_EQ(runs, 1);
  EXPECT_NE(where, std::this_thread::get_id()) << "on a thread of its own";
  EXPECT_FALSE(library.Stuck());
  EXPECT_THROW(library.Call("throwing", 10s, [] { throw std::runtime_error("no device"); }),
               std::runtime_error);
  EXPECT_FALSE(library.Stuck());
}

TEST(BoundedCall, AHungCallIsGivenUpOnAndTheLibraryStaysStuckUntilItReturns) {
  TBoundedLibrary library("Test");
  const int64_t abandoned = AbandonedLibraryCalls();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> cleanedUp;
  std::future<void> cleaned = cleanedUp.get_future();
  ClearDiagnostics();

  // Returns only when the test releases it: given up on after 20 ms.
  EXPECT_FALSE(library.Call(
      "waiting", 20ms, [released] { released.wait(); }, [&cleanedUp] { cleanedUp.set_value(); }));
  EXPECT_TRUE(library.Stuck());
  EXPECT_EQ(AbandonedLibraryCalls(), abandoned + 1);
  ASSERT_FALSE(RecentDiagnostics().empty());
  EXPECT_EQ(RecentDiagnostics().back().Where, "Test: waiting");
  EXPECT_THAT(RecentDiagnostics().back().What, HasSubstr("did not answer within 0.02 s"));

  // Later calls are not tried while it hangs.
  bool ran = false;
  EXPECT_FALSE(library.Call("another", 10s, [&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_THAT(RecentDiagnostics().back().What, HasSubstr("has not returned"));
  EXPECT_EQ(AbandonedLibraryCalls(), abandoned + 1) << "not tried is not given up on";

  // Once it returns, what it acquired is released and the library works.
  release.set_value();
  ASSERT_EQ(cleaned.wait_for(10s), std::future_status::ready);
  for (int i = 0; i < 1000 && library.Stuck(); ++i)
    std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(library.Stuck());
  EXPECT_TRUE(library.Call("again", 10s, [&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST(BoundedCall, IfGivenUpDoesNotRunForACallThatReturnedInTime) {
  TBoundedLibrary library("Test");
  std::atomic<int> cleanups{0};
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(library.Call(
        "quick", 10s, [] {}, [&] { ++cleanups; }));
  EXPECT_EQ(cleanups.load(), 0);
}
