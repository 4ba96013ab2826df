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
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "Ui/CGScriptEvents.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundCombat.h"
#include "YErr.h"

#include <utility>

// Keeps the items hung on a unit's model in step with its sheath state. Reasons gather in a bit
// mask, a change between empty and non-empty is stored as deferred flags, and a later step moves
// the hand weapons through AttachToModel. Each attach slot has an active record and a previous
// one, so an item that comes back can reuse its models. The cached paper doll carries its own
// copies of those models, closed whenever a record is detached. The last part plays the ranged
// weapon's own animations and hides or shows a thrown weapon.
constexpr uint32_t SHEATHE_NUMREASONS       = 9;
constexpr uint32_t WEAPONMODE_NUMMODES      = 3;
constexpr uint32_t MSG_SET_WEAPONMODE       = 465;
// One-shot: the next SetSheatheReason call defers a move even if the mask stays empty or
// non-empty, then clears this bit.
constexpr uint32_t UNITANIM_SHEATHE_FORCED  = 0x800;
// Set once the arm animations are over and the reasons have followed the sheath state. While it is
// set, another settle does not apply the reasons again.
constexpr uint32_t UNITANIM_SHEATHE_SETTLED = 0x10000;
constexpr uint32_t DEFERRED_PENDING         = 0x1;
constexpr uint32_t DEFERRED_SHEATHE         = 0x2;
constexpr uint32_t DEFERRED_SOUND           = 0x4;
constexpr uint32_t INVSLOT_MAINHAND         = 15;
constexpr uint32_t INVSLOT_RANGED           = 17;
constexpr uint32_t INVSLOT_LAST_SHOWN       = 22;
constexpr uint32_t UPDATE_TORSO_FORCED      = 64;

// Sets or clears one bit of the reason mask. A nonzero forced only silences the sound; it does not
// force a move. Every deferral overwrites the one before, so of several calls made before the next
// processing step the last one that defers decides direction and sound.
void CGUnit_C::SetSheatheReason(uint32_t reason, int on, int forced) {
  if (reason >= SHEATHE_NUMREASONS)
    return;
  const uint32_t before = m_sheatheReasons;
  m_sheatheReasons      = on ? before | (1u << reason) : before & ~(1u << reason);
  const bool forcedPending = (m_animFlags & UNITANIM_SHEATHE_FORCED) != 0;
  // Only the step between no reason and some reason matters to the hands. Going from 0x1 to 0x21
  // adds a reason but defers nothing, because the weapons are sheathed already.
  if ((before == 0) != (m_sheatheReasons == 0) || forcedPending) {
    m_deferredSheatheReason = reason;
    uint32_t flags          = DEFERRED_PENDING;
    // Without the forced bit, an empty mask before the change means that it has just become
    // non-empty, so the weapons go to the sheath. With the bit, the mask may not have crossed over
    // at all, and the sheath state gives the direction instead.
    if (forcedPending ? GetSheathState() == 1 : before == 0)
      flags |= DEFERRED_SHEATHE;
    // Bit 0 is the reason that follows the sheath state, so the sound plays only when that bit
    // flipped. Reason 5 alone moves the weapons silently.
    if (!forced && ((before ^ m_sheatheReasons) & 0x1))
      flags |= DEFERRED_SOUND;
    m_deferredSheatheFlags = flags;
  }
  if (m_sheatheReasons && GetSheathState() != 2)
    SetAttachmentHidden(ATTACHSLOT_RANGED, 1);
  // Cleared on every valid call, whether or not that call changed the mask, so in a pair of calls
  // only the first one sees it.
  m_animFlags &= ~UNITANIM_SHEATHE_FORCED;
}

// Applies the stored change once. A hand that no longer has an item loses its records here instead
// of being moved.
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
    // A sheathed weapon draws no trail; drawn again, it gets a new one once attached.
    if (sheathe)
      DestroyWeaponTrail(ATTACHSLOT_MAINHAND + hand);
    if (m_deferredSheatheFlags & DEFERRED_SOUND) {
      const uint8_t* info = GetVirtualItemInfo(hand);
      if (info)
        SoundInterfacePlaySheathSound(SOUNDITEMDESC{info[0], info[1], info[2]}, sheathe, position);
    }
  }
  // Cleared after the loop because both hands read the same flags.
  m_deferredSheatheFlags  = 0;
  m_deferredSheatheReason = 0;
}

// Translates the sheath state into reasons 0 and 5. In states 1 and 2 the new reason is set before
// the old one is cleared, so a switch between them never empties the mask: 0x1 becomes 0x21 and
// then 0x20, and nothing is deferred. Clearing first would defer a draw and then a sheathe.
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
    // Neither reason holds in the remaining states, and both calls are silent whatever withSound
    // says. The weapons come out only if no other reason is left in the mask.
    SetSheatheReason(0, 0, 1);
    SetSheatheReason(5, 0, 1);
    break;
  }
}

