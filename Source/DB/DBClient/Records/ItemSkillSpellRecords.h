// Game data records: item, skill and spell tables. Members follow the file's
// columns in order; DB_KEYED / DB_ROWNUMBERED describe them to the loader.
#pragma once

#include "DB/QorClientDB.h"

#include <cstdint>

// ItemDisplayInfo.dbc: 25 columns, 100-byte rows.
struct ItemDisplayInfoRec {
  int32_t     m_ID;
  // An array member covers one file column per element, so this one takes columns 1 and 2 and a
  // single DB_STRING entry describes both. Changing an array's length moves the columns after it
  // and alters the totals given to DB_KEYED.
  const char* m_ModelName[2];
  const char* m_ModelTexture[2];
  const char* m_InventoryIcon;
  // The number in a name of this kind is the zero-based column position. The ID is column 0, two
  // models, two textures and the icon fill 1 to 5, and this member is column 6. The number
  // therefore shows at once whether something before it was added or dropped.
  const char* m_Column6;
  int32_t     m_GeosetGroup[4];
  int32_t     m_Flags;
  int32_t     m_SpellVisualID;
  int32_t     m_GroupSoundIndex;
  int32_t     m_Column14;
  // Refers to a HelmetGeosetVisDataRec by its ID.
  int32_t     m_HelmetGeosetVisID;
  const char* m_Texture[8];
  int32_t     m_ItemVisual;

  DB_RECORD(ItemDisplayInfoRec)
};
// The tally is 1 ID, 2 models, 2 textures, 1 icon, 1 for m_Column6, 4 geosets, 5 integers, 8
// textures and 1 item visual, which makes 25 columns of four bytes, or 100. A string column also
// takes four bytes in the file, while a const char* is wider in a 64-bit build, so sizeof the
// struct cannot stand in for the row size.
DB_KEYED(ItemDisplayInfoRec, "ItemDisplayInfo.dbc", 25, 100,
  DB_INT(m_ID), DB_STRING(m_ModelName), DB_STRING(m_ModelTexture), DB_STRING(m_InventoryIcon),
  DB_STRING(m_Column6), DB_INT(m_GeosetGroup), DB_INT(m_Flags), DB_INT(m_SpellVisualID),
  DB_INT(m_GroupSoundIndex), DB_INT(m_Column14), DB_INT(m_HelmetGeosetVisID), DB_STRING(m_Texture),
  DB_INT(m_ItemVisual))

// TabardBackgroundTextures.dbc: 3 columns, 12-byte rows.
struct TabardBackgroundTexturesRec {
  int32_t     m_ID;
  const char* m_Column1;
  const char* m_Column2;

  DB_RECORD(TabardBackgroundTexturesRec)
};
DB_KEYED(TabardBackgroundTexturesRec, "TabardBackgroundTextures.dbc", 3, 12,
  DB_INT(m_ID), DB_STRING(m_Column1), DB_STRING(m_Column2))

// TabardEmblemTextures.dbc: 3 columns, 12-byte rows.
struct TabardEmblemTexturesRec {
  int32_t     m_ID;
  const char* m_Column1;
  const char* m_Column2;

  DB_RECORD(TabardEmblemTexturesRec)
};
DB_KEYED(TabardEmblemTexturesRec, "TabardEmblemTextures.dbc", 3, 12,
  DB_INT(m_ID), DB_STRING(m_Column1), DB_STRING(m_Column2))

// PaperDollItemFrame.dbc: 3 columns, 12-byte rows, keyed by row number.
struct PaperDollItemFrameRec {
  const char* m_ItemButtonName;
  const char* m_SlotIcon;
  int32_t     m_SlotNumber;
  // Left out of the field list below because the file has no such column: two strings and the slot
  // number already fill the 12-byte row. Listing it would give four fields against a count of 3.
  int32_t     m_RowIndex;   // the row number, set by the loader

  DB_RECORD(PaperDollItemFrameRec)
};
DB_ROWNUMBERED(PaperDollItemFrameRec, "PaperDollItemFrame.dbc", 3, 12,
  DB_STRING(m_ItemButtonName), DB_STRING(m_SlotIcon), DB_INT(m_SlotNumber))

