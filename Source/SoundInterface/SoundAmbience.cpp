// Doodad emitters, water and the MIDI ambience. Group and slot sounds are held (SOUND_KEEP) and
// released here, so a sound that ended is never reused after the layer closed its stream.
#include "SoundInterface/SoundAmbience.h"
#include "SoundInterface/SoundHooks.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundInterfaceInt.h"
#include "SoundInterface/SoundReverb.h"

#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "Os/OSSystem.h"
#include "Os/OsSoundMIDI.h"

#include <cstdlib>

using NQuillan::C3Vector;

namespace {

// ---- doodad emitters -------------------------------------------------------------------------------
struct DOODADGROUP {
  C3Vector positions[DOODAD_EMITTERS];
  // Bit k is set while positions[k] belongs to a live emitter; positions whose bit is clear hold
  // stale values and must not be read.
  uint32_t mask           = 0;
  // The sound entry shared by all emitters of the group, or -1 while the group is free.
  int32_t  entry          = -1;
  Sound*   sound          = nullptr;
  // The emitter whose position the held sound was last given, so UpdateGroup moves the sound only
  // when another one becomes closest.
  int32_t  currentEmitter = 0;
};

constexpr uint32_t DOODAD_FULL = 0xFF;

DOODADGROUP s_groups[DOODAD_GROUPS];

// Handle: the entry in the high 16 bits, 1 + group x 8 + emitter in the low 16.
uint32_t MakeHandle(uint32_t entry, uint32_t group, uint32_t emitter) {
  // The added 1 keeps the low half above zero, so 0 can mean "no handle". Entry 0x04D2 in group 2,
  // emitter 3 gives 1 + 16 + 3 = 20, so the handle is 0x04D20014.
  return (entry << 16) | (1 + group * DOODAD_EMITTERS + emitter);
}

// The mask must have a clear bit within the emitter range: 0b1011 gives 2, but a full 0xFF would
// give 8, one past the positions array. The add function picks only groups that are not full.
uint32_t LowestClearBit(uint32_t mask) {
  uint32_t bit = 0;
  while (mask & (1u << bit))
    ++bit;
  return bit;
}

// Plays one sound per group, placed at the emitter closest to the listener, however many emitters
// the group has. Runs once per group on each idle pass, which is also when emptied groups are
// freed and ended sounds are replaced.
void UpdateGroup(DOODADGROUP& g, const C3Vector& listener) {
  // Removing an emitter only clears its bit; the group is given up here. Until this pass runs, an
  // emitter added with the same entry joins the group again and its sound carries on.
  if (!g.mask)
    g.entry = -1;
  if (g.entry == -1) {
    Sound::Release(&g.sound);
    return;
  }
  // A group that gets this far has at least one bit set, so the loop always leaves a valid index
  // in closest. On equal distances the lower emitter stays chosen, because the comparison is
  // strict.
  int32_t closest = -1;
  float   best    = 0.0f;
  for (uint32_t k = 0; k < DOODAD_EMITTERS; ++k) {
    if (!(g.mask & (1u << k)))
      continue;
    float d2 = (g.positions[k] - listener).SquaredMag();
    if (closest < 0 || d2 < best) {
      closest = (int32_t)k;
      best    = d2;
    }
  }
  // A sound that is merely out of range is kept like a playing one. Without that test it would be
  // released and created again on every idle pass while the listener is far away.
  if (g.sound && (g.sound->IsPlaying() || g.sound->IsOutOfRange())) {
    if (closest != g.currentEmitter)
      g.sound->SetPosition(g.positions[closest]);
    g.currentEmitter = closest;
    return;
  }
  Sound::Release(&g.sound);   // an ended held sound has no stream left
  SOUNDDEFINITION* def  = SoundInterfaceGetSoundDefinition(g.entry);
  const char*      path = def ? def->ChooseFile(-1) : nullptr;
  // No definition or no file leaves the group silent but still occupied, and the next idle pass
  // tries again.
  if (!path || !*path)
    return;
  g.sound = Sound::Create(SOUND_GROUP_DEFAULT, path, SOUND_KEEP, 0, 1);
  if (!g.sound)
    return;
  // Volume, pitch and position are set before SetPaused(0) lets the sound start, so it is not
  // heard with the wrong settings. If the start fails, the sound is released and the next pass
  // creates a new one.
  def->ApplyVolumeAndPitch(g.sound, 1.0f, 0);
  def->Apply3D(g.sound, &g.positions[closest]);
  if (!g.sound->SetPaused(0))
    Sound::Release(&g.sound);
  g.currentEmitter = closest;
}

// ---- water -----------------------------------------------------------------------------------------
struct WATERSLOT {
  // One slot per liquid kind, holding at most one sound. The arrays are indexed by sub-type:
  // present and offsets are rewritten from each world query, rows is filled once when the water
  // sounds start.
  Sound*   sound = nullptr;
  uint32_t present[WATER_SUBTYPES]  = {};
  int32_t  rows[WATER_SUBTYPES]     = {};   // SoundEntries identifiers, 0 none
  C3Vector offsets[WATER_SUBTYPES];
  // The SoundEntries identifier behind the current sound, kept so that OnAmbienceVolume can find
  // the definition again and reapply its volume.
  int32_t  currentRow = 0;
  uint32_t currentSub = 0;
};

constexpr uint32_t WATER_STARTED     = 0x1;
// Set for one pass only: the idle handler clears it after all slots were updated.
constexpr uint32_t WATER_NO_FADE     = 0x2;
constexpr float    WATER_SPREAD_NEAR = 10000.0f;

WATERSLOT s_water[WATER_KINDS];
uint32_t  s_waterFlags = 0;
// -1 until someone decides, 0 audible, 1 silenced. Only 1 stops UpdateSlot from creating sounds,
// so the undecided state plays.
int32_t   s_silenced   = -1;

// Rebuilds the kind and sub-type lookup from the water table. Rows are read from last to first, so
// where two rows share a kind and sub-type the one earlier in the table wins.
void FillWaterRows() {
  for (WATERSLOT& slot : s_water)
    for (int32_t& row : slot.rows)
      row = 0;
  for (int32_t i = g_soundWaterTypeDB.GetNumRecords() - 1; i >= 0; --i) {
    const SoundWaterTypeRec* row = g_soundWaterTypeDB.GetRecordByIndex(i);
    // The cast turns a negative liquid type into a huge number, so one comparison rejects both
    // ends.
    if ((uint32_t)row->m_LiquidType >= WATER_KINDS)
      continue;
    // Bits 2 and 3 of the sound type select the sub-type: 0 gives 0, 4 gives 1, 8 gives 2, and 12
    // gives 3, which has no place in the array and is reported.
    uint32_t sub = (row->m_SoundType >> 2) & 3;
    if (sub >= WATER_SUBTYPES) {
      OsOutputDebugString("water sounds: row %d has sub-type %u\n", row->m_ID, sub);
      continue;
    }
    // A row whose sound has no definition is stored as 0, the same as having no row.
    s_water[row->m_LiquidType].rows[sub] = SoundInterfaceGetSoundDefinition(row->m_SoundID) ? row->m_SoundID : 0;
  }
}

// Gives the sound away to the fade and forgets it, so the slot can start a new sound at once while
// the old one dies away.
void FadeSlot(WATERSLOT& slot) {
  SoundInterfaceFadeOutAndRelease(slot.sound, WATER_FADE);
  slot.sound = nullptr;
}

// Brings one slot in line with the last query. The result tells whether the liquid is present, not
// whether a sound was obtained: a silenced slot or one without a file still returns true and uses
// up a place in the caller's limit.
bool UpdateSlot(WATERSLOT& slot, const C3Vector& listener) {
  // The lowest sub-type present wins; the others of this kind are not heard.
  uint32_t sub = 0;
  while (sub < WATER_SUBTYPES && !slot.present[sub])
    ++sub;
  if (sub == WATER_SUBTYPES) {
    FadeSlot(slot);
    return false;
  }
  // A change of sub-type fades the old sound and falls through, so the new one starts in the same
  // call and the two overlap.
  if (slot.sound && slot.currentSub != sub)
    FadeSlot(slot);
  // Offsets are relative to the listener, so the position is worked out anew on each pass and the
  // sound follows the listener's movement.
  C3Vector at = listener + slot.offsets[sub];
  if (slot.sound) {
    if (slot.sound->IsPlaying())
      slot.sound->SetPosition(at);
    else
      Sound::Release(&slot.sound);
  }
  // Reached with no sound both on first contact and when the previous one has just ended and been
  // released, which is how the water keeps sounding from file to file.
  if (!slot.sound && s_silenced != 1) {
    slot.currentRow       = slot.rows[sub];
    SOUNDDEFINITION* def  = SoundInterfaceGetSoundDefinition(slot.currentRow);
    const char*      path = def ? def->ChooseFile(-1) : nullptr;
    if (path && *path && (slot.sound = Sound::Create(SOUND_GROUP_DEFAULT, path, SOUND_KEEP, 0, 1)) != nullptr) {
      def->ApplyVolumeAndPitch(slot.sound, 1.0f, 0);
      def->Apply3D(slot.sound, &at);
      if (!slot.sound->SetPaused(0))
        Sound::Release(&slot.sound);
      else if (!(s_waterFlags & WATER_NO_FADE))
        slot.sound->FadeIn(WATER_FADE, 1.0f);   // the layer fades from silence once started
      slot.currentSub = sub;
    }
  }
  // The spread shrinks with the squared distance: an offset of (0, 0) gives 1.0 and one of (3, 4)
  // gives 1 - 25 / 10000 = 0.9975.
  if (slot.sound)
    slot.sound->SetSpread(1.0f - slot.offsets[sub].SquaredMag() / WATER_SPREAD_NEAR);
  return true;
}

// Only switching off needs work here. The idle handler reads the variable itself and starts the
// sounds again once it is on. Text that is not a number counts as 0.
bool OnMapWaterSounds(CVar*, const char*, const char* value, void*) {
  if (value && !atoi(value))
    SoundInterfaceStopWaterSounds(true);
  return true;
}

// ---- MIDI ambience ---------------------------------------------------------------------------------
const AreaMIDIAmbiencesRec* s_ambience[2] = {nullptr, nullptr};
// Kept between 0 and 1 and sent again by each Restart that plays a file.
float                       s_ambienceVolume = 1.0f;

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Stops whatever plays before choosing, so a missing row or a disabled ambience ends in silence.
// The row follows the environment mode (slot 0 for mode zero, slot 1 for any other) and the file
// follows the night flag, both read at this moment.
void Restart(bool enabled) {
  OsSoundMIDIStop();
  const AreaMIDIAmbiencesRec* row = s_ambience[SoundInterfaceGetEnvironmentMode() ? 1 : 0];
  if (!row || !enabled)
    return;
  const char* file = SoundInterfaceGetNightFlag() ? row->m_NightAmbience : row->m_DayAmbience;
  OsSoundMIDIPlay(file, row->m_AmbienceBank);
  OsSoundMIDISetVolume(s_ambienceVolume);
}

// Takes the new volume from the text: "1.7" becomes 1, while a null or non-numeric value becomes 0
// and silences the layer. The volume is stored even when there is no sound system.
bool OnAmbienceVolume(CVar*, const char*, const char* value, void*) {
  s_ambienceVolume = Clamp01(value ? (float)atof(value) : 0.0f);
  if (SoundInterfaceNoSound())
    return true;
  // Water sounds already playing took their volume when they were created, so they are updated one
  // by one.
  for (WATERSLOT& slot : s_water)
    if (SOUNDDEFINITION* def = slot.sound ? SoundInterfaceGetSoundDefinition(slot.currentRow) : nullptr)
      def->ApplyVolumeAndPitch(slot.sound, 1.0f, 0);
  OsSoundMIDISetVolume(s_ambienceVolume);
  // Either switch being off, or a volume of exactly 0, silences both water and MIDI.
  bool silenced = !(SoundInterfaceCVarInt("MasterSoundEffects", 0) && SoundInterfaceCVarInt("EnableAmbience", 0)) ||
                  s_ambienceVolume == 0.0f;
  SoundInterfaceSetAmbienceSilenced(silenced);
  if (silenced)
    OsSoundMIDIStop();
  else
    SoundInterfaceRestartAmbience();
  return true;
}

// Goes to Restart directly, because SoundInterfaceRestartAmbience would read the value that is
// about to be replaced.
bool OnEnableAmbience(CVar*, const char*, const char* value, void*) {
  bool enabled = value && atoi(value);
  // The master switch overrides the new value, but only if it has been registered; an absent one
  // does not disable the ambience.
  if (CVarLookup("MasterSoundEffects") && !SoundInterfaceCVarInt("MasterSoundEffects", 1))
    enabled = false;
  if (SoundInterfaceNoSound())
    return true;
  // The variable takes the new value only after this returns.
  if (enabled)
    Restart(true);
  else
    OsSoundMIDIStop();
  SoundInterfaceSetAmbienceSilenced(!enabled);
  return true;
}

}  // namespace

