// Game data records: terrain, creature, character and faction tables. Members follow the file's
// columns in order; DB_KEYED / DB_ROWNUMBERED describe them to the loader.
#pragma once

#include "DB/QorClientDB.h"

#include <cstdint>

// GroundEffectTexture.dbc: 12 columns, 48-byte rows.
struct GroundEffectTextureRec {
  int32_t     m_ID;
  int32_t     m_Column1;
  int32_t     m_Column2;
  int32_t     m_Column3;
  int32_t     m_Column4;
  // A string column amid integers: its value must be a valid offset into the string block, or the
  // load fails with DBLOAD_STRINGS. With 8-byte pointers it sits at 24, after 4 bytes of padding,
  // and m_Doodad starts at 32.
  const char* m_Column5;
  int32_t     m_Doodad[4];
  int32_t     m_Density;
  int32_t     m_TerrainType;

  DB_RECORD(GroundEffectTextureRec)
};
// The columns add up as 5 integers, 1 string, 4 doodads and 2 integers, 12 in all.
DB_KEYED(GroundEffectTextureRec, "GroundEffectTexture.dbc", 12, 48,
  DB_INT(m_ID), DB_INT(m_Column1), DB_INT(m_Column2), DB_INT(m_Column3), DB_INT(m_Column4),
  DB_STRING(m_Column5), DB_INT(m_Doodad), DB_INT(m_Density), DB_INT(m_TerrainType))

// GroundEffectDoodad.dbc: 3 columns, 12-byte rows.
struct GroundEffectDoodadRec {
  int32_t     m_ID;
  int32_t     m_Column1;
  const char* m_ModelName;

  DB_RECORD(GroundEffectDoodadRec)
};
DB_KEYED(GroundEffectDoodadRec, "GroundEffectDoodad.dbc", 3, 12,
  DB_INT(m_ID), DB_INT(m_Column1), DB_STRING(m_ModelName))

// CameraShakes.dbc: 8 columns, 32-byte rows.
struct CameraShakesRec {
  int32_t m_ID;
  int32_t m_ShakeType;
  int32_t m_Direction;
  // The remaining five columns are floats. With three integers before them the record is 32 bytes
  // both in the file and in memory.
  float   m_Amplitude;
  float   m_Frequency;
  float   m_Duration;
  float   m_Phase;
  float   m_Coefficient;

  DB_RECORD(CameraShakesRec)
};
DB_KEYED(CameraShakesRec, "CameraShakes.dbc", 8, 32,
  DB_INT(m_ID), DB_INT(m_ShakeType), DB_INT(m_Direction), DB_FLOAT(m_Amplitude),
  DB_FLOAT(m_Frequency), DB_FLOAT(m_Duration), DB_FLOAT(m_Phase), DB_FLOAT(m_Coefficient))

// CreatureDisplayInfo.dbc: 10 columns, 40-byte rows.
struct CreatureDisplayInfoRec {
  int32_t     m_ID;
  int32_t     m_ModelID;
  int32_t     m_SoundID;
  int32_t     m_ExtendedDisplayInfoID;
  int32_t     m_Column4;
  int32_t     m_CreatureModelAlpha;
  // The three pointers start at 24, already aligned after six integers. With 8-byte pointers they
  // end at 48, m_BloodID follows, and the record is rounded up from 52 to 56 bytes against 40 in
  // the file.
  const char* m_TextureVariation[3];
  int32_t     m_BloodID;

  DB_RECORD(CreatureDisplayInfoRec)
};
DB_KEYED(CreatureDisplayInfoRec, "CreatureDisplayInfo.dbc", 10, 40,
  DB_INT(m_ID), DB_INT(m_ModelID), DB_INT(m_SoundID), DB_INT(m_ExtendedDisplayInfoID),
  DB_INT(m_Column4), DB_INT(m_CreatureModelAlpha), DB_STRING(m_TextureVariation), DB_INT(m_BloodID))

