// Game data records: lock, map, character-creation and lookup tables. Members follow the file's
// columns in order; DB_KEYED / DB_ROWNUMBERED describe them to the loader.
#pragma once

#include "DB/QorClientDB.h"

#include <cstdint>

// Lock.dbc: 17 columns, 68-byte rows.
struct LockRec {
  int32_t m_ID;
  // A lock has four slots spread over parallel arrays. Slot n has its type in column 1 + n, index
  // in 5 + n, skill in 9 + n and action in 13 + n, so slot 2 uses columns 3, 7, 11 and 15. Use the
  // same n in all four arrays.
  int32_t m_Type[4];
  int32_t m_Index[4];
  int32_t m_Skill[4];
  int32_t m_Action[4];

  DB_RECORD(LockRec)
};
DB_KEYED(LockRec, "Lock.dbc", 17, 68,
  DB_INT(m_ID), DB_INT(m_Type), DB_INT(m_Index), DB_INT(m_Skill), DB_INT(m_Action))

// LockType.dbc: 28 columns, 112-byte rows.
struct LockTypeRec {
  int32_t     m_ID;
  // With nine columns per localized string, the three texts cover columns 1 to 9, 10 to 18 and 19
  // to 27. The ID brings the total to 28.
  DBLOCSTRING m_Name;
  DBLOCSTRING m_ResourceName;
  DBLOCSTRING m_EffectText;

  DB_RECORD(LockTypeRec)
};
DB_KEYED(LockTypeRec, "LockType.dbc", 28, 112,
  DB_INT(m_ID), DB_LOCSTRING(m_Name), DB_LOCSTRING(m_ResourceName), DB_LOCSTRING(m_EffectText))

// VocalUISounds.dbc: 7 columns, 28-byte rows.
struct VocalUISoundsRec {
  int32_t m_ID;
  int32_t m_VocalSlot;
  int32_t m_RaceID;
  // Both entries of this array come before both alternates: columns 3 and 4 here, then 5 and 6 for
  // m_AltSoundID.
  int32_t m_SoundID[2];
  int32_t m_AltSoundID[2];

  DB_RECORD(VocalUISoundsRec)
};
DB_KEYED(VocalUISoundsRec, "VocalUISounds.dbc", 7, 28,
  DB_INT(m_ID), DB_INT(m_VocalSlot), DB_INT(m_RaceID), DB_INT(m_SoundID), DB_INT(m_AltSoundID))

// Map.dbc: 13 columns, 52-byte rows.
struct MapRec {
  int32_t     m_ID;
  // A plain string of one column, the same in each language, unlike the localized m_MapName. Build
  // paths from this member and keep the map name for display.
  const char* m_Directory;
  int32_t     m_MapType;
  int32_t     m_Column3;
  DBLOCSTRING m_MapName;

  DB_RECORD(MapRec)
};
DB_KEYED(MapRec, "Map.dbc", 13, 52,
  DB_INT(m_ID), DB_STRING(m_Directory), DB_INT(m_MapType), DB_INT(m_Column3),
  DB_LOCSTRING(m_MapName))

// FootprintTextures.dbc: 2 columns, 8-byte rows.
struct FootprintTexturesRec {
  int32_t     m_ID;
  const char* m_Texture;

  DB_RECORD(FootprintTexturesRec)
};
DB_KEYED(FootprintTexturesRec, "FootprintTextures.dbc", 2, 8,
  DB_INT(m_ID), DB_STRING(m_Texture))

// CharacterFacialHairStyles.dbc: 6 columns, 24-byte rows, keyed by row number.
struct CharacterFacialHairStylesRec {
  // Race, sex and variation together describe a style, but none of them is the key. A lookup has
  // to compare the three members across the rows.
  int32_t m_RaceID;
  int32_t m_SexID;
  int32_t m_VariationID;
  int32_t m_Geoset[3];
  int32_t m_RowIndex;   // the row number, set by the loader

  DB_RECORD(CharacterFacialHairStylesRec)
};
DB_ROWNUMBERED(CharacterFacialHairStylesRec, "CharacterFacialHairStyles.dbc", 6, 24,
  DB_INT(m_RaceID), DB_INT(m_SexID), DB_INT(m_VariationID), DB_INT(m_Geoset))

