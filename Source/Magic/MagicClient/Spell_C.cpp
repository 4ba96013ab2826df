/*
 * Starts, sends and cancels the active player's casts and keeps the casting state they share.
 * Spell_C_CastSpell runs the local checks, fills s_pendingCast and asks for targets; if some are
 * still open, s_targetingFlags stays set while the player picks them. Spell_C_SendCast turns the
 * filled record into a message, plays the precast and starts the recovery. The current spell has
 * one saved predecessor, which Spell_C_SetCurrentSpell brings back when the current one ends.
 * SpellInstallHooks hands these functions, the visuals and the cooldown queries to other code
 * through two hook tables.
 */
#include "Magic/MagicClient/Spell_C.h"

#include "Magic/MagicClient/SpellCastInt.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "Magic/MagicClient/SpellFailure.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Magic/MagicClient/SpellMessages.h"
#include "Magic/MagicClient/SpellTable.h"
#include "Magic/MagicClient/SpellTargeting.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Magic/MagicClient/SpellVisualObjects.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/UnitSpellHooks.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "SoundInterface/SoundCombat.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGCursor.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "YErr.h"

// The one cast being prepared or last sent. Its caster GUID goes back to 0 once a cancel has been
// signalled.
CSpellCastTargets s_pendingCast;
// Nonzero while a spell waits for the player to choose a target; no other cast may start
// meanwhile.
uint16_t          s_targetingFlags;
// Set by Spell_C_CastSpell and read by Spell_C_SendCast: when 0, sending the cast also ends its
// time as the current spell.
uint8_t           s_castKeepsCurrent;
int32_t           s_currentSpell;
// 0 when the current spell was cast without an item; only then does a cancel send a message.
uint64_t          s_currentSpellItem;
// One level of history: the spell that was current before the present one, such as an
// on-next-swing spell that another cast was started over.
int32_t           s_priorSpell;
uint64_t          s_priorSpellItem;

