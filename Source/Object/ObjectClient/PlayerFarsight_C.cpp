// Far sight: the active player looks through the object PLAYER_FARSIGHT names. The camera follows
// that object, and a unit the player charms becomes the active mover; when it goes, the camera and
// the mover come back to the player.
#include "Object/ObjectClient/Player_CInt.h"

#include "Ui/CGGameUI.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"

namespace {

constexpr uint32_t UNIT_FLAG_POSSESSED = 0x1000000;

// A unit that moves as its controller (charmer, else creator) this player tells it.
CGUnit_C* ControlledBy(CGObject_C* object, uint64_t player) {
  if (!object || !object->IsA(TYPE_UNIT))
    return nullptr;
  CGUnit_C* unit = static_cast<CGUnit_C*>(object);
  if (!(unit->GetUnitFlags() & UNIT_FLAG_POSSESSED))
    return nullptr;
  uint64_t controller = unit->UnitGUID(UF_CHARMEDBY);
  controller          = controller ? controller : unit->UnitGUID(UF_CREATEDBY);
  return controller == player ? unit : nullptr;
}

CGObject_C* FarsightObject(const CGPlayer_C* player) {
  uint64_t guid = PlayerGUIDAt(&player->m_plyr->words[PF_FARSIGHT]);
  return guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
}

}  // namespace

void CGPlayer_C::StartFarsight() {
  if (!(m_flags & PLAYERFLAG_FARSIGHT))
    UpdateFarsight();
}

void CGPlayer_C::UpdateFarsight() {
  CGObject_C* object = FarsightObject(this);
  if (object && object->GetGUID() != CGGameUI::GetCurrentObjectTrack()) {
    SetCombatMode(0);
    CGUnit_C* mover = ControlledBy(object, GetGUID());
    CGUnit_C::SetActiveMover(mover ? mover->GetGUID() : 0);
    m_flags |= PLAYERFLAG_FARSIGHT;
    WorldFrameHooks().SetCameraTarget(object);
    return;
  }
  if (object)
    return;   // already the camera's target
  m_flags &= ~PLAYERFLAG_FARSIGHT;
  CGGameUI::SetCameraTargetToPlayer();
  CGUnit_C::SetActiveMover(GetGUID());
}

void CGPlayer_C::RefreshFarsight() {
  if (m_flags & PLAYERFLAG_FARSIGHT)
    UpdateFarsight();
}

CGUnit_C* CGPlayer_C::GetFarsightMover() {
  return m_flags & PLAYERFLAG_FARSIGHT ? ControlledBy(FarsightObject(this), GetGUID()) : nullptr;
}
