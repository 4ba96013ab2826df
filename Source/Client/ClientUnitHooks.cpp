// The units' timers run on the client's timer service; installed before any unit exists.
#include "Client/ClientContext.h"

#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WeaponTrails.h"
#include "Game/GameClient/ZoneDebug.h"
#include "Magic/MagicClient/Spell_C.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"

void ClientInstallUnitHooks() {
  UNITHOOKS hooks = {};
  hooks.SetGuidTimer = ClientSetGuidTimer;
  hooks.KillTimer    = ClientKillTimer;
  hooks.NpcInitialize = NpcInitialize;
  hooks.NpcShutdown   = NpcShutdown;
  // The floating names: the name module's handles are opaque to the units.
  hooks.NameGetRenderMode   = PlayerNameGetRenderMode;
  hooks.NameCreate          = [](uint64_t guid) -> void* {
    CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
    return object && object->IsA(TYPE_UNIT) ? PlayerNameCreate(static_cast<CGUnit_C*>(object)) : nullptr;
  };
  hooks.NameRelease         = [](void* name) { PlayerNameRelease(static_cast<HPLAYERNAME>(name)); };
  hooks.NameUpdateColor     = [](void* name) { PlayerNameUpdateColor(static_cast<HPLAYERNAME>(name)); };
  hooks.NameUpdateText      = [](void* name) { PlayerNameUpdateText(static_cast<HPLAYERNAME>(name)); };
  hooks.NameAddWorldText    = [](void* name, uint32_t type, const char* text, uint32_t color, int own) {
    NQuillan::CImVector given(color);
    PlayerNameAddWorldText(static_cast<HPLAYERNAME>(name), type, text, own ? nullptr : &given);
  };
  hooks.NameSetPivot        = [](void* name, const NQuillan::C3Vector& pivot) {
    PlayerNameSetPivot(static_cast<HPLAYERNAME>(name), pivot);
  };
  hooks.NameUpdateWorldText = [](void* name) { PlayerNameUpdateWorldText(static_cast<HPLAYERNAME>(name)); };
  // The weapon trails: their objects are opaque to the units as well.
  hooks.TrailCreate         = [](HMODEL model) -> void* { return WeaponTrailsCreate(model); };
  hooks.TrailDestroy        = [](void* trail) { WeaponTrailsDestroy(static_cast<WTOBJECT*>(trail)); };
  hooks.TrailStartSwing     = [](void* trail, const NQuillan::CImVector& color, int32_t fadeRate, uint32_t duration) {
    WeaponTrailsStartSwing(static_cast<WTOBJECT*>(trail), &color, fadeRate, duration);
  };
  UnitSetHooks(&hooks);
  // The units and items reach the spell module through its hooks.
  SpellInstallHooks();
}
