// The character window: the player's equipment, bag and bank slots, dragging items between them,
// the skill sheet with its headers, and the 18 paper-doll script functions.
#include "Ui/CGPaperDollInfoFrame.h"

#include "DB/DBClient/DBCaches.h"
#include "Frame/CSimpleTexture.h"
#include "FrameScript/FrameScript.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Object/ObjectClient/CGBag.h"
#include "Services/SysMessage.h"
#include "Ui/CGCursor.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/ItemLines.h"
#include "Ui/ScriptArgs.h"
#include "Ui/WorldFrame/CharacterWindowsInt.h"

#include <algorithm>
#include <cstring>

using namespace charwin;

namespace {

enum : uint32_t {
  PAPERDOLLEVENT_UNIT_NAME_UPDATE         = 180,
  PAPERDOLLEVENT_UNIT_PORTRAIT_UPDATE     = 181,
  PAPERDOLLEVENT_UNIT_INVENTORY_CHANGED   = 183,
  PAPERDOLLEVENT_CHARACTER_POINTS_CHANGED = 247,
  PAPERDOLLEVENT_SKILL_LINES_CHANGED      = 248,
  PAPERDOLLEVENT_PLAYER_GUILD_UPDATE      = 324,
  PAPERDOLLEVENT_PLAYERBANKSLOTS_CHANGED  = 326,
};

// Slot numbers here count from 0 and the bounds are inclusive: 0 to 18 equipment, 19 to 22 bags,
// 23 to 38 backpack, 39 to 68 bank with its bags. Scripts pass numbers one higher.
constexpr uint32_t LAST_EQUIP_SLOT     = 18;
constexpr uint32_t BAG_SLOT_FIRST      = 19;
constexpr uint32_t BAG_SLOT_LAST       = 22;
constexpr uint32_t BACKPACK_FIRST_SLOT = 23;
constexpr uint32_t BACKPACK_LAST_SLOT  = 38;
constexpr uint32_t BANK_FIRST_SLOT     = 39;
constexpr uint32_t BANK_BAG_LAST_SLOT  = 68;
constexpr uint32_t PF_CHARACTER_POINTS1 = 439;   // with PLAYER_CHARACTER_POINTS2 after it
constexpr uint32_t ITEM_CLASS_ARMOR    = 4;
constexpr uint32_t ITEM_CLASSES        = 16;
constexpr uint32_t PROFICIENCY_KIND    = 1;
constexpr uint32_t SECONDARY_CATEGORY  = 3;

// The skill sheet as one flat array. Entry 0 stays empty, class lines start at 1, and the other
// blocks follow in the order of s_headers, which holds the index where each begins. BuildSkills
// writes both together, and readers need them to match.
PAPERDOLLSKILL s_skills[PAPERDOLL_SKILL_ENTRIES];
uint32_t       s_headers[5];   // H0 proficiency, H1 specialisation, H2 racial, H3 secondary, H4 end
// The player whose fields are being watched, 0 for none. OnLeaveWorld needs the same GUID to
// remove the handler.
uint64_t       s_watchedPlayer;

uint32_t PlayerBase() { return (uint32_t)CGPlayer_C::GetFieldBase(ID_PLAYER); }

int OnCharacterPointsChanged(uint32_t, uint32_t, uint64_t, const void*, uintptr_t) {
  Signal(PAPERDOLLEVENT_CHARACTER_POINTS_CHANGED);
  return 1;
}

void SignalPlayer(uint32_t event) { CGScriptEvents::SignalEvent(event, "player"); }

// Slot arguments 1..23 and 40..69: inventory slots 0..22 and 39..68.
uint32_t SlotArg(lua_State* L, int index, const char* function) {
  // A missing or non-numeric argument becomes 0, which is outside both ranges and ends in the
  // error.
  int32_t slot = lua_isnumber(L, index) ? ScriptArgInt(L, index) : 0;
  // Backpack slots, 24 to 39 in script numbers, are refused. Argument 1 gives slot 0, and 40 gives
  // 39.
  if ((slot >= 1 && slot <= (int32_t)BAG_SLOT_LAST + 1) || (slot >= (int32_t)BANK_FIRST_SLOT + 1 && slot <= (int32_t)BANK_BAG_LAST_SLOT + 1))
    return (uint32_t)slot - 1;
  FrameScript_Error("Invalid inventory slot in %s", function);
  return 0;
}

// A non-string argument is a usage error, but a unit that does not exist or is not a player gives
// null, so callers can treat it like an empty slot.
CGPlayer_C* UnitPlayer(lua_State* L, int index, const char* usage) {
  if (lua_type(L, index) != LUA_TSTRING)
    FrameScript_Error("%s", usage);
  CGObject_C* object = CGScriptEvents::GetUnitObject(lua_tostring(L, index));
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

// The unit's item in the slot of a "(unit, slot)" function.
CGItem_C* UnitSlotItem(lua_State* L, const char* usage, const char* function) {
  if (!lua_isnumber(L, 2))
    FrameScript_Error("%s", usage);
  CGPlayer_C* player = UnitPlayer(L, 1, usage);
  // The slot is checked before the player is tested, so a bad slot raises its error even when the
  // unit is absent.
  uint32_t    slot   = SlotArg(L, 2, function);
  return player ? player->SlotItem(slot) : nullptr;
}

// The player's GUID is also the container of bag, backpack and bank slots, so the slot number is
// needed to tell equipment apart.
bool FromEquipment(uint64_t container, uint32_t slot, uint64_t self) { return container == self && slot <= LAST_EQUIP_SLOT; }

// ---- the skill sheet -----------------------------------------------------------------------------
struct SKILLROW {
  const SkillLineRec* record;
  uint32_t            id;
};

// By category; then lines at most the level before those above it; then field 5 (at most the
// level) or field 7 (above it); then the first four characters of the names, case kept.
bool SkillBefore(const SKILLROW& a, const SKILLROW& b, int32_t level) {
  if (a.record->m_Column6 != b.record->m_Column6)
    return a.record->m_Column6 < b.record->m_Column6;
  // At level 20 a line with column 7 of 15 comes before one with 25. Two low lines are then
  // ordered by column 5, two high ones by column 7.
  bool aLow = a.record->m_Column7 <= level, bLow = b.record->m_Column7 <= level;
  if (aLow != bLow)
    return aLow;
  int32_t ka = aLow ? a.record->m_Column5 : a.record->m_Column7;
  int32_t kb = aLow ? b.record->m_Column5 : b.record->m_Column7;
  if (ka != kb)
    return ka < kb;
  const char* na = a.record->m_Name.Get() ? a.record->m_Name.Get() : "";
  const char* nb = b.record->m_Name.Get() ? b.record->m_Name.Get() : "";
  // Names that agree in their first four characters count as equal, and the stable sort in
  // BuildSkills leaves them in the order of the player's fields.
  return strncmp(na, nb, 4) < 0;
}

// The range is tested before shifting, since a shift by a negative count or by 32 and more is
// undefined. Such a bit reads as not set.
bool Bit(uint32_t mask, int32_t bit) { return bit >= 0 && bit < 32 && (mask >> bit & 1); }

const ItemSubClassRec* SubClass(int32_t itemClass, int32_t subClass) { return ItemLinesFindSubClass(itemClass, subClass); }

// Takes the first row for this race and class. Null means that there is no such row or that its
// proficiency record is missing, and the sheet then lists just what the player already has.
const ChrProficiencyRec* FutureProficiencies(uint32_t race, uint32_t cls) {
  for (int32_t i = 0; i < g_charBaseInfoDB.GetNumRecords(); ++i) {
    const CharBaseInfoRec* row = g_charBaseInfoDB.GetRecordByIndex(i);
    if (row && row->m_RaceID == race && row->m_ClassID == cls)
      return g_chrProficiencyDB.GetRecord(row->m_ProficiencyID);
  }
  return nullptr;
}

// Adds a proficiency entry; false once the block is full (the rest are dropped with one line).
bool AddProficiency(uint32_t* at, uint32_t* count, const char* name, uint32_t value) {
  // Two limits apply: the number of proficiencies and the end of the whole array. The caller's
  // index and count move on only when an entry was written.
  if (*count >= PAPERDOLL_MAX_PROFS || *at >= PAPERDOLL_SKILL_ENTRIES) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "Skill sheet: proficiencies past %u dropped", PAPERDOLL_MAX_PROFS);
    return false;
  }
  PAPERDOLLSKILL& e = s_skills[(*at)++];
  e.kind            = PROFICIENCY_KIND;
  e.value           = value;
  YStrCopy(e.name, name ? name : "", sizeof e.name);
  ++*count;
  return true;
}