// CharacterCreateCameras.dbc: 6 columns, 24-byte rows, keyed by row number.
struct CharacterCreateCamerasRec {
  int32_t m_RaceID;
  int32_t m_Slot;
  int32_t m_SexID;
  // Three floats in columns 3 to 5, after three integer columns. They share one DB_FLOAT entry, so
  // their order in the file is their index here.
  float   m_Value[3];
  int32_t m_RowIndex;   // the row number, set by the loader

  DB_RECORD(CharacterCreateCamerasRec)
};
DB_ROWNUMBERED(CharacterCreateCamerasRec, "CharacterCreateCameras.dbc", 6, 24,
  DB_INT(m_RaceID), DB_INT(m_Slot), DB_INT(m_SexID), DB_FLOAT(m_Value))

// ZoneMusic.dbc: 16 columns, 64-byte rows.
struct ZoneMusicRec {
  int32_t     m_ID;
  int32_t     m_Column1;
  const char* m_Column2;
  const char* m_Column3;
  // The two minimums are stored together, then the two maximums, not as min and max pairs. Index 0
  // therefore takes its range from columns 4 and 6, and index 1 from columns 5 and 7.
  int32_t     m_PauseMin[2];
  int32_t     m_PauseMax[2];
  int32_t     m_Column8[2];
  int32_t     m_Column10[2];
  int32_t     m_Column12[2];
  int32_t     m_MusicSoundID[2];

  DB_RECORD(ZoneMusicRec)
};
// Four single columns and six arrays of two make 4 + 12 = 16 columns, or 64 bytes.
DB_KEYED(ZoneMusicRec, "ZoneMusic.dbc", 16, 64,
  DB_INT(m_ID), DB_INT(m_Column1), DB_STRING(m_Column2), DB_STRING(m_Column3), DB_INT(m_PauseMin),
  DB_INT(m_PauseMax), DB_INT(m_Column8), DB_INT(m_Column10), DB_INT(m_Column12),
  DB_INT(m_MusicSoundID))

// SpellEffectCameraShakes.dbc: 4 columns, 16-byte rows.
struct SpellEffectCameraShakesRec {
  int32_t m_ID;
  int32_t m_CameraShake[3];

  DB_RECORD(SpellEffectCameraShakesRec)
};
DB_KEYED(SpellEffectCameraShakesRec, "SpellEffectCameraShakes.dbc", 4, 16,
  DB_INT(m_ID), DB_INT(m_CameraShake))

// HelmetGeosetVisData.dbc: 97 columns, 388-byte rows.
struct HelmetGeosetVisDataRec {
  int32_t m_ID;
  // Three blocks of 32 values follow the ID. Element n lies in columns 1 + n, 33 + n and 65 + n,
  // so element 5 is in columns 6, 38 and 70. Valid indexes are 0 to 31, and 1 + 3 * 32 gives the
  // 97 columns.
  int32_t m_DefaultFlags[32];
  int32_t m_PreferredFlags[32];
  int32_t m_Column65[32];

  DB_RECORD(HelmetGeosetVisDataRec)
};
DB_KEYED(HelmetGeosetVisDataRec, "HelmetGeosetVisData.dbc", 97, 388,
  DB_INT(m_ID), DB_INT(m_DefaultFlags), DB_INT(m_PreferredFlags), DB_INT(m_Column65))

// StringLookups.dbc: 2 columns, 8-byte rows.
struct StringLookupsRec {
  int32_t     m_ID;
  const char* m_String;

  DB_RECORD(StringLookupsRec)
};
DB_KEYED(StringLookupsRec, "StringLookups.dbc", 2, 8,
  DB_INT(m_ID), DB_STRING(m_String))

// GameObjectDisplayInfo.dbc: 12 columns, 48-byte rows.
struct GameObjectDisplayInfoRec {
  int32_t     m_ID;
  const char* m_ModelName;
  // Ten sound slots in columns 2 to 11, indexed 0 to 9. One DB_INT entry describes them together.
  int32_t     m_Sound[10];