namespace {

constexpr int32_t  SPELL_EFFECT_TRADE_SKILL  = 47;
constexpr int32_t  SPELL_EFFECT_ATTACK       = 78;
constexpr uint32_t SPELL_ATTR_AMMO_FLAG      = 0x8;     // field 4, matched against the projectile's flag
constexpr uint32_t ITEM_FLAG_KEEPS_CURRENT   = 0x40;
constexpr uint32_t ITEM_FLAG_AMMO            = 0x8;
constexpr uint32_t ITEM_SUBCLASS_NO_POUCH    = 0x40;    // the projectile subclass needs no pouch
constexpr uint32_t ITEM_CLASS_PROJECTILE     = 6;
constexpr uint32_t ITEM_CLASS_QUIVER         = 11;
constexpr uint32_t INVSLOT_RANGED_WEAPON     = 17;
constexpr uint32_t BAG_SLOT_PLAYER           = 255;     // the container is the player (equipment, backpack)
constexpr uint32_t BAG_SLOT_LAST             = 43;
constexpr uint32_t UF_BYTES_2                = 176;     // byte 0: combo points
constexpr uint32_t ITEM_USE_SOUND            = 2;
// Both in milliseconds: a cast time of 1000 s and a timeout of 4 s for the precast shown when the
// cast is sent.
constexpr uint32_t PRECAST_CAST_TIME         = 1000000;
constexpr uint32_t PRECAST_TIMEOUT           = 4000;
constexpr uint32_t EVENT_SPELLCAST_STOP        = 316;
constexpr uint32_t EVENT_SPELLCAST_FAILED      = 317;
constexpr uint32_t EVENT_SPELLCAST_INTERRUPTED = 318;

// A misc value opens the craft window. Otherwise the spell's skill line is looked up with the two
// low bytes of UF_BYTES_0 (0x0403 gives 3 and 4), and without a line nothing opens.
void OpenTradeSkillWindow(CGPlayer_C* player, const SpellRec* spell) {
  if (spell->m_EffectMiscValue[0]) {
    // The windows close themselves when the open one is asked for again.
    CGCraftInfo::Open(spell->m_EffectMiscValue[0]);
    return;
  }
  uint32_t                   bytes0  = player->UnitWord(UF_BYTES_0);
  const SkillLineAbilityRec* ability = SpellTableFindAbility(bytes0 & 0xFF, bytes0 >> 8 & 0xFF, spell->m_ID);
  const SkillLineRec*        line    = ability ? g_skillLineDB.GetRecord(ability->m_SkillLine) : nullptr;
  if (line)
    CGTradeSkillFrame::Open(line->m_ID);
}

// Lets a check report and refuse in one statement; -1 and -1 mean no further detail.
bool Fail(int32_t spell, uint32_t reason) {
  Spell_C_ReportFailure(spell, reason, -1, -1);
  return false;
}

bool HasRangedWeapon(CGPlayer_C* player) {
  // The count is tested first, so slot 17 is read only when it exists; an empty slot has GUID 0.
  return player->m_bag.SlotCount() > INVSLOT_RANGED_WEAPON && player->m_bag.SlotGUID(INVSLOT_RANGED_WEAPON);
}

uint32_t ItemFieldFlags(CGItem_C* item) { return item->GetFieldBlock()[ITEM_FIELD_FLAGS]; }

// What AmmoMatches needs, passed through the search's integer argument as a pointer; it has to
// live until the search returns.
struct AMMOSEARCH {
  const SpellRec* spell;
  int32_t         subClass;
};

int AmmoMatches(CGItem_C* item, uintptr_t arg) {
  const AMMOSEARCH* search = reinterpret_cast<const AMMOSEARCH*>(arg);
  // All three must hold: a projectile, of the weapon's ammo subclass, whose ammo flag agrees with
  // the spell.
  return item->GetClassID() == ITEM_CLASS_PROJECTILE && (int32_t)item->GetSubClassID() == search->subClass &&
         Spell_C_IsMatchingAmmo(item, search->spell);
}

// Where the record's item lies: bag (255 for the player's own slots), slot and item spell index.
// False after the console line that says what is missing.
bool FindCastItem(const CSpellCastTargets* record, uint64_t itemGUID, uint8_t* bag, uint8_t* slot, uint8_t* index) {
  CGObject_C* object = SpellObject(itemGUID);
  if (!object || !object->IsA(TYPE_ITEM)) {
    ConsoleWrite("Casting item not found", 0);
    return false;
  }
  CGItem_C*   item      = static_cast<CGItem_C*>(object);
  // The item knows only its container's GUID, so its slot has to be searched for in that
  // container.
  uint64_t    container = item->GetContainedIn();
  CGObject_C* holder    = SpellObject(container);
  CGBag*      slots     = holder ? holder->GetBag() : nullptr;
  if (!slots) {
    ConsoleWrite("Casting item's container not found", 0);
    return false;
  }
  // The slot count stands for not found, since no valid slot has that number.
  uint32_t found = slots->SlotCount();
  for (uint32_t i = 0; i < slots->SlotCount(); ++i)
    if (slots->SlotGUID(i) == itemGUID) {
      found = i;
      break;
    }
  if (found == slots->SlotCount()) {
    ConsoleWrite("Casting item not found in container", 0);
    return false;
  }
  CGObject_C* owner = SpellObject(item->GetOwner());
  if (!owner || !owner->IsA(TYPE_PLAYER)) {
    ConsoleWrite("Active player not found", 0);
    return false;
  }
  // The container is itself looked up among the owner's slots: a bag gives a slot up to 43, the
  // player's own slots give 255, and other values are refused.
  uint32_t bagSlot = static_cast<CGPlayer_C*>(owner)->FindInventorySlot(container);
  if (bagSlot > BAG_SLOT_LAST && bagSlot != BAG_SLOT_PLAYER) {
    ConsoleWrite("Object not in container belonging to active player", 0);
    return false;
  }
  const ItemStats_C* stats = item->GetItemStats();
  if (!stats) {
    ConsoleWrite("Casting item doesn't have stats", 0);
    return false;
  }
  // The index sent is the position among the item's spells: if the cast spell stands second with
  // trigger 0, the index is 1. The three outputs are written together, only on success.
  for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i)
    if (stats->m_spellId[i] == record->m_spellID && stats->m_spellTrigger[i] == 0) {
      *bag   = (uint8_t)bagSlot;
      *slot  = (uint8_t)found;
      *index = (uint8_t)i;
      return true;
    }
  ConsoleWrite("Casting item doesn't have spell used", 0);
  return false;
}

uint64_t CurrentSpellItem() { return s_currentSpellItem; }
uint64_t PendingUnitTarget() { return s_pendingCast.m_unitTargetGUID; }

}  // namespace

// ---- shared helpers ------------------------------------------------------------------------------
CGObject_C* SpellObject(uint64_t guid) { return guid ? ClntObjMgrGetObjectPtr(guid) : nullptr; }

