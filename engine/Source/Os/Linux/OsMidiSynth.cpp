// Sample-playback synthesiser: linear interpolation, forward loops, a short linear release.
#include "Os/OsMidiSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Renders a MIDI song to interleaved stereo through a fixed set of voices that play samples from
// an instrument collection. Render alternates between Sequence, which dispatches the events due at
// m_now, and Mix, which adds the active voices for the frames up to the next event. Events change
// channel settings or start and release voices, and Mix reads those settings afresh for each
// block, so volume and bend also reach notes already sounding. Song and collection are held by
// pointer and must outlive their use; SetCollection stops playback, so Play comes after it.
constexpr uint32_t kDefaultTempo = 500000;   // µs per quarter note, 120 bpm

// Squared response: 127 gives 1, 64 about 0.25.
float Square(int value) { return float(value * value) / (127.0f * 127.0f); }

// A position at or past the loop's end, brought back into [start, start + length) with one
// division whatever the step (a high note of a short loop moves many lengths per frame).
double WrapIntoLoop(double position, uint32_t start, uint32_t length) {
  // With start 100 and length 50, position 260 becomes 100 + fmod(160, 50) = 110.
  double wrapped = double(start) + std::fmod(position - double(start), double(length));
  return wrapped < double(start) + double(length) ? wrapped : double(start);   // rounding
}

}  // namespace

// The values are positional, so they depend on the field order of Channel.
COsMidiSynth::Channel COsMidiSynth::ChannelDefaults() { return {0, 0, 0, 100, 127, 64, false, 0}; }

COsMidiSynth::COsMidiSynth(uint32_t sampleRate)
    : m_rate(sampleRate ? sampleRate : 44100), m_gain(1.0f), m_dls(nullptr), m_song(nullptr),
      m_loop(false), m_next(0), m_tickBase(0), m_sampleBase(0), m_passStart(0), m_samplesPerTick(0), m_now(0),
      m_age(0) {
  for (Channel& c : m_channels)
    c = ChannelDefaults();
  for (Voice& v : m_voices)
    v = Voice{};
}

// Stops first because active voices point at waves of the old collection.
void COsMidiSynth::SetCollection(const OsMidiDls* dls) {
  Stop();
  m_dls = dls;
}

void COsMidiSynth::Play(const OsMidiSong* song, bool loop) {
  Stop();
  // A song without a time base would make Restart divide by zero.
  if (!song || (song->ticksPerQuarter == 0 && song->ticksPerSecond == 0))
    return;
  m_song = song;
  m_loop = loop;
  m_now  = 0;
  Restart();
}

// Starts a pass at the current frame, which is not 0 when a song loops. Voices are left alone, so
// releases ring on across the seam.
void COsMidiSynth::Restart() {
  for (Channel& c : m_channels)
    c = ChannelDefaults();
  m_next           = 0;
  m_tickBase       = 0;
  m_sampleBase     = double(m_now);
  m_passStart      = m_sampleBase;
  // At 44100 Hz and 480 ticks per quarter, the default tempo gives 44100 * 0.5 / 480 = 45.9375
  // frames per tick.
  m_samplesPerTick = m_song->ticksPerSecond
                         ? double(m_rate) / m_song->ticksPerSecond
                         : double(m_rate) * kDefaultTempo / 1e6 / m_song->ticksPerQuarter;
}

// Silences voices at once, without their release; the end of a song goes through ReleaseAll
// instead.
void COsMidiSynth::Stop() {
  m_song = nullptr;
  for (Voice& v : m_voices)
    v.active = false;
  for (Channel& c : m_channels)
    c = ChannelDefaults();
}

int COsMidiSynth::ActiveVoices() const {
  return int(std::count_if(std::begin(m_voices), std::end(m_voices), [](const Voice& v) { return v.active; }));
}

