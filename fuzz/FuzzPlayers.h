// The player's server messages from a byte source, for the player's fuzz targets: every input runs
// on a fresh manager holding the local player (the active one), a creature and an item of the
// player. The input is a run of messages: a byte picking one of the rows given, a 16-bit length
// and the body. No body may crash the client or be read past its end.
#pragma once

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "FuzzInterface.h"
#include "FuzzLibrary.h"
#include "FrameScript/FrameScript.h"
#include "Game/Loot.h"
#include "FuzzObjects.h"
#include "Net/NetClient/QDataStore.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "YFile2.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fuzzplayers {

constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t UNIT_A = 0xF130000300000001ull;
constexpr uint64_t ITEM   = 0x4000000000000100ull;

inline NetClient*     s_net;
inline testpeer::Bytes s_objects;
inline std::vector<PLAYERHANDLER> s_rows;

inline void Send(CDataStore*) {}
inline void SetHandler(uint32_t, MESSAGE_HANDLER, void*) {}
inline void ClearHandler(uint32_t) {}
inline constexpr OBJMGRSERVICES s_services = {Send, SetHandler, ClearHandler};

inline testpeer::Bytes Objects() {
  using testpeer::ObjUpdateBuilder;
  ObjUpdateBuilder b;
  b.Create(ITEM, ID_ITEM,
           ObjUpdateBuilder::CreateFields(ITEM, ID_ITEM, {{OBJECT_FIELD_ENTRY, 300}, {ITEM_FIELD_OWNER, (uint32_t)PLAYER},
                                                          {ITEM_FIELD_OWNER + 1, (uint32_t)(PLAYER >> 32)}}));
  b.Create(PLAYER, ID_PLAYER,
           ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, {{UNIT_FIELD_HEALTH, 50}, {UNIT_FIELD_BYTES_0, 1}}), 1);
  b.Create(UNIT_A, ID_UNIT, ObjUpdateBuilder::CreateFields(UNIT_A, ID_UNIT, {{UNIT_FIELD_HEALTH, 50}}));
  return b.Body();
}

// The unit system refuses empty display tables: one row each; a spell, an area and two triggers
// give the handlers that look records up something to find.
inline void WriteTables() {
  std::string dir = std::string(FuzzDataDir()) + "/DBFilesClient/";
  std::filesystem::create_directories(dir);
  auto write = [&](const char* file, const std::function<void(DbcWriter&)>& rows) {
    DbcWriter writer(*DbcFindLayout(file));
    rows(writer);
    std::string error;
    if (!writer.Write(dir + file, &error))
      abort();
  };
  for (const char* file : {"CreatureDisplayInfo.dbc", "CreatureModelData.dbc", "CreatureSoundData.dbc",
                           "UnitBloodLevels.dbc"})
    write(file, [](DbcWriter& w) { w.AddRow().Int("ID", 9999); });
  write("Spell.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 5).String("Name", 0, "Spell"); });
  write("AreaTable.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 12).String("AreaName", 0, "Area"); });
  write("AreaTrigger.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 1).Float("Radius", 10.0f);
    w.AddRow().Int("ID", 2).Float("Radius", 1.0f);
  });
  YFileRescanBaseDir();
  g_creatureDisplayInfoDB.Load();
  g_creatureModelDataDB.Load();
  g_creatureSoundDataDB.Load();
  g_unitBloodLevelsDB.Load();
  g_spellDB.Load();
  g_areaTableDB.Load();
  g_areaTriggerDB.Load();
}

inline void Deliver(const PLAYERHANDLER& row, const uint8_t* body, size_t size) {
  CDataStore msg;
  if (size)
    msg.PutData(body, (uint32_t)size);
  msg.Finalize();
  row.handler(nullptr, row.msgId, 1000, &msg);
  if (!msg.IsValid())
    __builtin_trap();
}


// The rows are the handlers fed; none aborts.
inline int Initialize(std::vector<PLAYERHANDLER> rows) {
  s_net = FuzzStartObjects();
  atexit(FuzzScriptTeardown);
  QDataStoreInitPools();
  // The client starts the script state before any world message; the texts the notices format.
  FrameScript_Initialize();
  LootInitialize();   // the coin names of the money lines, as entering the world does
  FrameScript_SetGlobalString("RANDOM_ROLL_RESULT", "%s rolls %d (%d-%d)");
  FrameScript_SetGlobalString("BIND_ZONE_DISPLAY", "%s");
  FrameScript_SetGlobalString("DEATHBIND_SUCCESSFUL", "bound");
  FrameScript_SetGlobalString("BREATH_LABEL", "%n");
  WriteTables();
  s_objects = Objects();
  ClntObjMgrSetServices(&s_services);
  s_rows = std::move(rows);
  if (s_rows.empty())
    abort();
  return 0;
}

inline int Run(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  FuzzObjMgrScope mgr(s_net);
  CDataStore      create;
  create.PutData(s_objects.data(), (uint32_t)s_objects.size());
  create.Finalize();
  ClntObjMgrHandleUpdateObject(1000, &create);
  ClntObjMgrSetActivePlayer(PLAYER);
  size_t at = 0;
  while (at + 3 <= size) {
    const PLAYERHANDLER& row   = s_rows[data[at] % s_rows.size()];
    size_t               bytes = (size_t)data[at + 1] | (size_t)data[at + 2] << 8;
    at += 3;
    if (bytes > size - at)
      bytes = size - at;
    Deliver(row, data + at, bytes);
    at += bytes;
  }
  PlayerCheckAreaTriggers();
  PlayerLeaveWorld();
  ClntObjMgrSetActivePlayer(0);
  return 0;
}

}  // namespace fuzzplayers
