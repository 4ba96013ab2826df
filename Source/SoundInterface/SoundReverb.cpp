// Reverb environments and the "env" and "envlist" commands.
#include "SoundInterface/SoundReverb.h"
#include "SoundInterface/SoundAmbience.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundInterfaceInt.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "Os/Time.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace {

// Keeps the reverb properties in force for the listener and passes them to the sound layer at each
// change. Presets come from database rows in pairs, one for the normal mode and one for the liquid
// mode, and the mode picks which applies; s_off stands in when none does. A change is either
// immediate, which cancels a running fade, or mixed step by step by an idle handler. The
// per-sample records are separate: they are built from their rows on first request and cached
// until freed.
constexpr SOUNDREVERBPROPERTIES s_off = {
  0, 7.5f, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, {0, 0, 0}, 200, 0.011f, {0, 0, 0},
  0.25f, 0.0f, 0.25f, 0.0f, -5.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 0.0f, 0x33F,
};

constexpr uint32_t PRESET_NORMAL = 0x1;
constexpr uint32_t PRESET_LIQUID = 0x2;

SOUNDREVERBPROPERTIES s_current = s_off;
SOUNDREVERBPROPERTIES s_normal  = s_off;
SOUNDREVERBPROPERTIES s_liquid  = s_off;
// Tells which of s_normal and s_liquid were filled by the last SoundInterfaceSetReverbPresets; a
// preset whose row was missing keeps its older values.
uint32_t              s_presets = 0;
uint32_t              s_mode    = REVERB_MODE_NORMAL;
// s_mode already starts as normal, so without this flag a first call with the normal mode would be
// taken for no change.
bool                  s_modeSet = false;

// While active is true the idle handler is registered, and the two must change together. The end
// is stored apart from start and duration so that the handler can test it with one signed
// difference.
struct REVERBFADE {
  bool                  active   = false;
  uint32_t              start    = 0;
  uint32_t              duration = 0;
  uint32_t              end      = 0;
  SOUNDREVERBPROPERTIES from     = s_off;
  SOUNDREVERBPROPERTIES to       = s_off;
};
REVERBFADE s_fade;

// Callers hold pointers into this map. Its elements do not move when it grows, so those pointers
// last until the map is cleared.
std::unordered_map<int32_t, SOUNDREVERBCHANNEL> s_sampleReverb;

SOUNDREVERBPROPERTIES FromRow(const SoundProviderPreferencesRec& r) {
  // Zeroed first, so the properties without a column below are 0 and do not take their values from
  // s_off.
  SOUNDREVERBPROPERTIES p = {};
  p.Environment       = (uint32_t)r.m_Environment;
  p.DecayTime         = r.m_DecayTime;
  p.EnvSize           = r.m_EnvSize;
  p.EnvDiffusion      = r.m_EnvDiffusion;
  p.Room              = r.m_Room;
  p.RoomHF            = r.m_RoomHF;
  p.DecayHFRatio      = r.m_DecayHFRatio;
  p.Reflections       = r.m_Reflections;
  p.ReflectionsDelay  = r.m_ReflectionsDelay;
  p.Reverb            = r.m_Reverb;
  p.ReverbDelay       = r.m_ReverbDelay;
  p.RoomRolloffFactor = r.m_RoomRolloffFactor;
  p.AirAbsorptionHF   = r.m_AirAbsorptionHF;
  p.RoomLF            = r.m_RoomLF;
  p.DecayLFRatio      = r.m_DecayLFRatio;
  p.EchoTime          = r.m_EchoTime;
  p.EchoDepth         = r.m_EchoDepth;
  p.ModulationTime    = r.m_ModulationTime;
  p.ModulationDepth   = r.m_ModulationDepth;
  p.HFReference       = r.m_HFReference;
  p.LFReference       = r.m_LFReference;
  return p;
}

// Any mode other than normal counts as liquid, here and in ModeFlag.
const SOUNDREVERBPROPERTIES& ModePreset() { return s_mode == REVERB_MODE_NORMAL ? s_normal : s_liquid; }
uint32_t ModeFlag() { return s_mode == REVERB_MODE_NORMAL ? PRESET_NORMAL : PRESET_LIQUID; }

void Push() { Sound::SetListenerReverb(&s_current); }

// May be called with no fade running. The idle handler also reaches it through SetCurrent when a
// fade ends, and so unregisters itself during its own call.
void StopFade() {
  if (s_fade.active)
    EventUnregister(EVENT_ID_IDLE, SoundInterfaceReverbFadeIdle);
  s_fade.active = false;
}

// Stops the old fade first, so the handler is never registered twice.
void StartFade(const SOUNDREVERBPROPERTIES& target, uint32_t durationMs) {
  StopFade();
  s_fade.start    = OsGetAsyncTimeMs();
  s_fade.duration = durationMs;
  // Starting from the properties in force, even half-mixed ones, keeps a fade that replaces
  // another from jumping.
  s_fade.from     = s_current;
  s_fade.to       = target;
  s_fade.end      = s_fade.start + durationMs;
  EventRegister(EVENT_ID_IDLE, SoundInterfaceReverbFadeIdle);
  s_fade.active   = true;
}

