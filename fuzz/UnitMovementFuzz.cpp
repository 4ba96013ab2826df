// The units' movement handlers from a byte source: every input runs on a fresh manager holding
// the local player (the active mover) and two creatures, with the unit system started. The input
// is a run of messages: a byte picking the handler (the movement ids, 199, 218, the forced moves,
// 303, 355, 357), a byte picking the mover (the player, a creature, an unknown GUID), a 16-bit
// length and the body after the GUID. Every message must be read to its end, never past it.
#include "Base/CDataStore.h"
#include "FuzzLibrary.h"
#include "FuzzObjects.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint64_t PLAYER  = 0x0000000100000001ull;
constexpr uint64_t UNIT_A  = 0xF130000300000001ull;
constexpr uint64_t UNIT_B  = 0xF130000300000002ull;
constexpr uint64_t UNKNOWN = 0xF1300003000000FFull;

constexpr uint32_t s_ids[] = {181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 197,
                              199, 203, 204, 206, 208, 210, 213, 214, 215, 216, 218, 223, 225, 227, 229, 231,
                              232, 233, 303, 355, 357};
// Handlers that read no GUID of the mover.
bool NoGuid(uint32_t id) { return id == 199 || id == 223 || id == 225 || id == 227 || id == 229; }

NetClient*      s_net;
testpeer::Bytes s_objects;
MESSAGE_HANDLER s_handlers[512];

void Send(CDataStore*) {}
void SetHandler(uint32_t id, MESSAGE_HANDLER handler, void*) {
  if (id < 512)
    s_handlers[id] = handler;
}
void ClearHandler(uint32_t id) {
  if (id < 512)
    s_handlers[id] = nullptr;
}
constexpr OBJMGRSERVICES s_services = {Send, SetHandler, ClearHandler};

testpeer::Bytes Objects() {
  testpeer::ObjUpdateBuilder b;
  b.Create(PLAYER, ID_PLAYER, testpeer::ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, {{UNIT_FIELD_HEALTH, 50}}), 1);
  for (uint64_t guid : {UNIT_A, UNIT_B})
    b.Create(guid, ID_UNIT, testpeer::ObjUpdateBuilder::CreateFields(guid, ID_UNIT, {{UNIT_FIELD_HEALTH, 50}}));
  return b.Body();
}

void Deliver(uint32_t id, uint64_t guid, const uint8_t* body, size_t size) {
  MESSAGE_HANDLER handler = s_handlers[id];
  if (!handler)
    return;
  CDataStore msg;
  if (!NoGuid(id))
    msg.Put(guid);
  if (size)
    msg.PutData(body, (uint32_t)size);
  msg.Finalize();
  handler(nullptr, id, 1000, &msg);
  if (!msg.IsValid() || !msg.IsRead())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_net     = FuzzStartObjects();
  FuzzWriteUnitTables();
  s_objects = Objects();
  ClntObjMgrSetServices(&s_services);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  FuzzObjMgrScope mgr(s_net);
  MovementInitialize("", 1);
  CDataStore create;
  create.PutData(s_objects.data(), (uint32_t)s_objects.size());
  create.Finalize();
  ClntObjMgrHandleUpdateObject(1000, &create);
  ClntObjMgrSetActivePlayer(PLAYER);
  CGUnit_C::SetActiveMover(PLAYER);
  CGUnit_C::Initialize();
  const uint64_t movers[] = {PLAYER, UNIT_A, UNIT_B, UNKNOWN};
  size_t         at       = 0;
  while (at + 4 <= size) {
    uint32_t id    = s_ids[data[at] % (sizeof s_ids / sizeof s_ids[0])];
    uint64_t guid  = movers[data[at + 1] & 3];
    size_t   bytes = (size_t)data[at + 2] | (size_t)data[at + 3] << 8;
    at += 4;
    if (bytes > size - at)
      bytes = size - at;
    Deliver(id, guid, data + at, bytes);
    at += bytes;
  }
  CGUnit_C::Shutdown();
  CGUnit_C::SetActiveMover(0);
  ClntObjMgrSetActivePlayer(0);
  MovementDestroy();
  return 0;
}
