// The 107 table objects, their load order, the start-up checks and the lookups derived from
// them.
#include "DB/DBClient/ClientDB.h"

#include "Common/ClientTables.h"
#include "YErr.h"
#include "stpl.h"

#include <cstdio>
#include <sys/types.h>

// Every table, in load order: X(file base name, lower-camel name of its global).
#define CLIENTDB_TABLES(X) \
  X(GroundEffectTexture, groundEffectTexture) \
  X(GroundEffectDoodad, groundEffectDoodad) \
  X(CameraShakes, cameraShakes) \
  X(CreatureDisplayInfo, creatureDisplayInfo) \
  X(CreatureDisplayInfoExtra, creatureDisplayInfoExtra) \
  X(CreatureFamily, creatureFamily) \
  X(CreatureModelData, creatureModelData) \
  X(CreatureSoundData, creatureSoundData) \
  X(CreatureType, creatureType) \
  X(CharStartOutfit, charStartOutfit) \
  X(ChrClasses, chrClasses) \
  X(ChrRaces, chrRaces) \
  X(CinematicCamera, cinematicCamera) \
  X(CinematicSequences, cinematicSequences) \
  X(Faction, faction) \
  X(FactionGroup, factionGroup) \
  X(FactionTemplate, factionTemplate) \
  X(ItemDisplayInfo, itemDisplayInfo) \
  X(TabardBackgroundTextures, tabardBackgroundTextures) \
  X(TabardEmblemTextures, tabardEmblemTextures) \
  X(PaperDollItemFrame, paperDollItemFrame) \
  X(CharVariations, charVariations) \
  X(ItemSubClass, itemSubClass) \
  X(SkillLine, skillLine) \
  X(SkillLineAbility, skillLineAbility) \
  X(Spell, spell) \
  X(SpellIcon, spellIcon) \
  X(SpellRadius, spellRadius) \
  X(SpellRange, spellRange) \
  X(SpellVisual, spellVisual) \
  X(SpellVisualEffectName, spellVisualEffectName) \
  X(SpellVisualKit, spellVisualKit) \
  X(CharBaseInfo, charBaseInfo) \
  X(ChrProficiency, chrProficiency) \
  X(Material, material) \
  X(WeaponImpactSounds, weaponImpactSounds) \
  X(SpellCastTimes, spellCastTimes) \
  X(SpellDuration, spellDuration) \
  X(SpellEffectNames, spellEffectNames) \
  X(SpellAuraNames, spellAuraNames) \
  X(SpellDispelType, spellDispelType) \
  X(AreaTrigger, areaTrigger) \
  X(SpellVisualAnimName, spellVisualAnimName) \
  X(TerrainType, terrainType) \
  X(TerrainTypeSounds, terrainTypeSounds) \
  X(AreaPOI, areaPOI) \
  X(AreaTable, areaTable) \
  X(AttackAnimKits, attackAnimKits) \
  X(AttackAnimTypes, attackAnimTypes) \
  X(SoundEntries, soundEntries) \
  X(WeaponSwingSounds2, weaponSwingSounds2) \
  X(UISoundLookups, uiSoundLookups) \
  X(Languages, languages) \
  X(LanguageWords, languageWords) \
  X(Lock, lock) \
  X(LockType, lockType) \
  X(VocalUISounds, vocalUISounds) \
  X(Map, map) \
  X(FootprintTextures, footprintTextures) \
  X(CharacterFacialHairStyles, characterFacialHairStyles) \
  X(CharacterCreateCameras, characterCreateCameras) \
  X(ZoneMusic, zoneMusic) \
  X(SpellEffectCameraShakes, spellEffectCameraShakes) \
  X(HelmetGeosetVisData, helmetGeosetVisData) \
  X(StringLookups, stringLookups) \
  X(GameObjectDisplayInfo, gameObjectDisplayInfo) \
  X(PageTextMaterial, pageTextMaterial) \
  X(ItemGroupSounds, itemGroupSounds) \
  X(FootstepTerrainLookup, footstepTerrainLookup) \
  X(Resistances, resistances) \
  X(TaxiNodes, taxiNodes) \
  X(SheatheSoundLookups, sheatheSoundLookups) \
  X(TaxiPath, taxiPath) \
  X(TaxiPathNode, taxiPathNode) \
  X(SoundProviderPreferences, soundProviderPreferences) \
  X(SoundSamplePreferences, soundSamplePreferences) \
  X(DeathThudLookups, deathThudLookups) \
  X(ItemClass, itemClass) \
  X(NPCSounds, npcSounds) \
  X(AreaMIDIAmbiences, areaMIDIAmbiences) \
  X(UnitBlood, unitBlood) \
  X(UnitBloodLevels, unitBloodLevels) \
  X(SoundWaterType, soundWaterType) \
  X(SpellItemEnchantment, spellItemEnchantment) \
  X(EmoteAnims, emoteAnims) \
  X(Emotes, emotes) \
  X(EmotesText, emotesText) \
  X(EmotesTextData, emotesTextData) \
  X(SpellFocusObject, spellFocusObject) \
  X(SpellVisualPrecastTransitions, spellVisualPrecastTransitions) \
  X(SpellShapeshiftForm, spellShapeshiftForm) \
  X(QMOAreaTable, qmoAreaTable) \
  X(BankBagSlotPrices, bankBagSlotPrices) \
  X(TransportAnimation, transportAnimation) \
  X(SpellChainEffects, spellChainEffects) \
  X(CharTextureVariationsV2, charTextureVariationsV2) \
  X(CharHairGeosets, charHairGeosets) \
  X(WorldMapArea, worldMapArea) \
  X(WorldMapContinent, worldMapContinent) \
  X(SoundCharacterMacroLines, soundCharacterMacroLines) \
  X(WorldSafeLocs, worldSafeLocs) \
  X(QuestSort, questSort) \
  X(QuestInfo, questInfo) \
  X(NamesProfanity, namesProfanity) \
  X(NamesReserved, namesReserved) \
  X(ItemVisuals, itemVisuals) \
  X(ItemVisualEffects, itemVisualEffects)

