// Players against the dressing calls they make, same run:
// - PlayerCrowd40: forty equipped players (head, chest, main hand) created in one update message,
//   construction and post-initialisation, against the same dressing calls (TexComponentCreate,
//   the CharCustomization calls, TexComponentAddItem, ComponentSetItemModels) in a plain loop on
//   the same loaded model.
#include "BenchTemp.h"
#include "BenchUnitFiles.h"
#include "Base/CDataStore.h"
#include "Base/Status.h"
#include "Common/ClientTables.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/TexComponent.h"
#include "Component/ComponentItemModels.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "DbcWrite.h"
#include "Model/Model.h"
#include "Model/ModelSections.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"
#include "world/ObjUpdateBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testpeer::Fields;
using testpeer::ObjUpdateBuilder;

// Both benchmarks share a single fixture, built on first use, which writes a small set of model
// and table files, loads them, stores three item records and encodes the update message once. The
// measured side feeds that message to the object manager in each iteration and destroys the
// objects again with the timer paused. The baseline makes its calls on a model handle that the
// fixture kept from the first player. The message, the item records, the display table and the
// teardown are tied together only by ids computed from the same constants and the item index 0 to
// 2, so they have to change together.
constexpr uint32_t PLAYERS     = 40;
constexpr uint64_t PLAYER_BASE = 0x0000000000100000ull;
// Items are numbered ITEM_BASE + p * 4 + s, four ids per player with three in use, so the last
// item of player 39 is ITEM_BASE + 158. DestroyAll repeats this formula.
constexpr uint64_t ITEM_BASE   = 0x4000000000100000ull;
// SLOTS and INVTYPES are parallel: index 2 means slot 15 and inventory type 13. The loops over
// them use a literal 3, so a new entry needs those bounds changed too.
constexpr uint32_t SLOTS[]     = {0, 4, 15};
constexpr uint32_t INVTYPES[]  = {1, 5, 13};

struct FIXTURE {
  CGxTestDeviceScope device;
  // The encoded message, which Create reads in place, so it must stay unchanged and alive as long
  // as crowds are created.
  testpeer::Bytes    crowd;
  HMODEL             model = nullptr;

  FIXTURE() {
    ClientObjectsStartShared();
    NetClient* net = new NetClient;
    net->Initialize();
    ClientObjectsBind(net);
    std::string dir = BenchTempDir("playerbench");
    // The model and tables are written before the base path is set and rescanned, and the tables
    // are loaded only after that, so the scan sees the finished files.
    std::filesystem::create_directories(dir + "/DBFilesClient");
    std::filesystem::create_directories(dir + "/Character/Human");
    BenchWriteUnitModel(dir + "/Character/Human/Male.mdx", {1, 6, 8});
    WriteTables(dir + "/DBFilesClient/");
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    // The unary plus turns each captureless lambda into a plain function pointer. Every lambda has
    // its own type, and the braced list needs one common type.
    for (auto load : {+[] { g_creatureModelDataDB.Load(); }, +[] { g_creatureDisplayInfoDB.Load(); },
                      +[] { g_creatureSoundDataDB.Load(); }, +[] { g_unitBloodLevelsDB.Load(); },
                      +[] { g_chrRacesDB.Load(); }, +[] { g_itemDisplayInfoDB.Load(); },
                      +[] { g_charTextureVariationsV2DB.Load(); }})
      load();
    ClientTablesInstall(ClientDBSharedTables());
    AsyncFileReadInitialize();
    TextureInitialize();
    ModelInitialize();
    CharCustomizationInitialize();
    // Record 100 + s is the entry that Crowd puts in the item's OBJECT_FIELD_ENTRY, and display id
    // 10 + s is a row that WriteTables wrote.
    for (uint32_t s = 0; s < 3; ++s) {
      ItemStats_C rec    = {};
      rec.m_class         = s == 2 ? 2 : 4;
      rec.m_displayId     = (int32_t)(10 + s);
      rec.m_inventoryType = (int32_t)INVTYPES[s];
      g_itemStatsCache.StoreRecord(rec, (int32_t)(100 + s));
    }
    crowd = Crowd();
    // One loaded model for the baseline: the first player's.
    Create();
    // Pumps the asynchronous loads until no model is waiting or pending and the file reader is
    // idle. The cap of 10000 rounds keeps a load that never finishes from hanging the program.
    for (int i = 0; i < 10000 && (ModelAsyncWaitingCount() || ModelAsyncPendingCount() || AsyncFileReadIsBusy()); ++i) {
      AsyncFileReadWaitAll();
      AsyncFileReadPoll(nullptr, nullptr);
    }
    CGObject_C* first = ClntObjMgrGetObjectPtr(PLAYER_BASE);
    if (!first || !first->m_model)
      abort();
    // The fixture takes a handle of its own, because DestroyAll on the next line removes the
    // player that supplied this one.
    model = static_cast<HMODEL>(HandleDuplicate(first->m_model));
    // Leaves no crowd behind, so the first timed Create makes new objects under these ids.
    DestroyAll();
    std::atexit([] { ClntObjMgrShutdown(); });
  }

