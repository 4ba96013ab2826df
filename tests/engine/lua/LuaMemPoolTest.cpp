// The Lua state's memory: size classes and moves of the pool set, chunk order and reuse, the
// threshold rule, the collection switch, the safe points and the memory limits.
#include "lua/src/lmemPool.h"

#include "YMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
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

// The pool set against a plain model of its rules, over a random mix of allocations, frees and
// resizes spread over several chunks per class: chunks in creation order, the first with a free
// block serving, each chunk's freed blocks back last in, first out, and every address found in
// the chunk that holds it.
class PlainPools {
  struct Chunk {
    uintptr_t          base;
    size_t             bytes;
    std::vector<void*> free;
  };

public:
  explicit PlainPools(const size_t* sizes) : m_sizes(sizes) {}

  // The block the rules give for a new block of the class; null when a new chunk must serve.
  void* Next(uint32_t pool) {
    for (Chunk& chunk : m_chunks[pool])
      if (!chunk.free.empty())
        return chunk.free.back();
    return nullptr;
  }
  void Take(uint32_t pool, void* block) {
    for (Chunk& chunk : m_chunks[pool])
      if (!chunk.free.empty()) {
        ASSERT_EQ(chunk.free.back(), block);
        chunk.free.pop_back();
        return;
      }
    FAIL() << "no chunk had a free block";
  }
  void AddChunk(uint32_t pool, const LUAPOOLCHUNK* made) {
    Chunk chunk{reinterpret_cast<uintptr_t>(made->base), made->bytes, {}};
    for (size_t i = made->bytes / m_sizes[pool]; i-- > 0;)
      chunk.free.push_back(made->base + i * m_sizes[pool]);
    m_chunks[pool].push_back(std::move(chunk));
  }
  // The pool and chunk holding the address, -1 for none.
  int Holder(const void* block, Chunk** found = nullptr) {
    uintptr_t p = reinterpret_cast<uintptr_t>(block);
    for (uint32_t pool = 0; pool < LUAPOOL_CLASSES; ++pool)
      for (Chunk& chunk : m_chunks[pool])
        if (p >= chunk.base && p < chunk.base + chunk.bytes) {
          if (found)
            *found = &chunk;
          return (int)pool;
        }
    return -1;
  }
  void Free(void* block) {
    Chunk* chunk = nullptr;
    if (Holder(block, &chunk) >= 0)
      chunk->free.push_back(block);
  }

private:
  const size_t*      m_sizes;
  std::vector<Chunk> m_chunks[LUAPOOL_CLASSES];
};

