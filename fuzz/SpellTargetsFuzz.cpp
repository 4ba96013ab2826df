// Reads random target parts: a read never runs past the bytes, fails exactly when the peer's own
// reader does, and a part that read whole writes back as the same bytes, a text's bytes after its
// end as zeros.
#include "Base/CDataStore.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "world/SpellTargets.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x1000)
    return 0;
  CDataStore in;
  in.SetBorrowed(data, (uint32_t)size);
  CSpellCastTargets targets;
  SpellReadTargets(&targets, &in);
  if (targets.m_targetString[SPELL_TARGET_STRING_BYTES] != 0)
    __builtin_trap();

  testpeer::Bytes             bytes(data, data + size);
  testpeer::Reader            peer(bytes);
  testpeer::spell::TargetPart part;
  bool                        peerOk = testpeer::spell::ReadTargetPart(peer, &part);
  if (peerOk != in.IsValid())
    __builtin_trap();
  if (!peerOk || in.Tell() != size - peer.Left())
    return 0;
  // The writer sends a text up to its end and zeros after it; the rest comes back as it was read.
  testpeer::Bytes expected(data, data + in.Tell());
  if (part.flags & TARGET_FLAG_STRING) {
    uint8_t* text = expected.data() + expected.size() - SPELL_TARGET_STRING_BYTES;
    uint8_t* end  = static_cast<uint8_t*>(std::memchr(text, 0, SPELL_TARGET_STRING_BYTES));
    if (end)
      std::memset(end, 0, text + SPELL_TARGET_STRING_BYTES - end);
  }
  CDataStore out;
  SpellWriteTargets(&targets, &out);
  const void* written;
  uint32_t    length, alloc;
  out.GetBufferParams(&written, &length, &alloc);
  if (length != expected.size() || std::memcmp(written, expected.data(), length))
    __builtin_trap();
  return 0;
}
