// The sound interface: settings, the entry tables, the play rules and operations, world entry and
// exit with the day clock, and the scripts' PlaySound and PlayMusic.
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundHooks.h"
#include "SoundInterface/SoundInterfaceInt.h"
#include "SoundInterface/SoundDebug.h"
#include "SoundInterface/SoundReverb.h"

#include "Base/Base.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "FrameScript/FrameScript.h"
#include "Os/OSSystem.h"
#include "Quillan/CMath.h"
#include "Quillan/CRandom.h"
#include "YErr.h"
#include "YLog.h"
#include "YMem.h"
#include "YStr.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::CMath;
using NQuillan::g_random;

namespace {

// ---- strides --------------------------------------------------------------------------------------
constexpr bool IsPrime(uint32_t n) {
  // Trial division up to the square root. It is constexpr so that the stride table can be worked
  // out at compile time; 0 and 1 count as not prime.
  for (uint32_t d = 2; d * d <= n; ++d)
    if (n % d == 0)
      return false;
  return n > 1;
}

// Wraps the array because a function cannot return a bare array.
struct STRIDES {
  uint32_t value[SOUNDDEF_STRIDES];
};

// The stated opening rows, then the primes from 647 to 1753 over and over in groups of four.
constexpr STRIDES MakeStrides() {
  STRIDES s{};
  constexpr uint32_t first[16] = {1667, 1669, 1693, 1697, 647, 653, 659, 661,
                                  1733, 1741, 1747, 1753, 673, 677, 683, 691};
  uint32_t n = 0;
  for (; n < 16; ++n)
    s.value[n] = first[n];
  // The search goes on from the last opening value, so the first generated stride is 701. After
  // 1753 it starts again at 647.
  uint32_t p = 691;
  while (n < SOUNDDEF_STRIDES) {
    do
      p = p >= 1753 ? 647 : p + 1;
    while (!IsPrime(p));
    s.value[n++] = p;
  }
  return s;
}

constexpr STRIDES s_strides = MakeStrides();
static_assert(s_strides.value[0] == 1667 && s_strides.value[15] == 691);

// ---- tables --------------------------------------------------------------------------------------
class CSoundDefTable : public TYHashTable<SOUNDDEFINITION, HASHKEY_DWORD> {
public:
  // Room for `entries` before a bulk insert; never shrinks.
  void Reserve(uint64_t entries) {
    // Aims at two slots per entry, rounded up to a power of two and capped at 8192: 300 entries
    // give 600 and so 1024 slots.
    uint64_t twice = 2 * entries;
    uint32_t want  = 1;
    if (twice >= 8194)
      want = 8192;
    else
      while (want < twice)
        want <<= 1;
    if ((int64_t)want > (int64_t)SlotMask() + 1)
      SetSlotCount(want);
  }
  // Walks the whole list, so the cost grows with the table; here it is used once per build.
  uint32_t Count() const {
    uint32_t n = 0;
    for (SOUNDDEFINITION* d = Head(); d; d = Next(d))
      ++n;
    return n;
  }
};

// Finds an interface sound by name without regard to case. The node does not own the definition it
// points to.
struct UISOUNDLOOKUP : TYHashObject<UISOUNDLOOKUP, HASHKEY_STRI> {
  int32_t          id  = 0;
  SOUNDDEFINITION* def = nullptr;   // the entry's, kept with it: both tables are built and freed together
};

CSoundDefTable                          s_soundDefs;
TYHashTable<UISOUNDLOOKUP, HASHKEY_STRI> s_uiSounds;

// ---- state ---------------------------------------------------------------------------------------
bool     s_noSound         = false;
// Set at the end of a full start-up. Without it, shutdown leaves the layer and the tables alone.
bool     s_initialized     = false;
// Milliseconds gathered since the last step of the day clock.
uint32_t s_dayAccumulator  = 0;
uint32_t s_nightFlag       = 0;
// The music started by the script function PlayMusic. It is created with SOUND_KEEP and so must be
// released here, on replacement or at shutdown.
Sound*   s_scriptMusic     = nullptr;
SOUNDCALLTAP s_callTap     = nullptr;

// Held sounds that fade out and are released once silent.
constexpr uint32_t REAP_MAX = 64;
// The first s_reapCount slots are in use, without gaps, and this list owns the sounds in them.
Sound*   s_reap[REAP_MAX];
uint32_t s_reapCount       = 0;
bool     s_reapRegistered  = false;

constexpr int32_t DAYCLOCK_STEP_MS  = 1000;
constexpr int32_t NIGHT_ENDS        = 5 * 60 + 30;   // minutes of the day
constexpr int32_t NIGHT_BEGINS      = 20 * 60;

// ---- console variables -------------------------------------------------------------------------
float ValueFloat(const char* value) { return value ? (float)atof(value) : 0.0f; }
// Null and text without a leading number both read as 0, which the callbacks treat as off.
int32_t ValueInt(const char* value) { return value ? (int32_t)atoi(value) : 0; }

bool OnMusicVolume(CVar*, const char*, const char* value, void*) {
  Sound::SetMusicVolume(ValueFloat(value));
  return true;
}

bool OnSoundVolume(CVar*, const char*, const char* value, void*) {
  Sound::SetEffectsVolume(ValueFloat(value));
  return true;
}

bool OnMasterVolume(CVar*, const char*, const char* value, void*) {
  // Before the layer is up the value waits in the variable; start-up applies it.
  if (Sound::IsInitialized())
    Sound::SetMasterVolume(ValueFloat(value));
  return true;
}

// StopZoneMusic is called for both directions, with 1 when music is being turned off. After that
// the pre-game music is started, or stopped with a fade of 0 seconds.
bool OnEnableMusic(CVar*, const char*, const char* value, void*) {
  int32_t v = ValueInt(value);
  SoundInterfaceStopZoneMusic(v == 0);
  if (v)
    SoundInterfacePlayGlueMusic("");
  else
    SoundInterfaceStopGlueMusic(0.0f);
  return true;
}

bool OnEnableSound(CVar*, const char*, const char* value, void*) {
  // Sound is on only if MasterSoundEffects and the new value are both non-zero. If that variable
  // does not exist yet, it counts as 0 and the result is muted.
  bool on = SoundInterfaceCVarInt("MasterSoundEffects", 0) && ValueInt(value);
  Sound::SetMuted(on ? 0 : 1);
  return true;
}

struct SOUNDCVAR {
  const char*      name;
  const char*      value;
  const char*      help;
  uint32_t         flags;
  CVARHANDLERPROC  callback;
};

// Each row of the table that carries this flag has a null callback, so no handler here reacts when
// such a setting changes.
constexpr uint32_t CVAR_LATCHED = 2;

// Default values are text, as the registration call takes them. MasterSoundEffects stands before
// EnableSound because the latter's callback reads it, should that run while the table is being
// registered.
const SOUNDCVAR s_cvars[] = {
  {"SoundOutputSystem",        "-1",    "sound output system",              CVAR_LATCHED, nullptr},
  {"SoundDriver",              "-1",    "sound driver",                     CVAR_LATCHED, nullptr},
  {"SoundMixer",               "-1",    "sound mixer",                      CVAR_LATCHED, nullptr},
  {"SoundBufferSize",          "0",     "sound buffer size (milliseconds)", CVAR_LATCHED, nullptr},
  {"SoundMinHardwareChannels", "-1",    "sound minimum hadrware channels",  CVAR_LATCHED, nullptr},
  {"SoundMaxHardwareChannels", "-1",    "sound maximum hadrware channels",  CVAR_LATCHED, nullptr},
  {"SoundMixRate",             "44100", "sound mix rate (Hz)",              CVAR_LATCHED, nullptr},
  {"SoundSoftwareChannels",    "12",    "sound software channels",          CVAR_LATCHED, nullptr},
  {"SoundInitFlags",           "128",   "sound initialization flags",       CVAR_LATCHED, nullptr},
  {"SoundMemoryCache",         "4",     "sound cache memory size (MB)",     CVAR_LATCHED, nullptr},
  {"MusicVolume",              "0.25",  "music volume (0.0 to 1.0)",        0,            OnMusicVolume},
  {"SoundVolume",              "1.0",   "sound volume (0.0 to 1.0)",        0,            OnSoundVolume},
  {"MasterVolume",             "1.0",   "master volume (0.0 to 1.0)",       0,            OnMasterVolume},
  {"MasterSoundEffects",       "1",     "",                                 0,            nullptr},
  {"EnableMusic",              "1",     "Enables music",                    0,            OnEnableMusic},
  {"EnableSound",              "1",     "Enables sound",                    0,            OnEnableSound},
};

// ---- the layer's setting readers -----------------------------------------------------------------
int ReadInt(const char* name, int32_t* value) {
  // The three readers are handed to Sound::Initialize. For an unknown variable they return 0 and
  // leave the output untouched, so the caller has to check the result or preset the value.
  CVar* cvar = CVarLookup(name);
  if (!cvar)
    return 0;
  *value = cvar->m_intValue;
  return 1;
}

int ReadFloat(const char* name, float* value) {
  CVar* cvar = CVarLookup(name);
  if (!cvar)
    return 0;
  *value = cvar->m_floatValue;
  return 1;
}

// Returns the variable's own text pointer without copying it.
int ReadString(const char* name, const char** value) {
  CVar* cvar = CVarLookup(name);
  if (!cvar)
    return 0;
  *value = cvar->m_stringValue;
  return 1;
}

// ---- building the tables -------------------------------------------------------------------------
bool UsedSlot(const SoundEntriesRec& row, uint32_t k) {
  // A slot counts only with a file name and a non-zero frequency; a file with frequency 0 is left
  // out altogether.
  return row.m_File[k] && *row.m_File[k] && row.m_Freq[k];
}

// Turns the used slots of a row into a packed array with joined paths and running weight sums.
// Frequencies 1, 1 and 2 give cumulative weights 1, 2 and 4 and a total of 4, which ChooseFile
// searches.
void AddFiles(SOUNDDEFINITION* def, const SoundEntriesRec& row) {
  const char* dir    = row.m_DirectoryBase ? row.m_DirectoryBase : "";
  size_t      dirLen = strlen(dir);
  // A separator is added only if the directory is not empty and does not already end in a
  // backslash.
  bool        sep    = dirLen && dir[dirLen - 1] != '\\';
  uint32_t    used   = 0;
  // Counted beforehand so that the array is allocated once at its exact size. With no used slot
  // the function returns early and allocates nothing.
  for (uint32_t k = 0; k < SOUNDDEF_MAXFILES; ++k)
    used += UsedSlot(row, k);
  def->evenlyWeighted = 1;
  if (!used)
    return;
  def->files        = static_cast<FILENAMEENTRY*>(YMemAlloc(used * sizeof(FILENAMEENTRY), __FILE__, __LINE__, 0));
  uint32_t previous = 0;
  for (uint32_t k = 0; k < SOUNDDEF_MAXFILES; ++k) {
    if (!UsedSlot(row, k))
      continue;
    uint32_t weight = (uint32_t)row.m_Freq[k];
    weight = weight > SOUNDDEF_MAXWEIGHT ? SOUNDDEF_MAXWEIGHT : weight;
    if (k > 0 && weight != previous)
      def->evenlyWeighted = 0;
    previous = weight;
    FILENAMEENTRY& file = def->files[def->fileCount++];
    YStrPrintf(file.path, sizeof file.path, sep ? "%s\\%s" : "%s%s", dir, row.m_File[k]);
    def->totalWeight      += weight;
    // Stored after adding this file's weight, so each entry holds the exclusive upper end of its
    // share.
    file.cumulativeWeight  = def->totalWeight;
  }
}

void BuildSoundDefinitions() {
  int32_t rows = g_soundEntriesDB.GetNumRecords();
  // Room is made before the loop, for the entries already present plus the new rows. A negative
  // row count is treated as 0.
  s_soundDefs.Reserve((uint64_t)s_soundDefs.Count() + (uint64_t)(rows > 0 ? rows : 0));
  for (int32_t i = 0; i < rows; ++i) {
    const SoundEntriesRec* row = g_soundEntriesDB.GetRecordByIndex(i);
    uint32_t               id  = (uint32_t)row->m_ID;
    // The first row with an identifier wins; later duplicates are skipped.
    if (s_soundDefs.Find(id, HASHKEY_DWORD(id)))
      continue;
    SOUNDDEFINITION* def   = s_soundDefs.New(id, HASHKEY_DWORD(id));
    def->id                = id;
    def->flags             = (uint32_t)row->m_Flags;
    def->volume            = row->m_Volume;
    def->minDistance       = row->m_MinDistance;
    def->maxDistance       = SOUNDDEF_MAXDISTANCE;
    // Squared once here; Apply3D later passes the squared value on as it is.
    def->cutoffSquared     = row->m_DistanceCutoff * row->m_DistanceCutoff;
    def->samplePreference  = row->m_SoundSamplePrefsID;
    AddFiles(def, *row);
  }
}

// Needs finished sound definitions, because each node stores the pointer found for its row. When
// two rows share a name, the later one overwrites the node, unlike duplicate identifiers above.
void BuildUISoundLookup() {
  for (int32_t i = 0; i < g_soundEntriesDB.GetNumRecords(); ++i) {
    const SoundEntriesRec* row = g_soundEntriesDB.GetRecordByIndex(i);
    if ((uint32_t)row->m_SoundType != SOUNDDEF_SOUNDTYPE_UI || !row->m_Name)
      continue;
    uint32_t       hash = YStrHashI(row->m_Name);
    UISOUNDLOOKUP* node = s_uiSounds.Find(hash, row->m_Name);
    if (!node)
      node = s_uiSounds.New(hash, row->m_Name);
    node->id  = row->m_ID;
    node->def = SoundInterfaceGetSoundDefinition(row->m_ID);
  }
}

// ---- playing -------------------------------------------------------------------------------------
// The file to play, or null: no entry, no files, an empty path.
const char* ChooseFile(SOUNDDEFINITION** def, int32_t entry, int32_t fileIndex) {
  *def = SoundInterfaceGetSoundDefinition(entry);
  // The definition is handed back through def even when the result is null. A path is returned
  // only together with a valid definition, so callers need to test the path alone.
  if (!*def)
    return nullptr;
  const char* path = (*def)->ChooseFile(fileIndex);
  return path && *path ? path : nullptr;
}

// Play operations call this last, after volume, pitch and position are set. On failure the sound
// is released through a local copy of the pointer, so the caller's own pointer is dead and must
// not be used.
bool Start(Sound* sound) {
  if (sound->SetPaused(0))
    return true;
  Sound::Release(&sound);
  return false;
}

// ---- the reaper ----------------------------------------------------------------------------------
int ReapIdle(const void*, void*) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < s_reapCount; ++i) {
    if (s_reap[i]->IsPlaying())
      s_reap[kept++] = s_reap[i];
    else
      Sound::Release(&s_reap[i]);
  }
  s_reapCount = kept;
  // The handler removes itself once the list is empty, and SoundInterfaceReapLater registers it
  // again when needed.
  if (!s_reapCount && s_reapRegistered) {
    EventUnregister(EVENT_ID_IDLE, ReapIdle);
    s_reapRegistered = false;
  }
  return 1;
}