// Sends the message id followed by the mode, then notes the request locally. OnSheathStateChanged
// later closes that request by passing -1. A mode of 3 or more is reported and not sent.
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

// Slots above 22 are never shown. The ranged slot counts as shown only in sheath state 2, unless
// the caller passes always.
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

// Maps an inventory slot to an index into the attachment arrays, or -1 for a slot that has no
// record. The two numberings are easy to mix up: SetAttachmentSheathed and ReleaseAttachment take
// inventory slots, while SetAttachmentHidden and AttachToModel take attach slots.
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
  // Kind 1 gives 26 for the main hand and 27 otherwise, and kind 4 gives 28 for both. Kind 0 and
  // kinds above 4 give -1, and AttachToModel then leaves the item off the model while it is
  // sheathed.
  static const int32_t table[5][2] = {{-1, -1}, {26, 27}, {31, 30}, {32, 33}, {28, 28}};
  return sheathKind < 5 ? table[sheathKind][other ? 1 : 0] : -1;
}

// Rows are matched on the pair of class and subclass, so this scans the whole table. Returns null
// when no row matches.
const ItemSubClassRec* FindItemSubClass(uint32_t itemClass, uint32_t subClass) {
  for (int32_t i = 0; i < g_itemSubClassDB.GetNumRecords(); ++i) {
    const ItemSubClassRec* row = g_itemSubClassDB.GetRecordByIndex(i);
    if (row && (uint32_t)row->m_classID == itemClass && (uint32_t)row->m_subClassID == subClass)
      return row;
  }
  return nullptr;
}

}  // namespace

// One item in one attach slot. The record owns its model handles and doll copies: DetachRecord
// closes the copies but keeps the models for another attach, and FreeRecord closes both.
struct ACTIVEATTACHMENTINFO {
  uint32_t                  displayID     = 0;
  uint32_t                  flags         = 0;
  uint32_t                  inventorySlot = 0;
  uint32_t                  inventoryType = 0;
  int32_t                   sheathedLink  = -1;
  const ItemDisplayInfoRec* displayRec    = nullptr;
  struct {
    HMODEL  model    = nullptr;
    int32_t link     = -1;   // where it hangs now, -1 while detached
    int32_t handLink = -1;
    HMODEL  dollCopy = nullptr;   // its copy on the paper doll, at the same link
  } models[NUM_ITEM_SUBCOMPONENTS];
};

namespace {

constexpr uint32_t TRAIL_INVENTORY_TYPES = 0x622000;   // 13, 17, 21 and 22

// The range test comes first because shifting a 32-bit value by 32 or more is undefined.
bool HasTrail(uint32_t inventoryType) { return inventoryType < 32 && (TRAIL_INVENTORY_TYPES & (1u << inventoryType)); }

// Takes every model of the record off the unit and the doll. The link must stay valid until both
// detach calls are done, since it names the point to detach from; only then does it become -1. The
// sheathed and hidden flags survive, so a later attach can restore the same state.
void DetachRecord(HMODEL parent, HMODEL doll, ACTIVEATTACHMENTINFO* record) {
  for (auto& entry : record->models) {
    if (entry.dollCopy) {
      if (doll && entry.link >= 0)
        ModelDetach(doll, (uint32_t)entry.link, entry.dollCopy);
      HandleClose(entry.dollCopy);
      entry.dollCopy = nullptr;
    }
    if (entry.model && entry.link >= 0 && parent)
      ModelDetach(parent, (uint32_t)entry.link, entry.model);
    entry.link = -1;
  }
  record->flags &= ~ATTACHINFO_IN_HAND;
}

// A copy of the item model on the paper doll at full alpha; null without a doll.
HMODEL AttachDollCopy(HMODEL doll, HMODEL model, int32_t link) {
  HMODEL copy = doll ? ModelCopy(model, 0) : nullptr;
  if (copy && ModelAttach(doll, (uint32_t)link, copy, 1.0f)) {
    ModelSetAlpha(copy, 255, 1);
    return copy;
  }
  if (copy)
    HandleClose(copy);
  return nullptr;
}

// Detaches first, because that step needs the handles still open. The pointer is passed by
// reference and set to null, so freeing an empty slot or the same slot twice does nothing.
void FreeRecord(HMODEL parent, HMODEL doll, ACTIVEATTACHMENTINFO*& record) {
  if (!record)
    return;
  DetachRecord(parent, doll, record);
  for (auto& entry : record->models) {
    if (entry.model)
      HandleClose(entry.model);
    entry.model = nullptr;
  }
  delete record;
  record = nullptr;
}

}  // namespace

