// What a right-click on a unit does, the icon that hovers over an NPC to show what it offers,
// the quest-giver status behind it, the reaction to NPC-flag changes, the kill-credit message and
// the reference-counted script event watch. Main thread only.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/CreatureStats.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Model/Model.h"
#include "Os/OSSystem.h"
#include "Services/SysMessage.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPetInfo.h"
#include "Ui/CGQuestFrame.h"
#include "Ui/CGScriptEvents.h"
#include "YErr.h"

namespace {

constexpr uint32_t ERR_LOOT_NOTSTANDING       = 120;
constexpr uint32_t ERR_CANTATTACK_NOTSTANDING = 208;
constexpr uint32_t ERR_QUEST_ADD_KILL_SII     = 224;

constexpr uint32_t UNITEVENT_HEALTH           = 16;
constexpr uint32_t UNIT_FLAG_CONTROLLED       = 0x1000000;   // the far-sight mover

constexpr uint32_t ATTACH_INTERACT_ICON       = 18;
constexpr uint32_t ATTACH_INTERACT_MOUNTED    = 29;

// Quest-giver status 0..4 to its icon.
constexpr uint32_t s_statusIcons[QUEST_GIVER_NUMITEMS] = {0, 0, 3, 2, 1};

// Status 0 and 1 both give icon 0, which ShowInteractIcon takes as no icon; status 2 gives 3 and
// status 4 gives 1. A status past the table also gives 0 instead of reading beyond it.
uint32_t IconOfStatus(uint32_t status) { return status < QUEST_GIVER_NUMITEMS ? s_statusIcons[status] : 0; }

CGPlayer_C* LocalPlayer() { return CGPlayer_C::GetActivePtr(); }

}  // namespace

// ---- the right-click ---------------------------------------------------------------------------
uint32_t CGUnit_C::GetNPCFlags() const { return (UnitWord(UF_BYTES_1) >> 8) & 0xFF; }

// With a null player only the NPC flag counts. A creature without the flag still qualifies while
// the player's quest log has an entry for it.
bool CGUnit_C::IsQuestNPC(CGPlayer_C* player) {
  return (GetNPCFlags() & NPCFLAG_QUESTGIVER) || (player && player->HasQuestLogEntryFor(m_obj->entry));
}

void CGUnit_C::OnRightClick() { Interact(); }

void CGUnit_C::Interact() {
  CGPlayer_C* p = LocalPlayer();
  if (!p || p->GetHealth() <= 0)
    return;
  // Under far sight the click is an order to the mover, so CanAttack is asked for the mover and
  // not for the player. The return keeps such a click from reaching the loot, talk and attack
  // steps below.
  if (p->m_flags & PLAYERFLAG_FARSIGHT) {
    CGUnit_C* mover = p->GetFarsightMover();
    if (!IsDead() && mover && !mover->IsDead() && !(mover->GetUnitFlags() & UNIT_FLAG_MOUNTED) &&
        CanAttack(mover, this))
      CGPetInfo::Attack(GetGUID());
    return;
  }
  if (IsDead()) {
    if (p->GetUnitFlags() & UNIT_FLAG_MOUNTED)
      return;
    if (p->GetStandState() != 0)
      CGGameUI::DisplayError(ERR_LOOT_NOTSTANDING);
    else
      p->RequestLoot(GetGUID());
    return;
  }
  // This comes before the attack test, so a unit that counts as interactive is spoken to even if
  // it could also be attacked.
  if (IsInteractiveNPC(this, p)) {
    SendNPCRequest(p);
    return;
  }
  // Attackability is tested before the stand state, so a seated player sees the error only for a
  // unit that could be attacked.
  if (!CanAttack(p, this))
    return;
  if (p->GetStandState() != 0) {
    CGGameUI::DisplayError(ERR_CANTATTACK_NOTSTANDING);
    return;
  }
  if (!p->IsDead() && !(p->GetUnitFlags() & UNIT_FLAG_MOUNTED) && !IsDead() && CanAttack(p, this))
    CGPlayer_C::SetCombatMode(1);
}

