#include "Object/ObjectClient/UnitHooks.h"

namespace {

uint32_t NoTimer(uint32_t, EvtGuidTimerFunc, uint64_t, void*) { return 0; }
void     NoKill(uint32_t, const void*, const char*) {}

constexpr UNITHOOKS s_defaults = {NoTimer, NoKill};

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
}