// Writes the proficiencies the player has, then those that come at a higher level, and returns the
// next free index. One count runs through both parts, so they share the limit.
uint32_t AddProficiencies(CGPlayer_C* player, uint32_t at) {
  uint32_t count = 0;
  for (int32_t i = 0; i < g_itemSubClassDB.GetNumRecords(); ++i) {
    const ItemSubClassRec* row  = g_itemSubClassDB.GetRecordByIndex(i);
    const char*            name = row ? row->m_displayName.Get() : nullptr;
    if (!row || row->m_classID < 0 || row->m_classID >= (int32_t)ITEM_CLASSES || !name || !*name)
      continue;
    uint32_t mask = CGPlayer_C::GetItemProficiency((uint32_t)row->m_classID);
    if (!Bit(mask, row->m_subClassID))
      continue;
    // An armor row that points to another subclass is left out when the player has that one too. A
    // row for subclass 3 that points to 4 is listed only while bit 4 is not set.
    if (row->m_classID == (int32_t)ITEM_CLASS_ARMOR && row->m_proficiencySubClass != row->m_subClassID &&
        Bit(mask, row->m_proficiencySubClass))
      continue;
    // A value of 0 marks a proficiency the player has. The later ones below carry the level they
    // need.
    if (!AddProficiency(&at, &count, name, 0))
      return at;
  }
  uint32_t                 bytes0 = player->UnitWord(UF_BYTES_0);
  // The race is the low byte and the class the next one: 0x0401 gives race 1 and class 4.
  const ChrProficiencyRec* future = FutureProficiencies(bytes0 & 0xFF, bytes0 >> 8 & 0xFF);
  if (!future)
    return at;
  int32_t level = (int32_t)player->UnitWord(UF_LEVEL);
  int     order[16];
  for (int i = 0; i < 16; ++i)
    order[i] = i;
  // Sorting the indices leaves the shared record untouched. Columns with the same level keep their
  // order in the record.
  std::stable_sort(order, order + 16, [&](int a, int b) { return future->m_MinLevel[a] < future->m_MinLevel[b]; });
  for (int i : order) {
    if (future->m_AcquireMethod[i] != 1 || future->m_MinLevel[i] <= level)
      continue;
    int32_t  itemClass = future->m_ItemClass[i];
    uint32_t have      = itemClass >= 0 && itemClass < (int32_t)ITEM_CLASSES ? CGPlayer_C::GetItemProficiency((uint32_t)itemClass) : 0;
    // One column can cover several subclasses. A mask of 5 stands for bits 0 and 2, and those
    // already in the player's mask are skipped.
    for (int32_t bit = 0; bit < 32; ++bit) {
      if (!Bit((uint32_t)future->m_ItemSubClassMask[i], bit) || Bit(have, bit))
        continue;
      const ItemSubClassRec* row  = SubClass(itemClass, bit);
      const char*            name = row ? row->m_verboseName.Get() : nullptr;
      if (!name || !*name)
        continue;
      if (!AddProficiency(&at, &count, name, (uint32_t)future->m_MinLevel[i]))
        return at;
    }
  }
  return at;
}

