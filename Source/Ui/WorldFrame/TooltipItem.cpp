// CGTooltip::SetItem: the item text of the game tooltip, from the item cache's record, the item
// object when one is in view, and an extra record for items known only by identifier. Every
// localised text is a format from the interface's files and goes through the checked formatter;
// every index the record or the object supplies is checked against its table before use.
#include "Ui/WorldFrame/TooltipItem.h"

#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGTooltip.h"
#include "Ui/ItemLines.h"
#include "Ui/QuestTextParser.h"
#include "Ui/ServiceList.h"
#include "YStr.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

using NQuillan::CImVector;

// The last build's nameOnly and flag arguments. SetItem stores them before it looks up the record,
// so Rebuild can repeat the same call when a reply arrives.
int32_t CGTooltip::s_itemNameOnly = 0;
int32_t CGTooltip::s_itemFlag     = 0;

namespace {

// ---- constants ------------------------------------------------------------------------------------------
constexpr uint32_t EVENT_TOOLTIP_ADD_MONEY   = 323;
constexpr int32_t  INVTYPE_BAG               = 18;
constexpr int32_t  ITEMCLASS_WEAPON          = 2;
constexpr int32_t  ITEMCLASS_PROJECTILE      = 6;   // named by its item class row
constexpr uint32_t NUM_SCHOOLS               = 7;   // 0 physical .. 6
constexpr int32_t  SPELL_EFFECT_OPEN_LOCK    = 33;
constexpr int32_t  LOCK_KEY_SKILL            = 2;
constexpr uint32_t LOCK_ENTRIES              = 4;
constexpr uint32_t CHRRACE_FLAG_NOT_PLAYABLE = 0x1;
constexpr uint32_t ENCHANT_NONE_MARK         = 0x80000000u;
constexpr uint32_t MS_PER_MINUTE             = 60000;

// Item object FLAGS.
constexpr uint32_t ITEMF_SOULBOUND           = 0x10000;
constexpr uint32_t ITEMF_UNLOCKED            = 0x40000;
constexpr uint32_t ITEMF_OPENABLE            = 0x80000;
constexpr uint32_t ITEMF_PETITION            = 0x2000;

// Item object words after the object's own.
constexpr uint32_t ITEM_FIELD_SPELL_CHARGES  = ITEM_FIELD_DURATION + 1;   // five

// ---- what the replies rebuild ---------------------------------------------------------------------------
// The keys of the replies the last build waits for (0 none).
uint32_t s_pendingItem     = 0;
// At most one of the three keys is non-zero after a build: a missing item record or petition makes
// SetItem return at once, and a name is only asked for once both are there. Each build clears all
// three before it asks for anything.
uint32_t s_pendingPetition = 0;
uint64_t s_pendingName     = 0;

// ---- texts ----------------------------------------------------------------------------------------------
const char* Safe(const char* text) { return text ? text : ""; }

// The interface's text of a key ("" when unknown); count >= 0 picks its plural form.
const char* Text(const char* key, int count = -1) { return Safe(FrameScript_GetText(key, count, 0)); }

// The text of key formatted with arguments of the given kinds (YStrPrintfChecked). A text whose
// conversions do not match is shown as it stands, with one warning per text.
void Format(char* buffer, size_t size, const char* format, const char* kinds, ...) {
  // kinds has one letter per argument, in order ("sd" is a string, then an int). The language
  // cannot check variadic arguments against it, so each call must keep the letters and the
  // arguments in step.
  va_list args;
  va_start(args, kinds);
  ServiceListFormatV("Tooltip", buffer, size, format, kinds, args);
  va_end(args);
}


// Ceiling minutes of a time in milliseconds, for times above a minute.
int Minutes(uint32_t ms) { return (int)((ms - 1) / MS_PER_MINUTE + 1); }
// Rounds down, unlike Minutes: 59999 ms gives 59, and anything under 1000 ms gives 0.
int Seconds(uint32_t ms) { return (int)(ms / 1000); }

// Returns the caller's buffer, so the call can stand directly among the arguments of Format. The
// buffer must not be the one being formatted into.
const char* SchoolName(int32_t school, char* buffer, size_t size) {
  char key[32];
  YStrPrintf(key, sizeof key, "SPELL_SCHOOL%d_CAP", school);
  YStrCopy(buffer, Text(key), size);
  return buffer;
}

int BitCount(uint32_t mask) { return __builtin_popcount(mask); }
// Whether id 1..32 has its bit in the mask; other ids never do.
bool MaskHas(uint32_t mask, int32_t id) { return id >= 1 && id <= 32 && (mask >> (id - 1) & 1); }

// ---- the player and the item ----------------------------------------------------------------------------
uint32_t PlayerByte0(CGPlayer_C* player, uint32_t byte) {
  // Byte 0 of this word is compared with race ids and byte 1 with class ids in SetItem. Without a
  // player the result is 0, an id that MaskHas never accepts.
  return player ? player->UnitWord(UF_BYTES_0) >> (8 * byte) & 0xFF : 0;
}
int32_t PlayerLevel(CGPlayer_C* player) { return player ? (int32_t)player->UnitWord(UF_LEVEL) : 0; }

// Reads 0 when no object is in view, so callers can test flags and counts without checking the
// item first.
uint32_t ItemWord(const CGItem_C* item, uint32_t word) { return item ? item->GetFieldBlock()[word] : 0; }
uint64_t ItemGUIDField(const CGItem_C* item, uint32_t word) {
  // A GUID takes two consecutive words, the low half first. The high word is widened before the
  // shift, since shifting a 32-bit value by 32 is undefined.
  return item ? (uint64_t)item->GetFieldBlock()[word + 1] << 32 | item->GetFieldBlock()[word] : 0;
}

CGItem_C* FindItem(uint64_t guid) {
  if (!guid)
    return nullptr;
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  // The GUID may name an object of another kind, so the type is tested before the downcast.
  // Callers treat a wrong type just like an object that is not in view.
  return object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr;
}

// The best open-lock points among the player's spells for that lock type; -1 without one.
int32_t BestOpenLockPoints(CGPlayer_C* player, int32_t lockType) {
  // Starts below zero so that a matching spell worth 0 points still differs from having no such
  // spell; SetItem colours the lock line by that difference.
  int32_t best = -1;
  // The enumeration is started with -1 and continued with the previous id; an id of 0 or less ends
  // it.
  for (int32_t id = player->EnumKnownSpells(-1); id > 0; id = player->EnumKnownSpells(id)) {
    const SpellRec* spell = g_spellDB.GetRecord(id);
    if (!spell)
      continue;
    for (uint32_t e = 0; e < SPELL_NUM_EFFECTS; ++e) {
      if (spell->m_Effect[e] != SPELL_EFFECT_OPEN_LOCK || spell->m_EffectMiscValue[e] != lockType)
        continue;
      int32_t minPoints = 0, maxPoints = 0;
      Spell_C_GetEffectPoints(spell, e, &minPoints, &maxPoints, 0, 0);
      if (maxPoints > best)
        best = maxPoints;
    }
  }
  return best;
}

// The names of the playable races (or every class) in the mask, joined by ", ".
void JoinRaces(uint32_t mask, char* buffer, size_t size) {
  // Must be emptied first: the appends extend what is there, and the separator test reads the
  // first character. A mask that matches no row leaves "", which SetItem takes as no line to show.
  buffer[0] = '\0';
  for (int32_t i = 0; i < g_chrRacesDB.GetNumRecords(); ++i) {
    const ChrRacesRec* row = g_chrRacesDB.GetRecordByIndex(i);
    if ((row->m_Flags & CHRRACE_FLAG_NOT_PLAYABLE) || !MaskHas(mask, row->m_ID))
      continue;
    if (buffer[0])
      YStrAppend(buffer, ", ", size);
    YStrAppend(buffer, Safe(row->m_Name.Get()), size);
  }
}
void JoinClasses(uint32_t mask, char* buffer, size_t size) {
  buffer[0] = '\0';
  for (int32_t i = 0; i < g_chrClassesDB.GetNumRecords(); ++i) {
    const ChrClassesRec* row = g_chrClassesDB.GetRecordByIndex(i);
    if (!MaskHas(mask, row->m_ID))
      continue;
    if (buffer[0])
      YStrAppend(buffer, ", ", size);
    YStrAppend(buffer, Safe(row->m_Name.Get()), size);
  }
}
// Compares against the table rather than a fixed mask, so bits without a row do not matter:
// 0xFFFFFFFF passes, and so does a mask holding just the playable ids. Rows that are not playable
// cannot make it fail.
bool AllPlayableRaces(uint32_t mask) {
  for (int32_t i = 0; i < g_chrRacesDB.GetNumRecords(); ++i) {
    const ChrRacesRec* row = g_chrRacesDB.GetRecordByIndex(i);
    if (!(row->m_Flags & CHRRACE_FLAG_NOT_PLAYABLE) && !MaskHas(mask, row->m_ID))
      return false;
  }
  return true;
}
bool AllClasses(uint32_t mask) {
  for (int32_t i = 0; i < g_chrClassesDB.GetNumRecords(); ++i)
    if (!MaskHas(mask, g_chrClassesDB.GetRecordByIndex(i)->m_ID))
      return false;
  return true;
}
// Table order decides when several bits are set, but SetItem only asks with at most one bit. A
// mask of 0, or one naming a race that is not playable, gives null.
const ChrRacesRec* FirstPlayableRace(uint32_t mask) {
  for (int32_t i = 0; i < g_chrRacesDB.GetNumRecords(); ++i) {
    const ChrRacesRec* row = g_chrRacesDB.GetRecordByIndex(i);
    if (!(row->m_Flags & CHRRACE_FLAG_NOT_PLAYABLE) && MaskHas(mask, row->m_ID))
      return row;
  }
  return nullptr;
}
const ChrClassesRec* FirstClass(uint32_t mask) {
  for (int32_t i = 0; i < g_chrClassesDB.GetNumRecords(); ++i) {
    const ChrClassesRec* row = g_chrClassesDB.GetRecordByIndex(i);
    if (MaskHas(mask, row->m_ID))
      return row;
  }
  return nullptr;
}

// The sell price the merchant would pay: price x stack, scaled by the charges left for items
// used up by charges. Computed wide and clamped to the event's 32-bit argument.
int32_t SellPrice(const ItemStats_C* record, const CGItem_C* item) {
  double price = (double)record->m_sellPrice;
  // A count of 0 or 1 leaves the unit price as it is, so a missing object prices like a single
  // item.
  uint32_t stack = ItemWord(item, ITEM_FIELD_STACK_COUNT);
  if (stack > 1)
    price *= (double)stack;
  int32_t recordCharges = record->m_spellCharges[0];
  // Only record charges below -1 scale the price. The object's count carries the same negative
  // sign, so the quotient is positive: price 100, record -5 and object -2 give 100 * -2 / -5 = 40.
  if (recordCharges < -1) {
    int32_t charges = (int32_t)ItemWord(item, ITEM_FIELD_SPELL_CHARGES);
    price = price * (double)charges / (double)recordCharges;
  }
  // Adds half a unit away from zero because the final cast truncates: 33.6 becomes 34.1 and then
  // 34.
  price += price >= 0 ? 0.5 : -0.5;
  // The limits are tested before the cast, since converting an out-of-range double to an integer
  // is undefined.
  if (price >= (double)INT32_MAX)
    return INT32_MAX;
  if (price <= (double)INT32_MIN)
    return INT32_MIN;
  return (int32_t)price;
}

}  // namespace