void COsMidiSynth::Event(uint8_t status, uint8_t data1, uint8_t data2) {
  int channel = status & 0x0F;
  data1 &= 0x7F;
  data2 &= 0x7F;
  switch (status & 0xF0) {
    case 0x80: NoteOff(channel, data1); break;
    // A note-on with velocity 0 is a note-off.
    case 0x90: data2 ? NoteOn(channel, data1, data2) : NoteOff(channel, data1); break;
    case 0xB0: Control(channel, data1, data2); break;
    case 0xC0: m_channels[channel].program = data1; break;
    // 14 bits centred on 8192: data bytes 0 and 64 give 0, and the range is -8192 to 8191.
    case 0xE0: m_channels[channel].bend = (data2 << 7 | data1) - 8192; break;
    default: break;                       // aftertouch is not modelled
  }
}

void COsMidiSynth::Control(int channel, int controller, int value) {
  Channel& c = m_channels[channel];
  switch (controller) {
    case 0:   c.bankMsb = uint8_t(value); break;
    case 32:  c.bankLsb = uint8_t(value); break;
    case 7:   c.volume = uint8_t(value); break;
    case 10:  c.pan = uint8_t(value); break;
    case 11:  c.expression = uint8_t(value); break;
    case 64:
      c.sustain = value >= 64;
      // Lifting the pedal releases the notes whose keys went up while it was down.
      if (!c.sustain)
        for (Voice& v : m_voices)
          if (v.active && v.channel == channel && v.sustained)
            v.releasing = true, v.sustained = false;
      break;
    case 121: c.expression = 127; c.sustain = false; c.bend = 0; break;
    case 120: case 123: ReleaseAll(channel); break;
    default: break;
  }
}

// Overrides the sustain pedal, so it can also end hanging notes when a pass is over.
void COsMidiSynth::ReleaseAll(int channel) {
  for (Voice& v : m_voices)
    if (v.active && v.channel == channel)
      v.held = false, v.sustained = false, v.releasing = true;
}

// The channel's program in its bank; a missing bank falls back to bank 0. Channel 10 plays
// drum instruments only, and any drum kit when its own program is missing.
const OsMidiDlsInstrument* COsMidiSynth::Find(int channel) const {
  if (!m_dls)
    return nullptr;
  const Channel& c    = m_channels[channel];
  bool           drum = channel == OS_MIDI_DRUM_CHANNEL;
  uint32_t       bank = uint32_t(c.bankMsb) << 7 | c.bankLsb;
  const OsMidiDlsInstrument* fallback = nullptr;
  for (const OsMidiDlsInstrument& i : m_dls->instruments) {
    if (i.drum != drum)
      continue;
    if (i.program == c.program && i.bank == bank)
      return &i;
    // A bank 0 match replaces a drum kit chosen as a stopgap, while the branch below fills just an
    // empty fallback.
    if (i.program == c.program && i.bank == 0)
      fallback = &i;
    else if (drum && !fallback)
      fallback = &i;
  }
  return fallback;
}