// Rebuilds the whole sheet from the player's skill fields. Without a player it returns before
// clearing, so the last sheet stays readable.
void BuildSkills() {
  CGPlayer_C* player = Player();
  if (!player)
    return;
  memset(s_skills, 0, sizeof s_skills);
  SKILLROW rows[PLAYER_SKILL_ENTRIES];
  uint32_t count = 0, classLines = 0;
  for (uint32_t i = 0; i < PLAYER_SKILL_ENTRIES; ++i) {
    // A skill takes three words. The low half of the first is the line's id, and the low half of
    // the second must not be 0 for the line to be listed.
    uint32_t            id     = player->PlayerWord(PF_SKILL_INFO_1_1 + 3 * i) & 0xFFFF;
    uint32_t            value  = player->PlayerWord(PF_SKILL_INFO_1_1 + 3 * i + 1) & 0xFFFF;
    const SkillLineRec* record = id ? g_skillLineDB.GetRecord((int32_t)id) : nullptr;
    if (!record || !value || record->m_Column5 >= 4)
      continue;
    rows[count++] = {record, id};
    classLines += record->m_Column6 == 0;
  }
  int32_t level = (int32_t)player->UnitWord(UF_LEVEL);
  // The blocks below are filled in one walk over the rows with r, which works only because the
  // rows are sorted by category first.
  std::stable_sort(rows, rows + count, [level](const SKILLROW& a, const SKILLROW& b) { return SkillBefore(a, b, level); });

  // Entry 0 is left empty so that a script's index for class lines, which counts from 1, can be
  // used without an offset.
  uint32_t at = 1;
  uint32_t r  = 0;
  for (; r < count && rows[r].record->m_Column6 == 0 && at < PAPERDOLL_SKILL_ENTRIES; ++r)
    s_skills[at++] = {0, rows[r].id, 0, {}};
  // The proficiency header takes an entry of its own even when no proficiency follows.
  s_headers[0] = at++;
  at           = AddProficiencies(player, at);
  // Categories 1, 2 and 3 or 4 open H1, H2 and H3 with one header entry each.
  for (uint32_t h = 1; h <= 3; ++h) {
    // An empty category takes no entry, and its header equals the next one. With 2 class lines, 3
    // proficiencies, 1 line of category 1, none of 2 and 2 of category 3, H0 is 3, the
    // proficiencies are 4 to 6, H1 is 7, H2 and H3 are both 9, and H4 is 12.
    s_headers[h] = at;
    bool opened  = false;
    for (; r < count && at < PAPERDOLL_SKILL_ENTRIES; ++r) {
      int32_t category = rows[r].record->m_Column6;
      // The first two headers take exactly their own category, while the third takes category 3
      // and whatever lies above it. The break leaves r on the first row of the next block.
      if (h < SECONDARY_CATEGORY ? category != (int32_t)h : category < (int32_t)SECONDARY_CATEGORY)
        break;
      if (!opened) {
        s_headers[h] = at++;
        opened       = true;
        if (at >= PAPERDOLL_SKILL_ENTRIES)
          break;
      }
      s_skills[at++] = {0, rows[r].id, 0, {}};
    }
  }
  s_headers[4] = at;
}

