#pragma once
// A small sample-playback synthesiser over a DLS collection, with a sequencer for one song.
// 16 channels, 32 voices; renders interleaved stereo. The collection and the song are not
// owned and must outlive their use.
#include "Os/OsMidiDls.h"
#include "Os/OsMidiSmf.h"

#include <cstddef>
#include <cstdint>

constexpr int OS_MIDI_CHANNELS   = 16;
constexpr int OS_MIDI_VOICES     = 32;
constexpr int OS_MIDI_DRUM_CHANNEL = 9;   // channel 10 as musicians count

class COsMidiSynth {
public:
  explicit       COsMidiSynth    (uint32_t sampleRate = 44100);

  void           SetCollection   (const OsMidiDls* dls);
  // Starts `song` from its beginning; with `loop` it starts over at its end for ever.
  void           Play            (const OsMidiSong* song, bool loop);
  void           Stop            ();              // ends the song and silences every voice
  bool           IsPlaying       () const { return m_song != nullptr; }
  void           SetGain         (float gain)  { m_gain = gain; }   // linear, 1 = full
  // A channel message applied at once (status 0x80..0xEF).
  void           Event           (uint8_t status, uint8_t data1, uint8_t data2);
  void           Render          (float* stereo, size_t frames);
  void           RenderInt16     (int16_t* stereo, size_t frames);
  int            ActiveVoices    () const;
  uint32_t       SampleRate      () const { return m_rate; }

private:
  struct Channel {
    uint8_t      program, bankMsb, bankLsb, volume, expression, pan;
    bool         sustain;
    int          bend;                    // -8192..8191
  };
  struct Voice {
    bool                    active;
    bool                    held;         // key down
    bool                    sustained;    // key up while the pedal is down
    bool                    releasing;
    uint8_t                 stage;        // 0 attack, 1 decay, 2 sustain
    uint8_t                 channel, note;
    float                   velocityGain, sampleGain, level;
    const OsMidiDlsWave*    wave;
    OsMidiDlsSample         sample;
    float                   attackStep, decayStep, sustain, releaseStep;   // level per frame
    double                  position, baseStep;
    uint64_t                age;
  };

  static Channel ChannelDefaults ();
  void           NoteOn          (int channel, int note, int velocity);
  void           NoteOff         (int channel, int note);
  void           Control         (int channel, int controller, int value);
  void           ReleaseAll      (int channel);
  const OsMidiDlsInstrument* Find(int channel) const;
  void           Sequence        ();      // dispatches the song's events due at m_now
  double         PassEnd         () const;  // sample at which the song's pass ends
  size_t         FramesToNext    () const;
  void           Mix             (float* stereo, size_t frames);
  static bool    Envelope        (Voice& v);
  void           Restart         ();

  uint32_t             m_rate;
  float                m_gain;
  const OsMidiDls*     m_dls;
  const OsMidiSong*    m_song;
  bool                 m_loop;
  size_t               m_next;            // next song event
  double               m_tickBase;        // tick and sample at the last tempo change
  double               m_sampleBase;
  double               m_passStart;       // sample at which the current pass began
  double               m_samplesPerTick;
  uint64_t             m_now;             // samples rendered since Play
  uint64_t             m_age;
  Channel              m_channels[OS_MIDI_CHANNELS];
  Voice                m_voices[OS_MIDI_VOICES];
};