// ---- doodads ---------------------------------------------------------------------------------------
uint32_t SoundInterfaceAddDoodadEmitter(uint32_t entry, const C3Vector& position) {
  if (!entry)
    return 0;
  // The entry has only 16 bits in the handle; a larger one would lose its upper bits and never
  // match its group on removal.
  if (entry > 0xFFFF) {
    OsOutputDebugString("doodad sound: entry %u does not fit a handle\n", entry);
    return 0;
  }
  // First a group that already has this entry and a free place, then a free group searched from
  // the top down. A ninth emitter of one entry therefore opens a second group, with its own sound.
  int32_t group = -1;
  for (uint32_t i = 0; i < DOODAD_GROUPS && group < 0; ++i)
    if (s_groups[i].entry == (int32_t)entry && (s_groups[i].mask & DOODAD_FULL) != DOODAD_FULL)
      group = (int32_t)i;
  if (group < 0) {
    for (int32_t i = DOODAD_GROUPS - 1; i >= 0 && group < 0; --i)
      if (s_groups[i].entry == -1)
        group = i;
    // Every group is taken, so the emitter stays silent and the caller gets 0, which the remove
    // function ignores.
    if (group < 0)
      return 0;
    s_groups[group].entry = (int32_t)entry;
    s_groups[group].mask  = 0;
  }
  DOODADGROUP& g       = s_groups[group];
  uint32_t     emitter = LowestClearBit(g.mask);
  g.mask              |= 1u << emitter;
  g.positions[emitter] = position;
  return MakeHandle(entry, (uint32_t)group, emitter);
}

