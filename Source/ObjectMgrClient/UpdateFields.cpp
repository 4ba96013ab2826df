/*
 * Holds the field layout of the client's object types as constant rows, one per range of fields,
 * and expands them into flat tables with one row per field. UpdateFieldsBuildDescriptors has to
 * run before GetDescriptor returns named rows, because the tables start zeroed. The mapping
 * functions need no such call: they read the constant s_levels table or use fixed limits. Lookups
 * by type mask go through LevelOfMask, which turns a mask into an index into s_levels or into
 * TYPE_LEVEL_NONE. Callers then either fail on a bad mask or hand back a neutral value.
 */
#include "ObjectMgrClient/UpdateFields.h"

#include "YErr.h"

#include <bit>
#include <cstdio>
#include <cstring>

// Each table covers a type's whole block, inherited fields included, so its size is the parent's
// size plus the type's own section: a container has 36 + 42 = 78 rows. The same sizes appear in
// the header's extern declarations, in s_levels and in the BuildTable calls, and have to change
// together.
MIRRORDESCRIPTOR s_objDescriptors[6];
MIRRORDESCRIPTOR s_itemDescriptors[36];
MIRRORDESCRIPTOR s_containerDescriptors[78];
MIRRORDESCRIPTOR s_unitDescriptors[184];
MIRRORDESCRIPTOR s_playerDescriptors[634];
MIRRORDESCRIPTOR s_gameObjectDescriptors[20];
MIRRORDESCRIPTOR s_dynamicObjectDescriptors[16];
MIRRORDESCRIPTOR s_corpseDescriptors[36];

