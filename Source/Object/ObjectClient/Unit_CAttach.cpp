// Sheathing and the weapon mode. Nine reasons keep a unit's hand weapons sheathed; when the set of
// reasons turns empty or non-empty the change is deferred to the next Animate, which moves the
// hand weapons to their sheathed or drawn link points (with the sheathe or draw sound when the
// sheath state itself changed).
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitInt.h"

#include "Component/ComponentItemModels.h"
#include "DB/DBClient/ClientDB.h"
#include "Net/NetClient/QDataStore.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "SoundInterface/SoundCombat.h"
#include "YErr.h"

#include <utility>

constexpr uint32_t SHEATHE_NUMREASONS       = 9;
constexpr uint32_t WEAPONMODE_NUMMODES      = 3;
constexpr uint32_t MSG_SET_WEAPONMODE       = 465;
constexpr uint32_t UNITANIM_SHEATHE_FORCED  = 0x800;
constexpr uint32_t UNITANIM_SHEATHE_SETTLED = 0x10000;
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
    // The ranged weapon comes out: it only shows in this state.
    if (m_attachments[ATTACHSLOT_RANGED])
      SetAttachmentHidden(ATTACHSLOT_RANGED, 0);
    else if (GetVirtualItemDisplay(2) && !IsA(TYPE_PLAYER))
      AttachVirtualItem(2, 1);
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

// ---- attachment records -----------------------------------------------------------------------------

namespace {

constexpr uint32_t NUM_ATTACHSLOTS        = 5;
constexpr uint32_t ATTACHINFO_SHEATHED    = 0x1;
constexpr uint32_t ATTACHINFO_HIDDEN      = 0x2;
constexpr uint32_t ATTACHINFO_IN_HAND     = 0x4;
constexpr uint32_t INVSLOT_OFFHAND        = 16;
constexpr uint32_t UNIT_FLAG_MAINHAND_OFF = 0x200000;
constexpr uint32_t ITEMCLASS_WEAPON       = 2;
constexpr uint32_t ITEMSUB_STARTS_SHEATHED = 0x20;

int32_t AttachSlotOf(uint32_t inventorySlot) {
  switch (inventorySlot) {
  case 0:  return 0;
  case 2:  return 1;
  case 15: return 2;
  case 16: return 3;
  case 17: return 4;
  default: return -1;
  }
}

// The link point a weapon of this sheath kind hangs at, for the main hand (0) or another (1).
int32_t SheathedLinkPoint(uint32_t sheathKind, uint32_t other) {
  static const int32_t table[5][2] = {{-1, -1}, {26, 27}, {31, 30}, {32, 33}, {28, 28}};
  return sheathKind < 5 ? table[sheathKind][other ? 1 : 0] : -1;
}

const ItemSubClassRec* FindItemSubClass(uint32_t itemClass, uint32_t subClass) {
  for (int32_t i = 0; i < g_itemSubClassDB.GetNumRecords(); ++i) {
    const ItemSubClassRec* row = g_itemSubClassDB.GetRecordByIndex(i);
    if (row && (uint32_t)row->m_classID == itemClass && (uint32_t)row->m_subClassID == subClass)
      return row;
  }
  return nullptr;
}

}  // namespace

struct ACTIVEATTACHMENTINFO {
  uint32_t                  displayID     = 0;
  uint32_t                  flags         = 0;
  uint32_t                  inventorySlot = 0;
  int32_t                   sheathedLink  = -1;
  const ItemDisplayInfoRec* displayRec    = nullptr;
  struct {
    HMODEL  model    = nullptr;
    int32_t link     = -1;   // where it hangs now, -1 while detached
    int32_t handLink = -1;
  } models[NUM_ITEM_SUBCOMPONENTS];
};