// ---- dragging items --------------------------------------------------------------------------------
bool MayUseItems(CGPlayer_C* player) { return MayMoveItems(player); }

// The button name is compared without regard to case. The slot number is returned as the table
// holds it, and an unknown name is an error, not an empty result.
int Script_GetInventorySlotInfo(lua_State* L) {
  const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "";
  for (int32_t i = 0; i < g_paperDollItemFrameDB.GetNumRecords(); ++i) {
    const PaperDollItemFrameRec* row = g_paperDollItemFrameDB.GetRecordByIndex(i);
    if (row && row->m_ItemButtonName && !YStrCmpI(row->m_ItemButtonName, name, YSTR_NOBOUND)) {
      lua_pushnumber(L, row->m_SlotNumber);
      lua_pushstring(L, row->m_SlotIcon ? row->m_SlotIcon : "");
      return 2;
    }
  }
  FrameScript_Error("Invalid inventory slot in GetInventorySlotInfo");
  return 0;
}

int Script_GetInventoryItemTexture(lua_State* L) {
  CGItem_C* item = UnitSlotItem(L, "Usage: GetInventoryItemTexture(unit, slot)", "GetInventoryItemTexture");
  // No item means no return values, which a script sees as nil.
  if (!item)
    return 0;
  char icon[ICON_PATH_CHARS];
  IconPath(icon, sizeof icon, item->GetInventoryIcon());
  lua_pushstring(L, icon);
  return 1;
}

int Script_GetInventoryItemCount(lua_State* L) {
  CGItem_C* item = UnitSlotItem(L, "Usage: GetInventoryItemCount(unit, slot)", "GetInventoryItemCount");
  if (!item) {
    // An empty slot reports 1, not 0.
    lua_pushnumber(L, 1);
    return 1;
  }
  CGBag* bag = item->IsA(TYPE_CONTAINER) ? item->GetBag() : nullptr;
  // For a quiver the number describes what it holds, not the stack count of the bag itself.
  if (bag && item->GetClassID() == ITEM_CLASS_QUIVER)
    lua_pushnumber(L, bag->CountItems(-1, 0));
  else
    lua_pushnumber(L, StackCount(item));
  return 1;
}

int Script_GetInventoryItemQuality(lua_State* L) {
  CGItem_C* item = UnitSlotItem(L, "Usage: GetInventoryItemQuality(unit, slot)", "GetInventoryItemQuality");
  if (!item)
    return 0;
  lua_pushnumber(L, Quality(item));
  return 1;
}

// Returns three numbers in any case. The times go from milliseconds to seconds, 1500 to 1.5, and
// the third number tells whether the slot holds an item.
int Script_GetInventoryItemCooldown(lua_State* L) {
  CGItem_C* item     = UnitSlotItem(L, "Usage: GetInventoryItemCooldown(unit, slot)", "GetInventoryItemCooldown");
  int32_t   duration = 0, enable = 0;
  uint32_t  start    = 0;
  if (item)
    Spell_C_GetItemCooldown((int32_t)item->m_obj->entry, &duration, &start, &enable);
  lua_pushnumber(L, start / 1000.0);
  lua_pushnumber(L, duration / 1000.0);
  lua_pushnumber(L, item ? 1 : 0);
  return 3;
}

int Script_GetInventoryItemLink(lua_State* L) {
  return PushItemLink(L, UnitSlotItem(L, "Usage: GetInventoryItemLink(unit, slot)", "GetInventoryItemLink"));
}

int Script_PickupInventoryItem(lua_State* L) {
  CGPaperDollInfoFrame::PickupInventoryItem(SlotArg(L, 1, "PickupInventoryItem"));
  return 0;
}

int Script_UseInventoryItem(lua_State* L) {
  uint32_t    slot   = SlotArg(L, 1, "UseInventoryItem");
  CGPlayer_C* player = Player();
  if (!player || !CGGameUI::GetPlayerControl())
    return 0;
  // Whatever the cursor holds is put back before the item is used, and this happens for an empty
  // slot too.
  CGGameUI::ClearCursor();
  if (CGItem_C* item = player->SlotItem(slot))
    item->Use();
  return 0;
}

int Script_IsInventoryItemLocked(lua_State* L) {
  uint32_t    slot   = SlotArg(L, 1, "IsInventoryItemLocked");
  CGPlayer_C* player = Player();
  CGItem_C*   item   = player ? player->SlotItem(slot) : nullptr;
  ScriptPushBool(L, item && IsLocked(item));
  return 1;
}

int Script_GetSkillLineInfo(lua_State* L) {
  auto gap = [](uint32_t a, uint32_t b) { return b > a + 1 ? b - a - 1 : 0u; };
  // A count is the distance between two headers without the header entry itself. Headers 3, 7, 9,
  // 9 and 12 give 2 class lines, 1, 0 and 2 for the next three types, and 3 proficiencies. Before
  // the first build the headers are 0, and so are the counts.
  lua_pushnumber(L, s_headers[0] ? s_headers[0] - 1 : 0);
  lua_pushnumber(L, gap(s_headers[1], s_headers[2]));
  lua_pushnumber(L, gap(s_headers[2], s_headers[3]));
  lua_pushnumber(L, gap(s_headers[3], s_headers[4]));
  lua_pushnumber(L, gap(s_headers[0], s_headers[1]));
  return 5;
}

