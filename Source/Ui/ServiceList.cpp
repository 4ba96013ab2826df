/*
 * Carries the state-changing and text-building half of the shared list-window code: mask and
 * position arithmetic, skill lookup, formatted interface texts and the stat lines of an item. What
 * it asks of the player goes through one table of function pointers, which starts out filled with
 * defaults, so the calls here do not test for null. The item code reads the record and the client
 * tables, builds each text in a local buffer and leaves it as a string on the Lua stack, counting
 * as it goes. The player's own checks come last, because they are dropped when there is no player.
 */
#include "Ui/ServiceList.h"

#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "Object/ItemStats.h"
#include "Ui/HookTable.h"
#include "Ui/ItemLines.h"
#include "Ui/ScriptArgs.h"
#include "YStr.h"

#include <climits>
#include <cstdarg>
#include <set>
#include <string>

namespace {

// ---- hooks -----------------------------------------------------------------------------------
int Empty(char* out, size_t size) {
  // With size 0 there is no byte to terminate, so out is left untouched.
  if (size)
    out[0] = '\0';
  return 1;
}

// The entries are matched to the members of LISTWINDOWHOOKS by position alone. A member added or
// moved there must be added or moved here too; neighbours of the same type, such as the two power
// costs, would otherwise swap without a compile error.
const LISTWINDOWHOOKS s_defaults = {
    [] { return (uint64_t)0; },
    [](uint64_t) { return 0u; },
    [](uint32_t* race, uint32_t* classId) { *race = *classId = 0; },
    [](int) { return (uint64_t)0; },
    []() -> const uint16_t* { return nullptr; },
    [](uint32_t) { return 0u; },
    [](uint32_t) { return 0; },
    [](uint64_t, int32_t) { return false; },
    [](uint64_t, int32_t) { return false; },
    [](uint64_t, int32_t) { return 0; },
    [](uint32_t, uint32_t, int32_t) -> const SkillLineAbilityRec* { return nullptr; },
    [](const SpellRec*, uint32_t, int32_t* minPoints, int32_t* maxPoints, uint32_t, int32_t) {
      *minPoints = *maxPoints = 0;
    },
    [](int32_t, int32_t) { return 0u; },
    [](int32_t, int32_t) { return 0; },
    [](int32_t, int32_t) { return 0; },
    [](uint64_t) {},
    [](uint64_t, int32_t) {},
    [](uint32_t) { return ""; },
    [](char* out, size_t size, const SpellRec*, uint32_t, uint32_t, int32_t, int) { return Empty(out, size); },
    [](char* out, size_t size, const SpellRec*, uint32_t, uint32_t, int32_t, int) { return Empty(out, size); },
    [](char* out, size_t size, const SpellItemEnchantmentRec*, uint32_t, int) { return Empty(out, size); },
    [](char* out, size_t size, const SpellRec*, uint32_t) { return Empty(out, size); },
};

LISTWINDOWHOOKS s_hooks = s_defaults;

// ---- item stat lines -------------------------------------------------------------------------
constexpr int32_t  INVTYPE_BAG          = 18;
constexpr int32_t  ITEMCLASS_QUEST      = 1;
constexpr int32_t  ITEMCLASS_WEAPON     = 2;
constexpr int32_t  ITEMCLASS_PROJECTILE = 6;
constexpr uint32_t RESIST_SCHOOLS       = 5;
constexpr int32_t  CHRRACE_NOT_PLAYABLE = 0x1;

const char* Safe(const char* text) { return text ? text : ""; }
// Bit n - 1 of the mask for ids 1..32; other ids have none.
bool        MaskHasId(uint32_t mask, int32_t id) { return id >= 1 && id <= 32 && (mask >> (id - 1) & 1); }
// Bit n of the mask for 0..31.
bool        MaskHasBit(uint32_t mask, int32_t bit) { return bit >= 0 && bit <= 31 && (mask >> bit & 1); }

// One line, wrapped in red or in nothing; an empty text pushes nothing.
void PushLine(lua_State* L, int* count, const char* text, bool red) {
  // Nothing is counted when the Lua stack cannot grow, so the count still equals the strings
  // really pushed.
  if (!text || !text[0] || !lua_checkstack(L, 1))
    return;
  // The largest buffer formatted here for a line is 256 bytes, and the red wrapping adds 10
  // characters before it and 2 after.
  char line[600];
  YStrPrintf(line, sizeof line, "%s%s%s", red ? "|cffff2020" : "", text, red ? "|r" : "");
  lua_pushstring(L, line);
  // Lua copies the string on the push, which lets the callers reuse one text buffer for line after
  // line.
  ++*count;
}

// School 2 looks up SPELL_SCHOOL2_CAP. The buffer is returned so that the call can stand directly
// among the arguments of a format.
const char* SchoolCap(int32_t school, char* buffer, size_t size) {
  char key[32];
  YStrPrintf(key, sizeof key, "SPELL_SCHOOL%d_CAP", school);
  YStrCopy(buffer, ServiceListText(key), size);
  return buffer;
}

bool Playable(const ChrRacesRec* race) { return race && !(race->m_Flags & CHRRACE_NOT_PLAYABLE); }

// Picks between two layouts. When either mask has more than one bit, races and classes get a line
// each, and a mask that shuts nobody out gets none. Otherwise a single line joins the one race and
// the one class. With races 0xFFFFFFFF and classes 0x1 the first layout applies, and normally only
// the class line appears; with 0x1 and 0x8 both names share a line.
void RaceAndClassLines(lua_State* L, int* count, const ItemStats_C* item) {
  uint32_t races = item->m_allowedRaces, classes = item->m_allowedClasses;
  uint32_t myRace = 0, myClass = 0;
  s_hooks.PlayerRaceClass(&myRace, &myClass);
  char text[128];
  if (__builtin_popcount(races) > 1 || __builtin_popcount(classes) > 1) {
    // A mask is unrestricted when it covers every row of the table, not when it has one particular
    // value: bits without a row do not matter, and races flagged as not playable are passed over.
    bool allRaces = true, allClasses = true;
    for (int32_t i = 0; i < g_chrRacesDB.GetNumRecords(); ++i) {
      const ChrRacesRec* race = g_chrRacesDB.GetRecordByIndex(i);
      if (Playable(race) && !MaskHasId(races, race->m_ID))
        allRaces = false;
    }
    for (int32_t i = 0; i < g_chrClassesDB.GetNumRecords(); ++i) {
      const ChrClassesRec* cls = g_chrClassesDB.GetRecordByIndex(i);
      if (cls && !MaskHasId(classes, cls->m_ID))
        allClasses = false;
    }
    char list[512];
    if (!allRaces) {
      list[0]      = '\0';
      bool listed  = false;
      for (int32_t i = 0; i < g_chrRacesDB.GetNumRecords(); ++i) {
        const ChrRacesRec* race = g_chrRacesDB.GetRecordByIndex(i);
        if (!Playable(race) || !MaskHasId(races, race->m_ID))
          continue;
        if (list[0])
          YStrAppend(list, ", ", sizeof list);
        YStrAppend(list, Safe(race->m_Name.Get()), sizeof list);
        // A player race of 0, the default hook's answer, matches no row, since MaskHasId refuses
        // id 0; the line then turns red.
        listed = listed || (uint32_t)race->m_ID == myRace;
      }
      // A mask that names no row of the table leaves the list empty, and no line is shown.
      if (list[0]) {
        ServiceListFormat(text, sizeof text, ServiceListText("ITEM_RACES_ALLOWED"), "s", list);
        PushLine(L, count, text, !listed);
      }
    }
    if (!allClasses) {
      list[0]     = '\0';
      bool listed = false;
      for (int32_t i = 0; i < g_chrClassesDB.GetNumRecords(); ++i) {
        const ChrClassesRec* cls = g_chrClassesDB.GetRecordByIndex(i);
        if (!cls || !MaskHasId(classes, cls->m_ID))
          continue;
        if (list[0])
          YStrAppend(list, ", ", sizeof list);
        YStrAppend(list, Safe(cls->m_Name.Get()), sizeof list);
        listed = listed || (uint32_t)cls->m_ID == myClass;
      }
      if (list[0]) {
        ServiceListFormat(text, sizeof text, ServiceListText("ITEM_CLASSES_ALLOWED"), "s", list);
        PushLine(L, count, text, !listed);
      }
    }
    return;
  }
  // Each mask has at most one bit from here on, so both loops stop at their first match. Two empty
  // masks leave the text empty and push nothing.
  char both[256];
  both[0]  = '\0';
  bool red = false;
  for (int32_t i = 0; i < g_chrRacesDB.GetNumRecords(); ++i) {
    const ChrRacesRec* race = g_chrRacesDB.GetRecordByIndex(i);
    if (Playable(race) && MaskHasId(races, race->m_ID)) {
      YStrPrintf(both, sizeof both, "%s ", Safe(race->m_Name.Get()));
      red = (uint32_t)race->m_ID != myRace;
      break;
    }
  }
  for (int32_t i = 0; i < g_chrClassesDB.GetNumRecords(); ++i) {
    const ChrClassesRec* cls = g_chrClassesDB.GetRecordByIndex(i);
    if (cls && MaskHasId(classes, cls->m_ID)) {
      YStrAppend(both, Safe(cls->m_Name.Get()), sizeof both);
      // The earlier value is kept: a matching class must not clear the red of a race that does not
      // match.
      red = red || (uint32_t)cls->m_ID != myClass;
      break;
    }
  }
  if (both[0]) {
    ServiceListFormat(text, sizeof text, ServiceListText("RACE_CLASS_ONLY"), "s", both);
    PushLine(L, count, text, red);
  }
}

}  // namespace

