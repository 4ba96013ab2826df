// Unit sounds: reaction and wound sounds by sound type with their chances and per-type gates,
// animation-event sounds, footsteps and their foley, the death thud, parry and impact sounds,
// NPC greetings and the click streak of a clicked NPC, and the unit's two looping sounds.
// Playing, placement and fading are the game sound's. Main thread only.
#include "Object/ObjectClient/UnitSound.h"

#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Console/ConsoleVar.h"
#include "Os/Time.h"
#include "Quillan/CRandom.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundCombat.h"
#include "SoundInterface/SoundInterface.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <cstring>

using NQuillan::C3Vector;

namespace {

struct SOUNDTYPEINFO {
  uint32_t offset;     // byte offset of the type's field in the sound record, 0 for none
  uint32_t chance;     // percent, for units other than players
  uint32_t interval;   // milliseconds between two plays of the type
};

// Indexed by sound type, and the offsets do not rise with it: type 12 reads offset 20, type 13
// offset 48. Type 7 has no field and so never sounds. Of the footstep row (8) only the offset is
// used, read directly by PlayFootstepSound.
const SOUNDTYPEINFO s_soundTypes[NUM_UNITSOUNDTYPES] = {
    {4, 70, 0},     {8, 100, 0},  {12, 60, 0},  {16, 100, 0}, {24, 100, 0}, {28, 100, 0},
    {32, 40, 10000}, {0, 100, 0}, {36, 100, 0}, {40, 100, 0}, {44, 100, 0}, {52, 100, 0},
    {20, 100, 0},   {48, 100, 0}, {100, 100, 0}, {104, 100, 0},
};

constexpr uint32_t ANIMEVENT_SOUND_OFFSET = 56;   // four, "$FD1" to "$FD4"
constexpr uint32_t ATTACKHIT_SOUND_OFFSET = 72;   // four, "$AH0" to "$AH3"
constexpr uint32_t NPCSOUND_OFFSET        = 88;
constexpr uint32_t CREATURE_LOOP_OFFSET   = 92;
constexpr uint32_t ARMOUR_OFFSET          = 96;
constexpr uint32_t ANIMEVENT_SOUNDS       = 4;

constexpr float    SOUND_RAISE            = 2.0f;
constexpr float    SHALLOW_DEPTH          = 0.6666667f;
constexpr float    THUD_MAX_DEPTH         = 2.0f;
constexpr float    LOOP_FADE_IN_S         = 0.2f;
constexpr float    LOOP_FADE_OUT_S        = 1.5f;
constexpr uint32_t SPLASH_SOUND_GROUP     = 2;
constexpr uint32_t CLICK_STREAK           = 4;   // click sounds before the annoyed lines

constexpr uint32_t THUD_SIZE_CLASSES      = 5;
// The thud tables are indexed by terrain-sound identifier; rows above this are left out.
constexpr int32_t  THUD_MAX_IDENTIFIER    = 4095;

// A 0 in either field means no thud, which is also what a zero-filled entry says.
struct DEATTHUDSOUNDINFO {
  int32_t ground;
  int32_t liquid;
};

struct THUDTABLE {
  DEATTHUDSOUNDINFO* entries = nullptr;
  uint32_t           count   = 0;
};

// One gate per type, shared by all units: a sound of one unit also holds back the same type on the
// others.
uint32_t  s_nextAllowed[NUM_UNITSOUNDTYPES];
THUDTABLE s_thud[THUD_SIZE_CLASSES];
CVar*     s_footstepSounds = nullptr;
// Counts clicks over all units. A unit whose m_lastClickNumber still equals it was the last to
// answer a click, which is how OnLeftClick tells a streak.
uint32_t  s_clickNumber    = 0;

uint32_t Now() { return OsGetAsyncTimeMs(); }

constexpr UNITSOUNDOUTPUT s_gameSound = {SoundInterfacePlaySound, SoundInterfacePlaySoundInGroup,
                                         SoundInterfacePlayFootstep, SoundInterfacePlayMaterialSound};
// Its members are never null, so the players are called without a check.
UNITSOUNDOUTPUT           s_output    = s_gameSound;

void FreeThudTables() {
  for (THUDTABLE& t : s_thud) {
    if (t.entries)
      YMemFree(t.entries, __FILE__, __LINE__, 0);
    // Back to null and count 0, so freeing twice or before the first build does nothing.
    t = THUDTABLE();
  }
}

// Grows a table to count entries, the new ones zeroed.
void GrowThudTable(THUDTABLE& table, uint32_t count) {
  if (count <= table.count)
    return;
  // The zero fill matters: identifiers without a lookup row must read as no thud.
  auto* grown = static_cast<DEATTHUDSOUNDINFO*>(
      YMemAlloc(count * sizeof(DEATTHUDSOUNDINFO), "DEATTHUDSOUNDINFO", YERR_KIND_TYPE, YMEM_ZEROFILL));
  if (table.entries) {
    memcpy(grown, table.entries, table.count * sizeof(DEATTHUDSOUNDINFO));
    YMemFree(table.entries, __FILE__, __LINE__, 0);
  }
  table.entries = grown;
  table.count   = count;
}

void BuildThudTables() {
  FreeThudTables();
  // Starts at -1 because 0 is a valid identifier; a highest identifier of 22 gives tables of 23
  // entries.
  int32_t maxId = -1;
  for (uint32_t i = 0, n = g_terrainTypeSoundsDB.GetNumRecords(); i < n; ++i)
    if (const TerrainTypeSoundsRec* row = g_terrainTypeSoundsDB.GetRecordByIndex(i); row && row->m_ID > maxId)
      maxId = row->m_ID;
  // The cap bounds memory, since one stray high identifier would size every table: at 4095 a table
  // takes 4096 entries of 8 bytes, 32768 bytes.
  if (maxId > THUD_MAX_IDENTIFIER) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "DEATHTHUDIDENTIFIER|%d|%d", maxId, THUD_MAX_IDENTIFIER);
    maxId = THUD_MAX_IDENTIFIER;
  }
  if (maxId < 0)
    return;
  for (uint32_t i = 0, n = g_deathThudLookupsDB.GetNumRecords(); i < n; ++i) {
    const DeathThudLookupsRec* row = g_deathThudLookupsDB.GetRecordByIndex(i);
    // Both columns become array indices below, so negative and too large values are dropped here,
    // including rows above a capped maxId.
    if (!row || row->m_SoundSet < 0 || (uint32_t)row->m_SoundSet >= THUD_SIZE_CLASSES || row->m_TerrainSoundID < 0 ||
        row->m_TerrainSoundID > maxId)
      continue;
    THUDTABLE& table = s_thud[row->m_SoundSet];
    // The count is the same for every row, so the first valid row of a size class allocates its
    // table and later calls return at once. A class without rows keeps count 0.
    GrowThudTable(table, (uint32_t)maxId + 1);
    // With two rows for the same class and terrain sound, the later one wins.
    table.entries[row->m_TerrainSoundID] = {row->m_SoundID, row->m_AltSoundID};
  }
}

