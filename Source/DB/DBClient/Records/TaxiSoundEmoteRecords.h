// Game data records: taxi path, sound preference, blood, enchantment and emote tables. Members follow the file's
// columns in order; DB_KEYED / DB_ROWNUMBERED describe them to the loader.
#pragma once

#include "DB/QorClientDB.h"

#include <cstdint>

// TaxiPath.dbc: 4 columns, 16-byte rows.
struct TaxiPathRec {
  int32_t m_ID;
  // Lookup by the two end points has no index; it means comparing m_StartNode and m_EndNode over
  // the records.
  int32_t m_StartNode;
  int32_t m_EndNode;
  int32_t m_Price;

  DB_RECORD(TaxiPathRec)
};
DB_KEYED(TaxiPathRec, "TaxiPath.dbc", 4, 16,
  DB_INT(m_ID), DB_INT(m_StartNode), DB_INT(m_EndNode), DB_INT(m_Price))

// TaxiPathNode.dbc: 8 columns, 32-byte rows.
struct TaxiPathNodeRec {
  int32_t m_ID;
  // Each node has its own key in m_ID, so GetRecord with a path's id finds the node with that
  // number and not the nodes of the path. Those are found by comparing m_PathID.
  int32_t m_PathID;
  int32_t m_Column2;
  int32_t m_Column3;
  // The three floats are columns 4 to 6, which is why the next member is number 7: the numbers in
  // the member names count file columns from 0, not members.
  float   m_Position[3];
  int32_t m_Column7;

  DB_RECORD(TaxiPathNodeRec)
};
DB_KEYED(TaxiPathNodeRec, "TaxiPathNode.dbc", 8, 32,
  DB_INT(m_ID), DB_INT(m_PathID), DB_INT(m_Column2), DB_INT(m_Column3), DB_FLOAT(m_Position),
  DB_INT(m_Column7))

// SoundProviderPreferences.dbc: 26 columns, 104-byte rows.
struct SoundProviderPreferencesRec {
  int32_t     m_ID;
  // This pointer shifts what follows: with 8-byte pointers m_Flags sits at offset 16 in memory but
  // at byte 8 of the file row.
  const char* m_Label;
  uint32_t    m_Flags;
  int32_t     m_Environment;
  int32_t     m_Column4;
  // Integers and floats alternate from here on. Each macro checks the member's type, so DB_INT on
  // a float does not compile.
  float       m_DecayTime;
  int32_t     m_Column6;
  float       m_EnvSize;
  float       m_EnvDiffusion;
  int32_t     m_Room;
  int32_t     m_RoomHF;
  float       m_DecayHFRatio;
  int32_t     m_Reflections;
  float       m_ReflectionsDelay;
  int32_t     m_Reverb;
  float       m_ReverbDelay;
  float       m_RoomRolloffFactor;
  float       m_AirAbsorptionHF;
  int32_t     m_RoomLF;
  float       m_DecayLFRatio;
  float       m_EchoTime;
  float       m_EchoDepth;
  float       m_ModulationTime;
  float       m_ModulationDepth;
  float       m_HFReference;
  float       m_LFReference;

  DB_RECORD(SoundProviderPreferencesRec)
};
// All 26 members are single 4-byte columns, hence 26 x 4 = 104. The asserts can't tell two columns
// of one kind apart: swap two floats in both the struct and this list and it still compiles, but
// each then receives the other's value.
DB_KEYED(SoundProviderPreferencesRec, "SoundProviderPreferences.dbc", 26, 104,
  DB_INT(m_ID), DB_STRING(m_Label), DB_INT(m_Flags), DB_INT(m_Environment), DB_INT(m_Column4),
  DB_FLOAT(m_DecayTime), DB_INT(m_Column6), DB_FLOAT(m_EnvSize), DB_FLOAT(m_EnvDiffusion),
  DB_INT(m_Room), DB_INT(m_RoomHF), DB_FLOAT(m_DecayHFRatio), DB_INT(m_Reflections),
  DB_FLOAT(m_ReflectionsDelay), DB_INT(m_Reverb), DB_FLOAT(m_ReverbDelay),
  DB_FLOAT(m_RoomRolloffFactor), DB_FLOAT(m_AirAbsorptionHF), DB_INT(m_RoomLF),
  DB_FLOAT(m_DecayLFRatio), DB_FLOAT(m_EchoTime), DB_FLOAT(m_EchoDepth),
  DB_FLOAT(m_ModulationTime), DB_FLOAT(m_ModulationDepth), DB_FLOAT(m_HFReference),
  DB_FLOAT(m_LFReference))