TEST_P(PoolSetTest, HandsOutExactlyTheBlocksOfThePlainRules) {
  const size_t*   sizes = GetParam();
  PlainPools      plain(sizes);
  std::mt19937    rng(11);
  auto            classOf = [&](size_t size) {
    for (uint32_t i = 0; i < LUAPOOL_CLASSES; ++i)
      if (size <= sizes[i])
        return (int)i;
    return -1;
  };
  // A new block of the size, checked against the model; chunks the pool makes join the model.
  auto allocate = [&](size_t size) -> void* {
    int   pool     = classOf(size);
    void* expected = pool >= 0 ? plain.Next((uint32_t)pool) : nullptr;
    void* block    = m_set.Realloc(nullptr, 0, size);
    if (pool < 0) {
      EXPECT_EQ(m_set.PoolOf(block), -1);
      return block;
    }
    if (!expected) {
      CLuaMemPool& own = m_set.Pool((uint32_t)pool);
      plain.AddChunk((uint32_t)pool, own.Chunk(own.ChunkCount() - 1));
      expected = plain.Next((uint32_t)pool);
    }
    EXPECT_EQ(block, expected) << size << " bytes";
    plain.Take((uint32_t)pool, block);
    return block;
  };
  std::vector<std::pair<void*, size_t>> live;
  auto randomSize = [&]() -> size_t {
    uint32_t kind = rng() % 10;
    if (kind < 5)
      return 1 + rng() % sizes[0];
    if (kind < 7)
      return sizes[0] + 1 + rng() % (sizes[1] - sizes[0]);
    if (kind < 9)
      return sizes[1] + 1 + rng() % (160 - sizes[1]);
    return 161 + rng() % 200;
  };
  for (int op = 0; op < 80000; ++op) {
    uint32_t roll = rng() % 100;
    size_t   size = randomSize();
    if (live.size() < 30000 && (roll < 55 || live.empty())) {
      live.push_back({allocate(size), size});
      continue;
    }
    size_t at            = rng() % 2 ? live.size() - 1 - rng() % std::min<size_t>(live.size(), 32) : rng() % live.size();
    auto [block, oldSize] = live[at];
    ASSERT_EQ(m_set.PoolOf(block), plain.Holder(block));
    ASSERT_EQ(m_set.PoolOf(static_cast<uint8_t*>(block) + oldSize - 1), plain.Holder(block)) << "last byte";
    if (roll < 85) {
      m_set.Realloc(block, oldSize, 0);
      plain.Free(block);
      live[at] = live.back();
      live.pop_back();
      continue;
    }
    // A resize: inside its class it stays, else it moves up and its old block is freed.
    int   pool     = plain.Holder(block);
    bool  moves    = pool >= 0 && size > sizes[pool];
    int   target   = moves ? classOf(size) : -1;
    void* expected = moves && target >= 0 ? plain.Next((uint32_t)target) : nullptr;
    void* moved    = m_set.Realloc(block, oldSize, size);
    if (!moves) {
      if (pool >= 0) {
        EXPECT_EQ(moved, block);
      }
      live[at] = {moved, size};
      continue;
    }
    if (target >= 0) {
      if (!expected) {
        CLuaMemPool& own = m_set.Pool((uint32_t)target);
        plain.AddChunk((uint32_t)target, own.Chunk(own.ChunkCount() - 1));
        expected = plain.Next((uint32_t)target);
      }
      EXPECT_EQ(moved, expected);
      plain.Take((uint32_t)target, moved);
    }
    plain.Free(block);
    live[at] = {moved, size};
  }
  for (uint32_t i = 0; i < LUAPOOL_CLASSES; ++i)
    EXPECT_GE(m_set.Pool(i).ChunkCount(), i == 0 ? 2u : 1u) << "the mix spans chunks";
  for (auto [block, size] : live)
    m_set.Realloc(block, size, 0);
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

// A safe point's collection frees exactly the objects Lua's full collection frees: two states
// run the same steps, one collected at safe points, the other by lua_gc, and keep the same weak
// entries and survivors after every collection, and the same byte counts while Lua has none of its
// own buffers to shrink. A full collection halves Lua's concatenation buffer and a sparse string
// table twice, a safe point once (as each of Lua's own cycles does): the last rows show the
// difference stays that.
TEST(LuaMemCollection, FreesWhatAFullCollectionFrees) {
  struct Step {
    const char* code;
    bool        sameBytes;
  } steps[] = {
    {"", true},   // nothing to free
    {"live = {} for i = 1, 3000 do live[i] = {i, 'k' .. i} end", true},
    {"for i = 1, 3000, 2 do live[i] = nil end", true},
    {"weak = setmetatable({}, {__mode = 'k'}) for i = 2, 3000, 2 do weak[live[i]] = i end"
     " for i = 1, 500 do weak[{}] = i end", true},
    {"for i = 2, 1000, 2 do live[i] = nil end", true},
    {"local a, b = {}, {} a.b, b.a = b, a cycle = a", true},   // a cycle, kept and then dropped
    {"cycle = nil", true},
    {"live = nil", true},
    {"s = string.rep('ab', 5000) s = nil", false},   // the buffer: 10000 bytes, shrunk by halves
    {"for i = 1, 20000 do local s = 'tmp' .. i end", false},   // the string table, likewise
    {"weak = nil", false},
  };
  auto open = [](lua_State* L) {
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, luaopen_string);
    lua_call(L, 0, 0);
  };
  auto survivors = [](lua_State* L) {
    const char* count = "local n = 0 for _ in pairs(weak or {}) do n = n + 1 end"
                        " local m = 0 for _ in pairs(live or {}) do m = m + 1 end return n, m";
    EXPECT_EQ(luaL_dostring(L, count), 0);
    std::pair<int, int> both{(int)lua_tointeger(L, -2), (int)lua_tointeger(L, -1)};
    lua_pop(L, 2);
    return both;
  };
  lua_State*   safe = LuaMemNewState(nullptr);
  lua_State*   full = LuaMemNewState(nullptr);
  LUAMEMSTATE* ms   = LuaMemGetState(safe);
  LUAMEMSTATE* mf   = LuaMemGetState(full);
  open(safe);
  open(full);
  lua_setcollectallowed(full, 0);
  ASSERT_EQ(ms->bytes, mf->bytes);
  size_t slack = 0;   // what the full collections have shrunk further
  for (const Step& step : steps) {
    lua_setgcthreshold(safe, (size_t)-1);   // no collection inside the step
    ASSERT_EQ(luaL_dostring(safe, step.code), 0) << step.code;
    ASSERT_EQ(luaL_dostring(full, step.code), 0) << step.code;
    uint32_t before = ms->collections;
    lua_setgcthreshold(safe, 0);
    lua_gc(full, LUA_GCCOLLECT, 0);
    lua_gc(full, LUA_GCSTOP, 0);
    EXPECT_EQ(ms->collections, before + 1) << step.code;
    EXPECT_EQ(survivors(safe), survivors(full)) << step.code;
    if (step.sameBytes) {
      EXPECT_EQ(ms->bytes, mf->bytes) << step.code;
    } else {
      EXPECT_GE(ms->bytes, mf->bytes) << step.code;
      slack = std::max(slack, ms->bytes - mf->bytes);
    }
  }
  EXPECT_LE(slack, 2500 + 65536u) << "a quarter of the buffer, half of a 128 KB string table";
  // The step multiplier is given back, and the collector stays stopped: garbage waits for the
  // next safe point.
  EXPECT_EQ(lua_gc(safe, LUA_GCSETSTEPMUL, 200), lua_gc(full, LUA_GCSETSTEPMUL, 200));
  lua_setgcthreshold(safe, (size_t)-1);
  size_t bytes = ms->bytes;
  ASSERT_EQ(luaL_dostring(safe, "for i = 1, 20000 do local t = {i} end"), 0);
  EXPECT_GT(ms->bytes, bytes + 20000 * 32);
  LuaMemCloseState(safe);
  LuaMemCloseState(full);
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
