// The game tooltip's unit, game-object and corpse texts, the controller line of a unit, and the
// debug target lines (46 asked, 47 answered).
#include "Ui/CGTooltip.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "Frame/CBackdropGenerator.h"
#include "Frame/CSimpleStatusBar.h"
#include "FrameScript/FrameScript.h"
#include "Object/ObjectClient/CGCorpse_C.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "QorServices/ClientServices.h"
#include "Ui/CGGameUI.h"
#include "Ui/PartyFrame.h"

#include "YStr.h"

#include <cinttypes>
#include <algorithm>
#include <cstring>

using NQuillan::CImVector;

namespace {

// Fills the shared game tooltip for a unit, game object or corpse, looked up by guid, and puts the
// lines on screen with ShowBuilt. Data comes from live objects first, then from party records and
// client caches; when a lock's item or a corpse owner's name is not cached yet, the setter stores
// a pending key, returns, and is run again by the reply callback. The tooltip's stored guids link
// these steps, since the callbacks compare them with what arrives and drop answers that no longer
// match. With the debug setting on, unit and game-object tooltips also ask the server for extra
// lines, which are appended when the reply comes.
constexpr uint32_t CMSG_DEBUG_TARGET_INFO   = 46;
constexpr uint32_t SMSG_DEBUG_TARGET_INFO   = 47;
constexpr uint32_t UNIT_WORD_CREATED_BY_SPELL = 175;
constexpr uint32_t UNIT_WORD_POWER1         = 17;
constexpr uint32_t UNIT_WORD_MAXPOWER1      = 22;
constexpr uint32_t UNIT_FLAG_PLUS_LEVEL     = 0x40;
constexpr uint32_t UNIT_FLAG_DEAD           = 0x4000;
constexpr uint32_t OBJECT_TYPE_PLAYER_FLAG  = 0x10;
constexpr uint32_t GAMEOBJECT_FLAG_LOCKED   = 0x2;
constexpr int      LETHAL_LEVELS            = 15;

// Yields 1 or 0, not the stored number, and a console variable that does not exist counts as off.
int CVarOn(const char* name) {
  CVar* cvar = CVarLookup(name);
  return cvar && cvar->m_intValue;
}

// The localised text of key ("" when it has none).
const char* Text(const char* key) {
  const char* text = FrameScript_GetText(key, -1, 0);
  return text ? text : "";
}

// The IsA test is what makes the static_cast valid; a null object or one of another type gives
// null, so callers can pass a lookup result straight in.
CGUnit_C* UnitOf(CGObject_C* object) {
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

CGUnit_C* ActivePlayer() {
  uint64_t guid = ClntObjMgrGetActivePlayer();
  return guid ? UnitOf(ClntObjMgrGetObjectPtr(guid)) : nullptr;
}

// The name of an object in view, else the name cache's (asked for nothing).
const char* NameOf(uint64_t guid) {
  // Null means no name is known: a zero guid, or an object without a name and no filled cache
  // record. The pointer returned belongs to the object or the cache record, so callers must not
  // free it.
  if (!guid)
    return nullptr;
  if (CGObject_C* object = ClntObjMgrGetObjectPtr(guid))
    if (const char* name = object->GetName())
      return name;
  // No callback is passed, so a miss is final for this call and nothing rebuilds the text when the
  // name arrives later.
  NameCache* record = g_nameCache.GetRecord(guid, &guid, nullptr, nullptr);
  return record && record->m_name[0] ? record->m_name : nullptr;
}

const char* RaceName(uint32_t race) {
  const ChrRacesRec* record = g_chrRacesDB.GetRecord((int32_t)race);
  return record ? record->m_Name.Get() : nullptr;
}

const char* ClassName(uint32_t classId) {
  const ChrClassesRec* record = g_chrClassesDB.GetRecord((int32_t)classId);
  return record ? record->m_Name.Get() : nullptr;
}

// The health watcher's callback: the bar follows HEALTH (and MAXHEALTH) of the shown unit.
int OnHealthChanged(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t param) {
  CGTooltip* tip = CGTooltip::GetTooltip();
  // The watcher was registered with the tooltip's address as param; a call for another tooltip or
  // for a unit no longer shown is ignored.
  if (!tip || (uintptr_t)tip != param || tip->GetUnitGUID() != guid || !tip->GetStatusBar())
    return 0;
  CGUnit_C* unit = UnitOf(ClntObjMgrGetObjectPtr(guid));
  if (!unit)
    return 0;
  // Both figures are read again from the unit, so the range and the value on the bar always belong
  // together.
  tip->GetStatusBar()->SetMinMaxValues(0.0f, (float)unit->UnitWord(UF_MAXHEALTH));
  tip->GetStatusBar()->SetValue((float)unit->UnitWord(UF_HEALTH));
  return 0;
}

// Registration and removal both take the offset from here, because a handler can only be found
// again under the field it was added for.
uint32_t HealthOffset() { return (uint32_t)CGUnit_C::GetFieldBase(ID_UNIT) + TOOLTIP_HEALTH_FIELD_BYTES; }

}  // namespace

// ---- the controller line -------------------------------------------------------------------------
void CGTooltip::GetUnitOwnerText(CGUnit_C* unit, char* buffer, uint32_t size) {
  if (!buffer || !size)
    return;
  // Emptied before any other test, so each later early return leaves the caller a valid empty
  // string.
  buffer[0] = '\0';
  if (!unit)
    return;
  const char* key        = nullptr;
  // A charmer takes precedence over a creator: a unit that has both is titled by its charmer, and
  // its creating spell is not looked at.
  uint64_t    controller = unit->UnitGUID(UF_CHARMEDBY);
  if (controller) {
    key = "UNITNAME_TITLE_CHARM";
  } else if ((controller = unit->UnitGUID(UF_CREATEDBY))) {
    // The title depends on the first effect of the creating spell. With effect 56 the key is
    // UNITNAME_TITLE_PET; a spell missing from the table gives the minion title, while an effect
    // not listed leaves the buffer empty.
    const SpellRec* spell = g_spellDB.GetRecord((int32_t)unit->UnitWord(UNIT_WORD_CREATED_BY_SPELL));
    if (!spell)
      key = "UNITNAME_TITLE_MINION";
    else
      switch (spell->m_Effect[0]) {
        case 28: case 73: key = "UNITNAME_TITLE_MINION"; break;
        case 42:          key = "UNITNAME_TITLE_GUARDIAN"; break;
        case 50: case 74: key = "UNITNAME_TITLE_CREATION"; break;
        case 56:          key = "UNITNAME_TITLE_PET"; break;
        default:          return;
      }
  }
  if (!key)
    return;
  const char* name = NameOf(controller);
  // The "s" describes the one argument that follows, a string; a controller whose name is unknown
  // is printed as an empty name.
  YStrPrintfChecked(buffer, size, Text(key), "s", name ? name : "");
}

// ---- units -----------------------------------------------------------------------------------------
void CGTooltip::WatchUnitHealth(bool on) {
  // Acts on the current m_unitGUID, so it must be called with false before that field changes and
  // with true after. Without a status bar there is nothing to update and no handler is added.
  if (!m_statusBar || !m_unitGUID)
    return;
  if (on)
    ClntObjMgrAddMirrorHandler(HealthOffset(), 4, m_unitGUID, OnHealthChanged, (uintptr_t)this, 0);
  else
    ClntObjMgrRemoveMirrorHandler(HealthOffset(), OnHealthChanged, m_unitGUID, (uintptr_t)this);
}

void CGTooltip::AddGUIDLine(uint64_t guid) {
  if (!CVarOn("showGUIDs"))
    return;
  // The text needs 19 bytes: "0x", sixteen digits padded with zeros, and the terminator. Guid 0x1F
  // prints as 0x000000000000001F.
  char text[32];
  snprintf(text, sizeof text, "0x%016" PRIX64, guid);
  AddLine(text, s_defaultColor, 0);
}

void CGTooltip::SendDebugRequest(uint64_t guid) {
  CDataStore msg;
  msg.Put(CMSG_DEBUG_TARGET_INFO).Put(guid);
  msg.Finalize();
  ClientServices::Send(&msg);
  // Remembers only the latest target asked about; OnDebugTargetInfo uses this to drop replies for
  // earlier ones.
  m_debugTargetGUID = guid;
}

void CGTooltip::AddUnitDebugLines(CGUnit_C* unit, uint64_t guid) {
  // One word packs race in the lowest byte, class in the next and power type in the highest. For
  // example 0x03000804 gives race 4, class 8 and power type 3.
  uint32_t bytes0 = unit->UnitWord(UF_BYTES_0);
  uint32_t power  = bytes0 >> 24 & 0xFF;
  const char* className = ClassName(bytes0 >> 8 & 0xFF);
  AddLine(className ? className : "", s_defaultColor, 0);
  // Current and maximum power are runs of words indexed by power type, so type 3 reads words 20
  // and 25. Types of 4 and above show 0 / 0 rather than reading past the run into other fields.
  uint32_t powerNow = power < 4 ? unit->UnitWord(UNIT_WORD_POWER1 + power) : 0;
  uint32_t powerMax = power < 4 ? unit->UnitWord(UNIT_WORD_MAXPOWER1 + power) : 0;
  char     text[128];
  snprintf(text, sizeof text, "Health: %d / %d, Power(%d): %d / %d", (int32_t)unit->UnitWord(UF_HEALTH),
           (int32_t)unit->UnitWord(UF_MAXHEALTH), (int32_t)power, (int32_t)powerNow, (int32_t)powerMax);
  AddLine(text, s_defaultColor, 0);
  SendDebugRequest(guid);
}

int CGTooltip::SetUnit(uint64_t guid) {
  // Setting the same unit again neither rebuilds the lines nor registers a second health handler.
  if (guid == m_unitGUID)
    return 0;
  // Has to come before m_unitGUID is overwritten, since the old handler is removed by the old
  // guid.
  WatchUnitHealth(false);
  m_unitGUID = guid;
  // Either source is enough: the unit when it is in view, or the party record when it is not. Past
  // the check below at least one is non-null, so code that finds no unit may use member freely.
  CGUnit_C*          unit   = guid ? UnitOf(ClntObjMgrGetObjectPtr(guid)) : nullptr;
  CGPartyMemberInfo* member = guid ? CGPartyFrame::GetPartyMemberInfo(guid) : nullptr;
  if (!unit && !member) {
    if (m_statusBar) {
      m_statusBar->m_shown = 0;
      m_statusBar->Hide();
    }
    return 0;
  }
  NameCache* cached = g_nameCache.GetRecord(guid, &guid, nullptr, nullptr);
  if (m_statusBar) {
    uint32_t health = unit ? unit->UnitWord(UF_HEALTH) : member->health;
    uint32_t max    = unit ? unit->UnitWord(UF_MAXHEALTH) : member->maxHealth;
    // Only a unit in view has fields to watch; for a party member out of view the bar keeps the
    // record's figures.
    if (unit)
      WatchUnitHealth(true);
    m_statusBar->SetMinMaxValues(0.0f, (float)max);
    m_statusBar->SetValue((float)health);
    m_statusBar->m_shown = 1;
    m_statusBar->Show();
  }
  ClearLines();
  AddGUIDLine(guid);
  const char* name = unit ? unit->GetName() : nullptr;
  // The cached name steps in when the unit is out of view or has no name of its own.
  if ((!name || !*name) && cached)
    name = cached->m_name;
  AddLine(name, s_defaultColor, 0);
  if (unit) {
    char owner[128];
    GetUnitOwnerText(unit, owner, sizeof owner);
    AddLine(owner, s_whiteColor, 0);
  }
  uint32_t bytes0 = unit ? unit->UnitWord(UF_BYTES_0) : 0;
  bool     player = unit ? (unit->m_obj->type & OBJECT_TYPE_PLAYER_FLAG) != 0 : false;
  // Players, and guids with a name record, get a race and class line; other units get their
  // subtitle if they have one. The line is left out when either table lacks its row.
  if (player || cached) {
    // Out of view there is no packed word to read, so race comes from the name cache and class
    // from the party record.
    uint32_t    race      = unit ? (bytes0 & 0xFF) : cached ? cached->m_race : 0;
    uint32_t    classId   = unit ? (bytes0 >> 8 & 0xFF) : member ? member->classId : 1;
    const char* raceName  = RaceName(race);
    const char* className = ClassName(classId);
    if (raceName && className) {
      char text[256];
      snprintf(text, sizeof text, "%s %s", raceName, className);
      AddLine(text, s_whiteColor, 0);
    }
  } else if (const char* title = unit ? unit->GetSubName() : nullptr) {
    AddLine(title, s_whiteColor, 0);
  }
  char level[256];
  if (!unit) {
    YStrPrintfChecked(level, sizeof level, Text("UNIT_LEVEL_TEMPLATE"), "d", (int32_t)member->level);
  } else {
    int32_t   unitLevel = (int32_t)unit->UnitWord(UF_LEVEL);
    CGUnit_C* me        = ActivePlayer();
    int32_t   myLevel   = me ? (int32_t)me->UnitWord(UF_LEVEL) : 0;
    uint32_t  flags     = unit->GetUnitFlags();
    // Death is tested first, so a dead unit shows its level even when it would otherwise count as
    // lethal.
    if ((int32_t)unit->UnitWord(UF_HEALTH) < 1 || (flags & UNIT_FLAG_DEAD))
      YStrPrintfChecked(level, sizeof level, Text("UNIT_LEVEL_DEAD_TEMPLATE"), "d", unitLevel);
    else if (me && CGUnit_C::GetReaction(unit, me) <= 1 && unitLevel >= myLevel + LETHAL_LEVELS)
      YStrPrintfChecked(level, sizeof level, Text("UNIT_LETHAL_LEVEL_TEMPLATE"), "");
    else
      YStrPrintfChecked(level, sizeof level,
                        Text(flags & UNIT_FLAG_PLUS_LEVEL ? "UNIT_PLUS_LEVEL_TEMPLATE" : "UNIT_LEVEL_TEMPLATE"), "d",
                        unitLevel);
  }
  AddLine(level, s_whiteColor, 0);
  // The player's own tooltip gets no zone line.
  if (member && guid != ClntObjMgrGetActivePlayer()) {
    // Out of view: the area of the record's zone; in range the zone the interface shows.
    const AreaTableRec* area = unit ? nullptr : g_areaTableDB.GetRecord((int32_t)member->value);
    AddLine(unit ? CGGameUI::GetZoneText() : area ? area->m_AreaName.Get() : nullptr, s_whiteColor, 0);
  }
  if (unit && CVarOn("debugTargetInfo"))
    AddUnitDebugLines(unit, guid);
  ShowBuilt();
  return 0;
}

// ---- game objects ------------------------------------------------------------------------------
void CGTooltip::CancelPendingQueries() {
  // Zero means no query is outstanding. The keys are needed to cancel, so they are cleared only
  // afterwards.
  if (m_pendingLockItem)
    g_itemStatsCache.CancelCallback(m_pendingLockItem, OnGameObjectItemReply, this);
  if (m_pendingCorpseOwner)
    g_nameCache.CancelCallback(m_pendingCorpseOwner, OnCorpseNameReply, this);
  m_pendingLockItem    = 0;
  m_pendingCorpseOwner = 0;
}

void CGTooltip::OnGameObjectItemReply(uint32_t key, const uint64_t*, void* param, bool found) {
  CGTooltip* tip = GetTooltip();
  // Accepts only the reply for the item this tooltip is still waiting for.
  if (!tip || tip != param || (uint32_t)tip->m_pendingLockItem != key)
    return;
  tip->m_pendingLockItem = 0;
  if (!found || !tip->m_gameObjectGUID)
    return;
  // The guid is copied and cleared before the rebuild; SetGameObject stores it again only if the
  // object still exists and is a game object.
  uint64_t guid          = tip->m_gameObjectGUID;
  tip->m_gameObjectGUID  = 0;
  tip->SetGameObject(guid);
}

int CGTooltip::SetGameObject(uint64_t guid) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  if (!object || !object->IsA(TYPE_GAMEOBJECT))
    return 0;
  CGGameObject_C* go = static_cast<CGGameObject_C*>(object);
  // Stored before the item query, because the reply callback uses it to find which object to
  // rebuild.
  m_gameObjectGUID = guid;
  ClearLines();
  if (m_backdrop)
    m_backdrop->SetVertexColor(s_gameObjectBackdrop);
  AddGUIDLine(guid);
  AddLine(go->GetName(), s_defaultColor, 0);
  const LockRec* lock = go->GetLock();
  CGUnit_C*      me   = ActivePlayer();
  if (lock) {
    // Only the lock's first slot is read. Its type decides what m_Index[0] means: with type 2 it
    // is a row of the lock type table, with type 1 an item id.
    const LockTypeRec* type     = lock->m_Type[0] == 2 ? g_lockTypeDB.GetRecord(lock->m_Index[0]) : nullptr;
    const char*        typeName = type ? type->m_Name.Get() : Text("UNKNOWN");
    bool               allowed  = go->CheckLockAction(lock->m_Action[0]);
    if (go->GetField(GAMEOBJECT_FLAGS) & GAMEOBJECT_FLAG_LOCKED) {
      // Red stays unless the lock is of type 2, its action is allowed and the active object is a
      // player; then the colour comes from the player's skill against the skill required.
      CImVector color = s_redColor;
      if (lock->m_Type[0] == 2 && allowed && me && me->IsA(TYPE_PLAYER))
        color = LockDifficultyColor(static_cast<CGPlayer_C*>(me)->GetSkillValue(lock->m_Index[0]), lock->m_Skill[0]);
      AddLine(Text("LOCKED"), color, 0);
    } else if (allowed && lock->m_Type[0] == 1) {
      uint64_t     player = ClntObjMgrGetActivePlayer();
      ItemStats_C* item   = g_itemStatsCache.GetRecord(lock->m_Index[0], &player, OnGameObjectItemReply, this);
      if (!item) {
        // Leaves before ShowBuilt with the tooltip half built; the reply starts SetGameObject
        // over, which clears these lines, so none appear twice.
        m_pendingLockItem = lock->m_Index[0];
        return 0;
      }
      char text[256];
      YStrPrintfChecked(text, sizeof text, Text("LOCKED_WITH_ITEM"), "s", item->GetName() ? item->GetName() : "");
      AddLine(text, s_whiteColor, 0);
    } else if (allowed && lock->m_Type[0] == 2) {
      char        text[256];
      GAMEOBJECTLOCKKEY key  = {};
      // The result picks both the wording and whether the skill colour may replace bright red.
      bool        means = go->FindLockKey(&key);
      CImVector   color = s_brightRedColor;
      if (means && me && me->IsA(TYPE_PLAYER))
        color = LockDifficultyColor(static_cast<CGPlayer_C*>(me)->GetSkillValue(lock->m_Index[0]), lock->m_Skill[0]);
      YStrPrintfChecked(text, sizeof text, Text(means ? "LOCKED_WITH_SPELL_KNOWN" : "LOCKED_WITH_SPELL"), "s",
                        typeName);
      AddLine(text, color, 0);
    }
  }
  if (CVarOn("debugTargetInfo")) {
    AddLine(go->GetModelFileName(), s_defaultColor, 0);
    AddLine(go->GetDisplayModelName(), s_defaultColor, 0);
    SendDebugRequest(guid);
  }
  ShowBuilt();
  return 0;
}

