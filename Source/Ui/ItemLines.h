// ItemLines: what the tooltip and the recipe windows share when they write an item's lines: the
// interface's text keys of the inventory and stat types, the sign and size of a bonus, and the
// item's sub-class record.
#pragma once

#include <cstdint>

struct ItemSubClassRec;

constexpr uint32_t ITEMLINES_INVTYPES = 27;
inline constexpr const char* ITEMLINES_INVTYPE_KEYS[ITEMLINES_INVTYPES] = {
    nullptr,          "INVTYPE_HEAD",     "INVTYPE_NECK",     "INVTYPE_SHOULDER", "INVTYPE_BODY",
    "INVTYPE_CHEST",  "INVTYPE_WAIST",    "INVTYPE_LEGS",     "INVTYPE_FEET",     "INVTYPE_WRIST",
    "INVTYPE_HAND",   "INVTYPE_FINGER",   "INVTYPE_TRINKET",  "INVTYPE_WEAPON",   "INVTYPE_SHIELD",
    "INVTYPE_RANGED", "INVTYPE_CLOAK",    "INVTYPE_2HWEAPON", "INVTYPE_BAG",      "INVTYPE_TABARD",
    "INVTYPE_ROBE",   "INVTYPE_WEAPONMAINHAND", "INVTYPE_WEAPONOFFHAND", "INVTYPE_HOLDABLE",
    "INVTYPE_AMMO",   "INVTYPE_THROWN",   "INVTYPE_RANGEDRIGHT",
};

// Stat types 0..7 (2 has no line).
constexpr int32_t ITEMLINES_STATS = 8;
inline constexpr const char* ITEMLINES_STAT_KEYS[ITEMLINES_STATS] = {
    "ITEM_MOD_MANA", "ITEM_MOD_HEALTH", nullptr, "ITEM_MOD_AGILITY", "ITEM_MOD_STRENGTH",
    "ITEM_MOD_INTELLECT", "ITEM_MOD_SPIRIT", "ITEM_MOD_STAMINA",
};

inline char ItemLinesSign(int32_t value) { return value > 0 ? '+' : '-'; }
// |value| as a printable int (the most negative value saturates).
inline int  ItemLinesAbs(int32_t value) { return value >= 0 ? value : value == INT32_MIN ? INT32_MAX : -value; }

// The first sub-class record of (class, sub-class); null without one.
const ItemSubClassRec* ItemLinesFindSubClass(int32_t itemClass, int32_t subClass);