// The sound must be below NUM_NPCSOUNDS; it is not checked here.
int32_t NPCSoundEntry(const NPCSoundsRec* npc, uint32_t sound) { return npc ? npc->m_SoundID[sound] : 0; }

// Binds a faded-in loop of the entry to the unit; null when the entry has no row.
Sound* StartLoop(int32_t entry, CGObject_C* unit) {
  if (!entry || !g_soundEntriesDB.GetRecord(entry))
    return nullptr;
  Sound* sound = SoundInterfacePlayFadeInSound(entry, -1, LOOP_FADE_IN_S, 1);
  if (sound)
    SoundInterfaceAttachSoundToObject(sound, unit);
  return sound;
}

void StopLoop(Sound*& sound) {
  if (!sound)
    return;
  // The unit is unbound before the fade, which runs on for 1.5 s and should not depend on the unit
  // still being there.
  SoundInterfaceAttachSoundToObject(sound, nullptr);
  SoundInterfaceFadeOutAndRelease(sound, LOOP_FADE_OUT_S);
  // Clears the caller's own field through the reference, so a second stop is harmless.
  sound = nullptr;
}

// The weapon of a unit for a hand (0 main, 1 off, 2 ranged), as the sound tables name items.
bool WeaponOf(CGUnit_C* unit, uint32_t hand, SOUNDITEMDESC* out) {
  // A null unit is allowed, as PlayParrySound passes one for an attacker it cannot find. On false,
  // out is left untouched, so callers zero it beforehand.
  if (!unit || hand > 2)
    return false;
  if (unit->IsA(TYPE_PLAYER)) {
    // Relies on the main hand, off hand and ranged slots being consecutive.
    CGItem_C* item = static_cast<CGPlayer_C*>(unit)->SlotItem(INVSLOT_MAINHAND + hand);
    if (!item)
      return false;
    *out = {(uint8_t)item->GetClassID(), (uint8_t)item->GetSubClassID(), (uint8_t)item->GetMaterial()};
    return true;
  }
  const uint8_t* info = unit->GetVirtualItemInfo(hand);
  // Item info alone is not enough: a hand with no display counts as empty.
  if (!info || !unit->GetVirtualItemDisplay(hand))
    return false;
  *out = {info[0], info[1], info[2]};
  return true;
}

}  // namespace