// ---- object tracking -----------------------------------------------------------------------------
int GetObjectPosition(C3Vector* position, uint32_t idLow, uint32_t idHigh) {
  // Joins the two halves that SoundInterfaceAttachSoundToObject split. The cast must come before
  // the shift, as shifting a 32-bit value by 32 is undefined. If the object is not found, position
  // stays unchanged and 0 is returned.
  CGObject_C* object = SoundHooks().ObjectPtr(((uint64_t)idHigh << 32) | idLow);
  if (!object)
    return 0;
  SoundHooks().ObjectPosition(object, position);
  return 1;
}

// ---- script functions ----------------------------------------------------------------------------
int Script_PlaySound(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: PlaySound(\"sound\")");
  SoundInterfacePlayUISound(lua_tostring(L, 1));
  return 0;
}

int Script_PlayMusic(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: PlayMusic(\"music\")");
  const char* name = lua_tostring(L, 1);
  // The previous music is released before the name is checked, so a refused name still ends what
  // was playing.
  Sound::Release(&s_scriptMusic);
  if (!SoundInterfaceIsValidFileName(name))
    return 0;
  s_scriptMusic = Sound::Create2D(SOUND_GROUP_DEFAULT, name, SOUND_MUSIC | SOUND_KEEP, 0, 1);
  // If the sound cannot be started it is dropped at once; otherwise the pointer is held until the
  // next call or shutdown.
  if (s_scriptMusic && !s_scriptMusic->SetPaused(0))
    Sound::Release(&s_scriptMusic);
  return 0;
}

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};