namespace {

// ---- source rows: one per range ------------------------------------------------------------------
const MIRRORDESCRIPTOR s_objectRows[] = {
  {"OBJECT_FIELD_GUID", 0, 2, MIRROR_GUID, 0x1},
  {"OBJECT_FIELD_TYPE", 2, 1, MIRROR_INT, 0x1},
  {"OBJECT_FIELD_ENTRY", 3, 1, MIRROR_INT, 0x1},
  {"OBJECT_FIELD_SCALE_X", 4, 1, MIRROR_FLOAT, 0x1},
  {"OBJECT_FIELD_PADDING", 5, 1, MIRROR_INT, 0x1},
};

// Offsets count from the start of the item's own section, so ITEM_FIELD_FLAGS at 13 is field 6 +
// 13 = 19 of the block. BuildTable places rows purely by order and field count and never reads the
// offset. Rows must therefore stay sorted and leave no gaps: each offset equals the previous
// offset plus the previous count.
const MIRRORDESCRIPTOR s_itemRows[] = {
  {"ITEM_FIELD_OWNER", 0, 2, MIRROR_GUID, 0x1},
  {"ITEM_FIELD_CONTAINED", 2, 2, MIRROR_GUID, 0x1},
  {"ITEM_FIELD_CREATOR", 4, 2, MIRROR_GUID, 0x1},
  {"ITEM_FIELD_STACK_COUNT", 6, 1, MIRROR_INT, 0x14},
  {"ITEM_FIELD_DURATION", 7, 1, MIRROR_INT, 0x14},
  {"ITEM_FIELD_SPELL_CHARGES", 8, 5, MIRROR_INT, 0x14},
  {"ITEM_FIELD_FLAGS", 13, 1, MIRROR_TWO16, 0x1},
  {"ITEM_FIELD_ENCHANTMENT", 14, 15, MIRROR_INT, 0x1},
  {"ITEM_FIELD_PAD", 29, 1, MIRROR_INT, 0x0},
};

// The section follows the 36 object and item fields, so the slots begin at field 36 + 2 = 38.
// Their 40 words hold 20 two-word GUIDs. The pad row has to stay, since without it every slot
// would move down one field.
const MIRRORDESCRIPTOR s_containerRows[] = {
  {"CONTAINER_FIELD_NUM_SLOTS", 0, 1, MIRROR_INT, 0x1},
  {"CONTAINER_ALIGN_PAD", 1, 1, MIRROR_BYTES, 0x0},
  {"CONTAINER_FIELD_SLOT_1", 2, 40, MIRROR_GUID, 0x1},
};

// The last row ends at 177 + 1 = 178 fields, which with the 6 object fields gives the table's 184.
// The header's UNIT_ constants repeat many of these offsets as 6 + offset, so moving a row means
// changing them too.
const MIRRORDESCRIPTOR s_unitRows[] = {
  {"UNIT_FIELD_CHARM", 0, 2, MIRROR_GUID, 0x1},
  {"UNIT_FIELD_SUMMON", 2, 2, MIRROR_GUID, 0x1},
  {"UNIT_FIELD_CHARMEDBY", 4, 2, MIRROR_GUID, 0x1},
  {"UNIT_FIELD_SUMMONEDBY", 6, 2, MIRROR_GUID, 0x1},
  {"UNIT_FIELD_CREATEDBY", 8, 2, MIRROR_GUID, 0x1},
  {"UNIT_FIELD_TARGET", 10, 2, MIRROR_GUID, 0x1},
  {"UNIT_FIELD_COMBO_TARGET", 12, 2, MIRROR_GUID, 0x1},
  {"UNIT_FIELD_CHANNEL_OBJECT", 14, 2, MIRROR_GUID, 0x1},
  {"UNIT_FIELD_HEALTH", 16, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_POWER1", 17, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_POWER2", 18, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_POWER3", 19, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_POWER4", 20, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_MAXHEALTH", 21, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_MAXPOWER1", 22, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_MAXPOWER2", 23, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_MAXPOWER3", 24, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_MAXPOWER4", 25, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_LEVEL", 26, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_FACTIONTEMPLATE", 27, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_BYTES_0", 28, 1, MIRROR_BYTES, 0x1},
  {"UNIT_FIELD_STAT0", 29, 1, MIRROR_INT, 0x2},
  {"UNIT_FIELD_STAT1", 30, 1, MIRROR_INT, 0x2},
  {"UNIT_FIELD_STAT2", 31, 1, MIRROR_INT, 0x2},
  {"UNIT_FIELD_STAT3", 32, 1, MIRROR_INT, 0x2},
  {"UNIT_FIELD_STAT4", 33, 1, MIRROR_INT, 0x2},
  {"UINT_FIELD_BASESTAT0", 34, 1, MIRROR_INT, 0x2},
  {"UINT_FIELD_BASESTAT1", 35, 1, MIRROR_INT, 0x2},
  {"UINT_FIELD_BASESTAT2", 36, 1, MIRROR_INT, 0x2},
  {"UINT_FIELD_BASESTAT3", 37, 1, MIRROR_INT, 0x2},
  {"UINT_FIELD_BASESTAT4", 38, 1, MIRROR_INT, 0x2},
  {"UNIT_VIRTUAL_ITEM_SLOT_DISPLAY", 39, 3, MIRROR_INT, 0x1},
  {"UNIT_VIRTUAL_ITEM_INFO", 42, 6, MIRROR_BYTES, 0x1},
  {"UNIT_FIELD_FLAGS", 48, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_COINAGE", 49, 1, MIRROR_INT, 0x2},
  {"UNIT_FIELD_AURA", 50, 56, MIRROR_INT, 0x1},
  {"UNIT_FIELD_AURAFLAGS", 106, 7, MIRROR_BYTES, 0x1},
  {"UNIT_FIELD_AURASTATE", 113, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_MOD_DAMAGE_DONE", 114, 6, MIRROR_INT, 0x2},
  {"UNIT_FIELD_MOD_DAMAGE_TAKEN", 120, 6, MIRROR_INT, 0x2},
  {"UNIT_FIELD_MOD_CREATURE_DAMAGE_DONE", 126, 8, MIRROR_INT, 0x2},
  {"UNIT_FIELD_BASEATTACKTIME", 134, 2, MIRROR_INT, 0x1},
  {"UNIT_FIELD_RESISTANCES", 136, 6, MIRROR_INT, 0x2},
  {"UNIT_FIELD_BOUNDINGRADIUS", 142, 1, MIRROR_FLOAT, 0x1},
  {"UNIT_FIELD_COMBATREACH", 143, 1, MIRROR_FLOAT, 0x1},
  {"UNIT_FIELD_WEAPONREACH", 144, 1, MIRROR_FLOAT, 0x1},
  {"UNIT_FIELD_DISPLAYID", 145, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_MOUNTDISPLAYID", 146, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_DAMAGE", 147, 1, MIRROR_TWO16, 0x1},
  {"UNIT_FIELD_RESISTANCEBUFFMODSPOSITIVE", 148, 6, MIRROR_INT, 0x2},
  {"UNIT_FIELD_RESISTANCEBUFFMODSNEGATIVE", 154, 6, MIRROR_INT, 0x2},
  {"UNIT_FIELD_RESISTANCEITEMMODS", 160, 6, MIRROR_INT, 0x2},
  {"UINT_FIELD_BYTES_1", 166, 1, MIRROR_BYTES, 0x1},
  {"UNIT_FIELD_PETNUMBER", 167, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_PET_NAME_TIMESTAMP", 168, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_PETEXPERIENCE", 169, 1, MIRROR_INT, 0x4},
  {"UNIT_FIELD_PETNEXTLEVELEXP", 170, 1, MIRROR_INT, 0x4},
  {"UNIT_DYNAMIC_FLAGS", 171, 1, MIRROR_INT, 0x100},
  {"UNIT_EMOTE_STATE", 172, 1, MIRROR_INT, 0x1},
  {"UNIT_CHANNEL_SPELL", 173, 1, MIRROR_INT, 0x1},
  {"UNIT_MOD_CAST_SPEED", 174, 1, MIRROR_INT, 0x1},
  {"UNIT_CREATED_BY_SPELL", 175, 1, MIRROR_INT, 0x1},
  {"UNIT_FIELD_BYTES_2", 176, 1, MIRROR_BYTES, 0x2},
  {"UNIT_FIELD_PADDING", 177, 1, MIRROR_INT, 0x0},
};

// These rows follow the unit block, so section offset 0 is field 184. They end at 449 + 1 = 450,
// and 184 + 450 = 634, the largest block and the value of OBJMGR_MAX_FIELDS.
const MIRRORDESCRIPTOR s_playerRows[] = {
  {"PLAYER_FIELD_INV_SLOT_1", 0, 46, MIRROR_GUID, 0x1},
  {"PLAYER_FIELD_PACK_SLOT_1", 46, 32, MIRROR_GUID, 0x12},
  {"PLAYER_FIELD_BANK_SLOT_1", 78, 48, MIRROR_GUID, 0x2},
  {"PLAYER_FIELD_BANKBAG_SLOT_1", 126, 12, MIRROR_GUID, 0x2},
  {"PLAYER_SELECTION", 138, 2, MIRROR_GUID, 0x1},
  {"PLAYER_FARSIGHT", 140, 2, MIRROR_GUID, 0x2},
  {"PLAYER_DUEL_ARBITER", 142, 2, MIRROR_GUID, 0x1},
  {"PLAYER_FIELD_NUM_INV_SLOTS", 144, 1, MIRROR_INT, 0x1},
  {"PLAYER_GUILDID", 145, 1, MIRROR_INT, 0x1},
  {"PLAYER_GUILDRANK", 146, 1, MIRROR_INT, 0x1},
  {"PLAYER_BYTES", 147, 1, MIRROR_BYTES, 0x1},
  {"PLAYER_XP", 148, 1, MIRROR_INT, 0x2},
  {"PLAYER_NEXT_LEVEL_XP", 149, 1, MIRROR_INT, 0x2},
  {"PLAYER_SKILL_INFO_1_1", 150, 192, MIRROR_TWO16, 0x2},
  {"PLAYER_BYTES_2", 342, 1, MIRROR_BYTES, 0x1},
  {"PLAYER_QUEST_LOG_1_1", 343, 96, MIRROR_INT, 0x2},
  {"PLAYER_CHARACTER_POINTS1", 439, 1, MIRROR_INT, 0x2},
  {"PLAYER_CHARACTER_POINTS2", 440, 1, MIRROR_INT, 0x2},
  {"PLAYER_TRACK_CREATURES", 441, 1, MIRROR_INT, 0x2},
  {"PLAYER_TRACK_RESOURCES", 442, 1, MIRROR_INT, 0x2},
  {"PLAYER_CHAT_FILTERS", 443, 1, MIRROR_INT, 0x2},
  {"PLAYER_DUEL_TEAM", 444, 1, MIRROR_INT, 0x1},
  {"PLAYER_BLOCK_PERCENTAGE", 445, 1, MIRROR_FLOAT, 0x2},
  {"PLAYER_DODGE_PERCENTAGE", 446, 1, MIRROR_FLOAT, 0x2},
  {"PLAYER_PARRY_PERCENTAGE", 447, 1, MIRROR_FLOAT, 0x2},
  {"PLAYER_BASE_MANA", 448, 1, MIRROR_INT, 0x2},
  {"PLAYER_GUILD_TIMESTAMP", 449, 1, MIRROR_INT, 0x1},
};

// Fourteen fields after the 6 of the object section; the rotation takes four of them, one float
// each.
const MIRRORDESCRIPTOR s_gameObjectRows[] = {
  {"GAMEOBJECT_DISPLAYID", 0, 1, MIRROR_INT, 0x1},
  {"GAMEOBJECT_FLAGS", 1, 1, MIRROR_INT, 0x1},
  {"GAMEOBJECT_ROTATION", 2, 4, MIRROR_FLOAT, 0x1},
  {"GAMEOBJECT_STATE", 6, 1, MIRROR_INT, 0x1},
  {"GAMEOBJECT_TIMESTAMP", 7, 1, MIRROR_INT, 0x1},
  {"GAMEOBJECT_POS_X", 8, 1, MIRROR_FLOAT, 0x1},
  {"GAMEOBJECT_POS_Y", 9, 1, MIRROR_FLOAT, 0x1},
  {"GAMEOBJECT_POS_Z", 10, 1, MIRROR_FLOAT, 0x1},
  {"GAMEOBJECT_FACING", 11, 1, MIRROR_FLOAT, 0x1},
  {"GAMEOBJECT_DYN_FLAGS", 12, 1, MIRROR_INT, 0x100},
  {"GAMEOBJECT_FACTION", 13, 1, MIRROR_INT, 0x1},
};

const MIRRORDESCRIPTOR s_dynamicObjectRows[] = {
  {"DYNAMICOBJECT_CASTER", 0, 2, MIRROR_GUID, 0x1},
  {"DYNAMICOBJECT_BYTES", 2, 1, MIRROR_BYTES, 0x1},
  {"DYNAMICOBJECT_SPELLID", 3, 1, MIRROR_INT, 0x1},
  {"DYNAMICOBJECT_RADIUS", 4, 1, MIRROR_FLOAT, 0x1},
  {"DYNAMICOBJECT_POS_X", 5, 1, MIRROR_FLOAT, 0x1},
  {"DYNAMICOBJECT_POS_Y", 6, 1, MIRROR_FLOAT, 0x1},
  {"DYNAMICOBJECT_POS_Z", 7, 1, MIRROR_FLOAT, 0x1},
  {"DYNAMICOBJECT_FACING", 8, 1, MIRROR_FLOAT, 0x1},
  {"DYNAMICOBJECT_PAD", 9, 1, MIRROR_BYTES, 0x1},
};

// Thirty fields after the object section. CORPSE_FIELD_ITEM spans 19 of them, so fields 13 to 31
// of the block share its row.
const MIRRORDESCRIPTOR s_corpseRows[] = {
  {"CORPSE_FIELD_OWNER", 0, 2, MIRROR_GUID, 0x1},
  {"CORPSE_FIELD_FACING", 2, 1, MIRROR_FLOAT, 0x1},
  {"CORPSE_FIELD_POS_X", 3, 1, MIRROR_FLOAT, 0x1},
  {"CORPSE_FIELD_POS_Y", 4, 1, MIRROR_FLOAT, 0x1},
  {"CORPSE_FIELD_POS_Z", 5, 1, MIRROR_FLOAT, 0x1},
  {"CORPSE_FIELD_DISPLAY_ID", 6, 1, MIRROR_INT, 0x1},
  {"CORPSE_FIELD_ITEM", 7, 19, MIRROR_INT, 0x1},
  {"CORPSE_FIELD_BYTES_1", 26, 1, MIRROR_BYTES, 0x1},
  {"CORPSE_FIELD_BYTES_2", 27, 1, MIRROR_BYTES, 0x1},
  {"CORPSE_FIELD_GUILD", 28, 1, MIRROR_INT, 0x1},
  {"CORPSE_FIELD_LEVEL", 29, 1, MIRROR_INT, 0x1},
};

// ---- per level -----------------------------------------------------------------------------------
struct LEVELINFO {
  uint32_t          mask;          // the mask whose own section this level is
  // Handed out by ClntObjMgrCheckName.
  const char*       checkName;
  // Used only to word GetDescriptor's message for an index out of range.
  const char*       tableName;
  // Where the parent's block ends: the player's 736 is the unit's 184 fields times 4.
  uint32_t          sectionBase;   // bytes
  // Counts inherited fields too, so it is both the length of the table below and the first field
  // index past the section.
  uint32_t          chainFields;   // fields of the chain up to this level
  MIRRORDESCRIPTOR* table;
};

// The index is at once the type id, the type level and the position of the mask's highest bit.
// LevelOfMask and ClntObjMgrTypeMaskOf rely on this, so entries can't be reordered.
const LEVELINFO s_levels[NUM_CLIENT_OBJECT_TYPES] = {
  {TYPEMASK_OBJECT, "CGObject", "s_objDescriptors", 0, 6, s_objDescriptors},
  {TYPEMASK_ITEM, "CGItem", "s_itemDescriptors", 24, 36, s_itemDescriptors},
  {TYPEMASK_CONTAINER, "CGContainer", "s_containerDescriptors", 144, 78, s_containerDescriptors},
  {TYPEMASK_UNIT, "CGUnit", "s_unitDescriptors", 24, 184, s_unitDescriptors},
  {TYPEMASK_PLAYER, "CGPlayer", "s_playerDescriptors", 736, 634, s_playerDescriptors},
  {TYPEMASK_GAMEOBJECT, "CGGameObject", "s_gameObjectDescriptors", 24, 20, s_gameObjectDescriptors},
  {TYPEMASK_DYNAMICOBJECT, "CGDynamicObject", "s_dynamicObjectDescriptors", 24, 16, s_dynamicObjectDescriptors},
  {TYPEMASK_CORPSE, "CGCorpse", "s_corpseDescriptors", 24, 36, s_corpseDescriptors},
};

// A mask's level is its highest bit (0x01 object … 0x81 corpse).
uint32_t LevelOfMask(uint32_t typeMask) {
  // Zero must be turned away here, because its bit width is 0 and subtracting 1 would wrap to a
  // huge index. The shift rejects bits above the eighth, which keeps the level within 0 to 7.
  if (!typeMask || typeMask >> NUM_CLIENT_OBJECT_TYPES)
    return TYPE_LEVEL_NONE;
  uint32_t level = (uint32_t)std::bit_width(typeMask) - 1;
  // The highest bit alone isn't enough; the lower bits must match the chain. 0x19 has bit width 5,
  // giving level 4, and equals the player mask. 0x11 also gives level 4 but lacks the unit bit, so
  // it is refused.
  return s_levels[level].mask == typeMask ? level : TYPE_LEVEL_NONE;
}

// Copies the base table (count rows), then one copy of each source row per field of its range.
void BuildTable(MIRRORDESCRIPTOR* dest, uint32_t destArraySize, const MIRRORDESCRIPTOR* base, uint32_t baseCount,
                const MIRRORDESCRIPTOR* rows, uint32_t rowCount) {
  uint32_t d = 0;
  // Not bounded by destArraySize, so baseCount must not exceed it. The base table must already be
  // built, or zeroed rows are copied. With a count of 0 the base pointer is never read and may be
  // null.
  for (; d < baseCount; ++d)
    dest[d] = base[d];
  // Every copy keeps the offset of its range's start, so a field's place within the range is field
  // minus section start minus offset. Unit field 57 gets the UNIT_FIELD_AURA row with offset 50,
  // and 57 - 6 - 50 = 1 makes it the second aura word.
  for (uint32_t r = 0; r < rowCount; ++r)
    for (uint32_t f = 0; f < rows[r].fields && d < destArraySize; ++f)
      dest[d++] = rows[r];
  // Trips when the rows cover fewer fields than the table has room for, for instance after a row
  // is removed without shrinking the table.
  YASSERT(d == destArraySize);
}

// Takes the array by reference, so passing a plain pointer fails to compile instead of giving a
// wrong count.
template <size_t N>
constexpr uint32_t Count(const MIRRORDESCRIPTOR (&)[N]) {
  return (uint32_t)N;
}

}  // namespace

// Order matters: the object table comes first because the others start from it, items come before
// containers, and units before players. A repeated call writes the same rows again.
void UpdateFieldsBuildDescriptors() {
  BuildTable(s_objDescriptors, 6, nullptr, 0, s_objectRows, Count(s_objectRows));
  BuildTable(s_itemDescriptors, 36, s_objDescriptors, 6, s_itemRows, Count(s_itemRows));
  BuildTable(s_containerDescriptors, 78, s_itemDescriptors, 36, s_containerRows, Count(s_containerRows));
  BuildTable(s_unitDescriptors, 184, s_objDescriptors, 6, s_unitRows, Count(s_unitRows));
  BuildTable(s_playerDescriptors, 634, s_unitDescriptors, 184, s_playerRows, Count(s_playerRows));
  BuildTable(s_gameObjectDescriptors, 20, s_objDescriptors, 6, s_gameObjectRows, Count(s_gameObjectRows));
  BuildTable(s_dynamicObjectDescriptors, 16, s_objDescriptors, 6, s_dynamicObjectRows, Count(s_dynamicObjectRows));
  BuildTable(s_corpseDescriptors, 36, s_objDescriptors, 6, s_corpseRows, Count(s_corpseRows));
}

const MIRRORDESCRIPTOR* GetDescriptor(uint32_t typeMask, uint32_t field) {
  uint32_t level = LevelOfMask(typeMask);
  // Has to come before the table is indexed, since TYPE_LEVEL_NONE is 8, one past the last entry
  // of s_levels.
  YPARAMCHECK(level != TYPE_LEVEL_NONE, "0");
  const LEVELINFO& info = s_levels[level];
  // The limit belongs to the mask, not to the largest block: field 184 is refused for a unit but
  // is the first inventory slot word for a player.
  if (field >= info.chainFields) {
    char text[128];
    // The longest table name appears twice and gives 86 characters, which fits the buffer; a much
    // longer name would be cut short by snprintf, not overrun it.
    snprintf(text, sizeof text, "blockID < (sizeof(%s) / sizeof(%s[0]))", info.tableName, info.tableName);
    YPARAMCHECK(false, text);
  }
  return &info.table[field];
}

uint32_t ClntObjMgrTypeMaskOf(uint32_t typeId) {
  return typeId < NUM_CLIENT_OBJECT_TYPES ? s_levels[typeId].mask : 0;
}

// Lets a caller test a mask before using ClntObjMgrTypeIndex or ClntObjMgrTotalFields, which fail
// on an unknown one.
bool ClntObjMgrIsTypeMask(uint32_t typeMask) { return LevelOfMask(typeMask) != TYPE_LEVEL_NONE; }

uint32_t ClntObjMgrTypeIndex(uint32_t typeMask) {
  uint32_t level = LevelOfMask(typeMask);
  YPARAMCHECK(level != TYPE_LEVEL_NONE, "0");
  return level;
}

uint32_t ClntObjMgrTotalFields(uint32_t typeMask) { return s_levels[ClntObjMgrTypeIndex(typeMask)].chainFields; }

// Drives CFieldWalk::Advance. For a player and field 190, the walk leaves level 0 at field 6,
// enters level 3, leaves it at 184 and enters level 4, so the field is 190 - 184 = 6 within its
// own section. A level that isn't on the mask's chain gives TYPE_LEVEL_NONE.
uint32_t ClntObjMgrNextLevel(uint32_t typeMask, uint32_t level) {
  switch (typeMask) {
    case TYPEMASK_ITEM:
    case TYPEMASK_CONTAINER:
      return level == 0 ? 1 : level == 1 ? 2 : TYPE_LEVEL_NONE;
    case TYPEMASK_UNIT:
    case TYPEMASK_PLAYER:
      return level == 0 ? 3 : level == 3 ? 4 : TYPE_LEVEL_NONE;
    case TYPEMASK_GAMEOBJECT:    return level == 0 ? 5 : TYPE_LEVEL_NONE;
    case TYPEMASK_DYNAMICOBJECT: return level == 0 ? 6 : TYPE_LEVEL_NONE;
    case TYPEMASK_CORPSE:        return level == 0 ? 7 : TYPE_LEVEL_NONE;
    // Takes in the plain object mask, whose chain has nothing after level 0, as well as unknown
    // masks.
    default:                     return TYPE_LEVEL_NONE;
  }
}

uint32_t ClntObjMgrSectionBase(uint32_t level) {
  return level < NUM_CLIENT_OBJECT_TYPES ? s_levels[level].sectionBase : 0;
}

// The size is cumulative and in fields, whereas ClntObjMgrSectionBase answers in bytes: level 4
// gives 634, not the player's own 450. CFieldWalk uses it as the end index of a level. The 0 for
// TYPE_LEVEL_NONE is harmless there, because the walk stops on the level itself.
uint32_t ClntObjMgrSectionSize(uint32_t level) {
  return level < NUM_CLIENT_OBJECT_TYPES ? s_levels[level].chainFields : 0;
}

// Each test checks only an upper limit and relies on the earlier ones having claimed the lower
// offsets, so parents must be tested before children. For a player, byte 740 fails the unit test
// at 736 and lands in level 4, while byte 100 lands in level 3. The mask isn't validated; only its
// single bits are tested, and an offset below 24 gives 0 for any mask. The limits are the
// chainFields values times 4 and must follow them.
uint32_t ClntObjMgrFieldSection(uint32_t byteOffset, uint32_t typeMask) {
  if (byteOffset < 24)
    return 0;
  if ((typeMask & TYPE_ITEM) && byteOffset < 144)
    return 1;
  if ((typeMask & TYPE_CONTAINER) && byteOffset < 312)
    return 2;
  if ((typeMask & TYPE_UNIT) && byteOffset < 736)
    return 3;
  if ((typeMask & TYPE_PLAYER) && byteOffset < 2536)
    return 4;
  if ((typeMask & TYPE_GAMEOBJECT) && byteOffset < 80)
    return 5;
  if ((typeMask & TYPE_DYNAMICOBJECT) && byteOffset < 64)
    return 6;
  if ((typeMask & TYPE_CORPSE) && byteOffset < 144)
    return 7;
  return TYPE_LEVEL_NONE;
}

const char* ClntObjMgrCheckName(uint32_t typeMask) {
  uint32_t level = LevelOfMask(typeMask);
  return level == TYPE_LEVEL_NONE ? nullptr : s_levels[level].checkName;
}
