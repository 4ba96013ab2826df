// The game interface's harness: the shipped interface (data/Interface, data/QTF) in a data
// directory that is also the working directory, with Harness.xml appended to the table of
// contents (a frame that records every named game event as "NAME(arg1);" in the global "events");
// a small world of fake objects answered through the interface's hooks; the messages sent; the
// test clock.
#pragma once

#include "Common/ComponentTestSupport.h"
#include "engine/Event/EvtTestSupport.h"
#include "Source/Ui/support/ScriptEval.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "Gxu/IGxuFont.h"
#include "Ui/WorldFrame/WorldFrameInstall.h"
#include "Ui/WorldFrameHooks.h"
#include "YLog.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Os/Time.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGLootFrame.h"
#include "Game/Loot.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGUIBindings.h"
#include "Ui/GameUIHooks.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace gameui_test {

struct FakeObject {
  uint64_t guid       = 0;
  uint32_t typeMask   = 0x09;
  float    pos[3]     = {};
  int      dead       = 0;
  uint32_t flags      = 0;
  int      reaction   = 3;
  int      attackable = 1;
  uint32_t bytes1     = 0;
  int      watches    = 0;
  uint64_t owner      = 0;
  int      locked     = 0;
  std::string name;
};

struct Mirror {
  uint32_t         offset, count;
  uint64_t         guid;
  GAMEUIMIRRORPROC proc;
};

struct World {
  std::map<uint64_t, FakeObject> objects;
  uint64_t                       player = 0;
  int                            combat = 0;
  std::vector<Mirror>            mirrors;
  std::vector<std::string>       calls;     // what the hooks were asked, in order
  std::vector<std::vector<uint8_t>> sent;   // message bodies
  std::vector<uint64_t>          inventory;
};

inline World s_world;
inline uint32_t s_now = 1000;
inline uint64_t TestClock() { return (uint64_t)s_now * 1000000u; }

inline FakeObject* Fake(CGObject_C* o) { return reinterpret_cast<FakeObject*>(o); }
inline void Call(const std::string& c) { s_world.calls.push_back(c); }

inline CGObject_C* ObjectPtr(uint64_t guid) {
  auto it = s_world.objects.find(guid);
  return it == s_world.objects.end() ? nullptr : reinterpret_cast<CGObject_C*>(&it->second);
}

inline void FakeSend(CDataStore* msg) {
  const void* data = nullptr;
  uint32_t    size = 0, alloc = 0;
  msg->GetBufferParams(&data, &size, &alloc);
  s_world.sent.emplace_back((const uint8_t*)data, (const uint8_t*)data + size);
}

// H_call(f, ...): the script state has no pcall; false and the message on an error, else true and
// the results.
inline int ScriptCall(lua_State* L) {
  int args = lua_gettop(L) - 1;
  if (lua_pcall(L, args, LUA_MULTRET, 0)) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, 1);
  return lua_gettop(L);
}

