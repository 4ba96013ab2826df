// The combat messages from a byte source: every input runs on a fresh manager holding the local
// player (the active one) and a creature. The handlers are the ones the combat module installs,
// recorded as it starts, so every id it handles is fed. The input is a run of messages: a byte
// picking the handler, a 16-bit length and the body. No body may crash the client or be read past
// its end.
#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "FuzzInterface.h"
#include "FuzzLibrary.h"
#include "FuzzObjects.h"
#include "FrameScript/FrameScript.h"
#include "Net/NetClient/QDataStore.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitCombat.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "YFile2.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t UNIT_A = 0xF130000300000001ull;

struct HANDLER {
  uint32_t        msgId;
  MESSAGE_HANDLER handler;
};

NetClient*           s_net;
testpeer::Bytes      s_objects;
std::vector<HANDLER> s_rows;

void Send(CDataStore*) {}
void SetHandler(uint32_t id, MESSAGE_HANDLER handler, void*) { s_rows.push_back({id, handler}); }
void ClearHandler(uint32_t) {}
constexpr OBJMGRSERVICES s_services = {Send, SetHandler, ClearHandler};

testpeer::Bytes Objects() {
  using testpeer::ObjUpdateBuilder;
  ObjUpdateBuilder b;
  b.Create(PLAYER, ID_PLAYER,
           ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, {{UNIT_FIELD_HEALTH, 50}, {UNIT_FIELD_BYTES_0, 1}}), 1);
  b.Create(UNIT_A, ID_UNIT, ObjUpdateBuilder::CreateFields(UNIT_A, ID_UNIT, {{UNIT_FIELD_HEALTH, 50}}));
  return b.Body();
}

// The unit system refuses empty display tables: one row each, and a spell to look up.
void WriteTables() {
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
  YFileRescanBaseDir();
  g_creatureDisplayInfoDB.Load();
  g_creatureModelDataDB.Load();
  g_creatureSoundDataDB.Load();
  g_unitBloodLevelsDB.Load();
  g_spellDB.Load();
}

void Deliver(const HANDLER& row, const uint8_t* body, size_t size) {
  CDataStore msg;
  if (size)
    msg.PutData(body, (uint32_t)size);
  msg.Finalize();
  row.handler(nullptr, row.msgId, 1000, &msg);
  if (!msg.IsValid())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_net = FuzzStartObjects();
  atexit(FuzzScriptTeardown);
  QDataStoreInitPools();
  // The client starts the script state before any world message; the game errors format through it.
  FrameScript_Initialize();
  WriteTables();
  s_objects = Objects();
  ClntObjMgrSetServices(&s_services);
  UnitCombatInitialize();
  if (s_rows.empty())
    abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    const HANDLER& row   = s_rows[data[at] % s_rows.size()];
    size_t         bytes = (size_t)data[at + 1] | (size_t)data[at + 2] << 8;
    at += 3;
    if (bytes > size - at)
      bytes = size - at;
    Deliver(row, data + at, bytes);
    at += bytes;
  }
  CGPlayer_C::KillCombatTimers();
  ClntObjMgrSetActivePlayer(0);
  return 0;
}
