// The script runtime against plain Lua 5.1 and the C library:
// - the pool set against malloc/free on a Lua-shaped mix of block sizes, 1 MB and 64 MB resident;
// - a script workload on the host's state against a luaL_newstate() state;
// - string.format against 5.1's own on ten common formats;
// - the pattern functions (find, match, gsub, gmatch) against 5.1's own on interface-like texts;
// - an event delivered to 100 listeners against 100 bare lua_pcalls of their handlers;
// - compiling through the pre-pass against luaL_loadbuffer alone.
#include "FrameScript/FrameScript_Object.h"
#include "lua/src/lcompat50.h"
#include "lua/src/lmemPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- pool set against malloc -------------------------------------------------------------------
struct MixOp {
  uint32_t slot;   // block to free and allocate again
  // The size of the new block. The size of the block being freed comes from the caller's own
  // table, since earlier ops may have changed it.
  uint32_t size;
};

// One fixed load that both allocators replay. Each op's slot is an index into sizes, so the two
// vectors belong together.
struct Mix {
  std::vector<uint32_t> sizes;   // the resident blocks' sizes
  std::vector<MixOp>    ops;
};

// Rolls 0 to 69 give 16 to 48 bytes, 70 to 94 give 49 to 80, and 95 to 99 give 81 to 160. The
// remainder of 33 runs from 0 to 32, so the first range ends at exactly 48.
uint32_t LuaShapedSize(std::mt19937& rng) {
  uint32_t roll = rng() % 100;
  if (roll < 70)
    return 16 + rng() % 33;    // up to 48
  if (roll < 95)
    return 49 + rng() % 32;    // up to 80
  return 81 + rng() % 80;      // up to 160
}

// Fills to the resident size, then frees and allocates again: half the ops take the newest
// block (last in, first out), half a random one.
const Mix& MixFor(size_t residentBytes) {
  // Built once per size, so both benchmarks replay the same blocks and ops. The returned reference
  // points into this vector and may dangle once a call with a new size grows it; each benchmark
  // fetches it once and finishes with it before the next one runs.
  static std::vector<std::pair<size_t, Mix>> s_mixes;
  for (auto& [bytes, mix] : s_mixes)
    if (bytes == residentBytes)
      return mix;
  // A fixed seed makes the sizes and slots the same from run to run.
  std::mt19937 rng(7);
  Mix          mix;
  // Stops at the first block that reaches the target, so the total can pass it by up to 159 bytes.
  for (size_t total = 0; total < residentBytes;) {
    mix.sizes.push_back(LuaShapedSize(rng));
    total += mix.sizes.back();
  }
  uint32_t count = (uint32_t)mix.sizes.size();
  for (uint32_t i = 0; i < 20000; ++i) {
    // Even ops walk down the 64 highest slots and start over: op 0 takes count - 1, op 126 takes
    // count - 64, op 128 takes count - 1 again. The unsigned subtraction needs count to be at
    // least 64; 1 MB of blocks of at most 160 bytes gives over 6,500.
    uint32_t slot = (i & 1) ? rng() % count : count - 1 - (i / 2) % 64;
    mix.ops.push_back({slot, LuaShapedSize(rng)});
  }
  s_mixes.emplace_back(residentBytes, std::move(mix));
  return s_mixes.back().second;
}

