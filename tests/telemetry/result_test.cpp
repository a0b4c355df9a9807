// SPDX-License-Identifier: MIT
#include "ibt/result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace {

using ibt::Error;
using ibt::Failure;
using ibt::Result;

struct Base {
  virtual ~Base() = default;
  virtual int id() const { return 1; }
};
struct Derived : Base {
  int id() const override { return 2; }
};

TEST(Result, HoldsAValueOrTheErrorThatEndedTheStep) {
  const Result<std::string> text = std::string("lap 3");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "lap 3");
  EXPECT_EQ(text->size(), 5u);

  const Result<std::string> failed = Failure(ibt::invalid_data("bad"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, Error::Kind::InvalidData);
  EXPECT_EQ(failed.error().message, "bad");

  // Anything the value can be made of: a narrower integer, a derived object owned by pointer.
  const Result<std::int64_t> wide = std::int32_t{-7};
  EXPECT_EQ(*wide, -7);
  Result<std::unique_ptr<Base>> owned = std::make_unique<Derived>();
  ASSERT_TRUE(owned);
  const std::unique_ptr<Base> taken = std::move(owned).value();
  EXPECT_EQ(taken->id(), 2);

  const Result<void> done;
  EXPECT_TRUE(done);
  const Result<void> not_done = Failure(ibt::write_zero());
  ASSERT_FALSE(not_done);
  EXPECT_EQ(not_done.error().kind, Error::Kind::WriteZero);
}

/// Counts its calls; fails from the given call on.
struct Step {
  int calls = 0;
  int fails_at = 0;
  Result<int> operator()() {
    ++calls;
    if (calls >= fails_at) return Failure(ibt::os_error(ibt::ErrorCategory::PosixErrno, 28));
    return calls;
  }
};

Result<int> two_steps(Step& step) {
  IBT_TRY(step());
  IBT_TRY(step());
  return 10;
}

// IBT_TRY evaluates its step once and passes a failure up unchanged, ending the function there.
TEST(Result, TryPassesTheFirstErrorUpUnchanged) {
  Step succeeds{0, 3};
  const Result<int> all = two_steps(succeeds);
  EXPECT_EQ(succeeds.calls, 2);
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, 10);

  Step fails{0, 1};
  const Result<int> first = two_steps(fails);
  EXPECT_EQ(fails.calls, 1);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().kind, Error::Kind::Os);
  EXPECT_EQ(first.error().category, ibt::ErrorCategory::PosixErrno);
  EXPECT_EQ(first.error().code, 28);
}

}  // namespace