// ---- the module ------------------------------------------------------------------------------
void UnitSoundSetOutput(const UNITSOUNDOUTPUT* output) {
  s_output = s_gameSound;
  if (!output)
    return;
  if (output->PlaySound)
    s_output.PlaySound = output->PlaySound;
  if (output->PlaySoundInGroup)
    s_output.PlaySoundInGroup = output->PlaySoundInGroup;
  if (output->PlayFootstep)
    s_output.PlayFootstep = output->PlayFootstep;
  if (output->PlayMaterial)
    s_output.PlayMaterial = output->PlayMaterial;
}

const UNITSOUNDOUTPUT& UnitSoundOutput() { return s_output; }

int32_t UnitSoundRecordField(const CreatureSoundDataRec* record, uint32_t offset) {
  // Fields are 4 bytes wide, so an offset between two of them is refused.
  if (!record || offset % 4)
    return 0;
  // Offset 36 gives field 9, which is m_SoundID[8]. Offset 0 gives field 0, which no case below
  // takes, so it ends as 0.
  uint32_t field = offset / 4;
  if (field >= 1 && field <= 13)
    return record->m_SoundID[field - 1];
  if (field >= 14 && field <= 17)
    return record->m_Column14[field - 14];
  if (field >= 18 && field <= 21)
    return record->m_AnimEventSound[field - 18];
  switch (field) {
  case 22: return record->m_Column22;
  case 23: return record->m_Column23;
  case 24: return record->m_Column24;
  case 25: return record->m_SoundID2[0];
  case 26: return record->m_SoundID2[1];
  default: return 0;
  }
}

void UnitSoundInitialize() {
  BuildThudTables();
  // Gates start at the current tick, not 0: past tick 0x80000000 the signed difference to 0 is
  // negative, and the first test of each type would fail.
  uint32_t now = Now();
  for (uint32_t& tick : s_nextAllowed)
    tick = now;
  s_clickNumber    = 0;
  s_footstepSounds = CVarRegister("FootstepSounds", nullptr, 0, "1", nullptr, 5, false, nullptr);
}

void UnitSoundShutdown() {
  FreeThudTables();
  s_footstepSounds = nullptr;
}

int32_t UnitSoundGetEntry(const CreatureSoundDataRec* soundData, uint32_t soundType) {
  if (!YASSERTTEXT(soundData, "soundData") ||
      !YASSERTTEXT(soundType < NUM_UNITSOUNDTYPES, "soundType < NUM_UNITSOUNDTYPES"))
    return 0;
  return s_soundTypes[soundType].offset ? UnitSoundRecordField(soundData, s_soundTypes[soundType].offset) : 0;
}

uint32_t UnitSoundGetDeathThud(uint32_t sizeClass, uint32_t terrainSound, int liquid) {
  // The count test also covers a table never allocated, whose entries pointer is null.
  if (sizeClass >= THUD_SIZE_CLASSES || terrainSound >= s_thud[sizeClass].count)
    return 0;
  const DEATTHUDSOUNDINFO& info = s_thud[sizeClass].entries[terrainSound];
  return (uint32_t)(liquid ? info.liquid : info.ground);
}

// ---- sound types -----------------------------------------------------------------------------
const CreatureSoundDataRec* CGUnit_C::GetSoundRecord() const {
  // A mounted unit sounds like its mount, but falls back to its own record when the mount has
  // none.
  if ((m_displayFlags & UNITDISP_MOUNTED) && m_mountSoundData)
    return m_mountSoundData;
  return m_soundData;
}

void CGUnit_C::PlaySoundType(uint32_t soundType, int force) {
  if (soundType < NUM_UNITSOUNDTYPES)
    PlaySoundTypeAt(soundType, force, s_soundTypes[soundType].chance);
}