// Turns each list entry into a global: X(Spell, spell) becomes QorClientDB<SpellRec> g_spellDB.
// The same list drives loading, unloading and the record descriptions, so an entry there reaches
// all of them; the extern declaration in the header is written by hand. The expansion stays
// outside the unnamed namespace because other files link to these objects.
#define CLIENTDB_DEFINE(Name, name) QorClientDB<Name##Rec> g_##name##DB;
CLIENTDB_TABLES(CLIENTDB_DEFINE)

namespace {

// ---- derived state ---------------------------------------------------------------------------
int32_t                               s_physicalDamageClassID = -1;
// Points at a record held by g_itemClassDB. The other record pointers below likewise refer to
// records of their tables and own nothing, so they are valid only while those tables stay loaded.
ItemClassRec*                         s_weaponClassRecPtr     = nullptr;
// Indexed by m_subClassID, not by row; after start-up every entry is set.
TYGrowableArray<ItemSubClassRec*>     s_weaponSubClasses;
ItemSubClassRec*                      s_unarmedWeaponSubclass = nullptr;
SoundProviderPreferencesRec*          s_defaultOutdoorProviderPrefs = nullptr;
SoundProviderPreferencesRec*          s_defaultIndoorProviderPrefs  = nullptr;
// One list per item class, indexed by subclass number. Unlike in the weapon list, a gap in the
// numbers is allowed here and stays a null entry.
TYGrowableArray<ItemSubClassRec*>     s_itemSubClassList[NUM_ITEMCLASSES];

#define CLIENTDB_INFO(Name, name) &Name##Rec::Info(),
const DBRECORDINFO* const s_tableInfos[] = {CLIENTDB_TABLES(CLIENTDB_INFO)};
// Stops the build when the list and CLIENTDB_NUM_TABLES disagree. ClientDBGetTableInfo checks its
// index against that constant, so a mismatch would let it read past the array or hide the last
// tables.
static_assert(sizeof(s_tableInfos) / sizeof(s_tableInfos[0]) == CLIENTDB_NUM_TABLES);

// Sizes a list to `count` null entries, freeing it for 0 (new entries are not cleared).
void SizeList(TYGrowableArray<ItemSubClassRec*>& list, uint32_t count) {
  if (!count) {
    list.Clear();
    return;
  }
  list.SetCount(count);
  // Clears every entry, not just added ones, so no pointer from an earlier load survives in a
  // reused list.
  for (uint32_t i = 0; i < count; ++i)
    list[i] = nullptr;
}

// A subclass number sizes its class's list: refuse one that would make it unbounded.
void CheckSubClassID(const ItemSubClassRec* rec) {
  // 65535 passes and 65536 is fatal. Both list builders call this before they add 1 to the number
  // and size a list by it, so no list grows beyond 65536 entries.
  if (rec->m_subClassID <= MAX_ITEMSUBCLASSID)
    return;
  YErrSetFatalLocation(__FILE__, __LINE__);
  YErrFatal("Error, item subclass %d of item class %d in the ItemSubClass table is out of range!", rec->m_subClassID,
            rec->m_classID);
}

void LoadTables() {
#define CLIENTDB_LOAD(Name, name) g_##name##DB.Load();
  CLIENTDB_TABLES(CLIENTDB_LOAD)
}

// Demands six records numbered like their rows, with exactly one physical class (bit 0 of
// m_Flags), and that one at either end so that the others form one block. Physical in row 0 sets
// only after, in row 5 only before, and both pass; in row 2 rows 0 and 1 set before and row 3 sets
// after, which is fatal.
void CheckDamageClasses() {
  s_physicalDamageClassID = -1;
  YPARAMCHECK(g_resistancesDB.GetNumRecords() == 6,
              "Error, the DamageClass table doesn't have the right # of entries!");
  bool nonphysicalSeen = false, before = false, after = false;
  for (int32_t r = 0; r < g_resistancesDB.GetNumRecords(); ++r) {
    ResistancesRec* rec = g_resistancesDB.GetRecordByIndex(r);
    if (rec->m_Flags & 1) {
      YPARAMCHECK(s_physicalDamageClassID == -1,
                  "Error, two physical damage types found in DamageClass table!");
      // The row index can serve as the class id because the check below requires m_ID to be the
      // same number.
      s_physicalDamageClassID = r;
      // Freezes whether a nonphysical record came earlier; nonphysicalSeen itself goes on changing
      // in later rows.
      before                  = nonphysicalSeen;
    }
    YPARAMCHECK(rec->m_ID == r, "Error, the DamageClass table isn't numbered consecutively!");
    if (!(rec->m_Flags & 1)) {
      nonphysicalSeen = true;
      if (s_physicalDamageClassID != -1)
        after = true;
    }
  }
  YPARAMCHECK(!(before && after), "Error, nonphysical damage types in DamageClass table are not contiguous!");
  YPARAMCHECK(s_physicalDamageClassID != -1, "Error, no physical damage class found in DamageClass table!");
}

// Finds the one ItemClass record with bit 0 of m_Flags set. None or a second one fails an
// assertion. BuildWeaponSubClasses reads the result without a null test, so this has to run first.
void FindWeaponClass() {
  s_weaponClassRecPtr = nullptr;
  for (int32_t r = g_itemClassDB.GetNumRecords() - 1; r >= 0; --r) {
    ItemClassRec* rec = g_itemClassDB.GetRecordByIndex(r);
    YASSERT(rec);
    if (!(rec->m_Flags & 1))
      continue;
    // A negated string literal is false, so reaching this statement fails the assertion, with the
    // text as its message.
    if (s_weaponClassRecPtr)
      YASSERT(!"Error, only one entry in the ItemClass can be a weapon!");
    s_weaponClassRecPtr = rec;
  }
  if (!s_weaponClassRecPtr)
    YASSERT(!"Error, at least one entry in the ItemClass has to be a weapon!");
  YASSERT(s_weaponClassRecPtr);
}

// Works in two passes over ItemSubClass: the first finds the highest weapon subclass number, which
// sizes the list, and the second puts each record at its number. The list is then checked for
// gaps: numbers 0, 1 and 3 give four entries, entry 2 stays null, and the contiguity assertion
// fails.
void BuildWeaponSubClasses() {
  s_weaponSubClasses.Clear();
  s_unarmedWeaponSubclass = nullptr;
  int32_t weaponClass = s_weaponClassRecPtr->m_ClassID;
  int32_t count       = 0;
  for (int32_t r = 0; r < g_itemSubClassDB.GetNumRecords(); ++r) {
    ItemSubClassRec* rec = g_itemSubClassDB.GetRecordByIndex(r);
    if (rec->m_classID != weaponClass)
      continue;
    CheckSubClassID(rec);
    if (rec->m_subClassID + 1 > count)
      count = rec->m_subClassID + 1;
  }
  SizeList(s_weaponSubClasses, (uint32_t)count);
  // Runs from the last row to the first, so of two records with the same number the one in the
  // earlier row is kept.
  for (int32_t r = g_itemSubClassDB.GetNumRecords() - 1; r >= 0; --r) {
    ItemSubClassRec* rec = g_itemSubClassDB.GetRecordByIndex(r);
    if (rec->m_classID != weaponClass)
      continue;
    s_weaponSubClasses[(uint32_t)rec->m_subClassID] = rec;
    // Bit 0x4 marks the unarmed subclass; exactly one weapon subclass must have it.
    if (!(rec->m_flags & 0x4))
      continue;
    if (s_unarmedWeaponSubclass)
      YASSERT(!"Error, only one weapon subclass can be unarmed!");
    s_unarmedWeaponSubclass = rec;
  }
  if (!s_unarmedWeaponSubclass)
    YASSERT(!"Error, there has to be one weapon subclass that's marked as unarmed!");
  for (int32_t i = (int32_t)s_weaponSubClasses.Count() - 1; i >= 0; --i) {
    if (!s_weaponSubClasses[i])
      YASSERT(!"Error, weapon subclasses in the ItemSubClass table have to be contiguous!");
    // The limits are inclusive: a parry value of 4 and a ready or attack value of 6 still pass.
    YASSERT(s_weaponSubClasses[i]->m_weaponParrySeq <= NUM_WEAPONPARRYSEQS);
    YASSERT(s_weaponSubClasses[i]->m_weaponReadySeq <= NUM_WEAPONREADYSEQS);
    YASSERT(s_weaponSubClasses[i]->m_weaponAttackSeq <= NUM_WEAPONATTACKSEQS);
  }
}

// Picks the default records by flag: bit 0 for outdoor, bit 1 for indoor. A record with both bits
// counts as outdoor only, because the indoor test is in the else branch. Two defaults of one kind
// fail an assertion, but a missing one does not: its pointer stays null and the getter returns
// null.
void FindProviderDefaults() {
  s_defaultOutdoorProviderPrefs = nullptr;
  s_defaultIndoorProviderPrefs  = nullptr;
  for (int32_t r = g_soundProviderPreferencesDB.GetNumRecords() - 1; r >= 0; --r) {
    SoundProviderPreferencesRec* rec = g_soundProviderPreferencesDB.GetRecordByIndex(r);
    YASSERT(rec);
    if (rec->m_Flags & 1) {
      YASSERT(!s_defaultOutdoorProviderPrefs);
      s_defaultOutdoorProviderPrefs = rec;
    } else if (rec->m_Flags & 2) {
      YASSERT(!s_defaultIndoorProviderPrefs);
      s_defaultIndoorProviderPrefs = rec;
    }
  }
}

// Builds the lists for all item classes the same way: highest number per class first, then the
// lists, then the records. For class 2 with subclasses 0 and 4, counts[2] becomes 5 and entries 1
// to 3 stay null. Records with a negative class are left out in both passes.
void BuildItemSubClassLists() {
  int32_t counts[NUM_ITEMCLASSES] = {};
  for (int32_t r = 0; r < g_itemSubClassDB.GetNumRecords(); ++r) {
    ItemSubClassRec* rec = g_itemSubClassDB.GetRecordByIndex(r);
    if (rec->m_classID < 0)
      continue;
    // Must come before the class is used as an index into counts, which has one slot per item
    // class.
    YASSERT(rec->m_classID < NUM_ITEMCLASSES);
    CheckSubClassID(rec);
    if (rec->m_subClassID + 1 > counts[rec->m_classID])
      counts[rec->m_classID] = rec->m_subClassID + 1;
  }
  // Classes without records are sized too, with 0, which frees whatever list they had before.
  for (int32_t c = 0; c < NUM_ITEMCLASSES; ++c)
    SizeList(s_itemSubClassList[c], (uint32_t)counts[c]);
  for (int32_t r = 0; r < g_itemSubClassDB.GetNumRecords(); ++r) {
    ItemSubClassRec* rec = g_itemSubClassDB.GetRecordByIndex(r);
    if (rec->m_classID < 0)
      continue;
    YASSERT(s_itemSubClassList[rec->m_classID].Count() > (uint)rec->m_subClassID);
    // Rows run forward here, so of two records with the same class and number the later row is
    // kept, the reverse of the weapon list.
    s_itemSubClassList[rec->m_classID][(uint32_t)rec->m_subClassID] = rec;
  }
}

// The weapon subclass `subclassID`, asserted present.
ItemSubClassRec* WeaponSubClass(uint32_t subclassID) {
  YASSERT(subclassID < s_weaponSubClasses.Count());
  YASSERT(s_weaponSubClasses[subclassID]);
  return s_weaponSubClasses[subclassID];
}

}  // namespace

