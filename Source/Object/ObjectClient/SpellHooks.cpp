/*
 * Keeps the table of functions through which spell operations are reached, with every entry
 * callable at any time. g_spellHooks starts as a copy of s_defaults, whose functions do nothing or
 * give an empty answer. SpellSetHooks puts those defaults back and then lays the given table's
 * non-null entries over them. Callers can therefore call through an entry without a null test, and
 * each installation replaces the earlier one whole.
 */
#include "Object/ObjectClient/SpellHooks.h"

namespace {

void     NoCall() {}
bool     NoCast(int32_t, CGItem_C*) { return false; }
void     NoCancel(int, int, uint32_t) {}
uint64_t NoGUID() { return 0; }
int      NotTargeting() { return 0; }
bool     NoTarget(CGObject_C*) { return false; }
int      NoLocation(const NQuillan::C3Vector&) { return 0; }
// Writes zeros instead of leaving the outputs alone, so a caller's uninitialised locals are
// defined after the call. Either pointer may be null.
void     NoRange(int32_t, float* minRange, float* maxRange) {
  if (minRange)
    *minRange = 0.0f;
  if (maxRange)
    *maxRange = 0.0f;
}
void NoPoints(const SpellRec*, uint32_t, int32_t* minPoints, int32_t* maxPoints, uint32_t, int32_t) {
  if (minPoints)
    *minPoints = 0;
  if (maxPoints)
    *maxPoints = 0;
}

CSpellVisual* NoVisual(const NQuillan::C3Vector&, uint32_t, const SpellVisualKitRec*) { return nullptr; }
void          NoRelease(CSpellVisual*) {}
void          NoStop(int32_t, CGUnit_C*, uint32_t, uint32_t) {}
void          NoKit(CGUnit_C*, const SpellVisualKitRec*, uint32_t, int) {}
void          NoShakes(uint32_t, const NQuillan::C3Vector&) {}
int32_t       NoTransition(int32_t) { return -1; }
void          NoLightning(CGUnit_C*, const SpellVisualKitRec*, uint32_t, LightningObject** holder, uint32_t size) {
  // Clears the caller's whole array, so no entry is later taken for a live object. A null holder
  // ends the loop at once.
  for (uint32_t i = 0; holder && i < size; ++i)
    holder[i] = nullptr;
}
void               NoEnd(LightningObject*) {}
FishingLineObject* NoLine(const SpellVisualKitRec*, uint64_t, uint64_t) { return nullptr; }
void               NoLineCall(FishingLineObject*) {}
bool               NoAura(const SpellRec*) { return false; }
OrrindelObject*    NoShards(const NQuillan::C3Vector&, float, const SpellVisualKitRec*) { return nullptr; }
void               NoShardsCall(OrrindelObject*) {}
const char*        NoAuraName(int32_t) { return nullptr; }

// Filled by position, so the order must follow the declaration of SPELLHOOKS. Several entries
// share a signature, and swapping two of those would still compile. An entry left off the end
// would be null.
constexpr SPELLHOOKS s_defaults = {NoCall,   NoCall,   NoCast,     NoCancel, NoGUID,   NoGUID,   NotTargeting, NoCall,
                                   NotTargeting, NoCall, NoTarget, NoLocation, NoRange, NoPoints, NoVisual, NoRelease, NoStop, NoKit, NoShakes,
                                   NoTransition, NoLightning, NoEnd, NoLine, NoLineCall, NoLineCall, NoCall,
                                   NoAura, NoShards, NoShardsCall, NoAuraName};

template <typename F>
void Take(F& member, F given) {
  // A null entry keeps the default already in place, so a table may fill in only some hooks.
  if (given)
    member = given;
}

}  // namespace

// Copied from a constant, so it is ready before any static constructor that might call through it.
SPELLHOOKS g_spellHooks = s_defaults;

void SpellSetHooks(const SPELLHOOKS* hooks) {
  // Restoring first keeps hooks of an earlier table from surviving: if that one set PlayKit and
  // the new one does not, NoKit is back. The argument must not be g_spellHooks itself, which is
  // overwritten here before being read.
  g_spellHooks = s_defaults;
  if (!hooks)
    return;
  // The pointers are copied, so the given table need not outlive the call. A new hook needs both a
  // default above and a line here.
  Take(g_spellHooks.Initialize, hooks->Initialize);
  Take(g_spellHooks.Shutdown, hooks->Shutdown);
  Take(g_spellHooks.CastSpell, hooks->CastSpell);
  Take(g_spellHooks.CancelSpell, hooks->CancelSpell);
  Take(g_spellHooks.CancelAutoRepeat, hooks->CancelAutoRepeat);
  Take(g_spellHooks.AuraEffectName, hooks->AuraEffectName);
  Take(g_spellHooks.GetCurrentSpellItem, hooks->GetCurrentSpellItem);
  Take(g_spellHooks.GetPendingUnitTarget, hooks->GetPendingUnitTarget);
  Take(g_spellHooks.IsTargeting, hooks->IsTargeting);
  Take(g_spellHooks.CancelTargeting, hooks->CancelTargeting);
  Take(g_spellHooks.IsModelRotatable, hooks->IsModelRotatable);
  Take(g_spellHooks.RotateModel, hooks->RotateModel);
  Take(g_spellHooks.TargetObject, hooks->TargetObject);
  Take(g_spellHooks.TargetLocation, hooks->TargetLocation);
  Take(g_spellHooks.GetSpellRange, hooks->GetSpellRange);
  Take(g_spellHooks.GetEffectPoints, hooks->GetEffectPoints);
  Take(g_spellHooks.CreateAreaVisual, hooks->CreateAreaVisual);
  Take(g_spellHooks.ReleaseAreaVisual, hooks->ReleaseAreaVisual);
  Take(g_spellHooks.StopPrecast, hooks->StopPrecast);
  Take(g_spellHooks.PlayKit, hooks->PlayKit);
  Take(g_spellHooks.PlayCameraShakes, hooks->PlayCameraShakes);
  Take(g_spellHooks.GetPrecastTransition, hooks->GetPrecastTransition);
  Take(g_spellHooks.CreateHeldLightning, hooks->CreateHeldLightning);
  Take(g_spellHooks.EndLightning, hooks->EndLightning);
  Take(g_spellHooks.CreateChannelLine, hooks->CreateChannelLine);
  Take(g_spellHooks.ShowChannelLine, hooks->ShowChannelLine);
  Take(g_spellHooks.DestroyChannelLine, hooks->DestroyChannelLine);
  Take(g_spellHooks.AppliesAura36Or56, hooks->AppliesAura36Or56);
  Take(g_spellHooks.CreateAreaShards, hooks->CreateAreaShards);
  Take(g_spellHooks.StopAreaShards, hooks->StopAreaShards);
}
