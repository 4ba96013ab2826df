// The Lua state's memory: size classes and moves of the pool set, chunk order and reuse, the
// threshold rule, the collection switch, the safe points and the memory limits.
#include "lua/src/lmemPool.h"

#include "YMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const size_t PART_SIZES[LUAPOOL_CLASSES] = {36, 72, 160};

// Both pool sets: the reference sizes and the ones the state uses.
class PoolSetTest : public testing::TestWithParam<const size_t*> {
protected:
  PoolSetTest() : m_set(GetParam()) {}
  size_t Small() const { return GetParam()[0]; }
  CLuaMemPoolSet m_set;
};

TEST_P(PoolSetTest, SizeClassBoundaries) {
  const size_t* sizes = GetParam();
  struct Row {
    size_t size;
    int    pool;
  } rows[] = {
    {1, 0}, {sizes[0], 0}, {sizes[0] + 1, 1}, {sizes[1], 1}, {sizes[1] + 1, 2}, {160, 2}, {161, -1}, {4096, -1},
  };
  for (const Row& row : rows) {
    void* block = m_set.Realloc(nullptr, 0, row.size);
    EXPECT_EQ(m_set.PoolOf(block), row.pool) << row.size << " bytes";
    m_set.Realloc(block, row.size, 0);
  }
}

TEST_P(PoolSetTest, GrowingMovesUpAClassWithTheOldBlockCopied) {
  struct Row {
    size_t size;
    int    pool;
  } rows[] = {{50, 1}, {100, 2}, {200, -1}};
  for (const Row& row : rows) {
    uint8_t* block = static_cast<uint8_t*>(m_set.Realloc(nullptr, 0, Small()));
    for (size_t i = 0; i < Small(); ++i)
      block[i] = (uint8_t)(i + 1);
    uint8_t* moved = static_cast<uint8_t*>(m_set.Realloc(block, Small(), row.size));
    EXPECT_NE(moved, block);
    EXPECT_EQ(m_set.PoolOf(moved), row.pool) << row.size;
    for (size_t i = 0; i < Small(); ++i)
      ASSERT_EQ(moved[i], (uint8_t)(i + 1)) << "byte " << i << " of a move to " << row.size;
    m_set.Realloc(moved, row.size, 0);
  }
}

TEST_P(PoolSetTest, AClassNeverShrinksAndUtilityBlocksStayOut) {
  void* big = m_set.Realloc(nullptr, 0, 160);
  EXPECT_EQ(m_set.Realloc(big, 160, 10), big);
  EXPECT_EQ(m_set.PoolOf(big), 2);
  m_set.Realloc(big, 10, 0);

  uint64_t allocs, frees, allocsAfter, freesAfter;
  void*    utility = m_set.Realloc(nullptr, 0, 300);
  void*    shrunk  = m_set.Realloc(utility, 300, 20);
  EXPECT_EQ(m_set.PoolOf(shrunk), -1);
  EXPECT_GE(YMemGetSize(shrunk, __FILE__, __LINE__), 20);
  YMemGetCallCounts(&allocs, &frees);
  m_set.Realloc(shrunk, 20, 0);
  YMemGetCallCounts(&allocsAfter, &freesAfter);
  EXPECT_EQ(freesAfter, frees + 1) << "freed through the utility allocator";
}

TEST_P(PoolSetTest, FreshChunksGoInAddressOrderAndFreedBlocksComeBackLastInFirstOut) {
  uint8_t* a = static_cast<uint8_t*>(m_set.Realloc(nullptr, 0, 8));
  uint8_t* b = static_cast<uint8_t*>(m_set.Realloc(nullptr, 0, 8));
  uint8_t* c = static_cast<uint8_t*>(m_set.Realloc(nullptr, 0, 8));
  EXPECT_EQ(b, a + Small());
  EXPECT_EQ(c, b + Small());
  m_set.Realloc(a, 8, 0);
  m_set.Realloc(c, 8, 0);
  EXPECT_EQ(m_set.Realloc(nullptr, 0, 8), c);
  EXPECT_EQ(m_set.Realloc(nullptr, 0, 8), a);
}

TEST_P(PoolSetTest, ChunksAreFilledInCreationOrder) {
  CLuaMemPool& pool = m_set.Pool(0);
  EXPECT_EQ(pool.BlocksPerChunk(), LUAPOOL_CHUNKSPAN / Small());
  std::vector<void*> blocks;
  for (size_t i = 0; i <= pool.BlocksPerChunk(); ++i)
    blocks.push_back(m_set.Realloc(nullptr, 0, 8));
  ASSERT_EQ(pool.ChunkCount(), 2u);
  EXPECT_EQ(pool.FreeBlocks(), pool.BlocksPerChunk() - 1);
  void* inFirst = blocks[5];
  m_set.Realloc(inFirst, 8, 0);
  EXPECT_EQ(m_set.Realloc(nullptr, 0, 8), inFirst) << "the first chunk with a free block serves";
  for (void* block : blocks)
    m_set.Realloc(block, 8, 0);
  EXPECT_EQ(pool.ChunkCount(), 2u) << "chunks are kept";
  EXPECT_EQ(pool.FreeBlocks(), 2 * pool.BlocksPerChunk());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PoolSetTest, testing::Values(PART_SIZES, LUAPOOL_SIZES),
                         [](const testing::TestParamInfo<const size_t*>& info) {
                           return "Small" + std::to_string(info.param[0]);
                         });

