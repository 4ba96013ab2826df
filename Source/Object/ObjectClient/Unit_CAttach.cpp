// Sheathing and the weapon mode. Nine reasons keep a unit's hand weapons sheathed; when the set of
// reasons turns empty or non-empty the change is deferred to the next Animate, which moves the
// hand weapons to their sheathed or drawn link points (with the sheathe or draw sound when the
// sheath state itself changed).
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitInt.h"

#include "Net/NetClient/QDataStore.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "SoundInterface/SoundCombat.h"
#include "YErr.h"

constexpr uint32_t SHEATHE_NUMREASONS       = 9;
constexpr uint32_t WEAPONMODE_NUMMODES      = 3;
constexpr uint32_t MSG_SET_WEAPONMODE       = 465;
constexpr uint32_t UNITANIM_SHEATHE_FORCED  = 0x800;
constexpr uint32_t DEFERRED_PENDING         = 0x1;
constexpr uint32_t DEFERRED_SHEATHE         = 0x2;
constexpr uint32_t DEFERRED_SOUND           = 0x4;
constexpr uint32_t INVSLOT_MAINHAND         = 15;
constexpr uint32_t INVSLOT_RANGED           = 17;
constexpr uint32_t INVSLOT_LAST_SHOWN       = 22;

void CGUnit_C::SetSheatheReason(uint32_t reason, int on, int forced) {
  if (reason >= SHEATHE_NUMREASONS)
    return;
  const uint32_t before = m_sheatheReasons;
  m_sheatheReasons      = on ? before | (1u << reason) : before & ~(1u << reason);
  const bool forcedPending = (m_animFlags & UNITANIM_SHEATHE_FORCED) != 0;
  if ((before == 0) != (m_sheatheReasons == 0) || forcedPending) {
    m_deferredSheatheReason = reason;
    uint32_t flags          = DEFERRED_PENDING;
    if (forcedPending ? GetSheathState() == 1 : before == 0)
      flags |= DEFERRED_SHEATHE;
    if (!forced && ((before ^ m_sheatheReasons) & 0x1))
      flags |= DEFERRED_SOUND;
    m_deferredSheatheFlags = flags;
  }
  if (m_sheatheReasons && GetSheathState() != 2)
    SetAttachmentHidden(ATTACHSLOT_RANGED, 1);
  m_animFlags &= ~UNITANIM_SHEATHE_FORCED;
}

void CGUnit_C::ProcessDeferredSheathe() {
  if (!(m_deferredSheatheFlags & DEFERRED_PENDING))
    return;
  if (m_deferredSheatheReason >= SHEATHE_NUMREASONS)
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "m_deferredSheatheReason < SHEATHE_NUMREASONS");
  const bool sheathe = (m_deferredSheatheFlags & DEFERRED_SHEATHE) != 0;
  NQuillan::C3Vector position;
  GetPosition(&position);
  for (uint32_t hand = 0; hand < 2; ++hand) {
    const uint32_t slot = INVSLOT_MAINHAND + hand;
    if (!GetVirtualItemDisplay(hand)) {
      ReleaseAttachment(slot, 0, 1);
      continue;
    }
    SetAttachmentSheathed(slot, sheathe);
    if (m_deferredSheatheFlags & DEFERRED_SOUND) {
      const uint8_t* info = GetVirtualItemInfo(hand);
      if (info)
        SoundInterfacePlaySheathSound(SOUNDITEMDESC{info[0], info[1], info[2]}, sheathe, position);
    }
  }
  m_deferredSheatheFlags  = 0;
  m_deferredSheatheReason = 0;
}

void CGUnit_C::SetSheatheReasonsFromState(int withSound) {
  switch (GetSheathState()) {
  case 1:
    SetSheatheReason(0, 1, !withSound);
    SetSheatheReason(5, 0, !withSound);
    break;
  case 2:
    SetSheatheReason(5, 1, !withSound);
    SetSheatheReason(0, 0, !withSound);
    break;
  default:
    SetSheatheReason(0, 0, 1);
    SetSheatheReason(5, 0, 1);
    break;
  }
}

void CGUnit_C::SetWeaponMode(uint32_t mode) {
  if (mode >= WEAPONMODE_NUMMODES) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "mode < WEAPONMODE_NUMMODES");
    return;
  }
  QDataStore msg;
  msg.Put(MSG_SET_WEAPONMODE);
  msg.Put(mode);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
  OnWeaponModeRequested(mode);
}

int CGUnit_C::IsInventorySlotShown(uint32_t inventorySlot, int always) const {
  if (inventorySlot > INVSLOT_LAST_SHOWN)
    return 0;
  if (!always && inventorySlot == INVSLOT_RANGED)
    return GetSheathState() == 2;
  return 1;
}
