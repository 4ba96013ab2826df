// Game data records: shapeshift, map-object area, world map, quest, name and item visual tables. Members follow the file's
// columns in order; DB_KEYED / DB_ROWNUMBERED describe them to the loader.
#pragma once

#include "DB/QorClientDB.h"

#include <cstdint>

// SpellShapeshiftForm.dbc: 12 columns, 48-byte rows.
struct SpellShapeshiftFormRec {
  // DB_KEYED refuses to compile unless m_ID is an int32_t at offset 0, so a new member can go
  // anywhere but in front of it. QorClientDB::GetRecord looks records up by this value and returns
  // null for an id that has no row.
  int32_t     m_ID;
  int32_t     m_BonusBarOffset;
  // One DBLOCSTRING stands for nine file columns: eight string offsets, one per locale slot, and a
  // flags word. That is how four members cover 12 columns (1 + 1 + 9 + 1) and 48 bytes (4 + 4 + 36
  // + 4).
  DBLOCSTRING m_Name;
  uint32_t    m_Flags;

  DB_RECORD(SpellShapeshiftFormRec)
};
// The list must name the members in struct order. DBMembersPacked compares each offset with the
// end of the member before it, so a member left out or listed out of turn stops the build.
DB_KEYED(SpellShapeshiftFormRec, "SpellShapeshiftForm.dbc", 12, 48,
  DB_INT(m_ID), DB_INT(m_BonusBarOffset), DB_LOCSTRING(m_Name), DB_INT(m_Flags))

// QMOAreaTable.dbc: 23 columns, 92-byte rows.
struct QMOAreaTableRec {
  int32_t     m_ID;
  int32_t     m_MapObjectID;
  int32_t     m_NameSetID;
  int32_t     m_GroupID;
  int32_t     m_Column4;
  int32_t     m_Column5;
  // An array is one member with several consecutive columns: the macro derives the count from the
  // declared type, here 2, so the element count is part of the file layout.
  int32_t     m_SoundProviderPref[2];
  int32_t     m_AmbienceID[2];
  int32_t     m_ZoneMusic;
  int32_t     m_IntroSound;
  int32_t     m_IntroPriority;
  uint32_t    m_Flags;
  DBLOCSTRING m_AreaName;

  DB_RECORD(QMOAreaTableRec)
};
// The arrays take 2 + 2 columns, the ten single integers 10 and the name 9, which gives 23; in
// bytes that is 14 x 4 + 36 = 92.
DB_KEYED(QMOAreaTableRec, "QMOAreaTable.dbc", 23, 92,
  DB_INT(m_ID), DB_INT(m_MapObjectID), DB_INT(m_NameSetID), DB_INT(m_GroupID), DB_INT(m_Column4),
  DB_INT(m_Column5), DB_INT(m_SoundProviderPref), DB_INT(m_AmbienceID), DB_INT(m_ZoneMusic),
  DB_INT(m_IntroSound), DB_INT(m_IntroPriority), DB_INT(m_Flags), DB_LOCSTRING(m_AreaName))

// BankBagSlotPrices.dbc: 2 columns, 8-byte rows.
struct BankBagSlotPricesRec {
  int32_t m_ID;
  int32_t m_Price;

  DB_RECORD(BankBagSlotPricesRec)
};
DB_KEYED(BankBagSlotPricesRec, "BankBagSlotPrices.dbc", 2, 8,
  DB_INT(m_ID), DB_INT(m_Price))

// TransportAnimation.dbc: 6 columns, 24-byte rows.
struct TransportAnimationRec {
  int32_t m_ID;
  // The index covers m_ID only, so picking out the rows of one m_TransportEntry takes a walk with
  // GetRecordByIndex from 0 to GetNumRecords() - 1.
  int32_t m_TransportEntry;
  int32_t m_TimeMs;
  float   m_Position[3];

  DB_RECORD(TransportAnimationRec)
};
DB_KEYED(TransportAnimationRec, "TransportAnimation.dbc", 6, 24,
  DB_INT(m_ID), DB_INT(m_TransportEntry), DB_INT(m_TimeMs), DB_FLOAT(m_Position))

