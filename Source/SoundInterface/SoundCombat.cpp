// Combat, item and footstep sounds. Values that come from a peer or a table (a subclass, a kind,
// a material, a terrain sound, an item sound type) are checked against their arrays: outside,
// nothing plays and one debug line says why. Rows outside their bounds are skipped the same way.
#include "SoundInterface/SoundCombat.h"
#include "SoundInterface/SoundHooks.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundInterfaceInt.h"

#include "DB/DBClient/ClientDB.h"
#include "Os/OSSystem.h"

#include <unordered_map>
#include <vector>

using NQuillan::C3Vector;

namespace {

// The impact sounds of one weapon subclass, by impact kind, parry type and critical hit. An entry
// of 0 means no sound.
struct IMPACTS {
  uint32_t entry[SOUND_IMPACT_KINDS][SOUND_PARRY_TYPES][2];   // {normal, critical}
};

// The sounds of one lookup key, indexed by material. Both vectors have exactly s_materials
// elements, so one bounds check covers either. The first is used when the caller's flag is true,
// the second when it is false.
struct SHEATHSOUNDS {
  std::vector<uint32_t> first;
  std::vector<uint32_t> second;
};

// The sounds of one footstep set, indexed by terrain sound identifier and not by terrain type;
// SoundInterfaceGetFootstepSound translates between them.
struct FOOTSTEPS {
  uint32_t normal[SOUND_MAX_TERRAINS];
  uint32_t splash[SOUND_MAX_TERRAINS];
};

constexpr uint8_t ITEM_WEAPON = 2;
constexpr uint8_t ITEM_ARMOR  = 4;

// Indexed by weapon subclass. Being empty, before the build or after the free, switches off parry
// and impact sounds.
std::vector<IMPACTS>                            s_impacts;
uint32_t                                        s_swings[SOUND_SWING_TYPES][2];
std::unordered_map<int32_t, SHEATHSOUNDS>       s_sheaths;
// One past the highest usable material index, and the length of each vector in s_sheaths. The two
// must change together, which is why BuildSheaths clears the map before it sets this.
uint32_t                                        s_materials = 0;
std::unordered_map<int32_t, FOOTSTEPS>          s_footsteps;
uint32_t                                        s_terrains  = 0;
// Running totals that building or freeing the footstep cache does not reset. The first counts
// every request, the second those within hearing range.
uint32_t                                        s_footstepsRequested = 0;
uint32_t                                        s_footstepsAccepted  = 0;

void Skipped(const char* text) {
  OsOutputDebugString("sound tables: row skipped: %s\n", text);
}

void Refused(const char* text) {
  OsOutputDebugString("combat sound: nothing played: %s\n", text);
}

// The common exit for most combat sounds. Entry 0 is the tables' "no sound" and is dropped here,
// so callers can pass a looked-up value straight in.
void PlayRaised(uint32_t entry, const C3Vector& position, float volume = 1.0f) {
  if (!entry)
    return;
  C3Vector at(position.x, position.y, position.z + SOUND_COMBAT_RAISE);
  SoundInterfacePlaySound((int32_t)entry, &at, -1, volume);
}

// Reduces a material to one of two parry types by its flag; an unknown material counts as type 0.
uint32_t ParryType(uint32_t material) { return ItemMaterialFlagSet(material) ? 1 : 0; }

// The attacker's subclass and parry type; false when the subclass is outside the table.
bool WeaponSoundType(const SOUNDITEMDESC* attacker, uint32_t* subclass, uint32_t* parryType) {
  // Without the weapon sound table no subclass has a sound (and the unarmed one is not asked for).
  if (s_impacts.empty()) {
    Refused("weaponType < ClientDBGetNumWeaponSubclasses()");
    return false;
  }
  // No attacker item means an unarmed hit, which has its own subclass and parry type 0.
  if (attacker) {
    if (attacker->classId != ITEM_WEAPON)
      Refused("item->m_classID == ITEM_WEAPON");   // the descriptor is still used
    *subclass  = attacker->subclass;
    *parryType = ParryType(attacker->material);
  } else {
    *subclass  = (uint32_t)ClientDBGetUnarmedWeaponSubclass();
    *parryType = 0;
  }
  // The subclass indexes s_impacts directly afterwards, so it must be checked here. An unarmed
  // subclass that is negative has become a huge number through the cast and is refused too.
  if (*subclass >= s_impacts.size()) {
    Refused("weaponType < ClientDBGetNumWeaponSubclasses()");
    return false;
  }
  return true;
}

// Does not check kind: callers must pass one below SOUND_IMPACT_KINDS. The parry type used here is
// that of the attacker's weapon; what was struck is expressed by kind alone.
void PlayImpact(const SOUNDITEMDESC* attacker, uint32_t kind, bool critical, const C3Vector& position) {
  uint32_t subclass;
  uint32_t parryType;
  if (!WeaponSoundType(attacker, &subclass, &parryType))
    return;
  PlayRaised(s_impacts[subclass].entry[kind][parryType][critical ? 1 : 0], position);
}

// Starts from zeroed entries, so combinations without a row stay silent. Rows are read from last
// to first, so the earlier of two duplicates wins.
void BuildImpacts() {
  s_impacts.assign(ClientDBGetNumWeaponSubclasses(), IMPACTS{});
  for (int32_t i = g_weaponImpactSoundsDB.GetNumRecords() - 1; i >= 0; --i) {
    const WeaponImpactSoundsRec* row = g_weaponImpactSoundsDB.GetRecordByIndex(i);
    // As unsigned numbers, negative identifiers also fail this comparison, which protects the
    // indexing below.
    if ((uint32_t)row->m_WeaponSubClassID >= s_impacts.size()) {
      Skipped("rec->m_WeaponSubClassID < (int)ClientDBGetNumWeaponSubclasses()");
      continue;
    }
    if ((uint32_t)row->m_ParrySoundType >= SOUND_PARRY_TYPES) {
      Skipped("rec->m_ParrySoundType < NUM_PARRYMATERIALS");
      continue;
    }
    IMPACTS& impacts = s_impacts[row->m_WeaponSubClassID];
    for (uint32_t k = 0; k < SOUND_IMPACT_KINDS; ++k) {
      impacts.entry[k][row->m_ParrySoundType][0] = (uint32_t)row->m_ImpactSoundID[k];
      impacts.entry[k][row->m_ParrySoundType][1] = (uint32_t)row->m_CritImpactSoundID[k];
    }
  }
}

// The array outlives a rebuild, so it is zeroed first; otherwise a sound whose row is gone would
// keep playing.
void BuildSwings() {
  for (auto& swing : s_swings)
    swing[0] = swing[1] = 0;
  for (int32_t i = g_weaponSwingSounds2DB.GetNumRecords() - 1; i >= 0; --i) {
    const WeaponSwingSounds2Rec* row = g_weaponSwingSounds2DB.GetRecordByIndex(i);
    // Both values become array indices, and the critical column may only be 0 or 1.
    if ((uint32_t)row->m_SwingType >= SOUND_SWING_TYPES || (uint32_t)row->m_Crit >= 2)
      continue;
    s_swings[row->m_SwingType][row->m_Crit] = (uint32_t)row->m_SoundID;
  }
}

// Expands the lookup rows into full vectors per key, so that playing needs one find and one index.
void BuildSheaths() {
  s_sheaths.clear();
  int32_t maxMaterial = g_materialDB.GetMaxID();
  // Identifiers start at 0, so a highest material of 8 gives 9 places. An empty table with a
  // negative maximum gives none, and every material is then refused.
  s_materials = maxMaterial < 0 ? 0 : (uint32_t)maxMaterial + 1;
  if (s_materials > SOUND_MAX_MATERIALS)
    s_materials = SOUND_MAX_MATERIALS;
  for (int32_t i = g_sheatheSoundLookupsDB.GetNumRecords() - 1; i >= 0; --i) {
    const SheatheSoundLookupsRec* row = g_sheatheSoundLookupsDB.GetRecordByIndex(i);
    // The first row seen for a key creates its vectors filled with 0, before any single material
    // is written into them.
    auto [it, added] = s_sheaths.try_emplace(row->m_LookupKey);
    SHEATHSOUNDS& sounds = it->second;
    if (added) {
      sounds.first.assign(s_materials, 0);
      sounds.second.assign(s_materials, 0);
    }
    // A row bound to a material changes only that place, and is dropped if the material lies
    // outside the table.
    if (row->m_UseMaterial) {
      if ((uint32_t)row->m_MaterialID < s_materials) {
        sounds.first[row->m_MaterialID]  = (uint32_t)row->m_SoundID;
        sounds.second[row->m_MaterialID] = (uint32_t)row->m_AltSoundID;
      }
      continue;
    }
    // A row without a material fills every place and overwrites what was there. Since rows run
    // from last to first, a material row at index 2 refines a general row at index 5, while a
    // material row at index 7 would be covered by it.
    sounds.first.assign(s_materials, (uint32_t)row->m_SoundID);
    sounds.second.assign(s_materials, (uint32_t)row->m_AltSoundID);
  }
}

}  // namespace

