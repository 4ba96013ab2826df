#include "SoundInterface/SoundHooks.h"

using NQuillan::C3Vector;

namespace {

CGObject_C*               NoObject(uint64_t)                                   { return nullptr; }
uint64_t                  NoPlayer()                                           { return 0; }
uint64_t                  NoGUID(CGObject_C*)                                  { return 0; }
uint32_t                  NoType(CGObject_C*)                                  { return 0; }
// Writes the origin, so that a caller's position variable has a defined value even without an
// object manager.
void                      NoPosition(CGObject_C*, C3Vector* position)          { *position = C3Vector(0.0f); }
CMapEntity*               NoEntity(CGObject_C*)                                { return nullptr; }
uint32_t                  NoBytes(CGObject_C*)                                 { return 0; }
const ItemGroupSoundsRec* NoItemSounds(CGObject_C*)                            { return nullptr; }
void                      NoLoop(CGObject_C*, uint32_t)                        {}
void                      NoVocal(CGObject_C*, uint32_t)                       {}
uint32_t                  NoArea(float, float)                                 { return 0; }
uint32_t                  NoLiquid()                                           { return 15; }
bool                      Outdoors(CMapEntity*)                                { return false; }
bool                      NoFileName(CMapEntity*, const char**)                { return false; }
// Must not be null: Command_CreateChunk builds a std::string directly from the result.
const char*               NoGroup()                                            { return ""; }
// Clears all nine slots so that the caller does not read stale values; the offsets are left
// untouched.
bool                      NoLiquids(CMapEntity*, uint32_t slots[9], float, float*) {
  for (int i = 0; i < 9; ++i)
    slots[i] = 0;
  return false;
}
int                       GlueDown()                                           { return 0; }
int                       NotSuspended()                                       { return 0; }
// A negative minute makes SoundInterfaceComputeNightFlag report day.
int32_t                   NoClock()                                            { return -1; }

// Filled by position, so the order must follow the members of SOUNDHOOKS exactly. Hooks with the
// same signature could be swapped without a compile error.
constexpr SOUNDHOOKS s_defaults = {
  NoObject, NoPlayer, NoGUID, NoType, NoPosition, NoEntity, NoBytes, NoItemSounds, NoLoop, NoVocal,
  NoArea, NoLiquid, Outdoors, NoFileName, NoGroup, NoLiquids,
  GlueDown, NotSuspended,
  NoClock,
};

// Puts the fallback in the slot when the given function is null, even if an earlier call had
// installed one there.
template <class T>
void Take(T& slot, T given, T fallback) { slot = given ? given : fallback; }

}  // namespace

SOUNDHOOKS g_soundHooks = s_defaults;

void SoundSetHooks(const SOUNDHOOKS* hooks) {
  // With a null argument the defaults act as the given table, so the same assignments restore
  // everything. A new hook needs its own line below, or its slot would keep the default for good.
  const SOUNDHOOKS& h = hooks ? *hooks : s_defaults;
  const SOUNDHOOKS& d = s_defaults;
  SOUNDHOOKS&       g = g_soundHooks;
  Take(g.ObjectPtr, h.ObjectPtr, d.ObjectPtr);
  Take(g.ActivePlayer, h.ActivePlayer, d.ActivePlayer);
  Take(g.ObjectGUID, h.ObjectGUID, d.ObjectGUID);
  Take(g.ObjectTypeMask, h.ObjectTypeMask, d.ObjectTypeMask);
  Take(g.ObjectPosition, h.ObjectPosition, d.ObjectPosition);
  Take(g.ObjectEntity, h.ObjectEntity, d.ObjectEntity);
  Take(g.UnitBytes0, h.UnitBytes0, d.UnitBytes0);
  Take(g.ItemGroupSounds, h.ItemGroupSounds, d.ItemGroupSounds);
  Take(g.UnitPlayLoopSound, h.UnitPlayLoopSound, d.UnitPlayLoopSound);
  Take(g.PlayerPlayVocal, h.PlayerPlayVocal, d.PlayerPlayVocal);
  Take(g.WorldGetAreaId, h.WorldGetAreaId, d.WorldGetAreaId);
  Take(g.WorldCameraLiquid, h.WorldCameraLiquid, d.WorldCameraLiquid);
  Take(g.WorldIsEntityInMapObj, h.WorldIsEntityInMapObj, d.WorldIsEntityInMapObj);
  Take(g.WorldMapObjFileName, h.WorldMapObjFileName, d.WorldMapObjFileName);
  Take(g.WorldCameraGroupName, h.WorldCameraGroupName, d.WorldCameraGroupName);
  Take(g.WorldQueryLiquidSounds, h.WorldQueryLiquidSounds, d.WorldQueryLiquidSounds);
  Take(g.GlueIsInitialized, h.GlueIsInitialized, d.GlueIsInitialized);
  Take(g.GlueIsSuspended, h.GlueIsSuspended, d.GlueIsSuspended);
  Take(g.GameMinuteOfDay, h.GameMinuteOfDay, d.GameMinuteOfDay);
}
