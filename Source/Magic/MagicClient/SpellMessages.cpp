/*
 * Turns the server's spell messages into cooldown entries, cast visuals, script events and error
 * texts. Spell_C_Initialize registers a handler for each id in g_spellMessageIds; a handler reads
 * its fields in wire order, checks IsRead and only then changes cooldowns or cast state. Cooldowns
 * go to the player's or the pet's list in s_spellHistory, chosen by GUID or by who controls the
 * caster, and the matching displays are signalled afterwards. A player's item cooldown whose item
 * record is not cached waits in s_pendingItemCooldowns until Spell_C_PendingItemCooldownCallback
 * moves it to the player's list or drops it.
 */
#include "Magic/MagicClient/SpellMessages.h"

#include "Magic/MagicClient/SpellCastInt.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "Magic/MagicClient/SpellConsole.h"
#include "Magic/MagicClient/SpellFailure.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Magic/MagicClient/Spell_C.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitCombatLog.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundCombat.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPetInfo.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/GameUIHooks.h"
#include "YErr.h"
#include "YStr.h"

// Drives both registration and removal of the handlers. A new id also needs a case in HandlerOf,
// or it falls to the default there and is read as a visual kit message.
const uint32_t g_spellMessageIds[SPELL_MESSAGE_COUNT] = {
    SMSG_CAST_RESULT,      SMSG_SPELL_START,      SMSG_SPELL_GO,        SMSG_SPELL_FAILED_OTHER,
    SMSG_CAST_FAILED,      SMSG_SPELL_COOLDOWN,   SMSG_ITEM_COOLDOWN,   SMSG_COOLDOWN_EVENT,
    SMSG_COOLDOWN_CANCEL,  SMSG_CLEAR_COOLDOWNS,  SMSG_PET_TAME_FAILURE, SMSG_SPELL_DELAYED,
    SMSG_CHANNEL_START,    SMSG_CHANNEL_UPDATE,   SMSG_OBJECT_PAIR,     SMSG_PLAY_SPELL_VISUAL_KIT,
};

namespace {

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SPELL_ATTR_FACE_TARGET     = 0x400000;
// A spell with this bit gets its cooldown entry on hold; the time starts to run when
// SMSG_COOLDOWN_EVENT arrives.
constexpr uint32_t SPELL_ATTR_COOLDOWN_HELD   = 0x2000000;
constexpr uint32_t SPELL_ATTR_EX_CHANNEL_NAME = 0x20000000;
constexpr uint8_t  CAST_STATUS_FAILED         = 2;
// SMSG_ITEM_COOLDOWN carries no length, so OnItemCooldown uses this one for each item.
constexpr uint32_t ITEM_COOLDOWN_MS           = 30000;
// The hit and miss counts arrive as single bytes, so 255 is the most a message can announce and
// the arrays of this size cannot be overrun.
constexpr uint32_t MAX_SPELL_HITS             = 255;
constexpr int32_t  SPELL_EFFECT_OPEN_LOCK     = 33;
constexpr int32_t  SPELL_EFFECT_OPEN_LOCK_ITEM = 59;
constexpr int32_t  GAMEOBJECT_TYPE_CHEST      = 3;
constexpr size_t   TEXT_CHARS                 = 127;

constexpr uint32_t EVENT_SPELLCAST_START          = 315;
constexpr uint32_t EVENT_SPELLCAST_STOP           = 316;
constexpr uint32_t EVENT_SPELLCAST_DELAYED        = 319;
constexpr uint32_t EVENT_SPELLCAST_CHANNEL_START  = 320;
constexpr uint32_t EVENT_SPELLCAST_CHANNEL_UPDATE = 321;

constexpr uint32_t ERROR_SPELL_FAILED_S     = 39;
constexpr uint32_t ERROR_SPELL_COOLDOWN     = 43;
constexpr uint32_t ERROR_ABILITY_COOLDOWN   = 44;
constexpr uint32_t ERROR_TAME_FAILED        = 214;
constexpr uint32_t ERROR_SPELL_OUT_OF_RANGE = 277;

const char* const kPetTameKeys[] = {
    "PETTAME_UNKNOWNERROR",        "PETTAME_INVALIDCREATURE", "PETTAME_TOOMANY",
    "PETTAME_CREATUREALREADYOWNED", "PETTAME_NOTTAMEABLE",    "PETTAME_ANOTHERSUMMONACTIVE",
    "PETTAME_UNITSCANTTAME",       "PETTAME_NOPETAVAILABLE",  "PETTAME_INTERNALERROR",
    "PETTAME_TOOHIGHLEVEL",
};

// ---- small helpers ---------------------------------------------------------------------------
const char* LocalText(const char* key) {
  // A key without a text is shown as the key itself, so callers never get null.
  const char* text = FrameScript_GetText(key, -1, 0);
  return text ? text : key;
}

const char* SpellName(const SpellRec* spell) {
  const char* name = spell->m_Name.Get();
  return name ? name : "";
}

// The tap call is made even while script events are inactive; only the event itself depends on
// IsActive. The two variants below work the same way.
void SignalInt(uint32_t event, int32_t value) {
  GameUITapCall("CGScriptEvents::SignalEvent(%u, %d)", event, value);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, "%d", value);
}