// Adds the index to the header of the type and returns five values for the entry found there. With
// H1 at 7, index 1 of the second type reads entry 8.
int Script_GetSkillByIndex(lua_State* L) {
  const char* error = "Invalid skill index in GetSkillByIndex(\"skillType\", index)";
  const char* type  = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
  if (!type || !lua_isnumber(L, 2))
    FrameScript_Error("%s", error);
  // The scripts' skill types; the second names the specialisation lines.
  const char* const names[] = {"class", "spe" "c", "racial", "secondary", "proficiency"};
  const uint32_t    bases[] = {0, s_headers[1], s_headers[2], s_headers[3], s_headers[0]};
  // Stays -1 for an unknown type, which the range test below turns into the error.
  int32_t           base    = -1;
  for (uint32_t i = 0; i < 5; ++i)
    if (!YStrCmpI(type, names[i], YSTR_NOBOUND))
      base = (int32_t)bases[i];
  // The sum is made in 64 bits, so a very large index cannot wrap round into the valid range.
  int64_t position = (int64_t)base + ScriptArgInt(L, 2);
  if (base < 0 || position < 0 || position >= (int64_t)PAPERDOLL_SKILL_ENTRIES)
    FrameScript_Error("%s", error);
  const PAPERDOLLSKILL& e = s_skills[position];
  // Proficiencies are not skill lines, so their name and level come from the entry, and three
  // zeros keep the number of results at five.
  if (e.kind == PROFICIENCY_KIND) {
    lua_pushstring(L, e.name);
    lua_pushnumber(L, e.value);
    for (int i = 0; i < 3; ++i)
      lua_pushnumber(L, 0);
    return 5;
  }
  // Header entries and unused ones have no skill line and end up as five nils.
  const SkillLineRec* record = e.skillLine ? g_skillLineDB.GetRecord((int32_t)e.skillLine) : nullptr;
  CGPlayer_C*         player = Player();
  if (!record || !player) {
    for (int i = 0; i < 5; ++i)
      lua_pushnil(L);
    return 5;
  }
  // The sheet can be older than the player's fields. A line that is no longer there gives index -1
  // and zeros for its values, while the name still comes from the record.
  int32_t  index = player->FindSkillIndex(e.skillLine);
  uint32_t word0 = index >= 0 ? player->PlayerWord(PF_SKILL_INFO_1_1 + 3 * (uint32_t)index) : 0;
  uint32_t word1 = index >= 0 ? player->PlayerWord(PF_SKILL_INFO_1_1 + 3 * (uint32_t)index + 1) : 0;
  lua_pushstring(L, record->m_Name.Get() ? record->m_Name.Get() : "");
  lua_pushnumber(L, record->m_Column7);
  lua_pushnumber(L, word0 >> 16);
  // The high half is signed: 0xFFFB is returned as -5.
  lua_pushnumber(L, (int16_t)(word1 >> 16));
  lua_pushnumber(L, word1 & 0xFFFF);
  return 5;
}

uint32_t BagSlotArg(lua_State* L, const char* error) {
  // Accepts 20 to 23 and returns slots 19 to 22; a missing argument becomes 0 and is refused.
  int32_t slot = lua_isnumber(L, 1) ? ScriptArgInt(L, 1) : 0;
  if (slot < (int32_t)BAG_SLOT_FIRST + 1 || slot > (int32_t)BAG_SLOT_LAST + 1)
    FrameScript_Error("%s", error);
  return (uint32_t)slot - 1;
}

int Script_PutItemInBag(lua_State* L) {
  uint32_t slot = BagSlotArg(L, "Invalid bag slot in PutItemInBag");
  ScriptPushBool(L, CGPaperDollInfoFrame::PutItemInBag(slot) != 0);
  return 1;
}

int Script_PutItemInBackpack(lua_State* L) {
  ScriptPushBool(L, CGPaperDollInfoFrame::PutItemInBag(PAPERDOLL_BACKPACK_BAG) != 0);
  return 1;
}

int Script_PickupBagFromSlot(lua_State* L) {
  uint32_t    slot   = BagSlotArg(L, "Invalid bag slot in PickupBagFromSlot");
  CGPlayer_C* player = Player();
  if (!player)
    return 0;
  // An item on the cursor is put back first, so this function does not drop it into the slot as
  // PickupInventoryItem would.
  if (CGGameUI::GetCursorState() == CURSOR_ITEM)
    CGGameUI::ClearCursor();
  CGItem_C* bag = player->SlotItem(slot);
  if (!bag) {
    // With no bag in the slot the general function decides, which lets a merchant's item on the
    // cursor be bought into it.
    CGPaperDollInfoFrame::PickupInventoryItem(slot);
    return 0;
  }
  if (IsLocked(bag))
    return 0;
  CGGameUI::PickupItem(slot, true, bag->GetGUID(), player->GetGUID(), 0);
  // The lock follows the pickup, so a second click on the bag stops at the IsLocked test above.
  CGGameUI::LockItem(bag->GetGUID());
  return 0;
}

