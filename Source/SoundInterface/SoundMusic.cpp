// Zone music with its silences, zone intros and the pre-game music. Every sound here is held
// (SOUND_KEEP) and released by this file; times are milliseconds of OsGetAsyncTimeMs, compared
// through their signed difference so that the clock may wrap.
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundHooks.h"
#include "SoundInterface/SoundInterfaceInt.h"

#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "Os/Time.h"
#include "Quillan/CMath.h"
#include "Quillan/CRandom.h"
#include "YStr.h"

#include <cstring>

using NQuillan::CMath;
using NQuillan::CRandom;

namespace {

// Holds up to three sounds: the zone track, one intro and the pre-game track. An idle handler
// drives the zone track: when it ends, the handler draws a random silence from the current row and
// starts the next track after it. Setting another row only fades the playing track and marks a
// change, and the handler then starts the new music without a silence. Holding zone music off also
// turns intros away. Intros and pre-game music start directly from their own calls.
constexpr uint32_t ZONE_HELD_OFF      = 0x1;
constexpr uint32_t ZONE_ACTIVE        = 0x2;
constexpr uint32_t ZONE_CHANGE        = 0x4;
constexpr float    ZONE_CHANGE_FADE   = 4.0f;
constexpr float    INTRO_FADE         = 3.0f;
constexpr uint32_t INTRO_INTERVAL_MS  = 3600000;
constexpr float    GLUE_FADE          = 3.0f;

uint32_t            s_zoneFlags     = 0;
const ZoneMusicRec* s_zoneRow       = nullptr;
Sound*              s_zoneTrack     = nullptr;
uint32_t            s_nextStart     = 0;
// Overrides s_nextStart, which holds no useful time until a first track has ended.
bool                s_startAtOnce   = true;
CRandom             s_silences(0);

Sound*              s_intro         = nullptr;
int32_t             s_introPriority = -1;
uint32_t            s_lastIntro     = 0;
// Without this flag a zero s_lastIntro would read as an intro played at clock 0 and refuse every
// intro for the first hour.
bool                s_introPlayed   = false;   // s_lastIntro holds a time

Sound*              s_glueMusic     = nullptr;
char                s_glueName[SOUNDDEF_PATHBYTES];

// With then = 0xFFFFFFF0 and now = 0x10 the difference is 32, so now counts as later although its
// number is smaller. Equal times are not later.
bool Later(uint32_t now, uint32_t then) { return (int32_t)(now - then) > 0; }

// Needs a non-null s_zoneRow, which the idle handler has checked. A pending change is used up
// here, so it skips one silence and no more.
void NextStart(uint32_t now) {
  s_startAtOnce = false;
  if (s_zoneFlags & ZONE_CHANGE) {
    s_zoneFlags &= ~ZONE_CHANGE;
    // Later is strict, so the new track starts on the first idle pass whose clock has moved past
    // this one.
    s_nextStart  = now;
    return;
  }
  uint32_t n        = SoundInterfaceGetNightFlag();
  int64_t  shortest = s_zoneRow->m_PauseMin[n];
  // The difference is taken in 64 bits because two int32_t pauses can lie further apart than an
  // int32_t holds. Equal or reversed limits then give a range of 1, which adds nothing to the
  // shortest pause.
  int64_t  range    = (int64_t)s_zoneRow->m_PauseMax[n] - shortest;
  if (range < 1)
    range = 1;
  // MulHigh scales the random word to 0..range-1. With pauses of 60000 and 180000 the range is
  // 120000, a random word of 0x80000000 gives 60000, and the next track is due 120000 ms from now.
  uint32_t r  = CMath::MulHigh((uint32_t)(range > 0xFFFFFFFF ? 0xFFFFFFFF : range), s_silences.Next());
  s_nextStart = now + (uint32_t)shortest + r;
}

// Leaves s_startAtOnce and s_nextStart alone when it fails, so the idle handler tries again on
// each pass. A row with only a night entry therefore stays silent by day and starts as soon as the
// night flag changes.
void StartTrack() {
  int32_t          entry = s_zoneRow->m_MusicSoundID[SoundInterfaceGetNightFlag()];
  SOUNDDEFINITION* def   = entry ? SoundInterfaceGetSoundDefinition(entry) : nullptr;
  if (!def)
    return;
  Sound::Release(&s_zoneTrack);
  const char* path = def->ChooseFile(-1);
  if (!path || !*path)
    return;
  s_zoneTrack = Sound::CreateStream2D(SOUND_GROUP_DEFAULT, path, SOUND_MUSIC | SOUND_KEEP, 1);
  if (!s_zoneTrack)
    return;
  // A track that cannot be started is dropped at once; if it were kept, the handler would take it
  // for one that has ended and draw a silence.
  if (!s_zoneTrack->SetPaused(0)) {
    Sound::Release(&s_zoneTrack);
    return;
  }
  s_zoneTrack->SetVolume(def->volume < 0.0f ? 0.0f : def->volume > 1.0f ? 1.0f : def->volume);
}

// The file layer's name check: no absolute name and no "..".
Sound* CreateGlueMusic(const char* name) {
  if (!SoundInterfaceIsValidFileName(name))
    return nullptr;
  return Sound::Create2D(SOUND_GROUP_DEFAULT, name, SOUND_MUSIC | SOUND_KEEP, 0, 1);
}

}  // namespace