// ---- weapon trails ----------------------------------------------------------------------------------

void CGUnit_C::DestroyWeaponTrail(uint32_t attachSlot) {
  if (attachSlot < NUM_ATTACHSLOTS && m_weaponTrails[attachSlot]) {
    UnitHooks().TrailDestroy(m_weaponTrails[attachSlot]);
    m_weaponTrails[attachSlot] = nullptr;
  }
}

// A trail for the slot's weapon once its first model has loaded.
void CGUnit_C::MakeWeaponTrail(uint32_t attachSlot) {
  // An index out of range yields a null record, and the test below then returns before the trail
  // array is indexed.
  const ACTIVEATTACHMENTINFO* record = attachSlot < NUM_ATTACHSLOTS ? m_attachments[attachSlot] : nullptr;
  if (!record || m_weaponTrails[attachSlot] || !HasTrail(record->inventoryType))
    return;
  HMODEL first = record->models[0].model;
  // A model that is still loading gets no trail here; MakeWeaponTrails tries again for the hand
  // weapons later.
  if (first && ModelIsLoaded(first, 0))
    m_weaponTrails[attachSlot] = UnitHooks().TrailCreate(first);
}

// The attachments have loaded: the hand weapons without a trail get one.
void CGUnit_C::MakeWeaponTrails() {
  MakeWeaponTrail(ATTACHSLOT_MAINHAND);
  MakeWeaponTrail(ATTACHSLOT_MAINHAND + 1);
}

void CGUnit_C::StartWeaponTrailSwings(uint32_t color, int32_t fadeRate, uint32_t durationMs) {
  const NQuillan::CImVector colour(color);
  for (void* trail : m_weaponTrails)
    if (trail)
      UnitHooks().TrailStartSwing(trail, colour, fadeRate, durationMs);
}

// Puts an item into its slot by one of three routes: the same display keeps the active record, the
// previous record's display swaps the two, and a new display builds a record. Returns the attach
// slot, or -1 for an unknown slot, a zero display or no unit model. A zero inventory type returns
// 0 and changes nothing.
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
  HMODEL                 doll     = m_paperDollModel;
  ACTIVEATTACHMENTINFO*& active   = m_attachments[slot];
  ACTIVEATTACHMENTINFO*& previous = m_prevAttachments[slot];
  if (active && active->displayID == displayID) {
    active->sheathedLink = sheathedLink;
  } else if (previous && previous->displayID == displayID) {
    if (active)
      DetachRecord(model, doll, active);
    // After the swap the requested item is active and the replaced one, already detached, is
    // previous. The item's models are reused without being created again.
    std::swap(active, previous);
    if (previous && !keepPrevious)
      FreeRecord(model, doll, previous);
    active->sheathedLink = sheathedLink;
    // The existing trail may belong to the other record's model, so it is replaced by one made
    // from the record that is now active.
    if (HasTrail(active->inventoryType)) {
      DestroyWeaponTrail((uint32_t)slot);
      MakeWeaponTrail((uint32_t)slot);
    }
  } else {
    // Frees the older spare before the active record takes its place. With 100 active, 200
    // previous and 300 requested, 200 is freed, 100 becomes previous (or is freed too without
    // keepPrevious) and 300 becomes active.
    FreeRecord(model, doll, previous);
    std::swap(active, previous);
    if (previous) {
      DetachRecord(model, doll, previous);
      if (!keepPrevious)
        FreeRecord(model, doll, previous);
    }
    auto* record          = new ACTIVEATTACHMENTINFO;
    record->displayID     = displayID;
    record->inventorySlot = inventorySlot;
    record->inventoryType = inventoryType;
    record->sheathedLink  = sheathedLink;
    record->displayRec    = g_itemDisplayInfoDB.GetRecord((int32_t)displayID);
    const uint32_t bytes0   = m_unit->words[UF_BYTES_0];
    const int      decorate = IsA(TYPE_PLAYER) || m_displayInfoExtra || m_texComponent || (m_displayFlags & UNITDISP_MOUNTED);
    HMODEL   models[NUM_ITEM_SUBCOMPONENTS] = {};
    uint32_t links[NUM_ITEM_SUBCOMPONENTS]  = {};
    const uint32_t count = ComponentCreateItemModels(bytes0 & 0xFF, decorate, (int32_t)displayID, slot == 3,
                                                     inventoryType, (bytes0 >> 16) & 0xFF, models, links);
    // The record takes over the returned handles, and FreeRecord closes them later. The second
    // bound keeps a larger count from running past the arrays.
    for (uint32_t i = 0; i < count && i < NUM_ITEM_SUBCOMPONENTS; ++i) {
      record->models[i].model    = models[i];
      record->models[i].handLink = (int32_t)links[i];
    }
    active = record;
    if (HasTrail(inventoryType)) {
      DestroyWeaponTrail((uint32_t)slot);
      MakeWeaponTrail((uint32_t)slot);
    }
  }
  // Only these two bits are rewritten. The in-hand bit keeps describing where the models really
  // hang until they are detached or attached again.
  active->flags = (active->flags & ~(ATTACHINFO_SHEATHED | ATTACHINFO_HIDDEN)) |
                  (sheathed ? ATTACHINFO_SHEATHED : 0) | (hidden ? ATTACHINFO_HIDDEN : 0);
  if (!skipAttach && !hidden)
    AttachToModel(model, sheathed, (uint32_t)slot);
  else if (hidden)
    DetachRecord(model, doll, active);
  return slot;
}

