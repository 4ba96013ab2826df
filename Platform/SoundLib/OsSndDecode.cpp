#include "SoundLib/OsSndLibInt.h"

#include <sndfile.h>

#include <cstring>
#include <new>

namespace {

constexpr int      kMonoScratch   = 1024;   // frames per downmix step
constexpr uint16_t kWavePcm       = 0x0001;
constexpr uint16_t kWaveMsAdpcm   = 0x0002;
constexpr uint16_t kWaveImaAdpcm  = 0x0011;
constexpr uint16_t kWaveMpeg      = 0x0050;
constexpr uint16_t kWaveMpeg3     = 0x0055;

struct FileRef {
  void*   handle;
  int64_t size;
};

// What the header check found in a RIFF/WAVE file.
struct WaveLayout {
  uint16_t tag;            // 0: not a WAVE file
  uint16_t channels;
  uint32_t rate;
  uint16_t blockAlign;
  int64_t  dataOffset;
  int64_t  dataBytes;
  int64_t  fact;           // ADPCM frame count, -1 when absent
};

constexpr int kImaMaxBlock = 0x8000;

}  // namespace

// IMA ADPCM is decoded here: libsndfile's decoder costs several times more per sample, and the
// mixer decodes every playing channel all the time.
struct ImaState {
  int64_t   dataOffset;
  int64_t   dataBytes;
  int       blockAlign;
  int       samplesPerBlock;
  int64_t   decodedBlock;  // block held in pcm, -1 for none
  int       decodedFrames; // frames of that block (the last one may be short)
  uint8_t*  block;         // two blocks of blockAlign bytes
  int16_t*  pcm;           // samplesPerBlock frames, interleaved
};

struct OsSndDecoder {
  FileRef   file;
  SNDFILE*  sf;            // null for IMA ADPCM
  ImaState  ima;
  int       rate;
  int       channels;      // of the file
  int       mono;          // downmix a stereo source
  int64_t   frames;        // the "fact" count for ADPCM (the last block is padded)
  int64_t   position;      // next frame to decode
  int16_t   scratch[kMonoScratch * 2];
};

namespace {

// ---- file access over the caller's callbacks -------------------------------------------------
int64_t FileTell(FileRef* f) { return OsSndFiles().tell(f->handle); }

int64_t FileSeek(FileRef* f, int64_t offset, int mode) {
  if (offset < -0x7FFFFFFF || offset > 0x7FFFFFFF)
    return -1;
  if (OsSndFiles().seek(f->handle, (int)offset, (signed char)mode) < 0)
    return -1;
  return FileTell(f);   // the seek callback's result differs between providers; tell does not
}

int FileRead(FileRef* f, void* out, int bytes) {
  int got = OsSndFiles().read(out, bytes, f->handle);
  return got < 0 ? 0 : got > bytes ? bytes : got;
}

sf_count_t VioLength(void* user) { return static_cast<FileRef*>(user)->size; }
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  return FileSeek(static_cast<FileRef*>(user), offset, whence);
}
sf_count_t VioRead(void* out, sf_count_t count, void* user) {
  if (count > 0x40000000)
    count = 0x40000000;
  return FileRead(static_cast<FileRef*>(user), out, (int)count);
}
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return FileTell(static_cast<FileRef*>(user)); }

uint16_t U16(const unsigned char* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) { return (uint32_t)U16(p) | ((uint32_t)U16(p + 2) << 16); }

// ---- probing ---------------------------------------------------------------------------------
int LooksLikeMpeg(const unsigned char* h, int n) {
  if (n >= 3 && memcmp(h, "ID3", 3) == 0)
    return 1;
  return n >= 2 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0;
}

