// The units' test fixture: the object manager's fixture with a data tree of its own (the unit
// tables and three models written by mdlgen), the event system on the test clock for the unit
// timers (armed through the client's timer service, as in the running client), and helpers that create units through update messages.
//
// Models: "Creature\Biped\Biped.mdx" plays every animation but Walkbackwards, SwimLeft and
// Drown; "Creature\Stand\Stand.mdx" plays Stand only; "Creature\Mount\Mount.mdx" plays every
// animation and has attach point 0. Displays (model, sound, blood): 1 biped (1, 1) with three
// skins, 2 biped with sound 2, 3 biped with sound 0 (the model's, 1), 4 stand-only, 5 the mount,
// 6 biped whose model keeps its textures (flag 0x4), 7 an empty second skin, 8 a model record
// that is missing, 9 a mount without attach point 0, 10 biped with blood 2 (the only blood-level row that names a blood record),
// 11 biped dressed by extra display record 1 (a table the character tests write).
#pragma once

#include "../ObjectMgrClient/ObjMgrFixture.h"
#include "ModelFiles.h"
#include "TestSupport.h"
#include "YErr.h"

#include "Client/ClientContext.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "DbcWrite.h"
#include "Event/EvtApi.h"
#include "Event/EvtInt.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Services/AsyncFileRead.h"
#include "tests/Source/Ui/PartyTestSlots.h"
#include "Ui/CGReputationInfo.h"
#include "gx/Test/CGxDeviceTest.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace unittest {

using namespace objtest;

constexpr uint64_t UNIT_A  = 0xF130000300000001ull;
constexpr uint64_t UNIT_B  = 0xF130000300000002ull;
constexpr uint64_t PLAYER  = 0x0000000100000001ull;
constexpr uint64_t OTHER   = 0x0000000100000002ull;

inline uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}

inline uint32_t EventTick() { return (uint32_t)(s_clockNs / 1000000ull); }
inline void     EventSleep(uint32_t) {}
inline const EVTTIMESOURCE s_eventClock = {EventTick, EventSleep};

inline std::vector<uint32_t> BipedAnims() {
  std::vector<uint32_t> anims;
  for (uint32_t a = 0; a < NUM_OBJECTANIMATIONS; ++a)
    if (a != ANIM_WALKBACKWARDS && a != ANIM_SWIMLEFT && a != ANIM_DROWN)
      anims.push_back(a);
  return anims;
}

class UnitTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    YFileSetBasePath(m_dir.Path().c_str());
    mkdir(m_dir.File("DBFilesClient").c_str(), 0755);
    YFileRescanBaseDir();
    AsyncFileReadInitialize();
    ModelInitialize();
    WriteModel("Creature\\Biped\\Biped.mdx", BipedAnims(), false);
    WriteModel("Creature\\Stand\\Stand.mdx", {ANIM_STAND}, false);
    std::vector<uint32_t> all;
    for (uint32_t a = 0; a < NUM_OBJECTANIMATIONS; ++a)
      all.push_back(a);
    WriteModel("Creature\\Mount\\Mount.mdx", all, true);
    WriteModel("Creature\\Pony\\Pony.mdx", all, false);
    WriteTables();
    EvtSetTimeSource(&s_eventClock);
    EventInitialize(1, 0);
    EvtSchedLoopBegin();
    m_context = EventCreateContextEx(0, nullptr, nullptr, 10, 0);
    CEvtContextRef ref(m_context);
    m_evt = ref.Get();
    PropSelectContext(m_evt ? m_evt->m_props : nullptr);
    PropSet(PROP_CONTEXT, m_context);
    ClientInstallUnitHooks();
    cachetest_creatures_reset();
    SysMessageSetCallback([](const char* text, int32_t) { s_messages.push_back(text); });
    s_messages.clear();
    CGReputationInfo::Reset();
    PartyTestClear();
  }
  void TearDown() override {
    SysMessageSetCallback(nullptr);
    ModelFilesLoadAll();   // no read of this test's tree is left for the next one
    ObjMgrTest::TearDown();
    EXPECT_EQ(CGUnit_C::PoolBlocksUsed(), 0u) << "every pooled record went back";
    UnitSetHooks(nullptr);
    PropSelectContext(nullptr);
    EvtSchedLoopEnd();
    EventDestroy();
    EvtSetTimeSource(nullptr);
    for (auto unload : m_unload)
      unload();
    cachetest_creatures_reset();
    CGReputationInfo::Reset();
    ModelDestroy();
    AsyncFileReadDestroy();
    YFileDestroy();
  }

  static void cachetest_creatures_reset() { g_creatureCache.Clear(); }

  void WriteModel(const char* name, const std::vector<uint32_t>& anims, bool mountPoint,
                  const std::vector<std::string>& bones = {}) {
    MDLGENDESC desc;
    desc.sequences.clear();
    for (uint32_t a : anims)
      desc.sequences.push_back(g_objectAnimNames[a]);
    desc.replaceables = {11, 12, 13};
    desc.bones        = bones;
    if (mountPoint)
      desc.attachments = {{ATTACH_MOUNTMAIN, ""}};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), name, desc));
  }

  // The biped gets link points 15, 19 and 20 (not 34), and SpellVisualEffectName rows the unit
  // effects play: 1 at slot 1 (level up) and 2 at slot 6 (breath) on the base, 3 a base effect.
  void WriteEffects() {
    MDLGENDESC biped;
    biped.sequences.clear();
    for (uint32_t a : BipedAnims())
      biped.sequences.push_back(g_objectAnimNames[a]);
    biped.replaceables = {11, 12, 13};
    biped.attachments  = {{15, ""}, {19, ""}, {20, ""}};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Effect.mdx", MDLGENDESC()));
    YFileRescanBaseDir();
    DbcWriter names = Writer("SpellVisualEffectName.dbc");
    names.AddRow().Int("ID", 1).String("FileName", "Spells\\Effect.mdx").Int("Column2", 1);
    names.AddRow().Int("ID", 2).String("FileName", "Spells\\Effect.mdx").Int("Column2", 6);
    names.AddRow().Int("ID", 3).String("FileName", "Spells\\Effect.mdx").Int("Column2", -1);
    PutTable("SpellVisualEffectName.dbc", &g_spellVisualEffectNameDB, names);
    UnitEffectBuildSlotTable();
  }

  template <class T>
  void PutTable(const char* file, QorClientDB<T>* db, const DbcWriter& writer) {
    std::vector<uint8_t> bytes = writer.Build();
    FILE*                out   = fopen(m_dir.File(std::string("DBFilesClient/") + file).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    YFileRescanBaseDir();
    db->Load();
    m_unload.push_back([db] { db->Unload(); });
  }

  static DbcWriter Writer(const char* file) {
    const DbcLayout* layout = DbcFindLayout(file);
    EXPECT_NE(layout, nullptr) << file;
    static DbcLayout s_none;
    return DbcWriter(layout ? *layout : s_none);
  }

  void WriteTables() {
    DbcWriter models = Writer("CreatureModelData.dbc");
    models.AddRow().Int("ID", 1).String("ModelName", "Creature\\Biped\\Biped.mdx").Int("SoundID", 1).Int("BloodID", 1)
        .Int("Column6", 2).Float("Column7", 18.0f).Float("Column8", 9.0f).Float("FootstepSprayScale", 2.0f);
    models.AddRow().Int("ID", 2).String("ModelName", "Creature\\Stand\\Stand.mdx").Int("SoundID", 1).Int("BloodID", 1);
    models.AddRow().Int("ID", 3).String("ModelName", "Creature\\Mount\\Mount.mdx").Int("SoundID", 2).Int("BloodID", 1);
    models.AddRow().Int("ID", 4).Int("Flags", 4).String("ModelName", "Creature\\Biped\\Biped.mdx").Int("SoundID", 1)
        .Int("BloodID", 1);
    models.AddRow().Int("ID", 5).String("ModelName", "Creature\\Pony\\Pony.mdx").Int("SoundID", 1).Int("BloodID", 1);
    PutTable("CreatureModelData.dbc", &g_creatureModelDataDB, models);

    DbcWriter displays = Writer("CreatureDisplayInfo.dbc");
    auto display = [&](int32_t id, int32_t model, int32_t sound, int32_t blood, const char* s1, const char* s2,
                       const char* s3) {
      displays.AddRow().Int("ID", id).Int("ModelID", model).Int("SoundID", sound).Int("BloodID", blood)
          .String("TextureVariation", 0, s1).String("TextureVariation", 1, s2).String("TextureVariation", 2, s3);
    };
    display(1, 1, 1, 1, "SkinA", "SkinB", "SkinC");
    display(2, 1, 2, 1, "SkinA", "SkinB", "SkinC");
    display(3, 1, 0, 1, "", "", "");
    display(4, 2, 1, 1, "", "", "");
    display(5, 3, 2, 1, "", "", "");
    display(6, 4, 1, 1, "SkinA", "SkinB", "SkinC");
    display(7, 1, 1, 1, "SkinA", "", "SkinC");
    display(8, 77, 1, 1, "", "", "");
    display(9, 5, 1, 1, "", "", "");
    display(10, 1, 1, 2, "", "", "");
    displays.AddRow().Int("ID", 11).Int("ModelID", 1).Int("SoundID", 1).Int("BloodID", 1).Int("ExtendedDisplayInfoID", 1);
    PutTable("CreatureDisplayInfo.dbc", &g_creatureDisplayInfoDB, displays);

    DbcWriter sounds = Writer("CreatureSoundData.dbc");
    sounds.AddRow().Int("ID", 1);
    sounds.AddRow().Int("ID", 2);
    PutTable("CreatureSoundData.dbc", &g_creatureSoundDataDB, sounds);

    DbcWriter blood = Writer("UnitBloodLevels.dbc");
    blood.AddRow().Int("ID", 1);
    blood.AddRow().Int("ID", 2).Int("UnitBloodID", 0, 5).Int("UnitBloodID", 1, 5).Int("UnitBloodID", 2, 5);
    PutTable("UnitBloodLevels.dbc", &g_unitBloodLevelsDB, blood);
    DbcWriter bloodRecords = Writer("UnitBlood.dbc");
    bloodRecords.AddRow().Int("ID", 5);
    PutTable("UnitBlood.dbc", &g_unitBloodDB, bloodRecords);
  }

  // Faction templates: 1 the player's and the friendly NPCs' (group 1), 2 creatures at war with
  // group 1 (factions 1 and 20, without reputation).
  void WriteFriendAndFoeTemplates() {
    DbcWriter templates = Writer("FactionTemplate.dbc");
    templates.AddRow().Int("ID", 1).Int("Faction", 1).Int("FactionGroup", 1).Int("FriendGroup", 1);
    templates.AddRow().Int("ID", 2).Int("Faction", 20).Int("FactionGroup", 8).Int("EnemyGroup", 1);
    PutTable("FactionTemplate.dbc", &g_factionTemplateDB, templates);
    DbcWriter factions = Writer("Faction.dbc");
    factions.AddRow().Int("ID", 1).Int("reputationIndex", -1);
    factions.AddRow().Int("ID", 20).Int("reputationIndex", -1);
    PutTable("Faction.dbc", &g_factionDB, factions);
  }

  // A creature of the display with the fields; the model loads when asked.
  static CGUnit_C* CreateUnit(uint64_t guid, uint32_t display, const Fields& more = {}, uint32_t health = 100,
                              const testpeer::MoveRecord& move = {}) {
    Fields f = ObjUpdateBuilder::CreateFields(guid, ID_UNIT, more);
    f.emplace(UNIT_FIELD_DISPLAYID, display);
    f.emplace(UNIT_FIELD_HEALTH, health);
    f.emplace(UNIT_FIELD_MAXHEALTH, 100);
    f.emplace(OBJECT_FIELD_ENTRY, 500);
    ObjUpdateBuilder b;
    b.Create(guid, ID_UNIT, f, 0, move);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
    return object ? static_cast<CGUnit_C*>(object) : nullptr;
  }
  static CGUnit_C* CreatePlayer(uint64_t guid, const Fields& more = {}, uint32_t flags = 1) {
    Fields f = ObjUpdateBuilder::CreateFields(guid, ID_PLAYER, more);
    f.emplace(UNIT_FIELD_DISPLAYID, 1);
    f.emplace(UNIT_FIELD_HEALTH, 100);
    f.emplace(UNIT_FIELD_MAXHEALTH, 100);
    ObjUpdateBuilder b;
    b.Create(guid, ID_PLAYER, f, flags);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
    return object ? static_cast<CGUnit_C*>(object) : nullptr;
  }
  static void SetFields(uint64_t guid, const Fields& fields) {
    ObjUpdateBuilder b;
    b.Values(guid, fields);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  }
  static void Destroy(uint64_t guid) { Send(DESTROY_OBJECT_ID, ObjUpdateBuilder::Destroy(guid)); }
  static constexpr uint32_t DESTROY_OBJECT_ID = testpeer::DESTROY_OBJECT;

  // Loads every model and gives the unit its once-loaded updates.
  static void Load(CGUnit_C* unit) {
    bool loaded = ModelFilesLoadAll();
    ASSERT_TRUE(loaded) << AsyncFileReadIsBusy() << " " << ModelAsyncWaitingCount() << " " << ModelAsyncPendingCount();
    unit->UpdateModelReady();
    unit->OnFirstDrawReady();
  }
  void AdvanceTimers(uint32_t ms) {
    AdvanceMs(ms);
    EvtTimerProcess(m_evt);
  }
  static size_t Messages(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& m : s_messages)
      n += m.rfind(prefix, 0) == 0;
    return n;
  }

  CGxTestDeviceScope                 m_device;
  TempDir                            m_dir;
  HEVENTCONTEXT                      m_context = 0;
  EvtContext*                        m_evt = nullptr;
  std::vector<std::function<void()>> m_unload;
  static inline std::vector<std::string> s_messages;
};

}  // namespace unittest