// ---- hooks -----------------------------------------------------------------------------------
void ListWindowSetHooks(const LISTWINDOWHOOKS* hooks) {
  // Starting again from the defaults means that a member left null in the new table gets its
  // default, not the hook of an earlier install.
  s_hooks = s_defaults;
  if (hooks)
    HookTableMerge(&s_hooks, *hooks);
}

const LISTWINDOWHOOKS& ListWindowHooks() { return s_hooks; }

// ---- masks and positions ---------------------------------------------------------------------
uint32_t ServiceListFilter(uint32_t mask, uint32_t bit, int32_t on, int32_t exclusive) {
  // Switching off is tested first, so exclusive has no effect then. For mask 0101 and bit 0010:
  // off gives 0101, exclusive gives 0010 with the other bits dropped, and plain on gives 0111.
  if (!on)
    return mask & ~bit;
  if (exclusive)
    return bit;
  return mask | bit;
}

int32_t ServiceListPosition(lua_State* L, int index) {
  int32_t position = ScriptArgInt(L, index);
  // INT32_MIN minus 1 would overflow a signed integer; kept as it is, it is still negative and
  // names no row.
  return position == INT32_MIN ? INT32_MIN : position - 1;
}

uint32_t ServiceListExpansion(uint32_t mask, int32_t position, int32_t header, bool expand, const char* bad) {
  // Tested before the header, so expanding or collapsing everything raises no error whatever
  // header holds.
  if (position < 0)
    return expand ? SERVICELIST_ALL : 0;
  // The check comes before the cast to unsigned, where -1 would select bit 31. The message goes
  // through "%s" so that a percent sign in it is not read as a format.
  if (header < 0)
    FrameScript_Error("%s", bad);
  // Positions 32 apart share a bit: headers 1 and 33 expand and collapse together.
  uint32_t bit = ServiceListBit((uint32_t)header);
  return expand ? mask | bit : mask & ~bit;
}