// CreatureDisplayInfoExtra.dbc: 19 columns, 76-byte rows.
struct CreatureDisplayInfoExtraRec {
  int32_t     m_ID;
  int32_t     m_RaceID;
  int32_t     m_SexID;
  int32_t     m_SkinID;
  int32_t     m_FaceID;
  int32_t     m_HairStyleID;
  int32_t     m_HairColorID;
  int32_t     m_FacialHairID;
  // Columns 8 to 17. Eight integers, these ten and the texture make 19 columns, so 19 x 4 = 76
  // bytes.
  int32_t     m_ItemDisplayID[10];
  const char* m_Texture;

  DB_RECORD(CreatureDisplayInfoExtraRec)
};
DB_KEYED(CreatureDisplayInfoExtraRec, "CreatureDisplayInfoExtra.dbc", 19, 76,
  DB_INT(m_ID), DB_INT(m_RaceID), DB_INT(m_SexID), DB_INT(m_SkinID), DB_INT(m_FaceID),
  DB_INT(m_HairStyleID), DB_INT(m_HairColorID), DB_INT(m_FacialHairID), DB_INT(m_ItemDisplayID),
  DB_STRING(m_Texture))

// CreatureFamily.dbc: 7 columns, 28-byte rows.
struct CreatureFamilyRec {
  int32_t m_ID;
  int32_t m_Column1;
  int32_t m_Column2;
  int32_t m_Column3;
  int32_t m_Column4;
  // Columns 5 and 6, the end of the row: 5 + 2 = 7.
  int32_t m_SkillLine[2];

  DB_RECORD(CreatureFamilyRec)
};
DB_KEYED(CreatureFamilyRec, "CreatureFamily.dbc", 7, 28,
  DB_INT(m_ID), DB_INT(m_Column1), DB_INT(m_Column2), DB_INT(m_Column3), DB_INT(m_Column4),
  DB_INT(m_SkillLine))

// CreatureModelData.dbc: 14 columns, 56-byte rows.
struct CreatureModelDataRec {
  int32_t     m_ID;
  int32_t     m_Flags;
  const char* m_ModelName;
  int32_t     m_Column3;
  int32_t     m_Column4;
  int32_t     m_BloodID;
  int32_t     m_Column6;
  // Columns 7 to 9 are floats between integers. The generic names make a wrong kind easy to miss,
  // and the size checks don't help because both kinds are 4 bytes; only the pairing of member type
  // and macro is checked.
  float       m_Column7;
  float       m_Column8;
  float       m_FootstepSprayScale;
  int32_t     m_FoleyMaterialID;
  int32_t     m_FootstepShakeID;
  int32_t     m_CombatShakeID;
  int32_t     m_SoundID;

  DB_RECORD(CreatureModelDataRec)
};
DB_KEYED(CreatureModelDataRec, "CreatureModelData.dbc", 14, 56,
  DB_INT(m_ID), DB_INT(m_Flags), DB_STRING(m_ModelName), DB_INT(m_Column3), DB_INT(m_Column4),
  DB_INT(m_BloodID), DB_INT(m_Column6), DB_FLOAT(m_Column7), DB_FLOAT(m_Column8),
  DB_FLOAT(m_FootstepSprayScale), DB_INT(m_FoleyMaterialID), DB_INT(m_FootstepShakeID),
  DB_INT(m_CombatShakeID), DB_INT(m_SoundID))

// CreatureSoundData.dbc: 27 columns, 108-byte rows.
struct CreatureSoundDataRec {
  int32_t m_ID;
  // Columns 1 to 13, so the next member really is column 14. m_SoundID2 holds columns 25 and 26
  // and can't be merged into this array, because eleven other columns lie between them.
  int32_t m_SoundID[13];
  int32_t m_Column14[4];
  int32_t m_AnimEventSound[4];
  int32_t m_Column22;
  int32_t m_Column23;
  int32_t m_Column24;
  int32_t m_SoundID2[2];

  DB_RECORD(CreatureSoundDataRec)
};
DB_KEYED(CreatureSoundDataRec, "CreatureSoundData.dbc", 27, 108,
  DB_INT(m_ID), DB_INT(m_SoundID), DB_INT(m_Column14), DB_INT(m_AnimEventSound),
  DB_INT(m_Column22), DB_INT(m_Column23), DB_INT(m_Column24), DB_INT(m_SoundID2))