inline GAMEUIHOOKS FakeHooks() {
  GAMEUIHOOKS h = {};
  h.ActivePlayer   = [] { return s_world.player; };
  h.ObjectPtr      = ObjectPtr;
  h.ObjectGUID     = [](CGObject_C* o) { return Fake(o)->guid; };
  h.ObjectTypeMask = [](CGObject_C* o) { return Fake(o)->typeMask; };
  h.ObjectPosition = [](CGObject_C* o, float xyz[3]) { memcpy(xyz, Fake(o)->pos, sizeof Fake(o)->pos); };
  h.ObjectHighlight = [](CGObject_C* o, uint32_t type, int on) {
    Call((on ? "highlight " : "unhighlight ") + std::to_string(type) + " " + std::to_string(Fake(o)->guid));
  };
  h.ObjectHasModel = [](CGObject_C*) { return 1; };
  h.ObjectCanClickTarget = [](CGObject_C*) { return 1; };
  h.ObjectClick    = [](CGObject_C* o) { Call("click " + std::to_string(Fake(o)->guid)); };
  h.ObjectInteract = [](CGObject_C* o) { Call("interact " + std::to_string(Fake(o)->guid)); };
  h.EnumVisibleObjects = [](GAMEUIENUMPROC proc, void* param) {
    for (auto& [guid, o] : s_world.objects)
      if (!proc(param, guid))
        return 0;
    return 1;
  };
  h.AddMirrorHandler = [](uint32_t offset, uint32_t count, uint64_t guid, GAMEUIMIRRORPROC proc) {
    s_world.mirrors.push_back({offset, count, guid, proc});
  };
  h.RemoveMirrorHandler = [](uint32_t offset, GAMEUIMIRRORPROC proc, uint64_t guid) {
    for (auto it = s_world.mirrors.begin(); it != s_world.mirrors.end(); ++it)
      if (it->offset == offset && it->proc == proc && it->guid == guid) {
        s_world.mirrors.erase(it);
        return;
      }
  };
  h.UnitIsDead   = [](CGObject_C* o) { return Fake(o)->dead; };
  h.UnitFlags    = [](CGObject_C* o) { return Fake(o)->flags; };
  h.UnitBytes1   = [](CGObject_C* o) { return Fake(o)->bytes1; };
  h.UnitCanAttack = [](CGObject_C*, CGObject_C* b) { return Fake(b)->attackable; };
  h.UnitReaction = [](CGObject_C* a, CGObject_C*) { return Fake(a)->reaction; };
  // The unit's watch count installs and removes the hooks, as the unit class does.
  h.UnitAddEventWatch = [](CGObject_C* o) {
    if (Fake(o)->watches++ == 0)
      CGScriptEvents::InstallUnitHooks(o);
  };
  h.UnitReleaseEventWatch = [](CGObject_C* o) {
    if (--Fake(o)->watches == 0)
      CGScriptEvents::RemoveUnitHooks(o);
  };
  h.UnitPlayNPCSound = [](CGObject_C* o, uint32_t kind) { Call("npcsound " + std::to_string(kind) + " " + std::to_string(Fake(o)->guid)); };
  h.UnitSetTargetGUID = [](CGObject_C*, uint64_t guid) { Call("lookat " + std::to_string(guid)); };
  h.FieldBase = [](uint32_t typeId) { return typeId == 4 ? 736 : 24; };
  h.PlayerCombatMode = [](CGObject_C*) { return s_world.combat; };
  h.PlayerSetCombatMode = [](int on) {
    s_world.combat = on;
    Call("combat " + std::to_string(on));
  };
  h.PlayerInventoryCount = [](CGObject_C*) { return (uint32_t)s_world.inventory.size(); };
  h.PlayerInventoryGUID  = [](CGObject_C*, uint32_t slot) { return slot < s_world.inventory.size() ? s_world.inventory[slot] : 0; };
  h.ItemSetLocked = [](CGObject_C* o, int locked) { Fake(o)->locked = locked; };
  h.ItemOwner = [](CGObject_C* o) { return Fake(o)->owner; };
  h.ItemName  = [](CGObject_C* o) { return Fake(o)->name.empty() ? (const char*)nullptr : Fake(o)->name.c_str(); };
  h.Send = FakeSend;
  h.TradeSendCancel = [] { Call("tradecancel"); };
  h.TradeInitiate = [](uint64_t g) { Call("trade " + std::to_string(g)); };
  h.SetCameraTarget = [](CGObject_C* o) { Call(o ? "camera player" : "camera none"); };
  h.WorldFrameExists = [] { return 1; };
  h.SpellCancel = [](int a, int b, uint32_t r) { Call("spellcancel " + std::to_string(a) + std::to_string(b) + " " + std::to_string(r)); };
  return h;
}

// The recorder of every named game event, appended to the shipped table of contents.
inline std::string HarnessXml() {
  std::string list;
  const char* const* names = CGScriptEvents::GetEventNames();
  for (uint32_t i = 0; i < NUM_GAME_SCRIPT_EVENTS; ++i)
    if (names[i] && list.find(std::string("'") + names[i] + "'") == std::string::npos)
      list += std::string("'") + names[i] + "',";
  return "<Ui><Frame name=\"Harness\"><Scripts><OnLoad>"
         "for _, e in {" + list + "} do this:RegisterEvent(e) end"
         "</OnLoad><OnEvent>events = (events or '') .. event .. '(' .. (arg1 or '') .. ');'"
         " if H_onEvent then H_onEvent() end</OnEvent></Scripts></Frame></Ui>";
}