// ---- corpses -----------------------------------------------------------------------------------
void CGTooltip::OnCorpseNameReply(uint32_t, const uint64_t* guid, void* param, bool found) {
  CGTooltip* tip = GetTooltip();
  // The owner guid must match the pending one, so a late answer for a corpse shown earlier changes
  // nothing.
  if (!tip || tip != param || !guid || *guid != tip->m_pendingCorpseOwner)
    return;
  tip->m_pendingCorpseOwner = 0;
  if (!found || !tip->m_corpseGUID)
    return;
  // The name is now in the cache, so this second pass gets past the lookup and builds the text.
  tip->SetCorpse(tip->m_corpseGUID);
}

int CGTooltip::SetCorpse(uint64_t guid) {
  CGObject_C* corpse = ClntObjMgrGetObjectPtr(guid);
  if (!corpse || !corpse->IsA(TYPE_CORPSE))
    return 0;
  m_corpseGUID   = guid;
  const uint32_t* words = static_cast<CGCorpse_C*>(corpse)->m_corpse->words;
  // The owner guid is stored as two words, low half first: words 5 and 1 make 0x0000000100000005.
  // The cast must come before the shift, as shifting a 32-bit value by 32 is undefined.
  uint64_t       owner = (uint64_t)words[1] << 32 | words[0];
  NameCache* record = g_nameCache.GetRecord(owner, &owner, OnCorpseNameReply, this);
  if (!record) {
    // Nothing has been cleared yet, so the tooltip keeps its previous lines while the name is
    // awaited.
    m_pendingCorpseOwner = owner;
    return 0;
  }
  ClearLines();
  AddGUIDLine(guid);
  char text[256];
  YStrPrintfChecked(text, sizeof text, Text("CORPSE_TOOLTIP"), "s", record->m_name);
  AddLine(text, s_whiteColor, 0);
  ShowBuilt();
  return 0;
}