void CGUnit_C::PlaySoundTypeAt(uint32_t soundType, int force, uint32_t chance) {
  if (soundType == UNITSOUND_FOOTSTEP || soundType >= NUM_UNITSOUNDTYPES)
    return;
  // A lost roll returns before the gate and so does not push it on. Force skips the roll only; the
  // gate still applies.
  if (!force && NQuillan::g_random.Roll(101) > chance)
    return;
  // Every test that reaches the gate pushes it on, passed or not.
  uint32_t now    = Now();
  // The signed difference holds across the tick wrap: now 5 against a gate of 0xFFFFFFF0 gives 21
  // and passes. Being strictly above 0, it also stops a second play of a type in the same
  // millisecond when the interval is 0.
  bool     passed = (int32_t)(now - s_nextAllowed[soundType]) > 0;
  // For type 6 (10000 ms), a play at 0 sets the gate to 10000; a test at 8000 fails and moves it
  // to 18000, so one at 16000 fails too.
  s_nextAllowed[soundType] = now + s_soundTypes[soundType].interval;
  const CreatureSoundDataRec* record = GetSoundRecord();
  if (!passed || !record)
    return;
  if (int32_t entry = UnitSoundGetEntry(record, soundType))
    PlayRaised(entry, SOUND_RAISE, -1);
}

bool CGUnit_C::PlayRaised(int32_t entry, float raise, int32_t fileIndex) {
  C3Vector at;
  GetPosition(&at);
  at.z += raise;
  // The result reports whether the sound played; the click streak in OnLeftClick counts on it.
  return s_output.PlaySound(entry, &at, fileIndex, 1.0f);
}

void CGUnit_C::PlayEventSound(const char* name) {
  if (name && strncmp(name, "$FDX", 4) == 0) {
    // The active player's own unit stays silent for this event.
    if (GetGUID() != CGPlayer_C::GetActive())
      PlaySoundType(UNITSOUND_FDX, 0);
    return;
  }
  if (!YASSERTTEXT(name && *name, "eventName && *eventName") || strlen(name) < 4)
    return;
  // "$FD5" to "$FD9" name no sound of the record.
  uint32_t index = (uint32_t)(name[3] - '1');
  // The index is unsigned, so characters below '1' wrap to huge values and are refused here as
  // well.
  if (index >= ANIMEVENT_SOUNDS)
    return;
  // "$FD3" gives index 2, offset 64, field 16 of the record.
  int32_t entry = UnitSoundRecordField(GetSoundRecord(), ANIMEVENT_SOUND_OFFSET + 4 * index);
  if (entry)
    PlayRaised(entry, SOUND_RAISE, -1);
}

// ---- footsteps and the body ------------------------------------------------------------------
bool CGUnit_C::IsInShallowLiquid() {
  float    level = 0.0f;
  C3Vector flow(0.0f);
  uint32_t kind      = 15;
  bool     submerged = false;
  if (!m_entity || !CWorld::GetEntityLiquidStatus(m_entity, &level, &flow, &kind, &submerged) || (kind & 3) == 2)
    return false;
  C3Vector at;
  GetPosition(&at);
  float depth = level - at.z;
  // With the feet at z 10, a level of 10.5 is shallow, while 11 is too deep and 10 or less is dry.
  return depth > 0.0f && depth < SHALLOW_DEPTH;
}

void CGUnit_C::PlayFootstepSound(const C3Vector& position) {
  const CreatureSoundDataRec* record = GetSoundRecord();
  int32_t kind = record ? UnitSoundRecordField(record, s_soundTypes[UNITSOUND_FOOTSTEP].offset) : 0;
  // The variable is null before UnitSoundInitialize and after shutdown, which mutes footsteps just
  // as setting it to 0 does. The foley below plays regardless.
  if (kind && s_footstepSounds && s_footstepSounds->m_intValue)
    s_output.PlayFootstep((uint32_t)kind, position, m_groundMaterial, IsInShallowLiquid());
  PlayCreatureFoley();
}

void CGUnit_C::PlayCreatureFoley() {
  if (!m_modelData)
    return;
  C3Vector at;
  GetPosition(&at);
  s_output.PlayMaterial((uint32_t)m_modelData->m_FoleyMaterialID, at);
}

