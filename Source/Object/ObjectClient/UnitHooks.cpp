/*
 * Keeps the table of calls through which unit code reaches timers, NPC messages, floating names
 * and weapon trails. The table starts out filled with do-nothing defaults that return 0 or null,
 * so calling through it works before anything is installed. UnitSetHooks rebuilds it from those
 * defaults and the members it is given, and UnitHooks() hands out the result.
 */
#include "Object/ObjectClient/UnitHooks.h"

namespace {

uint32_t NoTimer(uint32_t, EvtGuidTimerFunc, uint64_t, void*) { return 0; }
void     NoKill(uint32_t, const void*, const char*) {}
void     NoNpc() {}
void*    NoName(uint64_t) { return nullptr; }
void     NoNameCall(void*) {}
void     NoText(void*, uint32_t, const char*, uint32_t, int) {}
void     NoPivot(void*, const NQuillan::C3Vector&) {}
uint32_t NoRenderMode() { return 0; }
void*    NoTrail(HMODEL) { return nullptr; }
void     NoSwing(void*, const NQuillan::CImVector&, int32_t, uint32_t) {}

// Filled by position, so the order must follow UNITHOOKS; members with the same signature would
// swap without a compile error.
constexpr UNITHOOKS s_defaults = {NoTimer, NoKill, NoNpc, NoNpc, NoName, NoNameCall, NoNameCall, NoNameCall,
                                  NoText, NoPivot, NoNameCall, NoRenderMode, NoTrail, NoNameCall, NoSwing};

}  // namespace

UNITHOOKS g_unitHooks = s_defaults;

void UnitSetHooks(const UNITHOOKS* hooks) {
  // Each call starts again from the defaults, so installs do not add up: a second call that sets
  // only KillTimer drops an earlier SetGuidTimer. Only the pointers are copied; the caller's
  // struct may go afterwards.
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
  if (hooks->NameCreate)
    g_unitHooks.NameCreate = hooks->NameCreate;
  if (hooks->NameRelease)
    g_unitHooks.NameRelease = hooks->NameRelease;
  if (hooks->NameUpdateColor)
    g_unitHooks.NameUpdateColor = hooks->NameUpdateColor;
  if (hooks->NameUpdateText)
    g_unitHooks.NameUpdateText = hooks->NameUpdateText;
  if (hooks->NameAddWorldText)
    g_unitHooks.NameAddWorldText = hooks->NameAddWorldText;
  if (hooks->NameSetPivot)
    g_unitHooks.NameSetPivot = hooks->NameSetPivot;
  if (hooks->NameUpdateWorldText)
    g_unitHooks.NameUpdateWorldText = hooks->NameUpdateWorldText;
  if (hooks->NameGetRenderMode)
    g_unitHooks.NameGetRenderMode = hooks->NameGetRenderMode;
  if (hooks->TrailCreate)
    g_unitHooks.TrailCreate = hooks->TrailCreate;
  if (hooks->TrailDestroy)
    g_unitHooks.TrailDestroy = hooks->TrailDestroy;
  if (hooks->TrailStartSwing)
    g_unitHooks.TrailStartSwing = hooks->TrailStartSwing;
}
