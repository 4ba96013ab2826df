// The spell module's server messages from a byte source: every input runs on a fresh manager
// holding the local player (the active one), a creature the player controls (its pet), a hostile
// creature and an item of the player. The sixteen handlers are the ones Spell_C_Initialize
// installs. The input is a run of messages: a byte picking the handler, a 16-bit length and the
// body. No body may crash the client or be read past its end.
#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "FuzzInterface.h"
#include "FuzzLibrary.h"
#include "FuzzObjects.h"
#include "FrameScript/FrameScript.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Magic/MagicClient/SpellMessages.h"
#include "Magic/MagicClient/Spell_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Net/NetClient/QDataStore.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "YFile2.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t PET    = 0xF140000300000002ull;
constexpr uint64_t UNIT_A = 0xF130000300000001ull;
constexpr uint64_t ITEM   = 0x4000000000000100ull;

NetClient*                                       s_net;
testpeer::Bytes                                  s_objects;
std::vector<std::pair<uint32_t, MESSAGE_HANDLER>> s_handlers;

void Send(CDataStore*) {}
void SetHandler(uint32_t id, MESSAGE_HANDLER handler, void*) { s_handlers.emplace_back(id, handler); }
void ClearHandler(uint32_t) {}
constexpr OBJMGRSERVICES s_services = {Send, SetHandler, ClearHandler};

testpeer::Bytes Objects() {
  using testpeer::ObjUpdateBuilder;
  ObjUpdateBuilder b;
  b.Create(ITEM, ID_ITEM,
           ObjUpdateBuilder::CreateFields(ITEM, ID_ITEM, {{OBJECT_FIELD_ENTRY, 300}, {ITEM_FIELD_OWNER, (uint32_t)PLAYER},
                                                          {ITEM_FIELD_OWNER + 1, (uint32_t)(PLAYER >> 32)}}));
  b.Create(PLAYER, ID_PLAYER, ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, {{UNIT_FIELD_HEALTH, 50}}), 1);
  b.Create(PET, ID_UNIT,
           ObjUpdateBuilder::CreateFields(PET, ID_UNIT, {{UNIT_FIELD_HEALTH, 50}, {UNIT_FIELD_SUMMONEDBY, (uint32_t)PLAYER},
                                                         {UNIT_FIELD_SUMMONEDBY + 1, (uint32_t)(PLAYER >> 32)}}));
  b.Create(UNIT_A, ID_UNIT, ObjUpdateBuilder::CreateFields(UNIT_A, ID_UNIT, {{UNIT_FIELD_HEALTH, 50}}));
  return b.Body();
}

// Spells 5 to 9: plain, ranged with a held cooldown, facing its target, chained to 5 with the
// open-lock effect, and a channel that shows its name.
void WriteSpells() {
  std::string dir = std::string(FuzzDataDir()) + "/DBFilesClient/";
  std::filesystem::create_directories(dir);
  DbcWriter writer(*DbcFindLayout("Spell.dbc"));
  writer.AddRow().Int("ID", 5).Int("RecoveryTime", 1000).String("Name", 0, "Spell");
  writer.AddRow().Int("ID", 6).Int("Attributes", 0x2000002).Int("Column2", 3).Int("CategoryRecoveryTime", 500);
  writer.AddRow().Int("ID", 7).Int("Attributes", 0x400000).Int("PowerType", 7);
  writer.AddRow().Int("ID", 8).Int("Column32", 5).Int("Effect", 0, 33);
  writer.AddRow().Int("ID", 9).Int("AttributesEx", 0x20000000).Int("Column133", 1).Int("Column134", 1500);
  std::string error;
  if (!writer.Write(dir + "Spell.dbc", &error))
    abort();
  YFileRescanBaseDir();
  g_spellDB.Load();
}

void Deliver(uint32_t id, MESSAGE_HANDLER handler, const uint8_t* body, size_t size) {
  CDataStore msg;
  if (size)
    msg.PutData(body, (uint32_t)size);
  msg.Finalize();
  handler(nullptr, id, 1000, &msg);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_net = FuzzStartObjects();
  atexit(FuzzScriptTeardown);
  QDataStoreInitPools();
  FrameScript_Initialize();
  FuzzWriteUnitTables();
  WriteSpells();
  s_objects = Objects();
  ClntObjMgrSetServices(&s_services);
  Spell_C_Initialize();
  if (s_handlers.size() != SPELL_MESSAGE_COUNT)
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
  Spell_C_ResetCastingState();
  size_t at = 0;
  while (at + 3 <= size) {
    const auto& [id, handler] = s_handlers[data[at] % s_handlers.size()];
    size_t bytes              = (size_t)data[at + 1] | (size_t)data[at + 2] << 8;
    at += 3;
    if (bytes > size - at)
      bytes = size - at;
    Deliver(id, handler, data + at, bytes);
    at += bytes;
  }
  Spell_C_ResetCastingState();
  Spell_C_ClearHistory();
  ClntObjMgrSetActivePlayer(0);
  return 0;
}