  static testpeer::Bytes Crowd() {
    ObjUpdateBuilder b;
    for (uint32_t p = 0; p < PLAYERS; ++p) {
      uint64_t player = PLAYER_BASE + p;
      Fields   fields = {{UNIT_FIELD_DISPLAYID, 1}, {UNIT_FIELD_HEALTH, 100}, {UNIT_FIELD_MAXHEALTH, 100},
                        {UNIT_FIELD_BYTES_0, 1},   {PLAYER_FIELD_NUM_INV_SLOTS, 39}};
      // The items go into the message ahead of their player, so the ids in the player's slot
      // fields name objects already listed.
      for (uint32_t s = 0; s < 3; ++s) {
        uint64_t item = ITEM_BASE + p * 4 + s;
        b.Create(item, ID_ITEM,
                 ObjUpdateBuilder::CreateFields(item, ID_ITEM, {{OBJECT_FIELD_ENTRY, 100 + s},
                                                                {ITEM_FIELD_OWNER, (uint32_t)player},
                                                                {ITEM_FIELD_OWNER + 1, (uint32_t)(player >> 32)}}));
        // A slot holds a 64-bit id in two 32-bit fields, low half first, hence the factor 2: slot
        // 15 uses offsets 30 and 31.
        fields[PLAYER_FIELD_INV_SLOT_1 + SLOTS[s] * 2]     = (uint32_t)item;
        fields[PLAYER_FIELD_INV_SLOT_1 + SLOTS[s] * 2 + 1] = (uint32_t)(item >> 32);
      }
      b.Create(player, ID_PLAYER, ObjUpdateBuilder::CreateFields(player, ID_PLAYER, fields), 0);
    }
    return b.Body();
  }

  void Create() {
    CDataStore msg;
    msg.SetBorrowed(crowd.data(), (uint32_t)crowd.size());
    if (!ClntObjMgrHandleUpdateObject(1, &msg))
      abort();
  }

  // Has to name the same ids as Crowd, since the next Create reuses them.
  static void DestroyAll() {
    for (uint32_t p = 0; p < PLAYERS; ++p) {
      ClntObjMgrDestroyObject(PLAYER_BASE + p);
      for (uint32_t s = 0; s < 3; ++s)
        ClntObjMgrDestroyObject(ITEM_BASE + p * 4 + s);
    }
  }

  static void WriteTables(const std::string& dir) {
    BenchWriteUnitTables(dir, "Character\\Human\\Male.mdx", 4);
    DbcWriter races(*DbcFindLayout("ChrRaces.dbc"));
    races.AddRow().Int("ID", 1).Int("MaleDisplayID", 1).Int("FemaleDisplayID", 1).Float("MountScale", 1.0f)
        .String("ClientPrefix", "Hu").String("ClientFileString", "Human");
    BenchWriteTable("ChrRaces.dbc", dir, races);
    DbcWriter variations(*DbcFindLayout("CharTextureVariationsV2.dbc"));
    variations.AddRow().Int("ID", 1).Int("RaceID", 1).Int("SexID", 0).Int("SectionID", 0).String("TextureName", "Skin00");
    BenchWriteTable("CharTextureVariationsV2.dbc", dir, variations);
    DbcWriter items(*DbcFindLayout("ItemDisplayInfo.dbc"));
    // Rows 10 to 12 match the display ids of the stored item records, and only their ID column is
    // given a value.
    for (int32_t id = 10; id < 13; ++id)
      items.AddRow().Int("ID", id);
    BenchWriteTable("ItemDisplayInfo.dbc", dir, items);
  }
};

// The first benchmark to call this pays for the setup before its timed loop starts. The object is
// never deleted, so the shutdown of the object manager is left to the atexit handler.
FIXTURE& Fixture() {
  static FIXTURE* s_fixture = new FIXTURE;
  return *s_fixture;
}

void Ours_PlayerCrowd40(benchmark::State& state) {
  FIXTURE& f = Fixture();
  for (auto _ : state) {
    f.Create();
    state.PauseTiming();
    FIXTURE::DestroyAll();
    state.ResumeTiming();
  }
}
BENCHMARK(Ours_PlayerCrowd40)->Unit(benchmark::kMicrosecond);

// The dressing of forty players: skin, face, hair and facial hair, then each item's pieces and
// models, on one loaded model.
void Base_PlayerCrowd40(benchmark::State& state) {
  FIXTURE& f = Fixture();
  for (auto _ : state) {
    for (uint32_t p = 0; p < PLAYERS; ++p) {
      // Without a base texture there is no component, and the skin and armour steps are skipped,
      // while the item models are still set.
      HTEXTURE      base = CharCustomizationSetBaseTextures(f.model, 1, 0, 0, 0);
      HTEXCOMPONENT comp = base ? TexComponentCreate(base, 1, 0, 0, 0, 0) : nullptr;
      if (comp) {
        CharCustomizationAddFace(f.model, comp, 1, 0, 0, 0, 0);
        CharCustomizationAddHair(f.model, comp, 1, 0, 0, 0);
        CharCustomizationAddFacialHair(f.model, comp, 1, 0, 0, 0);
      }
      for (uint32_t s = 0; s < 3; ++s) {
        const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)(10 + s));
        // Item 0 goes through both this step and the models below, item 1 only through this one,
        // and item 2 only through the models.
        if (comp && s < 2) {
          CStatus status;
          TexComponentAddItem(&status, 0, comp, display, INVTYPES[s], 1);
        }
        if (s != 1)
          ComponentSetItemModels(0, 1, 0, f.model, display, INVTYPES[s], 0, nullptr, nullptr, nullptr, nullptr);
      }
      // Both handles are released for each player, so they don't pile up over the iterations.
      if (comp)
        HandleClose(comp);
      if (base)
        HandleClose(base);
    }
  }
}
BENCHMARK(Base_PlayerCrowd40)->Unit(benchmark::kMicrosecond);

}  // namespace
