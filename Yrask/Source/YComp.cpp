// YComp: method-mask decoding, zlib inflate and the shared scratch buffer.
#include "YComp.h"
#include "YCompInt.h"

#include "YErr.h"
#include "YLock.h"
#include "YMem.h"
#include "YThread.h"

#include <zlib.h>

#include <climits>
#include <cstring>

namespace {

// Undoes a stack of compression methods named by a mask byte at the front of the data.
// YCompDecompress walks the method table backwards, and each stage's output becomes the next
// stage's input, alternating between the caller's buffer and a scratch buffer. One shared scratch
// block serves one owner at a time; a caller that finds it taken gets a private block. zlib
// streams are inflated with working memory from an arena on the stack. YCompDecompressRoom is a
// shortcut for data packed with zlib alone.
typedef int (*DECODER)(void* dest, size_t* destSize, const void* source, size_t sourceSize,
                       const char* context);

int AdpcmMono(void* d, size_t* ds, const void* s, size_t ss, const char* c) {
  return YCompAdpcmDecode(d, ds, s, ss, 1, c);
}

int AdpcmStereo(void* d, size_t* ds, const void* s, size_t ss, const char* c) {
  return YCompAdpcmDecode(d, ds, s, ss, 2, c);
}

struct METHOD {
  uint32_t bit;
  DECODER  decode;
};

// Table order; decoding runs it backwards.
constexpr METHOD s_methods[] = {
  {YCOMP_ADPCM_MONO, AdpcmMono},   {YCOMP_ADPCM_STEREO, AdpcmStereo},
  {YCOMP_HUFFMAN, YCompHuffmanDecode}, {YCOMP_ZLIB, YCompZlibDecode},
  {YCOMP_IMPLODE, YCompExplode},
};
constexpr int s_methodCount = int(sizeof(s_methods) / sizeof(s_methods[0]));

// ---- shared scratch buffer ---------------------------------------------------------------------
YCritSect s_scratchLock;
uint8_t*  s_scratch;
size_t    s_scratchSize;
// Claimed and cleared under s_scratchLock, but the owner uses the buffer outside the lock, so a
// nonzero id is what keeps other threads off it.
uint32_t  s_scratchOwner;       // thread id, 0 when free

// The shared buffer when it is free (grown to the capacity), else a private one.
uint8_t* TakeScratch(size_t capacity, bool* shared) {
  s_scratchLock.Enter();
  *shared = s_scratchOwner == 0;
  if (*shared) {
    s_scratchOwner = YThreadGetCurrentId();
    if (s_scratchSize < capacity) {
      if (s_scratch)
        YMEMFREE(s_scratch);
      s_scratch     = static_cast<uint8_t*>(YMemAlloc(capacity, __FILE__, __LINE__, YMEM_NOTLEAK));
      s_scratchSize = capacity;
    }
  }
  uint8_t* buffer = *shared ? s_scratch : nullptr;
  s_scratchLock.Leave();
  return buffer ? buffer : static_cast<uint8_t*>(YMEMALLOC(capacity));
}

void ReleaseScratch(uint8_t* buffer, bool shared) {
  if (!buffer)
    return;
  if (!shared) {
    YMEMFREE(buffer);
    return;
  }
  s_scratchLock.Enter();
  s_scratchOwner = 0;
  s_scratchLock.Leave();
}

bool Overlaps(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize) {
  uintptr_t x = uintptr_t(a), y = uintptr_t(b);
  return x < y + bSize && y < x + aSize;
}

// ---- zlib allocations from a stack arena -------------------------------------------------------
struct ARENA {
  uint8_t* base;
  size_t   used;
};

// Requests are rounded to 16 bytes, the alignment every allocation of the library keeps.
voidpf ArenaAlloc(voidpf opaque, uInt items, uInt size) {
  ARENA* arena = static_cast<ARENA*>(opaque);
  size_t bytes = (size_t(items) * size + 15) & ~size_t(15);
  // The used count never passes the arena size, so the subtraction cannot wrap. A request that
  // does not fit comes from the heap.
  if (bytes <= YCOMP_INFLATE_ARENA - arena->used) {
    void* p = arena->base + arena->used;
    arena->used += bytes;
    return p;
  }
  return YMEMALLOC(bytes);
}

void ArenaFree(voidpf opaque, voidpf ptr) {
  ARENA* arena = static_cast<ARENA*>(opaque);
  // The address tells the two sources apart. Arena blocks are not given back one by one; they
  // vanish with the stack frame of YCompInflate.
  if (Overlaps(static_cast<uint8_t*>(ptr), 1, arena->base, YCOMP_INFLATE_ARENA))
    return;
  YMEMFREE(ptr);
}

}  // namespace