TEST(LuaMemThreshold, FollowsTheFullestPoolWithAQuarterAsFloor) {
  struct Row {
    size_t bytes, previous, free36, free72, free160, expected;
  } rows[] = {
    {1000000, 1200000, 100 * 36, 10000 * 72, 5000 * 160, 1250000},   // headroom 3,600 < a quarter
    {1000000, 900000, 8000 * 36, 8000 * 72, 8000 * 160, 1288000},    // ran late: the pools decide
    {1000000, 2000000, 0, 8000 * 72, 8000 * 160, 1250000},           // a pool without chunks
  };
  for (const Row& row : rows) {
    const size_t freeBytes[LUAPOOL_CLASSES] = {row.free36, row.free72, row.free160};
    EXPECT_EQ(LuaMemPoolNextThreshold(row.bytes, row.previous, freeBytes), row.expected) << row.previous;
  }
}

// ---- a live state ------------------------------------------------------------------------------
class LuaMemState : public testing::Test {
protected:
  LuaMemState() : L(LuaMemNewState(nullptr)), m(LuaMemGetState(L)) {}
  ~LuaMemState() override { LuaMemCloseState(L); }

  int Run(const char* code) {
    if (luaL_loadstring(L, code))
      return -1;
    return lua_pcall(L, 0, 0, 0);
  }

  lua_State*   L;
  LUAMEMSTATE* m;
};

TEST_F(LuaMemState, StartsWithFourTimesItsBytesAndLuasCollectorStopped) {
  ASSERT_TRUE(m);
  EXPECT_GT(m->bytes, 0u);
  EXPECT_EQ(m->threshold, 4 * m->bytes);
  EXPECT_EQ(m->bytes, 1024 * (size_t)lua_gc(L, LUA_GCCOUNT, 0) + (size_t)lua_gc(L, LUA_GCCOUNTB, 0));
  EXPECT_EQ(m->collectAllowed, 1);
}

TEST_F(LuaMemState, WithCollectionOffNothingIsCollectedUntilItIsAskedFor) {
  lua_setcollectallowed(L, 0);
  size_t threshold = m->threshold;
  ASSERT_EQ(Run("for i = 1, 20000 do local t = {i, i + 1} end"), 0);
  LuaMemSafePoint(L);
  EXPECT_GT(m->bytes, 10 * threshold);
  EXPECT_EQ(m->collections, 0u);

  lua_setgcthreshold(L, 0);
  EXPECT_EQ(m->collections, 0u) << "still switched off";
  lua_setcollectallowed(L, 1);
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(m->collections, 1u);
  EXPECT_LT(m->bytes, threshold);
  EXPECT_GE(m->threshold, m->bytes + m->bytes / 4);
}

TEST_F(LuaMemState, TheCountHookCollectsWhileAScriptRuns) {
  ASSERT_EQ(Run("for i = 1, 200000 do local t = {i, i + 1} end"), 0);
  EXPECT_GT(m->collections, 0u);
  EXPECT_LT(m->bytes, 4 * 1024 * 1024u) << "garbage was collected on the way";
}

TEST_F(LuaMemState, OversizedRequestsFailAsScriptErrors) {
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 0);
  m->maxBlock = 64 * 1024;
  EXPECT_EQ(Run("local s = string.rep('x', 100000)"), LUA_ERRMEM);
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  lua_pop(L, 1);
  EXPECT_EQ(Run("local s = string.rep('x', 1000)"), 0);

  m->maxBlock = LUAMEM_MAXBLOCK;
  m->maxState = m->bytes + 64 * 1024;
  EXPECT_EQ(Run("local t = {} for i = 1, 100000 do t[i] = i end"), LUA_ERRMEM);
  lua_pop(L, 1);
}

TEST(LuaMemPoolRealloc, WithoutAStateUsesTheUtilityAllocator) {
  void* block = LuaMemPoolRealloc(nullptr, nullptr, 24);
  ASSERT_TRUE(block);
  EXPECT_GE(YMemGetSize(block, __FILE__, __LINE__), 24);
  block = LuaMemPoolRealloc(nullptr, block, 400);
  EXPECT_GE(YMemGetSize(block, __FILE__, __LINE__), 400);
  EXPECT_EQ(LuaMemPoolRealloc(nullptr, block, 0), nullptr);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
namespace {

// The sanitizer build poisons free pool blocks and the unused tail of used ones.
TEST(LuaMemPoolPoison, StrayAccessesInsideAPoolAreReported) {
  CLuaMemPoolSet set(LUAPOOL_SIZES);
  volatile uint8_t* used = static_cast<uint8_t*>(set.Realloc(nullptr, 0, 20));
  used[19]               = 1;
  EXPECT_DEATH(used[20] = 1, "use-after-poison");
  set.Realloc(const_cast<uint8_t*>(used), 20, 0);
  EXPECT_DEATH(used[8] = 1, "use-after-poison");
}

}  // namespace
#endif
