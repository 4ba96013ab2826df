// OsSound: the sound layer over the sound library. A pool of Sound records, one per playing or
// prepared stream; effects and music class volumes and the effects mute; per-category limits;
// fades; distance culling that suspends and resumes looping sounds; positions that follow game
// objects; the spread blend that makes a near sound non-directional; and "Sound.log".
//
// Everything runs on the main thread except the library's stream-end callback, which only queues
// the finished record. Positions are in the engine's axes; the library gets (x, y, z) as
// (-y, z, x).
#pragma once

#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstdint>

struct FSOUND_STREAM;

// ---- caller flags (the low byte of Sound::m_flags) -------------------------------------------
constexpr uint32_t SOUND_UNIQUE          = 0x01;         // refused while its file is sounding
constexpr uint32_t SOUND_MUSIC           = 0x02;         // music class; the effects mute passes it
constexpr uint32_t SOUND_KEEP            = 0x04;         // an ended stream is closed, the record stays

// ---- layer flags -----------------------------------------------------------------------------
constexpr uint32_t SOUND_POSITION_SET    = 0x40000;
constexpr uint32_t SOUND_VOLUME_SET      = 0x80000;      // re-applied whenever the sound starts
constexpr uint32_t SOUND_COUNTED         = 0x100000;     // counted in its category
constexpr uint32_t SOUND_VELOCITY_SET    = 0x400000;
constexpr uint32_t SOUND_SUSPENDED       = 0x800000;     // no channel; stream kept and rewound
constexpr uint32_t SOUND_OUT_OF_RANGE    = 0x1000000;    // looping sound faded out beyond its range
constexpr uint32_t SOUND_FREQUENCY_SET   = 0x2000000;    // re-applied on resume
constexpr uint32_t SOUND_LOOPING         = 0x4000000;
constexpr uint32_t SOUND_3D              = 0x8000000;
constexpr uint32_t SOUND_IN_DISTANCE     = 0x10000000;
constexpr uint32_t SOUND_IN_SPREAD       = 0x20000000;
constexpr uint32_t SOUND_IN_TRACKED      = 0x40000000;
constexpr uint32_t SOUND_IN_FADE         = 0x80000000;

// ---- limits and results ----------------------------------------------------------------------
constexpr uint32_t SOUND_CATEGORIES      = 3;            // limits: unlimited, 1, 2
constexpr int      SOUND_ERR_RANGE       = 14;           // a setting out of range
constexpr float    SOUND_CULL_FADE       = 2.0f;         // seconds, both ways

// ---- callbacks -------------------------------------------------------------------------------
// Setting readers: fill *value and return nonzero when the setting exists.
typedef int (*SOUNDGETPARAMINT)   (const char* name, int32_t* value);
typedef int (*SOUNDGETPARAMFLOAT) (const char* name, float* value);
typedef int (*SOUNDGETPARAMSTRING)(const char* name, const char** value);
// Position of a game object (engine axes); nonzero when the object was found.
typedef int (*SOUNDPOSITIONCALLBACK)(NQuillan::C3Vector* position, uint32_t idLow, uint32_t idHigh);

// ---- reverb records ---------------------------------------------------------------------------
// The listener's environment, in the library's field order.
struct SOUNDREVERBPROPERTIES {
  uint32_t Environment;
  float    EnvSize;
  float    EnvDiffusion;
  int32_t  Room;
  int32_t  RoomHF;
  int32_t  RoomLF;
  float    DecayTime;
  float    DecayHFRatio;
  float    DecayLFRatio;
  int32_t  Reflections;
  float    ReflectionsDelay;
  float    ReflectionsPan[3];
  int32_t  Reverb;
  float    ReverbDelay;
  float    ReverbPan[3];
  float    EchoTime;
  float    EchoDepth;
  float    ModulationTime;
  float    ModulationDepth;
  float    AirAbsorptionHF;
  float    HFReference;
  float    LFReference;
  float    RoomRolloffFactor;
  float    Diffusion;
  float    Density;
  uint32_t Flags;
};

// One channel's reverb: the library's 18 per-channel values.
struct SOUNDREVERBCHANNEL {
  int32_t  values[18];
};

// ---- Sound -----------------------------------------------------------------------------------
class Sound {
public:
  // ---- layer ----
  // 0, SOUND_ERR_RANGE for a setting out of range, or the library's error code.
  static int            Initialize(SOUNDGETPARAMINT getParamInt, SOUNDGETPARAMFLOAT getParamFloat,
                                   SOUNDGETPARAMSTRING getParamString);
  static void           Shutdown();
  static int            IsInitialized();
  static void           Update();                       // the idle handler's work, once per idle