// Undoes MakeHandle: a low half of 20 gives 19 / 8 = group 2 and 19 % 8 = emitter 3. The sound is
// left to the next idle pass, which moves it to another emitter or releases it.
void SoundInterfaceRemoveDoodadEmitter(uint32_t handle) {
  uint32_t low = handle & 0xFFFF;
  if (!low || low > DOODAD_GROUPS * DOODAD_EMITTERS)
    return;
  DOODADGROUP& g   = s_groups[(low - 1) / DOODAD_EMITTERS];
  uint32_t     bit = 1u << ((low - 1) % DOODAD_EMITTERS);
  // The entry inside the handle guards against a group that has since been given to another entry.
  // A free group holds -1, which no 16-bit entry can equal.
  if (g.entry != (int32_t)(handle >> 16) || !(g.mask & bit))
    return;
  g.mask &= ~bit;
}

// Plays once, 2 units above the position, without taking a group or returning a handle.
void SoundInterfacePlayDoodadOneShot(uint32_t entry, const C3Vector& position) {
  if (!entry)
    return;
  C3Vector at(position.x, position.y, position.z + 2.0f);
  SoundInterfacePlaySound((int32_t)entry, &at, -1, 1.0f);
}

int SoundInterfaceDoodadIdle(const void*, void*) {
  C3Vector listener = Sound::GetListenerPosition();
  for (DOODADGROUP& g : s_groups)
    UpdateGroup(g, listener);
  return 1;
}

