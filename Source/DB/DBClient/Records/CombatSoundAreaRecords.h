// Game data records: combat, spell support, area, sound and language tables. Members follow the file's
// columns in order; DB_KEYED / DB_ROWNUMBERED describe them to the loader.
#pragma once

#include "DB/QorClientDB.h"

#include <cstdint>

// CharBaseInfo.dbc: 3 columns, 6-byte rows, keyed by row number.
struct CharBaseInfoRec {
  uint8_t m_RaceID;
  uint8_t m_ClassID;
  int32_t m_ProficiencyID;
  int32_t m_RowIndex;   // the row number, set by the loader

  DB_RECORD(CharBaseInfoRec)
};
DB_ROWNUMBERED(CharBaseInfoRec, "CharBaseInfo.dbc", 3, 6,
  DB_BYTE(m_RaceID), DB_BYTE(m_ClassID), DB_INT(m_ProficiencyID))

// ChrProficiency.dbc: 65 columns, 260-byte rows.
struct ChrProficiencyRec {
  int32_t m_ID;
  int32_t m_MinLevel[16];
  int32_t m_AcquireMethod[16];
  int32_t m_ItemClass[16];
  int32_t m_ItemSubClassMask[16];

  DB_RECORD(ChrProficiencyRec)
};
DB_KEYED(ChrProficiencyRec, "ChrProficiency.dbc", 65, 260,
  DB_INT(m_ID), DB_INT(m_MinLevel), DB_INT(m_AcquireMethod), DB_INT(m_ItemClass),
  DB_INT(m_ItemSubClassMask))

// Material.dbc: 3 columns, 12-byte rows.
struct MaterialRec {
  int32_t m_ID;
  int32_t m_Flags;
  int32_t m_FoleySoundID;

  DB_RECORD(MaterialRec)
};
DB_KEYED(MaterialRec, "Material.dbc", 3, 12,
  DB_INT(m_ID), DB_INT(m_Flags), DB_INT(m_FoleySoundID))

// WeaponImpactSounds.dbc: 23 columns, 92-byte rows.
struct WeaponImpactSoundsRec {
  int32_t m_ID;
  int32_t m_WeaponSubClassID;
  int32_t m_ParrySoundType;
  int32_t m_ImpactSoundID[10];
  int32_t m_CritImpactSoundID[10];

  DB_RECORD(WeaponImpactSoundsRec)
};
DB_KEYED(WeaponImpactSoundsRec, "WeaponImpactSounds.dbc", 23, 92,
  DB_INT(m_ID), DB_INT(m_WeaponSubClassID), DB_INT(m_ParrySoundType), DB_INT(m_ImpactSoundID),
  DB_INT(m_CritImpactSoundID))

// SpellCastTimes.dbc: 4 columns, 16-byte rows.
struct SpellCastTimesRec {
  int32_t m_ID;
  int32_t m_Base;
  int32_t m_PerLevel;
  int32_t m_Minimum;

  DB_RECORD(SpellCastTimesRec)
};
DB_KEYED(SpellCastTimesRec, "SpellCastTimes.dbc", 4, 16,
  DB_INT(m_ID), DB_INT(m_Base), DB_INT(m_PerLevel), DB_INT(m_Minimum))

// SpellDuration.dbc: 4 columns, 16-byte rows.
struct SpellDurationRec {
  int32_t m_ID;
  int32_t m_Duration;
  int32_t m_DurationPerLevel;
  int32_t m_MaxDuration;

  DB_RECORD(SpellDurationRec)
};
DB_KEYED(SpellDurationRec, "SpellDuration.dbc", 4, 16,
  DB_INT(m_ID), DB_INT(m_Duration), DB_INT(m_DurationPerLevel), DB_INT(m_MaxDuration))

// SpellEffectNames.dbc: 10 columns, 40-byte rows, keyed by row number.
struct SpellEffectNamesRec {
  int32_t     m_EffectID;
  DBLOCSTRING m_Name;
  int32_t     m_RowIndex;   // the row number, set by the loader

  DB_RECORD(SpellEffectNamesRec)
};
DB_ROWNUMBERED(SpellEffectNamesRec, "SpellEffectNames.dbc", 10, 40,
  DB_INT(m_EffectID), DB_LOCSTRING(m_Name))

// SpellAuraNames.dbc: 12 columns, 48-byte rows, keyed by row number.
struct SpellAuraNamesRec {
  int32_t     m_EnumID;
  int32_t     m_Column1;
  const char* m_EnumName;   // the enumeration-style name
  DBLOCSTRING m_Name;
  int32_t     m_RowIndex;   // the row number, set by the loader

