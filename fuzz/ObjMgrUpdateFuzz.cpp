// The object manager's update messages from a byte source. The first input byte picks the
// message (169, 487 or 170, twice in a row for the two bytes 3..5); the rest is its body. Each
// input runs on a fresh manager bound to an initialised, unconnected net client.
#include "Base/CDataStore.h"
#include "FuzzObjects.h"

#include <cstdint>

namespace {

NetClient* s_net;

int Run(uint32_t which, const uint8_t* data, size_t size, uint32_t time) {
  CDataStore msg;
  msg.PutData(data, (uint32_t)size);
  msg.Finalize();
  switch (which % 3) {
    case 0:  return ClntObjMgrHandleUpdateObject(time, &msg);
    case 1:  return ClntObjMgrHandleCompressedUpdate(time, &msg);
    default: return ClntObjMgrHandleDestroyObject(&msg);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_net = FuzzStartObjects();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  FuzzObjMgrScope mgr(s_net);
  uint32_t        which = data[0];
  Run(which, data + 1, size - 1, 1000);
  // The same body again: it now meets the objects the first run made.
  if (which >= 3)
    Run(which, data + 1, size - 1, 2000);
  return 0;
}