void SignalTextInt(uint32_t event, const char* text, int32_t value) {
  GameUITapCall("CGScriptEvents::SignalEvent(%u, \"%s\", %d)", event, text, value);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, "%s%d", text, value);
}

void SignalIntText(uint32_t event, int32_t value, const char* text) {
  GameUITapCall("CGScriptEvents::SignalEvent(%u, %d, \"%s\")", event, value, text);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, "%d%s", value, text);
}

void SignalPlayerCooldowns() {
  CGActionBarFrame::SignalCooldownUpdate();
  CGSpellBookFrame::SignalCooldownUpdate();
}

void SignalPlayerAndBagCooldowns() {
  SignalPlayerCooldowns();
  CGContainerFrame::SignalCooldownUpdate(0);
}

// A GUID takes two 32-bit fields, low word first: words 5 and 1 give 0x0000000100000005.
uint64_t UnitGUIDField(const CGUnit_C* unit, uint32_t field) {
  return (uint64_t)unit->UnitWord(field + 1) << 32 | unit->UnitWord(field);
}

// The list a GUID names: the active player's first, then the pet's; -1 for any other.
int32_t ListOf(uint64_t guid) {
  // Zero is refused before the comparisons, or it would match a player or pet GUID that is itself
  // 0.
  if (!guid)
    return -1;
  if (guid == ClntObjMgrGetActivePlayer())
    return (int32_t)SPELLHISTORY_PLAYER;
  if (guid == CGPetInfo::GetPetGUID())
    return (int32_t)SPELLHISTORY_PET;
  return -1;
}

void SignalListCooldowns(int32_t list) {
  if (list == (int32_t)SPELLHISTORY_PET)
    CGPetInfo::SignalCooldownUpdate();
  else
    SignalPlayerAndBagCooldowns();
}

int32_t Held(const SpellRec* spell) { return (spell->m_Attributes & SPELL_ATTR_COOLDOWN_HELD) ? 1 : 0; }

// The item spell i (0..4) whose id is the spell; -1 when none.
int32_t ItemSpellIndex(const ItemStats_C* stats, int32_t spell) {
  // The first match wins when an item carries the same spell in two slots.
  for (int32_t i = 0; i < (int32_t)ITEMSTATS_SPELLS; ++i)
    if (stats->m_spellId[i] == spell)
      return i;
  return -1;
}

struct ITEMSPELLCOOLDOWN {
  int32_t cooldown, category, categoryCooldown;
};
// The item's own cooldowns of its spell i, the spell row's where the item has none.
ITEMSPELLCOOLDOWN ItemSpellCooldown(const ItemStats_C* stats, int32_t i, const SpellRec* spell) {
  ITEMSPELLCOOLDOWN c;
  // The limits differ on purpose of the values: a cooldown of 0 is the item's own and means none,
  // so only a negative one falls back to the row, while a category of 0 does fall back. With a row
  // cooldown of 8000, an item value of 0 gives 0 and -1 gives 8000.
  c.cooldown         = stats->m_spellCooldown[i] >= 0 ? stats->m_spellCooldown[i] : spell->m_RecoveryTime;
  c.category         = stats->m_spellCategory[i] >= 1 ? stats->m_spellCategory[i] : spell->m_Column2;
  c.categoryCooldown = stats->m_spellCategoryCooldown[i] >= 0 ? stats->m_spellCategoryCooldown[i]
                                                              : spell->m_CategoryRecoveryTime;
  return c;
}