// SpellChainEffects.dbc: 8 columns, 32-byte rows.
struct SpellChainEffectsRec {
  int32_t     m_ID;
  uint32_t    m_Param[4];
  int32_t     m_Duration;
  int32_t     m_LinkDelay;
  // The file holds a 4-byte offset here, and the loader turns it into a pointer into the table's
  // string block. With 8-byte pointers the member moves from file byte 28 to memory offset 32 and
  // the record grows from 32 to 40 bytes, so file positions can't be taken from offsetof.
  const char* m_Texture;

  DB_RECORD(SpellChainEffectsRec)
};
DB_KEYED(SpellChainEffectsRec, "SpellChainEffects.dbc", 8, 32,
  DB_INT(m_ID), DB_INT(m_Param), DB_INT(m_Duration), DB_INT(m_LinkDelay), DB_STRING(m_Texture))

// CharTextureVariationsV2.dbc: 8 columns, 32-byte rows.
struct CharTextureVariationsV2Rec {
  int32_t     m_ID;
  int32_t     m_RaceID;
  int32_t     m_SexID;
  int32_t     m_SectionID;
  int32_t     m_VariationID;
  int32_t     m_ColorIndex;
  int32_t     m_IsNPC;
  // The text belongs to the table, whose records and strings share one allocation. Unload() or a
  // new Load() frees it, so a pointer kept past that dangles.
  const char* m_TextureName;

  DB_RECORD(CharTextureVariationsV2Rec)
};
DB_KEYED(CharTextureVariationsV2Rec, "CharTextureVariationsV2.dbc", 8, 32,
  DB_INT(m_ID), DB_INT(m_RaceID), DB_INT(m_SexID), DB_INT(m_SectionID), DB_INT(m_VariationID),
  DB_INT(m_ColorIndex), DB_INT(m_IsNPC), DB_STRING(m_TextureName))

// CharHairGeosets.dbc: 6 columns, 24-byte rows.
struct CharHairGeosetsRec {
  int32_t m_ID;
  int32_t m_RaceID;
  int32_t m_SexID;
  int32_t m_VariationID;
  int32_t m_GeosetID;
  int32_t m_Flags;

  DB_RECORD(CharHairGeosetsRec)
};
DB_KEYED(CharHairGeosetsRec, "CharHairGeosets.dbc", 6, 24,
  DB_INT(m_ID), DB_INT(m_RaceID), DB_INT(m_SexID), DB_INT(m_VariationID), DB_INT(m_GeosetID),
  DB_INT(m_Flags))

// WorldMapArea.dbc: 8 columns, 32-byte rows.
struct WorldMapAreaRec {
  int32_t     m_ID;
  int32_t     m_MapID;
  int32_t     m_AreaID;
  // These four are read as integers, unlike m_Offset in WorldMapContinentRec. The member type and
  // the macro must agree: DB_FLOAT on an int32_t member fails a static_assert.
  int32_t     m_Bounds[4];
  const char* m_AreaName;

  DB_RECORD(WorldMapAreaRec)
};
DB_KEYED(WorldMapAreaRec, "WorldMapArea.dbc", 8, 32,
  DB_INT(m_ID), DB_INT(m_MapID), DB_INT(m_AreaID), DB_INT(m_Bounds), DB_STRING(m_AreaName))

// WorldMapContinent.dbc: 8 columns, 32-byte rows.
struct WorldMapContinentRec {
  int32_t m_ID;
  int32_t m_MapID;
  // Both X values come before both Y values in the row: columns 2 and 3 are X, 4 and 5 are Y. An
  // array of X/Y pairs would pass the size checks and mix up the axes.
  int32_t m_BoundsX[2];
  int32_t m_BoundsY[2];
  float   m_Offset[2];

  DB_RECORD(WorldMapContinentRec)
};
DB_KEYED(WorldMapContinentRec, "WorldMapContinent.dbc", 8, 32,
  DB_INT(m_ID), DB_INT(m_MapID), DB_INT(m_BoundsX), DB_INT(m_BoundsY), DB_FLOAT(m_Offset))

// SoundCharacterMacroLines.dbc: 5 columns, 20-byte rows.
struct SoundCharacterMacroLinesRec {
  int32_t m_ID;
  int32_t m_Category;
  int32_t m_SexID;
  int32_t m_RaceID;
  int32_t m_SoundID;

