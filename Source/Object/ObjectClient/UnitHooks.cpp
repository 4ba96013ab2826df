#include "Object/ObjectClient/UnitHooks.h"

namespace {

uint32_t NoTimer(uint32_t, EvtGuidTimerFunc, uint64_t, void*) { return 0; }
void     NoKill(uint32_t, const void*, const char*) {}
void     NoNpc() {}

constexpr UNITHOOKS s_defaults = {NoTimer, NoKill, NoNpc, NoNpc};

}  // namespace

UNITHOOKS g_unitHooks = s_defaults;

void UnitSetHooks(const UNITHOOKS* hooks) {
  g_unitHooks = s_defaults;
  if (!hooks)
    return;
  if (hooks->SetGuidTimer)
    g_unitHooks.SetGuidTimer = hooks->SetGuidTimer;
  if (hooks->KillTimer)
    g_unitHooks.KillTimer = hooks->KillTimer;
  if (hooks->NpcInitialize)
    g_unitHooks.NpcInitialize = hooks->NpcInitialize;
  if (hooks->NpcShutdown)
    g_unitHooks.NpcShutdown = hooks->NpcShutdown;
}