void SoundInterfaceStartDoodadSounds() { EventRegister(EVENT_ID_IDLE, SoundInterfaceDoodadIdle); }

// Unregisters the handler, then empties all groups, so handles given out earlier no longer match
// anything.
void SoundInterfaceStopDoodadSounds() {
  EventUnregister(EVENT_ID_IDLE, SoundInterfaceDoodadIdle);
  for (DOODADGROUP& g : s_groups) {
    Sound::Release(&g.sound);
    g.entry = -1;
    g.mask  = 0;
  }
}

// An index outside the array answers like a free group: -1, an empty mask or no sound.
int32_t  SoundInterfaceDoodadGroupEntry(uint32_t group)   { return group < DOODAD_GROUPS ? s_groups[group].entry : -1; }
uint32_t SoundInterfaceDoodadGroupMask(uint32_t group)    { return group < DOODAD_GROUPS ? s_groups[group].mask : 0; }
Sound*   SoundInterfaceDoodadGroupSound(uint32_t group)   { return group < DOODAD_GROUPS ? s_groups[group].sound : nullptr; }
int32_t  SoundInterfaceDoodadGroupEmitter(uint32_t group) {
  return group < DOODAD_GROUPS ? s_groups[group].currentEmitter : -1;
}

// ---- water -----------------------------------------------------------------------------------------
void SoundInterfaceStartWaterSounds() {
  FillWaterRows();
  s_waterFlags |= WATER_STARTED;
  CVarRegister("MapWaterSounds", "", 0, "1", OnMapWaterSounds, 5, false, nullptr);
  EventRegister(EVENT_ID_IDLE, SoundInterfaceWaterIdle);
}