// The fade has to stop first, or the next idle pass would overwrite p with a mix.
void SetCurrent(const SOUNDREVERBPROPERTIES& p) {
  StopFade();
  s_current = p;
  Push();
}

float   Mix(float a, float b, double t)     { return (float)(a + (b - a) * t); }
// Widening to double keeps the difference of two distant values from overflowing. The result is
// cut toward zero: -10 to -5 at 0.5 is -7.5 and gives -7.
int32_t Mix(int32_t a, int32_t b, double t) { return (int32_t)(a + ((double)b - a) * t); }

int Command_Env(const char*, const char* arguments) {
  if (!arguments || !*arguments)
    return 1;
  uint32_t id = (uint32_t)atoi(arguments);
  // The same row serves both modes, so the result does not depend on where the camera is. Text
  // that is not a number reads as 0, and an identifier without a row turns the reverb off.
  SoundInterfaceSetReverbPresets(id, id, 0);
  return 1;
}

int Command_EnvList(const char*, const char*) {
  for (int32_t i = g_soundProviderPreferencesDB.GetNumRecords() - 1; i >= 0; --i) {
    const SoundProviderPreferencesRec* row = g_soundProviderPreferencesDB.GetRecordByIndex(i);
    ConsolePrintf("[%d]  %s", 0, row->m_ID, row->m_Label ? row->m_Label : "");
  }
  return 1;
}

}  // namespace

const SOUNDREVERBPROPERTIES& SoundInterfaceOffPreset() { return s_off; }

void SoundInterfaceRegisterEnvCommands() {
  ConsoleCommandRegister("env", Command_Env, 0, "DEBUGGING");
  ConsoleCommandRegister("envlist", Command_EnvList, 0, "DEBUGGING");
}

void SoundInterfaceUnregisterEnvCommands() {
  ConsoleCommandUnregister("env");
  ConsoleCommandUnregister("envlist");
}

// Leaves s_mode and s_current as they are, a half-done fade included; only the next
// SoundInterfaceSetEnvironmentMode is made to apply in full, even for the same mode.
void SoundInterfaceForgetEnvironmentMode() {
  s_modeSet = false;
  StopFade();
}

void SoundInterfaceSetEnvironmentMode(uint32_t mode) {
  if (s_modeSet && mode == s_mode)
    return;
  // Set before the preset is chosen below, since ModeFlag and ModePreset both read it.
  s_mode    = mode;
  s_modeSet = true;
  SoundInterfaceRestartAmbience();
  if (mode != REVERB_MODE_NORMAL)
    SoundInterfaceStopWaterSounds(true);
  else
    SoundInterfaceResumeWaterWithoutFade();
  // A change of mode takes effect at once and ends any fade towards the other mode's preset.
  SetCurrent((s_presets & ModeFlag()) ? ModePreset() : s_off);
}

uint32_t SoundInterfaceGetEnvironmentMode() { return s_mode; }

void SoundInterfaceSetReverbPresets(uint32_t normalId, uint32_t liquidId, uint32_t fadeMs) {
  SoundInterfaceTapCall("SoundInterfaceSetReverbPresets(%u, %u, %u)", normalId, liquidId, fadeMs);
  s_presets = 0;
  if (const SoundProviderPreferencesRec* row = g_soundProviderPreferencesDB.GetRecord((int32_t)normalId)) {
    s_normal   = FromRow(*row);
    s_presets |= PRESET_NORMAL;
  }
  if (const SoundProviderPreferencesRec* row = g_soundProviderPreferencesDB.GetRecord((int32_t)liquidId)) {
    s_liquid   = FromRow(*row);
    s_presets |= PRESET_LIQUID;
  }
  // Both rows must exist; with just one of them the reverb goes off, whichever mode is in force.
  if (s_presets != (PRESET_NORMAL | PRESET_LIQUID)) {
    SetCurrent(s_off);
    return;
  }
  // Only the present mode's preset is applied or faded to. The other waits for a change of mode.
  if (fadeMs)
    StartFade(ModePreset(), fadeMs);
  else
    SetCurrent(ModePreset());
}

// Leaves the presets and the mode untouched, so the next change of mode replaces what is set here.
void SoundInterfaceSetDefaultReverb(int indoor) {
  SoundInterfaceTapCall("SoundInterfaceSetDefaultReverb(%d)", indoor);
  const SoundProviderPreferencesRec* row =
      indoor ? ClientDBGetDefaultIndoorProviderPrefs() : ClientDBGetDefaultOutdoorProviderPrefs();
  SetCurrent(row ? FromRow(*row) : s_off);
}

void SoundInterfaceSetReverbProperties(const SOUNDREVERBPROPERTIES& normal, const SOUNDREVERBPROPERTIES& liquid) {
  s_normal = normal;
  s_liquid = liquid;
  SetCurrent(ModePreset());
}

