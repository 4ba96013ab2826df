// A unit event for a unit that two tokens name ("player", "target"), raised through
// CGScriptEvents::SignalUnitEvent to one script OnEvent handler, against the two direct
// FrameScript_SignalEventArgs(n, "%s", token) calls it makes.
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr uint64_t PLAYER      = 0x42;
constexpr uint32_t UNIT_HEALTH = 16;

class Listener : public FrameScript_Object {
public:
  Listener() { RegisterScriptObject("BenchUnitFrame"); }
  ~Listener() override { UnregisterScriptObject("BenchUnitFrame"); }
  const char* GetName() override { return "BenchUnitFrame"; }
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }
};

// The player is also the target; the object itself is never read, only compared.
struct World {
  World() {
    FrameScript_Initialize();
    CGScriptEvents::InitEventNames();
    FrameScript_SetScriptEvents(CGScriptEvents::GetEventNames(), NUM_GAME_SCRIPT_EVENTS);
    CGScriptEvents::SetActive(true);
    GAMEUIHOOKS hooks  = {};
    hooks.ActivePlayer = [] { return PLAYER; };
    GameUISetHooks(&hooks);
    CGGameUI::Target(PLAYER);
    listener = new Listener;
    listener->SetOnEventHandler("if arg1 == 'target' then count = (count or 0) + 1 end");
    listener->RegisterScriptEvent("UNIT_HEALTH");
  }
  ~World() {
    CGGameUI::ClearTarget(false);
    delete listener;
    CGScriptEvents::SetActive(false);
    GameUISetHooks(nullptr);
    FrameScript_ClearScriptEvents();
    FrameScript_Destroy();
  }
  Listener* listener = nullptr;
};

void Ours_UnitEventTwoTokens(benchmark::State& state) {
  World world;
  for (auto _ : state)
    CGScriptEvents::SignalUnitEvent(PLAYER, UNIT_HEALTH);
}

void Base_UnitEventTwoTokens(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    FrameScript_SignalEventArgs(UNIT_HEALTH, "%s", "player");
    FrameScript_SignalEventArgs(UNIT_HEALTH, "%s", "target");
  }
}

}  // namespace

BENCHMARK(Ours_UnitEventTwoTokens);
BENCHMARK(Base_UnitEventTwoTokens);