namespace {

void DetachRecord(HMODEL parent, ACTIVEATTACHMENTINFO* record) {
  for (auto& entry : record->models) {
    if (entry.model && entry.link >= 0 && parent)
      ModelDetach(parent, (uint32_t)entry.link, entry.model);
    entry.link = -1;
  }
  record->flags &= ~ATTACHINFO_IN_HAND;
}

void FreeRecord(HMODEL parent, ACTIVEATTACHMENTINFO*& record) {
  if (!record)
    return;
  DetachRecord(parent, record);
  for (auto& entry : record->models) {
    if (entry.model)
      HandleClose(entry.model);
    entry.model = nullptr;
  }
  delete record;
  record = nullptr;
}

}  // namespace

int32_t CGUnit_C::SetAttachment(uint32_t inventorySlot, uint32_t displayID, uint32_t inventoryType, int sheathed,
                                int keepPrevious, int skipAttach, int32_t sheathedLink, int hidden) {
  if (inventorySlot == INVSLOT_OFFHAND)
    keepPrevious = 1;
  const int32_t slot = AttachSlotOf(inventorySlot);
  if (slot < 0 || !displayID)
    return -1;
  if (!inventoryType)
    return 0;
  HMODEL model = CharModel();
  if (!model) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "model");
    return -1;
  }
  ACTIVEATTACHMENTINFO*& active   = m_attachments[slot];
  ACTIVEATTACHMENTINFO*& previous = m_prevAttachments[slot];
  if (active && active->displayID == displayID) {
    active->sheathedLink = sheathedLink;
  } else if (previous && previous->displayID == displayID) {
    if (active)
      DetachRecord(model, active);
    std::swap(active, previous);
    if (previous && !keepPrevious)
      FreeRecord(model, previous);
    active->sheathedLink = sheathedLink;
  } else {
    FreeRecord(model, previous);
    std::swap(active, previous);
    if (previous) {
      DetachRecord(model, previous);
      if (!keepPrevious)
        FreeRecord(model, previous);
    }
    auto* record          = new ACTIVEATTACHMENTINFO;
    record->displayID     = displayID;
    record->inventorySlot = inventorySlot;
    record->sheathedLink  = sheathedLink;
    record->displayRec    = g_itemDisplayInfoDB.GetRecord((int32_t)displayID);
    const uint32_t bytes0   = m_unit->words[UF_BYTES_0];
    const int      decorate = IsA(TYPE_PLAYER) || m_displayInfoExtra || m_texComponent || (m_displayFlags & UNITDISP_MOUNTED);
    HMODEL   models[NUM_ITEM_SUBCOMPONENTS] = {};
    uint32_t links[NUM_ITEM_SUBCOMPONENTS]  = {};
    const uint32_t count = ComponentCreateItemModels(bytes0 & 0xFF, decorate, (int32_t)displayID, slot == 3,
                                                     inventoryType, (bytes0 >> 16) & 0xFF, models, links);
    for (uint32_t i = 0; i < count && i < NUM_ITEM_SUBCOMPONENTS; ++i) {
      record->models[i].model    = models[i];
      record->models[i].handLink = (int32_t)links[i];
    }
    active = record;
  }
  active->flags = (active->flags & ~(ATTACHINFO_SHEATHED | ATTACHINFO_HIDDEN)) |
                  (sheathed ? ATTACHINFO_SHEATHED : 0) | (hidden ? ATTACHINFO_HIDDEN : 0);
  if (!skipAttach && !hidden)
    AttachToModel(model, sheathed, (uint32_t)slot);
  else if (hidden)
    DetachRecord(model, active);
  return slot;
}