// ---- 291 ---------------------------------------------------------------------------------------
int OnCastResult(void*, uint32_t, uint32_t, CDataStore* msg) {
  int32_t spell  = 0;
  uint8_t status = 0, reason = 0;
  int32_t arg1 = -1, arg2 = -1;
  msg->Get(spell).Get(status);
  if (status == CAST_STATUS_FAILED) {
    msg->Get(reason);
    // The two arguments are optional and read only while bytes remain; a missing one stays -1,
    // which Spell_C_ReportFailure takes as no argument.
    if (msg->IsValid() && msg->Tell() < msg->Size())
      msg->Get(arg1);
    if (msg->IsValid() && msg->Tell() < msg->Size())
      msg->Get(arg2);
  }
  if (!msg->IsRead())
    return 1;
  // Reporting comes before the state changes below, and it may itself end the current cast.
  if (status == CAST_STATUS_FAILED)
    Spell_C_ReportFailure(spell, reason, arg1, arg2);
  if (CGPlayer_C* player = SpellActivePlayer())
    SpellVisualsStopPrecast(spell, player, status, status == CAST_STATUS_FAILED ? reason : 0);
  // Either result, success or failure, settles the prior spell, so both of its fields are cleared
  // together.
  if (spell == s_priorSpell) {
    s_priorSpell     = 0;
    s_priorSpellItem = 0;
  }
  if (spell && spell == s_currentSpell) {
    Spell_C_CancelSpell(0, 0, SPELL_FAILED_ERROR);
    // The current cast is cancelled before the spell named in m_Column32 is cast, so the follow-up
    // does not meet the old one still in progress.
    const SpellRec* row = g_spellDB.GetRecord(spell);
    if (row && row->m_Column32)
      Spell_C_CastSpell(row->m_Column32, nullptr);
  } else if (!s_currentSpell && status != CAST_STATUS_FAILED) {
    // Reached only when no cast is current and the result is not a failure, so a failed cast does
    // not raise the stop event on top of what Spell_C_ReportFailure signalled.
    SpellSignalEvent(EVENT_SPELLCAST_STOP);
  }
  return 1;
}

// ---- 292 and 293 -----------------------------------------------------------------------------------
struct SPELLSTARTGO {
  // One record serves both messages; a start leaves the hit and miss parts at zero. castObject is
  // the item or game object behind the cast, or equals caster for a plain cast.
  uint64_t          castObject = 0, caster = 0;
  int32_t           spell = 0;
  uint16_t          flags = 0;
  uint32_t          castTime = 0;
  uint8_t           hitCount = 0, missCount = 0;
  uint64_t          hits[MAX_SPELL_HITS] = {};
  uint64_t          misses[MAX_SPELL_HITS] = {};
  uint8_t           missReasons[MAX_SPELL_HITS] = {};
  CSpellCastTargets targets;
  uint32_t          launch1 = 0, launch2 = 0;
};

// The two values close the message and are present only with the launch flag; without it they keep
// the 0 they were reset to.
void ReadLaunchValues(CDataStore* msg, SPELLSTARTGO* m) {
  if (m->flags & SPELL_CAST_FLAG_LAUNCH)
    msg->Get(m->launch1).Get(m->launch2);
}

void OnSpellStart(uint32_t, CDataStore* msg, SPELLSTARTGO* m) {
  msg->Get(m->flags);
  // Runs before the message has been checked, as it needs nothing but the spell id.
  PrecacheSpellVisual((uint32_t)m->spell);
  msg->Get(m->castTime);
  m->targets.Reset();
  SpellReadTargets(&m->targets, msg);
  ReadLaunchValues(msg, m);
  if (!msg->IsRead())
    return;
  const SpellRec* row    = g_spellDB.GetRecord(m->spell);
  CGUnit_C*       caster = SpellFindUnit(m->caster);
  if (!row || !caster)
    return;
  caster->StopRangedStandTimer();
  // A launch1 of 0 means the message named no ammunition, and the caster keeps what it has.
  if (m->launch1)
    caster->SetAmmunition(m->launch1, m->launch2);

  CGPlayer_C* player = SpellActivePlayer();
  // For the player's own cast only the facing and the cast bar event are handled; the precast
  // visual below is for other casters.
  if (player && caster == player) {
    if (row->m_Attributes & SPELL_ATTR_FACE_TARGET) {
      // The unit named in the message is faced first; without one, the current target is used.
      bool     named = (m->targets.m_targetFlags & TARGET_FLAG_UNIT) && m->targets.m_unitTargetGUID;
      uint64_t track = named ? m->targets.m_unitTargetGUID : CGGameUI::GetTargetGUID();
      CGUnit_C::TrackTarget(track, 0, 0);
    }
    // An instant cast has a time of 0 and raises no start event.
    if (m->castTime)
      SignalTextInt(EVENT_SPELLCAST_START, SpellName(row), (int32_t)m->castTime);
    return;
  }
  SpellVisualsPlayPrecast(m->spell, &m->targets, caster, m->castTime, m->castTime, m->flags & SPELL_CAST_FLAG_SKIP);
  // A caster that cannot assist the player and casts on the player becomes the target, but only
  // when nothing is targeted yet.
  if (player && (m->targets.m_targetFlags & TARGET_FLAG_UNIT) && m->targets.m_unitTargetGUID == player->GetGUID() &&
      !CGUnit_C::CanAssist(caster, player) && !CGGameUI::GetTargetGUID())
    CGGameUI::Target(caster->GetGUID());
}