// ---- start-up and shut-down ------------------------------------------------------------------
void ClientDBInitialize() {
  // The order matters: every step below reads loaded tables, and BuildWeaponSubClasses needs the
  // class that FindWeaponClass stored. The readers are installed last, so shared code gets them
  // only after the checks have passed.
  LoadTables();
  CheckDamageClasses();
  FindWeaponClass();
  BuildWeaponSubClasses();
  FindProviderDefaults();
  BuildItemSubClassLists();
  ClientTablesInstall(ClientDBSharedTables());
}

void ClientDBDestroy() {
  // Removed first, so that shared code has no readers into tables that are being unloaded.
  ClientTablesInstall(nullptr);
#define CLIENTDB_UNLOAD(Name, name) g_##name##DB.Unload();
  CLIENTDB_TABLES(CLIENTDB_UNLOAD)
  s_physicalDamageClassID       = -1;
  // These pointers referred to records of the tables just unloaded; reset, they make the getters
  // assert or return null instead of handing out stale records.
  s_weaponClassRecPtr           = nullptr;
  s_unarmedWeaponSubclass       = nullptr;
  s_defaultOutdoorProviderPrefs = nullptr;
  s_defaultIndoorProviderPrefs  = nullptr;
  s_weaponSubClasses.Clear();
  for (auto& list : s_itemSubClassList)
    list.Clear();
}