// ---- the debug target reply --------------------------------------------------------------------
int CGTooltip::OnDebugTargetInfo(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t guid  = 0;
  uint32_t count = 0;
  msg->Get(guid).Get(count);
  // A message too short for the guid and count returns 0, whereas a complete one for another
  // target is ignored and returns 1.
  if (!msg->IsValid())
    return 0;
  CGTooltip* tip = GetTooltip();
  if (!tip || !guid || tip->m_debugTargetGUID != guid)
    return 1;
  // The min keeps the unsigned subtraction from wrapping if more lines are used than the capacity.
  // With 30 lines and 28 used, a count of 5 is cut to 2.
  uint32_t free = tip->m_lineCapacity - std::min(tip->m_linesUsed, tip->m_lineCapacity);
  if (count > free)
    count = free;
  for (uint32_t i = 0; i < count && msg->Tell() < msg->Size(); ++i) {
    char line[TOOLTIP_DEBUG_LINE_BYTES];
    msg->GetString(line, sizeof line);
    // A string that fails to read is not added, but the lines before it stay and are still laid
    // out; the final return then reports 0.
    if (!msg->IsValid())
      break;
    tip->AddDefaultLine(line, nullptr, 0);
  }
  tip->UpdateLayout();
  // Closes the request, so a repeated reply for the same target cannot add its lines again.
  tip->m_debugTargetGUID = 0;
  return msg->IsValid() ? 1 : 0;
}

// The interface loads and unloads on a connection; without one (tools, tests) there is none to tell.
void CGTooltip::InstallMessageHandlers() {
  if (ClientServices::GetCurrentConnection())
    ClientServices::SetMessageHandler(SMSG_DEBUG_TARGET_INFO, OnDebugTargetInfo, nullptr);
}

void CGTooltip::RemoveMessageHandlers() {
  if (ClientServices::GetCurrentConnection())
    ClientServices::ClearMessageHandler(SMSG_DEBUG_TARGET_INFO);
}