const SCRIPTFUNCTION s_scriptFunctions[] = {
  {"PlaySound", Script_PlaySound},
  {"PlayMusic", Script_PlayMusic},
};

}  // namespace

// ---- SOUNDDEFINITION -------------------------------------------------------------------------------
SOUNDDEFINITION::~SOUNDDEFINITION() {
  // Frees the array that AddFiles allocated; it is null for an entry without usable files.
  if (files)
    YMemFree(files, __FILE__, __LINE__, 0);
}

// Picks a file in one of three ways: a fixed index, a shuffled walk for equal weights, or a
// weighted draw. The choice is kept in currentFile, because the walk continues from it. Null means
// that there is nothing to play.
const char* SOUNDDEFINITION::ChooseFile(int32_t fileIndex) {
  if (!fileCount || !totalWeight)
    return nullptr;
  if (fileIndex >= 0) {
    // An index past the end selects the last file. Resetting the counter makes the next random
    // choice draw a new stride.
    currentFile = (uint32_t)fileIndex < fileCount ? (uint32_t)fileIndex : fileCount - 1;
    playCounter = 0;
  } else if (evenlyWeighted) {
    // A new stride is drawn after fileCount plays. As long as the prime stride does not divide
    // evenly by fileCount, one round visits each file once: with 3 files and stride 1667, file 0
    // is followed by 2, 1 and 0.
    if (playCounter++ % fileCount == 0)
      strideIndex = CMath::MulHigh(SOUNDDEF_STRIDES, g_random.Next());
    currentFile = (s_strides.value[strideIndex] + currentFile) % fileCount;   // both below 1764
  } else {
    // Scales the random value to a number below totalWeight. With cumulative weights 10 and 40, 0
    // to 9 picks the first file and 10 to 39 the second. The loop's bound makes the last file the
    // fallback.
    uint32_t r = CMath::MulHigh(totalWeight, g_random.Next());
    currentFile = 0;
    while (currentFile + 1 < fileCount && files[currentFile].cumulativeWeight <= r)
      ++currentFile;
  }
  return files[currentFile].path;
}

