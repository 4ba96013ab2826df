// OsSndLib: the sound library. Outputs, drivers, mixer channels, streams decoded from sound
// files, 3-D positioning and the listener, in the FSOUND shape the sound layer calls.
//
// Setters return nonzero on success; after a failure FSOUND_GetError tells the code. Channel
// handles returned by FSOUND_Stream_PlayEx carry a generation above the channel index, so a
// handle kept after its sound ended never controls the next sound on that channel.
//
// Vectors are in the library's left-handed axes: x right, y up, z forward.
#pragma once

#include <cstdint>

// ---- outputs (FSOUND_SetOutput) --------------------------------------------------------------
constexpr int FSOUND_OUTPUT_AUTODETECT          = -1;   // the default device, else "No Sound"
constexpr int FSOUND_OUTPUT_NOSOUND             = 0;    // mixed in real time and discarded
constexpr int FSOUND_OUTPUT_WINMM               = 1;
constexpr int FSOUND_OUTPUT_DSOUND              = 2;
constexpr int FSOUND_OUTPUT_A3D                 = 3;    // refused
constexpr int FSOUND_OUTPUT_OSS                 = 4;
constexpr int FSOUND_OUTPUT_ESD                 = 5;
constexpr int FSOUND_OUTPUT_ALSA                = 6;
constexpr int FSOUND_OUTPUT_ASIO                = 7;    // 7..11 refused
constexpr int FSOUND_OUTPUT_GC                  = 11;
constexpr int FSOUND_OUTPUT_NOSOUND_NONREALTIME = 12;   // mixed on the caller's thread
constexpr int FSOUND_OUTPUT_COUNT               = 13;

// ---- mixers (FSOUND_SetMixer) ----------------------------------------------------------------
constexpr int FSOUND_MIXER_AUTODETECT           = 4;
constexpr int FSOUND_MIXER_MAX                  = 10;

// ---- error codes (FSOUND_GetError) -----------------------------------------------------------
constexpr int FMOD_ERR_NONE            = 0;
constexpr int FMOD_ERR_BUSY            = 1;    // a setter that must come before FSOUND_Init
constexpr int FMOD_ERR_UNINITIALIZED   = 2;
constexpr int FMOD_ERR_INIT            = 3;    // the output could not be started
constexpr int FMOD_ERR_PLAY            = 5;
constexpr int FMOD_ERR_FILE_NOTFOUND   = 9;
constexpr int FMOD_ERR_FILE_FORMAT     = 10;   // not a format this library decodes
constexpr int FMOD_ERR_FILE_BAD        = 11;   // a known format with a malformed header
constexpr int FMOD_ERR_MEMORY          = 12;
constexpr int FMOD_ERR_INVALID_PARAM   = 14;
constexpr int FMOD_ERR_CHANNEL_ALLOC   = 16;

// ---- stream modes (FSOUND_Stream_Open) -------------------------------------------------------
constexpr uint32_t FSOUND_LOOP_OFF     = 0x0001;
constexpr uint32_t FSOUND_LOOP_NORMAL  = 0x0002;
constexpr uint32_t FSOUND_HW3D         = 0x1000;
constexpr uint32_t FSOUND_2D           = 0x2000;

// ---- channels --------------------------------------------------------------------------------
constexpr int FSOUND_FREE              = -1;   // FSOUND_Stream_PlayEx: pick a free channel
constexpr int FSOUND_ALL               = -3;   // every channel

// ---- types -----------------------------------------------------------------------------------
struct FSOUND_STREAM;
struct FSOUND_SAMPLE;

typedef void*       (*FSOUND_ALLOCCALLBACK)  (unsigned int size);
typedef void*       (*FSOUND_REALLOCCALLBACK)(void* ptr, unsigned int size);
typedef void        (*FSOUND_FREECALLBACK)   (void* ptr);

// File callbacks: open returns a handle (null on failure); seek modes 0 set, 1 current, 2 end.
typedef void*       (*FSOUND_OPENCALLBACK)   (const char* name);
typedef void        (*FSOUND_CLOSECALLBACK)  (void* handle);
typedef int         (*FSOUND_READCALLBACK)   (void* buffer, int size, void* handle);
typedef int         (*FSOUND_SEEKCALLBACK)   (void* handle, int pos, signed char mode);
typedef int         (*FSOUND_TELLCALLBACK)   (void* handle);

// Runs on the library's streaming thread when a stream has played to its end.
typedef signed char (*FSOUND_STREAMCALLBACK) (FSOUND_STREAM* stream, void* buff, int len, void* userdata);

// ---- set-up (before FSOUND_Init) -------------------------------------------------------------
signed char   FSOUND_SetOutput              (int output);
signed char   FSOUND_SetDriver              (int driver);
signed char   FSOUND_SetMixer               (int mixer);
signed char   FSOUND_SetBufferSize          (int milliseconds);
signed char   FSOUND_SetHWND                (void* window);          // ignored
signed char   FSOUND_SetMinHardwareChannels (int count);
signed char   FSOUND_SetMaxHardwareChannels (int count);
// No pool is kept: a pool must be null. All-null callbacks restore the library allocator.
signed char   FSOUND_SetMemorySystem        (void* pool, int poolLength, FSOUND_ALLOCCALLBACK alloc,
                                             FSOUND_REALLOCCALLBACK realloc, FSOUND_FREECALLBACK release);
