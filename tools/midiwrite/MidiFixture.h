#pragma once
// Builders for the small MIDI and DLS files the MIDI tests and benchmark read and play.
// Test and tool code only.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace midi_test {

using Bytes = std::vector<uint8_t>;

inline void Be(Bytes& b, uint32_t v, int n) { for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i))); }
inline void Le(Bytes& b, uint32_t v, int n) { for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i))); }
inline void Id(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A big-endian chunk (MIDI files).
inline Bytes BeChunk(const char* id, const Bytes& body) {
  Bytes b;
  Id(b, id);
  Be(b, uint32_t(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// A little-endian RIFF chunk, padded to even length.
inline Bytes Chunk(const char* id, const Bytes& body) {
  Bytes b;
  Id(b, id);
  Le(b, uint32_t(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1)
    b.push_back(0);
  return b;
}
inline Bytes List(const char* list, const char* type, const std::vector<Bytes>& parts) {
  Bytes body;
  Id(body, type);
  for (const Bytes& p : parts)
    body.insert(body.end(), p.begin(), p.end());
  return Chunk(list, body);
}

inline Bytes Header(uint16_t format, uint16_t tracks, uint16_t division) {
  Bytes b;
  Be(b, format, 2);
  Be(b, tracks, 2);
  Be(b, division, 2);
  return BeChunk("MThd", b);
}
inline Bytes Cat(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One note on channel 0: on at tick 0, off at `length` ticks; 480 ticks per quarter at 120 bpm
// (so 960 ticks a second).
inline void Vlq(Bytes& b, uint32_t v) {
  Bytes delta;
  delta.push_back(uint8_t(v & 0x7F));
  while (v >>= 7)
    delta.insert(delta.begin(), uint8_t(0x80 | (v & 0x7F)));
  b.insert(b.end(), delta.begin(), delta.end());
}
// `start` ticks of silence come before the note.
inline Bytes OneNoteFile(uint8_t note, uint32_t length, uint8_t program = 0, uint32_t start = 0) {
  Bytes t = {0x00, 0xC0, program};
  Vlq(t, start);
  t.insert(t.end(), {0x90, note, 100});
  Vlq(t, length);
  Bytes tail = {0x80, note, 0, 0x00, 0xFF, 0x2F, 0x00};
  t.insert(t.end(), tail.begin(), tail.end());
  return Cat({Header(0, 1, 480), BeChunk("MTrk", t)});
}

inline Bytes Wsmp(uint16_t unity, int16_t fine, int32_t gain, bool loop, uint32_t start, uint32_t length) {
  Bytes b;
  Le(b, 20, 4);
  Le(b, unity, 2);
  Le(b, uint16_t(fine), 2);
  Le(b, uint32_t(gain), 4);
  Le(b, 0, 4);
  Le(b, loop ? 1 : 0, 4);
  if (loop) {
    Le(b, 16, 4);
    Le(b, 0, 4);
    Le(b, start, 4);
    Le(b, length, 4);
  }
  return Chunk("wsmp", b);
}

// A collection of one instrument (bank 0, `program`) with one region over all keys, linked to
// one looped 8-bit mono wave: `frames` frames of a square wave with a period of `period` frames
// at 22050 Hz, unity note 60, looping over its whole length.
// An "lart" list with the volume envelope: times in seconds, sustain 0..1.
inline Bytes Articulation(double attack, double decay, double sustain, double release) {
  struct { uint16_t destination; int32_t scale; } rows[] = {
      {0x0206, int32_t(std::lround(std::log2(attack) * 1200 * 65536))},
      {0x0207, int32_t(std::lround(std::log2(decay) * 1200 * 65536))},
      {0x020A, int32_t(sustain * 1000 * 65536)},
      {0x0209, int32_t(std::lround(std::log2(release) * 1200 * 65536))},
  };
  Bytes b;
  Le(b, 8, 4);
  Le(b, 4, 4);
  for (auto& r : rows) {
    Le(b, 0, 2); Le(b, 0, 2); Le(b, r.destination, 2); Le(b, 0, 2); Le(b, uint32_t(r.scale), 4);
  }
  return List("LIST", "lart", {Chunk("art1", b)});
}

inline Bytes TinyDls(uint8_t program = 0, uint32_t frames = 2205, uint32_t period = 50, bool loop = true,
                     bool drum = false, const Bytes& articulation = {}) {
  Bytes rgnh;
  Le(rgnh, 0, 2); Le(rgnh, 127, 2); Le(rgnh, 0, 2); Le(rgnh, 127, 2); Le(rgnh, 0, 2); Le(rgnh, 0, 2);
  Bytes wlnk;
  Le(wlnk, 0, 2); Le(wlnk, 0, 2); Le(wlnk, 1, 4); Le(wlnk, 0, 4);
  Bytes region = List("LIST", "rgn ", {Chunk("rgnh", rgnh), Wsmp(60, 0, 0, loop, 0, frames), Chunk("wlnk", wlnk)});
  Bytes insh;
  Le(insh, 1, 4); Le(insh, drum ? 0x80000000u : 0u, 4); Le(insh, program, 4);
  Bytes ins  = List("LIST", "ins ", {Chunk("insh", insh), List("LIST", "lrgn", {region}), articulation});
  Bytes lins = List("LIST", "lins", {ins});
  Bytes fmt;
  Le(fmt, 1, 2); Le(fmt, 1, 2); Le(fmt, 22050, 4); Le(fmt, 22050, 4); Le(fmt, 1, 2); Le(fmt, 8, 2);
  Bytes pcm(frames);
  for (uint32_t i = 0; i < frames; ++i)
    pcm[i] = (i % period) < period / 2 ? 0xE0 : 0x20;
  Bytes wave = List("LIST", "wave", {Chunk("fmt ", fmt), Chunk("data", pcm)});
  Bytes ptbl;
  Le(ptbl, 8, 4); Le(ptbl, 1, 4); Le(ptbl, 0, 4);
  Bytes colh;
  Le(colh, 1, 4);
  return List("RIFF", "DLS ", {Chunk("colh", colh), lins, Chunk("ptbl", ptbl), List("LIST", "wvpl", {wave})});
}

}  // namespace midi_test
