// The target part of the spell messages (cast 289 and 171 from the client, start 292 and go 293
// from the server) as the server reads and writes it: flags (16 bits), then what they select in
// this order: one GUID for a unit or game object (0x0802), one for an item or trade slot
// (0x1010), the source point (0x20) and the destination point (0x40) as three floats each, and
// 128 text bytes (0x2000).
#pragma once

#include "TestPeer.h"

#include <array>
#include <cstdint>
#include <string>

namespace testpeer {
namespace spell {

// From the client: cast without an item, cast from an item (bag, slot, item spell index, part), cancel
// a cast, cancel an aura, and the channelled spell stopped by a new cast (spell id each).
constexpr uint32_t CAST_SPELL = 289, USE_ITEM = 171, CANCEL_CAST = 290, CANCEL_AURA = 297, CANCEL_CHANNELLING = 302;
constexpr uint16_t TF_UNIT = 0x0002, TF_ITEM = 0x0010, TF_SOURCE = 0x0020, TF_DEST = 0x0040, TF_GAMEOBJECT = 0x0800,
                   TF_TRADE_ITEM = 0x1000, TF_STRING = 0x2000;
constexpr size_t   TEXT_BYTES = 128;

struct TargetPart {
  uint16_t                          flags = 0;
  uint64_t                          unit  = 0;   // unit or game object
  uint64_t                          item  = 0;   // item or trade slot
  std::array<float, 3>              source{};
  std::array<float, 3>              dest{};
  std::array<uint8_t, TEXT_BYTES>   text{};

  // The text up to its first NUL (all 128 bytes without one).
  std::string Text() const;
};

// Reads one part; false (part as far as read) when the bytes end inside it.
bool  ReadTargetPart (Reader& in, TargetPart* part);
Bytes WriteTargetPart(const TargetPart& part);

}  // namespace spell
}  // namespace testpeer
