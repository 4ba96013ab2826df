// DLS collection reader. Chunks are walked through bounded views; every field is read only
// after its chunk is known to hold it.
#include "Os/OsMidiDls.h"
#include "Os/OsMidiStream.h"

#include "YErr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Turns the bytes of a RIFF DLS collection into instruments with regions and float sample data.
// OsMidiDlsRead passes the bytes to Parse, which walks the nested chunks with Walker:
// ReadInstrument gathers regions as Pending records, and ReadWave decodes one wave for each cue of
// the pool table. Regions are tied to their waves and appended to their instruments only after the
// walk. A false result from a reader fails the whole collection, and the output is then emptied.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[1] << 8 | p[0]); }

struct Chunk {
  // Both pointers look into the caller's bytes and own nothing, so a Chunk is valid only as long
  // as that buffer.
  const uint8_t* id;
  const uint8_t* body;
  uint32_t       size;
  bool Is(const char* name) const { return memcmp(id, name, 4) == 0; }
  // A LIST or RIFF chunk of the given form type.
  bool IsList(const char* type) const {
    return (Is("LIST") || Is("RIFF")) && size >= 4 && memcmp(body, type, 4) == 0;
  }
  // Skips the form type, so a list of 30 bytes yields 26. Call it only after IsList has matched:
  // that guarantees size >= 4, without which the subtraction would wrap.
  Chunk Inner() const { return {id, body + 4, size - 4}; }
};

// Walks the chunks in a body; `bad` is set when a length runs past the data.
struct Walker {
  const uint8_t* p;
  size_t         left;
  bool           bad = false;

  // Returns false both at the clean end and on damage, so callers check `bad` after their loop.
  bool Next(Chunk* out) {
    if (left == 0)
      return false;
    if (left < 8) {
      bad = true;
      return false;
    }
    uint32_t size = Le32(p + 4);
    // Compared by subtraction, which cannot wrap because left is at least 8 here.
    if (size > left - 8) {
      bad = true;
      return false;
    }
    *out = {p, p + 8, size};
    // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
    size_t step = 8 + size_t(size) + (size & 1);
    if (step > left)
      step = left;                        // a missing final pad byte is tolerated
    p += step;
    left -= step;
    return true;
  }
};

bool ReadSample(const Chunk& c, OsMidiDlsSample* s) {
  if (c.size < 20)
    return false;
  uint32_t header = Le32(c.body);
  // The header length in the data says where the loop record begins, so it must cover the 20 bytes
  // read here and stay inside the chunk.
  if (header < 20 || header > c.size)
    return false;
  s->unityNote = Le16(c.body + 4);
  s->fineTune  = int16_t(Le16(c.body + 6));
  s->gain      = int32_t(Le32(c.body + 8));
  uint32_t loops = Le32(c.body + 16);
  s->looped = false;
  if (loops == 0)
    return true;
  const uint8_t* loop = c.body + header;
  if (c.size - header < 16 || Le32(loop) < 16)
    return false;
  // Only the first loop is used. Its bounds are checked in Parse, once the region's wave is known.
  s->looped     = true;
  s->loopStart  = Le32(loop + 8);
  s->loopLength = Le32(loop + 12);
  return true;
}

// Absolute time cents to seconds; the smallest value stands for zero.
float TimeCents(int32_t value) {
  // Units are 1/65536 cent relative to one second: 0 gives 1 s, 78643200 (1200 * 65536) gives 2 s,
  // and its negative gives 0.5 s.
  return value == INT32_MIN ? 0.0f : float(std::exp2(double(value) / (1200.0 * 65536.0)));
}

// The volume envelope's connections of an "lart" list; other connections are ignored.
bool ReadArticulation(const Chunk& list, OsMidiDlsEnvelope* envelope) {
  Walker w{list.body, list.size};
  Chunk  c;
  while (w.Next(&c)) {
    if (!c.Is("art1"))
      continue;
    if (c.size < 8)
      return false;
    uint32_t header = Le32(c.body), count = Le32(c.body + 4);
    // Dividing the space left avoids overflow in 12 * count. A 32-byte chunk with an 8-byte header
    // has room for 24 / 12 = 2 connections.
    if (header < 8 || header > c.size || count > (c.size - header) / 12)
      return false;
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* b = c.body + header + 12 * k;
      if (Le16(b) != 0 || Le16(b + 2) != 0)
        continue;                         // modulated connections are not modelled
      int32_t scale = int32_t(Le32(b + 8));
      switch (Le16(b + 4)) {
        case 0x0206: envelope->attack  = TimeCents(scale); break;
        case 0x0207: envelope->decay   = TimeCents(scale); break;
        case 0x0209: envelope->release = TimeCents(scale); break;
        // Sustain arrives as 16.16 fixed point in thousandths of full level: 32768000 is 500,
        // hence 0.5.
        case 0x020A: envelope->sustain = std::clamp(float(scale) / 65536.0f / 1000.0f, 0.0f, 1.0f); break;
        default: break;
      }
    }
  }
  return !w.bad;
}