// ---- tables ----------------------------------------------------------------------------------------
void SoundInterfaceBuildCombatTables() {
  BuildSheaths();
  BuildSwings();
  BuildImpacts();
}

// Clearing s_impacts is also what makes later parry and impact calls return without playing.
void SoundInterfaceFreeCombatTables() {
  s_sheaths.clear();
  s_impacts.clear();
  s_impacts.shrink_to_fit();
}

// Must run before footsteps can sound: until then there are no sets and each lookup gives 0.
void SoundInterfaceBuildFootstepCache() {
  s_footsteps.clear();
  int32_t maxTerrain = g_terrainTypeSoundsDB.GetMaxID();
  // A highest identifier of 12 gives 13 terrains. The limit keeps the count within the fixed
  // arrays of FOOTSTEPS.
  s_terrains = maxTerrain < 0 ? 0 : (uint32_t)maxTerrain + 1;
  if (s_terrains > SOUND_MAX_TERRAINS) {
    Skipped("numTerrains < sizeof(uint)*8");
    s_terrains = SOUND_MAX_TERRAINS;
  }
  for (int32_t i = g_footstepTerrainLookupDB.GetNumRecords() - 1; i >= 0; --i) {
    const FootstepTerrainLookupRec* row = g_footstepTerrainLookupDB.GetRecordByIndex(i);
    if ((uint32_t)row->m_TerrainSoundID >= s_terrains) {
      Skipped("(uint)rec->m_TerrainSoundID < numTerrains");
      continue;
    }
    // A new set starts zeroed, so terrains without a row are silent. For a repeated set and
    // terrain the earlier table row is written last and stays.
    auto [it, added] = s_footsteps.try_emplace(row->m_FootstepSetID, FOOTSTEPS{});
    it->second.normal[row->m_TerrainSoundID] = (uint32_t)row->m_SoundID;
    it->second.splash[row->m_TerrainSoundID] = (uint32_t)row->m_AltSoundID;
  }
}