// ---- the replies ------------------------------------------------------------------------------------------
namespace {

// The remembered item again, without a query identity or an extra record.
void Rebuild() {
  CGTooltip* tooltip = CGTooltip::GetTooltip();
  // The tooltip may be gone, or hold no item, by the time a reply arrives.
  if (!tooltip || !tooltip->GetItemEntry())
    return;
  tooltip->SetItem(tooltip->GetItemEntry(), 0, tooltip->GetItemGUID(), CGTooltip::s_itemNameOnly,
                   CGTooltip::s_itemFlag, nullptr);
}

void OnItemReply(uint32_t key, const uint64_t*, void*, bool found) {
  // A reply counts only when its key is the one being waited for; a reply for an earlier item must
  // not redraw the current one.
  if (!s_pendingItem || key != s_pendingItem)
    return;
  // Cleared before Rebuild, because SetItem begins by cancelling what is pending and may then
  // store a new key. Clearing it afterwards would wipe that new key. When the record was not
  // found, the tooltip stays as it is.
  s_pendingItem = 0;
  if (found)
    Rebuild();
}

void OnPetitionReply(uint32_t key, const uint64_t*, void*, bool found) {
  if (!s_pendingPetition || key != s_pendingPetition)
    return;
  s_pendingPetition = 0;
  if (found)
    Rebuild();
}

void OnNameReply(uint32_t, const uint64_t* guid, void*, bool found) {
  // Names are matched by the full 64-bit GUID behind the pointer, as the 32-bit key cannot hold
  // it.
  if (!s_pendingName || !guid || *guid != s_pendingName)
    return;
  s_pendingName = 0;
  if (found)
    Rebuild();
}

}  // namespace