struct Pending {                          // a region before its pool index is resolved
  uint32_t         instrument;
  OsMidiDlsRegion  region;
  uint32_t         tableIndex;
  bool             hasSample;
  bool             hasEnvelope;
};

bool ReadRegion(const Chunk& list, uint32_t instrument, std::vector<Pending>* out) {
  Pending pending{instrument, {}, 0, false, false};
  bool    header = false, link = false;
  Walker  w{list.body, list.size};
  Chunk   c;
  while (w.Next(&c)) {
    if (c.Is("rgnh")) {
      if (c.size < 12)
        return false;
      uint16_t kl = Le16(c.body), kh = Le16(c.body + 2), vl = Le16(c.body + 4), vh = Le16(c.body + 6);
      // Once low <= high <= 127 holds, the casts to uint8_t below lose nothing.
      if (kl > kh || kh > 127 || vl > vh || vh > 127)
        return false;
      pending.region.keyLow      = uint8_t(kl);
      pending.region.keyHigh     = uint8_t(kh);
      pending.region.velocityLow = uint8_t(vl);
      pending.region.velocityHigh = uint8_t(vh);
      header = true;
    } else if (c.Is("wsmp")) {
      if (!ReadSample(c, &pending.region.sample))
        return false;
      pending.hasSample = true;
    } else if (c.Is("wlnk")) {
      if (c.size < 12)
        return false;
      // Can only be range-checked in Parse, since the pool may not have been read yet.
      pending.tableIndex = Le32(c.body + 8);
      link = true;
    } else if (c.IsList("lart")) {
      if (!ReadArticulation(c.Inner(), &pending.region.envelope))
        return false;
      // Set even if the list held no volume connections, in which case the region still does not
      // inherit the instrument's envelope.
      pending.hasEnvelope = true;
    }
  }
  if (w.bad || !header || !link)
    return false;
  out->push_back(pending);
  return true;
}

bool ReadInstrument(const Chunk& list, OsMidiDls* dls, std::vector<Pending>* regions) {
  OsMidiDlsInstrument instrument{};
  OsMidiDlsEnvelope   envelope;
  // The vector is shared by all instruments; entries from this position on belong to the current
  // one.
  size_t  first  = regions->size();
  bool    header = false;
  // The position this instrument will take when it is pushed at the end. Regions keep the index
  // because the vector may still grow.
  uint32_t index = uint32_t(dls->instruments.size());
  Walker  w{list.body, list.size};
  Chunk   c;
  while (w.Next(&c)) {
    if (c.Is("insh")) {
      if (c.size < 12)
        return false;
      uint32_t bank = Le32(c.body + 4);
      instrument.drum    = (bank & 0x80000000u) != 0;
      // Two 7-bit halves form the bank, and bit 31 marks drums: 0x80000102 gives drum, bank 1 << 7
      // | 2 = 130.
      instrument.bank    = (bank >> 8 & 0x7F) << 7 | (bank & 0x7F);
      instrument.program = Le32(c.body + 8) & 0x7F;
      header = true;
    } else if (c.IsList("lrgn")) {
      Chunk  inner = c.Inner();
      Walker rw{inner.body, inner.size};
      Chunk  r;
      while (rw.Next(&r))
        if ((r.IsList("rgn ") || r.IsList("rgn2")) && !ReadRegion(r.Inner(), index, regions))
          return false;
      if (rw.bad)
        return false;
    } else if (c.IsList("lart") && !ReadArticulation(c.Inner(), &envelope)) {
      return false;
    }
  }
  if (w.bad || !header)
    return false;
  // Done after the walk, so the instrument's articulation may come before or after its regions.
  for (size_t k = first; k < regions->size(); ++k)
    if (!(*regions)[k].hasEnvelope)
      (*regions)[k].region.envelope = envelope;
  dls->instruments.push_back(std::move(instrument));
  return true;
}

bool ReadWave(const Chunk& list, OsMidiDlsWave* wave) {
  const Chunk* format = nullptr;
  const Chunk* data   = nullptr;
  Chunk  chunks[2];
  Walker w{list.body, list.size};
  Chunk  c;
  wave->hasSample = false;
  while (w.Next(&c)) {
    if (c.Is("fmt ")) {
      // Copied because the next step of the walk overwrites c. Decoding waits until both chunks
      // are found, so their order does not matter.
      chunks[0] = c;
      format    = &chunks[0];
    } else if (c.Is("data")) {
      chunks[1] = c;
      data      = &chunks[1];
    } else if (c.Is("wsmp")) {
      if (!ReadSample(c, &wave->sample))
        return false;
      wave->hasSample = true;
    }
  }
  if (w.bad || !format || !data || format->size < 16)
    return false;
  uint16_t tag      = Le16(format->body);
  uint16_t channels = Le16(format->body + 2);
  uint32_t rate     = Le32(format->body + 4);
  uint16_t bits     = Le16(format->body + 14);
  if (tag != 1 || channels == 0 || rate == 0 || rate > OS_MIDI_MAX_WAVE_RATE || (bits != 8 && bits != 16))
    return false;
  size_t frame  = size_t(channels) * (bits / 8);
  // Counts whole frames and drops a partial one: 10 bytes of 16-bit stereo at 4 bytes a frame give
  // 2.
  size_t frames = data->size / frame;
  wave->sampleRate = rate;
  wave->samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* s = data->body + i * frame;
    // Only the first channel is kept. 8-bit data is unsigned around 128, so 0 becomes -1 and 128
    // becomes 0; 16-bit data is signed, so -32768 becomes -1.
    wave->samples[i] = bits == 8 ? (int(s[0]) - 128) / 128.0f : int16_t(Le16(s)) / 32768.0f;
  }
  return true;
}

