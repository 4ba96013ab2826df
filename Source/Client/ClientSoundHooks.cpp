// What game sound asks of the objects, the units, the world and the pre-game screens, answered
// for it; installed before game sound starts.
#include "Client/ClientContext.h"

#include "Game/GameClient/GameTime_C.h"
#include "Game/GameTime.h"
#include "Glue/CGlueMgr.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "SoundInterface/SoundHooks.h"
#include "WorldClient/World.h"

using NQuillan::C3Vector;

namespace {

constexpr uint32_t TYPE_ITEM   = 0x02;
constexpr uint32_t TYPE_UNIT   = 0x08;
constexpr uint32_t TYPE_PLAYER = 0x10;
// Byte offset 112 over four bytes a word gives index 28 into the unit's words.
constexpr uint32_t UNIT_BYTES0_WORD = 112 / 4;   // race in byte 0, gender in byte 2

// A zero GUID stands for no object and is answered without a lookup.
CGObject_C* ObjectPtr(uint64_t guid) { return guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr; }
// This hook and the next three dereference the object at once, so the caller must pass one that is
// not null.
uint64_t    ObjectGUID(CGObject_C* object) { return object->GetGUID(); }
uint32_t    ObjectTypeMask(CGObject_C* object) { return object->GetTypeMask(); }
void        ObjectPosition(CGObject_C* object, C3Vector* position) { object->GetPosition(position); }
CMapEntity* ObjectEntity(CGObject_C* object) { return object->m_entity; }

// Gives the whole packed word and leaves the unpacking to the caller: 0x00010002 means race 2 and
// gender 1. An object that is no unit, or a unit without its field block, gives 0.
uint32_t UnitBytes0(CGObject_C* object) {
  if (!object->IsA(TYPE_UNIT))
    return 0;
  CGUnit_C* unit = static_cast<CGUnit_C*>(object);
  return unit->m_unit ? unit->m_unit->words[UNIT_BYTES0_WORD] : 0;
}

// The type is tested before the cast, because static_cast checks nothing at run time. Objects
// other than items have no sound group and give null.
const ItemGroupSoundsRec* ItemGroupSounds(CGObject_C* object) {
  return object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object)->m_soundGroup : nullptr;
}

// Does nothing for an object that is no unit, so the caller need not test the type first.
void UnitPlayLoopSound(CGObject_C* object, uint32_t entry) {
  if (object->IsA(TYPE_UNIT))
    static_cast<CGUnit_C*>(object)->StartSpellLoopSound(entry);
}

void PlayerPlayVocal(CGObject_C* object, uint32_t category) {
  if (object->IsA(TYPE_PLAYER))
    static_cast<CGPlayer_C*>(object)->PlayVocal(category);
}

// The game clock's minute of the day, or -1 while the server has not set its time.
int32_t GameMinuteOfDay() {
  // Zero is a valid hour and a valid minute, so only a negative value counts as unset.
  const QorTime& t = GameTime_C_GetClock()->GetTime();
  return t.hour < 0 || t.minute < 0 ? -1 : t.GetMinutesOfDay();
}

int GlueIsInitialized() { return CGlueMgr::IsInitialized(); }
int GlueIsSuspended()   { return CGlueMgr::IsSuspended(); }

}  // namespace

void ClientInstallSoundHooks() {
  // Starts zeroed, so an entry without an assignment below is a null pointer. The table is a
  // local, so its address holds only until this function returns.
  SOUNDHOOKS hooks = {};
  hooks.ObjectPtr              = ObjectPtr;
  hooks.ActivePlayer           = ClntObjMgrGetActivePlayer;
  hooks.ObjectGUID             = ObjectGUID;
  hooks.ObjectTypeMask         = ObjectTypeMask;
  hooks.ObjectPosition         = ObjectPosition;
  hooks.ObjectEntity           = ObjectEntity;
  hooks.UnitBytes0             = UnitBytes0;
  hooks.ItemGroupSounds        = ItemGroupSounds;
  hooks.UnitPlayLoopSound      = UnitPlayLoopSound;
  hooks.PlayerPlayVocal        = PlayerPlayVocal;
  hooks.WorldGetAreaId         = CWorld::GetAreaId;
  hooks.WorldCameraLiquid      = CWorld::GetCameraLiquid;
  hooks.WorldIsEntityInMapObj  = CWorld::IsEntityInMapObj;
  hooks.WorldMapObjFileName    = CWorld::GetEntityMapObjFileName;
  hooks.WorldCameraGroupName   = CWorld::GetCameraGroupName;
  hooks.WorldQueryLiquidSounds = CWorld::QueryLiquidSounds;
  hooks.GlueIsInitialized      = GlueIsInitialized;
  hooks.GlueIsSuspended        = GlueIsSuspended;
  hooks.GameMinuteOfDay        = GameMinuteOfDay;
  SoundSetHooks(&hooks);
}
