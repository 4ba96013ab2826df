// ClientDB: the game data tables. ClientDBInitialize loads the 107 tables once at start-up, in
// a fixed order, checks the few tables that other code takes for granted and derives lookups
// from them: the physical damage class, the weapon item class with its subclasses and the
// unarmed one, the default sound provider preferences and the subclass lists of every item
// class. A failed check ends the process. Everything stays unchanged until ClientDBDestroy.
#pragma once

#include "DB/QorClientDB.h"
#include "DB/DBClient/Records/CombatSoundAreaRecords.h"
#include "DB/DBClient/Records/ItemSkillSpellRecords.h"
#include "DB/DBClient/Records/LockMapLookupRecords.h"
#include "DB/DBClient/Records/ShapeshiftQuestNameRecords.h"
#include "DB/DBClient/Records/TaxiSoundEmoteRecords.h"
#include "DB/DBClient/Records/TerrainCreatureRecords.h"

#include <cstdint>

// A forward declaration is enough for the pointer returned below; code that reads the members has
// to include Common/ClientTables.h.
struct CLIENTTABLES;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t CLIENTDB_NUM_TABLES   = 107;
// Exclusive upper limit of ClientDBGetStringLookup: 9 is the last number it accepts.
constexpr int32_t  NUM_STRINGLOOKUPS     = 10;
// Number of subclass lists, one per item class from 0 to 15. An ItemSubClass record with class 16
// or higher fails the start-up check, so a new item class needs a higher value here.
constexpr int32_t  NUM_ITEMCLASSES       = 16;
// Highest parry value that start-up accepts for a weapon subclass. The value 4 itself passes, so
// an array indexed directly by it needs 5 entries.
constexpr int32_t  NUM_WEAPONPARRYSEQS   = 4;
// Inclusive as well: ready values up to 6 pass, which makes 7 entries for a direct index.
constexpr int32_t  NUM_WEAPONREADYSEQS   = 6;
// Inclusive in the same way, for the attack value.
constexpr int32_t  NUM_WEAPONATTACKSEQS  = 6;
// Largest item subclass number: bounds the subclass lists that the numbers size.
constexpr int32_t  MAX_ITEMSUBCLASSID    = 0xFFFF;

// ---- start-up and shut-down ------------------------------------------------------------------
// Loads the tables, then installs their readers for the shared code (ClientTablesInstall).
void                          ClientDBInitialize();
// Removes the readers, then frees every table and the derived lookups; the tables read as
// unloaded afterwards.
void                          ClientDBDestroy();
// The readers of the shared code over these tables (Common/ClientTables.h); they read whatever
// is loaded, so a program that loads single tables installs them itself.
const CLIENTTABLES*           ClientDBSharedTables();

// ---- derived lookups -------------------------------------------------------------------------
// Null for a number without a record; fatal for 10 or more.
const char*                   ClientDBGetStringLookup(int32_t lookup);
// Row and id of the one physical damage class. Start-up allows it only at an end of the six
// records, so the result is 0 or 5. Asserts that ClientDBInitialize has run.
int32_t                       ClientDBGetPhysicalDamageClass();
// Looks the class up in g_resistancesDB, where ids and row indexes are the same numbers, 0 to 5.
// The result of ClientDBGetPhysicalDamageClass can be passed directly.
ResistancesRec*               ClientDBGetDamageClassRec(int32_t damageClass);
// Highest weapon subclass number plus 1. Start-up refuses gaps, so each number below the result
// has a record and a loop from 0 up to it may call the getters below for every step. It is 0
// before start-up and after shut-down.
uint32_t                      ClientDBGetNumWeaponSubclasses();
// Returns m_weaponParrySeq as the table holds it. A subclassID at or above
// ClientDBGetNumWeaponSubclasses fails an assertion rather than giving a default, so check numbers
// from outside first.
int32_t                       ClientDBGetWeaponParrySeq(uint32_t subclassID);
// Same lookup and same precondition as the parry getter, for m_weaponReadySeq.
int32_t                       ClientDBGetWeaponReadySeq(uint32_t subclassID);
// Same again for m_weaponAttackSeq.
int32_t                       ClientDBGetWeaponAttackSeq(uint32_t subclassID);
// m_flags & 0x2 of the weapon subclass.
int32_t                       ClientDBGetWeaponSubclassFlag(uint32_t subclassID);
// The subclass number, not a row, of the weapon subclass with m_flags bit 0x4. It is a valid
// argument for the weapon getters above. Asserts when the lookups are not built.
int32_t                       ClientDBGetUnarmedWeaponSubclass();
// Null when no record has bit 1 of m_Flags set with bit 0 clear; start-up does not insist on one,
// so callers have to test the result. The record belongs to its table, so don't keep the pointer
// past ClientDBDestroy.
SoundProviderPreferencesRec*  ClientDBGetDefaultIndoorProviderPrefs();
// Null when no record has bit 0 of m_Flags set; the same rules hold for the pointer.
SoundProviderPreferencesRec*  ClientDBGetDefaultOutdoorProviderPrefs();
// Null for a class of 16 or more, a subclass past the class's list, or a number missing in it.
ItemSubClassRec*              ClientDBGetItemSubClass(uint32_t classID, uint32_t subClassID);