  // ---- creation: null when refused or when no stream or channel could be had ----
  static int            CanCreate(uint32_t category, const char* filename, uint32_t flags);
  static Sound*         CreateStream2D(uint32_t category, const char* filename, uint32_t flags, int startPaused);
  static Sound*         CreateStream3D(uint32_t category, const char* filename, uint32_t flags, int startPaused);
  // playCount 1 is a one-shot; any other loops playCount - 1 more times, 0 for ever.
  static Sound*         Create2D(uint32_t category, const char* filename, uint32_t flags, int32_t playCount,
                                 int startPaused);
  static Sound*         Create(uint32_t category, const char* filename, uint32_t flags, int32_t playCount,
                               int startPaused);
  static void           Release(Sound** sound);         // nulls *sound

  // ---- one sound ----
  int                   SetPaused(int paused);
  int                   IsPlaying() const;
  int                   IsOutOfRange() const;
  int                   IsFadingOut() const;
  void                  SetVolume(float volume);        // 0..1
  void                  SetVolumeByte(int32_t volume);  // 0..255
  int32_t               GetVolumeByte() const;
  void                  SetFrequency(int32_t hz);
  void                  SetPosition(const NQuillan::C3Vector& position, const NQuillan::C3Vector* velocity = nullptr);
  void                  SetMinMaxDistance(float minimum, float maximum);
  void                  SetMaxDistance(float maxDistance);   // against the squared distance; 0: none
  void                  SetSpread(float spread);        // 0..1; -1 stops the blend
  void                  SetPositionSource(uint32_t idLow, uint32_t idHigh);
  void                  FadeIn(float seconds, float volume);
  void                  FadeInMs(uint32_t milliseconds, float volume);
  void                  FadeOut(float seconds);
  void                  FadeOutMs(uint32_t milliseconds);
  void                  Stop();                         // closes the stream, keeps the record
  void                  Suspend();
  void                  Resume();
  int32_t               GetLengthMs() const;
  int                   SetTime(int32_t milliseconds);
  // The library here has no environmental reverb: both take the record and do nothing.
  void                  SetSampleReverb(const SOUNDREVERBCHANNEL* reverb);
  static void           SetListenerReverb(const SOUNDREVERBPROPERTIES* properties);

  // ---- listener and global controls ----
  static void           SetListener(const NQuillan::C3Vector& position, const NQuillan::C3Vector* velocity,
                                    const NQuillan::C3Vector& forward, const NQuillan::C3Vector& up);
  static NQuillan::C3Vector GetListenerPosition();
  static void           SetEffectsVolume(float volume);
  static void           SetMusicVolume(float volume);
  static float          GetEffectsVolume();
  static float          GetMusicVolume();
  static void           SetMasterVolume(float volume);
  static void           SetMuted(int muted);
  static int            GetMuted();                     // -1 before the first SetMuted
  static float          GetCPUUsage();
  static int32_t        GetOutputRate();
  static int32_t        GetCategoryCount(uint32_t category);

  // ---- enumeration ----
  static int            GetNumOutputs();
  static const char*    GetOutputName(int index);
  static int            GetNumDrivers();
  static const char*    GetDriverName(int index);
  static int            GetNumMixers();
  static const char*    GetMixerName(int index);

  static SOUNDPOSITIONCALLBACK s_positionCallback;      // installed by game sound

  // ---- every record (tests walk them) ----
  static Sound*         GetFirst();
  static Sound*         GetNext(const Sound* sound);

  // ---- the record ----
                        Sound();
                        ~Sound();
                        Sound(const Sound&) = delete;
  Sound&                operator=(const Sound&) = delete;

  TYLink<Sound>         m_link;                         // not used here; unlinked on destruction
  TYLink<Sound>         m_allLink;
  TYLink<Sound>         m_fadeLink;
  TYLink<Sound>         m_trackedLink;
  TYLink<Sound>         m_spreadLink;
  TYLink<Sound>         m_distanceLink;
  TYLink<Sound>         m_finishedLink;                 // under the finished-list lock
  int32_t               m_channel;                      // -1 without one
  FSOUND_STREAM*        m_stream;                       // null once closed
  uint32_t              m_flags;
  uint32_t              m_savedFlags;                   // m_flags when last suspended
  uint32_t              m_fadeStart;                    // tick count (ms)
  int32_t               m_fadeVolume;                   // 0..255: fade-in target, fade-out start
  float                 m_fadeRate;                     // volume units per ms; negative fading out
  float                 m_spread;
  NQuillan::C3Vector    m_position;
  NQuillan::C3Vector    m_velocity;
  uint32_t              m_sourceId[2];
  float                 m_maxDistance;                  // compared with the squared distance
  float                 m_volume;
  int32_t               m_frequency;                    // Hz
  uint32_t              m_nameHash;                     // 0xFFFFFFFF without a name
  uint32_t              m_category;

private:
  static Sound*         CreateStream(uint32_t category, const char* filename, uint32_t flags, uint32_t mode,
                                     int32_t loopCount, int looping, int startPaused);
  static void           Destroy(Sound* sound);
  int                   StartOnChannel();               // paused on a free channel; nonzero when found
  void                  ApplyVolume();
  void                  ApplyPosition(const NQuillan::C3Vector& position);
  void                  EndFade();
  void                  CountIn();
  void                  CountOut();
  float                 ClassVolume() const;
};
