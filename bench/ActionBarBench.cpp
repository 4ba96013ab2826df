// The action bar's usable test as the interface scripts run it on every power change, same run:
// - IsUsableAction: one Lua loop over the 120 slots of a full bar (spells with power costs, one
//   in eight with a reagent, and packed items by entry with their records cached), answered
//   through the client's own hooks by a real active player, against the same loop calling a
//   registered function that reads one number and returns it.
#include "BenchTables.h"
#include "BenchTemp.h"

#include "Base/CDataStore.h"
#include "Client/ClientContext.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "DbcWrite.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGContainer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/GameUIHooks.h"
#include "YFile2.h"
#include "world/ObjUpdateBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using testpeer::Fields;
using testpeer::ObjUpdateBuilder;

constexpr uint64_t PLAYER     = 0x07;
constexpr uint64_t ITEM_BASE  = 0x4000000000000000ull;
constexpr uint32_t ITEMS      = 16;     // packed, one entry each
constexpr uint32_t ITEM_ENTRY = 5000;
constexpr int32_t  SPELLS     = 104;    // the other slots
constexpr uint32_t PACK_SLOT  = 23;

void SetGUID(Fields& f, uint32_t field, uint64_t guid) {
  f[field]     = (uint32_t)guid;
  f[field + 1] = (uint32_t)(guid >> 32);
}

void Apply(const ObjUpdateBuilder& b) {
  testpeer::Bytes body = b.Body();
  CDataStore      msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  if (!ClntObjMgrHandleUpdateObject(1, &msg))
    abort();
}

void WriteSpells(const std::string& dir) {
  DbcWriter spells(*DbcFindLayout("Spell.dbc"));
  for (int32_t id = 1; id <= SPELLS; ++id)
    spells.AddRow().Int("ID", id).Int("PowerType", 0).Int("ManaCost", id % 40).Int("SpellIconID", 1)
        .Int("Reagent", 0, id % 8 ? 0 : (int32_t)ITEM_ENTRY).Int("ReagentCount", 0, 1);
  BenchWriteTable("Spell.dbc", dir + "/DBFilesClient/", spells);
}

// A player with 50 mana and 16 packed items, a bar of 104 spells and 16 items, the script state
// with the action bar's functions and the baseline; each loop compiled once.
void Start() {
  static bool s_started = false;
  if (s_started)
    return;
  s_started       = true;
  std::string dir = BenchTempDir("ActionBarBench");
  if (system(("mkdir -p " + dir + "/DBFilesClient").c_str()) != 0)
    abort();
  WriteSpells(dir);
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_spellDB.Load();

  ClientObjectsStartShared();
  NetClient* net = new NetClient;
  net->Initialize();
  ClientObjectsBind(net);
  Fields           player = {{PLAYER_FIELD_NUM_INV_SLOTS, 39}, {UNIT_FIELD_HEALTH + 1, 50}, {UNIT_FIELD_HEALTH, 100}};
  ObjUpdateBuilder items;
  for (uint32_t i = 0; i < ITEMS; ++i) {
    uint64_t guid = ITEM_BASE + i + 1;
    items.Create(guid, ID_ITEM,
                 ObjUpdateBuilder::CreateFields(guid, ID_ITEM, {{OBJECT_FIELD_ENTRY, ITEM_ENTRY + i}, {ITEM_FIELD_STACK_COUNT, 2}}));
    SetGUID(player, PLAYER_FIELD_INV_SLOT_1 + (PACK_SLOT + i) * 2, guid);
  }
  ObjUpdateBuilder p;
  p.Create(PLAYER, ID_PLAYER, ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, player), 1);
  Apply(p);
  Apply(items);
  // The items' records as the cache holds them in play: each with a use-spell.
  for (uint32_t i = 0; i < ITEMS; ++i) {
    ItemStats_C record = {};
    record.m_spellId[0] = (int32_t)(i + 1);
    g_itemStatsCache.StoreRecord(record, (int32_t)(ITEM_ENTRY + i));
  }

  GAMEUIHOOKS game = {};
  game.Send        = [](CDataStore*) {};
  GameUISetHooks(&game);
  ClientInstallSpellButtonHooks();
  FrameScript_Initialize();
  CGActionBarFrame::RegisterScriptFunctions();
  FrameScript_RegisterFunction("BaseReadNumber", [](lua_State* L) {
    lua_pushnumber(L, lua_tonumber(L, 1));
    return 1;
  });
  for (uint32_t slot = 0; slot < NUM_ACTION_BUTTONS; ++slot)
    CGActionBarFrame::InitSlot(slot, slot % 8 == 7 ? (uint32_t)-(int32_t)(ITEM_ENTRY + slot / 8) : slot - slot / 8 + 1);
}

int Loop(const char* function) {
  Start();
  std::string text = std::string("local f = ") + function +
                     "\nlocal n = 0\nfor slot = 1, 120 do if f(slot) then n = n + 1 end end\nreturn n";
  lua_State* L = FrameScript_GetContext();
  if (luaL_loadstring(L, text.c_str()))
    abort();
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void Run(benchmark::State& state, const char* function) {
  int        loop = Loop(function);
  lua_State* L    = FrameScript_GetContext();
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 1, 0))
      abort();
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
  state.SetItemsProcessed(state.iterations() * NUM_ACTION_BUTTONS);
}

void Ours_IsUsableAction(benchmark::State& state) { Run(state, "IsUsableAction"); }
BENCHMARK(Ours_IsUsableAction);

void Base_IsUsableAction(benchmark::State& state) { Run(state, "BaseReadNumber"); }
BENCHMARK(Base_IsUsableAction);

}  // namespace