// Puts the silenced state back to undecided, so a silence from this session does not carry over to
// the next start.
void SoundInterfaceEndWaterSounds() {
  s_silenced = -1;
  SoundInterfaceStopWaterSounds(true);
  s_waterFlags = 0;
  EventUnregister(EVENT_ID_IDLE, SoundInterfaceWaterIdle);
}

// Does not keep the water quiet by itself: the next idle pass starts the sounds again if liquid is
// near, unless MapWaterSounds is off or the ambience is silenced.
void SoundInterfaceStopWaterSounds(bool atOnce) {
  for (WATERSLOT& slot : s_water) {
    if (atOnce)
      Sound::Release(&slot.sound);
    else
      FadeSlot(slot);
  }
}

// Releases the sounds only on the change to silenced; while silenced UpdateSlot creates none, so
// there is nothing more to release. Lifting the silence only clears the state, and the next idle
// pass starts the sounds.
void SoundInterfaceSetAmbienceSilenced(bool silenced) {
  if (silenced && s_silenced != 1)
    for (WATERSLOT& slot : s_water)
      Sound::Release(&slot.sound);
  s_silenced = silenced ? 1 : 0;
}

void SoundInterfaceResumeWaterWithoutFade() { s_waterFlags |= WATER_NO_FADE; }