// False when the item's record is not known yet: the cooldown waits for it.
bool AddPlayerItemCooldown(const SpellRec* row, int32_t item, uint32_t now, int32_t held) {
  // The non-null param tells the pending callback to keep the category cooldown; with null it
  // would be zeroed.
  uint64_t           guid  = ClntObjMgrGetActivePlayer();
  const ItemStats_C* stats =
      g_itemStatsCache.GetRecord(item, &guid, Spell_C_PendingItemCooldownCallback, reinterpret_cast<void*>(1));
  if (!stats) {
    // The time of the cast is stored, not the time the record arrives. A cast at 5000 with a
    // cooldown of 30000 still ends at 35000 when the record comes at 5400.
    Spell_C_StorePendingItemCooldown(item, row->m_ID, now, held);
    return false;
  }
  // If the item does not list this spell, no entry is made, but the displays are refreshed and the
  // cooldown counts as dealt with.
  int32_t i = ItemSpellIndex(stats, row->m_ID);
  if (i >= 0) {
    ITEMSPELLCOOLDOWN c = ItemSpellCooldown(stats, i, row);
    s_spellHistory[SPELLHISTORY_PLAYER].Add(row->m_ID, item, now, c.cooldown, c.category, now, c.categoryCooldown,
                                            held, 0, 0);
  }
  SignalPlayerAndBagCooldowns();
  return true;
}

// The player's own go: a chest it opens, and the cooldowns of the spell or its item. False when an
// item's cooldown waits for the item's record.
bool OnPlayerSpellGo(CGPlayer_C* player, const SpellRec* row, const SPELLSTARTGO* m, uint32_t now, int32_t held) {
  // Only the first open-lock effect matters, and only with a single hit: the chest is taken from
  // hits[0].
  for (int32_t effect : row->m_Effect) {
    if (effect != SPELL_EFFECT_OPEN_LOCK && effect != SPELL_EFFECT_OPEN_LOCK_ITEM)
      continue;
    CGObject_C* hit = m->hitCount == 1 ? SpellObject(m->hits[0]) : nullptr;
    if (hit && hit->IsA(TYPE_GAMEOBJECT) &&
        static_cast<CGGameObject_C*>(hit)->GetType() == GAMEOBJECT_TYPE_CHEST)
      player->SetOpeningObject(hit->GetGUID(), 1);
    break;
  }
  CGObject_C* castObject = SpellObject(m->castObject);
  // The item test comes first: an item's cast is filed under the item's entry id, with the item's
  // times. A cast object that is neither an item nor the caster adds no cooldown.
  if (castObject && castObject->IsA(TYPE_ITEM)) {
    return AddPlayerItemCooldown(row, (int32_t)castObject->GetFieldBlock()[OBJECT_FIELD_ENTRY], now, held);
  }
  if (m->castObject == m->caster) {
    // Start recovery is passed as 0 because Spell_C_AddStartRecovery files it separately when the
    // player's cast is sent.
    s_spellHistory[SPELLHISTORY_PLAYER].Add(row->m_ID, 0, now, row->m_RecoveryTime, row->m_Column2, now,
                                            row->m_CategoryRecoveryTime, held, 0, 0);
    SignalPlayerCooldowns();
  }
  return true;
}