  DB_RECORD(SpellAuraNamesRec)
};
DB_ROWNUMBERED(SpellAuraNamesRec, "SpellAuraNames.dbc", 12, 48,
  DB_INT(m_EnumID), DB_INT(m_Column1), DB_STRING(m_EnumName), DB_LOCSTRING(m_Name))

// SpellDispelType.dbc: 10 columns, 40-byte rows.
struct SpellDispelTypeRec {
  int32_t     m_ID;
  DBLOCSTRING m_Name;

  DB_RECORD(SpellDispelTypeRec)
};
DB_KEYED(SpellDispelTypeRec, "SpellDispelType.dbc", 10, 40,
  DB_INT(m_ID), DB_LOCSTRING(m_Name))

// AreaTrigger.dbc: 6 columns, 24-byte rows.
struct AreaTriggerRec {
  int32_t m_ID;
  int32_t m_ContinentID;
  float   m_Pos[3];
  float   m_Radius;

  DB_RECORD(AreaTriggerRec)
};
DB_KEYED(AreaTriggerRec, "AreaTrigger.dbc", 6, 24,
  DB_INT(m_ID), DB_INT(m_ContinentID), DB_FLOAT(m_Pos), DB_FLOAT(m_Radius))

// SpellVisualAnimName.dbc: 2 columns, 8-byte rows, keyed by row number.
struct SpellVisualAnimNameRec {
  int32_t     m_AnimID;
  const char* m_Name;
  int32_t     m_RowIndex;   // the row number, set by the loader

  DB_RECORD(SpellVisualAnimNameRec)
};
DB_ROWNUMBERED(SpellVisualAnimNameRec, "SpellVisualAnimName.dbc", 2, 8,
  DB_INT(m_AnimID), DB_STRING(m_Name))

// TerrainType.dbc: 6 columns, 24-byte rows, keyed by row number.
struct TerrainTypeRec {
  int32_t     m_Column0;
  const char* m_Column1;
  int32_t     m_FootstepSprayRun;
  int32_t     m_FootstepSprayWalk;
  int32_t     m_TerrainSoundID;
  int32_t     m_Flags;
  int32_t     m_RowIndex;   // the row number, set by the loader

  DB_RECORD(TerrainTypeRec)
};
DB_ROWNUMBERED(TerrainTypeRec, "TerrainType.dbc", 6, 24,
  DB_INT(m_Column0), DB_STRING(m_Column1), DB_INT(m_FootstepSprayRun), DB_INT(m_FootstepSprayWalk),
  DB_INT(m_TerrainSoundID), DB_INT(m_Flags))

// TerrainTypeSounds.dbc: 1 columns, 4-byte rows.
struct TerrainTypeSoundsRec {
  int32_t m_ID;

  DB_RECORD(TerrainTypeSoundsRec)
};
DB_KEYED(TerrainTypeSoundsRec, "TerrainTypeSounds.dbc", 1, 4,
  DB_INT(m_ID))

// AreaPOI.dbc: 18 columns, 72-byte rows.
struct AreaPOIRec {
  int32_t     m_ID;
  int32_t     m_Column1;
  int32_t     m_Icon;
  int32_t     m_Column3;
  float       m_Pos[3];
  int32_t     m_ContinentID;
  int32_t     m_Flags;
  DBLOCSTRING m_Name;

  DB_RECORD(AreaPOIRec)
};
DB_KEYED(AreaPOIRec, "AreaPOI.dbc", 18, 72,
  DB_INT(m_ID), DB_INT(m_Column1), DB_INT(m_Icon), DB_INT(m_Column3), DB_FLOAT(m_Pos),
  DB_INT(m_ContinentID), DB_INT(m_Flags), DB_LOCSTRING(m_Name))

// AreaTable.dbc: 22 columns, 88-byte rows.
struct AreaTableRec {
  int32_t     m_ID;
  int32_t     m_AreaNumber;
  int32_t     m_ContinentID;
  int32_t     m_ParentAreaNumber;
  int32_t     m_Column4;
  int32_t     m_Flags;
  int32_t     m_SoundProviderPref[2];
  int32_t     m_AmbienceID[2];
  int32_t     m_ZoneMusic;
  int32_t     m_IntroSound;
  int32_t     m_IntroPriority;
  DBLOCSTRING m_AreaName;