// Multiplies the entry's volume by factor and clamps the result to 0..1. Volume and pitch vary
// independently, each with its own random draw and only if the entry's flag asks for it.
void SOUNDDEFINITION::ApplyVolumeAndPitch(Sound* sound, float factor, int ignoreRandomVolume) {
  double v = volume;
  if ((flags & SOUNDDEF_FLAG_VOLUME) && !ignoreRandomVolume) {
    int32_t r = (int32_t)CMath::MulHigh(31, g_random.Next());
    // With r from 0 to 30 the change is -0.15 to +0.15. A volume of 0.9 can reach 1.05 and is then
    // clamped to 1.
    v = volume + (r - 15) * 0.01;
  }
  v *= factor;
  sound->SetVolume(v < 0.0 ? 0.0f : v > 1.0 ? 1.0f : (float)v);
  if (flags & SOUNDDEF_FLAG_PITCH) {
    int32_t r = (int32_t)CMath::MulHigh(31, g_random.Next());
    // Gives 85 to 115 percent of 22050 Hz, that is 18742 to 25357 after integer division.
    sound->SetFrequency(22050 * (85 + r) / 100);
  }
}

// A null position leaves the sound's place alone but still applies distances and reverb, which is
// how fade-in sounds use it.
void SOUNDDEFINITION::Apply3D(Sound* sound, const C3Vector* position) {
  if (position)
    sound->SetPosition(*position);
  sound->SetMinMaxDistance(minDistance, SOUNDDEF_MAXDISTANCE);
  sound->SetMaxDistance(cutoffSquared);
  sound->SetSampleReverb(SoundInterfaceGetReverbInfo(samplePreference));
}