// CharVariations.dbc: 6 columns, 24-byte rows, keyed by row number.
struct CharVariationsRec {
  // Race and sex are plain data here and not the key, so finding the row for a given pair means
  // comparing both members row by row.
  int32_t m_RaceID;
  int32_t m_SexID;
  int32_t m_TextureHoldLayer[4];
  int32_t m_RowIndex;   // the row number, set by the loader

  DB_RECORD(CharVariationsRec)
};
DB_ROWNUMBERED(CharVariationsRec, "CharVariations.dbc", 6, 24,
  DB_INT(m_RaceID), DB_INT(m_SexID), DB_INT(m_TextureHoldLayer))

// ItemSubClass.dbc: 28 columns, 112-byte rows, keyed by row number.
struct ItemSubClassRec {
  // Read this together with m_subClassID. Subclass numbers start again in each item class, so a
  // subclass number alone does not identify an entry.
  int32_t     m_classID;
  int32_t     m_subClassID;
  int32_t     m_proficiencySubClass;
  int32_t     m_proficiencySubClass2;
  int32_t     m_flags;
  int32_t     m_displayFlags;
  int32_t     m_weaponParrySeq;
  int32_t     m_weaponReadySeq;
  int32_t     m_weaponAttackSeq;
  int32_t     m_Column9;
  // A localized string counts as nine file columns. Ten integers plus two such strings give 10 + 9
  // + 9 = 28, so this name covers columns 10 to 18 and the verbose name 19 to 27.
  DBLOCSTRING m_displayName;
  DBLOCSTRING m_verboseName;
  int32_t     m_RowIndex;   // the row number, set by the loader

  DB_RECORD(ItemSubClassRec)
};
DB_ROWNUMBERED(ItemSubClassRec, "ItemSubClass.dbc", 28, 112,
  DB_INT(m_classID), DB_INT(m_subClassID), DB_INT(m_proficiencySubClass),
  DB_INT(m_proficiencySubClass2), DB_INT(m_flags), DB_INT(m_displayFlags),
  DB_INT(m_weaponParrySeq), DB_INT(m_weaponReadySeq), DB_INT(m_weaponAttackSeq), DB_INT(m_Column9),
  DB_LOCSTRING(m_displayName), DB_LOCSTRING(m_verboseName))

// SkillLine.dbc: 19 columns, 76-byte rows.
struct SkillLineRec {
  int32_t     m_ID;
  // A bit mask held in a signed integer. Test it with & and compare the result with zero, not with
  // "greater than zero", because a value with the top bit set is negative.
  int32_t     m_RaceMask;
  int32_t     m_ClassMask;
  int32_t     m_ExcludeRace;
  int32_t     m_ExcludeClass;
  int32_t     m_Column5;
  int32_t     m_Column6;
  int32_t     m_Column7;
  int32_t     m_Column8;
  int32_t     m_Column9;
  DBLOCSTRING m_Name;

  DB_RECORD(SkillLineRec)
};
DB_KEYED(SkillLineRec, "SkillLine.dbc", 19, 76,
  DB_INT(m_ID), DB_INT(m_RaceMask), DB_INT(m_ClassMask), DB_INT(m_ExcludeRace),
  DB_INT(m_ExcludeClass), DB_INT(m_Column5), DB_INT(m_Column6), DB_INT(m_Column7),
  DB_INT(m_Column8), DB_INT(m_Column9), DB_LOCSTRING(m_Name))

// SkillLineAbility.dbc: 12 columns, 48-byte rows.
struct SkillLineAbilityRec {
  int32_t m_ID;
  // Each row links one skill line to one spell. The record is keyed by its own m_ID, so going from
  // a skill or a spell to its links means searching on this member or on m_Spell.
  int32_t m_SkillLine;
  int32_t m_Spell;
  int32_t m_RaceMask;
  int32_t m_ClassMask;
  int32_t m_ExcludeRace;
  int32_t m_ExcludeClass;
  int32_t m_Column7;
  int32_t m_Column8;
  int32_t m_Column9;
  int32_t m_Column10;
  int32_t m_Column11;

