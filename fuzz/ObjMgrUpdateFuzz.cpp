// The object manager's update messages from a byte source. The first input byte picks the
// message (169, 487 or 170, twice in a row for the two bytes 3..5); the rest is its body. Each
// input runs on a fresh manager bound to an initialised, unconnected net client.
#include "Base/CDataStore.h"
#include "FuzzLibrary.h"
#include "Model/Model.h"
#include "Net/NetClient/NetClient.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/MapMem.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdint>
#include <cstdlib>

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
  FuzzStartLibrary();
  // Game objects look up their model files: an empty data tree keeps the loose-file table small.
  // The table and the world's pooled entity records are freed when the process ends.
  // Their models load textures through the device.
  FuzzDataDir();
  static CGxTestDeviceScope s_device;
  atexit([] {
    YFileRescanBaseDir();
    MapMemShutdown();
  });
  SysMessageInitialize();
  SysMessageSetEnabled(0);
  ObjectAllocInitialize();
  ClntObjMgrInitializeShared();
  s_net = new NetClient;
  s_net->Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  ClntObjMgr* mgr = ClntObjMgrCreate(0, 0);
  ClntObjMgrSetCurrent(mgr);
  s_net->SetObjMgr(mgr);
  ClntObjMgrSetConnection(s_net);
  ClntObjMgrInitialize();
  uint32_t which = data[0];
  Run(which, data + 1, size - 1, 1000);
  // The same body again: it now meets the objects the first run made.
  if (which >= 3)
    Run(which, data + 1, size - 1, 2000);
  ClntObjMgrShutdown();
  ClntObjMgrDestroy(mgr);
  ModelCacheClear();      // the placeholder models of objects whose files are missing
  TextureShutdown();      // and the solid texture they share
  TextureInitialize();
  return 0;
}