uint32_t SOUNDDEFINITION::GetCreateFlags() const {
  return (flags & SOUNDDEF_FLAG_UNIQUE) ? SOUND_UNIQUE : 0;
}

// ---- internals -------------------------------------------------------------------------------------
bool SoundInterfaceNoSound() { return s_noSound; }

int32_t SoundInterfaceCVarInt(const char* name, int32_t fallback) {
  CVar* cvar = CVarLookup(name);
  return cvar ? cvar->m_intValue : fallback;
}

// Gives access to the stride table by index; an index out of range yields 0, which is not a stride
// in the table.
uint32_t SoundInterfaceStride(uint32_t index) {
  return index < SOUNDDEF_STRIDES ? s_strides.value[index] : 0;
}

Sound* SoundInterfaceScriptMusic() { return s_scriptMusic; }

bool SoundInterfaceIsValidFileName(const char* name) {
  // Refuses empty names, paths from the root and drive letters. Reading the second character is
  // fine because the first is known not to be the terminator.
  if (!name || !*name || name[0] == '\\' || name[0] == '/' || (name[1] == ':'))
    return false;
  // A ".." component anywhere: between separators or at either end.
  for (const char* p = name; (p = strstr(p, "..")) != nullptr; p += 2) {
    // Only a whole component counts: "a\..\b" is refused, but "a..b" is accepted. The test for the
    // start of the name comes first, so p[-1] is not read before the string.
    bool startsPart = p == name || p[-1] == '\\' || p[-1] == '/';
    bool endsPart   = p[2] == 0 || p[2] == '\\' || p[2] == '/';
    if (startsPart && endsPart)
      return false;
  }
  return true;
}

void SoundInterfaceSetCallTap(SOUNDCALLTAP tap) { s_callTap = tap; }

// Returns before any formatting when no tap is set, so calls cost little in normal play. The tap
// gets a local buffer, so it must copy text it wants to keep.
void SoundInterfaceTapCall(const char* format, ...) {
  if (!s_callTap)
    return;
  char    text[256];
  va_list args;
  va_start(args, format);
  YStrVPrintf(text, sizeof text, format, args);
  va_end(args);
  s_callTap(text);
}

// Takes over the sound: the caller must not use the pointer afterwards, as it may already have
// been released.
void SoundInterfaceReapLater(Sound* sound) {
  if (!sound)
    return;
  // A silent sound needs no waiting. When all 64 slots are taken, the sound is released at once,
  // even in the middle of its fade.
  if (!sound->IsPlaying() || s_reapCount == REAP_MAX) {
    Sound::Release(&sound);
    return;
  }
  s_reap[s_reapCount++] = sound;
  if (!s_reapRegistered) {
    EventRegister(EVENT_ID_IDLE, ReapIdle);
    s_reapRegistered = true;
  }
}

// Releases all waiting sounds without letting them finish. Shutdown calls it before the sound
// layer goes down.
void SoundInterfaceReapAll() {
  for (uint32_t i = 0; i < s_reapCount; ++i)
    Sound::Release(&s_reap[i]);
  s_reapCount = 0;
  if (s_reapRegistered)
    EventUnregister(EVENT_ID_IDLE, ReapIdle);
  s_reapRegistered = false;
}

// Returns 1 at night. Day runs from minute 330 to minute 1200, both included: 5:29 is night, 5:30
// and 20:00 are day, 20:01 is night. An unknown time counts as day.
uint32_t SoundInterfaceComputeNightFlag() {
  int32_t minute = SoundHooks().GameMinuteOfDay();
  if (minute < 0)
    return 0;
  return minute >= NIGHT_ENDS && minute <= NIGHT_BEGINS ? 0 : 1;
}