void CGUnit_C::PlayDeathThud() {
  if (!YASSERTTEXT(m_modelData, "m_modelData"))
    return;
  C3Vector at;
  GetPosition(&at);
  float    level = 0.0f;
  C3Vector flow(0.0f);
  uint32_t kind      = 15;
  bool     submerged = false;
  bool     liquid    = m_entity && CWorld::GetEntityLiquidStatus(m_entity, &level, &flow, &kind, &submerged);
  // A body more than 2 units under the surface makes no thud; at 1.5 it gets the liquid one.
  if (liquid && level - at.z > THUD_MAX_DEPTH)
    return;
  // A negative size becomes a huge unsigned value and fails the range test.
  uint32_t sizeClass = (uint32_t)m_modelData->m_Column6;
  if (sizeClass >= THUD_SIZE_CLASSES)
    return;
  // The ground material leads to the terrain type, whose sound identifier indexes the thud table.
  const TerrainTypeRec* terrain = g_terrainTypeDB.GetRecord((int32_t)m_groundMaterial);
  if (!terrain || terrain->m_TerrainSoundID < 0)
    return;
  if (uint32_t entry = UnitSoundGetDeathThud(sizeClass, (uint32_t)terrain->m_TerrainSoundID, liquid))
    s_output.PlaySound((int32_t)entry, &at, -1, 1.0f);
}

uint32_t CGUnit_C::GetImpactMaterial() {
  static const uint32_t s_materials[4] = {0, 8, 7, 9};
  const CreatureSoundDataRec* record = GetSoundRecord();
  // Without a record the -1 falls outside the table and gives material 0, the same as armour 0.
  // Armour 2 gives 7.
  int32_t armour = record ? UnitSoundRecordField(record, ARMOUR_OFFSET) : -1;
  return armour >= 0 && armour <= 3 ? s_materials[armour] : 0;
}

void CGUnit_C::PlayParrySound(uint32_t hand, const UNITSOUNDROUND* roundInfo, const C3Vector& position) {
  if (!YASSERTTEXT(roundInfo, "roundInfo"))
    return;
  CGObject_C*   object   = ClntObjMgrObjectPtr(__FILE__, __LINE__, roundInfo->attacker);
  SOUNDITEMDESC attacker = {};
  // An attacker that is unknown or no unit does not stop the parry; it is passed on as unarmed
  // (null).
  CGUnit_C*     unit     = object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
  bool          armed    = WeaponOf(unit, roundInfo->hand, &attacker);
  SOUNDITEMDESC parrying = {};
  // The result can be ignored: without a weapon the description stays zeroed.
  WeaponOf(this, hand, &parrying);
  SoundInterfacePlayParrySound(armed ? &attacker : nullptr, parrying, roundInfo->critical, position);
}

void CGUnit_C::PlayImpactSound(uint64_t attackerGUID, uint32_t hand, uint32_t criticalFlags) {
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, attackerGUID);
  // Unlike the parry, an impact needs its attacker as a unit. This unit is the one struck, so
  // material and position are its own.
  if (!object || !object->IsA(TYPE_UNIT))
    return;
  SOUNDITEMDESC weapon = {};
  bool armed = WeaponOf(static_cast<CGUnit_C*>(object), hand, &weapon);
  C3Vector at;
  GetPosition(&at);
  SoundInterfacePlayImpactSound(armed ? &weapon : nullptr, GetImpactMaterial(), criticalFlags != 0, at);
}

int32_t CGUnit_C::GetAttackHitSound(uint32_t index) {
  // The attacker's own record, also while it shows a mount.
  return index < 4 ? UnitSoundRecordField(m_soundData, ATTACKHIT_SOUND_OFFSET + 4 * index) : 0;
}

void CGUnit_C::SetPendingHitSound(int32_t entry, const C3Vector& position) {
  // Only stores the pair, replacing one already pending; nothing plays here.
  m_pendingHitSound         = entry;
  m_pendingHitSoundPosition = position;
}

void CGUnit_C::PlaySoundAt(int32_t entry, const C3Vector& position) {
  s_output.PlaySound(entry, &position, -1, 1.0f);
}

void CGUnit_C::PlaySplashSound() {
  const ChrRacesRec* race  = g_chrRacesDB.GetRecord((int32_t)(UnitWord(UF_BYTES_0) & 0xFF));
  int32_t            entry = race ? race->m_Column12 : 0;
  if (!entry)
    return;
  C3Vector at;
  GetPosition(&at);
  s_output.PlaySoundInGroup(SPLASH_SOUND_GROUP, entry, &at, -1, 1.0f);
}