// Asks the world which liquids are near the player, sorts the answers into the slots and updates
// them. The early returns leave slots and flags untouched, so a request to skip the fade waits for
// the next full pass.
int SoundInterfaceWaterIdle(const void*, void*) {
  if (!(s_waterFlags & WATER_STARTED) || !SoundInterfaceCVarInt("MapWaterSounds", 0) ||
      SoundInterfaceGetEnvironmentMode() != REVERB_MODE_NORMAL)
    return 1;
  CGObject_C* player = SoundHooks().ObjectPtr(SoundHooks().ActivePlayer());
  if (!player)
    return 1;
  uint32_t answers[9] = {};
  float    offsets[27] = {};
  SoundHooks().WorldQueryLiquidSounds(SoundHooks().ObjectEntity(player), answers, WATER_RADIUS, offsets);
  for (WATERSLOT& slot : s_water)
    for (uint32_t& n : slot.present)
      n = 0;
  for (uint32_t i = 0; i < 9; ++i) {
    if (!answers[i])
      continue;
    // Answers run through the kinds first, then the sub-types: index 6 is kind 2, sub-type 1, with
    // its offset at 18 and 19. Nine answers reach sub-type 2 only for kind 0. The third offset
    // value is dropped, which keeps the sound at the listener's height.
    WATERSLOT& slot = s_water[i % WATER_KINDS];
    uint32_t   sub  = i / WATER_KINDS;
    ++slot.present[sub];
    slot.offsets[sub] = C3Vector(offsets[3 * i], offsets[3 * i + 1], 0.0f);
  }
  C3Vector listener = Sound::GetListenerPosition();
  uint32_t sounding = 0;
  for (WATERSLOT& slot : s_water) {
    // The first two kinds present, in slot order and not by distance, may sound; later ones are
    // faded out even if their liquid is close.
    if (sounding < WATER_MAX_SOUNDING) {
      if (UpdateSlot(slot, listener))
        ++sounding;
    } else {
      FadeSlot(slot);
    }
  }
  s_waterFlags &= ~WATER_NO_FADE;
  return 1;
}

Sound*  SoundInterfaceWaterSound(uint32_t kind) { return kind < WATER_KINDS ? s_water[kind].sound : nullptr; }
int32_t SoundInterfaceAmbienceSilenced()        { return s_silenced; }

// ---- MIDI ambience ---------------------------------------------------------------------------------
void SoundInterfaceRegisterAmbienceCVars() {
  CVarRegister("AmbienceVolume", "ambience volume (0.0 to 1.0)", 0, "1.0", OnAmbienceVolume, SOUND_CVAR_CATEGORY,
               false, nullptr);
  CVarRegister("EnableAmbience", "MIDI ambience", 0, "1", OnEnableAmbience, SOUND_CVAR_CATEGORY, false, nullptr);
}

void SoundInterfaceStartAmbience() {
  SoundInterfaceRegisterAmbienceCVars();
  OsSoundMIDIInitialize();
  s_ambience[0] = s_ambience[1] = nullptr;
}

void SoundInterfaceEndAmbience() { OsSoundMIDIShutdown(); }

// Restarts the music only if the row for the current mode changed, so moving between zones with
// the same ambience does not start the file over. A change to the other mode's row is just stored.
void SoundInterfaceSetZoneAmbience(uint32_t ambienceMode0, uint32_t ambienceMode1) {
  SoundInterfaceTapCall("SoundInterfaceSetZoneAmbience(%u, %u)", ambienceMode0, ambienceMode1);
  uint32_t                    mode = SoundInterfaceGetEnvironmentMode() ? 1 : 0;
  const AreaMIDIAmbiencesRec* old  = s_ambience[mode];
  s_ambience[0] = g_areaMIDIAmbiencesDB.GetRecord((int32_t)ambienceMode0);
  s_ambience[1] = g_areaMIDIAmbiencesDB.GetRecord((int32_t)ambienceMode1);
  if (s_ambience[mode] != old)
    SoundInterfaceRestartAmbience();
}

void SoundInterfaceClearZoneAmbience() {
  SoundInterfaceTapCall("SoundInterfaceClearZoneAmbience");
  s_ambience[0] = s_ambience[1] = nullptr;
  OsSoundMIDIStop();
}

// Uses the stored variable, so it must not be called from that variable's own callback.
void SoundInterfaceRestartAmbience() { Restart(SoundInterfaceCVarInt("EnableAmbience", 1) != 0); }