uint32_t SoundInterfaceGetNightFlag() { return s_nightFlag; }

// Adds up frame time and does its work about once a second: it lets the zone intro be reaped and
// restarts the ambience when day and night change.
int SoundInterfaceDayClockIdle(const void* data, void*) {
  const EvtIdleData* idle = static_cast<const EvtIdleData*>(data);
  s_dayAccumulator += (uint32_t)(idle->seconds * 1000.0f);
  if (s_dayAccumulator < (uint32_t)DAYCLOCK_STEP_MS)
    return 1;
  // Subtracts one step instead of clearing, so the rest carries over: 950 plus 80 leaves 30. At
  // most one step runs per pass, even after a long frame.
  s_dayAccumulator -= DAYCLOCK_STEP_MS;
  SoundInterfaceReapZoneIntro();
  uint32_t night = SoundInterfaceComputeNightFlag();
  if (night != s_nightFlag) {
    s_nightFlag = night;
    SoundInterfaceRestartAmbience();
  }
  return 1;
}

// ---- life cycle ------------------------------------------------------------------------------------
void SoundInterfaceRegisterCVars() {
  for (const SOUNDCVAR& c : s_cvars)
    CVarRegister(c.name, c.help, c.flags, c.value, c.callback, SOUND_CVAR_CATEGORY, false, nullptr);
}

void SoundInterfaceRegisterWorldCVars() {
  SoundInterfaceRegisterSpeechCVars();
  SoundInterfaceRegisterAmbienceCVars();
}

// Registers the variables even when sound is switched off by the option, so they exist in either
// case. The layer comes up before the tables are loaded, and s_initialized is set last.
void SoundInterfaceInitialize() {
  SoundInterfaceRegisterCVars();
  s_noSound = OptionIsSet(SOUND_OPTION_NOSOUND);
  if (s_noSound)
    return;
  SoundDebugInitialize();
  Sound::Initialize(ReadInt, ReadFloat, ReadString);
  // The variables may have been set before the layer was up (Config.qtf).
  if (CVar* master = CVarLookup("MasterVolume"))
    Sound::SetMasterVolume(master->m_floatValue);
  // Here a missing variable counts as 1, so sound is muted only if one of the two exists with the
  // value 0.
  Sound::SetMuted(SoundInterfaceCVarInt("MasterSoundEffects", 1) && SoundInterfaceCVarInt("EnableSound", 1) ? 0 : 1);
  SoundInterfaceLoadTables();
  SoundInterfaceBuildFootstepCache();
  SoundInterfaceRegisterEnvCommands();
  s_initialized = true;
}

// After a start-up without sound there is nothing to take down, so only the option flag is
// cleared.
void SoundInterfaceShutdown() {
  if (!s_initialized) {
    s_noSound = false;
    return;
  }
  SoundInterfaceForgetEnvironmentMode();
  SoundInterfaceUnregisterEnvCommands();
  SoundMusicShutdown();
  SoundInterfaceFreeTables();
  SoundInterfaceFreeReverbInfo();
  SoundDebugShutdown();
  SoundInterfaceFreeFootstepCache();
  // The script music and the fading sounds belong to the layer, so they must be released before
  // Sound::Shutdown.
  Sound::Release(&s_scriptMusic);
  SoundInterfaceReapAll();
  Sound::Shutdown();
  uint32_t requested = 0;
  uint32_t accepted  = 0;
  SoundInterfaceFootstepCounts(&requested, &accepted);
  OsOutputDebugString("Footsteps: requested %u accepted %u\n", requested, accepted);
  s_initialized = false;
}

// Frees the old tables first and can therefore be called again to reload. The definitions must
// come before the interface names, whose nodes store pointers to them.
void SoundInterfaceLoadTables() {
  SoundInterfaceFreeTables();
  BuildSoundDefinitions();
  BuildUISoundLookup();
  SoundInterfaceBuildCombatTables();
}

// The names are cleared along with the definitions because their pointers would otherwise dangle.
// Definition pointers obtained earlier are invalid after this call.
void SoundInterfaceFreeTables() {
  s_soundDefs.Clear();
  s_uiSounds.Clear();
  SoundInterfaceFreeCombatTables();
}

void SoundInterfaceEnterWorld() {
  // Comes before the no-sound test, so the world's variables exist without sound too.
  SoundInterfaceRegisterWorldCVars();
  if (s_noSound)
    return;
  // A full step is stored in advance, so the day clock does its work on the first idle pass
  // instead of a second later.
  s_dayAccumulator = DAYCLOCK_STEP_MS;
  SoundInterfaceStartZoneMusic();
  SoundInterfaceStartAmbience();
  SoundInterfaceStartWaterSounds();
  SoundInterfaceStartDoodadSounds();
  EventRegister(EVENT_ID_IDLE, SoundInterfaceDayClockIdle);
  ConsoleCommandRegister("zoneintroreset", SoundInterfaceZoneIntroReset, 0, nullptr);
  s_nightFlag = SoundInterfaceComputeNightFlag();
}

