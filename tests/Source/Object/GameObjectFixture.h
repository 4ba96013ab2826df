// The game objects' test fixture: the object manager's fixture with the query-cache, spell and
// bag stand-ins reset, the game-object tables written into a temporary data tree, and helpers
// that create game objects and the active player through update messages.
#pragma once

#include "../ObjectMgrClient/ObjMgrFixture.h"
#include "Common/GameObjectDefs/GameObjectDefs.h"
#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/GameObjectBehaviors.h"
#include "Object/ObjectClient/GameObjectTransports.h"
#include "Object/ObjectClient/TransportList.h"
#include "Source/DB/DBTestFiles.h"
#include "DB/DBClient/DBCaches.h"
#include "Source/DB/CacheAnswers.h"
#include "SpellHooksDouble.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstring>
#include <functional>
#include <initializer_list>

namespace gotest {

using namespace objtest;

constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint32_t GO_FIELD(uint32_t index) { return CGObjectData_Fields + index; }

inline uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}

// Display rows: 1 a model, 2 a map object written in capitals, 3 one in lower case, 4 sounds
// 100 + i, 5 a map object for map-object transports, and 6-8 the models of the animation tests
// (every state animation, the fallbacks only, none).
inline void WriteDisplayTable(DBFilesDir* tables) {
  DbcWriter display = TableWriter("GameObjectDisplayInfo.dbc");
  display.AddRow().Int("ID", 1).String("ModelName", "World\\Door.mdx");
  display.AddRow().Int("ID", 2).String("ModelName", "World\\Ship.QMO");
  display.AddRow().Int("ID", 3).String("ModelName", "World\\Zeppelin.qmo");
  DbcRow& sounds = display.AddRow().Int("ID", 4).String("ModelName", "World\\Bell.qmo");
  for (uint32_t i = 0; i < 10; ++i)
    sounds.Int("Sound", i, 100 + i);
  display.AddRow().Int("ID", 5).String("ModelName", "World\\Boat.qmo");
  display.AddRow().Int("ID", 6).String("ModelName", "World\\Gate.mdx");
  display.AddRow().Int("ID", 7).String("ModelName", "World\\Hatch.mdx");
  display.AddRow().Int("ID", 8).String("ModelName", "World\\Post.mdx");
  tables->Put("GameObjectDisplayInfo.dbc", display.Build());
  g_gameObjectDisplayInfoDB.Load();
}

class GameObjectTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    cachetest::GameObjects().Reset();
    cachetest::Items().Reset();
    spelltest::InstallSpellDouble();
    WriteDisplayTable(&m_tables);
  }
  void TearDown() override {
    ObjMgrTest::TearDown();
    for (auto unload : m_unload)
      unload();
    g_gameObjectDisplayInfoDB.Unload();
    cachetest::GameObjects().Reset();
    cachetest::Items().Reset();
    spelltest::RemoveSpellDouble();
  }

  static GameObjectStats_C Stats(int32_t type, std::initializer_list<int32_t> data = {}, const char* name = "Thing") {
    GameObjectStats_C stats{};
    stats.m_type = type;
    stats.m_names.Set(0, name);
    int32_t i = 0;
    for (int32_t v : data)
      stats.m_data[i++] = v;
    return stats;
  }

  // A game object of entry with the record stats (none: the server has not answered yet).
  static CGGameObject_C* CreateGO(uint64_t guid, int32_t entry, const Fields& fields = {},
                                  const GameObjectStats_C* stats = nullptr, const testpeer::MoveRecord& move = {}) {
    if (stats)
      cachetest::GameObjects().Set(entry, *stats);
    Fields all = ObjUpdateBuilder::CreateFields(guid, ID_GAMEOBJECT, fields);
    all[OBJECT_FIELD_ENTRY] = (uint32_t)entry;
    ObjUpdateBuilder b;
    b.Create(guid, ID_GAMEOBJECT, all, 0, move);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
    return object ? static_cast<CGGameObject_C*>(object) : nullptr;
  }

  static CGUnit_C* CreatePlayer(const NQuillan::C3Vector& position, int32_t health = 100) {
    Create(PLAYER, ID_PLAYER, {{UNIT_FIELD_HEALTH, (uint32_t)health}, {UNIT_FIELD_FACTIONTEMPLATE, 1}}, 1);
    CGUnit_C* player = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(PLAYER));
    if (player)
      player->GetMovement()->m_position = position;
    return player;
  }

  static void SetFields(uint64_t guid, const Fields& fields) {
    ObjUpdateBuilder b;
    b.Values(guid, fields);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  }

  // Faction templates: 1 the player's (group 1); each of `hostile` an enemy of group 1.
  void PutFactionTemplates(std::initializer_list<int32_t> hostile) {
    DbcWriter templates = TableWriter("FactionTemplate.dbc");
    templates.AddRow().Int("ID", 1).Int("Faction", 1).Int("FactionGroup", 1);
    for (int32_t id : hostile)
      templates.AddRow().Int("ID", id).Int("Faction", id).Int("FactionGroup", 8).Int("EnemyGroup", 1);
    PutTable("FactionTemplate.dbc", &g_factionTemplateDB, templates);
  }

  // Writes the table and loads it; unloaded at the end of the test.
  template <class T>
  void PutTable(const char* file, QorClientDB<T>* db, const DbcWriter& writer) {
    m_tables.Put(file, writer.Build());
    db->Load();
    m_unload.push_back([db] { db->Unload(); });
  }

  CGxTestDeviceScope                 m_device;   // models load their textures through it
  DBFilesDir                         m_tables;
  std::vector<std::function<void()>> m_unload;
};

}  // namespace gotest