  DB_RECORD(SkillLineAbilityRec)
};
DB_KEYED(SkillLineAbilityRec, "SkillLineAbility.dbc", 12, 48,
  DB_INT(m_ID), DB_INT(m_SkillLine), DB_INT(m_Spell), DB_INT(m_RaceMask), DB_INT(m_ClassMask),
  DB_INT(m_ExcludeRace), DB_INT(m_ExcludeClass), DB_INT(m_Column7), DB_INT(m_Column8),
  DB_INT(m_Column9), DB_INT(m_Column10), DB_INT(m_Column11))

// Spell.dbc: 135 columns, 540-byte rows.
struct SpellRec {
  int32_t     m_ID;
  int32_t     m_School;
  int32_t     m_Column2;
  int32_t     m_Column3;
  // The flag words are unsigned so that shifting right brings in zeros and a set top bit does not
  // turn the value negative. They are still described with DB_INT, since the column is the same
  // four bytes either way.
  uint32_t    m_Attributes;
  uint32_t    m_AttributesEx;
  uint32_t    m_ShapeshiftMask;
  // The attribute words are not adjacent in the file. They sit in columns 4, 5 and 7, with the
  // shapeshift mask in column 6, so they cannot be walked as one array, and grouping them here
  // would break the match with the file's order.
  uint32_t    m_AttributesExB;
  uint32_t    m_TargetCreatureType;
  int32_t     m_RequiresSpellFocus;
  int32_t     m_CasterAuraState;
  int32_t     m_TargetAuraState;
  // Holds the ID of a SpellCastTimes.dbc row, not a time. In the same way m_DurationIndex leads to
  // SpellDuration.dbc, m_RangeIndex to SpellRange.dbc and m_EffectRadiusIndex to SpellRadius.dbc,
  // so these values need a lookup before use in arithmetic.
  int32_t     m_CastingTimeIndex;
  int32_t     m_RecoveryTime;
  int32_t     m_CategoryRecoveryTime;
  int32_t     m_Column15;
  int32_t     m_Column16;
  int32_t     m_Column17;
  uint32_t    m_ProcFlags;
  int32_t     m_Column19;
  int32_t     m_Column20;
  int32_t     m_Column21;
  int32_t     m_SpellLevel;
  int32_t     m_Column23;
  int32_t     m_DurationIndex;
  int32_t     m_PowerType;
  int32_t     m_ManaCost;
  int32_t     m_ManaCostPerLevel;
  int32_t     m_ManaPerSecond;
  int32_t     m_ManaPerSecondPerLevel;
  int32_t     m_RangeIndex;
  float       m_Speed;
  int32_t     m_Column32;
  int32_t     m_Totem[2];
  // Reagents and their counts are parallel arrays joined by slot. Slot i has its item in column 35
  // + i and its count in column 43 + i, so slot 2 uses columns 37 and 45.
  int32_t     m_Reagent[8];
  int32_t     m_ReagentCount[8];
  int32_t     m_EquippedItemClass;
  uint32_t    m_EquippedItemSubClassMask;
  // A spell has three effect slots, stored as one array per property and not as three blocks. One
  // index selects the same effect in each of these arrays: effect 1 has its type in column 54, die
  // sides in 57, base points in 69 and trigger spell in 99.
  int32_t     m_Effect[3];
  int32_t     m_EffectDieSides[3];
  int32_t     m_EffectBaseDice[3];
  int32_t     m_EffectDicePerLevel[3];
  // The one floating-point array among the per-effect groups, so its entry stays DB_FLOAT while
  // its neighbours use DB_INT. The tag has to agree with the stored bits: those of 1.0f read as an
  // integer give 1065353216.
  float       m_EffectRealPointsPerLevel[3];
  int32_t     m_EffectBasePoints[3];
  int32_t     m_ImplicitTargetA[3];
  int32_t     m_ImplicitTargetB[3];
  int32_t     m_EffectRadiusIndex[3];
  int32_t     m_EffectAura[3];
  int32_t     m_EffectAuraPeriod[3];
  int32_t     m_Column86[3];
  int32_t     m_EffectChainTargets[3];
  int32_t     m_EffectItemType[3];
  int32_t     m_EffectMiscValue[3];
  int32_t     m_EffectTriggerSpell[3];
  int32_t     m_SpellVisualID;
  int32_t     m_SpellIconID;
  int32_t     m_ActiveIconID;
  int32_t     m_Column104;
  // The three localized strings fill columns 105 to 131, nine each, which is why
  // m_ManaCostPercentage after them is column 132.
  DBLOCSTRING m_Name;
  DBLOCSTRING m_NameSubtext;
  DBLOCSTRING m_Description;
  int32_t     m_ManaCostPercentage;
  int32_t     m_Column133;
  int32_t     m_Column134;