void SoundInterfaceLeaveWorld() {
  EventUnregister(EVENT_ID_IDLE, SoundInterfaceDayClockIdle);
  if (s_noSound)
    return;
  SoundInterfaceEndZoneMusic();
  SoundInterfaceEndWaterSounds();
  SoundInterfaceEndAmbience();
  SoundInterfaceStopDoodadSounds();
  SoundMusicLeaveWorld();
  ConsoleCommandUnregister("zoneintroreset");
}

// ---- play operations -------------------------------------------------------------------------------
SOUNDDEFINITION* SoundInterfaceGetSoundDefinition(int32_t entry) {
  uint32_t id = (uint32_t)entry;
  return s_soundDefs.Find(id, HASHKEY_DWORD(id));
}

// Plays an entry once in the world and keeps no pointer to it. The steps are: choose a file,
// create the stream, set volume and pitch, place it, start it. False means an unknown entry, no
// file, or a failure to create or start.
bool SoundInterfacePlaySoundInGroup(uint32_t group, int32_t entry, const C3Vector* position, int32_t fileIndex,
                                    float volume) {
  SOUNDDEFINITION* def;
  const char*      path = ChooseFile(&def, entry, fileIndex);
  if (!path)
    return false;
  Sound* sound = Sound::CreateStream3D(group, path, def->GetCreateFlags(), 1);
  if (!sound)
    return false;
  def->ApplyVolumeAndPitch(sound, volume, 0);
  def->Apply3D(sound, position);
  return Start(sound);
}

bool SoundInterfacePlaySound(int32_t entry, const C3Vector* position, int32_t fileIndex, float volume) {
  return SoundInterfacePlaySoundInGroup(SOUND_GROUP_DEFAULT, entry, position, fileIndex, volume);
}

bool SoundInterfacePlaySoundLimited(int32_t entry, const C3Vector* position) {
  return SoundInterfacePlaySoundInGroup(SOUND_GROUP_LIMITED, entry, position, -1, 1.0f);
}

namespace {

// Does the same as the world version but without position, distances or reverb. A null definition
// is accepted, so lookups can be passed in directly.
bool Play2D(uint32_t group, SOUNDDEFINITION* def, int32_t fileIndex) {
  const char* path = def ? def->ChooseFile(fileIndex) : nullptr;
  if (!path || !*path)
    return false;
  Sound* sound = Sound::CreateStream2D(group, path, def->GetCreateFlags(), 1);
  if (!sound)
    return false;
  def->ApplyVolumeAndPitch(sound, 1.0f, 0);
  return Start(sound);
}

UISOUNDLOOKUP* FindUISound(const char* name) {
  // The hash must come from YStrHashI, as it did when the table was built, or names would not be
  // found.
  return name && *name ? s_uiSounds.Find(YStrHashI(name), name) : nullptr;
}

}  // namespace

bool SoundInterfacePlaySound2DInGroup(uint32_t group, int32_t entry, int32_t fileIndex) {
  return Play2D(group, SoundInterfaceGetSoundDefinition(entry), fileIndex);
}

bool SoundInterfacePlaySound2D(int32_t entry, int32_t fileIndex) {
  return SoundInterfacePlaySound2DInGroup(SOUND_GROUP_DEFAULT, entry, fileIndex);
}

SOUNDDEFINITION* SoundInterfaceLookupUISoundDefinition(const char* name) {
  UISOUNDLOOKUP* node = FindUISound(name);
  return node ? node->def : nullptr;
}

// Plays an interface sound by name; an unknown, empty or null name gives false. The tap is told of
// the request before the lookup, so failed requests show up there too.
bool SoundInterfacePlayUISound(const char* name) {
  SoundInterfaceTapCall("SoundInterfacePlayUISound(%s)", name ? name : "");
  return Play2D(SOUND_GROUP_DEFAULT, SoundInterfaceLookupUISoundDefinition(name), -1);
}

// Objects whose type mask lacks bit 0x8 are ignored.
void SoundInterfacePlayObjectSound(int32_t entry, CGObject_C* object) {
  if (!object || !(SoundHooks().ObjectTypeMask(object) & 0x8))
    return;
  SOUNDDEFINITION* def = SoundInterfaceGetSoundDefinition(entry);
  // Entries with the loop flag are passed to the unit, which is given the entry number and not a
  // sound. Others play once at the object's present position and do not follow it.
  if (def && (def->flags & SOUNDDEF_FLAG_UNITLOOP)) {
    SoundHooks().UnitPlayLoopSound(object, (uint32_t)entry);
    return;
  }
  C3Vector position;
  SoundHooks().ObjectPosition(object, &position);
  SoundInterfacePlaySound(entry, &position, -1, 1.0f);
}