int Script_CursorCanGoInSlot(lua_State* L) {
  uint32_t    slot   = SlotArg(L, 1, "CursorCanGoInSlot");
  CGPlayer_C* player = Player();
  uint64_t    item   = CGGameUI::GetCursorItem();
  ScriptPushBool(L, player && item && player->CanItemGoInSlot(slot, item));
  return 1;
}

int Script_ShowInventorySellCursor(lua_State* L) {
  uint32_t slot = SlotArg(L, 1, "ShowInventorySellCursor");
  // While a spell is waiting for its target the cursor is left alone.
  if (GameUIHooks().SpellIsTargeting())
    return 0;
  CGPlayer_C* player = Player();
  CGItem_C*   item   = player ? player->SlotItem(slot) : nullptr;
  if (item && !IsLocked(item))
    CGCursor::SetCursorType(CURSOR_BUY);
  return 0;
}

int Script_SetInventoryPortaitTexture(lua_State* L) {
  const char*         usage   = "Usage: SetInventoryPortaitTexture(texure, unit, slot)";
  FrameScript_Object* object  = FrameScript_GetObjectThis(L, nullptr);
  // The cast gives null for a null object and for one that is not a texture, so the test below
  // covers both.
  CSimpleTexture*     texture = dynamic_cast<CSimpleTexture*>(object);
  if (!texture || lua_type(L, 2) != LUA_TSTRING || !lua_isnumber(L, 3))
    FrameScript_Error("%s", usage);
  CGObject_C* unit   = CGScriptEvents::GetUnitObject(lua_tostring(L, 2));
  uint32_t    slot   = SlotArg(L, 3, "SetInventoryPortaitTexture");
  CGPlayer_C* player = unit && unit->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(unit) : nullptr;
  // The old picture is removed before the item is looked up, so an empty slot or a missing unit
  // leaves the texture blank.
  texture->SetTexture((HTEXTURE) nullptr);
  CGItem_C* item = player ? player->SlotItem(slot) : nullptr;
  if (!item)
    return 0;
  char icon[ICON_PATH_CHARS];
  IconPath(icon, sizeof icon, item->GetInventoryIcon());
  texture->SetTexture(icon, false);
  return 0;
}

// Answers the lookup in Script_GetGuildInfo once the record has come in. The event lets scripts
// ask again, this time with the guild in the cache.
void OnGuildRecord(uint32_t, const uint64_t* guid, void*, bool found) {
  if (found && guid)
    CGScriptEvents::SignalUnitEvent(*guid, PAPERDOLLEVENT_PLAYER_GUILD_UPDATE);
}

int Script_GetGuildInfo(lua_State* L) {
  CGPlayer_C* player  = UnitPlayer(L, 1, "Usage: GetGuildInfo(\"unit\")");
  uint32_t    guildId = player ? player->PlayerWord(PF_GUILDID) : 0;
  if (!guildId) {
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    return 2;
  }
  uint64_t            guid   = player->GetGUID();
  // If the cache has no record yet, the script gets nil and 0 for now, the same as for a player
  // without a guild, and OnGuildRecord reports the arrival later.
  const GuildStats_C* record = g_guildInfoCache.GetRecord((int32_t)guildId, &guid, OnGuildRecord, nullptr);
  if (!record) {
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    return 2;
  }
  lua_pushstring(L, record->m_name);
  lua_pushnumber(L, player->PlayerWord(PF_GUILDRANK));
  return 2;
}

const SCRIPTFUNCTIONROW s_functions[] = {
    {"GetInventorySlotInfo", Script_GetInventorySlotInfo},
    {"GetInventoryItemTexture", Script_GetInventoryItemTexture},
    {"GetInventoryItemCount", Script_GetInventoryItemCount},
    {"GetInventoryItemQuality", Script_GetInventoryItemQuality},
    {"GetInventoryItemCooldown", Script_GetInventoryItemCooldown},
    {"GetInventoryItemLink", Script_GetInventoryItemLink},
    {"PickupInventoryItem", Script_PickupInventoryItem},
    {"UseInventoryItem", Script_UseInventoryItem},
    {"IsInventoryItemLocked", Script_IsInventoryItemLocked},
    {"GetSkillLineInfo", Script_GetSkillLineInfo},
    {"GetSkillByIndex", Script_GetSkillByIndex},
    {"PutItemInBag", Script_PutItemInBag},
    {"PutItemInBackpack", Script_PutItemInBackpack},
    {"PickupBagFromSlot", Script_PickupBagFromSlot},
    {"CursorCanGoInSlot", Script_CursorCanGoInSlot},
    {"ShowInventorySellCursor", Script_ShowInventorySellCursor},
    {"SetInventoryPortaitTexture", Script_SetInventoryPortaitTexture},
    {"GetGuildInfo", Script_GetGuildInfo},
};

}  // namespace