// CreatureType.dbc: 10 columns, 40-byte rows.
struct CreatureTypeRec {
  int32_t     m_ID;
  DBLOCSTRING m_Name;

  DB_RECORD(CreatureTypeRec)
};
DB_KEYED(CreatureTypeRec, "CreatureType.dbc", 10, 40,
  DB_INT(m_ID), DB_LOCSTRING(m_Name))

// CharStartOutfit.dbc: 41 columns, 152-byte rows.
struct CharStartOutfitRec {
  int32_t m_ID;
  // These four columns are one byte each, so the row is 152 bytes and not 41 x 4 = 164: 4 for the
  // id, 4 for these and 36 x 4 = 144 for the arrays. Together they fill offsets 4 to 7, which puts
  // m_ItemID at 8 without padding; a fifth byte would move it to 12 in memory.
  uint8_t m_RaceID;
  uint8_t m_ClassID;
  uint8_t m_SexID;
  uint8_t m_OutfitID;
  // The file lists the 12 items first, then 12 display ids, then 12 inventory types. Entry i is
  // spread over columns 5 + i, 17 + i and 29 + i; entry 2, for example, over 7, 19 and 31.
  int32_t m_ItemID[12];
  int32_t m_DisplayItemID[12];
  int32_t m_InventoryType[12];

  DB_RECORD(CharStartOutfitRec)
};
DB_KEYED(CharStartOutfitRec, "CharStartOutfit.dbc", 41, 152,
  DB_INT(m_ID), DB_BYTE(m_RaceID), DB_BYTE(m_ClassID), DB_BYTE(m_SexID), DB_BYTE(m_OutfitID),
  DB_INT(m_ItemID), DB_INT(m_DisplayItemID), DB_INT(m_InventoryType))

// ChrRaces.dbc: 25 columns, 100-byte rows.
struct ChrRacesRec {
  int32_t     m_ID;
  int32_t     m_Flags;
  int32_t     m_FactionID;
  int32_t     m_MaleDisplayID;
  int32_t     m_FemaleDisplayID;
  // After five integers this pointer is padded from 20 to 24 when pointers are 8 bytes, and
  // m_MountScale then sits at 32.
  const char* m_ClientPrefix;
  float       m_MountScale;
  int32_t     m_BaseLanguage;
  int32_t     m_CreatureType;
  int32_t     m_Column9;
  int32_t     m_Column10;
  int32_t     m_Column11;
  int32_t     m_Column12;
  int32_t     m_Column13;
  const char* m_ClientFileString;
  int32_t     m_Column15;
  DBLOCSTRING m_Name;

  DB_RECORD(ChrRacesRec)
};
// Sixteen single columns and the nine of m_Name make 25, and 16 x 4 + 36 gives the 100 bytes.
DB_KEYED(ChrRacesRec, "ChrRaces.dbc", 25, 100,
  DB_INT(m_ID), DB_INT(m_Flags), DB_INT(m_FactionID), DB_INT(m_MaleDisplayID),
  DB_INT(m_FemaleDisplayID), DB_STRING(m_ClientPrefix), DB_FLOAT(m_MountScale),
  DB_INT(m_BaseLanguage), DB_INT(m_CreatureType), DB_INT(m_Column9), DB_INT(m_Column10),
  DB_INT(m_Column11), DB_INT(m_Column12), DB_INT(m_Column13), DB_STRING(m_ClientFileString),
  DB_INT(m_Column15), DB_LOCSTRING(m_Name))

// ChrClasses.dbc: 14 columns, 56-byte rows.
struct ChrClassesRec {
  int32_t     m_ID;
  int32_t     m_Column1;
  int32_t     m_DamageBonusStat;
  int32_t     m_Column3;
  // One text for every locale, while m_Name next to it has eight. Code that shows a name to the
  // player needs m_Name.Get(), not this member.
  const char* m_PetNameToken;
  DBLOCSTRING m_Name;

