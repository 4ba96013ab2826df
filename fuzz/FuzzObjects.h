// Start-up and per-input cycle of the targets that feed the object manager: each input runs on a
// fresh manager bound to one initialised, unconnected net client.
#pragma once

#include "FuzzModels.h"

#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"

#include "Net/NetClient/NetClient.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Services/SysMessage.h"
#include "WorldClient/MapMem.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The library, an empty data folder (objects look up their model files, and an empty tree keeps
// the loose-file table small), the device their models load textures on, the system messages
// (silent), the object heaps and the manager's shared state. Returns the net client; it and the
// world's pooled entity records live until the process ends.
inline NetClient* FuzzStartObjects() {
  FuzzStartLibrary();
  FuzzDataDir();
  FuzzStartModels();
  atexit([] {
    YFileRescanBaseDir();
    MapMemShutdown();
  });
  ClientObjectsStartShared();
  NetClient* net = new NetClient;
  net->Initialize();
  return net;
}

// One input's object manager: created, current and bound to the net client while the scope
// lasts; at its end it is shut down and destroyed, and the models and textures its objects made
// go with it.
class FuzzObjMgrScope {
public:
  explicit FuzzObjMgrScope(NetClient* net) : m_mgr(ClientObjectsBind(net)) {}
  ~FuzzObjMgrScope() {
    ClntObjMgrShutdown();
    ClntObjMgrDestroy(m_mgr);
    FuzzFreeModels();
  }
  FuzzObjMgrScope(const FuzzObjMgrScope&)            = delete;
  FuzzObjMgrScope& operator=(const FuzzObjMgrScope&) = delete;

private:
  ClntObjMgr* m_mgr;
};

// The unit system refuses empty display tables: one row each, in the data folder.
inline void FuzzWriteUnitTables() {
  std::string dir = std::string(FuzzDataDir()) + "/DBFilesClient/";
  std::filesystem::create_directories(dir);
  for (const char* file : {"CreatureDisplayInfo.dbc", "CreatureModelData.dbc", "CreatureSoundData.dbc",
                           "UnitBloodLevels.dbc"}) {
    DbcWriter writer(*DbcFindLayout(file));
    writer.AddRow().Int("ID", 9999);
    std::string error;
    if (!writer.Write(dir + file, &error))
      abort();
  }
  YFileRescanBaseDir();
  g_creatureDisplayInfoDB.Load();
  g_creatureModelDataDB.Load();
  g_creatureSoundDataDB.Load();
  g_unitBloodLevelsDB.Load();
}