namespace CGPaperDollInfoFrame {

void Initialize() {
  memset(s_skills, 0, sizeof s_skills);
  memset(s_headers, 0, sizeof s_headers);
}

// Needs the active player, since the handler is tied to its GUID. The events make the window
// refresh its name, portrait, inventory and bank slots for this player.
void OnEnterWorld() {
  CGPlayer_C* player = Player();
  if (!player)
    return;
  s_watchedPlayer = player->GetGUID();
  // The field index is turned into a byte offset, and 8 bytes cover the two point fields of 4
  // bytes each.
  ClntObjMgrAddMirrorHandler(PlayerBase() + PF_CHARACTER_POINTS1 * 4, 8, s_watchedPlayer, OnCharacterPointsChanged, 0, 0);
  for (uint32_t event : {PAPERDOLLEVENT_UNIT_NAME_UPDATE, PAPERDOLLEVENT_UNIT_PORTRAIT_UPDATE, PAPERDOLLEVENT_UNIT_INVENTORY_CHANGED,
                         PAPERDOLLEVENT_PLAYERBANKSLOTS_CHANGED})
    SignalPlayer(event);
  PaperDollUpdateSkills();
}

void OnLeaveWorld() {
  // The offset, function and GUID must be those used when adding. With no watched player there is
  // no handler to remove.
  if (s_watchedPlayer)
    ClntObjMgrRemoveMirrorHandler(PlayerBase() + PF_CHARACTER_POINTS1 * 4, OnCharacterPointsChanged, s_watchedPlayer, 0);
  s_watchedPlayer = 0;
}

void RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}
void UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

// One click on a slot, decided by the cursor: an item is swapped in, a merchant's item is bought
// into the slot, and an empty cursor picks the item up or gives it to a waiting spell. Other cases
// fall through to clearing the cursor.
void PickupInventoryItem(uint32_t slot) {
  CGPlayer_C* player = Player();
  if (!MayMoveItems(player) || slot > BANK_BAG_LAST_SLOT)
    return;
  uint64_t  self     = player->GetGUID();
  uint64_t  slotGUID = player->SlotGUID(slot);
  CGItem_C* slotItem = ItemByGUID(slotGUID);
  int32_t   state    = CGGameUI::GetCursorState();
  if (state == CURSOR_ITEM) {
    uint64_t cursorItem = 0, cursorContainer = 0;
    uint32_t cursorSlot = 0;
    CGGameUI::GetCursorItemInfo(&cursorItem, &cursorContainer, &cursorSlot);
    // Dropping an item on the slot it came from skips this block and just clears the cursor.
    if (cursorItem != slotGUID) {
      if (slotItem && IsLocked(slotItem))
        return;
      if (player->CanItemGoInSlot(slot, cursorItem)) {
        player->SwapItem(cursorItem, cursorContainer, cursorSlot, self, slot, 0);
        // The item being replaced is part of the swap, so it is locked against further moves. An
        // empty slot has nothing to lock.
        if (slotGUID)
          CGGameUI::LockItem(slotGUID);
      } else if (!FromEquipment(cursorContainer, cursorSlot, self)) {
        // An item that does not fit the slot is equipped wherever it belongs, unless it came from
        // an equipment slot and so is already worn.
        player->AutoEquipItem(0);
      }
      return;
    }
  } else if (state == CURSOR_MERCHANT_ITEM) {
    // Without a vendor nothing is bought, but the cursor is still cleared below.
    if (uint64_t vendor = CGMerchantFrame::GetVendorGUID()) {
      uint32_t value = 0, extra = 0;
      CGGameUI::GetCursorObjectInfo(&value, &extra);
      player->BuyItemInSlot(value, 1, vendor, self, slot);
    }
  } else if (state == CURSOR_EMPTY && slotItem && !IsLocked(slotItem)) {
    if (GameUIHooks().SpellIsTargeting()) {
      GameUIHooks().SpellTargetObject(slotItem);
    } else {
      CGGameUI::PickupItem(slot, true, slotGUID, self, 0);
      CGGameUI::LockItem(slotGUID);
    }
    // Returning here keeps the picked up item on the cursor, which the call at the end would
    // clear.
    return;
  }
  CGGameUI::ClearCursor();
}