  DB_RECORD(ChrClassesRec)
};
DB_KEYED(ChrClassesRec, "ChrClasses.dbc", 14, 56,
  DB_INT(m_ID), DB_INT(m_Column1), DB_INT(m_DamageBonusStat), DB_INT(m_Column3),
  DB_STRING(m_PetNameToken), DB_LOCSTRING(m_Name))

// CinematicCamera.dbc: 7 columns, 28-byte rows.
struct CinematicCameraRec {
  int32_t     m_ID;
  const char* m_Model;
  int32_t     m_Column2;
  // Columns 3 to 5, with the facing as a separate float in column 6. Folding it in as a fourth
  // element would keep the layout but change what code reading m_OriginFacing compiles against.
  float       m_Origin[3];
  float       m_OriginFacing;

  DB_RECORD(CinematicCameraRec)
};
DB_KEYED(CinematicCameraRec, "CinematicCamera.dbc", 7, 28,
  DB_INT(m_ID), DB_STRING(m_Model), DB_INT(m_Column2), DB_FLOAT(m_Origin), DB_FLOAT(m_OriginFacing))

// CinematicSequences.dbc: 10 columns, 40-byte rows.
struct CinematicSequencesRec {
  int32_t m_ID;
  int32_t m_SoundID;
  // The row always has eight camera columns, 2 + 8 = 10, whether or not a sequence uses them.
  int32_t m_Camera[8];

  DB_RECORD(CinematicSequencesRec)
};
DB_KEYED(CinematicSequencesRec, "CinematicSequences.dbc", 10, 40,
  DB_INT(m_ID), DB_INT(m_SoundID), DB_INT(m_Camera))

// Faction.dbc: 23 columns, 92-byte rows.
struct FactionRec {
  int32_t     m_ID;
  int32_t     m_reputationIndex;
  // The three arrays run in parallel by index: element i of the race masks, class masks and base
  // values comes from columns 2 + i, 6 + i and 10 + i. Entry 3 is thus read from 5, 9 and 13, and
  // the name starts at 14.
  int32_t     m_ReputationRaceMask[4];
  int32_t     m_ReputationClassMask[4];
  int32_t     m_ReputationBase[4];
  DBLOCSTRING m_Name;

  DB_RECORD(FactionRec)
};
DB_KEYED(FactionRec, "Faction.dbc", 23, 92,
  DB_INT(m_ID), DB_INT(m_reputationIndex), DB_INT(m_ReputationRaceMask),
  DB_INT(m_ReputationClassMask), DB_INT(m_ReputationBase), DB_LOCSTRING(m_Name))

// FactionGroup.dbc: 12 columns, 48-byte rows.
struct FactionGroupRec {
  int32_t     m_ID;
  int32_t     m_MaskID;
  // It sits at offset 8 right after two integers. The row is 3 + 9 = 12 columns, 12 + 36 = 48
  // bytes.
  const char* m_InternalName;
  DBLOCSTRING m_Name;

  DB_RECORD(FactionGroupRec)
};
DB_KEYED(FactionGroupRec, "FactionGroup.dbc", 12, 48,
  DB_INT(m_ID), DB_INT(m_MaskID), DB_STRING(m_InternalName), DB_LOCSTRING(m_Name))

// FactionTemplate.dbc: 13 columns, 52-byte rows.
struct FactionTemplateRec {
  int32_t m_ID;
  int32_t m_Faction;
  int32_t m_FactionGroup;
  int32_t m_FriendGroup;
  int32_t m_EnemyGroup;
  // The order flips here: the group members above put friend before enemy, but the lists put
  // enemies first, in columns 5 to 8, and friends in 9 to 12. Swapping the two arrays here and in
  // the description would still compile, and would exchange friends and enemies.
  int32_t m_Enemies[4];
  int32_t m_Friend[4];

  DB_RECORD(FactionTemplateRec)
};
DB_KEYED(FactionTemplateRec, "FactionTemplate.dbc", 13, 52,
  DB_INT(m_ID), DB_INT(m_Faction), DB_INT(m_FactionGroup), DB_INT(m_FriendGroup),
  DB_INT(m_EnemyGroup), DB_INT(m_Enemies), DB_INT(m_Friend))
