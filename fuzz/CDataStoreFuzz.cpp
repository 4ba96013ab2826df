// Reads a borrowed message with a read sequence chosen by the input's first bytes.
#include "Base/CDataStore.h"

#include <cstddef>
#include <cstdint>

// The first two bytes seed a generator that picks 64 operations on one store, so each starts where
// the earlier ones left it and an input always replays the same sequence.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  uint32_t   ops = data[0] | (uint32_t)data[1] << 8;
  CDataStore s;
  s.SetBorrowed(data + 2, (uint32_t)(size - 2));
  // The seed fits 16 bits, so the first pick is always case 0; later ones use the mixed upper
  // bits.
  for (int i = 0; i < 64; ++i, ops = ops * 1103515245u + 12345u) {
    switch ((ops >> 16) % 12) {
      case 0: { uint8_t v; s.Get(v); break; }
      case 1: { uint16_t v; s.Get(v); break; }
      case 2: { uint32_t v; s.Get(v); break; }
      case 3: { uint64_t v; s.Get(v); break; }
      case 4: { float v; s.Get(v); break; }
      case 5: { char t[16]; s.GetString(t, sizeof t); break; }
      case 6: { char16_t t[16]; s.GetString(t, 16); break; }
      case 7: { uint8_t b[32]; s.GetData(b, ops % 33); break; }
      case 8: { uint32_t a[8]; s.GetArray(a, ops % 9); break; }
      // 0x20000001 elements of 8 bytes wrap to 8 in 32-bit arithmetic; other counts fit the array.
      case 9: { uint64_t a[4]; s.GetArray(a, (ops & 1) ? 0x20000001 : ops % 5); break; }
      case 10: { void* p; s.GetDataInSitu(p, (ops & 2) ? 0xFFFFFFF0 : ops % 64);
                 if (p && (ops % 64)) { volatile uint8_t x = *(uint8_t*)p; (void)x; } break; }
      // Reaches up to 5 bytes past the message's end.
      case 11: s.Seek(ops % (size + 4)); break;
    }
  }
  return 0;
}