class GameUiWorld : public component_test::ComponentFixture {
protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    namespace fs = std::filesystem;
    m_cwd = fs::current_path();
    fs::copy(fs::path(TestDataDir()) / "Interface", m_dir.File("Interface"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(fs::path(TestDataDir()) / "QTF", m_dir.File("QTF"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(m_dir.File("Fonts"));
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.File("Fonts/FRIZQT__.TTF"),
                  fs::copy_options::overwrite_existing);
    fs::current_path(m_dir.Path());
    YLogSetDirectory((m_dir.Path() + "/").c_str());
    CGScriptEvents::InitEventNames();
    std::ofstream(m_dir.File("Interface/FrameXML/Harness.xml")) << HarnessXml();
    std::ofstream(m_dir.File("Interface/FrameXML/FrameXML.toc"), std::ios::app) << "Interface\\FrameXML\\Harness.xml\n";
    YFileRescanBaseDir();
    s_world = World();
    s_now   = 1000;
    OsTimeSetMonotonicSource(TestClock);
    ConsoleCommandInitialize();
    m_events.Start();
    GxuFontInitialize();
    FrameScript_Initialize();
    FrameXML_RegisterDefaultFactories();
    WorldFrameInstallHooks();
    // The fake world's objects are not the object manager's: the real cursor would read one as
    // an item to find its icon, and the minimap would set up its drawing for a player the object
    // manager does not have (on a device without render targets).
    WORLDFRAMEHOOKS cursor{};
    cursor.CursorSetItem     = [](CGObject_C*) {};
    cursor.MinimapInitialize = [](uint32_t) {};
    cursor.MinimapShutdown   = [] {};
    WorldFrameSetHooks(&cursor);
    LootInitialize();   // the coin values, as the client's start-up builds them
    // Nor would the loot window's portrait find a unit to draw in a fake one.
    LOOTFRAMEHOOKS loot{};
    loot.RenderPortrait = [](CSimpleTexture*, CGObject_C*) {};
    CGLootFrame::SetHooks(&loot);
    CGGameUI::RegisterFrameTypes();
    GAMEUIHOOKS hooks = FakeHooks();
    GameUISetHooks(nullptr);
    GameUISetHooks(&hooks);
    // The unit functions read real units, which this world's fakes are not: the unit frames
    // find no unit and stay hidden.
    GAMEUIMODULEHOOKS units          = {};
    units.RegisterScriptFunctions   = [] { FrameScript_RegisterFunction("UnitExists", [](lua_State*) { return 0; }); };
    units.UnregisterScriptFunctions = [] { FrameScript_UnregisterFunction("UnitExists"); };
    GameUISetModuleHooks(GAMEUIMODULE_UNITFUNCTIONS, &units);
  }
  void TearDown() override {
    // The shared interface state lives for the process: what one test set, the next does not see.
    if (!s_world.player)
      AddPlayer(1);
    CGGameUI::SetMouseover(0, 0, 0.0f, 0.0f);
    CGGameUI::CloseInteraction();
    CGGameUI::ClearCursor(false);
    CGGameUI::SetPlayerControl(1);
    CGGameUI::Shutdown();
    GameUISetModuleHooks(GAMEUIMODULE_UNITFUNCTIONS, nullptr);
    GameUISetHooks(nullptr);
    FrameXML_UnregisterFactories();
    FrameScript_Destroy();
    SimpleFrameRegistry_Destroy();
    m_events.Stop();
    CVarDestroy();
    ConsoleCommandDestroy();
    GxuFontShutdown();
    OsTimeSetMonotonicSource(nullptr);
    LootShutdown();
    YLogSetDirectory("");
    std::filesystem::current_path(m_cwd);
    ComponentFixture::TearDown();
  }

  FakeObject& Add(uint64_t guid, uint32_t typeMask = 0x09, float x = 0.0f) {
    FakeObject& o = s_world.objects[guid];
    o.guid     = guid;
    o.typeMask = typeMask;
    o.pos[0]   = x;
    return o;
  }
  FakeObject& AddPlayer(uint64_t guid) {
    s_world.player = guid;
    return Add(guid, 0x19);
  }

  // The events recorded since the last call.
  std::string Events() {
    const char* text = nullptr;
    std::string events = FrameScript_GetGlobalString("events", &text) && text ? text : "";
    FrameScript_ClearGlobal("events");
    return events;
  }
  // The results of a script expression, ","-separated ("nil" for nil), or "error: " and the text.
  std::string Eval(const std::string& expression) {
    FrameScript_RegisterFunction("H_call", ScriptCall);
    return ScriptEval(expression);
  }
  // The message numbers sent since the last call, "," after each, with a GUID for 304.
  std::string Sent() {
    std::string out;
    for (const std::vector<uint8_t>& m : s_world.sent) {
      uint32_t id = 0;
      memcpy(&id, m.data(), 4);
      out += std::to_string(id);
      if (id == 304 && m.size() >= 12) {
        uint64_t guid;
        memcpy(&guid, m.data() + 4, 8);
        out += "(" + std::to_string(guid) + ")";
      }
      out += ",";
    }
    s_world.sent.clear();
    return out;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(m_dir.File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Idle() { CGGameUI::OnIdle(nullptr, nullptr); }
  // Runs the root's pending layout.
  void Update() { CGGameUI::GetRoot()->OnLayerUpdate(0.01f); }
  static bool IsFunction(const char* name) {
    lua_State* L = FrameScript_GetContext();
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    bool function = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return function;
  }

  evttest::FakeClockContext m_events;
  std::filesystem::path m_cwd;
};

}  // namespace gameui_test
