// Music player: two file records loaded through the asynchronous reader (reached through the
// platform layer's read hooks), read from memory streams over them once both have arrived, then
// the song rendered by COsMidiSynth into a queue of OpenAL buffers. A loopback output tops the queue up
// from its feeder before every mixed block; a device output from a thread of its own.
#include "Os/OsSoundMIDI.h"
#include "Os/OsMidiDls.h"
#include "Os/OsMidiSmf.h"
#include "Os/OsMidiStream.h"
#include "Os/OsMidiSynth.h"

#include "Os/OsHooks.h"
#include "SoundLib/OsAudioOut.h"
#include "YErr.h"
#include "YFile2.h"

#include <AL/al.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int      kBuffers      = 4;
constexpr uint32_t kBufferFrames = 1024;

struct FileRecord {
  OSREAD*              read = nullptr;
  FILE2REC*            file = nullptr;
  std::vector<uint8_t> bytes;
};

struct Player {
  bool               available = false;
  FileRecord         segment, collection;
  std::mutex         lock;                // synth, song and source, against the feeding side
  COsMidiSynth*      synth = nullptr;
  OsMidiSong         song;
  OsMidiDls          dls;
  ALuint             source = 0;
  ALuint             buffers[kBuffers] = {};
  int32_t            attenuation = 0;
  std::thread        feeder;
  std::atomic<bool>  quit{false};
};

Player& P() {
  static Player s_player;
  return s_player;
}

void Cancel(FileRecord& r) {
  OsReadCancel(r.read);
  if (r.file)
    YFileCloseFile(r.file);
  r.read = nullptr;
  r.file = nullptr;
}

// Renders into one buffer and queues it; the lock is held.
void QueueBuffer(Player& p, ALuint buffer) {
  int16_t pcm[kBufferFrames * 2];
  p.synth->RenderInt16(pcm, kBufferFrames);
  alBufferData(buffer, AL_FORMAT_STEREO16, pcm, sizeof pcm, ALsizei(p.synth->SampleRate()));
  alSourceQueueBuffers(p.source, 1, &buffer);
}

