// Items against plain containers, same run:
// - CountItems4Bags: CGBag::CountItems(-1) over a full inventory (19 worn, 16 packed, four
//   16-slot bags) against a loop over the same GUID arrays with std::unordered_map lookups.
// - IconCachedHits: ItemGetInventoryIcon of 64 cached display ids against
//   std::unordered_map<uint32_t, std::string>::find.
#include "BenchTemp.h"
#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/CGContainer_C.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrClientInt.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Services/SysMessage.h"
#include "Object/ObjectClient/Unit_C.h"
#include "YFile2.h"
#include "world/ObjUpdateBuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using testpeer::Fields;
using testpeer::ObjUpdateBuilder;

constexpr uint64_t PLAYER    = 0x07;
// Item and bag GUIDs count up from here, the first being 0x4000000000000001, so none can meet
// PLAYER.
constexpr uint64_t ITEM_BASE = 0x4000000000000000ull;
constexpr uint32_t BAGS      = 4;
constexpr uint32_t BAG_SLOTS = 16;
constexpr uint32_t ICONS     = 64;

// Null until StartObjects has built the world; it doubles as the flag that the work is done.
CGBag* s_inventory;

// A GUID takes two 32-bit fields, low word first: 0x4000000000000001 is stored as 1, then
// 0x40000000. This is why slot indices are doubled wherever fields are addressed.
void SetGUID(Fields& f, uint32_t field, uint64_t guid) {
  f[field]     = (uint32_t)guid;
  f[field + 1] = (uint32_t)(guid >> 32);
}

void Apply(const ObjUpdateBuilder& b) {
  testpeer::Bytes body = b.Body();
  CDataStore      msg;
  // The message borrows the bytes of `body`, which is declared first and so is destroyed after it.
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  ClntObjMgrHandleUpdateObject(1, &msg);
}

// Builds the objects once for all the benchmarks here; later calls return at once.
void StartObjects() {
  if (s_inventory)
    return;
  ClientObjectsStartShared();
  NetClient* net = new NetClient;
  net->Initialize();
  ClientObjectsBind(net);

  uint64_t         next = ITEM_BASE;
  Fields           player = {{PLAYER_FIELD_NUM_INV_SLOTS, 39}};
  ObjUpdateBuilder items;
  // Queues the creation of one item and returns its GUID, which the caller must put into a slot
  // for the item to be found by a walk of the inventory.
  auto item = [&](uint32_t stack) {
    uint64_t guid = ++next;
    items.Create(guid, ID_ITEM, ObjUpdateBuilder::CreateFields(guid, ID_ITEM, {{ITEM_FIELD_STACK_COUNT, stack}}));
    return guid;
  };
  for (uint32_t slot = 0; slot < 39; ++slot) {
    // Slots 19 to 22 hold the bags and the other 35 a stack of 3 each. With 4 x 16 stacks of 2
    // that is 105 + 128 = 233, and the bags' own counts of 1 bring the walk in
    // Base_CountItems4Bags to 237.
    if (slot >= 19 && slot <= 22) {
      uint64_t bag = ++next;
      Fields   f   = {{CONTAINER_FIELD_NUM_SLOTS, BAG_SLOTS}, {ITEM_FIELD_STACK_COUNT, 1}};
      for (uint32_t i = 0; i < BAG_SLOTS; ++i)
        SetGUID(f, CONTAINER_FIELD_SLOT_1 + i * 2, item(2));
      items.Create(bag, ID_CONTAINER, ObjUpdateBuilder::CreateFields(bag, ID_CONTAINER, f));
      SetGUID(player, PLAYER_FIELD_INV_SLOT_1 + slot * 2, bag);
      continue;
    }
    SetGUID(player, PLAYER_FIELD_INV_SLOT_1 + slot * 2, item(3));
  }
  ObjUpdateBuilder p;
  p.Create(PLAYER, ID_PLAYER, ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, player), 1);
  Apply(p);
  Apply(items);
  // The player must have been applied by now, as the pointer looked up here is used without a
  // test.
  s_inventory = ClntObjMgrGetObjectPtr(PLAYER)->GetBag();
}