// SoundSamplePreferences.dbc: 21 columns, 84-byte rows.
struct SoundSamplePreferencesRec {
  int32_t m_ID;
  int32_t m_Column1;
  int32_t m_Param2;
  int32_t m_Param3;
  int32_t m_Param4;
  int32_t m_Param5;
  // Columns 6, 8 and 15 are the only floats in this row. The loader takes the kind from the
  // description below, so declaring one as an integer would leave the raw bits of the float in the
  // member.
  float   m_Param6;
  int32_t m_Param7;
  float   m_Param8;
  int32_t m_Param9;
  int32_t m_Param10;
  int32_t m_Param11;
  int32_t m_Param12;
  int32_t m_Param13;
  int32_t m_Param14;
  float   m_Param15;
  int32_t m_Param16;
  int32_t m_Param17;
  int32_t m_Column18;
  int32_t m_Column19;
  int32_t m_Column20;

  DB_RECORD(SoundSamplePreferencesRec)
};
// The 21 members are one column each, 21 x 4 = 84 bytes. With no strings or bytes among them, the
// record in memory has the same size as the row.
DB_KEYED(SoundSamplePreferencesRec, "SoundSamplePreferences.dbc", 21, 84,
  DB_INT(m_ID), DB_INT(m_Column1), DB_INT(m_Param2), DB_INT(m_Param3), DB_INT(m_Param4),
  DB_INT(m_Param5), DB_FLOAT(m_Param6), DB_INT(m_Param7), DB_FLOAT(m_Param8), DB_INT(m_Param9),
  DB_INT(m_Param10), DB_INT(m_Param11), DB_INT(m_Param12), DB_INT(m_Param13), DB_INT(m_Param14),
  DB_FLOAT(m_Param15), DB_INT(m_Param16), DB_INT(m_Param17), DB_INT(m_Column18),
  DB_INT(m_Column19), DB_INT(m_Column20))

// DeathThudLookups.dbc: 5 columns, 20-byte rows.
struct DeathThudLookupsRec {
  int32_t m_ID;
  int32_t m_SoundSet;
  int32_t m_TerrainSoundID;
  int32_t m_SoundID;
  int32_t m_AltSoundID;

  DB_RECORD(DeathThudLookupsRec)
};
DB_KEYED(DeathThudLookupsRec, "DeathThudLookups.dbc", 5, 20,
  DB_INT(m_ID), DB_INT(m_SoundSet), DB_INT(m_TerrainSoundID), DB_INT(m_SoundID),
  DB_INT(m_AltSoundID))

// ItemClass.dbc: 12 columns, 48-byte rows, keyed by row number.
struct ItemClassRec {
  // This is data, not the key. GetRecord on this table takes a row number, so finding a class by
  // its id means comparing m_ClassID over the records.
  int32_t     m_ClassID;
  int32_t     m_Column1;
  uint32_t    m_Flags;
  DBLOCSTRING m_ClassName;
  // It must stay last and out of the column list, since the file has no such column: 1 + 1 + 1 + 9
  // = 12 without it. DBMembersPacked also demands that it directly follow m_ClassName, at offset
  // 88 with 8-byte pointers.
  int32_t     m_RowIndex;   // the row number, set by the loader