// Moves a slot's models to their hand or sheathed links. Returns false only for a bad slot or
// model, or when an attach call fails; an empty or hidden slot counts as success.
bool CGUnit_C::AttachToModel(HMODEL model, int sheathed, uint32_t attachSlot) {
  if (attachSlot >= NUM_ATTACHSLOTS || !model) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0,
                       "attachmentSlot < (sizeof(m_attachments) / sizeof(m_attachments[0]))");
    return false;
  }
  ACTIVEATTACHMENTINFO* record = m_attachments[attachSlot];
  if (!record)
    return true;
  // Stored before the hidden test, so a weapon sheathed while hidden shows up at its sheath when
  // it is revealed.
  record->flags = sheathed ? record->flags | ATTACHINFO_SHEATHED : record->flags & ~ATTACHINFO_SHEATHED;
  if (record->flags & ATTACHINFO_HIDDEN)
    return true;
  // Only the hands and the ranged weapon have a sheathed place.
  const bool atSheath = sheathed && attachSlot >= 2;
  // Everything comes off first; otherwise a model moving from hand to sheath would lose the record
  // of its old link, and its old doll copy would never be closed.
  DetachRecord(model, m_paperDollModel, record);
  bool all = true;
  for (auto& entry : record->models) {
    if (!entry.model)
      continue;
    // When sheathed, all the item's models share one link; in the hand each has its own. A
    // negative link skips the model without counting as a failure.
    const int32_t link = atSheath ? record->sheathedLink : entry.handLink;
    if (link < 0)
      continue;
    const int attached = attachSlot < 2 ? ModelAttach(model, (uint32_t)link, entry.model, 1.0f)
                                        : AttachModel(model, (uint32_t)link, entry.model, 1.0f);
    if (!attached) {
      all = false;
      continue;
    }
    entry.link = link;
    // The unit's model takes the unit's current alpha, while the doll copy is fully opaque, so a
    // faded unit still has a solid doll.
    ModelSetAlpha(entry.model, m_alpha, 1);
    // The paper doll shows the gear but the ranged weapon.
    if (attachSlot != ATTACHSLOT_RANGED)
      entry.dollCopy = AttachDollCopy(m_paperDollModel, entry.model, link);
  }
  // IsWeaponReady relies on this bit, so one failed attach leaves the weapon not ready.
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

// Hiding keeps the record, its models and its sheathed flag, so showing it again needs no new
// models. A call that would not change the state returns early.
void CGUnit_C::SetAttachmentHidden(uint32_t slot, int hidden) {
  if (slot >= NUM_ATTACHSLOTS || !m_attachments[slot])
    return;
  ACTIVEATTACHMENTINFO* record = m_attachments[slot];
  if (((record->flags & ATTACHINFO_HIDDEN) != 0) == (hidden != 0))
    return;
  if (hidden) {
    record->flags |= ATTACHINFO_HIDDEN;
    DetachRecord(CharModel(), m_paperDollModel, record);
  } else {
    // The bit must be cleared before the call below, since AttachToModel attaches nothing while it
    // is set.
    record->flags &= ~ATTACHINFO_HIDDEN;
    SetAttachmentSheathed(record->inventorySlot, (record->flags & ATTACHINFO_SHEATHED) != 0);
  }
}

// Empties the active slot. With keepAsPrevious set and now zero, the record stays detached as the
// previous one, and SetAttachment can bring it back if the same display returns. Any other
// combination frees it.
void CGUnit_C::ReleaseAttachment(uint32_t inventorySlot, int keepAsPrevious, int now) {
  const int32_t slot = AttachSlotOf(inventorySlot);
  if (slot < 0)
    return;
  DestroyWeaponTrail((uint32_t)slot);
  if (!m_attachments[slot] && !m_prevAttachments[slot])
    return;
  HMODEL model = CharModel();
  FreeRecord(model, m_paperDollModel, m_prevAttachments[slot]);
  std::swap(m_attachments[slot], m_prevAttachments[slot]);
  if (m_prevAttachments[slot]) {
    DetachRecord(model, m_paperDollModel, m_prevAttachments[slot]);
    if (now || !keepAsPrevious)
      FreeRecord(model, m_paperDollModel, m_prevAttachments[slot]);
  }
}