void Ours_PoolMix(benchmark::State& state) {
  // The benchmark argument is in megabytes; the shift by 20 turns it into bytes.
  const Mix&  mix = MixFor((size_t)state.range(0) << 20);
  LUAMEMSTATE m{};
  m.pools    = new CLuaMemPoolSet(LUAPOOL_SIZES);
  m.maxBlock = LUAMEM_MAXBLOCK;
  // The largest size_t value, which no total of this mix can exceed.
  m.maxState = (size_t)-1;
  std::vector<void*>    blocks(mix.sizes.size());
  // A private copy, because freeing needs each block's current size and the ops change it, while
  // the mix is shared and must stay as built. It carries over from one timed pass to the next.
  std::vector<uint32_t> sizes = mix.sizes;
  for (size_t i = 0; i < blocks.size(); ++i)
    blocks[i] = luaM_realloc(&m, nullptr, 0, sizes[i]);
  for (auto _ : state) {
    for (const MixOp& op : mix.ops) {
      // A new size of 0 frees the block, and the old size passed must be the one it was allocated
      // with. That is why the table is updated right after each allocation.
      luaM_realloc(&m, blocks[op.slot], sizes[op.slot], 0);
      blocks[op.slot] = luaM_realloc(&m, nullptr, 0, op.size);
      sizes[op.slot]  = op.size;
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  // Every block goes back, at its latest size, before the pool set it came from is deleted.
  for (size_t i = 0; i < blocks.size(); ++i)
    luaM_realloc(&m, blocks[i], sizes[i], 0);
  delete m.pools;
  // One item is a free and an allocation together, counted the same way in the baseline.
  state.SetItemsProcessed(state.iterations() * (int64_t)mix.ops.size());
}

void Base_PoolMix(benchmark::State& state) {
  const Mix&         mix = MixFor((size_t)state.range(0) << 20);
  std::vector<void*> blocks(mix.sizes.size());
  for (size_t i = 0; i < blocks.size(); ++i)
    blocks[i] = malloc(mix.sizes[i]);
  for (auto _ : state) {
    for (const MixOp& op : mix.ops) {
      free(blocks[op.slot]);
      blocks[op.slot] = malloc(op.size);
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  for (void* block : blocks)
    free(block);
  state.SetItemsProcessed(state.iterations() * (int64_t)mix.ops.size());
}

// ---- a script workload ---------------------------------------------------------------------------
const char* const WORKLOAD =
  "local t = {}\n"
  "for i = 1, 2000 do t[i] = {id = i, name = 'item' .. i, value = i * 0.5} end\n"
  "local total, names = 0, {}\n"
  "for k, v in next, t do total = total + v.value names[k] = string.gsub(v.name, 'item', 'it') end\n"
  "local s = ''\n"
  "for i = 1, 200 do s = s .. names[i] .. ',' end\n"
  "local count = 0\n"
  "for w in string.gfind(s, '[^,]+') do count = count + 1 end\n"
  "result = total + count + string.len(s)\n";

// Compiles the chunk once, outside the timing, then runs it on each pass. A run leaves result at
// 1,001,792: 1,000,500 from the values, 200 words, and 1,092 characters in s. The state needs the
// base and string libraries open.
void RunWorkload(benchmark::State& state, lua_State* L, bool prepass) {
  int status = prepass ? luaQ_LoadBuffer(L, WORKLOAD, strlen(WORKLOAD), "workload")
                       : luaL_loadbuffer(L, WORKLOAD, strlen(WORKLOAD), "workload");
  if (status) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  // Takes the compiled chunk off the stack and keeps it in the registry. lua_pcall consumes the
  // function it calls, so each pass has to fetch it again.
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (lua_pcall(L, 0, 0, 0)) {
      state.SkipWithError(lua_tostring(L, -1));
      // SkipWithError does not leave the loop by itself.
      break;
    }
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void Ours_ScriptWorkload(benchmark::State& state) {
  FrameScript_Initialize();
  FrameScript_CollectGarbage(1);   // as in the game once its interface is loaded
  RunWorkload(state, FrameScript_GetContext(), true);
  FrameScript_Destroy();
}

void Base_ScriptWorkload(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  // luaL_newstate opens no libraries. In 5.1 the open functions must be called through Lua, not
  // directly from C, hence the push and call for each.
  for (lua_CFunction open : {luaopen_base, luaopen_string, luaopen_table, luaopen_math}) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  RunWorkload(state, L, false);
  lua_close(L);
}

// ---- string.format -------------------------------------------------------------------------------
void RunFormats(benchmark::State& state, lua_CFunction format) {
  // A fresh state with the string library alone, which is all that either wrapper looks up.
  lua_State* L = luaL_newstate();
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 0);
  struct Item {
    const char* format;
    int         kind;   // 0 number, 1 string, 2 two numbers
  } items[] = {
    {"%d", 0}, {"%5.2f", 0}, {"%s", 1}, {"%x", 0}, {"%.1f%%", 0},
    {"%s: %s", 1}, {"|cff%02x%02x", 2}, {"%3d", 0}, {"%g", 0}, {"Level %d %s", 2},
  };
  for (auto _ : state) {
    for (const Item& item : items) {
      lua_pushcfunction(L, format);
      lua_pushstring(L, item.format);
      // Arguments beyond those a format asks for are ignored, so one set serves several formats:
      // in 5.1, "%d" with 42.75 and 17 gives 42.
      if (item.kind == 1) {
        lua_pushstring(L, "Stormwind");
        lua_pushstring(L, "Harbor");
      } else {
        lua_pushnumber(L, 42.75);
        lua_pushnumber(L, 17);
        if (item.kind == 2)
          lua_pushstring(L, "Mage");
      }
      // The stack is empty before each item, so everything above the function is an argument: the
      // format and two strings make a top of 4 and 3 arguments. The pop below restores the empty
      // stack for the next item.
      lua_call(L, lua_gettop(L) - 1, 1);
      benchmark::DoNotOptimize(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
  }
  lua_close(L);
}

int Format51(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "string");
  lua_getfield(L, -1, "format");
  // Overwrites the string table with its format function, leaving the caller's arguments with the
  // function on top. The insert then moves it beneath them, where lua_call expects it.
  lua_replace(L, -2);
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int FormatOurs(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "string");   // the same lookup as the baseline
  lua_pop(L, 1);
  // Pushed directly, so the format entry of the string table is not what runs here.
  lua_pushcfunction(L, luaQ_str_format);
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

void Ours_StringFormat(benchmark::State& state) { RunFormats(state, FormatOurs); }
void Base_StringFormat(benchmark::State& state) { RunFormats(state, Format51); }

// ---- pattern functions ---------------------------------------------------------------------------
const char* const PATTERNS =
  "local line = '|cff1eff00|Hitem:6948:0:0:0|h[Hearthstone]|h|r x2, Linen Cloth (14), 3 silver'\n"
  "local n = 0\n"
  "for i = 1, 20 do\n"
  "  local _, _, id = string.find(line, '|Hitem:(%d+)')\n"
  "  local name = string.match(line, '%[(.-)%]')\n"
  "  local plain = string.find(line, 'silver', 1, true)\n"
  "  local stripped, count = string.gsub(line, '|c%x%x%x%x%x%x%x%x', '')\n"
  "  local words = string.gsub(line, '(%a+)', '<%1>')\n"
  "  for key, value in string.gmatch('a=1, bb=22, ccc=333', '(%w+)=(%w+)') do n = n + 1 end\n"
  "  n = n + count + string.len(words) + (plain or 0)\n"
  "end\n"
  "result = n\n";

void RunPatterns(benchmark::State& state, bool ours) {
  lua_State* L = luaL_newstate();
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 0);
  // The one difference between the two runs. Both compile with plain luaL_loadbuffer, so the
  // pre-pass plays no part in this comparison.
  if (ours)
    luaQ_OpenStrMatch(L);
  if (luaL_loadbuffer(L, PATTERNS, strlen(PATTERNS), "patterns")) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (lua_pcall(L, 0, 0, 0)) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
  }
  // Closing the state frees the registry and the chunk in it, so no luaL_unref is needed.
  lua_close(L);
}

void Ours_PatternFunctions(benchmark::State& state) { RunPatterns(state, true); }
void Base_PatternFunctions(benchmark::State& state) { RunPatterns(state, false); }

// ---- event delivery ------------------------------------------------------------------------------
class BenchObject : public FrameScript_Object {
public:
  // The name is a member set before the body runs, so it is ready when the object registers. The
  // destructor passes the same name while the member is still alive.
  explicit BenchObject(int i) : m_name("BenchFrame" + std::to_string(i)) { RegisterScriptObject(m_name.c_str()); }
  ~BenchObject() override { UnregisterScriptObject(m_name.c_str()); }
  const char* GetName() override { return m_name.c_str(); }
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }
  std::string m_name;
};

// All listeners raise the same global, so one round over 100 of them adds 100. The "or 0" covers
// the first call, when count is still nil.
const char* const HANDLER = "count = (count or 0) + 1";

struct Listeners {
  Listeners() {
    FrameScript_Initialize();
    const char* names[] = {"BENCH_EVENT"};
    // The table holds one name, so BENCH_EVENT has index 0, the number the benchmark signals.
    FrameScript_SetScriptEvents(names, 1);
    for (int i = 0; i < 100; ++i) {
      objects.push_back(new BenchObject(i));
      objects.back()->SetOnEventHandler(HANDLER);
      objects.back()->RegisterScriptEvent("BENCH_EVENT");
    }
  }
  ~Listeners() {
    // The objects are owned here and must go before the runtime, because their destructors
    // unregister from it.
    for (BenchObject* o : objects)
      delete o;
    FrameScript_ClearScriptEvents();
    FrameScript_Destroy();
  }
  std::vector<BenchObject*> objects;
};

void Ours_SignalEvent100(benchmark::State& state) {
  Listeners listeners;
  for (auto _ : state)
    FrameScript_SignalEventArgs(0, "%d%s", 7, "text");
}

void Base_SignalEvent100(benchmark::State& state) {
  Listeners  listeners;
  lua_State* L = FrameScript_GetContext();
  for (auto _ : state) {
    for (BenchObject* o : listeners.objects) {
      // m_onEvent is the registry reference of the handler, so this runs the same functions as a
      // delivery, without arguments or the runtime's event code.
      lua_rawgeti(L, LUA_REGISTRYINDEX, o->m_onEvent);
      lua_pcall(L, 0, 0, 0);
    }
  }
}

// ---- compiling -----------------------------------------------------------------------------------
const std::string& InterfaceSource() {
  static std::string s_source;
  // Built on the first call and never empty afterwards, so both compile benchmarks read the same
  // text.
  if (!s_source.empty())
    return s_source;
  // The number gives each function its own name and string constant: 7 makes Frame7_OnEvent, which
  // compares with "entry7".
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    s_source += "-- handler " + n + ": counts the entries of the list\n"
                "function Frame" + n + "_OnEvent(list)\n"
                "  local total = 0\n"
                "  for k, v in list do\n"
                "    if v.name == \"entry" + n + "\" then total = total + v.count end\n"
                "  end\n"
                "  local text = string.format(\"%d items [%s]\", total, [[a long text]])\n"
                "  for i = 1, table.getn(list) do total = total - i end\n"
                "  return text, total\n"
                "end\n";
  }
  return s_source;
}

void Ours_Compile(benchmark::State& state) {
  // No libraries are opened: the source is compiled and never run.
  lua_State*         L      = luaL_newstate();
  const std::string& source = InterfaceSource();
  for (auto _ : state) {
    if (luaQ_LoadBuffer(L, source.data(), source.size(), "interface"))
      state.SkipWithError(lua_tostring(L, -1));
    // A load leaves one value either way, the chunk or the error message, so one pop keeps the
    // stack level.
    lua_pop(L, 1);
  }
  lua_close(L);
}

void Base_Compile(benchmark::State& state) {
  lua_State*         L      = luaL_newstate();
  const std::string& source = InterfaceSource();
  for (auto _ : state) {
    if (luaL_loadbuffer(L, source.data(), source.size(), "interface"))
      state.SkipWithError(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_close(L);
}

}  // namespace

// Resident sizes in megabytes, the same pair for both allocators.
BENCHMARK(Ours_PoolMix)->Arg(1)->Arg(64);
BENCHMARK(Base_PoolMix)->Arg(1)->Arg(64);
BENCHMARK(Ours_ScriptWorkload);
BENCHMARK(Base_ScriptWorkload);
BENCHMARK(Ours_StringFormat);
BENCHMARK(Base_StringFormat);
BENCHMARK(Ours_PatternFunctions);
BENCHMARK(Base_PatternFunctions);
BENCHMARK(Ours_SignalEvent100);
BENCHMARK(Base_SignalEvent100);
BENCHMARK(Ours_Compile);
BENCHMARK(Base_Compile);