// Puts what the cursor holds into a bag or the backpack. It returns 1 when an item on the cursor
// was dealt with and 0 otherwise, which includes a purchase and an empty bag slot.
int PutItemInBag(uint32_t slot) {
  CGPlayer_C* player = Player();
  if (!player || !CGGameUI::GetPlayerControl())
    return 0;
  bool backpack = slot == PAPERDOLL_BACKPACK_BAG;
  // Besides the backpack value, slots 19 to 22 and 63 to 68 are accepted, the ones that can hold a
  // bag.
  if (!backpack && !((slot >= BAG_SLOT_FIRST && slot <= BAG_SLOT_LAST) || (slot > 62 && slot <= BANK_BAG_LAST_SLOT)))
    return 0;
  uint64_t self   = player->GetGUID();
  // The backpack has no item of its own: its container is the player.
  uint64_t target = backpack ? self : player->SlotGUID(slot);
  // With no bag there, the slot itself is the target, so a bag on the cursor can be placed in it.
  if (!target) {
    PickupInventoryItem(slot);
    return 0;
  }
  int32_t state = CGGameUI::GetCursorState();
  if (state == CURSOR_ITEM) {
    uint64_t cursorItem = 0, cursorContainer = 0;
    uint32_t cursorSlot = 0;
    CGGameUI::GetCursorItemInfo(&cursorItem, &cursorContainer, &cursorSlot);
    // Equipment and backpack share the player's GUID as container, so the slot decides: an item
    // from slot 25 is already in the backpack, one from slot 15 is not.
    bool inTarget = cursorContainer == target &&
                    (!backpack || (cursorSlot >= BACKPACK_FIRST_SLOT && cursorSlot <= BACKPACK_LAST_SLOT));
    // A bag dropped on itself, or an item already in this bag, needs no move; the cursor is just
    // cleared.
    if (cursorItem == target || inTarget) {
      CGGameUI::ClearCursor();
      return 1;
    }
    CGItem_C* item = ItemByGUID(cursorItem);
    bool      bagFromSlot = cursorContainer == self && cursorSlot >= BAG_SLOT_FIRST && cursorSlot <= BAG_SLOT_LAST;
    // A bag dropped on a bag slot trades places with the bag there instead of going inside it. For
    // the backpack it is stored like any other item.
    if (!backpack && (bagFromSlot || (item && item->IsA(TYPE_CONTAINER)))) {
      CGGameUI::LockItem(target);
      player->SwapItem(cursorItem, cursorContainer, cursorSlot, self, slot, 0);
      return 1;
    }
    // A count on the cursor means part of a stack was picked up, so that number is split off; 0
    // means the whole item moves.
    if (uint32_t split = CGGameUI::GetCursorItemCount())
      player->SplitItem(cursorContainer, cursorSlot, target, 255, split);
    else
      player->SwapInvItemToBag(cursorContainer, cursorSlot, target);
    CGGameUI::ClearCursor(false);
    return 1;
  }
  if (state == CURSOR_MERCHANT_ITEM) {
    if (uint64_t vendor = CGMerchantFrame::GetVendorGUID()) {
      uint32_t value = 0, extra = 0;
      CGGameUI::GetCursorObjectInfo(&value, &extra);
      player->BuyItemInSlot(value, 1, vendor, target, 255);
    }
    CGGameUI::ClearCursor();
  }
  return 0;
}

// Null past the end of the array; GetSkillHeader gives 0 for an unknown header.
const PAPERDOLLSKILL* GetSkillEntry(uint32_t index) { return index < PAPERDOLL_SKILL_ENTRIES ? &s_skills[index] : nullptr; }
uint32_t              GetSkillHeader(uint32_t which) { return which < 5 ? s_headers[which] : 0; }

}  // namespace CGPaperDollInfoFrame

// Finds the slot affected by a changed item and tells the scripts which part of the window to
// refresh. An item or player that cannot be found raises no event.
void PaperDollOnInventoryItemChanged(uint64_t itemGUID) {
  CGPlayer_C* player = Player();
  CGItem_C*   item   = ItemByGUID(itemGUID);
  if (!player || !item)
    return;
  uint32_t count = player->m_bag.SlotCount();
  uint64_t find  = itemGUID;
  uint32_t slot  = count;
  // The first pass looks for the item itself, the second for the container it lies in. An item
  // inside the bag in slot 20 is not found at first, then its bag is, and slot 20 counts as
  // changed.
  for (int pass = 0; pass < 2 && slot == count; ++pass) {
    // A find of 0 is skipped, as it would match the first empty slot.
    for (uint32_t s = 0; s < count; ++s)
      if (find && player->SlotGUID(s) == find) {
        slot = s;
        break;
      }
    find = item->GetContainedIn();
  }
  // Equipment and bags, 0 to 22, raise the inventory event and 39 to 68 the bank event. A change
  // in backpack slots 23 to 38 raises neither.
  if (slot <= BAG_SLOT_LAST)
    SignalPlayer(PAPERDOLLEVENT_UNIT_INVENTORY_CHANGED);
  else if (slot >= BANK_FIRST_SLOT && slot <= BANK_BAG_LAST_SLOT)
    SignalPlayer(PAPERDOLLEVENT_PLAYERBANKSLOTS_CHANGED);
}

// The sheet is built before the event goes out, so handlers that ask for skill lines read the new
// entries.
void PaperDollUpdateSkills() {
  BuildSkills();
  Signal(PAPERDOLLEVENT_SKILL_LINES_CHANGED);
}