// ---- NPC sounds ------------------------------------------------------------------------------
bool CGUnit_C::PlayNPCSound(uint32_t sound, uint32_t fileIndex) {
  if (!YASSERTTEXT(sound < NUM_NPCSOUNDS, "sound < NUM_NPCSOUNDS") || !m_npcSounds)
    return false;
  int32_t entry = NPCSoundEntry(m_npcSounds, sound);
  // False when the record has no such sound, so the caller's streak does not move.
  return entry && PlayRaised(entry, SOUND_RAISE, (int32_t)fileIndex);
}

void CGUnit_C::OnLeftClick() {
  // These clicks have no lines to step through but still move the shared number, which ends any
  // other unit's streak.
  if (IsA(TYPE_PLAYER) || !m_npcSounds || !m_annoyedFiles) {
    ++s_clickNumber;
    return;
  }
  // The number has moved since this unit last answered, so the click went elsewhere in between and
  // the streak starts over.
  if (m_lastClickNumber != s_clickNumber)
    m_clickStreak = 0;
  bool played;
  // With 3 annoyed files, clicks 1 to 4 play the click sound, 5 to 7 annoyed files 0 to 2, and
  // click 8 the click sound again with the streak set to 1, so annoyed file 0 returns at click 12.
  if (m_clickStreak < CLICK_STREAK) {
    played = PlayNPCSound(NPCSOUND_CLICK, 0);
    // Adds 1 only when the sound played, so a line that failed is tried again on the next click.
    m_clickStreak += played;
  } else if (m_clickStreak - CLICK_STREAK < m_annoyedFiles) {
    played = PlayNPCSound(NPCSOUND_ANNOYED, m_clickStreak - CLICK_STREAK);
    m_clickStreak += played;
  } else {
    played = PlayNPCSound(NPCSOUND_CLICK, 0);
    if (played)
      m_clickStreak = 1;
  }
  if (!played)
    return;
  // Moves the shared number and remembers it in one step; the two stay equal until another click
  // moves the number.
  m_lastClickNumber = ++s_clickNumber;
}

// ---- looping sounds --------------------------------------------------------------------------
void CGUnit_C::StartSpellLoopSound(uint32_t soundEntry) {
  // The field holds one loop, so the old one is faded out before its pointer is overwritten.
  StopSpellLoopSound();
  m_spellLoopSound = StartLoop((int32_t)soundEntry, this);
}

void CGUnit_C::StopSpellLoopSound() { StopLoop(m_spellLoopSound); }

void CGUnit_C::StartCreatureLoopSound() {
  int32_t entry = UnitSoundRecordField(GetSoundRecord(), CREATURE_LOOP_OFFSET);
  // RefreshSounds may come here again with nothing changed; a loop of the same entry keeps running
  // instead of fading out and in. If the last start gave no sound, it is tried again.
  if (m_creatureLoopSound && entry == m_creatureLoopEntry)
    return;
  StopCreatureLoopSound();
  // Must follow the stop, which sets the entry to 0.
  m_creatureLoopEntry = entry;
  m_creatureLoopSound = StartLoop(entry, this);
}

void CGUnit_C::StopCreatureLoopSound() {
  StopLoop(m_creatureLoopSound);
  m_creatureLoopEntry = 0;
}

void CGUnit_C::RefreshSounds() {
  const CreatureSoundDataRec* record = GetSoundRecord();
  // The NPC sounds and the annoyed count are cached from the current record, so they stay out of
  // date after a mount or display change until this runs again.
  m_npcSounds    = record ? g_npcSoundsDB.GetRecord(UnitSoundRecordField(record, NPCSOUND_OFFSET)) : nullptr;
  int32_t annoy  = NPCSoundEntry(m_npcSounds, NPCSOUND_ANNOYED);
  // A count of 0 makes OnLeftClick treat the unit as having no lines at all.
  m_annoyedFiles = annoy ? SoundInterfaceGetFileCount(annoy) : 0;
  // The creature loop lasts as long as the unit has a body to show.
  if (record && CharModel() && !IsDisabled())
    StartCreatureLoopSound();
  else
    StopCreatureLoopSound();
}