bool CGUnit_C::AttachToModel(HMODEL model, int sheathed, uint32_t attachSlot) {
  if (attachSlot >= NUM_ATTACHSLOTS || !model) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0,
                       "attachmentSlot < (sizeof(m_attachments) / sizeof(m_attachments[0]))");
    return false;
  }
  ACTIVEATTACHMENTINFO* record = m_attachments[attachSlot];
  if (!record)
    return true;
  record->flags = sheathed ? record->flags | ATTACHINFO_SHEATHED : record->flags & ~ATTACHINFO_SHEATHED;
  if (record->flags & ATTACHINFO_HIDDEN)
    return true;
  // Only the hands and the ranged weapon have a sheathed place.
  const bool atSheath = sheathed && attachSlot >= 2;
  DetachRecord(model, record);
  bool all = true;
  for (auto& entry : record->models) {
    if (!entry.model)
      continue;
    const int32_t link = atSheath ? record->sheathedLink : entry.handLink;
    if (link < 0)
      continue;
    const int attached = attachSlot < 2 ? ModelAttach(model, (uint32_t)link, entry.model, 1.0f)
                                        : AttachModel(model, (uint32_t)link, entry.model, 1.0f);
    if (attached) {
      entry.link = link;
      ModelSetAlpha(entry.model, m_alpha, 1);
    } else {
      all = false;
    }
  }
  if (all && attachSlot >= 2 && !atSheath)
    record->flags |= ATTACHINFO_IN_HAND;
  return all;
}

void CGUnit_C::SetAttachmentSheathed(uint32_t inventorySlot, int sheathed) {
  const int32_t slot = AttachSlotOf(inventorySlot);
  HMODEL model = CharModel();
  if (slot >= 0 && model)
    AttachToModel(model, sheathed, (uint32_t)slot);
}

void CGUnit_C::SetAttachmentHidden(uint32_t slot, int hidden) {
  if (slot >= NUM_ATTACHSLOTS || !m_attachments[slot])
    return;
  ACTIVEATTACHMENTINFO* record = m_attachments[slot];
  if (((record->flags & ATTACHINFO_HIDDEN) != 0) == (hidden != 0))
    return;
  if (hidden) {
    record->flags |= ATTACHINFO_HIDDEN;
    DetachRecord(CharModel(), record);
  } else {
    record->flags &= ~ATTACHINFO_HIDDEN;
    SetAttachmentSheathed(record->inventorySlot, (record->flags & ATTACHINFO_SHEATHED) != 0);
  }
}

void CGUnit_C::ReleaseAttachment(uint32_t inventorySlot, int keepAsPrevious, int now) {
  const int32_t slot = AttachSlotOf(inventorySlot);
  if (slot < 0 || (!m_attachments[slot] && !m_prevAttachments[slot]))
    return;
  HMODEL model = CharModel();
  FreeRecord(model, m_prevAttachments[slot]);
  std::swap(m_attachments[slot], m_prevAttachments[slot]);
  if (m_prevAttachments[slot]) {
    DetachRecord(model, m_prevAttachments[slot]);
    if (now || !keepAsPrevious)
      FreeRecord(model, m_prevAttachments[slot]);
  }
}

void CGUnit_C::ReleaseAttachments() {
  HMODEL model = CharModel();
  for (uint32_t slot = 0; slot < NUM_ATTACHSLOTS; ++slot) {
    FreeRecord(model, m_attachments[slot]);
    FreeRecord(model, m_prevAttachments[slot]);
  }
}

void CGUnit_C::RebuildAttachments(HMODEL model) {
  if (!model)
    return;
  for (uint32_t slot = 0; slot < NUM_ATTACHSLOTS; ++slot)
    if (m_attachments[slot])
      AttachToModel(model, (m_attachments[slot]->flags & ATTACHINFO_SHEATHED) != 0, slot);
}

HMODEL CGUnit_C::GetAttachmentModel(uint32_t slot) {
  if (slot >= NUM_ATTACHSLOTS || !m_attachments[slot])
    return nullptr;
  for (const auto& entry : m_attachments[slot]->models)
    if (entry.model && entry.link >= 0)
      return entry.model;
  return nullptr;
}