  DB_RECORD(ItemClassRec)
};
// DB_ROWNUMBERED passes the offset of m_RowIndex where DB_KEYED passes -1, and that value tells
// the loader which kind of key the type has. It also drops the demand for a leading m_ID.
DB_ROWNUMBERED(ItemClassRec, "ItemClass.dbc", 12, 48,
  DB_INT(m_ClassID), DB_INT(m_Column1), DB_INT(m_Flags), DB_LOCSTRING(m_ClassName))

// NPCSounds.dbc: 5 columns, 20-byte rows.
struct NPCSoundsRec {
  int32_t m_ID;
  int32_t m_SoundID[4];

  DB_RECORD(NPCSoundsRec)
};
DB_KEYED(NPCSoundsRec, "NPCSounds.dbc", 5, 20,
  DB_INT(m_ID), DB_INT(m_SoundID))

// AreaMIDIAmbiences.dbc: 5 columns, 20-byte rows.
struct AreaMIDIAmbiencesRec {
  int32_t     m_ID;
  // Three string columns in a row. With 8-byte pointers they sit at offsets 8, 16 and 24, and
  // m_Column4 follows at 32, so the 20-byte row becomes a 40-byte record.
  const char* m_DayAmbience;
  const char* m_NightAmbience;
  const char* m_AmbienceBank;
  int32_t     m_Column4;

  DB_RECORD(AreaMIDIAmbiencesRec)
};
DB_KEYED(AreaMIDIAmbiencesRec, "AreaMIDIAmbiences.dbc", 5, 20,
  DB_INT(m_ID), DB_STRING(m_DayAmbience), DB_STRING(m_NightAmbience), DB_STRING(m_AmbienceBank),
  DB_INT(m_Column4))

// UnitBlood.dbc: 10 columns, 40-byte rows.
struct UnitBloodRec {
  int32_t     m_ID;
  int32_t     m_HitEffect[2];
  int32_t     m_HitEffectBehind[2];
  // Each of the five elements has its own offset in the file and becomes its own pointer. The row
  // adds up to 1 + 2 + 2 + 5 = 10 columns.
  const char* m_SplatTexture[5];

  DB_RECORD(UnitBloodRec)
};
DB_KEYED(UnitBloodRec, "UnitBlood.dbc", 10, 40,
  DB_INT(m_ID), DB_INT(m_HitEffect), DB_INT(m_HitEffectBehind), DB_STRING(m_SplatTexture))

// UnitBloodLevels.dbc: 4 columns, 16-byte rows.
struct UnitBloodLevelsRec {
  int32_t m_ID;
  int32_t m_UnitBloodID[3];

  DB_RECORD(UnitBloodLevelsRec)
};
DB_KEYED(UnitBloodLevelsRec, "UnitBloodLevels.dbc", 4, 16,
  DB_INT(m_ID), DB_INT(m_UnitBloodID))

// SoundWaterType.dbc: 4 columns, 16-byte rows.
struct SoundWaterTypeRec {
  int32_t  m_ID;
  int32_t  m_LiquidType;
  // DB_INT accepts uint32_t as well as int32_t. Both are 4 bytes in the file, so the choice only
  // affects how code compares and converts the value.
  uint32_t m_SoundType;
  int32_t  m_SoundID;

  DB_RECORD(SoundWaterTypeRec)
};
DB_KEYED(SoundWaterTypeRec, "SoundWaterType.dbc", 4, 16,
  DB_INT(m_ID), DB_INT(m_LiquidType), DB_INT(m_SoundType), DB_INT(m_SoundID))

// SpellItemEnchantment.dbc: 23 columns, 92-byte rows.
struct SpellItemEnchantmentRec {
  int32_t     m_ID;
  // The file stores the four arrays one after another, not effect by effect. Element i comes from
  // columns 1 + i, 4 + i, 7 + i and 10 + i, so for i = 1 these are 2, 5, 8 and 11.
  int32_t     m_Effect[3];
  int32_t     m_EffectAmountMin[3];
  int32_t     m_EffectAmountMax[3];
  int32_t     m_EffectArg[3];
  DBLOCSTRING m_Name;
  // The name before it fills columns 13 to 21, which makes this column 22, the last of the 23.
  int32_t     m_ItemVisual;