void Ours_CountItems4Bags(benchmark::State& state) {
  StartObjects();
  for (auto _ : state)
    benchmark::DoNotOptimize(s_inventory->CountItems(-1, 0));
}
BENCHMARK(Ours_CountItems4Bags);

// The same walk over the same GUID words with the objects found through a standard hash map.
void Base_CountItems4Bags(benchmark::State& state) {
  StartObjects();
  std::unordered_map<uint64_t, uint32_t*> fields;
  // The map keeps pointers to the objects' own field arrays, not copies, so it holds only while
  // these objects live.
  for (C_OBJECTHASH* e = ClntObjMgrGetCurrent()->m_active.Head(); e; e = ClntObjMgrGetCurrent()->m_active.Next(e))
    fields[e->GUID()] = e->m_fields;
  const uint32_t* player = fields[PLAYER];
  // Reverses SetGUID. The high word is widened before the shift, since shifting a 32-bit value by
  // 32 is undefined.
  auto guidAt = [](const uint32_t* words) { return (uint64_t)words[1] << 32 | words[0]; };
  for (auto _ : state) {
    uint32_t total = 0;
    for (uint32_t slot = 0; slot < player[PLAYER_FIELD_NUM_INV_SLOTS] && slot < 39; ++slot) {
      auto it = fields.find(guidAt(&player[PLAYER_FIELD_INV_SLOT_1 + slot * 2]));
      // A GUID with no object behind it, as in an empty slot, counts for nothing.
      if (it == fields.end())
        continue;
      const uint32_t* f = it->second;
      total += f[ITEM_FIELD_STACK_COUNT];
      // Only containers go on to the loop below, which reads container fields.
      if (f[OBJECT_FIELD_TYPE] != TYPEMASK_CONTAINER)
        continue;
      // The count comes from the object's fields, so it is also capped at CONTAINER_SLOTS.
      for (uint32_t i = 0; i < f[CONTAINER_FIELD_NUM_SLOTS] && i < CONTAINER_SLOTS; ++i) {
        auto inner = fields.find(guidAt(&f[CONTAINER_FIELD_SLOT_1 + i * 2]));
        if (inner != fields.end())
          total += inner->second[ITEM_FIELD_STACK_COUNT];
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(Base_CountItems4Bags);

void StartIcons() {
  static bool started = false;
  if (started)
    return;
  started = true;
  StartObjects();
  std::string dir = BenchTempDir("itembench");
  std::filesystem::create_directories(dir + "/DBFilesClient");
  DbcWriter w(*DbcFindLayout("ItemDisplayInfo.dbc"));
  for (uint32_t id = 1; id <= ICONS; ++id)
    w.AddRow().Int("ID", (int32_t)id).String("InventoryIcon", "INV_Icon_" + std::to_string(id));
  std::string error;
  w.Write(dir + "/DBFilesClient/ItemDisplayInfo.dbc", &error);
  // The table is written first, then the base path is set and rescanned, and only then can Load
  // find it under DBFilesClient.
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_itemDisplayInfoDB.Load();
  // Asks for each icon once, so that the timed loops meet only ids already looked up.
  for (uint32_t id = 1; id <= ICONS; ++id)
    ItemGetInventoryIcon(id);
}

// One iteration is 64 lookups, here and in the baseline, so the reported time is for the whole
// set.
void Ours_IconCachedHits(benchmark::State& state) {
  StartIcons();
  for (auto _ : state)
    for (uint32_t id = 1; id <= ICONS; ++id)
      benchmark::DoNotOptimize(ItemGetInventoryIcon(id));
}
BENCHMARK(Ours_IconCachedHits);

void Base_IconCachedHits(benchmark::State& state) {
  StartIcons();
  std::unordered_map<uint32_t, std::string> icons;
  for (uint32_t id = 1; id <= ICONS; ++id)
    icons[id] = "INV_Icon_" + std::to_string(id);
  for (auto _ : state)
    for (uint32_t id = 1; id <= ICONS; ++id)
      benchmark::DoNotOptimize(icons.find(id)->second.c_str());
}
BENCHMARK(Base_IconCachedHits);

}  // namespace