bool Parse(const uint8_t* data, size_t size, OsMidiDls* dls) {
  if (!data || size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "DLS ", 4) != 0)
    return false;
  uint32_t riff = Le32(data + 4);
  if (riff < 4 || riff > size - 8)
    return false;
  std::vector<Pending>  regions;
  std::vector<uint32_t> cues;
  std::vector<uint32_t> cueWave;          // wave index for each cue
  bool                  table = false, pool = false;
  // The RIFF length includes the 4-byte form type already checked, hence the subtraction. Bytes
  // beyond that length are ignored.
  Walker w{data + 12, riff - 4u};
  Chunk  c;
  while (w.Next(&c)) {
    if (c.IsList("lins")) {
      Chunk  inner = c.Inner();
      Walker iw{inner.body, inner.size};
      Chunk  i;
      while (iw.Next(&i))
        if (i.IsList("ins ") && !ReadInstrument(i.Inner(), dls, &regions))
          return false;
      if (iw.bad)
        return false;
    } else if (c.Is("ptbl")) {
      if (c.size < 8)
        return false;
      uint32_t header = Le32(c.body), count = Le32(c.body + 4);
      if (header < 8 || header > c.size || count > (c.size - header) / 4)
        return false;
      for (uint32_t k = 0; k < count; ++k)
        cues.push_back(Le32(c.body + header + 4 * k));
      table = true;
    } else if (c.IsList("wvpl")) {
      Chunk inner = c.Inner();
      // `|| !table` enters the loop even without cues, so a pool ahead of its table fails, while
      // an empty table simply loads no waves.
      for (uint32_t k = 0; k < cues.size() || !table; ++k) {
        if (!table)
          return false;                   // the pool table must come first to resolve offsets
        uint32_t offset = cues[k];
        if (offset > inner.size)
          return false;
        Walker one{inner.body + offset, inner.size - offset};
        Chunk  wave;
        if (!one.Next(&wave) || !wave.IsList("wave"))
          return false;
        OsMidiDlsWave loaded{};
        if (!ReadWave(wave.Inner(), &loaded))
          return false;
        // Cues that share an offset each load their own copy of the wave.
        cueWave.push_back(uint32_t(dls->waves.size()));
        dls->waves.push_back(std::move(loaded));
      }
      pool = true;
    }
  }
  if (w.bad || (!regions.empty() && !pool))
    return false;
  // Resolving here lets the instrument list come before or after the wave pool.
  for (Pending& p : regions) {
    if (p.tableIndex >= cueWave.size())
      return false;
    OsMidiDlsRegion& r    = p.region;
    r.wave                = cueWave[p.tableIndex];
    const OsMidiDlsWave& wave = dls->waves[r.wave];
    // The region's own sample settings win over those of the wave.
    if (!p.hasSample && wave.hasSample)
      r.sample = wave.sample;
    // The start is checked first so that the subtraction cannot wrap. In a wave of 1000 samples, a
    // loop at 900 may be 100 long but not 101.
    if (r.sample.looped && (r.sample.loopLength == 0 || r.sample.loopStart > wave.samples.size() ||
                            r.sample.loopLength > wave.samples.size() - r.sample.loopStart))
      return false;
    dls->instruments[p.instrument].regions.push_back(r);
  }
  return true;
}

}  // namespace

bool OsMidiDlsRead(const uint8_t* data, size_t size, OsMidiDls* dls) {
  *dls = OsMidiDls{};
  // Parse appends to dls as it goes, so the output is cleared before it and again on failure;
  // callers never see a partial collection.
  if (Parse(data, size, dls))
    return true;
  YDebugPrintf("OsMidiDls: not a readable DLS collection (%zu bytes)\n", size);
  *dls = OsMidiDls{};
  return false;
}

bool OsMidiDlsLoad(COsMidiStream* stream, OsMidiDls* dls) {
  std::vector<uint8_t> bytes;
  // The bytes may be local because the samples are converted into vectors of their own.
  if (OsMidiStreamReadRest(stream, &bytes))
    return OsMidiDlsRead(bytes.data(), bytes.size(), dls);
  *dls = OsMidiDls{};
  return false;
}