  DB_RECORD(SpellRec)
};
// The struct and this list must change together and in the same position. The 105 columns before
// the names, 27 for the names and 3 after them make 135, and at four bytes each 540.
DB_KEYED(SpellRec, "Spell.dbc", 135, 540,
  DB_INT(m_ID), DB_INT(m_School), DB_INT(m_Column2), DB_INT(m_Column3), DB_INT(m_Attributes),
  DB_INT(m_AttributesEx), DB_INT(m_ShapeshiftMask), DB_INT(m_AttributesExB),
  DB_INT(m_TargetCreatureType), DB_INT(m_RequiresSpellFocus), DB_INT(m_CasterAuraState),
  DB_INT(m_TargetAuraState), DB_INT(m_CastingTimeIndex), DB_INT(m_RecoveryTime),
  DB_INT(m_CategoryRecoveryTime), DB_INT(m_Column15), DB_INT(m_Column16), DB_INT(m_Column17),
  DB_INT(m_ProcFlags), DB_INT(m_Column19), DB_INT(m_Column20), DB_INT(m_Column21),
  DB_INT(m_SpellLevel), DB_INT(m_Column23), DB_INT(m_DurationIndex), DB_INT(m_PowerType),
  DB_INT(m_ManaCost), DB_INT(m_ManaCostPerLevel), DB_INT(m_ManaPerSecond),
  DB_INT(m_ManaPerSecondPerLevel), DB_INT(m_RangeIndex), DB_FLOAT(m_Speed), DB_INT(m_Column32),
  DB_INT(m_Totem), DB_INT(m_Reagent), DB_INT(m_ReagentCount), DB_INT(m_EquippedItemClass),
  DB_INT(m_EquippedItemSubClassMask), DB_INT(m_Effect), DB_INT(m_EffectDieSides),
  DB_INT(m_EffectBaseDice), DB_INT(m_EffectDicePerLevel), DB_FLOAT(m_EffectRealPointsPerLevel),
  DB_INT(m_EffectBasePoints), DB_INT(m_ImplicitTargetA), DB_INT(m_ImplicitTargetB),
  DB_INT(m_EffectRadiusIndex), DB_INT(m_EffectAura), DB_INT(m_EffectAuraPeriod),
  DB_INT(m_Column86), DB_INT(m_EffectChainTargets), DB_INT(m_EffectItemType),
  DB_INT(m_EffectMiscValue), DB_INT(m_EffectTriggerSpell), DB_INT(m_SpellVisualID),
  DB_INT(m_SpellIconID), DB_INT(m_ActiveIconID), DB_INT(m_Column104), DB_LOCSTRING(m_Name),
  DB_LOCSTRING(m_NameSubtext), DB_LOCSTRING(m_Description), DB_INT(m_ManaCostPercentage),
  DB_INT(m_Column133), DB_INT(m_Column134))

// SpellIcon.dbc: 2 columns, 8-byte rows.
struct SpellIconRec {
  int32_t     m_ID;
  const char* m_TextureFilename;

  DB_RECORD(SpellIconRec)
};
DB_KEYED(SpellIconRec, "SpellIcon.dbc", 2, 8,
  DB_INT(m_ID), DB_STRING(m_TextureFilename))

// SpellRange.dbc: 22 columns, 88-byte rows.
struct SpellRangeRec {
  int32_t     m_ID;
  float       m_RangeMin;
  float       m_RangeMax;
  int32_t     m_Flags;
  // Four single columns come first, so this string covers columns 4 to 12 and the short form 13 to
  // 21, for 22 in all.
  DBLOCSTRING m_DisplayName;
  DBLOCSTRING m_DisplayNameShort;

  DB_RECORD(SpellRangeRec)
};
DB_KEYED(SpellRangeRec, "SpellRange.dbc", 22, 88,
  DB_INT(m_ID), DB_FLOAT(m_RangeMin), DB_FLOAT(m_RangeMax), DB_INT(m_Flags),
  DB_LOCSTRING(m_DisplayName), DB_LOCSTRING(m_DisplayNameShort))