void OnSpellGo(uint32_t, CDataStore* msg, SPELLSTARTGO* m) {
  msg->Get(m->flags).Get(m->hitCount);
  for (uint32_t i = 0; i < m->hitCount; ++i)
    msg->Get(m->hits[i]);
  msg->Get(m->missCount);
  // In the miss list the reason byte comes before its GUID; swapping the two reads would shift the
  // rest of the message.
  for (uint32_t i = 0; i < m->missCount; ++i)
    msg->Get(m->missReasons[i]).Get(m->misses[i]);
  m->targets.Reset();
  SpellReadTargets(&m->targets, msg);
  ReadLaunchValues(msg, m);
  if (!msg->IsRead())
    return;
  const SpellRec* row = g_spellDB.GetRecord(m->spell);
  if (!row)
    return;
  if (!(m->flags & SPELL_CAST_FLAG_SKIP))
    for (uint32_t i = 0; i < m->hitCount; ++i)
      CombatLogSpellGo((uint32_t)m->spell, m->caster, m->hits[i]);

  // The hits have been logged by now, so the combat log does not depend on the caster being known
  // here.
  CGObject_C* casterObject = SpellObject(m->caster);
  if (!casterObject) {
    // Without a caster object only a game object's cast can still be shown. Hits and misses go in
    // two calls, told apart by the last argument.
    CGObject_C* object = SpellObject(m->castObject);
    if (!object || !object->IsA(TYPE_GAMEOBJECT))
      return;
    CGGameObject_C* go     = static_cast<CGGameObject_C*>(object);
    uint32_t        noArea = (m->flags & SPELL_CAST_FLAG_NO_AREA) ? 1 : 0;
    SpellVisualsPlayGameObjectGo(m->spell, &m->targets, go, m->hits, m->hitCount, noArea, 1);
    if (m->missCount)
      SpellVisualsPlayGameObjectGo(m->spell, &m->targets, go, m->misses, m->missCount, noArea, 0);
    return;
  }
  CGUnit_C* caster = SpellUnit(casterObject);
  if (!caster)
    return;
  // One clock reading serves the cooldown start and the sweep, so both use the same tick.
  uint32_t now  = OsGetAsyncTimeMs();
  int32_t  held = Held(row);
  if (row->m_Attributes & SPELL_ATTR_RANGED)
    caster->StartRangedStandTimer();
  SpellVisualsPlayGo(m->spell, &m->targets, caster, m->hits, m->hitCount, m->launch1, m->launch2, m->flags);
  if (m->missCount)
    SpellVisualsPlayGoMissed(m->spell, &m->targets, caster, m->misses, m->missReasons, m->missCount, m->launch1,
                             m->launch2, m->flags);

  CGPlayer_C* player = SpellActivePlayer();
  if (player && caster == player) {
    // While the item's record is awaited the sweep below is skipped too; since its due time does
    // not change, a later message runs it.
    if (!OnPlayerSpellGo(player, row, m, now, held))
      return;
  } else {
    // The charmer goes before the summoner. The test is on control, not on the pet's GUID, so each
    // unit the player charms or summons files its cooldowns in the pet list.
    uint64_t controller = UnitGUIDField(caster, UF_CHARMEDBY);
    if (!controller)
      controller = UnitGUIDField(caster, UF_SUMMONEDBY);
    if (controller && controller == ClntObjMgrGetActivePlayer()) {
      // Unlike the player's entry, this one carries the start recovery as well, since
      // Spell_C_AddStartRecovery writes only to the player's list.
      s_spellHistory[SPELLHISTORY_PET].Add(m->spell, 0, now, row->m_RecoveryTime, row->m_Column2, now,
                                           row->m_CategoryRecoveryTime, held, row->m_Column133, row->m_Column134);
      CGPetInfo::SignalCooldownUpdate();
    }
  }
  // The signed difference keeps the check right when the tick wraps. Both lists are swept at most
  // once per interval.
  if ((int32_t)(now - s_nextHistoryPurge) >= 0) {
    s_nextHistoryPurge = now + SPELLHISTORY_PURGE_INTERVAL;
    for (SpellHistoryList& list : s_spellHistory)
      list.Expire(now);
  }
}

int OnSpellStartOrGo(void*, uint32_t msgId, uint32_t time, CDataStore* msg) {
  // The hit and miss lists are large: one record per message, off the stack.
  static SPELLSTARTGO s_message;
  // The record is static, so it must be reset for each message, or launch values and targets of
  // the last one would show through. For the same reason a message of this kind must not be
  // handled inside another.
  s_message = SPELLSTARTGO();
  // These three fields open both messages; the rest is read by the function for each.
  msg->Get(s_message.castObject).Get(s_message.caster).Get(s_message.spell);
  if (msgId == SMSG_SPELL_START)
    OnSpellStart(time, msg, &s_message);
  else
    OnSpellGo(time, msg, &s_message);
  return 1;
}