void CGUnit_C::ReleaseAttachments() {
  HMODEL model = CharModel();
  for (uint32_t slot = 0; slot < NUM_ATTACHSLOTS; ++slot) {
    // The trail was made from the record's first model, so it goes while that model's handle is
    // still open.
    DestroyWeaponTrail(slot);
    FreeRecord(model, m_paperDollModel, m_attachments[slot]);
    FreeRecord(model, m_paperDollModel, m_prevAttachments[slot]);
  }
}

void CGUnit_C::RebuildAttachments(HMODEL model) {
  if (!model)
    return;
  for (uint32_t slot = 0; slot < NUM_ATTACHSLOTS; ++slot)
    if (m_attachments[slot])
      AttachToModel(model, (m_attachments[slot]->flags & ATTACHINFO_SHEATHED) != 0, slot);
}

// Returns the first model that is actually hanging, or null for a hidden or detached item. The
// record still owns the handle, so the caller must not close it.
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
  // The in-hand bit alone is not enough: SetAttachment with skipAttach can mark the same item
  // sheathed without moving its models, which leaves that bit set.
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
  // Virtual slots 0, 1 and 2 become inventory slots 15, 16 and 17.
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

// Rebuilds all three weapon slots of a unit that is not a player, then sets the reasons silently.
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
  // Reason 0 is written first because the condition for reason 5 reads the mask afterwards. In
  // state 2 a mask of 0x20 stays 0x20, but a mask of 0x1 drops to 0 and reason 5 is not added.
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

namespace {

constexpr uint32_t ANIM_SHEATH      = 89;
constexpr uint32_t ANIM_HIPSHEATH   = 90;
constexpr uint32_t BONE_ARM_OF_HAND[2] = {3, 2};   // the main hand's arm, the off hand's
constexpr uint32_t BONE_TRACK_FLAGS = 6;

}  // namespace

// The sheath state changed on the server. The local player answers its own request and takes
// the state at once unless its arms are still moving; another standing unit moves its arms first.
void CGUnit_C::OnSheathStateChanged() {
  if (GetGUID() == ClntObjMgrGetActivePlayer()) {
    OnWeaponModeRequested((uint32_t)-1);
    // With arms still moving, the reasons wait for ResetSheatheAnims, which reads the sheath state
    // at that moment.
    const bool moving = m_sheatheAnims[0] >= 0 || m_sheatheAnims[1] >= 0;
    if (!moving || (m_animFlags & UNITANIM_SHEATHE_SETTLED))
      SetSheatheReasonsFromState(1);
    return;
  }
  if (GetStandState() == 0)
    StartSheatheAnims();
}

// Starts an arm animation for each hand that holds an item; the reasons follow when it ends. If
// anything prevents the animation, the change settles at once so that the weapons still follow the
// state.
void CGUnit_C::StartSheatheAnims() {
  const bool moving = m_sheatheAnims[0] >= 0 || m_sheatheAnims[1] >= 0;
  // A motion under way is not restarted. Its end reads the current sheath state, so the newer
  // change is not lost.
  if (moving && !(m_animFlags & UNITANIM_SHEATHE_SETTLED))
    return;
  HMODEL model = CharModel();
  bool   any = false, played = model != nullptr;
  int32_t anims[2] = {-1, -1};
  for (uint32_t hand = 0; hand < 2; ++hand) {
    if (!GetVirtualItemDisplay(hand))
      continue;
    const uint8_t* info = GetVirtualItemInfo(hand);
    const uint32_t kind = info ? info[4] : 0;
    // Sheath kinds 3 and 7 use animation 90 and the others 89. Missing info counts as kind 0 and
    // so gives 89.
    anims[hand]         = (int32_t)(kind == 3 || kind == 7 ? ANIM_HIPSHEATH : ANIM_SHEATH);
    any                 = true;
  }
  // Must be cleared before any settle below, since ResetSheatheAnims applies the reasons only
  // while this bit is off.
  m_animFlags &= ~UNITANIM_SHEATHE_SETTLED;
  if (!any) {
    // Nothing in the hands to move: the reasons follow the state at once.
    ResetSheatheAnims(1);
    return;
  }
  // Without a model, played starts false and the loop is skipped. The first failure also ends it,
  // and the reset below then stops an arm that had already started.
  for (uint32_t hand = 0; hand < 2 && played; ++hand) {
    if (anims[hand] < 0)
      continue;
    // The arm takes its own track: flagged after the start, or the start would skip it.
    const uint32_t bone = BONE_ARM_OF_HAND[hand];
    ModelSetBoneStatusFlag(model, bone, 0);
    played = ModelHasBone(model, bone) && SetBoneAnimation(model, (uint32_t)anims[hand], bone, 2);
    if (played) {
      ModelSetBoneStatusFlag(model, bone, 1);
      m_sheatheAnims[hand] = anims[hand];
    }
  }
  if (!played)
    ResetSheatheAnims(1);
}

