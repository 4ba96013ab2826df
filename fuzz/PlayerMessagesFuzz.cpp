// The player's message handlers from a byte source: every id of the player's message files
// (messages, NPCs, loot, actions, petitions) is fed. Each input runs on a fresh manager holding
// the active player, another player, a creature and an item of the player. The input is a run of
// messages: a byte picking the handler, a byte picking a GUID put before the body (none, one of
// the objects or an unknown one), a 16-bit length and the body. A handler never reads past its
// body: a body it refuses is left read to its end.
#include "Base/CDataStore.h"
#include "FuzzLibrary.h"
#include "FuzzObjects.h"
#include "Game/Loot.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint64_t PLAYER  = 0x0000000100000001ull;
constexpr uint64_t OTHER   = 0x0000000100000002ull;
constexpr uint64_t UNIT_A  = 0xF130000300000001ull;
constexpr uint64_t ITEM    = 0x4000000000000100ull;
constexpr uint64_t UNKNOWN = 0xF1300003000000FFull;

NetClient*                                        s_net;
testpeer::Bytes                                   s_objects;
std::vector<std::pair<uint32_t, MESSAGE_HANDLER>> s_handlers;

void Send(CDataStore*) {}
void SetHandler(uint32_t, MESSAGE_HANDLER, void*) {}
void ClearHandler(uint32_t) {}
constexpr OBJMGRSERVICES s_services = {Send, SetHandler, ClearHandler};

testpeer::Bytes Objects() {
  testpeer::ObjUpdateBuilder b;
  b.Create(ITEM, ID_ITEM,
           testpeer::ObjUpdateBuilder::CreateFields(ITEM, ID_ITEM, {{ITEM_FIELD_OWNER, (uint32_t)PLAYER},
                                                                    {ITEM_FIELD_CONTAINED, (uint32_t)PLAYER}}));
  b.Create(PLAYER, ID_PLAYER,
           testpeer::ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, {{UNIT_FIELD_HEALTH, 50},
                                                                        {PLAYER_FIELD_NUM_INV_SLOTS, 39},
                                                                        {PLAYER_FIELD_INV_SLOT_1 + 23 * 2, (uint32_t)ITEM},
                                                                        {PLAYER_FIELD_INV_SLOT_1 + 23 * 2 + 1,
                                                                         (uint32_t)(ITEM >> 32)}}),
           1);
  b.Create(OTHER, ID_PLAYER, testpeer::ObjUpdateBuilder::CreateFields(OTHER, ID_PLAYER, {{UNIT_FIELD_HEALTH, 50}}));
  b.Create(UNIT_A, ID_UNIT, testpeer::ObjUpdateBuilder::CreateFields(UNIT_A, ID_UNIT, {{UNIT_FIELD_HEALTH, 0}}));
  return b.Body();
}

void Deliver(uint32_t id, MESSAGE_HANDLER handler, uint64_t guid, const uint8_t* body, size_t size) {
  CDataStore msg;
  if (guid)
    msg.Put(guid);
  if (size)
    msg.PutData(body, (uint32_t)size);
  msg.Finalize();
  handler(nullptr, id, 1000, &msg);
  if (!msg.IsValid())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_net = FuzzStartObjects();
  FuzzWriteUnitTables();
  LootInitialize();
  s_objects = Objects();
  ClntObjMgrSetServices(&s_services);
  for (PLAYERHANDLERS (*table)() : {PlayerMessageHandlers, PlayerNpcHandlers, PlayerLootHandlers,
                                    PlayerActionHandlers, PlayerPetitionHandlers}) {
    PLAYERHANDLERS rows = table();
    for (size_t i = 0; i < rows.count; ++i)
      s_handlers.push_back({rows.rows[i].msgId, rows.rows[i].handler});
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || s_handlers.empty())
    return 0;
  FuzzObjMgrScope mgr(s_net);
  CDataStore create;
  create.PutData(s_objects.data(), (uint32_t)s_objects.size());
  create.Finalize();
  ClntObjMgrHandleUpdateObject(1000, &create);
  ClntObjMgrSetActivePlayer(PLAYER);
  CGUnit_C::Initialize();
  const uint64_t guids[] = {0, PLAYER, OTHER, UNIT_A, ITEM, UNKNOWN, 0, 0};
  size_t         at      = 0;
  while (at + 4 <= size) {
    const auto& row   = s_handlers[data[at] % s_handlers.size()];
    uint64_t    guid  = guids[data[at + 1] & 7];
    size_t      bytes = (size_t)data[at + 2] | (size_t)data[at + 3] << 8;
    at += 4;
    if (bytes > size - at)
      bytes = size - at;
    Deliver(row.first, row.second, guid, data + at, bytes);
    at += bytes;
  }
  CGUnit_C::Shutdown();
  ClntObjMgrSetActivePlayer(0);
  return 0;
}