// ---- 294 -------------------------------------------------------------------------------------------
int OnSpellFailedOther(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t guid   = 0;
  int32_t  spell  = 0;
  uint8_t  reason = 0;
  msg->Get(guid).Get(spell).Get(reason);
  if (!msg->IsRead())
    return 1;
  CGUnit_C* caster = SpellFindUnit(guid);
  if (!caster)
    return 1;
  // The row is needed only for the ranged stand timer; the sound and the end of the precast follow
  // without it.
  const SpellRec* row = g_spellDB.GetRecord(spell);
  if (row && (row->m_Attributes & SPELL_ATTR_RANGED))
    caster->StartRangedStandTimer();
  SoundInterfacePlaySpellSchoolSound((uint32_t)spell, caster);
  SpellVisualsStopPrecast(spell, caster, 2, reason);
  return 1;
}

// ---- 295, 296, 463, 466 --------------------------------------------------------------------------------
int OnSpellCooldown(void*, uint32_t, uint32_t time, CDataStore* msg) {
  int32_t  spell    = 0;
  uint64_t guid     = 0;
  uint16_t cooldown = 0;
  msg->Get(spell).Get(guid).Get(cooldown);
  if (!msg->IsRead())
    return 1;
  // A GUID that is neither the active player nor the pet has no list, and its cooldown is ignored.
  int32_t         list = ListOf(guid);
  const SpellRec* row  = g_spellDB.GetRecord(spell);
  if (list < 0 || !row)
    return 1;
  // The message's cooldown is 16 bits wide, at most 65535 ms; 0 means the row's full recovery
  // time. So 1500 replaces a row time of 8000, while 0 keeps the 8000. The category time comes
  // from the row in both cases.
  int32_t duration = cooldown ? (int32_t)cooldown : row->m_RecoveryTime;
  s_spellHistory[list].Add(spell, 0, time, duration, row->m_Column2, time, row->m_CategoryRecoveryTime, Held(row),
                           row->m_Column133, row->m_Column134);
  if (list == (int32_t)SPELLHISTORY_PET)
    CGPetInfo::SignalCooldownUpdate();
  else
    SignalPlayerCooldowns();
  return 1;
}

int OnCooldownEvent(void*, uint32_t msgId, uint32_t time, CDataStore* msg) {
  int32_t  spell = 0;
  uint64_t guid  = 0;
  msg->Get(spell).Get(guid);
  if (!msg->IsRead())
    return 1;
  int32_t list = ListOf(guid);
  if (list < 0)
    return 1;
  // Both messages have the same layout. The cancel message drops the held entries, while the event
  // message starts them at the message's time.
  s_spellHistory[list].ReleaseHold(spell, time, msgId == SMSG_COOLDOWN_CANCEL ? 1 : 0);
  SignalListCooldowns(list);
  return 1;
}

int OnClearCooldowns(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t guid = 0;
  msg->Get(guid);
  if (!msg->IsRead())
    return 1;
  int32_t list = ListOf(guid);
  if (list < 0)
    return 1;
  // Takes everything in that list: own, category and start-recovery times, held entries included.
  s_spellHistory[list].Clear();
  SignalListCooldowns(list);
  return 1;
}

// ---- 299 -------------------------------------------------------------------------------------------
int OnCastFailed(void*, uint32_t, uint32_t, CDataStore* msg) {
  int32_t spell  = 0;
  uint8_t reason = 0;
  msg->Get(spell).Get(reason);
  if (!msg->IsRead())
    return 1;
  // This message only shows an error; unlike OnCastResult it leaves the current cast alone.
  const SpellRec* row = g_spellDB.GetRecord(spell);
  if (!row)
    return 1;
  uint32_t error = ERROR_SPELL_FAILED_S;
  if (reason == SPELL_FAILED_NOT_READY)
    error = (row->m_Attributes & SPELL_ATTR_ABILITY) ? ERROR_ABILITY_COOLDOWN : ERROR_SPELL_COOLDOWN;
  else if (reason == SPELL_FAILED_NO_POWER)
    error = Spell_C_GetPowerError(row);
  else if (reason == SPELL_FAILED_OUT_OF_RANGE)
    error = ERROR_SPELL_OUT_OF_RANGE;
  // The test is on the error, not the reason: Spell_C_GetPowerError may return 39 itself, and that
  // error needs the reason's text inserted.
  if (error == ERROR_SPELL_FAILED_S)
    CGGameUI::DisplayError(error, LocalText(Spell_C_GetFailureKey(reason)));
  else
    CGGameUI::DisplayError(error);
  return 1;
}