// Settling gives the arms back to the spine and lets the reasons follow the sheath state.
void CGUnit_C::ResetSheatheAnims(int settle) {
  if (HMODEL model = CharModel()) {
    for (uint32_t bone : BONE_ARM_OF_HAND) {
      if (!ModelHasBone(model, bone))
        continue;
      ModelSetBoneStatusFlag(model, bone, 0);
      if (ModelHasBone(model, BONE_SPINELOW))
        ModelCopyBoneAnimation(model, bone, BONE_SPINELOW, BONE_TRACK_FLAGS);
    }
  }
  m_sheatheAnims[0] = m_sheatheAnims[1] = -1;
  if (!settle)
    return;
  // Several animation events can report the same end; the bit lets only the first apply the
  // reasons.
  if (!(m_animFlags & UNITANIM_SHEATHE_SETTLED))
    SetSheatheReasonsFromState(1);
  m_animFlags |= UNITANIM_SHEATHE_SETTLED;
}

// A display refresh: the reasons follow the sheath state again (silent when nothing changed);
// the ranged reason holds only while there is a ranged weapon to show.
void CGUnit_C::RefreshSheathing() {
  const uint32_t sheath = GetSheathState();
  if (sheath == 2 && m_attachments[ATTACHSLOT_RANGED])
    SetAttachmentHidden(ATTACHSLOT_RANGED, 0);
  // Here reason 0 is written before reason 5, so the mask can pass through empty. From 0x1 in
  // state 2 with a ranged weapon, the first call defers a draw with sound (0x5) and the second
  // overwrites it with a silent sheathe (0x3).
  SetSheatheReason(0, sheath == 1, 0);
  SetSheatheReason(5, sheath == 2 && GetVirtualItemDisplay(2) != 0, 1);
}

// "$SHL"/"$SHR" or the end of a sheathing animation.
void CGUnit_C::OnSheathingFinished() { ResetSheatheAnims(1); }

// ---- the paper doll -----------------------------------------------------------------------------------

namespace {

constexpr uint32_t UNITEVENT_MODEL_CHANGED = 182;
constexpr int32_t  PRESENTATION_LINKS[]    = {19, 20, 21, 22, -1, 17, 34, 23, 24, 25, 16, 15};
constexpr uint32_t BONE_HEAD               = 6;
constexpr uint32_t BONE_WAIST              = 5;

}  // namespace

// Strips a model copy back to a neutral look: listed links empty, opaque, white and with no
// look-at target. Bones are tested first because not every model has them.
void CGUnit_C::ResetModelPresentation(HMODEL model) {
  if (!model)
    return;
  for (int32_t link : PRESENTATION_LINKS)
    if (link >= 0)
      ModelDetachLinkPoint(model, (uint32_t)link);
  ModelSetAlpha(model, 255, 1);
  ModelSetColor(model, 255, 255, 255, 1);
  if (ModelHasBone(model, BONE_HEAD))
    ModelClearBoneLookAtPoint(model, BONE_HEAD);
  for (uint32_t bone : {BONE_SPINELOW, BONE_WAIST})
    if (ModelHasBone(model, bone))
      ModelClearBoneLookAtDirection(model, bone);
}

// Builds the doll on first use and keeps it until ReleasePaperDollModel. The cached handle itself
// is never returned: the caller gets either a separate copy or a duplicate handle.
HMODEL CGUnit_C::GetPaperDollModel(int copyWanted) {
  if (!m_paperDollModel) {
    HMODEL model     = CharModel();
    m_paperDollModel = GetModelCopy(0);
    if (!m_paperDollModel) {
      YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "m_paperDollModel");
      return nullptr;
    }
    // The doll shows the unit; it does not drive it.
    UnhookModel(m_paperDollModel);
    ResetModelPresentation(m_paperDollModel);
    // The copy took the gear hanging on the model; the records hang their own copies instead.
    for (const ACTIVEATTACHMENTINFO* record : m_attachments) {
      // The reset above does not cover the sheath links such as 26 to 33, so the links in use by
      // records are emptied here, the ranged weapon's included.
      if (!record)
        continue;
      for (const auto& entry : record->models)
        if (entry.link >= 0)
          ModelDetachLinkPoint(m_paperDollModel, (uint32_t)entry.link);
    }
    // A second pass, because two records can share a link: sheath kind 4 uses 28 for both hands.
    // Hanging copies in the first pass would let the second record's detach remove the first one's
    // copy.
    for (uint32_t slot = 0; slot < NUM_ATTACHSLOTS; ++slot) {
      ACTIVEATTACHMENTINFO* record = m_attachments[slot];
      if (!record || slot == ATTACHSLOT_RANGED)
        continue;
      for (auto& entry : record->models)
        if (entry.model && entry.link >= 0)
          entry.dollCopy = AttachDollCopy(m_paperDollModel, entry.model, entry.link);
    }
    if (!ModelSetAnimation(m_paperDollModel, ANIM_STAND, 0))
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "UNITNOSTAND|%s", GetName() ? GetName() : "");
    else if (model)
      ModelSetAnimationTime(m_paperDollModel, ModelGetAnimationTime(model, ANIM_STAND), 0);
  }
  return copyWanted ? ModelCopy(m_paperDollModel, 0) : HandleDuplicate(m_paperDollModel);
}