// Returns a held sound that the caller has to release, or null. SOUND_KEEP is what makes the
// returned pointer usable after the call.
Sound* SoundInterfacePlayPositionalSound(int32_t entry, const C3Vector& position, int32_t playCount) {
  SOUNDDEFINITION* def;
  const char*      path = ChooseFile(&def, entry, -1);
  if (!path)
    return nullptr;
  Sound* sound = Sound::Create(SOUND_GROUP_DEFAULT, path, def->GetCreateFlags() | SOUND_KEEP, playCount, 1);
  if (!sound)
    return nullptr;
  def->ApplyVolumeAndPitch(sound, 1.0f, 0);
  def->Apply3D(sound, &position);
  return Start(sound) ? sound : nullptr;
}

// The 2-D counterpart of the function above, with the same ownership: the caller releases the
// result.
Sound* SoundInterfacePlayCinematicSound(int32_t entry, int32_t playCount) {
  SOUNDDEFINITION* def;
  const char*      path = ChooseFile(&def, entry, -1);
  if (!path)
    return nullptr;
  Sound* sound = Sound::Create2D(SOUND_GROUP_DEFAULT, path, def->GetCreateFlags() | SOUND_KEEP, playCount, 1);
  if (!sound)
    return nullptr;
  def->ApplyVolumeAndPitch(sound, 1.0f, 0);
  return Start(sound) ? sound : nullptr;
}

// Starts a held sound that rises from silence. It gets its distances but no position, so the owner
// has to place it, for instance through SoundInterfaceAttachSoundToObject. The last argument is
// ignored.
Sound* SoundInterfacePlayFadeInSound(int32_t entry, int32_t fileIndex, float fadeSeconds, int) {
  SOUNDDEFINITION* def;
  const char*      path = ChooseFile(&def, entry, fileIndex);
  if (!path)
    return nullptr;
  // Always held: its owner releases it (SoundInterfaceFadeOutAndRelease).
  Sound* sound = Sound::Create(SOUND_GROUP_DEFAULT, path, def->GetCreateFlags() | SOUND_KEEP, 0, 1);
  if (!sound)
    return nullptr;
  def->ApplyVolumeAndPitch(sound, 1.0f, 0);
  def->Apply3D(sound, nullptr);
  if (!Start(sound))
    return nullptr;
  // The layer fades from silence once the sound has a channel.
  sound->FadeIn(fadeSeconds, 1.0f);
  return sound;
}

void SoundInterfaceFadeOutAndRelease(Sound* sound, float fadeSeconds) {
  if (!sound)
    return;
  // The fade must begin before the sound is handed on, because SoundInterfaceReapLater may release
  // it at once and the pointer cannot be used after that.
  sound->FadeOut(fadeSeconds);
  SoundInterfaceReapLater(sound);
}

// Places the sound at the object now and stores the object's identifier for later position
// queries. The identifier is kept instead of a pointer, so the object may disappear meanwhile. A
// null object ends the link.
void SoundInterfaceAttachSoundToObject(Sound* sound, CGObject_C* object) {
  if (!sound)
    return;
  if (!object) {
    sound->SetPositionSource(0, 0);
    return;
  }
  C3Vector position;
  SoundHooks().ObjectPosition(object, &position);
  sound->SetPosition(position);
  uint64_t guid = SoundHooks().ObjectGUID(object);
  // Split into a low and a high half, in the order in which GetObjectPosition joins them.
  sound->SetPositionSource((uint32_t)guid, (uint32_t)(guid >> 32));
}

uint32_t SoundInterfaceGetFileCount(int32_t entry) {
  SOUNDDEFINITION* def = SoundInterfaceGetSoundDefinition(entry);
  return def ? def->fileCount : 0;
}

// The result says whether the entry exists; the answer itself goes through looping, which may be
// null and is left untouched for an unknown entry.
bool SoundInterfaceIsLoopingUnitSound(int32_t entry, bool* looping) {
  SOUNDDEFINITION* def = SoundInterfaceGetSoundDefinition(entry);
  if (!def)
    return false;
  if (looping)
    *looping = (def->flags & SOUNDDEF_FLAG_UNITLOOP) != 0;
  return true;
}

// Installs the callback that turns the stored identifiers into positions.
void SoundInterfaceEnableObjectTracking() { Sound::s_positionCallback = GetObjectPosition; }

void SoundInterfaceDisableObjectTracking() { Sound::s_positionCallback = nullptr; }

// ---- script functions ------------------------------------------------------------------------------
void SoundInterfaceRegisterScriptFunctions() {
  // Unregistration walks the same table, so each function added there is also removed.
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void SoundInterfaceUnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_UnregisterFunction(f.name);
}