// ---- 176 -------------------------------------------------------------------------------------------
int OnItemCooldown(void*, uint32_t, uint32_t time, CDataStore* msg) {
  uint64_t guid  = 0;
  int32_t  spell = 0;
  msg->Get(guid).Get(spell);
  if (!msg->IsRead())
    return 1;
  // The entry holds only an own cooldown, with no category and no hold. The displays are signalled
  // even if the item is unknown and nothing was added.
  CGObject_C* item = SpellObject(guid);
  if (g_spellDB.GetRecord(spell) && item && item->IsA(TYPE_ITEM))
    s_spellHistory[SPELLHISTORY_PLAYER].Add(spell, (int32_t)item->GetFieldBlock()[OBJECT_FIELD_ENTRY], time,
                                            ITEM_COOLDOWN_MS, 0, 0, 0, 0, 0, 0);
  SignalPlayerAndBagCooldowns();
  return 1;
}

// ---- 358 -------------------------------------------------------------------------------------------
int OnPetTameFailure(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint8_t result = 0;
  msg->Get(result);
  if (!msg->IsRead())
    return 1;
  // A code past the end of the table takes the first key: there are ten keys, so 12 shows
  // PETTAME_UNKNOWNERROR.
  const char* key = result < sizeof kPetTameKeys / sizeof *kPetTameKeys ? kPetTameKeys[result] : kPetTameKeys[0];
  char text[TEXT_CHARS + 1];
  YStrCopy(text, LocalText(key), sizeof text);
  CGGameUI::DisplayError(ERROR_TAME_FAILED, (const char*)text);
  return 1;
}

// ---- 467, 300, 301 ---------------------------------------------------------------------------------
int OnSpellDelayed(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t guid  = 0;
  uint32_t delay = 0;
  msg->Get(guid).Get(delay);
  if (!msg->IsRead())
    return 1;
  // Any known unit's cast timer is moved back, but the script event is for the active player
  // alone.
  if (CGUnit_C* unit = SpellFindUnit(guid))
    unit->DelayCastTimer(delay);
  if (guid && guid == ClntObjMgrGetActivePlayer())
    SignalInt(EVENT_SPELLCAST_DELAYED, (int32_t)delay);
  return 1;
}

int OnChannelStart(void*, uint32_t, uint32_t, CDataStore* msg) {
  int32_t spell    = 0;
  int32_t duration = 0;
  msg->Get(spell).Get(duration);
  // A channel without a positive duration raises no event.
  if (!msg->IsRead() || duration <= 0)
    return 1;
  const SpellRec* row  = g_spellDB.GetRecord(spell);
  // The spell's own name is shown only when its row has the attribute; otherwise, or without a
  // row, the general channeling text is used.
  const char*     name = row && (row->m_AttributesEx & SPELL_ATTR_EX_CHANNEL_NAME) ? SpellName(row)
                                                                                   : LocalText("CHANNELING");
  SignalIntText(EVENT_SPELLCAST_CHANNEL_START, duration, name);
  return 1;
}

int OnChannelUpdate(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint32_t time = 0;
  msg->Get(time);
  if (msg->IsRead())
    SignalInt(EVENT_SPELLCAST_CHANNEL_UPDATE, (int32_t)time);
  return 1;
}

// ---- 481, 484 --------------------------------------------------------------------------------------
int OnObjectPair(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t first = 0, second = 0;
  msg->Get(first).Get(second);
  if (!msg->IsRead())
    return 1;
  // Looked up for the object manager's report of GUIDs it cannot resolve.
  if (first)
    ClntObjMgrObjectPtr(__FILE__, __LINE__, first);
  if (second)
    ClntObjMgrObjectPtr(__FILE__, __LINE__, second);
  return 1;
}

int OnPlaySpellVisualKit(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t guid = 0;
  uint32_t kit  = 0;
  msg->Get(guid).Get(kit);
  if (!msg->IsRead())
    return 1;
  if (CGUnit_C* unit = SpellFindUnit(guid))
    SpellVisualsPlayKitById(unit, kit);
  return 1;
}

// Two pairs of ids share a handler, which tells them apart by the message id it receives.
MESSAGE_HANDLER HandlerOf(uint32_t id) {
  switch (id) {
    case SMSG_CAST_RESULT:           return OnCastResult;
    case SMSG_SPELL_START:
    case SMSG_SPELL_GO:              return OnSpellStartOrGo;
    case SMSG_SPELL_FAILED_OTHER:    return OnSpellFailedOther;
    case SMSG_CAST_FAILED:           return OnCastFailed;
    case SMSG_SPELL_COOLDOWN:        return OnSpellCooldown;
    case SMSG_ITEM_COOLDOWN:         return OnItemCooldown;
    case SMSG_COOLDOWN_EVENT:
    case SMSG_COOLDOWN_CANCEL:       return OnCooldownEvent;
    case SMSG_CLEAR_COOLDOWNS:       return OnClearCooldowns;
    case SMSG_PET_TAME_FAILURE:      return OnPetTameFailure;
    case SMSG_SPELL_DELAYED:         return OnSpellDelayed;
    case SMSG_CHANNEL_START:         return OnChannelStart;
    case SMSG_CHANNEL_UPDATE:        return OnChannelUpdate;
    case SMSG_OBJECT_PAIR:           return OnObjectPair;
    default:                         return OnPlaySpellVisualKit;
  }
}

}  // namespace