void SoundInterfaceFreeFootstepCache() { s_footsteps.clear(); }

void SoundInterfaceFootstepCounts(uint32_t* requested, uint32_t* accepted) {
  *requested = s_footstepsRequested;
  *accepted  = s_footstepsAccepted;
}

// Checks the same bounds as the playing functions but answers 0 without a debug line.
uint32_t SoundInterfaceGetImpactSound(uint32_t subclass, uint32_t kind, uint32_t parryType, bool critical) {
  if (subclass >= s_impacts.size() || kind >= SOUND_IMPACT_KINDS || parryType >= SOUND_PARRY_TYPES)
    return 0;
  return s_impacts[subclass].entry[kind][parryType][critical ? 1 : 0];
}

// An unknown key or material gives 0. The material check holds for both vectors because they were
// built with s_materials elements.
uint32_t SoundInterfaceGetSheathSound(uint32_t key, uint32_t material, bool flag) {
  auto it = s_sheaths.find((int32_t)key);
  if (it == s_sheaths.end() || material >= s_materials)
    return 0;
  return flag ? it->second.first[material] : it->second.second[material];
}

bool ItemMaterialFlagSet(uint32_t material) {
  const MaterialRec* row = g_materialDB.GetRecord((int32_t)material);
  return row && (row->m_Flags & 1);
}

// ---- combat ----------------------------------------------------------------------------------------
void SoundInterfacePlayParrySound(const SOUNDITEMDESC* attacker, const SOUNDITEMDESC& parrying, bool critical,
                                  const C3Vector& position) {
  // Returns before any debug line, so a missing impact table is not reported for each parry.
  if (s_impacts.empty())
    return;
  // The parrying item chooses the kind: 5 or 6 for a weapon, 3 or 4 for armor, the lower number
  // when its material is flagged. Anything else is reported and still plays kind 0.
  uint32_t pt   = ParryType(parrying.material);
  uint32_t kind = 0;
  if (parrying.classId == ITEM_WEAPON)
    kind = pt == 1 ? 5 : 6;
  else if (parrying.classId == ITEM_ARMOR)
    kind = pt == 1 ? 3 : 4;
  else
    Refused("parrying object is not a weapon or armor..something is wrong here!");
  PlayImpact(attacker, kind, critical, position);
}

void SoundInterfacePlayImpactSound(const SOUNDITEMDESC* attacker, uint32_t impactKind, bool critical,
                                   const C3Vector& position) {
  // PlayImpact uses the kind as an index without checking it, so an outside value has to stop
  // here.
  if (impactKind >= SOUND_IMPACT_KINDS) {
    Refused("impact kind out of range");
    return;
  }
  PlayImpact(attacker, impactKind, critical, position);
}

// The quiet form plays the same entry at half volume.
void SoundInterfacePlaySwingSound(uint32_t swingType, bool critical, const C3Vector& position, bool quiet) {
  if (swingType >= SOUND_SWING_TYPES)
    return;
  PlayRaised(s_swings[swingType][critical ? 1 : 0], position, quiet ? 0.5f : 1.0f);
}

void SoundInterfacePlayDeflectSound(const C3Vector& position) { PlayRaised(SOUND_ENTRY_DEFLECT, position); }

void SoundInterfacePlayImmuneSound(const C3Vector& position) { PlayRaised(SOUND_ENTRY_IMMUNE, position); }