int CGUnit_C::IsWeaponReady(uint32_t hand) const {
  if (hand >= 2) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "hand < NUMHANDS");
    return 0;
  }
  const ACTIVEATTACHMENTINFO* record = m_attachments[ATTACHSLOT_MAINHAND + hand];
  return record && (record->flags & ATTACHINFO_IN_HAND) && !(record->flags & (ATTACHINFO_SHEATHED | ATTACHINFO_HIDDEN));
}

// ---- virtual items ----------------------------------------------------------------------------------

void CGUnit_C::AttachVirtualItem(uint32_t virtualSlot, int keepPrevious) {
  if (virtualSlot >= 3)
    return;
  const uint32_t display = GetVirtualItemDisplay(virtualSlot);
  const uint8_t* info    = GetVirtualItemInfo(virtualSlot);
  if (!display || !info)
    return;
  const uint32_t inventorySlot = INVSLOT_MAINHAND + virtualSlot;
  int hidden = 0;
  if (virtualSlot == 0)
    hidden = (m_unit->words[UF_FLAGS] & UNIT_FLAG_MAINHAND_OFF) != 0;
  else if (virtualSlot == 2)
    hidden = GetSheathState() != 2;
  const ItemSubClassRec* sub = FindItemSubClass(info[0], info[1]);
  int sheathed = sub && (sub->m_flags & ITEMSUB_STARTS_SHEATHED);
  // A hand weapon arriving while a reason holds the weapons sheathed hangs sheathed from the start.
  if (virtualSlot < 2 && m_sheatheReasons)
    sheathed = 1;
  SetAttachment(inventorySlot, display, info[3], sheathed, keepPrevious, 0, SheathedLinkPoint(info[4], virtualSlot),
                hidden);
}

void CGUnit_C::AttachAllVirtualItems() {
  if (IsA(TYPE_PLAYER) || !CharModel())
    return;
  for (uint32_t v = 0; v < 3; ++v) {
    if (GetVirtualItemDisplay(v))
      AttachVirtualItem(v, v == 2);
    else
      ReleaseAttachment(INVSLOT_MAINHAND + v, 0, 1);
  }
  const uint32_t sheath = GetSheathState();
  SetSheatheReason(0, sheath == 1, 1);
  if (GetVirtualItemDisplay(2))
    SetSheatheReason(5, sheath == 2 && m_sheatheReasons != 0, 1);
}

void CGUnit_C::RefreshWeaponAttachments() { AttachAllVirtualItems(); }

// A weapon record arrived: the unit's model takes its records again.
void CGUnit_C::RereadWeapons() {
  if (HMODEL model = CharModel())
    RebuildAttachments(model);
}

// ---- the sheath state -------------------------------------------------------------------------------

// The sheath state changed on the server. The local player's own request is answered; the
// reasons then follow the state (the sheathing animations are not built, so the change settles
// at once for every unit).
void CGUnit_C::OnSheathStateChanged() {
  if (GetGUID() == ClntObjMgrGetActivePlayer())
    OnWeaponModeRequested((uint32_t)-1);
  else if (m_unit->words[UF_BYTES_1] & 0xFF)
    return;   // not standing: the stand state's own reason holds the weapons
  SetSheatheReasonsFromState(1);
}

// A display refresh: the reasons follow the sheath state again (silent when nothing changed);
// the ranged reason holds only while there is a ranged weapon to show.
void CGUnit_C::RefreshSheathing() {
  const uint32_t sheath = GetSheathState();
  if (sheath == 2 && m_attachments[ATTACHSLOT_RANGED])
    SetAttachmentHidden(ATTACHSLOT_RANGED, 0);
  SetSheatheReason(0, sheath == 1, 0);
  SetSheatheReason(5, sheath == 2 && GetVirtualItemDisplay(2) != 0, 1);
}

// "$SHL"/"$SHR" or the end of a sheathing animation.
void CGUnit_C::OnSheathingFinished() {
  if (!(m_animFlags & UNITANIM_SHEATHE_SETTLED))
    SetSheatheReasonsFromState(1);
  m_animFlags |= UNITANIM_SHEATHE_SETTLED;
}