// ---- sorting ---------------------------------------------------------------------------------
int ServiceListCompareNames(const char* a, const char* b) {
  if (a && b)
    return YStrCmpI(a, b, YSTR_NOBOUND);
  // At least one name is missing here. Two missing names compare equal, which keeps the order
  // consistent for a sort and leaves the decision to the caller's next key.
  return a ? -1 : b ? 1 : 0;
}

// ---- the player's skill entries --------------------------------------------------------------
bool ServiceListFindSkill(int32_t skillLine, PLAYERSKILLENTRY* entry) {
  *entry                = PLAYERSKILLENTRY{};
  const uint16_t* words = s_hooks.PlayerSkillInfo();
  if (!words || skillLine <= 0 || skillLine > 0xFFFF)
    return false;
  for (uint32_t i = 0; i < SERVICELIST_SKILL_ENTRIES; ++i) {
    // Entries lie six words apart, so entry 2 starts at word 12.
    const uint16_t* w = words + i * 6;
    if (w[0] == (uint16_t)skillLine) {
      *entry = PLAYERSKILLENTRY{w[0], w[1], w[2], w[3], w[4], w[5]};
      return true;
    }
  }
  return false;
}

// ---- texts -----------------------------------------------------------------------------------
const char* ServiceListText(const char* key) { return Safe(FrameScript_GetText(key, -1, 0)); }