// ---- the tables, in load order ---------------------------------------------------------------
// Record description of table `index` in load order; null past the last (tools and tests).
const DBRECORDINFO*           ClientDBGetTableInfo(uint32_t index);

// Index 0 for ClientDBGetTableInfo. The declarations follow the order of CLIENTDB_TABLES in
// ClientDB.cpp, and a new table needs three edits: an entry in that list, a declaration here and a
// higher CLIENTDB_NUM_TABLES. ClientDBInitialize fills the objects, so code that runs before it,
// such as the constructor of another global, finds no records.
extern QorClientDB<GroundEffectTextureRec>            g_groundEffectTextureDB;
extern QorClientDB<GroundEffectDoodadRec>             g_groundEffectDoodadDB;
extern QorClientDB<CameraShakesRec>                   g_cameraShakesDB;
extern QorClientDB<CreatureDisplayInfoRec>            g_creatureDisplayInfoDB;
extern QorClientDB<CreatureDisplayInfoExtraRec>       g_creatureDisplayInfoExtraDB;
extern QorClientDB<CreatureFamilyRec>                 g_creatureFamilyDB;
extern QorClientDB<CreatureModelDataRec>              g_creatureModelDataDB;
extern QorClientDB<CreatureSoundDataRec>              g_creatureSoundDataDB;
extern QorClientDB<CreatureTypeRec>                   g_creatureTypeDB;
extern QorClientDB<CharStartOutfitRec>                g_charStartOutfitDB;
extern QorClientDB<ChrClassesRec>                     g_chrClassesDB;
extern QorClientDB<ChrRacesRec>                       g_chrRacesDB;
extern QorClientDB<CinematicCameraRec>                g_cinematicCameraDB;
extern QorClientDB<CinematicSequencesRec>             g_cinematicSequencesDB;
extern QorClientDB<FactionRec>                        g_factionDB;
extern QorClientDB<FactionGroupRec>                   g_factionGroupDB;
extern QorClientDB<FactionTemplateRec>                g_factionTemplateDB;
extern QorClientDB<ItemDisplayInfoRec>                g_itemDisplayInfoDB;
extern QorClientDB<TabardBackgroundTexturesRec>       g_tabardBackgroundTexturesDB;
extern QorClientDB<TabardEmblemTexturesRec>           g_tabardEmblemTexturesDB;
extern QorClientDB<PaperDollItemFrameRec>             g_paperDollItemFrameDB;
extern QorClientDB<CharVariationsRec>                 g_charVariationsDB;
// Source of both the weapon subclass list and the lists per item class. A subclass number is
// meaningful only together with its class, so look records up with ClientDBGetItemSubClass.
// Records with a negative m_classID are in the table but in none of the lists.
extern QorClientDB<ItemSubClassRec>                   g_itemSubClassDB;
extern QorClientDB<SkillLineRec>                      g_skillLineDB;
extern QorClientDB<SkillLineAbilityRec>               g_skillLineAbilityDB;
extern QorClientDB<SpellRec>                          g_spellDB;
extern QorClientDB<SpellIconRec>                      g_spellIconDB;
extern QorClientDB<SpellRadiusRec>                    g_spellRadiusDB;
extern QorClientDB<SpellRangeRec>                     g_spellRangeDB;
extern QorClientDB<SpellVisualRec>                    g_spellVisualDB;
extern QorClientDB<SpellVisualEffectNameRec>          g_spellVisualEffectNameDB;
extern QorClientDB<SpellVisualKitRec>                 g_spellVisualKitDB;
extern QorClientDB<CharBaseInfoRec>                   g_charBaseInfoDB;
extern QorClientDB<ChrProficiencyRec>                 g_chrProficiencyDB;
extern QorClientDB<MaterialRec>                       g_materialDB;
extern QorClientDB<WeaponImpactSoundsRec>             g_weaponImpactSoundsDB;
extern QorClientDB<SpellCastTimesRec>                 g_spellCastTimesDB;
extern QorClientDB<SpellDurationRec>                  g_spellDurationDB;
extern QorClientDB<SpellEffectNamesRec>               g_spellEffectNamesDB;
extern QorClientDB<SpellAuraNamesRec>                 g_spellAuraNamesDB;
extern QorClientDB<SpellDispelTypeRec>                g_spellDispelTypeDB;
extern QorClientDB<AreaTriggerRec>                    g_areaTriggerDB;
extern QorClientDB<SpellVisualAnimNameRec>            g_spellVisualAnimNameDB;
extern QorClientDB<TerrainTypeRec>                    g_terrainTypeDB;
extern QorClientDB<TerrainTypeSoundsRec>              g_terrainTypeSoundsDB;
extern QorClientDB<AreaPOIRec>                        g_areaPOIDB;
extern QorClientDB<AreaTableRec>                      g_areaTableDB;
extern QorClientDB<AttackAnimKitsRec>                 g_attackAnimKitsDB;
extern QorClientDB<AttackAnimTypesRec>                g_attackAnimTypesDB;
extern QorClientDB<SoundEntriesRec>                   g_soundEntriesDB;
// The 2 is part of the table's base name and so appears in the record type and the global alike.
extern QorClientDB<WeaponSwingSounds2Rec>             g_weaponSwingSounds2DB;
// Leading initials are lower case in the globals though not in the record types: UISoundLookupsRec
// goes with g_uiSoundLookupsDB, and NPCSoundsRec and QMOAreaTableRec follow the same pattern.
extern QorClientDB<UISoundLookupsRec>                 g_uiSoundLookupsDB;
extern QorClientDB<LanguagesRec>                      g_languagesDB;
extern QorClientDB<LanguageWordsRec>                  g_languageWordsDB;
extern QorClientDB<LockRec>                           g_lockDB;
extern QorClientDB<LockTypeRec>                       g_lockTypeDB;
extern QorClientDB<VocalUISoundsRec>                  g_vocalUISoundsDB;
extern QorClientDB<MapRec>                            g_mapDB;
extern QorClientDB<FootprintTexturesRec>              g_footprintTexturesDB;
extern QorClientDB<CharacterFacialHairStylesRec>      g_characterFacialHairStylesDB;
extern QorClientDB<CharacterCreateCamerasRec>         g_characterCreateCamerasDB;
extern QorClientDB<ZoneMusicRec>                      g_zoneMusicDB;
extern QorClientDB<SpellEffectCameraShakesRec>        g_spellEffectCameraShakesDB;
extern QorClientDB<HelmetGeosetVisDataRec>            g_helmetGeosetVisDataDB;
// ClientDBGetStringLookup reads this table and adds the upper limit check; it hands out the
// record's own m_String, which is to be used only while the table is loaded.
extern QorClientDB<StringLookupsRec>                  g_stringLookupsDB;
extern QorClientDB<GameObjectDisplayInfoRec>          g_gameObjectDisplayInfoDB;
extern QorClientDB<PageTextMaterialRec>               g_pageTextMaterialDB;
extern QorClientDB<ItemGroupSoundsRec>                g_itemGroupSoundsDB;
extern QorClientDB<FootstepTerrainLookupRec>          g_footstepTerrainLookupDB;
// The table that the start-up messages call DamageClass. It must hold exactly six records whose
// m_ID equals their row, one of them physical; changed data that breaks this ends the process at
// start-up.
extern QorClientDB<ResistancesRec>                    g_resistancesDB;
extern QorClientDB<TaxiNodesRec>                      g_taxiNodesDB;
extern QorClientDB<SheatheSoundLookupsRec>            g_sheatheSoundLookupsDB;
extern QorClientDB<TaxiPathRec>                       g_taxiPathDB;
extern QorClientDB<TaxiPathNodeRec>                   g_taxiPathNodeDB;
// At most one record may be the outdoor default and one the indoor default; a second of either
// kind fails an assertion at start-up.
extern QorClientDB<SoundProviderPreferencesRec>       g_soundProviderPreferencesDB;
extern QorClientDB<SoundSamplePreferencesRec>         g_soundSamplePreferencesDB;
extern QorClientDB<DeathThudLookupsRec>               g_deathThudLookupsDB;
// Exactly one record must have bit 0 of m_Flags set, the weapon class, and its m_ClassID selects
// the weapon records of g_itemSubClassDB. It loads after that table, so the lists that need both
// are built only once all tables are in.
extern QorClientDB<ItemClassRec>                      g_itemClassDB;
extern QorClientDB<NPCSoundsRec>                      g_npcSoundsDB;
extern QorClientDB<AreaMIDIAmbiencesRec>              g_areaMIDIAmbiencesDB;
extern QorClientDB<UnitBloodRec>                      g_unitBloodDB;
extern QorClientDB<UnitBloodLevelsRec>                g_unitBloodLevelsDB;
extern QorClientDB<SoundWaterTypeRec>                 g_soundWaterTypeDB;
extern QorClientDB<SpellItemEnchantmentRec>           g_spellItemEnchantmentDB;
extern QorClientDB<EmoteAnimsRec>                     g_emoteAnimsDB;
extern QorClientDB<EmotesRec>                         g_emotesDB;
extern QorClientDB<EmotesTextRec>                     g_emotesTextDB;
extern QorClientDB<EmotesTextDataRec>                 g_emotesTextDataDB;
extern QorClientDB<SpellFocusObjectRec>               g_spellFocusObjectDB;
extern QorClientDB<SpellVisualPrecastTransitionsRec>  g_spellVisualPrecastTransitionsDB;
extern QorClientDB<SpellShapeshiftFormRec>            g_spellShapeshiftFormDB;
extern QorClientDB<QMOAreaTableRec>                   g_qmoAreaTableDB;
extern QorClientDB<BankBagSlotPricesRec>              g_bankBagSlotPricesDB;
extern QorClientDB<TransportAnimationRec>             g_transportAnimationDB;
extern QorClientDB<SpellChainEffectsRec>              g_spellChainEffectsDB;
extern QorClientDB<CharTextureVariationsV2Rec>        g_charTextureVariationsV2DB;
extern QorClientDB<CharHairGeosetsRec>                g_charHairGeosetsDB;
extern QorClientDB<WorldMapAreaRec>                   g_worldMapAreaDB;
extern QorClientDB<WorldMapContinentRec>              g_worldMapContinentDB;
extern QorClientDB<SoundCharacterMacroLinesRec>       g_soundCharacterMacroLinesDB;
extern QorClientDB<WorldSafeLocsRec>                  g_worldSafeLocsDB;
extern QorClientDB<QuestSortRec>                      g_questSortDB;
extern QorClientDB<QuestInfoRec>                      g_questInfoDB;
extern QorClientDB<NamesProfanityRec>                 g_namesProfanityDB;
extern QorClientDB<NamesReservedRec>                  g_namesReservedDB;
extern QorClientDB<ItemVisualsRec>                    g_itemVisualsDB;
// Last in load order, index 106; index 107 gives null from ClientDBGetTableInfo.
extern QorClientDB<ItemVisualEffectsRec>              g_itemVisualEffectsDB;
