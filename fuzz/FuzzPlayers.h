// The player's server messages from a byte source, for the player's, combat and spell fuzz
// targets: every input runs on a fresh manager holding the local player (the active one), a
// creature and, as the target asks, an item of the player and a creature the player controls (its
// pet). The input is a run of messages: a byte picking one of the rows, a 16-bit length and the
// body. No body may crash the client or be read past its end.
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
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "YFile2.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fuzzplayers {

constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t PET    = 0xF140000300000002ull;
constexpr uint64_t UNIT_A = 0xF130000300000001ull;
constexpr uint64_t ITEM   = 0x4000000000000100ull;

// What a target feeds and the world it feeds it in.
struct SETUP {
  std::vector<PLAYERHANDLER> rows;          // handlers fed as they stand
  void (*install)()         = nullptr;      // installs more handlers; each it installs is fed too
  size_t   installed        = 0;            // how many install must install (0: any, but one)
  void (*prepare)()         = nullptr;      // tables and script state beyond the unit tables
  void (*before)()          = nullptr;      // each input, once the objects exist
  void (*after)()           = nullptr;      // each input, before the active player goes
  bool     item             = true;         // an item of the player
  bool     pet              = false;        // a creature the player controls
  uint32_t race             = 1;            // the player's first bytes (0: the field unset)
  bool     checkRead        = true;         // a handler that reads past its body is a fault
};

inline NetClient*     s_net;
inline testpeer::Bytes s_objects;
inline SETUP          s_setup;
inline bool           s_installing;

inline void Send(CDataStore*) {}
inline void SetHandler(uint32_t id, MESSAGE_HANDLER handler, void*) {
  if (s_installing)
    s_setup.rows.push_back({id, handler});
}
inline void ClearHandler(uint32_t) {}
inline constexpr OBJMGRSERVICES s_services = {Send, SetHandler, ClearHandler};

inline testpeer::Bytes Objects(const SETUP& setup) {
  using testpeer::ObjUpdateBuilder;
  ObjUpdateBuilder b;
  if (setup.item)
    b.Create(ITEM, ID_ITEM,
             ObjUpdateBuilder::CreateFields(ITEM, ID_ITEM, {{OBJECT_FIELD_ENTRY, 300}, {ITEM_FIELD_OWNER, (uint32_t)PLAYER},
                                                            {ITEM_FIELD_OWNER + 1, (uint32_t)(PLAYER >> 32)}}));
  testpeer::Fields player = {{UNIT_FIELD_HEALTH, 50}};
  if (setup.race)
    player[UNIT_FIELD_BYTES_0] = setup.race;
  b.Create(PLAYER, ID_PLAYER, ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, player), 1);
  if (setup.pet)
    b.Create(PET, ID_UNIT,
             ObjUpdateBuilder::CreateFields(PET, ID_UNIT, {{UNIT_FIELD_HEALTH, 50}, {UNIT_FIELD_SUMMONEDBY, (uint32_t)PLAYER},
                                                           {UNIT_FIELD_SUMMONEDBY + 1, (uint32_t)(PLAYER >> 32)}}));
  b.Create(UNIT_A, ID_UNIT, ObjUpdateBuilder::CreateFields(UNIT_A, ID_UNIT, {{UNIT_FIELD_HEALTH, 50}}));
  return b.Body();
}

// Writes one table into the data folder; the caller rescans the folder and loads it.
inline void WriteTable(const char* file, const std::function<void(DbcWriter&)>& rows) {
  std::string dir = std::string(FuzzDataDir()) + "/DBFilesClient/";
  std::filesystem::create_directories(dir);
  DbcWriter writer(*DbcFindLayout(file));
  rows(writer);
  std::string error;
  if (!writer.Write(dir + file, &error))
    abort();
}

inline void Deliver(const PLAYERHANDLER& row, const uint8_t* body, size_t size) {
  CDataStore msg;
  if (size)
    msg.PutData(body, (uint32_t)size);
  msg.Finalize();
  row.handler(nullptr, row.msgId, 1000, &msg);
  if (s_setup.checkRead && !msg.IsValid())
    __builtin_trap();
}

inline int Initialize(SETUP setup) {
  s_net = FuzzStartObjects();
  atexit(FuzzScriptTeardown);
  QDataStoreInitPools();
  // The client starts the script state before any world message; the notices format through it.
  FrameScript_Initialize();
  FuzzWriteUnitTables();
  s_setup = std::move(setup);
  if (s_setup.prepare)
    s_setup.prepare();
  s_objects = Objects(s_setup);
  ClntObjMgrSetServices(&s_services);
  if (s_setup.install) {
    size_t given = s_setup.rows.size();
    s_installing = true;
    s_setup.install();
    s_installing = false;
    size_t added = s_setup.rows.size() - given;
    if (!added || (s_setup.installed && added != s_setup.installed))
      abort();
  }
  if (s_setup.rows.empty())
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
  if (s_setup.before)
    s_setup.before();
  const std::vector<PLAYERHANDLER>& rows = s_setup.rows;
  size_t at = 0;
  while (at + 3 <= size) {
    const PLAYERHANDLER& row   = rows[data[at] % rows.size()];
    size_t               bytes = (size_t)data[at + 1] | (size_t)data[at + 2] << 8;
    at += 3;
    if (bytes > size - at)
      bytes = size - at;
    Deliver(row, data + at, bytes);
    at += bytes;
  }
  if (s_setup.after)
    s_setup.after();
  ClntObjMgrSetActivePlayer(0);
  return 0;
}

// The player's own message files: their tables and the script texts their notices format.
inline void PreparePlayer() {
  LootInitialize();   // the coin names of the money lines, as entering the world does
  FrameScript_SetGlobalString("RANDOM_ROLL_RESULT", "%s rolls %d (%d-%d)");
  FrameScript_SetGlobalString("BIND_ZONE_DISPLAY", "%s");
  FrameScript_SetGlobalString("DEATHBIND_SUCCESSFUL", "bound");
  FrameScript_SetGlobalString("BREATH_LABEL", "%n");
  // A spell, an area and two triggers give the handlers that look records up something to find.
  WriteTable("Spell.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 5).String("Name", 0, "Spell"); });
  WriteTable("AreaTable.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 12).String("AreaName", 0, "Area"); });
  WriteTable("AreaTrigger.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 1).Float("Radius", 10.0f);
    w.AddRow().Int("ID", 2).Float("Radius", 1.0f);
  });
  YFileRescanBaseDir();
  g_spellDB.Load();
  g_areaTableDB.Load();
  g_areaTriggerDB.Load();
}

inline SETUP PlayerSetup(std::vector<PLAYERHANDLER> rows) {
  SETUP setup;
  setup.rows    = std::move(rows);
  setup.prepare = PreparePlayer;
  setup.after   = [] {
    PlayerCheckAreaTriggers();
    PlayerLeaveWorld();
  };
  return setup;
}

}  // namespace fuzzplayers
