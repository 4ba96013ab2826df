// The client in the world against the test peer: the client services logged in on the peer, a
// map table of two maps (0 "Azeroth", 1 "Kalimdor"), a recording device for the loading screen,
// an event context current on the test thread (its timers fired by FireTimers), and the
// client's and the stand-ins' journals.
#pragma once

#include "MapGen.h"
#include "YFile2.h"

#include <filesystem>

#include "Client/Client.h"
#include "Client/ClientJournal.h"
#include "Client/ClientWorld.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "Event/EvtInt.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "QorServices/FriendList.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "Source/DB/DBTestFiles.h"
#include "Source/QorServices/ServicesFixture.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Gxu/IGxuFont.h"
#include "YLog.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Source/WorldFrameScope.h"
#include "engine/Event/EvtTestSupport.h"
#include "engine/gx/GxTestSupport.h"
#include "world/ObjUpdateBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<std::string>& ClientSteps() {
  static std::vector<std::string> steps;
  return steps;
}

// Journal lines that start with prefix.
inline size_t CountSteps(const std::string& prefix) {
  return (size_t)std::count_if(ClientSteps().begin(), ClientSteps().end(),
                               [&](const std::string& s) { return s.compare(0, prefix.size(), prefix) == 0; });
}

inline size_t CountStandins(const std::string& prefix) {
  return (size_t)std::count_if(StandinCalls().begin(), StandinCalls().end(),
                               [&](const std::string& s) { return s.compare(0, prefix.size(), prefix) == 0; });
}

class WorldTest : public ServicesTest {
protected:
  static constexpr uint64_t PLAYER = 0x42;
  static constexpr uint64_t TARGET = 0x77;

  void SetUp() override {
    m_events.Start();
    SysMessageInitialize();
    ObjectAllocInitialize();
    DbcWriter w = TableWriter("Map.dbc");
    w.AddRow().Int("ID", 0).String("Directory", "Azeroth");
    w.AddRow().Int("ID", 1).String("Directory", "Kalimdor");
    m_files.Put("Map.dbc", w.Build());
    g_mapDB.Load();
    WriteUnitTables();
    WriteMaps();
    WriteInterface();
    m_device   = new CGxDeviceTest;
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    ConnectAndLogin();
    ClientSteps().clear();
    ClientSetJournal([](const char* step, void*) { ClientSteps().push_back(step); }, nullptr);
    // The glue screens are recorded, not built.
    static const CLIENTWORLDGLUE s_recordingGlue = {
        [] { StandinsRecord("CGlueMgr::Resume"); },
        [](uint32_t state) { StandinsRecord("CGlueMgr::SetState(%u)", state); },
        [](const char* screen) { StandinsRecord("CGlueMgr::SetScreen(\"%s\")", screen); },
    };
    ClientWorldSetGlue(&s_recordingGlue);
    ClientSetStandinRecorder([](const char* call) { StandinsRecord("%s", call); });
  }

  void TearDown() override {
    ClientLeaveWorld(0, 0, 0);
    TextureGxCacheFlush();   // device textures the world's exit parked (the taxi map's) go with the device
    ClientSetJournal(nullptr, nullptr);
    ClientWorldSetGlue(nullptr);
    ClientSetStandinRecorder(nullptr);
    FrameXML_UnregisterFactories();
    GxuFontShutdown();
    YLogSetDirectory("");
    CGGameUI::ClearTarget(false);
    CGUnit_C::SetActiveMover(0);
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
    g_mapDB.Unload();
    g_creatureDisplayInfoDB.Unload();
    g_creatureModelDataDB.Unload();
    g_creatureSoundDataDB.Unload();
    g_unitBloodLevelsDB.Unload();
    SysMessageDestroy();
    m_events.Stop();
  }

  // World entry refuses empty unit tables: one row each that no unit of these tests names.
  void WriteUnitTables() {
    for (const char* file : {"CreatureDisplayInfo.dbc", "CreatureModelData.dbc", "CreatureSoundData.dbc",
                             "UnitBloodLevels.dbc"}) {
      DbcWriter w = TableWriter(file);
      w.AddRow().Int("ID", 9999);
      m_files.Put(file, w.Build());
    }
    g_creatureDisplayInfoDB.Load();
    g_creatureModelDataDB.Load();
    g_creatureSoundDataDB.Load();
    g_unitBloodLevelsDB.Load();
  }

