#pragma once
// Looping background music: a MIDI file played with the instruments of a DLS collection,
// both loaded through the asynchronous reader and rendered by the own synthesiser into an
// OpenAL source on the shared audio output. Every failure is silent (debug output only).
#include <cstdint>

// Attaches the player to the audio output; returns whether it is available.
bool    OsSoundMIDIInitialize  ();
void    OsSoundMIDIShutdown    ();
// Loads both files (cancelling earlier loads); play starts once both have arrived.
void    OsSoundMIDIPlay        (const char* segmentName, const char* collectionName);
void    OsSoundMIDIStop        ();
bool    OsSoundMIDIIsPlaying   ();
// 0..1, mapped to trunc(9600 x volume) - 9600 hundredths of a decibel.
void    OsSoundMIDISetVolume   (float volume);
int32_t OsSoundMIDIGetAttenuation();   // the current level, hundredths of a decibel