const DBRECORDINFO* ClientDBGetTableInfo(uint32_t index) {
  return index < CLIENTDB_NUM_TABLES ? s_tableInfos[index] : nullptr;
}

// ---- derived lookups -------------------------------------------------------------------------
const char* ClientDBGetStringLookup(int32_t lookup) {
  YASSERT(lookup < NUM_STRINGLOOKUPS);
  StringLookupsRec* rec = g_stringLookupsDB.GetRecord(lookup);
  return rec ? rec->m_String : nullptr;
}

int32_t ClientDBGetPhysicalDamageClass() {
  // -1 cast to unsigned is 0xffffffff, so this fails before ClientDBInitialize and after
  // ClientDBDestroy.
  YASSERTTEXT((uint32_t)s_physicalDamageClassID != 0xffffffff, "s_physicalDamageClassID != 0xffffffff");
  return s_physicalDamageClassID;
}

ResistancesRec* ClientDBGetDamageClassRec(int32_t damageClass) { return g_resistancesDB.GetRecord(damageClass); }

uint32_t ClientDBGetNumWeaponSubclasses() { return s_weaponSubClasses.Count(); }

int32_t ClientDBGetWeaponParrySeq(uint32_t subclassID) { return WeaponSubClass(subclassID)->m_weaponParrySeq; }
int32_t ClientDBGetWeaponReadySeq(uint32_t subclassID) { return WeaponSubClass(subclassID)->m_weaponReadySeq; }
int32_t ClientDBGetWeaponAttackSeq(uint32_t subclassID) { return WeaponSubClass(subclassID)->m_weaponAttackSeq; }
// Gives 0 or 2, not 0 or 1, so test the result against 0.
int32_t ClientDBGetWeaponSubclassFlag(uint32_t subclassID) { return WeaponSubClass(subclassID)->m_flags & 0x2; }

int32_t ClientDBGetUnarmedWeaponSubclass() {
  YASSERT(s_unarmedWeaponSubclass);
  return s_unarmedWeaponSubclass->m_subClassID;
}

SoundProviderPreferencesRec* ClientDBGetDefaultIndoorProviderPrefs() { return s_defaultIndoorProviderPrefs; }
SoundProviderPreferencesRec* ClientDBGetDefaultOutdoorProviderPrefs() { return s_defaultOutdoorProviderPrefs; }

ItemSubClassRec* ClientDBGetItemSubClass(uint32_t classID, uint32_t subClassID) {
  // The class test comes first because it guards the index in the second one. Both arguments are
  // unsigned, so a caller's -1 arrives as 4294967295 and gives null.
  if (classID >= (uint32_t)NUM_ITEMCLASSES || subClassID >= s_itemSubClassList[classID].Count())
    return nullptr;
  return s_itemSubClassList[classID][subClassID];
}