void SoundInterfaceSetReverbRoom(int32_t room) {
  s_current.Room = room;
  // With both ends of the fade at the same room, each mix gives that room again; otherwise a
  // running fade would undo the change on its next step.
  s_fade.from.Room = room;
  s_fade.to.Room   = room;
  Push();
}

const SOUNDREVERBPROPERTIES& SoundInterfaceGetReverbProperties() { return s_current; }

bool SoundInterfaceReverbFading() { return s_fade.active; }

// Mixes each property from the fade's fixed ends, not from the last step, so rounding does not
// build up and uneven idle intervals do no harm.
int SoundInterfaceReverbFadeIdle(const void* data, void*) {
  uint32_t now = static_cast<const EvtIdleData*>(data)->now;
  if (!s_fade.active)
    return 1;
  // The last step copies the target whole, which also brings over what is not mixed below, such as
  // Environment. For a fade of 500 ms from 1000, a pass at 1500 still mixes with t = 1 and one at
  // 1501 ends the fade.
  if ((int32_t)(now - s_fade.end) > 0) {
    SetCurrent(s_fade.to);
    return 1;
  }
  // The signed difference lets an idle time taken just before the fade began come out negative,
  // and the clamp below turns it into 0. In the fade above, 1125 gives t = 0.25.
  double t = s_fade.duration ? (double)(int32_t)(now - s_fade.start) / s_fade.duration : 1.0;
  t = t >= 1.0 ? 1.0 : t <= 0.0 ? 0.0 : t;
  const SOUNDREVERBPROPERTIES& a = s_fade.from;
  const SOUNDREVERBPROPERTIES& b = s_fade.to;
  SOUNDREVERBPROPERTIES&       c = s_current;
  c.DecayTime         = Mix(a.DecayTime, b.DecayTime, t);
  c.EnvSize           = Mix(a.EnvSize, b.EnvSize, t);
  c.EnvDiffusion      = Mix(a.EnvDiffusion, b.EnvDiffusion, t);
  c.DecayHFRatio      = Mix(a.DecayHFRatio, b.DecayHFRatio, t);
  c.ReflectionsDelay  = Mix(a.ReflectionsDelay, b.ReflectionsDelay, t);
  c.ReverbDelay       = Mix(a.ReverbDelay, b.ReverbDelay, t);
  c.RoomRolloffFactor = Mix(a.RoomRolloffFactor, b.RoomRolloffFactor, t);
  c.AirAbsorptionHF   = Mix(a.AirAbsorptionHF, b.AirAbsorptionHF, t);
  c.DecayLFRatio      = Mix(a.DecayLFRatio, b.DecayLFRatio, t);
  c.EchoTime          = Mix(a.EchoTime, b.EchoTime, t);
  c.EchoDepth         = Mix(a.EchoDepth, b.EchoDepth, t);
  c.ModulationTime    = Mix(a.ModulationTime, b.ModulationTime, t);
  c.ModulationDepth   = Mix(a.ModulationDepth, b.ModulationDepth, t);
  c.HFReference       = Mix(a.HFReference, b.HFReference, t);
  c.LFReference       = Mix(a.LFReference, b.LFReference, t);
  c.Room              = Mix(a.Room, b.Room, t);
  c.RoomHF            = Mix(a.RoomHF, b.RoomHF, t);
  c.Reflections       = Mix(a.Reflections, b.Reflections, t);
  c.Reverb            = Mix(a.Reverb, b.Reverb, t);
  c.RoomLF            = Mix(a.RoomLF, b.RoomLF, t);
  Push();
  return 1;
}

// ---- per-sample records ----------------------------------------------------------------------------
const SOUNDREVERBCHANNEL* SoundInterfaceGetReverbInfo(int32_t samplePreference) {
  // A row that is not found is not remembered, so each request for it searches the database again.
  if (samplePreference < 0)
    return nullptr;
  auto found = s_sampleReverb.find(samplePreference);
  if (found != s_sampleReverb.end())
    return &found->second;
  const SoundSamplePreferencesRec* r = g_soundSamplePreferencesDB.GetRecord(samplePreference);
  if (!r)
    return nullptr;
  // The initialiser goes by position, and columns 11 to 13 stand out of numeric order, so an entry
  // must not be moved to tidy the list.
  SOUNDREVERBCHANNEL c = {{
    r->m_Param2, r->m_Param3, r->m_Param4, r->m_Param5, SoundInterfaceWhole(r->m_Param6), r->m_Param7, SoundInterfaceWhole(r->m_Param8),
    r->m_Param9, r->m_Param10, r->m_Param14, SoundInterfaceWhole(r->m_Param15), r->m_Param16, r->m_Param13, r->m_Param17, 0,
    r->m_Param11, r->m_Param12, 0,
  }};
  return &s_sampleReverb.emplace(samplePreference, c).first->second;
}

// Every pointer handed out by SoundInterfaceGetReverbInfo is invalid after this.
void SoundInterfaceFreeReverbInfo() { s_sampleReverb.clear(); }