// Walks the RIFF chunks and checks what the decoder relies on: a "fmt " chunk with a format we
// decode, 1 or 2 channels, a rate, a block size, and a "data" chunk that lies inside the file.
int CheckWave(FileRef* f, const char* name, WaveLayout* w) {
  int64_t pos = 12;
  int sawFormat = 0;
  while (pos + 8 <= f->size) {
    unsigned char chunk[8];
    if (FileSeek(f, pos, 0) != pos || FileRead(f, chunk, 8) != 8)
      return FMOD_ERR_FILE_BAD;
    uint32_t bytes = U32(chunk + 4);
    int64_t body = pos + 8;
    if (memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (bytes < 16 || body + 16 > f->size || FileRead(f, fmt, 16) != 16)
        return FMOD_ERR_FILE_BAD;
      uint16_t tag = U16(fmt), channels = U16(fmt + 2), align = U16(fmt + 12), bits = U16(fmt + 14);
      uint32_t rate = U32(fmt + 4);
      if (tag == kWaveMpeg || tag == kWaveMpeg3) {
        OsSndLog("OsSndLib: '%s' holds MPEG audio, which this build does not decode", name);
        return FMOD_ERR_FILE_FORMAT;
      }
      if (tag != kWavePcm && tag != kWaveImaAdpcm && tag != kWaveMsAdpcm)
        return FMOD_ERR_FILE_FORMAT;
      if (channels < 1 || channels > 2 || rate == 0 || align == 0)
        return FMOD_ERR_FILE_BAD;
      if (tag == kWavePcm && bits != 8 && bits != 16)
        return FMOD_ERR_FILE_FORMAT;
      if (tag == kWaveImaAdpcm && (align <= 4 * channels || align > kImaMaxBlock ||
                                   (channels == 2 && align % 8)))
        return FMOD_ERR_FILE_BAD;
      *w = {tag, channels, rate, align, 0, 0, w->fact};
      sawFormat = 1;
    } else if (memcmp(chunk, "fact", 4) == 0) {
      unsigned char count[4];
      if (bytes >= 4 && body + 4 <= f->size && FileRead(f, count, 4) == 4)
        w->fact = U32(count);
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!sawFormat || body + bytes > f->size)
        return FMOD_ERR_FILE_BAD;
      w->dataOffset = body;
      w->dataBytes = bytes;
      if (w->tag == kWavePcm)
        w->fact = -1;
      return FMOD_ERR_NONE;
    }
    pos = body + bytes + (bytes & 1);
  }
  return FMOD_ERR_FILE_BAD;
}

int Probe(FileRef* f, const char* name, WaveLayout* w) {
  *w = {};
  w->fact = -1;
  unsigned char h[12];
  int n = FileSeek(f, 0, 0) == 0 ? FileRead(f, h, sizeof(h)) : 0;
  if (n == 12 && memcmp(h, "RIFF", 4) == 0 && memcmp(h + 8, "WAVE", 4) == 0)
    return CheckWave(f, name, w);
  if (n >= 4 && memcmp(h, "OggS", 4) == 0)
    return FMOD_ERR_NONE;
  if (LooksLikeMpeg(h, n)) {
    OsSndLog("OsSndLib: '%s' is MPEG audio, which this build does not decode", name);
    return FMOD_ERR_FILE_FORMAT;
  }
  return n < 4 ? FMOD_ERR_FILE_BAD : FMOD_ERR_FILE_FORMAT;
}

int OpenFile(const char* name, FileRef* f) {
  f->handle = OsSndFiles().open(name);
  if (!f->handle)
    return 0;
  f->size = FileSeek(f, 0, 2);
  if (f->size < 0 || FileSeek(f, 0, 0) != 0) {
    OsSndFiles().close(f->handle);
    return 0;
  }
  return 1;
}

}  // namespace