  DB_RECORD(SpellItemEnchantmentRec)
};
DB_KEYED(SpellItemEnchantmentRec, "SpellItemEnchantment.dbc", 23, 92,
  DB_INT(m_ID), DB_INT(m_Effect), DB_INT(m_EffectAmountMin), DB_INT(m_EffectAmountMax),
  DB_INT(m_EffectArg), DB_LOCSTRING(m_Name), DB_INT(m_ItemVisual))

// EmoteAnims.dbc: 3 columns, 12-byte rows.
struct EmoteAnimsRec {
  int32_t     m_ID;
  int32_t     m_AnimID;
  // Two integers end at 8, so the pointer needs no padding in front of it.
  const char* m_AnimName;

  DB_RECORD(EmoteAnimsRec)
};
DB_KEYED(EmoteAnimsRec, "EmoteAnims.dbc", 3, 12,
  DB_INT(m_ID), DB_INT(m_AnimID), DB_STRING(m_AnimName))

// Emotes.dbc: 5 columns, 20-byte rows.
struct EmotesRec {
  int32_t  m_ID;
  int32_t  m_EmoteAnimID;
  uint32_t m_Flags;
  int32_t  m_EmoteKind;
  int32_t  m_Column4;

  DB_RECORD(EmotesRec)
};
DB_KEYED(EmotesRec, "Emotes.dbc", 5, 20,
  DB_INT(m_ID), DB_INT(m_EmoteAnimID), DB_INT(m_Flags), DB_INT(m_EmoteKind), DB_INT(m_Column4))

// EmotesText.dbc: 19 columns, 76-byte rows.
struct EmotesTextRec {
  int32_t     m_ID;
  const char* m_Name;
  int32_t     m_EmoteID;
  // One DB_INT covers all 16 columns, and with the three members before it that makes 19. The
  // array bound is fixed by the file and can't be raised to make room for more texts.
  int32_t     m_EmoteText[16];

  DB_RECORD(EmotesTextRec)
};
DB_KEYED(EmotesTextRec, "EmotesText.dbc", 19, 76,
  DB_INT(m_ID), DB_STRING(m_Name), DB_INT(m_EmoteID), DB_INT(m_EmoteText))

// EmotesTextData.dbc: 10 columns, 40-byte rows.
struct EmotesTextDataRec {
  int32_t     m_ID;
  // One record carries the text for all eight locale slots, so a change of g_localeIndex changes
  // what Get() returns without a reload.
  DBLOCSTRING m_Text;

  DB_RECORD(EmotesTextDataRec)
};
DB_KEYED(EmotesTextDataRec, "EmotesTextData.dbc", 10, 40,
  DB_INT(m_ID), DB_LOCSTRING(m_Text))

// SpellFocusObject.dbc: 10 columns, 40-byte rows.
struct SpellFocusObjectRec {
  int32_t     m_ID;
  DBLOCSTRING m_Name;

  DB_RECORD(SpellFocusObjectRec)
};
DB_KEYED(SpellFocusObjectRec, "SpellFocusObject.dbc", 10, 40,
  DB_INT(m_ID), DB_LOCSTRING(m_Name))

// SpellVisualPrecastTransitions.dbc: 3 columns, 12-byte rows.
struct SpellVisualPrecastTransitionsRec {
  int32_t     m_ID;
  // A row that stores the same offset in both columns gives two equal pointers. The strings are
  // shared views into the block and must not be freed or edited one by one.
  const char* m_PrecastAnimName;
  const char* m_TransitionAnimName;

  DB_RECORD(SpellVisualPrecastTransitionsRec)
};
DB_KEYED(SpellVisualPrecastTransitionsRec, "SpellVisualPrecastTransitions.dbc", 3, 12,
  DB_INT(m_ID), DB_STRING(m_PrecastAnimName), DB_STRING(m_TransitionAnimName))