// Whatever can rule the note out is checked before a voice is touched, so a note with no
// instrument, region or wave neither steals a voice nor releases one.
void COsMidiSynth::NoteOn(int channel, int note, int velocity) {
  const OsMidiDlsInstrument* instrument = Find(channel);
  if (!instrument)
    return;
  const OsMidiDlsRegion* region = nullptr;
  for (const OsMidiDlsRegion& r : instrument->regions)
    if (note >= r.keyLow && note <= r.keyHigh && velocity >= r.velocityLow && velocity <= r.velocityHigh) {
      region = &r;
      break;
    }
  if (!region || region->wave >= m_dls->waves.size())
    return;
  // A key struck again lets go of its earlier voice, which may fade under the new one.
  NoteOff(channel, note);
  // A free voice, else the oldest releasing one, else the oldest.
  Voice* voice = nullptr;
  for (Voice& v : m_voices)
    if (!v.active) {
      voice = &v;
      break;
    }
  // The first pass considers releasing voices, the second all of them. Age is a running note
  // number, so the smallest is the oldest.
  for (int pass = 0; !voice && pass < 2; ++pass)
    for (Voice& v : m_voices)
      if ((pass == 1 || v.releasing) && (!voice || v.age < voice->age))
        voice = &v;
  const OsMidiDlsWave& wave = m_dls->waves[region->wave];
  // Fine tune is in hundredths of a semitone. Note 72 on unity note 60 gives 12, which doubles the
  // step below.
  double semitones = note - region->sample.unityNote + region->sample.fineTune / 100.0;
  *voice = Voice{};
  voice->active       = true;
  voice->held         = true;
  voice->channel      = uint8_t(channel);
  voice->note         = uint8_t(note);
  voice->velocityGain = Square(velocity);
  // Gain counts 1/655360 dB: -3932160 is -6 dB, a factor of about 0.5.
  voice->sampleGain   = float(std::pow(10.0, region->sample.gain / 655360.0 / 20.0));
  // Steps per frame; a zero time is one frame.
  const OsMidiDlsEnvelope& env = region->envelope;
  // 0.01 s at 44100 Hz is 441 frames, so the step is 1/441.
  auto perFrame = [&](float seconds) { return 1.0f / std::max(1.0f, seconds * float(m_rate)); };
  voice->sustain      = env.sustain;
  voice->attackStep   = perFrame(env.attack);
  voice->decayStep    = (1.0f - env.sustain) * perFrame(env.decay);
  voice->releaseStep  = perFrame(env.release);
  voice->level        = env.attack > 0.0f ? 0.0f : 1.0f;
  voice->stage        = env.attack > 0.0f ? 0 : 1;
  voice->wave         = &wave;
  voice->sample       = region->sample;
  // Source samples per output frame: a 22050 Hz wave played at its unity note on a 44100 Hz output
  // moves 0.5.
  voice->baseStep     = double(wave.sampleRate) / m_rate * std::pow(2.0, semitones / 12.0);
  voice->age          = ++m_age;
}

void COsMidiSynth::NoteOff(int channel, int note) {
  for (Voice& v : m_voices) {
    if (!v.active || !v.held || v.channel != channel || v.note != note)
      continue;
    v.held = false;
    if (m_channels[channel].sustain)
      v.sustained = true;
    else
      v.releasing = true;
  }
}

// Dispatches what is due by the current frame, then ends or restarts the pass once PassEnd is
// reached.
void COsMidiSynth::Sequence() {
  if (!m_song)
    return;
  const std::vector<OsMidiEvent>& events = m_song->events;
  while (m_next < events.size()) {
    const OsMidiEvent& e = events[m_next];
    double at = m_sampleBase + (e.tick - m_tickBase) * m_samplesPerTick;
    if (at > double(m_now))
      return;
    ++m_next;
    if (e.status != OS_MIDI_TEMPO) {
      Event(e.status, e.data1, e.data2);
    } else if (!m_song->ticksPerSecond && e.tempo) {
      // Moves the time anchor to the tempo event, so ticks before it keep their old duration and
      // later ones use the new tempo.
      m_sampleBase     = at;
      m_tickBase       = e.tick;
      m_samplesPerTick = double(m_rate) * e.tempo / 1e6 / m_song->ticksPerQuarter;
    }
  }
  if (PassEnd() > double(m_now))
    return;
  for (int c = 0; c < OS_MIDI_CHANNELS; ++c)
    ReleaseAll(c);
  if (!m_loop) {
    m_song = nullptr;
    return;
  }
  Restart();
  // Dispatches the new pass's first events in this same frame. PassEnd now lies at least one frame
  // ahead, so the recursion goes one level deep.
  Sequence();
}

// A pass lasts at least one frame per event of the song, so however densely a file packs its
// events (all at one tick, or a tempo that makes the song shorter than a frame), the sequencer
// dispatches no more than one event per rendered frame on average.
double COsMidiSynth::PassEnd() const {
  // Uses the current tempo, so the result holds once the song's events are all dispatched, which
  // is when both callers ask.
  double end = m_sampleBase + (double(m_song->lengthTicks) - m_tickBase) * m_samplesPerTick;
  return std::max(end, m_passStart + std::max(1.0, double(m_song->events.size())));
}

size_t COsMidiSynth::FramesToNext() const {
  if (!m_song)
    return SIZE_MAX;
  double at = m_next < m_song->events.size()
                  ? m_sampleBase + (double(m_song->events[m_next].tick) - m_tickBase) * m_samplesPerTick
                  : PassEnd();
  // Rounded up so that the event is due when the block ends, and at least 1 so that Render always
  // advances.
  return size_t(std::max(1.0, std::ceil(at - double(m_now))));
}

