// The interface's script functions against the cheapest registered C function:
// - UnitHealth("target") called 100,000 times from Lua against a function that reads one string
//   argument and returns a number, called as often from the same loop.
#include "BenchUnits.h"

#include "FrameScript/FrameScript.h"
#include "Services/Texture.h"
#include "gx/Test/CGxDeviceTest.h"
#include "Ui/CGGameUI.h"
#include "Ui/UnitScript.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// ---- UnitHealth ---------------------------------------------------------------------------------------
constexpr uint64_t BENCH_PLAYER = 0x0000000100000001ull;
constexpr uint64_t BENCH_TARGET = 0xF130000300000001ull;
constexpr int      CALLS        = 100000;

int BaseNumberOfText(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  lua_pushnumber(L, text ? (double)(unsigned char)text[0] : 0.0);
  return 1;
}

// The interface's state with the player and a creature targeted; the loop compiled once.
int UnitWorldLoop(const char* function) {
  static bool s_started = false;
  if (!s_started) {
    new CGxTestDeviceScope;   // the player's display needs a device; kept for the run
    BenchStartUnitWorld("UiScriptBench");
    TextureInitialize();
    testpeer::ObjUpdateBuilder b;
    b.Create(BENCH_PLAYER, ID_PLAYER,
             testpeer::ObjUpdateBuilder::CreateFields(BENCH_PLAYER, ID_PLAYER,
                                                      {{UNIT_FIELD_HEALTH, 100}, {UNIT_FIELD_MAXHEALTH, 100}}),
             1);
    testpeer::Bytes body = b.Body();
    CDataStore      msg;
    msg.SetBorrowed(body.data(), (uint32_t)body.size());
    if (!ClntObjMgrHandleUpdateObject(1, &msg))
      abort();
    BenchCreateReadyUnits(1, BENCH_TARGET);
    FrameScript_Initialize();
    UnitScriptRegisterFunctions();
    FrameScript_RegisterFunction("BaseNumberOfText", BaseNumberOfText);
    CGGameUI::Target(BENCH_TARGET);
    std::atexit([] {
      FrameScript_Destroy();
      ClntObjMgrDestroyObject(BENCH_TARGET);
      ClntObjMgrDestroyObject(BENCH_PLAYER);
      ClntObjMgrShutdown();
    });
    s_started = true;
  }
  std::string text = std::string("local f = ") + function + "\nlocal n = 0\nfor i = 1, " + std::to_string(CALLS) +
                     " do n = n + f(\"target\") end\nreturn n";
  lua_State* L = FrameScript_GetContext();
  if (luaL_loadstring(L, text.c_str()))
    abort();
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void RunLoop(benchmark::State& state, const char* function, double expected) {
  int        loop = UnitWorldLoop(function);
  lua_State* L    = FrameScript_GetContext();
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 1, 0) || lua_tonumber(L, -1) != expected)
      abort();
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
  state.SetItemsProcessed(state.iterations() * CALLS);
}

void Ours_UnitHealth(benchmark::State& state) { RunLoop(state, "UnitHealth", 100.0 * CALLS); }
BENCHMARK(Ours_UnitHealth);

void Base_UnitHealth(benchmark::State& state) { RunLoop(state, "BaseNumberOfText", (double)'t' * CALLS); }
BENCHMARK(Base_UnitHealth);

}  // namespace