  DB_RECORD(SoundCharacterMacroLinesRec)
};
DB_KEYED(SoundCharacterMacroLinesRec, "SoundCharacterMacroLines.dbc", 5, 20,
  DB_INT(m_ID), DB_INT(m_Category), DB_INT(m_SexID), DB_INT(m_RaceID), DB_INT(m_SoundID))

// WorldSafeLocs.dbc: 14 columns, 56-byte rows.
struct WorldSafeLocsRec {
  int32_t     m_ID;
  int32_t     m_MapID;
  float       m_X;
  float       m_Y;
  int32_t     m_Column4;
  // Five 4-byte members end at 20. With 8-byte pointers the name then starts at 24, and
  // DBMembersPacked accepts the gap because it rounds up to the member's alignment in the same
  // way.
  DBLOCSTRING m_AreaName;

  DB_RECORD(WorldSafeLocsRec)
};
DB_KEYED(WorldSafeLocsRec, "WorldSafeLocs.dbc", 14, 56,
  DB_INT(m_ID), DB_INT(m_MapID), DB_FLOAT(m_X), DB_FLOAT(m_Y), DB_INT(m_Column4),
  DB_LOCSTRING(m_AreaName))

// QuestSort.dbc: 10 columns, 40-byte rows.
struct QuestSortRec {
  int32_t     m_ID;
  // Get() reads the one slot g_localeIndex & 7 and does not fall back to another locale, so a slot
  // without text shows as an empty string.
  DBLOCSTRING m_Name;

  DB_RECORD(QuestSortRec)
};
DB_KEYED(QuestSortRec, "QuestSort.dbc", 10, 40,
  DB_INT(m_ID), DB_LOCSTRING(m_Name))

// QuestInfo.dbc: 10 columns, 40-byte rows.
struct QuestInfoRec {
  // The layout equals QuestSortRec, but the type stays separate because Info() ties each record
  // type to one file name.
  int32_t     m_ID;
  DBLOCSTRING m_Name;

  DB_RECORD(QuestInfoRec)
};
DB_KEYED(QuestInfoRec, "QuestInfo.dbc", 10, 40,
  DB_INT(m_ID), DB_LOCSTRING(m_Name))

// NamesProfanity.dbc: 2 columns, 8-byte rows.
struct NamesProfanityRec {
  int32_t     m_ID;
  // A plain string column: one text for every locale, without the slots and flags of DBLOCSTRING.
  const char* m_Name;

  DB_RECORD(NamesProfanityRec)
};
DB_KEYED(NamesProfanityRec, "NamesProfanity.dbc", 2, 8,
  DB_INT(m_ID), DB_STRING(m_Name))

// NamesReserved.dbc: 2 columns, 8-byte rows.
struct NamesReservedRec {
  int32_t     m_ID;
  const char* m_Name;

  DB_RECORD(NamesReservedRec)
};
DB_KEYED(NamesReservedRec, "NamesReserved.dbc", 2, 8,
  DB_INT(m_ID), DB_STRING(m_Name))

// ItemVisuals.dbc: 6 columns, 24-byte rows.
struct ItemVisualsRec {
  int32_t m_ID;
  // Shortening this to four elements would make the count 1 + 4 = 5 and fail the check against the
  // stated 6 columns.
  int32_t m_Slot[5];

  DB_RECORD(ItemVisualsRec)
};
DB_KEYED(ItemVisualsRec, "ItemVisuals.dbc", 6, 24,
  DB_INT(m_ID), DB_INT(m_Slot))

// ItemVisualEffects.dbc: 2 columns, 8-byte rows.
struct ItemVisualEffectsRec {
  int32_t     m_ID;
  // With 8-byte pointers an 8-byte row becomes a 16-byte record, so the rows have to be decoded
  // and can't be used as they were read.
  const char* m_Model;

  DB_RECORD(ItemVisualEffectsRec)
};
DB_KEYED(ItemVisualEffectsRec, "ItemVisualEffects.dbc", 2, 8,
  DB_INT(m_ID), DB_STRING(m_Model))