  DB_RECORD(GameObjectDisplayInfoRec)
};
DB_KEYED(GameObjectDisplayInfoRec, "GameObjectDisplayInfo.dbc", 12, 48,
  DB_INT(m_ID), DB_STRING(m_ModelName), DB_INT(m_Sound))

// PageTextMaterial.dbc: 2 columns, 8-byte rows.
struct PageTextMaterialRec {
  int32_t     m_ID;
  const char* m_Name;

  DB_RECORD(PageTextMaterialRec)
};
DB_KEYED(PageTextMaterialRec, "PageTextMaterial.dbc", 2, 8,
  DB_INT(m_ID), DB_STRING(m_Name))

// ItemGroupSounds.dbc: 5 columns, 20-byte rows.
struct ItemGroupSoundsRec {
  int32_t m_ID;
  int32_t m_Sound[4];

  DB_RECORD(ItemGroupSoundsRec)
};
DB_KEYED(ItemGroupSoundsRec, "ItemGroupSounds.dbc", 5, 20,
  DB_INT(m_ID), DB_INT(m_Sound))

// FootstepTerrainLookup.dbc: 5 columns, 20-byte rows.
struct FootstepTerrainLookupRec {
  int32_t m_ID;
  // The footstep set and the terrain sound are the values to match on, while the record is keyed
  // by m_ID. Finding the sound for a given pair takes a search over the rows.
  int32_t m_FootstepSetID;
  int32_t m_TerrainSoundID;
  int32_t m_SoundID;
  int32_t m_AltSoundID;

  DB_RECORD(FootstepTerrainLookupRec)
};
DB_KEYED(FootstepTerrainLookupRec, "FootstepTerrainLookup.dbc", 5, 20,
  DB_INT(m_ID), DB_INT(m_FootstepSetID), DB_INT(m_TerrainSoundID), DB_INT(m_SoundID),
  DB_INT(m_AltSoundID))

// Resistances.dbc: 12 columns, 48-byte rows.
struct ResistancesRec {
  int32_t     m_ID;
  // Unsigned for bit tests, though described with DB_INT because the column is four bytes wide in
  // both cases.
  uint32_t    m_Flags;
  int32_t     m_SoundID;
  DBLOCSTRING m_Name;

  DB_RECORD(ResistancesRec)
};
DB_KEYED(ResistancesRec, "Resistances.dbc", 12, 48,
  DB_INT(m_ID), DB_INT(m_Flags), DB_INT(m_SoundID), DB_LOCSTRING(m_Name))

// TaxiNodes.dbc: 14 columns, 56-byte rows.
struct TaxiNodesRec {
  int32_t     m_ID;
  int32_t     m_MapID;
  // The position has two coordinates only. Column 4 after them is an integer, so the pair must not
  // be read as the start of a three-float vector like m_Pos in AreaTriggerRec.
  float       m_X;
  float       m_Y;
  int32_t     m_Column4;
  DBLOCSTRING m_Name;

  DB_RECORD(TaxiNodesRec)
};
DB_KEYED(TaxiNodesRec, "TaxiNodes.dbc", 14, 56,
  DB_INT(m_ID), DB_INT(m_MapID), DB_FLOAT(m_X), DB_FLOAT(m_Y), DB_INT(m_Column4),
  DB_LOCSTRING(m_Name))

// SheatheSoundLookups.dbc: 7 columns, 28-byte rows.
struct SheatheSoundLookupsRec {
  int32_t m_ID;
  // Despite its name this is an ordinary column: the record is keyed by m_ID, and several rows may
  // carry the same value here.
  int32_t m_LookupKey;
  int32_t m_Column2;
  int32_t m_MaterialID;
  int32_t m_UseMaterial;
  int32_t m_SoundID;
  int32_t m_AltSoundID;

  DB_RECORD(SheatheSoundLookupsRec)
};
DB_KEYED(SheatheSoundLookupsRec, "SheatheSoundLookups.dbc", 7, 28,
  DB_INT(m_ID), DB_INT(m_LookupKey), DB_INT(m_Column2), DB_INT(m_MaterialID),
  DB_INT(m_UseMaterial), DB_INT(m_SoundID), DB_INT(m_AltSoundID))
