// Game objects from a byte source: every input runs on a fresh manager holding one game object
// of each type (records known, transports and map objects included). The first input byte picks
// what the rest is: the body of an update (169), of a custom animation (179) or of a page text
// (464) message; then the transports are stepped twice.
#include "Base/CDataStore.h"
#include "FuzzObjects.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/TransportList.h"
#include "DB/DBClient/DBCaches.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdint>

namespace {

NetClient*      s_net;
testpeer::Bytes s_objects;

constexpr uint64_t GO_BASE = 0xF110000000000100ull;

testpeer::Bytes Objects() {
  testpeer::ObjUpdateBuilder b;
  for (uint32_t type = 0; type <= 19; ++type) {
    GameObjectStats_C stats{};
    stats.m_type = (int32_t)type;
    for (int32_t i = 0; i < 10; ++i)
      stats.m_data[i] = i + 1;
    g_gameObjectCache.StoreRecord(stats, (int32_t)(100 + type));
    uint64_t guid = GO_BASE + type;
    b.Create(guid, ID_GAMEOBJECT,
             testpeer::ObjUpdateBuilder::CreateFields(guid, ID_GAMEOBJECT, {{OBJECT_FIELD_ENTRY, 100 + type}}));
  }
  return b.Body();
}

int Run(uint32_t which, const uint8_t* data, size_t size) {
  CDataStore msg;
  msg.PutData(data, (uint32_t)size);
  msg.Finalize();
  switch (which % 3) {
    case 0:  return ClntObjMgrHandleUpdateObject(1000, &msg);
    case 1:  return GameObjectHandleCustomAnim(nullptr, SMSG_GAMEOBJECT_CUSTOM_ANIM, 1000, &msg);
    default: return GameObjectHandlePageText(nullptr, SMSG_GAMEOBJECT_PAGETEXT, 1000, &msg);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_net     = FuzzStartObjects();
  s_objects = Objects();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  FuzzObjMgrScope mgr(s_net);
  Run(0, s_objects.data(), s_objects.size());
  Run(data[0], data + 1, size - 1);
  TransportListUpdate(data[0] * 1000u, 0.016f);
  TransportListUpdate(0xFFFFFFF0u, 0.0f);
  return 0;
}