// The first request that applies, in a fixed order; a quest NPC comes before the petition and
// tabard vendors.
void CGUnit_C::SendNPCRequest(CGPlayer_C* p) {
  uint32_t flags = GetNPCFlags();
  uint64_t guid  = GetGUID();
  // Each test returns, so one click sends at most one request: an NPC that is both vendor and
  // quest giver gets only ListInventory.
  if (flags & NPCFLAG_VENDOR)
    return p->ListInventory(guid);
  if (flags & NPCFLAG_FLIGHTMASTER)
    return p->QueryTaxiNodes(guid);
  if (flags & NPCFLAG_TRAINER)
    return p->RequestTrainerList(guid);
  if (flags & NPCFLAG_BINDER)
    return p->ActivateBinder(guid);
  if (flags & NPCFLAG_BANKER)
    return p->ActivateBanker(guid);
  if (IsQuestNPC(p))
    return p->QuestGiverHello(guid);
  if (flags & NPCFLAG_PETITIONER)
    return p->ActivatePetitionVendor(guid);
  if (flags & NPCFLAG_TABARDDESIGNER)
    return p->RequestTabardDesigner(guid);
}

// ---- quest-giver status and the interact icon -------------------------------------------------
uint32_t CGUnit_C::GetQuestGiverStatus() { return m_questGiverStatus; }

void CGUnit_C::SetQuestGiverStatus(uint32_t status) {
  if (status >= QUEST_GIVER_NUMITEMS) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "QUESTGIVERSTATUS|%u", status);
    return;
  }
  uint32_t icon = IconOfStatus(status);
  // Icons are compared, not statuses: going from 0 to 1 keeps icon 0 and leaves the model alone.
  // The field must still hold the old status here, so it is stored afterwards.
  if (icon != IconOfStatus(m_questGiverStatus))
    ShowInteractIcon(icon);
  m_questGiverStatus = status;
}

uint32_t CGUnit_C::InteractIconPoint() {
  HMODEL model = m_model;
  bool   mountPoint = (m_displayFlags & UNITDISP_MOUNTED) && !(m_displayFlags & UNITDISP_NO_ATTACH29);
  return mountPoint && model && ModelHasLinkPoint(model, ATTACH_INTERACT_MOUNTED) ? ATTACH_INTERACT_MOUNTED
                                                                                  : ATTACH_INTERACT_ICON;
}

void CGUnit_C::ShowInteractIcon(uint32_t icon) {
  // The old icon goes first on every path, so the field is null whenever a check below returns
  // early, and icon 0 serves as a plain removal.
  RemoveInteractIcon();
  if (icon == 0)
    return;
  if (!YASSERTTEXT(icon < INTERACTICON_NUMITEMS, "which < INTERACTICON_NUMITEMS"))
    return;
  HMODEL source = GetInteractIconModel(icon);
  HMODEL model  = m_model;
  // A missing icon model leaves the icon empty.
  if (!source || !model)
    return;
  m_interactIcon = ModelCopy(source, 0);
  if (!m_interactIcon)
    return;
  ModelSetAnimation(m_interactIcon, IsNameShown(UnitHooks().NameGetRenderMode()) ? 1 : 0, 0);
  ModelAttach(model, InteractIconPoint(), m_interactIcon, 1.0f);
}

void CGUnit_C::RemoveInteractIcon() {
  if (!m_interactIcon)
    return;
  if (HMODEL model = m_model) {
    // Both points are tried, because the unit may have mounted or dismounted since the icon was
    // attached and InteractIconPoint could now answer differently.
    ModelDetach(model, ATTACH_INTERACT_ICON, m_interactIcon);
    ModelDetach(model, ATTACH_INTERACT_MOUNTED, m_interactIcon);
  }
  HandleClose(m_interactIcon);
  m_interactIcon = nullptr;
}

void CGUnit_C::SetInteractIconVisible(int visible) {
  if (m_interactIcon)
    ModelSetAnimation(m_interactIcon, visible ? 1 : 0, 0);
}

