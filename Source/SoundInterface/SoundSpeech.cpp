// Error speech in the local player's voice and the players' voice macros.
#include "SoundInterface/SoundSpeech.h"
#include "SoundInterface/SoundHooks.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundInterfaceInt.h"

#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "Os/OSSystem.h"

#include <cstring>
#include <vector>

using NQuillan::C3Vector;

namespace {

// Chooses and plays two kinds of voice line, each from a table built from database rows. Error
// speech uses one slot per identifier, set up for the player's race and sex, and counts how often
// the same error repeats in order to move from the normal to the irritated mode. Voice macros use
// a table by race, category and gender, which must be built before a line can play; a script
// function passes the local player's request on to the player code.
struct SPEECHSLOT {
  uint32_t normal;
  uint32_t irritated;
  uint32_t irritatedFiles;
};

// One race's sound entries; 0 marks a line that no row supplied.
struct MACROLINES {
  uint32_t entry[SPEECH_MACRO_CATEGORIES][SPEECH_MACRO_GENDERS];
};

constexpr uint32_t SPEECH_NORMAL_LINES = 4;

SPEECHSLOT              s_slots[SPEECH_SLOTS];
// SPEECH_SLOTS equals no valid identifier, so the first error after a setup always counts as a new
// one.
uint32_t                s_lastId = SPEECH_SLOTS;
uint32_t                s_mode   = 0;   // 0 normal, 1 irritated
uint32_t                s_count  = 0;
std::vector<MACROLINES> s_macros;

bool Speak(uint32_t entry, int32_t fileIndex) {
  return SoundInterfacePlaySound2DInGroup(SOUND_GROUP_SPEECH, (int32_t)entry, fileIndex);
}

// Plays nothing itself but hands the category to the player hook, and does nothing without a local
// player. A numeric string passes the check too, as lua_isnumber accepts it.
int Script_PlayVocalCategory(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: PlayVocalCategory(category)");
  uint32_t    category = (uint32_t)lua_tonumber(L, 1);
  CGObject_C* player   = SoundHooks().ObjectPtr(SoundHooks().ActivePlayer());
  if (player)
    SoundHooks().PlayerPlayVocal(player, category);
  return 0;
}

}  // namespace

void SoundInterfaceRegisterSpeechCVars() {
  CVarRegister("EnableGroupSpeech", "voice macros", 0, "1", nullptr, SOUND_CVAR_CATEGORY, false, nullptr);
  CVarRegister("EnableErrorSpeech", "error speech", 0, "1", nullptr, SOUND_CVAR_CATEGORY, false, nullptr);
}

// ---- error speech ----------------------------------------------------------------------------------
void SoundInterfaceSetupErrorSpeech(uint32_t race, uint32_t sex) {
  // Cleared before the sex is checked, so a refused setup leaves no lines of an earlier character
  // behind.
  memset(s_slots, 0, sizeof s_slots);
  s_lastId = SPEECH_SLOTS;
  s_mode   = 0;
  s_count  = 0;
  if (sex > 1)
    return;
  // Last row first: an earlier row overwrites a later one, so the first match wins.
  for (int32_t i = g_vocalUISoundsDB.GetNumRecords() - 1; i >= 0; --i) {
    const VocalUISoundsRec* row = g_vocalUISoundsDB.GetRecordByIndex(i);
    // The casts turn a negative slot or race into a huge number, so one comparison covers both
    // ends of the range.
    if ((uint32_t)row->m_VocalSlot >= SPEECH_SLOTS || (uint32_t)row->m_RaceID != race)
      continue;
    SPEECHSLOT& slot    = s_slots[row->m_VocalSlot];
    slot.normal         = (uint32_t)row->m_SoundID[sex];
    slot.irritated      = (uint32_t)row->m_AltSoundID[sex];
    slot.irritatedFiles = SoundInterfaceGetFileCount((int32_t)slot.irritated);
  }
}

