// The unit benchmarks' world: the object manager over a fresh connection, the unit model and its
// tables in a temporary folder, and units made by one update message, loaded and ready to draw.
// Each aborts when a step fails.
#pragma once

#include "BenchTemp.h"
#include "BenchUnitFiles.h"
#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "Model/ModelSections.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Services/AsyncFileRead.h"
#include "YFile2.h"
#include "world/MovementCodec.h"
#include "world/ObjUpdateBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Starts the objects and the model runtime over the folder BenchTempDir(name), with the unit
// model at "Creature\Biped\Biped.mdx" and its display, sound and blood tables loaded.
// writeTables writes more tables into the table folder it is given (the benchmark loads them).
inline void BenchStartUnitWorld(const char* name, const std::function<void(const std::string&)>& writeTables = {}) {
  ClientObjectsStartShared();
  NetClient* net = new NetClient;
  net->Initialize();
  ClientObjectsBind(net);
  std::string dir = BenchTempDir(name);
  std::filesystem::create_directories(dir + "/DBFilesClient");
  std::filesystem::create_directories(dir + "/Creature/Biped");
  BenchWriteUnitModel(dir + "/Creature/Biped/Biped.mdx");
  BenchWriteUnitTables(dir + "/DBFilesClient/", "Creature\\Biped\\Biped.mdx");
  if (writeTables)
    writeTables(dir + "/DBFilesClient/");
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_creatureModelDataDB.Load();
  g_creatureDisplayInfoDB.Load();
  g_creatureSoundDataDB.Load();
  g_unitBloodLevelsDB.Load();
  AsyncFileReadInitialize();
  ModelInitialize();
}

// Creates count units with GUIDs from base (display 1, full health), at the places place gives
// (the origin without it), waits for their models and answers them in GUID order, each with its
// model ready and first drawn.
inline std::vector<CGUnit_C*> BenchCreateReadyUnits(uint32_t count, uint64_t base,
                                                    const std::function<testpeer::MoveRecord(uint32_t)>& place = {}) {
  testpeer::ObjUpdateBuilder b;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t guid = base + i;
    b.Create(guid, ID_UNIT,
             testpeer::ObjUpdateBuilder::CreateFields(guid, ID_UNIT,
                                                      {{UNIT_FIELD_DISPLAYID, 1}, {UNIT_FIELD_HEALTH, 100},
                                                       {UNIT_FIELD_MAXHEALTH, 100}}),
             0, place ? place(i) : testpeer::MoveRecord{});
  }
  testpeer::Bytes body = b.Body();
  CDataStore      msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  ClntObjMgrHandleUpdateObject(1, &msg);
  for (int i = 0; i < 10000 && (ModelAsyncWaitingCount() || ModelAsyncPendingCount() || AsyncFileReadIsBusy()); ++i) {
    AsyncFileReadWaitAll();
    AsyncFileReadPoll(nullptr, nullptr);
  }
  std::vector<CGUnit_C*> units;
  for (uint32_t i = 0; i < count; ++i) {
    CGObject_C* object = ClntObjMgrGetObjectPtr(base + i);
    if (!object)
      abort();
    CGUnit_C* unit = static_cast<CGUnit_C*>(object);
    unit->UpdateModelReady();
    unit->OnFirstDrawReady();
    if (!ModelIsLoaded(unit->CharModel(), 0))
      abort();
    units.push_back(unit);
  }
  return units;
}