// Plays the material's foley sound; a row without one holds 0 and is dropped by PlayRaised.
void SoundInterfacePlayMaterialSound(uint32_t material, const C3Vector& position) {
  const MaterialRec* row = g_materialDB.GetRecord((int32_t)material);
  if (row)
    PlayRaised((uint32_t)row->m_FoleySoundID, position);
}

// The item's class, not its subclass, is the lookup key. A class without sheath sounds is normal
// and stays silent, while a material outside the table is reported.
void SoundInterfacePlaySheathSound(const SOUNDITEMDESC& item, bool flag, const C3Vector& position) {
  auto it = s_sheaths.find(item.classId);
  if (it == s_sheaths.end())
    return;
  if (item.material >= s_materials) {
    Refused("material outside the sheath table");
    return;
  }
  PlayRaised(flag ? it->second.first[item.material] : it->second.second[item.material], position);
}

// Goes from the spell to its school and from there to the school's sound; a gap at any step plays
// nothing. The sound is placed at the object's own position, without the raise used for weapon
// sounds.
void SoundInterfacePlaySpellSchoolSound(uint32_t spell, CGObject_C* object) {
  const SpellRec*       row    = g_spellDB.GetRecord((int32_t)spell);
  const ResistancesRec* school = row ? g_resistancesDB.GetRecord(row->m_School) : nullptr;
  if (!school || !school->m_SoundID || !object)
    return;
  C3Vector position;
  SoundHooks().ObjectPosition(object, &position);
  SoundInterfacePlaySound(school->m_SoundID, &position, -1, 1.0f);
}

// ---- items -----------------------------------------------------------------------------------------
void SoundInterfacePlayItemSound(uint32_t soundType, CGObject_C* item) {
  if (soundType >= SOUND_ITEM_SOUNDS) {
    Refused("soundType < NUM_ITEMSOUNDS");
    return;
  }
  // A null item never reaches the hook. Without a row, or with 0 in the wanted place, nothing
  // plays; otherwise the sound is played without a position.
  const ItemGroupSoundsRec* row = item ? SoundHooks().ItemGroupSounds(item) : nullptr;
  if (row && row->m_Sound[soundType])
    SoundInterfacePlaySound2D(row->m_Sound[soundType], -1);
}

// Finds the same kind of row through the display identifier, for callers that have no item object.
void SoundInterfacePlayItemSoundById(uint32_t soundType, uint32_t itemDisplayId) {
  if (soundType >= SOUND_ITEM_SOUNDS) {
    Refused("soundType < NUM_ITEMSOUNDS");
    return;
  }
  const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)itemDisplayId);
  const ItemGroupSoundsRec* row     = display ? g_itemGroupSoundsDB.GetRecord(display->m_GroupSoundIndex) : nullptr;
  if (row && row->m_Sound[soundType])
    SoundInterfacePlaySound2D(row->m_Sound[soundType], -1);
}

// ---- footsteps -------------------------------------------------------------------------------------
uint32_t SoundInterfaceGetFootstepSound(uint32_t footstepKey, uint32_t terrainType, bool splash) {
  // The terrain type only leads to a terrain sound identifier, which several types may share; that
  // identifier is the index into the set's arrays.
  const TerrainTypeRec* terrain = g_terrainTypeDB.GetRecord((int32_t)terrainType);
  if (!terrain)
    return 0;
  auto it = s_footsteps.find((int32_t)footstepKey);
  if (it == s_footsteps.end())
    return 0;
  uint32_t sound = (uint32_t)terrain->m_TerrainSoundID;
  // The arrays are valid only below s_terrains, and the identifier comes from another table than
  // the one that set this limit.
  if (sound >= s_terrains) {
    Refused("terrainSoundID < theArray.Count()");
    return 0;
  }
  return splash ? it->second.splash[sound] : it->second.normal[sound];
}

// Counts the request first, then drops steps too far from the listener before any table lookup. A
// step in range counts as accepted even if its set or terrain has no sound.
void SoundInterfacePlayFootstep(uint32_t footstepKey, const C3Vector& position, uint32_t terrainType, bool splash) {
  ++s_footstepsRequested;
  C3Vector listener = Sound::GetListenerPosition();
  // Compares squared distances, which saves the square root; a step exactly at the limit still
  // plays.
  if ((position - listener).SquaredMag() > SOUND_FOOTSTEP_RANGE_SQ)
    return;
  ++s_footstepsAccepted;
  uint32_t entry = SoundInterfaceGetFootstepSound(footstepKey, terrainType, splash);
  if (!entry)
    return;
  C3Vector at(position.x, position.y, position.z + SOUND_FOOTSTEP_RAISE);
  SoundInterfacePlaySound((int32_t)entry, &at, -1, 1.0f);
}