// A checked downcast: null and objects that are not units both give null, so callers need a single
// test.
CGUnit_C* SpellUnit(CGObject_C* object) {
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// To be called after a change of the current spell or the targeting flags, so that the spell book
// and the action bars show it.
void SpellRefreshButtons() {
  CGSpellBookFrame::UpdateCurrentSpell();
  CGActionBarFrame::SignalUpdateState();
}

// Accepts a null row, so a failed table lookup can be passed straight in.
bool SpellIsOnNextSwing(const SpellRec* spell) { return spell && (spell->m_Attributes & SPELL_ATTR_ON_NEXT_SWING); }

// Stays squared to save the root; callers compare it with squared ranges. The subtraction is done
// in double because its first operand is widened.
double SpellDistanceSquared(CGUnit_C* caster, const NQuillan::C3Vector& point) {
  NQuillan::C3Vector from;
  caster->GetMovement()->LocalToWorld(&from);
  double dx = (double)point.x - from.x, dy = (double)point.y - from.y, dz = (double)point.z - from.z;
  return dx * dx + dy * dy + dz * dz;
}

double SpellDistanceSquared(CGUnit_C* caster, CGObject_C* target) {
  NQuillan::C3Vector at;
  target->GetPosition(&at);
  return SpellDistanceSquared(caster, at);
}

void SpellSignalEvent(uint32_t event) { CGScriptEvents::SignalEvent(event); }

// For messages whose whole content is a message id and a spell id, such as the cancels.
void SpellSendId(uint32_t msgId, int32_t spell) {
  CDataStore msg;
  msg.Put(msgId).Put(spell);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

// ---- casting -----------------------------------------------------------------------------------
bool Spell_C_CastSpell(int32_t spell, CGItem_C* item) {
  // A false result is not always a failure: attack and trade-skill spells do their work here and
  // return false too, because no cast follows.
  const SpellRec* row = g_spellDB.GetRecord(spell);
  if (!row || (row->m_Attributes & SPELL_ATTR_PASSIVE))
    return false;
  CGPlayer_C* player = SpellActivePlayer();
  if (!player)
    return false;
  // Comes before the checks below, so a channel is cancelled even when the new cast is then
  // refused.
  if (uint32_t channel = player->UnitWord(UF_CHANNEL_SPELL))
    SpellSendId(CMSG_CANCEL_CHANNELLING, (int32_t)channel);
  if (row->m_Effect[0] == SPELL_EFFECT_ATTACK) {
    player->AttackTarget();
    return false;
  }
  if (row->m_Effect[0] == SPELL_EFFECT_TRADE_SKILL) {
    OpenTradeSkillWindow(player, row);
    return false;
  }
  // Asking again for the current spell only plays a sound; no failure is reported.
  if (spell == s_currentSpell) {
    SoundInterfacePlayUISound("igPlayerInviteDecline");
    return false;
  }
  if (s_targetingFlags)
    return Fail(spell, SPELL_FAILED_SPELL_IN_PROGRESS);
  // Two tests of bit 0x40 serve different ends: this one, through HasFlags, decides whether
  // sending drops the current spell; madeCurrent below reads the item's field block and decides
  // whether the spell becomes current at all.
  uint8_t keepsCurrent = !item || item->HasFlags(ITEM_FLAG_KEEPS_CURRENT);
  if (s_currentSpell) {
    const SpellRec* srec = g_spellDB.GetRecord(s_currentSpell);
    YASSERT(srec);
    // An on-next-swing spell is merely waiting for its swing, so another may start over it and the
    // waiting one is saved as the prior spell. Any other current spell blocks the cast.
    if (!SpellIsOnNextSwing(srec))
      return Fail(spell, SPELL_FAILED_SPELL_IN_PROGRESS);
  }
  if (player->IsDead() && !(row->m_Attributes & SPELL_ATTR_CASTABLE_WHILE_DEAD))
    return Fail(spell, SPELL_FAILED_CASTER_DEAD);
  // Both report their own failure, so nothing is added here. The order of the checks decides which
  // reason the player sees when several apply.
  if (!Spell_C_CheckReagents(player, row, 1) || !Spell_C_CheckEquippedItem(player, row, 1, 1))
    return false;
  if ((row->m_Attributes & SPELL_ATTR_RANGED) && !HasRangedWeapon(player)) {
    Spell_C_ReportFailure(spell, SPELL_FAILED_EQUIPPED_ITEM, row->m_EquippedItemClass,
                          (int32_t)row->m_EquippedItemSubClassMask);
    return false;
  }
  // The low byte holds the combo points; the other bytes must not count.
  if ((row->m_AttributesEx & SPELL_ATTR_EX_COMBO_POINTS) && !(player->UnitWord(UF_BYTES_2) & 0xFF))
    return Fail(spell, SPELL_FAILED_NO_COMBO_POINTS);
  if (!player->CanCastSpell(row, item) || !Spell_C_CheckImplicitTargetRange(player, row))
    return false;
  bool onNextSwing = SpellIsOnNextSwing(row);
  // These spells need the attack running. If it cannot be started, the cast ends here, before any
  // sound or state change.
  if ((onNextSwing || (row->m_AttributesEx & SPELL_ATTR_EX_STARTS_ATTACK)) && !player->IsInCombatMode() &&
      !player->AttackTarget())
    return false;

  // The sounds come after the last check, so a refused cast does not sound like a started one.
  if (item)
    SoundInterfacePlayItemSound(ITEM_USE_SOUND, item);
  else
    SoundInterfacePlayUISound((row->m_Attributes & SPELL_ATTR_ABILITY) ? "GAMEABILITYACTIVATE" : "GAMESPELLACTIVATE");
  player->DeferPrecastStop(0);
  // On-next-swing spells are left out: the attack they depend on may have been started just above.
  if ((row->m_Attributes & SPELL_ATTR_LEAVES_COMBAT) && !onNextSwing && player->IsInCombatMode())
    CGPlayer_C::SetCombatMode(0);

  // Reset first, so that no target of the previous cast stays in the record.
  s_pendingCast.Reset();
  s_pendingCast.m_spellID        = spell;
  // Without an item the cast object is the caster itself; Spell_C_SendCast tells an item use from
  // a plain cast by comparing the two GUIDs.
  s_pendingCast.m_castObjectGUID = item ? item->GetGUID() : player->GetGUID();
  s_pendingCast.m_casterGUID     = player->GetGUID();
  // Must be set before targets are chosen, because Spell_C_SendCast reads it.
  s_castKeepsCurrent             = keepsCurrent;
  bool madeCurrent               = !item || (ItemFieldFlags(item) & ITEM_FLAG_KEEPS_CURRENT);
  if (madeCurrent)
    Spell_C_SetCurrentSpell(spell, item);
  PrecacheSpellVisual((uint32_t)spell);

  if (Spell_C_ChooseTargets(row)) {
    SpellRefreshButtons();
    return true;
  }
  // A spell still missing an enemy unit is refused instead of waiting for a click. The flags are
  // cleared, or the next cast would be turned away as in progress.
  if (s_targetingFlags & TARGET_FLAG_UNIT_ENEMY) {
    s_targetingFlags = 0;
    // The cast never left: the current spell goes back before the report, so no cancel is sent.
    if (madeCurrent && s_currentSpell == spell)
      Spell_C_SetCurrentSpell(0, nullptr);
    // The reason tells a selected but unsuitable target from no target at all.
    Spell_C_ReportFailure(spell, CGGameUI::GetTargetGUID() ? SPELL_FAILED_BAD_TARGETS : SPELL_FAILED_BAD_IMPLICIT_TARGETS,
                          -1, -1);
    SpellRefreshButtons();
    return false;
  }
  // From here the cast waits for the player: s_targetingFlags stays set, and the cursor and the
  // world model show that a target is wanted.
  WorldFrameHooks().CursorSetDefaultCursorType(CURSOR_CAST);
  WorldFrameHooks().CursorSetCursorType(CURSOR_UNABLECAST);
  Spell_C_PrepareSpellWorldModel(row);
  SpellRefreshButtons();
  return true;
}

void Spell_C_SendCast(CSpellCastTargets* record) {
  // 0 marks a plain cast, where the cast object is the caster.
  uint64_t itemGUID = record->m_castObjectGUID != record->m_casterGUID ? record->m_castObjectGUID : 0;
  // The model and the cursor go back before the early returns below, so targeting leaves no trace
  // on screen even when nothing is sent.
  Spell_C_DestroySpellWorldModel();
  WorldFrameHooks().CursorSetDefaultCursorType(CURSOR_POINT);
  CGObject_C* caster = SpellObject(record->m_casterGUID);
  if (!caster)
    return;

  CDataStore msg;
  if (itemGUID) {
    // Filled only when FindCastItem succeeds; otherwise no message leaves and the console has the
    // cause.
    uint8_t bag, slot, index;
    if (!FindCastItem(record, itemGUID, &bag, &slot, &index))
      return;
    // An item use names the item's place and its spell index, a plain cast the spell id; the
    // targets follow in both.
    msg.Put(CMSG_USE_ITEM).Put(bag).Put(slot).Put(index);
  } else {
    msg.Put(CMSG_CAST_SPELL).Put(record->m_spellID);
  }
  SpellWriteTargets(record, &msg);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);

  CGUnit_C* unit = SpellUnit(caster);
  // Shown as soon as the message is sent, and only for the active player. A cast that does not
  // keep the current spell must not replace the precast of one already running.
  if (unit && caster->GetGUID() == ClntObjMgrGetActivePlayer() && (s_castKeepsCurrent || !unit->IsCasting()))
    SpellVisualsPlayPrecast(record->m_spellID, record, unit, PRECAST_CAST_TIME, PRECAST_TIMEOUT, 0);
  // The comparison protects another spell that is current: an item used beside it must not end it.
  if (!s_castKeepsCurrent && record->m_spellID == s_currentSpell)
    Spell_C_SetCurrentSpell(0, nullptr);
  const SpellRec* row = g_spellDB.GetRecord(record->m_spellID);
  // The recovery starts at sending time; a spell with both columns 0 starts none here.
  if (row && (row->m_Column133 || row->m_Column134)) {
    Spell_C_AddStartRecovery(row, OsGetAsyncTimeMs());
    CGActionBarFrame::SignalCooldownUpdate();
    CGSpellBookFrame::SignalCooldownUpdate();
  }
}

// A nonzero spell saves the current pair and replaces it; 0 brings the saved pair back. With 5
// current, starting 9 saves 5, and clearing 9 makes 5 current again. Spell and item GUID move
// together, because the item decides whether a cancel is sent.
void Spell_C_SetCurrentSpell(int32_t spell, CGItem_C* item) {
  if (spell) {
    s_priorSpell       = s_currentSpell;
    s_priorSpellItem   = s_currentSpellItem;
    s_currentSpell     = spell;
    s_currentSpellItem = item ? item->GetGUID() : 0;
  } else {
    s_currentSpell     = s_priorSpell;
    s_currentSpellItem = s_priorSpellItem;
  }
  SpellRefreshButtons();
}

void Spell_C_CancelSpell(int notify, int sendCancel, uint32_t reason) {
  // Looked up once at the start, as the GUID is needed for the precast and the event and is
  // cleared at the end.
  CGObject_C* caster = SpellObject(s_pendingCast.m_casterGUID);
  // A spell still waiting for targets was never sent, so clearing the flags is enough: no cancel
  // message and no precast to stop.
  if (s_targetingFlags) {
    s_targetingFlags = 0;
    SpellRefreshButtons();
  } else if (s_currentSpell) {
    // Spells cast from an item get no cancel message; their precast is still stopped.
    if (sendCancel && !s_currentSpellItem)
      SpellSendId(CMSG_CANCEL_CAST, s_currentSpell);
    if (CGUnit_C* unit = SpellUnit(caster))
      SpellVisualsStopPrecast(s_currentSpell, unit, 2, reason);
  }
  Spell_C_SetCurrentSpell(0, nullptr);
  Spell_C_DestroySpellWorldModel();
  WorldFrameHooks().CursorSetDefaultCursorType(CURSOR_POINT);
  if (caster && caster->GetGUID() == ClntObjMgrGetActivePlayer()) {
    // Without notify the scripts hear of a plain stop, whatever the reason; with it, the two
    // interruption reasons have an event of their own and the rest count as failures.
    if (!notify)
      SpellSignalEvent(EVENT_SPELLCAST_STOP);
    else if (reason == SPELL_FAILED_INTERRUPTED || reason == SPELL_FAILED_INTERRUPTED_COMBAT)
      SpellSignalEvent(EVENT_SPELLCAST_INTERRUPTED);
    else
      SpellSignalEvent(EVENT_SPELLCAST_FAILED);
    // With the GUID at 0 a further cancel finds no caster, so the event is signalled once per
    // cast.
    s_pendingCast.m_casterGUID = 0;
  }
}

void Spell_C_CancelAutoRepeat() {
  if (SpellIsOnNextSwing(g_spellDB.GetRecord(s_currentSpell))) {
    Spell_C_CancelSpell(0, 1, SPELL_FAILED_ERROR);
    // The cancel has brought the prior spell back as the current one, and that may be an
    // on-next-swing spell too.
    if (SpellIsOnNextSwing(g_spellDB.GetRecord(s_currentSpell)))
      Spell_C_CancelSpell(0, 1, SPELL_FAILED_ERROR);
  }
  // The saved spell is not the current one, so it is cancelled by message alone, and only if no
  // item cast it.
  if (SpellIsOnNextSwing(g_spellDB.GetRecord(s_priorSpell))) {
    if (!s_priorSpellItem)
      SpellSendId(CMSG_CANCEL_CAST, s_priorSpell);
    s_priorSpell     = 0;
    s_priorSpellItem = 0;
  }
}

// A farsight spell first has the player's view updated. Its cancel message goes out only if it
// also carries the aura attribute; other spells go straight to the message.
void Spell_C_CancelAura(int32_t spell) {
  const SpellRec* row = g_spellDB.GetRecord(spell);
  if (row && (row->m_AttributesEx & SPELL_ATTR_EX_FARSIGHT)) {
    if (CGPlayer_C* player = SpellActivePlayer())
      player->UpdateFarsight();
    if (!(row->m_AttributesEx & SPELL_ATTR_EX_FARSIGHT_AURA))
      return;
  }
  SpellSendId(CMSG_CANCEL_AURA, spell);
}

// Drops everything locally: no cancel message and no script event. The current spell is zeroed
// directly, since Spell_C_SetCurrentSpell(0, nullptr) would bring the prior one back.
void Spell_C_ResetCastingState() {
  Spell_C_DestroySpellWorldModel();
  s_pendingCast.Reset();
  s_targetingFlags   = 0;
  s_castKeepsCurrent = 0;
  s_currentSpell     = 0;
  s_currentSpellItem = 0;
  s_priorSpell       = 0;
  s_priorSpellItem   = 0;
  Spell_C_SetSpellString("");
}

int32_t            Spell_C_GetCurrentSpell() { return s_currentSpell; }
uint64_t           Spell_C_GetCurrentSpellItem() { return s_currentSpellItem; }
bool               Spell_C_IsCasting() { return s_currentSpell != 0; }
// Hands out the shared record itself, so what a caller writes there becomes part of the cast.
CSpellCastTargets* Spell_C_GetPendingCast() { return &s_pendingCast; }
uint64_t           Spell_C_GetPendingUnitTarget() { return s_pendingCast.m_unitTargetGUID; }

// ---- local checks --------------------------------------------------------------------------------
bool Spell_C_CheckReagents(CGUnit_C* caster, const SpellRec* spell, int report) {
  // Most spells need neither: one test of the ten columns instead of a walk through them.
  int32_t any = spell->m_Totem[0] | spell->m_Totem[1];
  // The OR is nonzero as soon as one column is; its value has no other meaning.
  for (int32_t reagent : spell->m_Reagent)
    any |= reagent;
  if (!any)
    return true;
  CGBag* bag = caster->GetBag();
  for (int32_t totem : spell->m_Totem) {
    // A totem item only has to be carried. A missing bag counts as not having it.
    if (totem && !(bag && bag->FindItemByEntry((uint32_t)totem))) {
      if (report)
        Spell_C_ReportFailure(spell->m_ID, SPELL_FAILED_TOTEMS, totem, -1);
      return false;
    }
  }
  for (uint32_t i = 0; i < 8; ++i) {
    int32_t reagent = spell->m_Reagent[i];
    // Counted over all stacks and widened to a signed 64-bit number for the comparison: 2 carried
    // against 3 needed fails and reports the reagent's id. Column i of the counts belongs to
    // reagent i.
    if (reagent && (!bag || (int64_t)bag->CountItems(reagent, 0) < spell->m_ReagentCount[i])) {
      if (report)
        Spell_C_ReportFailure(spell->m_ID, SPELL_FAILED_REAGENTS, reagent, -1);
      return false;
    }
  }
  return true;
}

// The two flags must agree: flagged ammo fits only flagged spells, and unflagged ammo only
// unflagged ones.
bool Spell_C_IsMatchingAmmo(CGItem_C* projectile, const SpellRec* spell) {
  return projectile->HasFlags(ITEM_FLAG_AMMO) == ((spell->m_Attributes & SPELL_ATTR_AMMO_FLAG) != 0);
}

bool Spell_C_CheckEquippedItem(CGUnit_C* caster, const SpellRec* spell, int checkAmmo, int report) {
  // A negative class or an empty subclass mask means the spell asks for no equipment.
  if ((spell->m_AttributesExB & TARGET_FLAG_ITEM) || spell->m_EquippedItemClass < 0 || !spell->m_EquippedItemSubClassMask)
    return true;
  CGBag*    bag  = caster->GetBag();
  // Only the equipment slots are searched; a fitting item lying in a bag does not count.
  CGItem_C* item = bag ? bag->FindItemByClass((uint32_t)spell->m_EquippedItemClass, spell->m_EquippedItemSubClassMask,
                                              nullptr, nullptr, BAG_RANGE_EQUIPMENT)
                       : nullptr;
  if (!item) {
    if (report)
      Spell_C_ReportFailure(spell->m_ID, SPELL_FAILED_EQUIPPED_ITEM_CLASS, spell->m_EquippedItemClass,
                            (int32_t)spell->m_EquippedItemSubClassMask);
    return false;
  }
  const ItemStats_C* stats    = item->GetItemStats();
  int32_t            ammoType = stats ? stats->m_ammoType : 0;
  // The type becomes a shift count below, so only 1 to 31 go on. Items without stats or an ammo
  // type need no ammo and pass.
  if (!checkAmmo || ammoType <= 0 || ammoType > 31)
    return true;
  // A subclass without a row is taken to need its pouch.
  const ItemSubClassRec* projectile = ClientDBGetItemSubClass(ITEM_CLASS_PROJECTILE, (uint32_t)ammoType);
  if (projectile && (projectile->m_flags & ITEM_SUBCLASS_NO_POUCH))
    return true;
  // The pouch must be a quiver of the same subclass: ammo type 2 gives the mask 4.
  CGItem_C* pouch = bag->FindItemByClass(ITEM_CLASS_QUIVER, 1u << ammoType, nullptr, nullptr,
                                         BAG_RANGE_BAGS | BAG_SKIP_NESTED);
  if (!pouch) {
    if (report)
      Spell_C_ReportFailure(spell->m_ID, SPELL_FAILED_NEED_AMMO_POUCH, ammoType, -1);
    return false;
  }
  CGBag* quiver = pouch->GetBag();
  YASSERTTEXT(quiver, "quiverPtr->GetBag()");
  // On the stack, which is enough because the search result is tested right here.
  AMMOSEARCH search = {spell, ammoType};
  if (!quiver->FindItem(AmmoMatches, reinterpret_cast<uintptr_t>(&search), nullptr, nullptr, 0)) {
    if (report)
      Spell_C_ReportFailure(spell->m_ID, SPELL_FAILED_NEED_AMMO, ammoType, -1);
    return false;
  }
  return true;
}

// True means only that no range failure was found: with no target selected, or one the spell's
// target kind does not accept, it passes without a report. Only the first effect's first target is
// looked at.
bool Spell_C_CheckImplicitTargetRange(CGUnit_C* caster, const SpellRec* spell) {
  int32_t kind = spell->m_ImplicitTargetA[0];
  if (kind != 6 && kind != 21 && kind != 23 && kind != 25 && kind != 26 && kind != 35)
    return true;
  CGObject_C* target = SpellObject(CGGameUI::GetTargetGUID());
  if (!target)
    return true;
  CGUnit_C* unit = SpellUnit(target);
  switch (kind) {
  case 6:
    if (!unit || !CGUnit_C::CanAttack(caster, unit))
      return true;
    break;
  case 21:
    if (!unit || !CGUnit_C::CanAssist(caster, unit))
      return true;
    break;
  case 35:
    if (!unit || !CGUnit_C::CanHelpPvP(caster, unit))
      return true;
    break;
  case 23:
  case 26:
    if (!target->IsA(TYPE_GAMEOBJECT))
      return true;
    break;
  // Kind 25 has no test of its own, so any selected object goes on to the range check.
  default:
    break;
  }
  return Spell_C_CheckTargetRange(caster, target, spell->m_ID);
}

bool SpellIsInRange(CGUnit_C* caster, CGObject_C* target, int32_t spell) {
  float minRange, maxRange;
  Spell_C_GetSpellRange(spell, &minRange, &maxRange);
  double d = SpellDistanceSquared(caster, target);
  // Both ends are included. For a range of 8 to 35 the squared distance must lie between 64 and
  // 1225, so a target 40 away (1600) is out, and so is one at 5 (25).
  return (double)minRange * minRange <= d && d <= (double)maxRange * maxRange;
}

// The reporting form of SpellIsInRange; use that one where a failure should stay silent.
bool Spell_C_CheckTargetRange(CGUnit_C* caster, CGObject_C* target, int32_t spell) {
  if (SpellIsInRange(caster, target, spell))
    return true;
  Spell_C_ReportFailure(spell, SPELL_FAILED_OUT_OF_RANGE, -1, -1);
  return false;
}

// ---- hooks ---------------------------------------------------------------------------------------
void SpellInstallHooks() {
  // Zeroed first, so an entry not assigned below is null.
  SPELLHOOKS hooks           = {};
  // The world's entry and exit start and end with a reset casting state and empty cooldown
  // lists, so nothing of one session (a waiting cast, a cursor model) reaches the next.
  hooks.Initialize           = [] {
    // The reset comes before Spell_C_Initialize here and after Spell_C_Shutdown below, so both run
    // inside a cleared state.
    Spell_C_ResetCastingState();
    Spell_C_ClearHistory();
    Spell_C_Initialize();
  };
  hooks.Shutdown             = [] {
    Spell_C_Shutdown();
    Spell_C_ResetCastingState();
    Spell_C_ClearHistory();
  };
  hooks.CastSpell            = Spell_C_CastSpell;
  hooks.CancelSpell          = Spell_C_CancelSpell;
  hooks.CancelAutoRepeat     = Spell_C_CancelAutoRepeat;
  hooks.GetCurrentSpellItem  = CurrentSpellItem;
  hooks.GetPendingUnitTarget = PendingUnitTarget;
  hooks.IsTargeting          = Spell_C_IsTargeting;
  hooks.CancelTargeting      = Spell_C_CancelTargeting;
  // The table entry returns an int, so the bool is converted.
  hooks.IsModelRotatable     = [] { return Spell_C_IsSpellWorldModelRotatable() ? 1 : 0; };
  hooks.RotateModel          = Spell_C_RotateSpellWorldModel;
  hooks.TargetObject         = Spell_C_TargetObject;
  hooks.TargetLocation       = Spell_C_TargetLocation;
  hooks.GetSpellRange        = Spell_C_GetSpellRange;
  hooks.GetEffectPoints      = Spell_C_GetEffectPoints;
  hooks.CreateAreaVisual     = SpellVisualCreateAreaModel;
  hooks.ReleaseAreaVisual    = SpellVisualRelease;
  hooks.StopPrecast          = SpellVisualsStopPrecast;
  hooks.PlayKit              = SpellVisualsPlayKit;
  hooks.PlayCameraShakes     = SpellVisualsPlayCameraShakes;
  hooks.GetPrecastTransition = SpellVisualsGetPrecastTransition;
  hooks.CreateHeldLightning  = SpellVisualsCreateHeldLightning;
  // Calls the object directly, so the caller must pass one that is not null.
  hooks.EndLightning         = [](LightningObject* object) { object->End(); };
  hooks.CreateChannelLine    = FishingLineObjectCreate;
  hooks.ShowChannelLine      = FishingLineObjectShow;
  hooks.DestroyChannelLine   = FishingLineObjectDestroy;
  hooks.AppliesAura36Or56    = SpellAppliesAura36Or56;
  hooks.CreateAreaShards     = OrrindelObjectCreate;
  hooks.StopAreaShards       = OrrindelObjectStop;
  hooks.AuraEffectName       = SpellAuraEffectName;
  SpellSetHooks(&hooks);

  UNITSPELLHOOKS unit          = {};
  // The query wants its outputs, but the unit code asks only yes or no, so they are dropped here.
  unit.IsSpellCoolingDown      = [](int32_t spell, uint32_t list) {
    int32_t  duration = 0, enable = 0;
    uint32_t start    = 0;
    return Spell_C_GetSpellCooldown(spell, list, &duration, &start, &enable);
  };
  unit.IsItemCoolingDown       = [](int32_t item) {
    int32_t  duration = 0, enable = 0;
    uint32_t start    = 0;
    return Spell_C_GetItemCooldown(item, &duration, &start, &enable);
  };
  unit.GetPowerCost            = Spell_C_GetPowerCost;
  // Unit code has no details to give, so both are filled in as -1.
  unit.ReportFailure           = [](int32_t spell, uint32_t reason) { Spell_C_ReportFailure(spell, reason, -1, -1); };
  unit.FindAbility             = SpellTableFindAbility;
  unit.FindAbilityInSkillLine  = SpellTableFindSkillLineAbility;
  unit.RestoreCooldown         = Spell_C_RestoreCooldown;
  UnitSetSpellHooks(&unit);
}