// Runs at the start of each build and through the tooltip's s_cancelItemQuery hook. The function
// and null context given here must match those passed to GetRecord, because they identify the
// request to drop.
void TooltipItemCancelQueries() {
  if (s_pendingItem)
    g_itemStatsCache.CancelCallback((int32_t)s_pendingItem, OnItemReply, nullptr);
  if (s_pendingPetition)
    g_petitionCache.CancelCallback((int32_t)s_pendingPetition, OnPetitionReply, nullptr);
  if (s_pendingName)
    g_nameCache.CancelCallback(s_pendingName, OnNameReply, nullptr);
  s_pendingItem = s_pendingPetition = 0;
  s_pendingName = 0;
}

// ---- the build --------------------------------------------------------------------------------------------
int CGTooltip::SetItem(uint32_t itemId, uint64_t queryGUID, uint64_t itemGUID, int nameOnly, int flag,
                       const TOOLTIPITEMEXTRA* extra) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  // Returns before any state is touched, so a call without an item or an active player leaves the
  // shown lines and the pending replies alone.
  if (!itemId || !player)
    return 0;

  // 1. What the replies rebuild, then the record.
  s_itemNameOnly = nameOnly;
  s_itemFlag     = flag;
  // Stored before the record lookup: if the record is missing, the reply has only these members
  // and the two statics to rebuild from.
  m_itemGUIDLow  = (uint32_t)itemGUID;
  m_itemGUIDHigh = (uint32_t)(itemGUID >> 32);
  m_itemEntry    = itemId;
  TooltipItemCancelQueries();
  // The hook ignores the tooltip it is given, since the pending keys belong to the file and not to
  // one tooltip.
  s_cancelItemQuery = [](CGTooltip*) { TooltipItemCancelQueries(); };
  const ItemStats_C* record = g_itemStatsCache.GetRecord((int32_t)itemId, &queryGUID, OnItemReply, nullptr);
  if (!record) {
    // The lines have not been cleared yet, so the tooltip keeps its previous text until
    // OnItemReply runs the build again.
    s_pendingItem = itemId;
    return 0;
  }
  CGItem_C* item = FindItem(itemGUID);

  // 4 (checked first, so that a charter waiting for its petition leaves the tooltip unchanged).
  const CGPetition* petition  = nullptr;
  const char*       creatorName = nullptr;
  // Needs the object as well as the record's flag, because the petition id is read from the
  // object. With the record alone, a charter still gets its "signable" line further down.
  bool              charter   = item && (record->m_flags & ITEM_FLAG_CHARTER);
  if (charter) {
    uint32_t flags      = ItemWord(item, ITEM_FIELD_FLAGS);
    // On a charter flagged as a petition, the first enchantment word holds the petition id. The
    // enchantment loop below therefore reads no enchantment words from a charter.
    int32_t  petitionId = (flags & ITEMF_PETITION) ? (int32_t)ItemWord(item, ITEM_FIELD_ENCHANTMENT) : 0;
    // An item without a petition id has no petition to wait for: its lines are left out.
    if (petitionId > 0) {
      petition = g_petitionCache.GetRecord(petitionId, &itemGUID, OnPetitionReply, nullptr);
      if (!petition) {
        s_pendingPetition = (uint32_t)petitionId;
        return 0;
      }
      uint64_t creator = petition->m_creator;
      if (creator) {
        // Unlike the petition, a missing name does not stop the build: the creator's line is left
        // out now and OnNameReply rebuilds with it.
        const NameCache* name = g_nameCache.GetRecord(creator, &creator, OnNameReply, nullptr);
        if (name)
          creatorName = name->m_name;
        else
          s_pendingName = creator;
      }
    }
  }

  // 2, 3. Lines and the name.
  ClearLines();
  // From ClearLines on, the tooltip is being rewritten. The early returns all lie above, so a
  // started build reaches ShowBuilt at the end.
  AddGUIDLine(queryGUID);
  bool             isBag   = record->m_inventoryType == INVTYPE_BAG;
  // The cast turns a negative quality into a huge number, so one comparison checks both ends
  // before s_qualityColors is indexed.
  bool             quality = (uint32_t)record->m_quality < TOOLTIP_QUALITY_COUNT;
  const CImVector& nameColor = nameOnly                         ? s_whiteColor
                               : record->m_inventoryType != 0 && quality ? s_qualityColors[record->m_quality]
                                                                          : s_defaultColor;
  AddLine(Safe(record->GetName()), nameColor, 0);

  char text[1024];
  if (petition) {
    bool isCharter = petition->IsCharter();
    Format(text, sizeof text, Text(isCharter ? "GUILD_CHARTER_TITLE" : "PETITION_TITLE"), "s", petition->m_title);
    AddLine(text, s_whiteColor, 1);
    if (creatorName) {
      Format(text, sizeof text, Text(isCharter ? "GUILD_CHARTER_CREATOR" : "PETITION_CREATOR"), "s", creatorName);
      AddLine(text, s_whiteColor, 0);
    }
  }

  // 5, 6.
  if (record->m_flags & ITEM_FLAG_CHARTER)
    AddLine(Text("ITEM_SIGNABLE"), s_greenColor, 0);
  // Zero without an object, so the soulbound, unlocked and openable tests below are then false.
  uint32_t itemFlags = ItemWord(item, ITEM_FIELD_FLAGS);
  if (!nameOnly) {
    if (record->m_flags & ITEM_FLAG_CONJURED)
      AddLine(Text("ITEM_CONJURED"), s_whiteColor, 0);
    const char* bind = nullptr;
    // Bonding 4 and 5 keep the quest text even once the object is soulbound; other kinds switch to
    // "soulbound". Without that flag, the record's own bonding picks the text, and 0 or an unknown
    // value adds no line.
    bool        quest = record->m_bonding == 4 || record->m_bonding == 5;
    if (item && (itemFlags & ITEMF_SOULBOUND))
      bind = quest ? "ITEM_BIND_QUEST" : "ITEM_SOULBOUND";
    else if (record->m_bonding == 1)
      bind = "ITEM_BIND_ON_PICKUP";
    else if (record->m_bonding == 2)
      bind = "ITEM_BIND_ON_EQUIP";
    else if (record->m_bonding == 3)
      bind = "ITEM_BIND_ON_USE";
    else if (quest)
      bind = "ITEM_BIND_QUEST";
    if (bind)
      AddLine(Text(bind), s_whiteColor, 0);
    if (record->m_uniqueCount == 1) {
      AddLine(Text("ITEM_UNIQUE"), s_whiteColor, 0);
    } else if (record->m_uniqueCount > 1) {
      Format(text, sizeof text, Text("ITEM_UNIQUE_MULTIPLE"), "d", record->m_uniqueCount);
      AddLine(text, s_whiteColor, 0);
    }
    if (record->m_startQuest)
      AddLine(Text("ITEM_STARTS_QUEST"), s_whiteColor, 0);
  }
  // Null both for an item without a lock and for a lock id that has no row. The openable test near
  // the end reads it again.
  const LockRec* lock = record->m_lockId > 0 ? g_lockDB.GetRecord(record->m_lockId) : nullptr;
  if (lock && item && !(itemFlags & ITEMF_UNLOCKED)) {
    // Red unless a known spell can open this lock type. Only the first skill entry is judged,
    // because the break ends the scan, and a lock with no skill entry keeps the red.
    CImVector color = s_redColor;
    for (uint32_t i = 0; i < LOCK_ENTRIES; ++i) {
      if (lock->m_Type[i] != LOCK_KEY_SKILL)
        continue;
      int32_t best = BestOpenLockPoints(player, lock->m_Index[i]);
      if (best >= 0)
        color = LockDifficultyColor(best, lock->m_Skill[i]);
      break;
    }
    AddLine(Text("LOCKED"), color, 0);
  }

  // 7. Type line.
  const ItemSubClassRec* sub = ItemLinesFindSubClass(record->m_class, record->m_subClass);
  // Never null from here on, so the emptiness tests below can read its first character directly.
  const char* subName = sub ? Safe(sub->m_displayName.Get()) : "";
  if (isBag) {
    if (sub && subName[0]) {
      Format(text, sizeof text, Text("CONTAINER_SLOTS"), "ds", record->m_containerSlots, subName);
      AddLine(text, s_whiteColor, 0);
    }
  } else {
    const char* left = nullptr;
    if (record->m_class == ITEMCLASS_PROJECTILE) {
      const ItemClassRec* cls = g_itemClassDB.GetRecord(ITEMCLASS_PROJECTILE);
      left = cls ? cls->m_ClassName.Get() : nullptr;
    } else if ((uint32_t)record->m_inventoryType < ITEMLINES_INVTYPES && ITEMLINES_INVTYPE_KEYS[record->m_inventoryType]) {
      // The inventory type is checked against the table size, and the table may hold a null key
      // for a type without a text. In both cases left stays null.
      left = Text(ITEMLINES_INVTYPE_KEYS[record->m_inventoryType]);
    }
    // Bit 0 of the display flags suppresses the subclass name in this line.
    const char* right      = sub && !(sub->m_displayFlags & 1) ? subName : "";
    CImVector   leftColor  = s_whiteColor;
    CImVector   rightColor = s_whiteColor;
    uint32_t    mask       = CGPlayer_C::GetItemProficiency((uint32_t)record->m_class);
    // A proficiency mask of 0 means no colouring. MaskHas counts ids from 1 while subclasses count
    // from 0, hence the + 1: subclass 0 is tested as id 1, which is bit 0.
    if (mask && !MaskHas(mask, record->m_subClass + 1)) {
      rightColor = s_redColor;
      // The first alternative subclass that is not -1 decides whether a weapon is refused for its
      // kind or for its slot. With mask 0x1, subclass 1 and alternative 0, the player lacks bit 1
      // but has bit 0, so the slot text turns red and the subclass name goes back to white.
      int32_t alt = sub ? (sub->m_proficiencySubClass != -1 ? sub->m_proficiencySubClass : sub->m_proficiencySubClass2)
                        : -1;
      if (record->m_class == ITEMCLASS_WEAPON && alt != -1 && MaskHas(mask, alt + 1)) {
        leftColor  = s_redColor;
        rightColor = s_whiteColor;
      }
    }
    // Without a slot text the subclass name moves to a line of its own, and when both are empty no
    // line is added.
    if (left && left[0])
      AddDoubleLine(left, right, leftColor, rightColor, 0);
    else if (right[0])
      AddLine(right, rightColor, 0);
  }

  // 8. Damage, armour, resistances, stats.
  char name[128];
  if (!nameOnly) {
    int32_t minDamage = record->m_damageMin[0], maxDamage = record->m_damageMax[0];
    int32_t school    = record->m_damageSchool[0];
    if (minDamage || maxDamage) {
      // School 0 uses the plain template, and so does a value outside the school range, which
      // would otherwise form an unknown text key.
      if (school > 0 && (uint32_t)school < NUM_SCHOOLS)
        Format(text, sizeof text, Text("DAMAGE_TEMPLATE_WITH_SCHOOL"), "dds", minDamage, maxDamage,
               SchoolName(school, name, sizeof name));
      else
        Format(text, sizeof text, Text("DAMAGE_TEMPLATE"), "dd", minDamage, maxDamage);
      if (record->m_class == ITEMCLASS_WEAPON) {
        char speed[128];
        // The delay is in thousandths of a second: 2600 prints as 2.60. The format here is the
        // code's own and the localised word is only an argument, so the checked formatter is not
        // needed.
        YStrPrintf(speed, sizeof speed, "%s %.2f", Text("SPEED"), (double)record->m_delay * 0.001);
        AddDoubleLine(text, speed, s_whiteColor, s_whiteColor, 0);
      } else {
        AddLine(text, s_whiteColor, 0);
      }
    }
    if (record->m_armor > 0) {
      Format(text, sizeof text, Text("ARMOR_TEMPLATE"), "d", record->m_armor);
      AddLine(text, s_whiteColor, 0);
    }
    const int32_t* res      = record->m_resistances;
    // Equal non-zero values share one line: 10 in every entry gives a single "all" line. When
    // every entry is 0, allEqual is true but res[0] is 0, so neither branch adds anything.
    bool           allEqual = true;
    for (uint32_t i = 1; i < ITEMSTATS_RESISTANCES; ++i)
      allEqual = allEqual && res[i] == res[0];
    if (allEqual && res[0]) {
      Format(text, sizeof text, Text("ITEM_RESIST_ALL"), "cd", ItemLinesSign(res[0]), ItemLinesAbs(res[0]));
      AddLine(text, s_whiteColor, 0);
    } else if (!allEqual) {
      for (uint32_t i = 0; i < ITEMSTATS_RESISTANCES; ++i) {
        if (!res[i])
          continue;
        Format(text, sizeof text, Text("ITEM_RESIST_SINGLE"), "cds", ItemLinesSign(res[i]), ItemLinesAbs(res[i]),
               SchoolName((int32_t)i + 1, name, 32));
        AddLine(text, s_whiteColor, 0);
      }
    }
    for (uint32_t i = 0; i < ITEMSTATS_STATS; ++i) {
      int32_t type = record->m_statType[i], value = record->m_statAmount[i];
      // The type comes from the record, so its range is checked before the key table is indexed;
      // types with a null key are skipped.
      if (!value || type < 0 || type >= ITEMLINES_STATS || !ITEMLINES_STAT_KEYS[type])
        continue;
      Format(text, sizeof text, Text(ITEMLINES_STAT_KEYS[type]), "cd", ItemLinesSign(value), ItemLinesAbs(value));
      AddLine(text, s_whiteColor, 0);
    }
  }

  // 9. Enchantments and the duration.
  int timed = 0;
  if (item || extra) {
    for (uint32_t slot = 0; slot < NUM_ITEM_ENCHANTMENTS; ++slot) {
      // The object wins over the extra record when both are given. Reading extra in the other
      // branch is sound because the enclosing condition guarantees one of the two.
      uint32_t raw = item ? (charter ? 0 : ItemWord(item, ITEM_FIELD_ENCHANTMENT + slot * ITEM_ENCHANTMENT_VALUES))
                          : extra->enchantment[slot];
      // The mark must be dropped here for another reason too: as a signed value it is INT32_MIN,
      // and negating that two lines below would overflow.
      if (!raw || raw == ENCHANT_NONE_MARK)
        continue;
      int32_t                        v   = (int32_t)raw;
      // The sign is not part of the row id. A value of -5 shows row 5 like 5 does, but in bright
      // red instead of green.
      const SpellItemEnchantmentRec* row = g_spellItemEnchantmentDB.GetRecord(v < 0 ? -v : v);
      if (!row)
        continue;
      const char* enchantName = Safe(row->m_Name.Get());
      uint32_t    left        = item ? item->GetEnchantmentTimeLeft(slot) : 0;
      // Times from 60000 ms up are shown in minutes, rounded up: 60000 gives 1 and 60001 gives 2.
      // This also keeps 0 away from Minutes, where ms - 1 would wrap.
      if (left > MS_PER_MINUTE - 1) {
        Format(text, sizeof text, Text("ITEM_ENCHANT_TIME_LEFT_MINUTES"), "sd", enchantName, Minutes(left));
        timed = 1;
      } else if (left) {
        Format(text, sizeof text, Text("ITEM_ENCHANT_TIME_LEFT_SECONDS"), "sd", enchantName, Seconds(left));
        timed = 1;
      } else {
        // Copied rather than formatted, so a percent sign in the name stays plain text.
        YStrCopy(text, enchantName, sizeof text);
      }
      AddLine(text, v > 0 ? s_greenColor : s_brightRedColor, 0);
    }
    if (extra && extra->proposedEnchantSpell) {
      const SpellRec* spell = g_spellDB.GetRecord((int32_t)extra->proposedEnchantSpell);
      if (spell) {
        Format(text, sizeof text, Text("ITEM_PROPOSED_ENCHANT"), "s", Safe(spell->m_Name.Get()));
        AddLine(text, s_greenColor, 0);
        AddLine(Text("ITEM_ENCHANT_DISCLAIMER"), s_brightRedColor, 0);
      }
    }
    uint32_t duration = item ? item->GetDurationTimeLeft() : 0;
    if (duration) {
      if (duration > MS_PER_MINUTE - 1)
        Format(text, sizeof text, Text("ITEM_DURATION_MINUTES"), "d", Minutes(duration));
      else
        Format(text, sizeof text, Text("ITEM_DURATION_SECONDS"), "d", Seconds(duration));
      AddLine(text, s_whiteColor, 0);
      timed = 1;
    }
  }

  // 10. Races and classes.
  uint32_t races = record->m_allowedRaces, classes = record->m_allowedClasses;
  int32_t  myRace = (int32_t)PlayerByte0(player, 0), myClass = (int32_t)PlayerByte0(player, 1);
  // With more than one bit in either mask, races and classes get separate lines. Otherwise each
  // has at most one bit, and they are merged into one "race class" text.
  if (BitCount(races) > 1 || BitCount(classes) > 1) {
    char list[512];
    // A mask covering everything needs no line. A mask of 0 fails this test too, but its joined
    // list is empty and the check on list[0] drops the line.
    if (!AllPlayableRaces(races)) {
      JoinRaces(races, list, sizeof list);
      if (list[0]) {
        Format(text, sizeof text, Text("ITEM_RACES_ALLOWED"), "s", list);
        AddLine(text, MaskHas(races, myRace) ? s_whiteColor : s_redColor, 0);
      }
    }
    if (!AllClasses(classes)) {
      JoinClasses(classes, list, sizeof list);
      if (list[0]) {
        Format(text, sizeof text, Text("ITEM_CLASSES_ALLOWED"), "s", list);
        AddLine(text, MaskHas(classes, myClass) ? s_whiteColor : s_redColor, 0);
      }
    }
  } else {
    const ChrRacesRec*   race = FirstPlayableRace(races);
    const ChrClassesRec* cls  = FirstClass(classes);
    char                 both[256];
    both[0] = '\0';
    if (race)
      YStrPrintf(both, sizeof both, "%s ", Safe(race->m_Name.Get()));
    if (cls)
      YStrAppend(both, Safe(cls->m_Name.Get()), sizeof both);
    if (both[0]) {
      // A half that names nothing counts as met, so a class-only item is judged by the class
      // alone.
      bool match = (!race || race->m_ID == myRace) && (!cls || cls->m_ID == myClass);
      Format(text, sizeof text, Text("RACE_CLASS_ONLY"), "s", both);
      AddLine(text, match ? s_whiteColor : s_redColor, 0);
    }
  }

  // 11, 12. Level and skill.
  if (record->m_requiredLevel > 0) {
    Format(text, sizeof text, Text("ITEM_LEVEL_AND_MIN"), "dd", record->m_itemLevel, record->m_requiredLevel);
    AddLine(text, PlayerLevel(player) < record->m_requiredLevel ? s_redColor : s_whiteColor, 0);
  } else if (record->m_requiredLevel < 0) {
    Format(text, sizeof text, Text("ITEM_LEVEL"), "d", record->m_itemLevel);
    AddLine(text, s_whiteColor, 0);
  }
  if (record->m_requiredSkill > 0) {
    const SkillLineRec* skill     = g_skillLineDB.GetRecord(record->m_requiredSkill);
    const char*         skillName = skill ? Safe(skill->m_Name.Get()) : Text("UNKNOWN");
    int32_t             rank      = record->m_requiredSkillRank;
    if (rank > 0)
      Format(text, sizeof text, Text("ITEM_MIN_SKILL"), "sd", skillName, rank);
    else
      Format(text, sizeof text, Text("ITEM_REQ_SKILL"), "s", skillName);
    // Both sides are widened to 64 bits so that the comparison is signed whatever the width or
    // sign of the skill value.
    bool below = (int64_t)player->GetSkillValue((uint32_t)record->m_requiredSkill) < (int64_t)rank;
    AddLine(text, below ? s_redColor : s_whiteColor, 0);
  }

  // 13. Spells and charges.
  for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i) {
    const SpellRec* spell = record->m_spellId[i] > 0 ? g_spellDB.GetRecord(record->m_spellId[i]) : nullptr;
    if (!spell)
      continue;
    char description[256];
    QuestTextParserExpandSpell(spell, description, sizeof description, 0);
    // An empty description skips only the text; the charges of the same spell are still shown.
    if (description[0]) {
      int32_t trigger = record->m_spellTrigger[i];
      if (trigger == 1 || trigger == 2) {
        YStrPrintf(text, sizeof text, "%s %s",
                   Text(trigger == 1 ? "ITEM_SPELL_TRIGGER_ONEQUIP" : "ITEM_SPELL_TRIGGER_ONPROC"), description);
        AddLine(text, s_greenColor, 1);
      } else {
        AddLine(description, s_greenColor, 1);
      }
    }
    if (record->m_spellCharges[i]) {
      // The record decides whether there is a charges line, while the object, when in view,
      // supplies the number left. Counts may be negative, so -5 is shown as 5, and the same count
      // also picks the plural form of the text.
      int32_t charges = item ? (int32_t)ItemWord(item, ITEM_FIELD_SPELL_CHARGES + i) : record->m_spellCharges[i];
      int     count   = ItemLinesAbs(charges);
      Format(text, sizeof text, Text("ITEM_SPELL_CHARGES", count), "d", count);
      AddLine(text, s_whiteColor, 0);
    }
  }

  // 14. Cooldown.
  if (extra && extra->cooldownLeftMs) {
    uint32_t left = extra->cooldownLeftMs;
    if (left > MS_PER_MINUTE - 1)
      Format(text, sizeof text, Text("ITEM_COOLDOWN_TIME"), "d", Minutes(left));
    else
      Format(text, sizeof text, Text("ITEM_COOLDOWN_TIME_SEC"), "d", Seconds(left));
    AddLine(text, s_whiteColor, 0);
    timed = 1;
  }

  // 15. Description, creator, readable, openable.
  if (!nameOnly) {
    const char* description = record->GetDescription();
    if (description && description[0]) {
      YStrPrintf(text, sizeof text, "\"%s\"", description);
      AddLine(text, s_defaultColor, 1);
    }
    // The object's creator field is used when there is an object, even if it is 0; the extra
    // record is asked only without one.
    uint64_t creator = item ? ItemGUIDField(item, ITEM_FIELD_CREATOR) : extra ? extra->Creator() : 0;
    if (creator) {
      const NameCache* who = g_nameCache.GetRecord(creator, &creator, OnNameReply, nullptr);
      if (who) {
        Format(text, sizeof text, Text("ITEM_CREATED_BY"), "s", who->m_name);
        AddLine(text, s_whiteColor, 0);
      } else {
        s_pendingName = creator;
      }
    }
    if (item) {
      if (record->m_pageText)
        AddLine(Text("ITEM_READABLE"), s_greenColor, 0);
      // There are two separate ways to be openable: the record's flag with no lock or one already
      // unlocked, or the record's apply flag together with the object's own openable flag. The
      // lock matters only to the first.
      bool openable = ((record->m_flags & ITEM_FLAG_OPENABLE) && (!lock || (itemFlags & ITEMF_UNLOCKED))) ||
                      ((record->m_flags & ITEM_FLAG_APPLY) && (itemFlags & ITEMF_OPENABLE));
      if (openable)
        AddLine(Text("ITEM_OPENABLE"), s_greenColor, 0);
    }
  }

  // 16. Price, while a merchant is open.
  if (itemGUID && CGMerchantFrame::IsOpen()) {
    // A price of 0 becomes a text line. Any other price leaves as an event carrying the tooltip's
    // name and the amount, so the script side shows the money.
    if (!record->m_sellPrice)
      AddLine(Text("ITEM_UNSELLABLE"), s_whiteColor, 0);
    else
      FrameScript_SignalEventArgs(EVENT_TOOLTIP_ADD_MONEY, "%s%d", Safe(GetName()), SellPrice(record, item));
  }

  // 17.
  ShowBuilt();
  return timed;
}