// ---- zone music ------------------------------------------------------------------------------------
int SoundInterfaceZoneMusicIdle(const void* data, void*) {
  const EvtIdleData* idle = static_cast<const EvtIdleData*>(data);
  if ((s_zoneFlags & ZONE_HELD_OFF) || !s_zoneRow)
    return 1;
  if (!s_zoneRow->m_MusicSoundID[0] && !s_zoneRow->m_MusicSoundID[1])
    return 1;
  if (s_zoneTrack) {
    if (s_zoneTrack->IsPlaying())
      return 1;
    NextStart(idle->now);
    Sound::Release(&s_zoneTrack);
  }
  if (s_startAtOnce || Later(idle->now, s_nextStart))
    StartTrack();
  return 1;
}

void SoundInterfaceStartZoneMusic() {
  s_zoneFlags   |= ZONE_ACTIVE;
  s_startAtOnce  = true;
  EventRegister(EVENT_ID_IDLE, SoundInterfaceZoneMusicIdle);
}

// Clearing the row makes the next SoundInterfaceSetZoneMusic count as a new one, even for the same
// identifier.
void SoundInterfaceEndZoneMusic() {
  EventUnregister(EVENT_ID_IDLE, SoundInterfaceZoneMusicIdle);
  s_zoneFlags &= ~ZONE_ACTIVE;
  s_zoneRow    = nullptr;
  Sound::Release(&s_zoneTrack);
}

void SoundInterfaceSetZoneMusic(uint32_t zoneMusicId) {
  SoundInterfaceTapCall("SoundInterfaceSetZoneMusic(%u)", zoneMusicId);
  const ZoneMusicRec* row = g_zoneMusicDB.GetRecord((int32_t)zoneMusicId);
  const ZoneMusicRec* old = s_zoneRow;
  s_zoneRow               = row;
  // With no track there is nothing to fade, and a silence already running is not cut short; the
  // new row is simply read when it ends.
  if (row == old || !row || !s_zoneTrack)
    return;
  s_zoneFlags |= ZONE_CHANGE;
  s_zoneTrack->FadeOut(ZONE_CHANGE_FADE);
}

// Stopping cuts the track without NextStart, so s_nextStart still holds the time that track was
// due. After a release the music therefore starts again on the next idle pass, while a silence
// that was running keeps its end.
void SoundInterfaceStopZoneMusic(bool stop) {
  if (!stop) {
    s_zoneFlags &= ~ZONE_HELD_OFF;
    return;
  }
  SoundInterfaceStopZoneIntro();
  Sound::Release(&s_zoneTrack);
  s_zoneFlags |= ZONE_HELD_OFF;
}

bool SoundInterfaceIsZoneMusicStopped() { return (s_zoneFlags & ZONE_HELD_OFF) != 0; }