int YCompInflate(void* dest, size_t* destSize, const void* source, size_t sourceSize) {
  // zlib counts its input in a uInt, so the cast below would silently cut a longer source.
  if (sourceSize > UINT_MAX)
    return Z_BUF_ERROR;
  alignas(16) uint8_t space[YCOMP_INFLATE_ARENA];
  ARENA    arena = {space, 0};
  z_stream z;
  memset(&z, 0, sizeof(z));
  z.zalloc    = ArenaAlloc;
  z.zfree     = ArenaFree;
  z.opaque    = &arena;
  z.next_in   = static_cast<Bytef*>(const_cast<void*>(source));
  z.avail_in  = uInt(sourceSize);
  z.next_out  = static_cast<Bytef*>(dest);
  z.avail_out = uInt(*destSize < UINT_MAX ? *destSize : UINT_MAX);
  int r = inflateInit(&z);
  if (r != Z_OK)
    return r;
  r = inflate(&z, Z_FINISH);
  if (r == Z_STREAM_END) {
    *destSize = z.total_out;
    return inflateEnd(&z);
  }
  inflateEnd(&z);
  // Z_OK here means the stream did not reach its end, so it must not pass for success.
  return r == Z_OK ? Z_BUF_ERROR : r;
}

int YCompZlibDecode(void* dest, size_t* destSize, const void* source, size_t sourceSize,
                    const char*) {
  size_t capacity = *destSize;
  if (YCompInflate(dest, &capacity, source, sourceSize) != Z_OK) {
    YErrSetLastError(YERR_FILE);
    return 0;
  }
  *destSize = capacity;
  return 1;
}

int YCompDecompress(void* dest, size_t* destSize, const void* source, size_t sourceSize,
                    const char* context) {
  YPARAMCHECK(dest, "dest");
  YPARAMCHECK(destSize, "destsize");
  YPARAMCHECK(*destSize >= sourceSize, "destbuffersize >= sourcesize");
  YPARAMCHECK(source, "source");
  YPARAMCHECK(sourceSize >= 1, "sourcesize >= sizeof(BYTE)");
  size_t         capacity = *destSize;
  uint8_t*       out      = static_cast<uint8_t*>(dest);
  const uint8_t* src      = static_cast<const uint8_t*>(source);
  // Equal sizes mark data stored without compression: there is no mask byte, and *destSize is
  // already right.
  if (sourceSize == capacity) {
    if (out != src)
      memmove(out, src, sourceSize);
    return 1;
  }
  uint32_t mask = src[0];
  if (mask & ~YCOMP_METHODS) {
    YErrSetLastError(YERR_FILE);
    return 0;
  }
  const uint8_t* in     = src + 1;
  size_t         inSize = sourceSize - 1;
  int            left   = __builtin_popcount(mask);
  uint8_t*       scratch = nullptr;
  bool           shared  = false;
  if (left >= 2 || (left == 1 && Overlaps(out, capacity, in, inSize)))
    scratch = TakeScratch(capacity, &shared);
  for (int m = s_methodCount - 1; m >= 0; --m) {
    if (!(mask & s_methods[m].bit))
      continue;
    // An odd number of remaining stages selects out, so the last stage ends there: three methods
    // use out, scratch, out.
    uint8_t* target = (left & 1) ? out : scratch;
    // If the planned target overlaps the input, the other buffer is used, which flips the rest of
    // the alternation. Three methods decoded in place use scratch, out, scratch, and the memmove
    // below brings the result to out.
    if (!target || Overlaps(target, capacity, in, inSize)) {
      uint8_t* other = target == out ? scratch : out;
      target         = other && !Overlaps(other, capacity, in, inSize) ? other : out;
    }
    size_t produced = capacity;
    if (!s_methods[m].decode(target, &produced, in, inSize, context)) {
      ReleaseScratch(scratch, shared);
      return 0;
    }
    in     = target;
    inSize = produced;
    --left;
  }
  // An empty mask also ends here: no stage ran, and the bytes after the mask are copied as they
  // are.
  if (in != out)
    memmove(out, in, inSize);
  *destSize = inSize;
  ReleaseScratch(scratch, shared);
  return 1;
}

int YCompDecompressRoom(void* dest, size_t* destSize, size_t room, const void* source, size_t sourceSize,
                        const char* context) {
  const uint8_t* src = static_cast<const uint8_t*>(source);
  if (dest && destSize && source && room > *destSize && sourceSize >= 2 && sourceSize < *destSize &&
      src[0] == YCOMP_ZLIB && !Overlaps(static_cast<uint8_t*>(dest), room, src + 1, sourceSize - 1)) {
    size_t produced = room;
    // Inflating may write up to room bytes, but a result above *destSize is still an error: with
    // *destSize 100 and room 400, 101 bytes fail.
    if (YCompInflate(dest, &produced, src + 1, sourceSize - 1) != Z_OK || produced > *destSize) {
      YErrSetLastError(YERR_FILE);
      return 0;
    }
    *destSize = produced;
    return 1;
  }
  return YCompDecompress(dest, destSize, source, sourceSize, context);
}

// Drops the claim without looking at the owner, so no decompression may be running. A later
// TakeScratch starts again from an empty buffer.
void YCompDestroy() {
  s_scratchLock.Enter();
  if (s_scratch)
    YMEMFREE(s_scratch);
  s_scratch      = nullptr;
  s_scratchSize  = 0;
  s_scratchOwner = 0;
  s_scratchLock.Leave();
}