namespace {

// The "fact" count trims the padding of the last block; a count that would cut more than one
// block (some writers store frames divided by channels) is not believed.
int64_t TrimmedLength(const WaveLayout& w, int64_t frames) {
  int64_t perBlock = 2 * (int64_t)w.blockAlign / (w.channels ? w.channels : 1) + 2;
  return w.fact >= 0 && w.fact < frames && frames - w.fact < perBlock ? w.fact : frames;
}

// ---- IMA ADPCM -------------------------------------------------------------------------------
const int16_t kImaSteps[89] = {
  7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
  73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
  449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
  2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
  9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int8_t kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// One step of every (index, nibble) pair: the signed change of the predictor and the next
// index as a row offset (index x 16).
struct ImaStep {
  int32_t delta;
  int32_t next;
};

// A byte holds two samples, and both of their predictor changes and the index after them depend
// on (index, byte) alone, so a byte costs two table loads: its changes, and the next row (index
// x 256) on the serial index chain.
struct ImaByteStep {
  int32_t first;
  int32_t second;
};

struct ImaTable {
  ImaStep     steps[89 * 16];
  ImaByteStep bytes[89 * 256];
  uint16_t    next[89 * 256];
  ImaTable() {
    for (int index = 0; index < 89; ++index)
      for (int nibble = 0; nibble < 16; ++nibble) {
        int step = kImaSteps[index], diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        int next = index + kImaIndex[nibble];
        steps[index * 16 + nibble] = {nibble & 8 ? -diff : diff, 16 * (next < 0 ? 0 : next > 88 ? 88 : next)};
      }
    for (int index = 0; index < 89; ++index)
      for (int byte = 0; byte < 256; ++byte) {
        const ImaStep& lo = steps[index * 16 + (byte & 15)];
        const ImaStep& hi = steps[lo.next + (byte >> 4)];
        bytes[index * 256 + byte] = {lo.delta, hi.delta};
        next[index * 256 + byte] = (uint16_t)(16 * hi.next);
      }
  }
};

const ImaTable s_ima;

struct ImaChannel {
  int    predictor;
  size_t row;      // step index x 256
};

// Clipping is rare, so it is a branch rather than a compare-and-move chain on every sample.
inline int ImaClamp(int p) {
  if (__builtin_expect((unsigned)(p + 32768) > 65535u, 0))
    p = p < 0 ? -32768 : 32767;
  return p;
}

// Both samples of one byte, low nibble first.
inline void ImaByte(ImaChannel& c, unsigned byte, int16_t* first, int16_t* second) {
  const ImaByteStep& e = s_ima.bytes[c.row + byte];
  c.row = s_ima.next[c.row + byte];
  int p = ImaClamp(c.predictor + e.first);
  *first = (int16_t)p;
  p = ImaClamp(p + e.second);
  *second = (int16_t)p;
  c.predictor = p;
}

// Frames held by a block of the given length (the last block of the data may be short).
int ImaFramesIn(const ImaState& ima, int channels, int bytes) {
  int header = 4 * channels;
  if (bytes <= header)
    return bytes == header ? 1 : 0;
  int body = bytes - header;
  int frames = channels == 1 ? body * 2 : body / 8 * 8;
  return 1 + (frames < ima.samplesPerBlock - 1 ? frames : ima.samplesPerBlock - 1);
}

// Mono: two samples a byte, low nibble first. Stereo: 4 bytes (8 samples) of the left channel,
// then 4 of the right, in turn. Decodes into pcm (samplesPerBlock frames) and returns the count.
int ImaDecodeBlock(OsSndDecoder* d, int64_t block, int16_t* pcm) {
  ImaState& ima = d->ima;
  int64_t at = block * ima.blockAlign;
  int64_t left = ima.dataBytes - at;
  int bytes = left < ima.blockAlign ? (int)left : ima.blockAlign;
  if (bytes <= 0 || FileSeek(&d->file, ima.dataOffset + at, 0) != ima.dataOffset + at ||
      FileRead(&d->file, ima.block, bytes) != bytes)
    return 0;
  const int ch = d->channels;
  int frames = ImaFramesIn(ima, ch, bytes);
  ImaChannel state[2];
  for (int c = 0; c < ch; ++c) {
    const uint8_t* h = ima.block + 4 * c;
    state[c].predictor = (int16_t)(h[0] | (h[1] << 8));
    state[c].row = 256 * (size_t)(h[2] > 88 ? 88 : h[2]);
    pcm[c] = (int16_t)state[c].predictor;
  }
  const uint8_t* in = ima.block + 4 * ch;
  int16_t* out = pcm + ch;
  if (ch == 1) {
    for (int i = 1; i + 1 < frames; i += 2, ++in, out += 2)
      ImaByte(state[0], *in, out, out + 1);
  } else {
    for (int i = 1; i < frames; i += 8, out += 16) {
      for (int c = 0; c < 2; ++c, in += 4)
        for (int k = 0; k < 4; ++k)
          ImaByte(state[c], in[k], &out[(2 * k) * 2 + c], &out[(2 * k + 1) * 2 + c]);
    }
  }
  return frames;
}

// Two whole mono blocks that follow each other, decoded side by side: each block's chains are
// serial, so running two at once keeps the processor busy. Returns the frames decoded (twice
// samplesPerBlock), 0 when the bytes cannot be read.
__attribute__((noinline)) int ImaDecodePair(OsSndDecoder* d, int64_t block, int16_t* pcm) {
  ImaState& ima = d->ima;
  const int align = ima.blockAlign;
  int64_t at = block * align;
  if (FileSeek(&d->file, ima.dataOffset + at, 0) != ima.dataOffset + at ||
      FileRead(&d->file, ima.block, 2 * align) != 2 * align)
    return 0;
  // Plain locals, so that both chains stay in registers.
  auto start = [](const uint8_t* h, int16_t* out) {
    ImaChannel c{(int16_t)(h[0] | (h[1] << 8)), 256 * (size_t)(h[2] > 88 ? 88 : h[2])};
    *out = (int16_t)c.predictor;
    return c;
  };
  const uint8_t* in0 = ima.block + 4;
  const uint8_t* in1 = ima.block + align + 4;
  int16_t* out0 = pcm + 1;
  int16_t* out1 = pcm + ima.samplesPerBlock + 1;
  ImaChannel s0 = start(ima.block, pcm), s1 = start(ima.block + align, pcm + ima.samplesPerBlock);
  for (int i = 0, n = align - 4; i < n; ++i) {
    ImaByte(s0, in0[i], out0 + 2 * i, out0 + 2 * i + 1);
    ImaByte(s1, in1[i], out1 + 2 * i, out1 + 2 * i + 1);
  }
  return 2 * ima.samplesPerBlock;
}

// Decodes a block into the held one.
int ImaHoldBlock(OsSndDecoder* d, int64_t block) {
  ImaState& ima = d->ima;
  ima.decodedBlock = -1;
  int frames = ImaDecodeBlock(d, block, ima.pcm);
  if (!frames)
    return 0;
  ima.decodedBlock = block;
  ima.decodedFrames = frames;
  return frames;
}

int ImaRead(OsSndDecoder* d, int16_t* out, int frames) {
  ImaState& ima = d->ima;
  const int ch = d->channels, outCh = d->mono ? 1 : ch;
  int done = 0;
  while (done < frames) {
    int64_t block = (d->position + done) / ima.samplesPerBlock;
    int within = (int)((d->position + done) % ima.samplesPerBlock);
    // Two whole mono blocks that fit go straight to the output together.
    if (within == 0 && ch == 1 && outCh == 1 && frames - done >= 2 * ima.samplesPerBlock &&
        (block + 2) * ima.blockAlign <= ima.dataBytes) {
      int n = ImaDecodePair(d, block, out + done);
      done += n;
      if (n)
        continue;
    }
    // A whole block that fits goes straight to the output.
    if (within == 0 && outCh == ch && frames - done >= ima.samplesPerBlock && block != ima.decodedBlock) {
      int n = ImaDecodeBlock(d, block, out + done * ch);
      done += n;
      if (n < ima.samplesPerBlock)
        break;
      continue;
    }
    if (block != ima.decodedBlock && !ImaHoldBlock(d, block))
      break;
    int n = ima.decodedFrames - within;
    if (n <= 0)
      break;
    if (n > frames - done)
      n = frames - done;
    const int16_t* src = ima.pcm + within * ch;
    int16_t* dst = out + done * outCh;
    if (outCh == ch)
      memcpy(dst, src, sizeof(int16_t) * (size_t)(n * ch));
    else
      for (int i = 0; i < n; ++i)
        dst[i] = (int16_t)(((int)src[2 * i] + (int)src[2 * i + 1]) / 2);
    done += n;
  }
  return done;
}

int ImaOpen(OsSndDecoder* d, const WaveLayout& w) {
  ImaState& ima = d->ima;
  ima.dataOffset = w.dataOffset;
  ima.dataBytes = w.dataBytes;
  ima.blockAlign = w.blockAlign;
  ima.samplesPerBlock = (w.blockAlign - 4 * w.channels) * 8 / (4 * w.channels) + 1;
  ima.decodedBlock = -1;
  ima.block = static_cast<uint8_t*>(OsSndAlloc(2 * (size_t)w.blockAlign));   // room for a pair
  ima.pcm = static_cast<int16_t*>(OsSndAlloc(sizeof(int16_t) * (size_t)(ima.samplesPerBlock * w.channels)));
  if (!ima.block || !ima.pcm)
    return FMOD_ERR_MEMORY;
  int64_t full = w.dataBytes / w.blockAlign;
  int64_t frames = full * ima.samplesPerBlock + ImaFramesIn(ima, w.channels, (int)(w.dataBytes % w.blockAlign));
  d->rate = (int)w.rate;
  d->channels = w.channels;
  d->frames = TrimmedLength(w, frames);
  return FMOD_ERR_NONE;
}

// ---- libsndfile ------------------------------------------------------------------------------
int SfOpen(OsSndDecoder* d, const WaveLayout& w, const char* name) {
  static SF_VIRTUAL_IO s_io = {VioLength, VioSeek, VioRead, VioWrite, VioTell};
  SF_INFO info{};
  d->sf = sf_open_virtual(&s_io, SFM_READ, &info, &d->file);
  if (!d->sf || info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
    OsSndLog("OsSndLib: '%s' cannot be decoded: %s", name, sf_strerror(d->sf));
    return FMOD_ERR_FILE_BAD;
  }
  d->rate = info.samplerate;
  d->channels = info.channels;
  d->frames = TrimmedLength(w, info.frames);
  return FMOD_ERR_NONE;
}

int SfReadMono(OsSndDecoder* d, int16_t* out, int frames) {
  int done = 0;
  while (done < frames) {
    int want = frames - done < kMonoScratch ? frames - done : kMonoScratch;
    int got = (int)sf_readf_short(d->sf, d->scratch, want);
    for (int i = 0; i < got; ++i)
      out[done + i] = (int16_t)(((int)d->scratch[2 * i] + (int)d->scratch[2 * i + 1]) / 2);
    done += got;
    if (got < want)
      break;
  }
  return done;
}

}  // namespace

int OsSndDecoderOpen(const char* name, int mono, OsSndDecoder** decoder) {
  *decoder = nullptr;
  FileRef file{};
  if (!name || !*name || !OpenFile(name, &file))
    return FMOD_ERR_FILE_NOTFOUND;
  WaveLayout wave;
  int err = Probe(&file, name, &wave);
  if (err == FMOD_ERR_NONE && FileSeek(&file, 0, 0) != 0)
    err = FMOD_ERR_FILE_BAD;
  void* mem = err == FMOD_ERR_NONE ? OsSndAlloc(sizeof(OsSndDecoder)) : nullptr;
  if (err == FMOD_ERR_NONE && !mem)
    err = FMOD_ERR_MEMORY;
  if (err != FMOD_ERR_NONE) {
    OsSndFiles().close(file.handle);
    return err;
  }
  OsSndDecoder* d = new (mem) OsSndDecoder{};
  d->file = file;
  err = wave.tag == kWaveImaAdpcm ? ImaOpen(d, wave) : SfOpen(d, wave, name);
  if (err != FMOD_ERR_NONE) {
    OsSndDecoderClose(d);
    return err;
  }
  d->mono = mono && d->channels == 2;
  *decoder = d;
  return FMOD_ERR_NONE;
}

void OsSndDecoderClose(OsSndDecoder* d) {
  if (!d)
    return;
  if (d->sf)
    sf_close(d->sf);
  OsSndFree(d->ima.block);
  OsSndFree(d->ima.pcm);
  OsSndFiles().close(d->file.handle);
  d->~OsSndDecoder();
  OsSndFree(d);
}

void OsSndDecoderGetInfo(const OsSndDecoder* d, OsSndDecoderInfo* info) {
  info->rate = d->rate;
  info->channels = d->mono ? 1 : d->channels;
  info->frames = d->frames;
}

int OsSndDecoderRead(OsSndDecoder* d, int16_t* out, int frames) {
  if (frames > d->frames - d->position)
    frames = (int)(d->frames - d->position);
  if (frames <= 0)
    return 0;
  int done = !d->sf  ? ImaRead(d, out, frames)
           : d->mono ? SfReadMono(d, out, frames)
                     : (int)sf_readf_short(d->sf, out, frames);
  d->position += done;
  return done;
}

int OsSndDecoderSeek(OsSndDecoder* d, int64_t frame) {
  if (frame < 0 || frame > d->frames)
    return 0;
  if (d->sf && sf_seek(d->sf, frame, SEEK_SET) != frame)
    return 0;
  d->position = frame;
  return 1;
}