void SoundInterfacePlayErrorSpeech(uint32_t id) {
  SoundInterfaceTapCall("SoundInterfacePlayErrorSpeech(%u)", id);
  if (!SoundInterfaceCVarInt("MasterSoundEffects", 0) || !SoundInterfaceCVarInt("EnableErrorSpeech", 0) ||
      id >= SPEECH_SLOTS)
    return;
  // Another error starts over in the normal mode, so only an unbroken run of the same one leads to
  // irritation.
  if (id != s_lastId) {
    s_mode  = 0;
    s_count = 0;
  }
  s_lastId                = id;
  const SPEECHSLOT& slot  = s_slots[id];
  if (s_mode == 1) {
    if (s_count < slot.irritatedFiles && !Speak(slot.irritated, (int32_t)s_count))
      return;
    s_mode  = 0;
    s_count = 0;
  }
  if (slot.normal) {
    if (!Speak(slot.normal, -1))
      return;
    // Only a line that was accepted counts. Four calls with the same identifier count 1, 2, 3 and
    // 4; the first three return here and the fourth switches the mode below.
    if (++s_count < SPEECH_NORMAL_LINES)
      return;
  }
  s_mode  = 1;
  s_count = 0;
}

// ---- voice macros ----------------------------------------------------------------------------------
void SoundInterfaceBuildVoiceMacros() {
  int32_t  maxRace = g_chrRacesDB.GetMaxID();
  // The table is indexed by race identifier, so it needs one row more than the highest: 11 gives
  // rows 0 to 11. An empty race table gives none.
  uint32_t races   = maxRace < 0 ? 0 : (uint32_t)maxRace + 1;
  s_macros.assign(races > SPEECH_MACRO_RACES ? SPEECH_MACRO_RACES : races, MACROLINES{});
  // Runs backwards, so among rows for the same line the first in the table wins.
  for (int32_t i = g_soundCharacterMacroLinesDB.GetNumRecords() - 1; i >= 0; --i) {
    const SoundCharacterMacroLinesRec* row = g_soundCharacterMacroLinesDB.GetRecordByIndex(i);
    uint32_t category = (uint32_t)row->m_Category;
    uint32_t gender   = (uint32_t)row->m_SexID;
    uint32_t race     = (uint32_t)row->m_RaceID;
    if (category >= SPEECH_MACRO_CATEGORIES || gender >= SPEECH_MACRO_GENDERS || race >= s_macros.size())
      continue;
    s_macros[race].entry[category][gender] = (uint32_t)row->m_SoundID;
  }
  FrameScript_RegisterFunction("PlayVocalCategory", Script_PlayVocalCategory);
}

// With the table empty, every race is out of range and SoundInterfaceGetVoiceMacro gives 0.
void SoundInterfaceFreeVoiceMacros() {
  s_macros.clear();
  s_macros.shrink_to_fit();
  FrameScript_UnregisterFunction("PlayVocalCategory");
}

void SoundInterfacePlayVoiceMacro(CGObject_C* unit, uint32_t category) {
  if (!unit || !(SoundHooks().ObjectTypeMask(unit) & 0x10) || category >= SPEECH_MACRO_CATEGORIES)
    return;
  // The race is the lowest byte and the gender the third: 0x01010204 gives race 4 and gender 1.
  uint32_t bytes  = SoundHooks().UnitBytes0(unit);
  uint32_t race   = bytes & 0xFF;
  uint32_t gender = (bytes >> 16) & 0xFF;
  if (gender >= SPEECH_MACRO_GENDERS || race >= s_macros.size()) {
    OsOutputDebugString("voice macro: race %u gender %u has no lines\n", race, gender);
    return;
  }
  C3Vector position;
  SoundHooks().ObjectPosition(unit, &position);
  SoundInterfacePlaySound((int32_t)s_macros[race].entry[category][gender], &position, -1, 1.0f);
}

uint32_t SoundInterfaceGetVoiceMacro(uint32_t race, uint32_t category, uint32_t gender) {
  if (race >= s_macros.size() || category >= SPEECH_MACRO_CATEGORIES || gender >= SPEECH_MACRO_GENDERS)
    return 0;
  return s_macros[race].entry[category][gender];
}