// Moves the voice's level one frame on; false once the voice has ended.
bool COsMidiSynth::Envelope(Voice& v) {
  // Release takes precedence over the stage and falls from the level reached so far, so a note let
  // go at 0.5 fades in half the release time.
  if (v.releasing) {
    v.level -= v.releaseStep;
  } else if (v.stage == 0) {
    v.level += v.attackStep;
    if (v.level >= 1.0f)
      v.level = 1.0f, v.stage = 1;
    return true;
  } else if (v.stage == 1) {
    v.level -= v.decayStep;
    if (v.level > v.sustain)
      return true;
    // A sustain level of 0 goes on to the test below and ends the voice here.
    v.level = v.sustain;
    v.stage = 2;
  } else {
    return true;
  }
  if (v.level > 0.0f)
    return true;
  v.active = false;
  return false;
}

// Adds to the buffer, so the caller must clear it first, as Render does.
void COsMidiSynth::Mix(float* out, size_t frames) {
  for (Voice& v : m_voices) {
    if (!v.active)
      continue;
    const Channel& c     = m_channels[v.channel];
    // Full bend is two semitones: -8192 gives a factor of 2^(-2/12).
    double         step  = v.baseStep * std::pow(2.0, c.bend / 8192.0 * 2.0 / 12.0);
    float          gain  = m_gain * v.velocityGain * v.sampleGain * Square(c.volume) * Square(c.expression);
    // Constant-power pan: 0 and 1 are hard left, 64 is 45 degrees with equal sides, 127 is hard
    // right.
    double         angle = (c.pan <= 1 ? 0.0 : (c.pan - 1) / 126.0) * M_PI / 2;
    float          left  = gain * float(std::cos(angle)), right = gain * float(std::sin(angle));
    const float*   data  = v.wave->samples.data();
    size_t         size  = v.wave->samples.size();
    double         loopEnd = double(v.sample.loopStart) + v.sample.loopLength;
    // A loop that reaches past the sample data is ignored, and the wave plays once to its end.
    bool           loop  = v.sample.looped && v.sample.loopLength > 0 && loopEnd <= double(size);
    for (size_t i = 0; i < frames; ++i) {
      if (loop) {
        if (v.position >= loopEnd)
          v.position = WrapIntoLoop(v.position, v.sample.loopStart, v.sample.loopLength);
      } else if (v.position >= double(size)) {
        v.active = false;
        break;
      }
      size_t index = size_t(v.position);
      size_t next  = index + 1;
      // Interpolates across the seam towards the loop's first sample; a wave without a loop runs
      // out towards 0 instead.
      if (loop && double(next) >= loopEnd)
        next = v.sample.loopStart;
      float frac = float(v.position - double(index));
      float a = data[index], b = next < size ? data[next] : 0.0f;
      float s = (a + (b - a) * frac) * v.level;
      out[2 * i] += s * left;
      out[2 * i + 1] += s * right;
      v.position += step;
      if (!Envelope(v))
        break;
    }
  }
}

void COsMidiSynth::Render(float* stereo, size_t frames) {
  memset(stereo, 0, frames * 2 * sizeof(float));
  while (frames > 0) {
    Sequence();
    size_t block = std::min(frames, FramesToNext());
    Mix(stereo, block);
    stereo += 2 * block;
    frames -= block;
    // Advances after mixing, so the next Sequence sees the frame where the following block begins.
    m_now += block;
  }
}

void COsMidiSynth::RenderInt16(int16_t* stereo, size_t frames) {
  float buffer[512];
  while (frames > 0) {
    // 512 floats hold 256 stereo frames.
    size_t block = std::min(frames, sizeof buffer / sizeof buffer[0] / 2);
    Render(buffer, block);
    for (size_t i = 0; i < 2 * block; ++i)
      stereo[i] = int16_t(std::lrint(std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f));
    stereo += 2 * block;
    frames -= block;
  }
}
