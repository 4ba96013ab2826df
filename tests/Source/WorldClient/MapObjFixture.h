// The map-object tests' surroundings: a data directory, the test device, the asynchronous
// reader, system messages and debug output captured, and loading a QmoFile by name.
#pragma once

#include "Os/OSSystem.h"
#include "Services/AsyncFileRead.h"
#include "WorldClient/DayNight.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "TestSupport.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/World.h"
#include "WorldFixture.h"
#include "YFile2.h"
#include "tools/qmo-writer/QmoWrite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

// Tests derive from this fixture; one that overrides SetUp and TearDown calls this SetUp first and
// this TearDown last, as its own records live in the pools set up here.
class MapObjTest : public testing::Test {
protected:
  // Static because the hooks are plain functions with no object behind them; SetUp empties both
  // lists so no test sees another's text.
  static inline std::vector<std::string> s_messages;
  static inline std::vector<std::string> s_debug;
  static void OnMessage(const char* text, int32_t) { s_messages.push_back(text); }
  static void OnDebug(const char* text) { s_debug.push_back(text); }

  void SetUp() override {
    s_messages.clear();
    s_debug.clear();
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    SysMessageInitialize();
    SysMessageSetCallback(OnMessage);
    YDebugSetOutputHook(OnDebug);
    AsyncFileReadInitialize();
    TextureInitialize();
    MapMemInitialize();
    CMapObj::ResetStatics();
    g_mapLoadSynchronous = 1;
    CWorld::renderFlags  = 0;
    CWorld::frameSeconds = 0.0f;
  }
  void TearDown() override {
    g_mapLoadSynchronous = 0;
    // Objects go back while the reader and textures still run; reads in flight are then waited for
    // and drained before either service is shut down.
    for (CMapObj* m : m_loaded)
      MapMemFreeMapObj(m);
    CMapObj::Purge();
    AsyncFileReadWaitAll();
    Drain();
    // Drawn group liquids made the terrain's frames of their types.
    for (uint32_t type = 0; type < LIQUID_COUNT; ++type)
      MapWaterReleaseLiquidTextures(type);
    TextureShutdown();
    AsyncFileReadDestroy();
    MapMemShutdownMapObjs();
    YDebugSetOutputHook(nullptr);
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
    YFileDestroy();
  }

  // Polls until the reader is idle, at most 10000 times so a stuck read can't hang the test here,
  // with one last poll after the loop.
  static void Drain() {
    for (int i = 0; i < 10000 && AsyncFileReadIsBusy(); ++i) {
      AsyncFileReadPoll(nullptr, nullptr);
      OsSleep(0);
    }
    AsyncFileReadPoll(nullptr, nullptr);
  }

  // "\\" in the name separates folders.
  void Put(std::string name, const std::vector<uint8_t>& bytes) {
    for (char& c : name)
      c = c == '\\' ? '/' : c;
    // Parents come first: A/B/c.qmo makes A, then A/B. A folder that already exists does no harm,
    // as mkdir's result is ignored.
    for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
      mkdir(m_dir.File(name.substr(0, at)).c_str(), 0755);
    ASSERT_TRUE(QmoWriteFile(m_dir.File(name), bytes));
    YFileRescanBaseDir();
  }

  // A pool object that read the bytes as "World\\B.qmo" (null when Read answered 0).
  CMapObj* Load(const std::vector<uint8_t>& bytes, bool synchronous = true) {
    Put("World\\B.qmo", bytes);
    g_mapLoadSynchronous = synchronous;
    CMapObj* m           = MapMemAllocMapObj();
    // Recorded before Read, so an object whose read fails is still freed by TearDown; callers must
    // not free it themselves.
    m_loaded.push_back(m);
    if (!m->Read("World\\B.qmo"))
      return nullptr;
    if (!synchronous) {
      m->WaitLoad();
      Drain();
    }
    return m;
  }

  bool HasMessage(const std::string& prefix) const {
    for (const std::string& m : s_messages)
      if (m.compare(0, prefix.size(), prefix) == 0)
        return true;
    return false;
  }

  // Declared first, so the device is built before the other members and destroyed after them.
  WorldDeviceScope      m_device;
  TempDir               m_dir;
  std::vector<CMapObj*> m_loaded;   // freed by the pool at the end
};