// Closes the doll copies held by both sets of records before the doll itself. The links are left
// alone, because they still say where the unit's own models hang.
void CGUnit_C::ReleasePaperDollModel() {
  if (!m_paperDollModel)
    return;
  for (ACTIVEATTACHMENTINFO** set : {m_attachments, m_prevAttachments})
    for (uint32_t slot = 0; slot < NUM_ATTACHSLOTS; ++slot)
      if (ACTIVEATTACHMENTINFO* record = set[slot])
        for (auto& entry : record->models)
          if (entry.dollCopy) {
            if (entry.link >= 0)
              ModelDetach(m_paperDollModel, (uint32_t)entry.link, entry.dollCopy);
            HandleClose(entry.dollCopy);
            entry.dollCopy = nullptr;
          }
  UnhookModel(m_paperDollModel);
  HandleClose(m_paperDollModel);
  m_paperDollModel = nullptr;
}

void CGUnit_C::OnDisplayModelReplaced() {
  // The old model's arms will not end their animations: the change settles now.
  if (m_sheatheAnims[0] >= 0 || m_sheatheAnims[1] >= 0)
    ResetSheatheAnims(1);
  if (!m_paperDollModel)
    return;
  // The doll is dropped before the event goes out, so a listener that asks for it gets one built
  // from the new model.
  ReleasePaperDollModel();
  CGScriptEvents::SignalUnitEvent(GetGUID(), UNITEVENT_MODEL_CHANGED);
}

// ---- the ranged weapon ----------------------------------------------------------------------------------

namespace {

constexpr uint32_t RANGEDANIM_REST   = 0;
constexpr uint32_t RANGEDANIM_DRAW   = 2;
constexpr uint32_t RANGEDANIM_FINISH = 3;
constexpr uint32_t INVTYPE_BOW       = 15;
constexpr uint32_t INVTYPE_THROWN    = 25;
constexpr uint32_t INVTYPE_RIFLE     = 26;
constexpr int32_t  SHOW_AT_END_MS    = 0x7FFFFFFF;

bool PlayWeaponAnim(HMODEL weapon, uint32_t animation) {
  return weapon && ModelHasAnimation(weapon, animation) && ModelSetRandomAnimation(weapon, animation, 0);
}

}  // namespace

// The bow hangs at the left hand (link point 2), a gun at the right (1); other ranged items have
// no animations of their own.
HMODEL CGUnit_C::GetRangedWeaponModel() {
  HMODEL         model = CharModel();
  const uint8_t* info  = GetVirtualItemInfo(2);
  if (!model || !info)
    return nullptr;
  const int32_t link = info[3] == INVTYPE_BOW ? 2 : info[3] == INVTYPE_RIFLE ? 1 : -1;
  if (link < 0)
    return nullptr;
  if (const ACTIVEATTACHMENTINFO* record = m_attachments[ATTACHSLOT_RANGED]) {
    for (const auto& entry : record->models)
      if (entry.model && entry.link == link)
        return entry.model;
    return nullptr;
  }
  // A player's equipment hangs on the model without records.
  HMODEL   list[4] = {};
  uint32_t count   = 4;
  if (!ModelGetAttachedModels(model, (uint32_t)link, list, &count) || !count)
    return nullptr;
  for (uint32_t i = 0; i < count; ++i)
    HandleClose(list[i]);   // the model keeps its own reference
  return list[0];
}

// Plays the draw animation over durationMs, or jumps to its fully drawn end when the duration is
// zero or the length is unknown. Outside sheath state 2 the weapon goes to rest instead.
void CGUnit_C::StartRangedWeaponAnim(uint32_t durationMs) {
  if (GetSheathState() != 2)
    return IdleRangedWeapon();
  HMODEL weapon = GetRangedWeaponModel();
  if (!PlayWeaponAnim(weapon, RANGEDANIM_DRAW))
    return;
  uint32_t length = 0;
  if (durationMs && ModelGetAnimationDuration(weapon, RANGEDANIM_DRAW, &length) && length) {
    // Speed is length over wanted time: a 1000 ms animation stretched over 2000 ms runs at 0.5.
    ModelSetSpeed(weapon, (float)length / (float)durationMs, 0);
  } else {
    ModelSetSpeed(weapon, 1.0f, 0);
    ModelSetAnimationTime(weapon, SHOW_AT_END_MS, 0);
  }
}

