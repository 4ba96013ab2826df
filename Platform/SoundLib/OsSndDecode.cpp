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

}  // namespace

struct OsSndDecoder {
  FileRef   file;
  SNDFILE*  sf;
  SF_INFO   info;
  int       mono;        // downmix a stereo source
  int64_t   frames;      // the "fact" count for ADPCM (the last block is padded), else libsndfile's
  int64_t   position;    // next frame to decode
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
// An ADPCM file's "fact" chunk gives its true length (-1 when absent).
int CheckWave(FileRef* f, const char* name, int64_t* factFrames) {
  int64_t pos = 12;
  int sawFormat = 0, adpcm = 0;
  int64_t fact = -1;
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
      sawFormat = 1;
      adpcm = tag != kWavePcm;
    } else if (memcmp(chunk, "fact", 4) == 0) {
      unsigned char count[4];
      if (bytes >= 4 && body + 4 <= f->size && FileRead(f, count, 4) == 4)
        fact = U32(count);
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!sawFormat || body + bytes > f->size)
        return FMOD_ERR_FILE_BAD;
      *factFrames = adpcm ? fact : -1;
      return FMOD_ERR_NONE;
    }
    pos = body + bytes + (bytes & 1);
  }
  return FMOD_ERR_FILE_BAD;
}

int Probe(FileRef* f, const char* name, int64_t* factFrames) {
  *factFrames = -1;
  unsigned char h[12];
  int n = FileSeek(f, 0, 0) == 0 ? FileRead(f, h, sizeof(h)) : 0;
  if (n == 12 && memcmp(h, "RIFF", 4) == 0 && memcmp(h + 8, "WAVE", 4) == 0)
    return CheckWave(f, name, factFrames);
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

int ReadMono(OsSndDecoder* d, int16_t* out, int frames) {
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
  int64_t factFrames = -1;
  int err = Probe(&file, name, &factFrames);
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
  static SF_VIRTUAL_IO s_io = {VioLength, VioSeek, VioRead, VioWrite, VioTell};
  d->sf = sf_open_virtual(&s_io, SFM_READ, &d->info, &d->file);
  if (!d->sf || d->info.channels < 1 || d->info.channels > 2 || d->info.samplerate <= 0) {
    OsSndLog("OsSndLib: '%s' cannot be decoded: %s", name, sf_strerror(d->sf));
    OsSndDecoderClose(d);
    return FMOD_ERR_FILE_BAD;
  }
  d->mono = mono && d->info.channels == 2;
  d->frames = factFrames >= 0 && factFrames < d->info.frames ? factFrames : d->info.frames;
  *decoder = d;
  return FMOD_ERR_NONE;
}

void OsSndDecoderClose(OsSndDecoder* d) {
  if (!d)
    return;
  if (d->sf)
    sf_close(d->sf);
  OsSndFiles().close(d->file.handle);
  d->~OsSndDecoder();
  OsSndFree(d);
}

void OsSndDecoderGetInfo(const OsSndDecoder* d, OsSndDecoderInfo* info) {
  info->rate = d->info.samplerate;
  info->channels = d->mono ? 1 : d->info.channels;
  info->frames = d->frames;
}

int OsSndDecoderRead(OsSndDecoder* d, int16_t* out, int frames) {
  if (frames > d->frames - d->position)
    frames = (int)(d->frames - d->position);
  if (frames <= 0)
    return 0;
  int done = d->mono ? ReadMono(d, out, frames) : (int)sf_readf_short(d->sf, out, frames);
  d->position += done;
  return done;
}

int OsSndDecoderSeek(OsSndDecoder* d, int64_t frame) {
  if (frame < 0 || frame > d->frames || sf_seek(d->sf, frame, SEEK_SET) != frame)
    return 0;
  d->position = frame;
  return 1;
}