  DB_RECORD(AreaTableRec)
};
DB_KEYED(AreaTableRec, "AreaTable.dbc", 22, 88,
  DB_INT(m_ID), DB_INT(m_AreaNumber), DB_INT(m_ContinentID), DB_INT(m_ParentAreaNumber),
  DB_INT(m_Column4), DB_INT(m_Flags), DB_INT(m_SoundProviderPref), DB_INT(m_AmbienceID),
  DB_INT(m_ZoneMusic), DB_INT(m_IntroSound), DB_INT(m_IntroPriority), DB_LOCSTRING(m_AreaName))

// AttackAnimKits.dbc: 5 columns, 20-byte rows.
struct AttackAnimKitsRec {
  int32_t m_ID;
  int32_t m_ItemSubclassID;
  int32_t m_AnimTypeID;
  int32_t m_AnimFrequency;
  int32_t m_WhichHand;

  DB_RECORD(AttackAnimKitsRec)
};
DB_KEYED(AttackAnimKitsRec, "AttackAnimKits.dbc", 5, 20,
  DB_INT(m_ID), DB_INT(m_ItemSubclassID), DB_INT(m_AnimTypeID), DB_INT(m_AnimFrequency),
  DB_INT(m_WhichHand))

// AttackAnimTypes.dbc: 2 columns, 8-byte rows.
struct AttackAnimTypesRec {
  int32_t     m_ID;
  const char* m_AnimName;

  DB_RECORD(AttackAnimTypesRec)
};
DB_KEYED(AttackAnimTypesRec, "AttackAnimTypes.dbc", 2, 8,
  DB_INT(m_ID), DB_STRING(m_AnimName))

// SoundEntries.dbc: 34 columns, 136-byte rows.
struct SoundEntriesRec {
  int32_t     m_ID;
  int32_t     m_SoundType;
  const char* m_Name;
  const char* m_File[10];
  int32_t     m_Freq[10];
  const char* m_DirectoryBase;
  float       m_Volume;
  int32_t     m_Column25;
  int32_t     m_Column26;
  int32_t     m_Column27;
  int32_t     m_Column28;
  int32_t     m_Flags;
  float       m_MinDistance;
  int32_t     m_Column31;
  float       m_DistanceCutoff;
  int32_t     m_SoundSamplePrefsID;

  DB_RECORD(SoundEntriesRec)
};
DB_KEYED(SoundEntriesRec, "SoundEntries.dbc", 34, 136,
  DB_INT(m_ID), DB_INT(m_SoundType), DB_STRING(m_Name), DB_STRING(m_File), DB_INT(m_Freq),
  DB_STRING(m_DirectoryBase), DB_FLOAT(m_Volume), DB_INT(m_Column25), DB_INT(m_Column26),
  DB_INT(m_Column27), DB_INT(m_Column28), DB_INT(m_Flags), DB_FLOAT(m_MinDistance),
  DB_INT(m_Column31), DB_FLOAT(m_DistanceCutoff), DB_INT(m_SoundSamplePrefsID))

// WeaponSwingSounds2.dbc: 4 columns, 16-byte rows.
struct WeaponSwingSounds2Rec {
  int32_t m_ID;
  int32_t m_SwingType;
  int32_t m_Crit;
  int32_t m_SoundID;

  DB_RECORD(WeaponSwingSounds2Rec)
};
DB_KEYED(WeaponSwingSounds2Rec, "WeaponSwingSounds2.dbc", 4, 16,
  DB_INT(m_ID), DB_INT(m_SwingType), DB_INT(m_Crit), DB_INT(m_SoundID))

// UISoundLookups.dbc: 3 columns, 12-byte rows.
struct UISoundLookupsRec {
  int32_t     m_ID;
  int32_t     m_Column1;
  const char* m_Column2;

  DB_RECORD(UISoundLookupsRec)
};
DB_KEYED(UISoundLookupsRec, "UISoundLookups.dbc", 3, 12,
  DB_INT(m_ID), DB_INT(m_Column1), DB_STRING(m_Column2))

// Languages.dbc: 10 columns, 40-byte rows.
struct LanguagesRec {
  int32_t     m_ID;
  DBLOCSTRING m_Name;

  DB_RECORD(LanguagesRec)
};
DB_KEYED(LanguagesRec, "Languages.dbc", 10, 40,
  DB_INT(m_ID), DB_LOCSTRING(m_Name))

// LanguageWords.dbc: 3 columns, 12-byte rows.
struct LanguageWordsRec {
  int32_t     m_ID;
  int32_t     m_LanguageID;
  const char* m_Word;

  DB_RECORD(LanguageWordsRec)
};
DB_KEYED(LanguageWordsRec, "LanguageWords.dbc", 3, 12,
  DB_INT(m_ID), DB_INT(m_LanguageID), DB_STRING(m_Word))