void CGUnit_C::FinishRangedWeaponAnim() {
  if (GetSheathState() != 2)
    return IdleRangedWeapon();
  HMODEL weapon = GetRangedWeaponModel();
  // Restores normal speed, because the draw may have left the weapon running at a scaled one.
  if (PlayWeaponAnim(weapon, RANGEDANIM_FINISH))
    ModelSetSpeed(weapon, 1.0f, 0);
}

void CGUnit_C::IdleRangedWeapon() {
  HMODEL weapon = GetRangedWeaponModel();
  if (weapon && ModelHasAnimation(weapon, RANGEDANIM_REST) && ModelSetAnimation(weapon, RANGEDANIM_REST, 0))
    ModelSetSpeed(weapon, 1.0f, 0);
}

void CGUnit_C::ResetRangedWeaponAnim() { IdleRangedWeapon(); }

// End of AttackBow or AttackRifle, or the cast ending during the shot.
void CGUnit_C::OnRangedShotFinished() {
  // The bit makes the finish play once. OnShotReleased sets it for a player's bow or gun, so the
  // end of the attack does not play the finish again.
  if (!(m_displayFlags & UNITDISP_RANGED_AT_REST)) {
    FinishRangedWeaponAnim();
    m_displayFlags |= UNITDISP_RANGED_AT_REST;
  }
  UpdateReadyAnim(0);
  UpdateTorsoFromKits(UPDATE_TORSO_FORCED);
}

// End of AttackThrown, or the cast ending during it.
void CGUnit_C::OnThrownShotFinished() {
  ShowThrownWeapon(0);
  UpdateReadyAnim(0);
  UpdateTorsoFromKits(UPDATE_TORSO_FORCED);
}

// The end of a load animation: the hold that follows it plays (a bow is drawn for HoldBow).
void CGUnit_C::OnReloadFinished() {
  if (m_torsoState != ANIM_STATE_SPELLPRECAST)
    return;
  const int32_t next = SpellHooks().GetPrecastTransition((int32_t)GetCurrentTorsoAnim());
  if (next < 0)
    return;
  SetCastAnimation(next);
  // Goes on only if the cast animation was really taken; otherwise the torso keeps what it is
  // playing.
  if (m_castAnim != next)
    return;
  // A duration of zero puts the bow straight at full draw, matching the hold pose.
  if (next == (int32_t)ANIM_HOLDBOW)
    StartRangedWeaponAnim(0);
  RequestTorsoState(ANIM_STATE_SPELLPRECAST, 0, 0);
}

// The caller knows the release is a ranged spell's: thrown weapons leave the hand, a player's
// bow or gun finishes its animation.
void CGUnit_C::OnShotReleased() {
  const uint8_t* info = GetVirtualItemInfo(2);
  if (IsA(TYPE_PLAYER) && !(info && info[3] == INVTYPE_THROWN)) {
    m_displayFlags |= UNITDISP_RANGED_AT_REST;
    FinishRangedWeaponAnim();
    return;
  }
  HideThrownWeapon();
}

void CGUnit_C::HideThrownWeapon() {
  if (!CharModel()) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "model");
    return;
  }
  SetAttachmentHidden(ATTACHSLOT_RANGED, 1);
  // Remembered so that ShowThrownWeapon knows there is something to bring back.
  m_displayFlags |= UNITDISP_THROWN_AWAY;
}

// The thrown weapon comes back when it was away (or when forced). It shows only in sheath state
// 2, as the ranged weapon always does.
void CGUnit_C::ShowThrownWeapon(int forced) {
  const bool away = (m_displayFlags & UNITDISP_THROWN_AWAY) != 0;
  // Cleared before the early returns, so one throw is answered by at most one unforced return.
  m_displayFlags &= ~UNITDISP_THROWN_AWAY;
  if (!forced && !away)
    return;
  if (!GetVirtualItemDisplay(2) || !GetVirtualItemInfo(2) || !CharModel())
    return;
  // Attaching again picks up the current display, which may differ from the one thrown. It comes
  // back hidden outside state 2, and in state 2 the call below then finds nothing left to change.
  if (!IsA(TYPE_PLAYER))
    AttachVirtualItem(2, 1);
  if (GetSheathState() == 2)
    SetAttachmentHidden(ATTACHSLOT_RANGED, 0);
}