void ServiceListFormatV(const char* owner, char* buffer, size_t size, const char* format, const char* kinds,
                        va_list args) {
  if (YStrVPrintfChecked(buffer, size, format, kinds, args))
    return;
  // Lives as long as the program and has no lock, which relies on the main-thread rule.
  static std::set<std::string> s_warned;
  // The insertion succeeds only the first time a pair of owner and format is seen, so a text that
  // is redrawn over and over warns once.
  if (s_warned.insert(std::string(owner) + '\n' + format).second)
    ConsolePrint("%s: the text \"%s\" does not take its arguments; shown as it stands", owner, format);
}

// Each letter of kinds describes one of the variable arguments, in order: "cds" goes with a
// character, an integer and a string. Letters and arguments must be changed together.
void ServiceListFormat(char* buffer, size_t size, const char* format, const char* kinds, ...) {
  va_list args;
  va_start(args, kinds);
  ServiceListFormatV("List windows", buffer, size, format, kinds, args);
  va_end(args);
}

// ---- item stat lines -------------------------------------------------------------------------
const ItemSubClassRec* ItemLinesFindSubClass(int32_t itemClass, int32_t subClass) {
  // Rows are matched on class and subclass together, so the table is walked; the first match wins.
  for (int32_t i = 0; i < g_itemSubClassDB.GetNumRecords(); ++i) {
    const ItemSubClassRec* row = g_itemSubClassDB.GetRecordByIndex(i);
    if (row && row->m_classID == itemClass && row->m_subClassID == subClass)
      return row;
  }
  return nullptr;
}