// All-null callbacks restore plain file access.
void          FSOUND_File_SetCallbacks      (FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close,
                                             FSOUND_READCALLBACK read, FSOUND_SEEKCALLBACK seek,
                                             FSOUND_TELLCALLBACK tell);
signed char   FSOUND_Init                   (int mixRate, int softwareChannels, unsigned int flags);
void          FSOUND_Close                  ();

// ---- queries ---------------------------------------------------------------------------------
int           FSOUND_GetError               ();
int           FSOUND_GetOutput              ();
int           FSOUND_GetDriver              ();
int           FSOUND_GetNumDrivers          ();
const char*   FSOUND_GetDriverName          (int driver);            // null out of range
signed char   FSOUND_GetDriverCaps          (int driver, unsigned int* caps);
int           FSOUND_GetMixer               ();
int           FSOUND_GetMaxChannels         ();
int           FSOUND_GetNumHardwareChannels ();
int           FSOUND_GetOutputRate          ();
float         FSOUND_GetCPUUsage            ();                      // percent of the buffer time
// Output 12: mixes the time elapsed since the previous update. Every output: frees ended channels.
void          FSOUND_Update                 ();

// ---- channels --------------------------------------------------------------------------------
signed char   FSOUND_StopSound              (int channel);           // FSOUND_ALL stops every one
signed char   FSOUND_IsPlaying              (int channel);           // paused channels play
signed char   FSOUND_SetPaused              (int channel, signed char paused);
signed char   FSOUND_GetPaused              (int channel);
signed char   FSOUND_SetMute                (int channel, signed char mute);
signed char   FSOUND_SetVolume              (int channel, int volume);   // 0..255
int           FSOUND_GetVolume              (int channel);
signed char   FSOUND_SetFrequency           (int channel, int frequency);   // Hz
int           FSOUND_GetFrequency           (int channel);
void          FSOUND_SetSFXMasterVolume     (int volume);            // 0..255
int           FSOUND_GetSFXMasterVolume     ();

// ---- 3-D -------------------------------------------------------------------------------------
void          FSOUND_3D_SetDistanceFactor   (float unitsPerMetre);
void          FSOUND_3D_SetDopplerFactor    (float scale);
void          FSOUND_3D_SetRolloffFactor    (float scale);
signed char   FSOUND_3D_SetAttributes       (int channel, const float* position, const float* velocity);
void          FSOUND_3D_Listener_SetAttributes(const float* position, const float* velocity,
                                             float fx, float fy, float fz, float tx, float ty, float tz);
void          FSOUND_3D_Listener_GetAttributes(float* position, float* velocity, float* fx, float* fy,
                                             float* fz, float* tx, float* ty, float* tz);

// ---- streams ---------------------------------------------------------------------------------
FSOUND_STREAM* FSOUND_Stream_Open           (const char* name, unsigned int mode, int offset, int length);
int           FSOUND_Stream_PlayEx          (int channel, FSOUND_STREAM* stream, void* dsp, signed char paused);
// Clearing, stopping and closing wait for a callback of the stream that is already running.
signed char   FSOUND_Stream_SetEndCallback  (FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* userdata);
signed char   FSOUND_Stream_SetLoopCount    (FSOUND_STREAM* stream, int count);   // -1 for ever
signed char   FSOUND_Stream_Stop            (FSOUND_STREAM* stream);             // rewinds
signed char   FSOUND_Stream_Close           (FSOUND_STREAM* stream);
int           FSOUND_Stream_GetLengthMs     (FSOUND_STREAM* stream);
signed char   FSOUND_Stream_SetTime         (FSOUND_STREAM* stream, int milliseconds);
FSOUND_SAMPLE* FSOUND_Stream_GetSample      (FSOUND_STREAM* stream);
signed char   FSOUND_Sample_SetMinMaxDistance(FSOUND_SAMPLE* sample, float minimum, float maximum);

// ---- the host's hooks ------------------------------------------------------------------------
// The library depends on nothing of the program that hosts it. Its memory comes from the
// callbacks of FSOUND_SetMemorySystem (malloc and free without them); its diagnostic lines,
// one per call and without a line end, go to the log proc (stderr without one). The proc may
// be called from any thread that calls into the library.
typedef void  (*OSSNDLOGPROC)                (const char* line);
void          OsSndLibSetLogProc            (OSSNDLOGPROC proc);     // null restores stderr

// ---- name tables -----------------------------------------------------------------------------
const char*   OsSndLibGetOutputName         (int output);            // 0..12, else null
const char*   OsSndLibGetMixerName          (int mixer);             // 0..9, else null
// Nonzero on the library's streaming thread (where end callbacks run).
int           OsSndLibIsStreamThread        ();