// ---- intros ----------------------------------------------------------------------------------------
void SoundInterfacePlayZoneIntro(uint32_t entry, uint32_t priority) {
  SoundInterfaceTapCall("SoundInterfacePlayZoneIntro(%u, %u)", entry, priority);
  if (!entry || (s_zoneFlags & ZONE_HELD_OFF)) {
    if (s_intro)
      s_intro->FadeOut(INTRO_FADE);   // reaped by the day clock
    return;
  }
  // An intro that is still playing gives way only to a strictly higher priority; an equal one is
  // turned away. Once it has stopped, its old priority no longer matters.
  if (s_intro && s_intro->IsPlaying() && (int32_t)priority <= s_introPriority)
    return;
  Sound::Release(&s_intro);
  uint32_t now = OsGetAsyncTimeMs();
  // The unsigned difference stays right when the clock wraps. After an intro at 1000000, a request
  // at 4599999 is refused and one at 4600000 may play.
  if (s_introPlayed && now - s_lastIntro < INTRO_INTERVAL_MS)
    return;
  SOUNDDEFINITION* def  = SoundInterfaceGetSoundDefinition((int32_t)entry);
  const char*      path = def ? def->ChooseFile(-1) : nullptr;
  if (!path || !*path)
    return;
  s_intro = Sound::CreateStream2D(SOUND_GROUP_DEFAULT, path, SOUND_MUSIC | SOUND_KEEP, 1);
  if (!s_intro)
    return;
  s_introPriority = (int32_t)priority;
  // The time is noted only once a stream exists, so an entry without a file does not use up the
  // hour.
  s_lastIntro     = now;
  s_introPlayed   = true;
  def->ApplyVolumeAndPitch(s_intro, 1.0f, 0);
  if (!s_intro->SetPaused(0))
    Sound::Release(&s_intro);
}

// A faded or finished intro stays in s_intro until this poll finds it silent, because a kept sound
// has to be released here.
void SoundInterfaceReapZoneIntro() {
  if (s_intro && !s_intro->IsPlaying())
    Sound::Release(&s_intro);
}

void SoundInterfaceStopZoneIntro() { Sound::Release(&s_intro); }

int SoundInterfaceZoneIntroReset(const char*, const char*) {
  s_introPlayed = false;
  return 1;
}

// Forgetting the last intro lets the next world play one without waiting out the hour.
void SoundMusicLeaveWorld() {
  SoundInterfaceStopZoneIntro();
  s_introPlayed = false;
}

// ---- pre-game music --------------------------------------------------------------------------------
void SoundInterfacePlayGlueMusic(const char* name) {
  // Forgetting the name as well means that a later empty name has nothing to bring back.
  if (!name || !SoundHooks().GlueIsInitialized() || SoundHooks().GlueIsSuspended()) {
    SoundInterfaceStopGlueMusic(GLUE_FADE);
    s_glueName[0] = 0;
    return;
  }
  if (*name) {
    if (s_glueMusic && !strcmp(name, s_glueName))
      return;
    // The name is kept before the EnableMusic test, so a later call with an empty name can still
    // start this music.
    YStrCopy(s_glueName, name, sizeof s_glueName);
    SoundInterfaceStopGlueMusic(GLUE_FADE);
    if (!SoundInterfaceCVarInt("EnableMusic", 1))
      return;
    s_glueMusic = CreateGlueMusic(s_glueName);
  } else if (!s_glueMusic && s_glueName[0]) {
    s_glueMusic = CreateGlueMusic(s_glueName);
  }
  if (!s_glueMusic)
    return;
  s_glueMusic->SetVolume(1.0f);
  if (!s_glueMusic->SetPaused(0))
    Sound::Release(&s_glueMusic);
}

// Hands the sound over to the fade and clears the pointer at once, so a new track can start while
// the old one is still fading.
void SoundInterfaceStopGlueMusic(float fadeSeconds) {
  if (!s_glueMusic)
    return;
  SoundInterfaceFadeOutAndRelease(s_glueMusic, fadeSeconds);
  s_glueMusic = nullptr;
}

void SoundMusicShutdown() {
  Sound::Release(&s_glueMusic);
  s_glueName[0] = 0;
  Sound::Release(&s_intro);
  Sound::Release(&s_zoneTrack);
}

// ---- for the tests ---------------------------------------------------------------------------------
Sound*   SoundMusicZoneTrack()  { return s_zoneTrack; }
Sound*   SoundMusicZoneIntro()  { return s_intro; }
Sound*   SoundMusicGlueMusic()  { return s_glueMusic; }
uint32_t SoundMusicNextStart()  { return s_nextStart; }
// Given by reference, so whatever a caller draws from it changes the next silence.
CRandom& SoundMusicRandom()     { return s_silences; }