// The push order is the display order, with the first line lowest on the Lua stack. A section
// whose text is missing adds nothing, because PushLine ignores empty strings.
int ServiceListPushItemStats(lua_State* L, const ItemStats_C* item) {
  if (!item)
    return 0;
  int  count = 0;
  char text[128], key[64], name[128];

  // Quality, binding, unique, quest.
  if (item->m_inventoryType) {
    YStrPrintf(key, sizeof key, "ITEM_QUALITY%d_DESC", item->m_quality);
    PushLine(L, &count, ServiceListText(key), false);
  }
  static const char* const s_bindKeys[] = {nullptr, "ITEM_BIND_ON_PICKUP", "ITEM_BIND_ON_EQUIP", "ITEM_BIND_ON_USE",
                                           "ITEM_BIND_QUEST", "ITEM_BIND_QUEST"};
  // The range check keeps out the null key at index 0 and values past the table's end.
  if (item->m_bonding >= 1 && item->m_bonding <= 5)
    PushLine(L, &count, ServiceListText(s_bindKeys[item->m_bonding]), false);
  if (item->m_uniqueCount > 0 && item->m_class != ITEMCLASS_QUEST) {
    if (item->m_uniqueCount == 1) {
      PushLine(L, &count, ServiceListText("ITEM_UNIQUE"), false);
    } else {
      ServiceListFormat(text, sizeof text, ServiceListText("ITEM_UNIQUE_MULTIPLE"), "d", item->m_uniqueCount);
      PushLine(L, &count, text, false);
    }
  }
  if (item->m_startQuest)
    PushLine(L, &count, ServiceListText("ITEM_STARTS_QUEST"), false);

  // Slot and kind.
  const ItemSubClassRec* sub     = ItemLinesFindSubClass(item->m_class, item->m_subClass);
  const char*            subName = sub ? Safe(sub->m_displayName.Get()) : "";
  if (item->m_inventoryType != INVTYPE_BAG) {
    bool     slotUsable = true, subclassUsable = true;
    // A mask of 0 skips the proficiency test, so nothing turns red; the default hook answers 0.
    uint32_t mask       = s_hooks.ItemProficiency((uint32_t)item->m_class);
    if (mask && !MaskHasBit(mask, item->m_subClass)) {
      // A weapon may name a second subclass to test. For subclass 7 and mask 0x1: alternative -1
      // reddens only the kind, alternative 0 reddens only the slot, since bit 0 is set, and
      // alternative 4 reddens both.
      int32_t alt = sub ? sub->m_proficiencySubClass : -1;
      if (item->m_class != ITEMCLASS_WEAPON || alt == -1) {
        subclassUsable = false;
      } else {
        slotUsable = false;
        if (!MaskHasBit(mask, alt))
          subclassUsable = false;
      }
    }
    if (item->m_class != ITEMCLASS_PROJECTILE) {
      if (item->m_inventoryType > 0 && (uint32_t)item->m_inventoryType < ITEMLINES_INVTYPES)
        PushLine(L, &count, ServiceListText(ITEMLINES_INVTYPE_KEYS[item->m_inventoryType]), !slotUsable);
    } else if (g_itemClassDB.GetNumRecords() > 5) {
      // Projectiles show the name of their class where other items show their slot.
      const ItemClassRec* cls = g_itemClassDB.GetRecord(ITEMCLASS_PROJECTILE);
      if (cls)
        PushLine(L, &count, cls->m_ClassName.Get(), !slotUsable);
    }
    PushLine(L, &count, subName, !subclassUsable);
  } else if (sub && subName[0]) {
    // A bag merges its slot count and kind into one line, and has none when the kind has no name.
    ServiceListFormat(text, sizeof text, ServiceListText("CONTAINER_SLOTS"), "ds", item->m_containerSlots, subName);
    PushLine(L, &count, text, false);
  }

  // Damage and speed.
  int32_t minDamage = item->m_damageMin[0], maxDamage = item->m_damageMax[0];
  if (minDamage || maxDamage) {
    char prefix[64];
    prefix[0] = '\0';
    // School 0 adds no word; any other puts its name and a space before the damage text.
    if (item->m_damageSchool[0]) {
      SchoolCap(item->m_damageSchool[0], name, sizeof name);
      YStrPrintf(prefix, sizeof prefix, "%s ", name);
    }
    YStrPrintf(text, sizeof text, "%d - %d %s%s", minDamage, maxDamage, prefix, ServiceListText("DAMAGE"));
    PushLine(L, &count, text, false);
    if (item->m_class == ITEMCLASS_WEAPON) {
      // Integer division drops the remainder: a delay of 2650 shows as 26.
      YStrPrintf(text, sizeof text, "%s %d", ServiceListText("SPEED"), item->m_delay / 100);
      PushLine(L, &count, text, false);
    }
  }

  // Armour and resistances.
  if (item->m_armor > 0) {
    YStrPrintf(text, sizeof text, "%d %s", item->m_armor, ServiceListText("ARMOR"));
    PushLine(L, &count, text, false);
  }
  const int32_t* res      = item->m_resistances;
  bool           allEqual = true;
  for (uint32_t i = 1; i < RESIST_SCHOOLS; ++i)
    allEqual = allEqual && res[i] == res[0];
  // Five equal values share one line, and five zeros give none. With 10, 0, 0, 0, 0 they are not
  // equal, so the loop shows a single line for the first.
  if (allEqual) {
    if (res[0]) {
      ServiceListFormat(text, sizeof text, ServiceListText("ITEM_RESIST_ALL"), "cd", ItemLinesSign(res[0]), ItemLinesAbs(res[0]));
      PushLine(L, &count, text, false);
    }
  } else {
    for (uint32_t i = 0; i < RESIST_SCHOOLS; ++i) {
      if (!res[i])
        continue;
      // Index 0 holds school 1, hence the plus 1.
      ServiceListFormat(text, sizeof text, ServiceListText("ITEM_RESIST_SINGLE"), "cds", ItemLinesSign(res[i]),
                        ItemLinesAbs(res[i]), SchoolCap((int32_t)i + 1, name, 32));
      PushLine(L, &count, text, false);
    }
  }

  // Stats.
  for (uint32_t i = 0; i < ITEMSTATS_STATS; ++i) {
    int32_t type = item->m_statType[i], value = item->m_statAmount[i];
    // The range tests must precede the table lookup; a type without a key is skipped.
    if (!value || type < 0 || type >= ITEMLINES_STATS || !ITEMLINES_STAT_KEYS[type])
      continue;
    ServiceListFormat(text, sizeof text, ServiceListText(ITEMLINES_STAT_KEYS[type]), "cd", ItemLinesSign(value), ItemLinesAbs(value));
    PushLine(L, &count, text, false);
  }

  // Spells with their charges.
  for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i) {
    const SpellRec* spell = item->m_spellId[i] > 0 ? g_spellDB.GetRecord(item->m_spellId[i]) : nullptr;
    if (!spell)
      continue;
    char line[256];
    ServiceListFormat(line, sizeof line, ServiceListText("ITEM_SPELL_EFFECT"), "s", Safe(spell->m_Name.Get()));
    int32_t charges = item->m_spellCharges[i];
    if (charges) {
      char suffix[64];
      // Only -1 takes the singular text; other non-zero counts are shown by size, without their
      // sign.
      if (charges == -1)
        YStrCopy(suffix, ServiceListText("ITEM_SPELL_CHARGE_SINGLE"), sizeof suffix);
      else
        ServiceListFormat(suffix, sizeof suffix, ServiceListText("ITEM_SPELL_CHARGES"), "d", ItemLinesAbs(charges));
      YStrAppend(line, suffix, sizeof line);
    }
    PushLine(L, &count, line, false);
  }

  // The lines pushed so far remain and are counted; race, class, level and skill need a player to
  // compare with.
  uint64_t player = s_hooks.Player();
  if (!player)
    return count;
  RaceAndClassLines(L, &count, item);

  // Level and skill.
  if (item->m_requiredLevel >= 1) {
    ServiceListFormat(text, sizeof text, ServiceListText("ITEM_LEVEL"), "d", item->m_itemLevel);
    PushLine(L, &count, text, false);
    // A required level of 1 shows the item level alone. At 20, a level 18 player also gets the
    // requirement, in red.
    if (item->m_requiredLevel >= 2) {
      ServiceListFormat(text, sizeof text, ServiceListText("ITEM_MIN_LEVEL"), "d", item->m_requiredLevel);
      PushLine(L, &count, text, s_hooks.UnitLevel(player) < (uint32_t)item->m_requiredLevel);
    }
  }
  if (item->m_requiredSkill >= 1) {
    const SkillLineRec* skill     = g_skillLineDB.GetRecord(item->m_requiredSkill);
    // A skill without a record still shows its requirement, under the text for unknown.
    const char*         skillName = skill ? Safe(skill->m_Name.Get()) : ServiceListText("UNKNOWN");
    if (item->m_requiredSkillRank)
      ServiceListFormat(text, sizeof text, ServiceListText("ITEM_MIN_SKILL"), "sd", skillName,
                        item->m_requiredSkillRank);
    else
      ServiceListFormat(text, sizeof text, ServiceListText("ITEM_REQ_SKILL"), "s", skillName);
    // Red only below the rank: for rank 150 a value of 149 is red and 150 is not.
    PushLine(L, &count, text, s_hooks.SkillValue((uint32_t)item->m_requiredSkill) < item->m_requiredSkillRank);
  }
  return count;
}