// SpellRadius.dbc: 4 columns, 16-byte rows.
struct SpellRadiusRec {
  int32_t m_ID;
  float   m_Radius;
  float   m_RadiusPerLevel;
  float   m_Column3;

  DB_RECORD(SpellRadiusRec)
};
DB_KEYED(SpellRadiusRec, "SpellRadius.dbc", 4, 16,
  DB_INT(m_ID), DB_FLOAT(m_Radius), DB_FLOAT(m_RadiusPerLevel), DB_FLOAT(m_Column3))

// SpellVisual.dbc: 21 columns, 69-byte rows.
struct SpellVisualRec {
  int32_t m_ID;
  // Five IDs of SpellVisualKit.dbc rows, in columns 1 to 5.
  int32_t m_Kit[5];
  int32_t m_Column6;
  int32_t m_Column7;
  int32_t m_Column8;
  int32_t m_Column9;
  int32_t m_Column10;
  int32_t m_Column11;
  int32_t m_MissileModel;
  int32_t m_AreaKit;
  int32_t m_Column14;
  // Five one-byte columns start here and take file offsets 60 to 64. They need DB_BYTE, because a
  // four-byte read would swallow the columns that follow.
  uint8_t m_Column15;
  uint8_t m_Column16;
  uint8_t m_Column17;
  uint8_t m_Column18;
  uint8_t m_Column19;
  // In the file this integer starts at offset 65, straight after the bytes. The compiler normally
  // aligns it to a multiple of four and leaves padding before it, so a row cannot be copied over
  // the struct in one block and has to be read field by field.
  int32_t m_Column20;

  DB_RECORD(SpellVisualRec)
};
// 16 four-byte columns and 5 one-byte columns give 64 + 5 = 69, so the usual "columns times four"
// does not hold here.
DB_KEYED(SpellVisualRec, "SpellVisual.dbc", 21, 69,
  DB_INT(m_ID), DB_INT(m_Kit), DB_INT(m_Column6), DB_INT(m_Column7), DB_INT(m_Column8),
  DB_INT(m_Column9), DB_INT(m_Column10), DB_INT(m_Column11), DB_INT(m_MissileModel),
  DB_INT(m_AreaKit), DB_INT(m_Column14), DB_BYTE(m_Column15), DB_BYTE(m_Column16),
  DB_BYTE(m_Column17), DB_BYTE(m_Column18), DB_BYTE(m_Column19), DB_INT(m_Column20))

// SpellVisualEffectName.dbc: 6 columns, 24-byte rows.
struct SpellVisualEffectNameRec {
  int32_t     m_ID;
  const char* m_FileName;
  int32_t     m_Column2;
  int32_t     m_Column3;
  int32_t     m_Column4;
  int32_t     m_Flags;

  DB_RECORD(SpellVisualEffectNameRec)
};
DB_KEYED(SpellVisualEffectNameRec, "SpellVisualEffectName.dbc", 6, 24,
  DB_INT(m_ID), DB_STRING(m_FileName), DB_INT(m_Column2), DB_INT(m_Column3), DB_INT(m_Column4),
  DB_INT(m_Flags))

// SpellVisualKit.dbc: 19 columns, 76-byte rows.
struct SpellVisualKitRec {
  int32_t m_ID;
  int32_t m_Column1;
  int32_t m_AnimID;
  // IDs of SpellVisualEffectName.dbc rows, where the model file names are kept.
  int32_t m_Effect[6];
  int32_t m_SpecialEffect[3];
  int32_t m_Column12;
  // Four floats in columns 13 to 16, with integer columns on both sides, hence the lone DB_FLOAT
  // entry in the list.
  float   m_characterParam[4];
  int32_t m_SoundID;
  int32_t m_Column18;

  DB_RECORD(SpellVisualKitRec)
};
DB_KEYED(SpellVisualKitRec, "SpellVisualKit.dbc", 19, 76,
  DB_INT(m_ID), DB_INT(m_Column1), DB_INT(m_AnimID), DB_INT(m_Effect), DB_INT(m_SpecialEffect),
  DB_INT(m_Column12), DB_FLOAT(m_characterParam), DB_INT(m_SoundID), DB_INT(m_Column18))