  // The shipped game interface and default key bindings.
  void WriteInterface() {
    std::string base = m_files.Path("x");
    base.resize(base.size() - std::string("DBFilesClient/x").size());
    std::filesystem::copy(std::filesystem::path(TestDataDir()) / "Interface", base + "Interface",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy(std::filesystem::path(TestDataDir()) / "QTF", base + "QTF",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(base + "Fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", base + "Fonts/FRIZQT__.TTF",
                               std::filesystem::copy_options::overwrite_existing);
    YFileRescanBaseDir();
    YLogSetDirectory(base.c_str());
    GxuFontInitialize();
    FrameXML_RegisterDefaultFactories();
    WorldFrameInstallHooks();
    CGGameUI::RegisterFrameTypes();
    CGScriptEvents::InitEventNames();
  }

  // Both maps: one flat area around the world's origin, where the tests enter.
  void WriteMaps() {
    std::string base = m_files.Path("x");
    base.resize(base.size() - std::string("DBFilesClient/x").size());
    MapGenTable table;
    for (uint32_t c = 0; c < 256; ++c)
      table.areas[31 * 64 + 31].chunks[c] = MapGenFlatChunk(c / 16, c % 16, 0.0f);
    MapGenFile file = MapGenWriteTable(table);
    for (const char* name : {"Azeroth", "Kalimdor"}) {
      std::string dir = base + "World/Maps/" + name;
      std::filesystem::create_directories(dir);
      MapGenWriteFile(dir + "/" + name + ".qdt", file.bytes);
    }
    YFileRescanBaseDir();
  }

  // The game interface loads its own event names: the services' listener goes first.
  void Enter(int32_t mapId = 0) {
    delete m_listener;
    m_listener = nullptr;
    ClientEnterWorld(mapId, 1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(ClientIsInWorld());
  }

  // Console lines equal to text, and whether one holds part.
  size_t Printed(const std::string& text) const {
    return (size_t)std::count_if(m_console.lines.begin(), m_console.lines.end(),
                                 [&](const ConsoleLine& l) { return l.text == text; });
  }
  bool Contains(const std::string& part) const {
    return std::any_of(m_console.lines.begin(), m_console.lines.end(),
                       [&](const ConsoleLine& l) { return l.text.find(part) != std::string::npos; });
  }

  void FireTimers() { EvtTimerProcess(m_events.Get()); }

  // The active player at (x, y, z) facing `facing`, with `target` as its target.
  void CreatePlayer(float x, float y, float z, float facing, uint64_t target = 0) {
    testpeer::ObjUpdateBuilder create;
    create.Create(PLAYER, 4,
                  testpeer::ObjUpdateBuilder::CreateFields(
                      PLAYER, 4, {{UNIT_FIELD_TARGET, (uint32_t)target}, {UNIT_FIELD_TARGET + 1, (uint32_t)(target >> 32)}}),
                  1);
    m_peer.Send(testpeer::UPDATE_OBJECT, create.Body());
    testpeer::MoveRecord move;
    move.pos[0] = x, move.pos[1] = y, move.pos[2] = z, move.facing = facing;
    testpeer::ObjUpdateBuilder moved;
    moved.Movement(PLAYER, move);
    m_peer.Send(testpeer::UPDATE_OBJECT, moved.Body());
    ASSERT_TRUE(Pump([&] {
      CGObject_C* o = ClntObjMgrGetObjectPtr(PLAYER);
      return o && static_cast<CGUnit_C*>(o)->m_movement.m_position.x == x;
    }));
    ASSERT_EQ(ClntObjMgrGetActivePlayer(), PLAYER);
  }

  DBFilesDir      m_files;
  CGxDeviceTest*  m_device   = nullptr;
  CGxDevice*      m_previous = nullptr;
  evttest::FakeClockContext m_events;
};