void CGUnit_C::OnNPCFlagsChanged(uint32_t oldFlags) {
  // The new flags are read from the unit, so this must run after its field was updated. The XOR
  // keeps the bits that differ: old 5 and new 6 give 3, so the bit of value 4 counts as unchanged.
  uint32_t    flags   = GetNPCFlags();
  uint32_t    changed = oldFlags ^ flags;
  CGPlayer_C* p       = LocalPlayer();
  if (changed & NPCFLAG_TRAINER)
    RemoveInteractIcon();
  if (changed & NPCFLAG_BINDER) {
    RemoveInteractIcon();
    if ((flags & NPCFLAG_BINDER) && p)
      p->RefreshMarkedNPCIcon(this);
  }
  if (changed & NPCFLAG_BANKER)
    RemoveInteractIcon();
  if (changed & NPCFLAG_QUESTGIVER) {
    // The reset to 0 makes a later status with an icon count as a change, so the answer to the
    // query is drawn even if it equals the status held before.
    SetQuestGiverStatus(0);
    if ((flags & NPCFLAG_QUESTGIVER) && p)
      p->QueryQuestGiverStatus(GetGUID());
    else if (!(flags & NPCFLAG_QUESTGIVER) && CGGameUI::GetInteractNPC() == GetGUID())
      CGQuestFrame::Close();
  }
  if (changed & NPCFLAG_FLIGHTMASTER) {
    RemoveInteractIcon();
    if ((flags & NPCFLAG_FLIGHTMASTER) && p)
      p->QueryTaxiStatus(GetGUID());
  }
}

// ---- kill credit -------------------------------------------------------------------------------
void CGUnit_C::SetKillCredit(int32_t count, int32_t needed) {
  // -1 marks no pending credit; as an argument it means nothing.
  if (needed == -1)
    return;
  // A credit still pending is shown before it is overwritten. After (3, 10) a call with (4, 10)
  // shows 3 of 10 and holds 4 of 10 until the next call or ShowKillCredit.
  ShowKillCredit();
  m_killCreditCount  = count;
  m_killCreditNeeded = needed;
}

void CGUnit_C::ShowKillCredit() {
  if (m_killCreditNeeded == -1)
    return;
  uint64_t               guid  = GetGUID();
  const CreatureStats_C* stats = g_creatureCache.GetRecord((int32_t)m_obj->entry, &guid, nullptr, nullptr);
  if (stats)
    CGGameUI::DisplayError(ERR_QUEST_ADD_KILL_SII, stats->m_names.Get(FrameScript_GetPluralIndex(m_killCreditNeeded)),
                           m_killCreditCount, m_killCreditNeeded);
  else
    OsOutputDebugString("Error\n");
  // The credit is cleared whether or not the creature record was found, so a message without a
  // record is dropped and not tried again.
  m_killCreditNeeded = -1;
  m_killCreditCount  = 0;
}

// ---- the script event watch ---------------------------------------------------------------------
uint32_t CGUnit_C::AddEventWatch() {
  // The count before the increment is returned, so 0 tells the caller that its watch was the first
  // and installed the hooks.
  uint32_t before = m_eventWatchCount++;
  if (before == 0)
    CGScriptEvents::InstallUnitHooks(this);
  return before;
}

void CGUnit_C::ReleaseEventWatch() {
  // The count is unsigned, so a release without a watch would wrap it to 4294967295 and the hooks
  // would not be removed.
  if (m_eventWatchCount == 0)
    return;
  if (--m_eventWatchCount == 0)
    CGScriptEvents::RemoveUnitHooks(this);
}

void CGUnit_C::SignalHealthEvent() { CGScriptEvents::SignalUnitEvent(GetGUID(), UNITEVENT_HEALTH); }

// The pet's watch moves with the pet.
void PlayerMovePetWatch(CGUnit_C* oldPet, CGUnit_C* newPet) {
  if (oldPet)
    oldPet->ReleaseEventWatch();
  if (newPet)
    newPet->AddEventWatch();
}