// ---- pending item cooldowns --------------------------------------------------------------------
uint32_t Spell_C_PendingItemCooldownCount() {
  // Counts by walking the table, so the cost grows with its size; Spell_C_StorePendingItemCooldown
  // calls it only for an item not yet waiting.
  uint32_t count = 0;
  for (ITEMCOOLDOWNHASHNODE* node = s_pendingItemCooldowns.Head(); node; node = s_pendingItemCooldowns.Next(node))
    ++count;
  return count;
}

// Each item has one waiting cooldown. A second cast before the record arrives overwrites the
// spell, start and hold of the first, without the limit being tested.
void Spell_C_StorePendingItemCooldown(int32_t item, int32_t spell, uint32_t start, int held) {
  ITEMCOOLDOWNHASHNODE* node = s_pendingItemCooldowns.Find((uint32_t)item, HASHKEY_INT(item));
  if (!node) {
    if (Spell_C_PendingItemCooldownCount() >= SPELL_PENDING_ITEM_COOLDOWNS_MAX) {
      // The limit has to be above 0, so that a full table has a head to drop. The warning reads
      // the key, so it must come before the delete.
      ITEMCOOLDOWNHASHNODE* oldest = s_pendingItemCooldowns.Head();
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "item %d: its record never came; its cooldown is dropped",
                       (int)oldest->m_key.m_key);
      s_pendingItemCooldowns.Delete(oldest);
    }
    node = s_pendingItemCooldowns.New((uint32_t)item, HASHKEY_INT(item));
  }
  node->m_spellID   = spell;
  node->m_startTime = start;
  node->m_onHold    = held ? 1 : 0;
}

void Spell_C_PendingItemCooldownCallback(uint32_t item, const uint64_t*, void* param, bool) {
  // No node means the cooldown was dropped, cleared or already handled, and there is nothing left
  // to do.
  ITEMCOOLDOWNHASHNODE* node = s_pendingItemCooldowns.Find(item, HASHKEY_INT((int32_t)item));
  if (!node)
    return;
  // The cache is read again without a new request. If the record is still missing or does not list
  // the spell, the waiting cooldown is dropped by the delete at the end.
  const ItemStats_C* stats = g_itemStatsCache.GetRecord((int32_t)item, nullptr, nullptr, nullptr);
  int32_t            i     = stats ? ItemSpellIndex(stats, node->m_spellID) : -1;
  if (i >= 0) {
    const SpellRec* srec = g_spellDB.GetRecord(node->m_spellID);
    YASSERT(srec);
    // ItemSpellCooldown reads the row for each value the item leaves out, so the row must exist
    // here.
    ITEMSPELLCOOLDOWN c = ItemSpellCooldown(stats, i, srec);
    if (!param)
      c.category = c.categoryCooldown = 0;
    // Skips an entry that would carry no running time, even if it was stored as held.
    if (c.cooldown || c.categoryCooldown)
      s_spellHistory[SPELLHISTORY_PLAYER].Add(node->m_spellID, (int32_t)item, node->m_startTime, c.cooldown,
                                              c.category, node->m_startTime, c.categoryCooldown, node->m_onHold, 0, 0);
    SignalPlayerAndBagCooldowns();
  }
  // Deleted last, because the entry above is built from the node's fields.
  s_pendingItemCooldowns.Delete(node);
}

// ---- life ------------------------------------------------------------------------------------------
void Spell_C_Initialize() {
  for (uint32_t id : g_spellMessageIds)
    ClntObjMgrServices().SetMessageHandler(id, HandlerOf(id), nullptr);
  Spell_C_ResetCastingState();
  Spell_C_RegisterConsoleCommands();
}

void Spell_C_Shutdown() {
  // The handlers go before the history is cleared, so no message can add an entry afterwards.
  for (uint32_t id : g_spellMessageIds)
    ClntObjMgrServices().ClearMessageHandler(id);
  Spell_C_UnregisterConsoleCommands();
  Spell_C_ClearHistory();
}
