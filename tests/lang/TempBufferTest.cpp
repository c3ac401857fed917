/*
 * Exercises TempBuffer on the arena held by Globals: how sizes are rounded, where buffers land, in
 * which order space comes back and when a request goes to the heap instead. A buffer released
 * below a live one gives nothing back until those above it are gone, so the order of the resets
 * matters in these tests.
 */
#include "lang/Globals.h"
#include "lang/TempBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using lang::Globals;
using lang::TempBuffer;

namespace {

// Every test starts with a fresh arena and leaves none behind.
class TempBufferTest : public ::testing::Test {
protected:
  void SetUp() override { Globals::init(); }
  void TearDown() override { Globals::destroy(); }
  Globals* g() { return Globals::get(); }
};

} // namespace

// Sizes round up to multiples of 16: 10, 20 and 30 become 16, 32 and 32, together 80.
TEST_F(TempBufferTest, RoundsAndReleasesInStackOrder) {
  EXPECT_EQ(65536, g()->size());
  auto a = std::make_unique<TempBuffer>(10);
  auto b = std::make_unique<TempBuffer>(20);
  auto c = std::make_unique<TempBuffer>(30);
  EXPECT_EQ(16, a->size());
  EXPECT_EQ(32, b->size());
  EXPECT_EQ(32, c->size());
  EXPECT_EQ(80, g()->used());
  EXPECT_EQ(3, g()->depth());
  EXPECT_EQ(static_cast<char*>(a->data()) + 16, b->data());
  EXPECT_EQ(static_cast<char*>(b->data()) + 32, c->data());
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(c->data()) % 16);

  // b lies below c, so nothing comes back yet. Releasing c then frees both and leaves the 16 bytes
  // of a.
  b.reset();
  EXPECT_EQ(80, g()->used());
  EXPECT_EQ(3, g()->depth());
  c.reset();
  EXPECT_EQ(16, g()->used());
  EXPECT_EQ(1, g()->depth());
  // The freed bytes are handed out again.
  {
    TempBuffer again(1);
    EXPECT_EQ(static_cast<char*>(a->data()) + 16, again.data());
  }
  a.reset();
  EXPECT_EQ(0, g()->used());
  EXPECT_EQ(0, g()->depth());
}

// Sizes of 0 and below take no bytes but still occupy an entry each.
TEST_F(TempBufferTest, ZeroAndNegativeSizes) {
  TempBuffer zero(0), negative(-100), sixteen(16);
  EXPECT_EQ(0, zero.size());
  EXPECT_EQ(0, negative.size());
  EXPECT_EQ(16, sixteen.size());
  EXPECT_EQ(16, g()->used());
  EXPECT_EQ(3, g()->depth());
}

TEST_F(TempBufferTest, WhatTheArenaCannotHoldComesFromTheHeap) {
  // The first buffer lies at the start of the arena, so its address serves as the base for the
  // range check below.
  char* arena;
  {
    TempBuffer first(16);
    arena = static_cast<char*>(first.data());
  }
  struct Case {
    int before;  // arena bytes taken first
    int request;
    bool inArena;
  } cases[] = {
      {0, 65536, true},   {0, 65537, false},    {65520, 16, true}, {65520, 17, false},
      {0, 1 << 24, false}, {65536, 0, true}, {65536, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.request));
    TempBuffer taken(c.before);
    TempBuffer t(c.request);
    // The end address counts as inside, because the empty buffer of case {65536, 0} sits exactly
    // there.
    bool inArena = t.data() >= arena && t.data() <= arena + Globals::ARENA_SIZE;
    EXPECT_EQ(c.inArena, inArena);
    // taken holds entry 0 even when it has no bytes, so a buffer in the arena gets index 1.
    EXPECT_EQ(c.inArena ? 1 : -1, t.index());
    EXPECT_GE(t.size(), c.request);
    std::memset(t.data(), 0x5A, t.size());  // the sanitizer build checks the bounds
    EXPECT_LE(g()->used(), Globals::ARENA_SIZE);
  }
  EXPECT_EQ(0, g()->used());
}

TEST_F(TempBufferTest, ThirtyThirdLiveBufferComesFromTheHeap) {
  std::vector<std::unique_ptr<TempBuffer>> live;
  for (int i = 0; i < Globals::MAX_BUFFERS; ++i)
    live.push_back(std::make_unique<TempBuffer>(16));
  EXPECT_EQ(32, g()->depth());
  EXPECT_EQ(32 * 16, g()->used());
  {
    // Only 512 of 65536 bytes are used here; it is the number of entries that has run out.
    TempBuffer extra(16);
    EXPECT_EQ(-1, extra.index());
    std::memset(extra.data(), 1, extra.size());
    EXPECT_EQ(32 * 16, g()->used());
  }
  // Released out of order: nothing comes back until the top goes.
  for (int i = 0; i < Globals::MAX_BUFFERS - 1; ++i)
    live[i].reset();
  EXPECT_EQ(32, g()->depth());
  live.back().reset();
  EXPECT_EQ(0, g()->depth());
  EXPECT_EQ(0, g()->used());
}

TEST_F(TempBufferTest, GlobalsLiveUntilDestroyed) {
  Globals* first = g();
  EXPECT_EQ(first, Globals::get());
  {
    TempBuffer t(100);
    EXPECT_EQ(112, first->used());
    Globals::destroy();
    // The buffer outlives its arena: its release touches nothing.
  }
  // After destroy(), get() sets up a new, empty arena, which TearDown then removes.
  Globals* second = Globals::get();
  EXPECT_EQ(0, second->used());
  EXPECT_EQ(0, second->depth());
}