void Feed(Player& p) {
  std::lock_guard<std::mutex> hold(p.lock);
  if (!p.synth || !p.synth->IsPlaying())
    return;
  ALint processed = 0, queued = 0;
  alGetSourcei(p.source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint buffer;
    alSourceUnqueueBuffers(p.source, 1, &buffer);
    QueueBuffer(p, buffer);
  }
  ALint state = 0;
  alGetSourcei(p.source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(p.source, AL_SOURCE_STATE, &state);
  if (queued > 0 && state != AL_PLAYING)
    alSourcePlay(p.source);
}

void FeedBeforeMix(void* context, uint32_t) { Feed(*static_cast<Player*>(context)); }

void FeedThread() {
  Player& p = P();
  while (!p.quit.load()) {
    Feed(p);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Silences the source and drops its queue; the lock is held.
void StopSource(Player& p) {
  alSourceStop(p.source);
  alSourcei(p.source, AL_BUFFER, 0);
  if (p.synth)
    p.synth->Stop();
}

// The loader: each object reads itself from a stream over its record's finished bytes.
COsMidiStream StreamOver(const FileRecord& r) { return COsMidiStream(r.bytes.data(), r.bytes.size()); }

void StartPlay(Player& p) {
  OsMidiSong    song;
  OsMidiDls     dls;
  COsMidiStream segment = StreamOver(p.segment), collection = StreamOver(p.collection);
  if (!OsMidiSmfLoad(&segment, &song) || !OsMidiDlsLoad(&collection, &dls)) {
    YDebugPrintf("OsSoundMIDI: the music could not be read\n");
    return;
  }
  std::lock_guard<std::mutex> hold(p.lock);
  StopSource(p);
  p.song = std::move(song);
  p.dls  = std::move(dls);
  p.synth->SetCollection(&p.dls);
  p.synth->Play(&p.song, true);
  for (ALuint buffer : p.buffers)
    QueueBuffer(p, buffer);
  alSourcePlay(p.source);
}

// Runs on the main thread from the reader's poll; play starts with the second arrival.
void Loaded(void*) {
  Player& p = P();
  for (FileRecord* r : {&p.segment, &p.collection})
    if (!r->read || OsReadState(r->read) == OS_READ_PENDING)
      return;
  // The finished requests stay with their records until the next load or shutdown.
  if (OsReadState(p.segment.read) == OS_READ_DONE && OsReadState(p.collection.read) == OS_READ_DONE)
    StartPlay(p);
  else
    YDebugPrintf("OsSoundMIDI: a music file could not be read\n");
}

bool Load(FileRecord& r, const char* name) {
  Cancel(r);
  if (!YFileOpenFile(name, &r.file)) {
    YDebugPrintf("OsSoundMIDI: cannot open \"%s\"\n", name);
    r.file = nullptr;
    return false;
  }
  uint32_t size = YFileGetFileSize(r.file, nullptr);
  r.bytes.assign(size, 0);
  r.read = size ? OsReadStart(r.file, r.bytes.data(), size, Loaded, nullptr) : nullptr;
  if (!r.read) {
    Cancel(r);
    return false;
  }
  return true;
}

}  // namespace

bool OsSoundMIDIInitialize() {
  Player& p = P();
  if (p.available)
    return true;
  if (!OsAudioOutIsOpen()) {
    YDebugPrintf("OsSoundMIDI: no audio output\n");
    return false;
  }
  alGetError();
  alGenSources(1, &p.source);
  alGenBuffers(kBuffers, p.buffers);
  if (alGetError() != AL_NO_ERROR) {
    YDebugPrintf("OsSoundMIDI: no OpenAL source\n");
    return false;
  }
  alSourcei(p.source, AL_SOURCE_RELATIVE, AL_TRUE);
  p.synth       = new COsMidiSynth(uint32_t(OsAudioOutGetRate()));
  p.attenuation = 0;
  p.available   = true;
  p.quit        = false;
  if (OsAudioOutGetKind() == OSAUDIO_DEVICE)
    p.feeder = std::thread(FeedThread);
  else
    OsAudioOutAddFeeder(FeedBeforeMix, &p);
  return true;
}

void OsSoundMIDIShutdown() {
  Player& p = P();
  Cancel(p.segment);
  Cancel(p.collection);
  if (!p.available)
    return;
  OsSoundMIDIStop();
  if (p.feeder.joinable()) {
    p.quit = true;
    p.feeder.join();
  } else {
    OsAudioOutRemoveFeeder(FeedBeforeMix, &p);
  }
  std::lock_guard<std::mutex> hold(p.lock);
  alDeleteSources(1, &p.source);
  alDeleteBuffers(kBuffers, p.buffers);
  delete p.synth;
  p.synth     = nullptr;
  p.available = false;
}

void OsSoundMIDIPlay(const char* segmentName, const char* collectionName) {
  Player& p = P();
  if (!p.available || !segmentName || !*segmentName || !collectionName || !*collectionName)
    return;
  if (Load(p.segment, segmentName))
    Load(p.collection, collectionName);
  std::lock_guard<std::mutex> hold(p.lock);
  StopSource(p);
}

void OsSoundMIDIStop() {
  Player& p = P();
  if (!p.available)
    return;
  std::lock_guard<std::mutex> hold(p.lock);
  StopSource(p);
}

bool OsSoundMIDIIsPlaying() {
  Player& p = P();
  std::lock_guard<std::mutex> hold(p.lock);
  return p.synth && p.synth->IsPlaying();
}

void OsSoundMIDISetVolume(float volume) {
  YASSERT(volume >= 0.0f && volume <= 1.0f);
  Player& p = P();
  if (!p.available)
    return;
  volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  std::lock_guard<std::mutex> hold(p.lock);
  p.attenuation = int32_t(9600.0f * volume) - 9600;
  p.synth->SetGain(float(std::pow(10.0, p.attenuation / 2000.0)));
}

int32_t OsSoundMIDIGetAttenuation() { return P().attenuation; }
