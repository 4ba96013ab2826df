// The object-update writer of the test peer: bodies of messages 169 (update), 487 (compressed
// update) and 170 (destroy), byte for byte, with raw overrides of every count, type byte, length
// and inflated size so that tests can send what a broken or hostile server would.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <map>
#include <vector>

namespace testpeer {

constexpr uint32_t UPDATE_OBJECT            = 169;
constexpr uint32_t DESTROY_OBJECT           = 170;
constexpr uint32_t COMPRESSED_UPDATE_OBJECT = 487;

// Field index -> value.
using Fields = std::map<uint32_t, uint32_t>;

// A unit's movement record: 68 bytes, and a spline block when flags has 0x4000000.
struct MoveRecord {
  uint64_t  transport = 0;
  float     local[4]  = {0, 0, 0, 0};       // x, y, z, facing
  float     pos[3]    = {0, 0, 0};
  float     facing    = 0;
  float     pitch     = 0;
  uint32_t  flags     = 0;
  uint32_t  fallTime  = 0;
  float     speeds[4] = {2.5f, 7.0f, 4.7f, 3.14f};
  uint32_t  splineFlags = 0;
  uint32_t  splinePoints = 0;               // written as the count; points follow when real
  bool      splinePointsPresent = true;
};

// Overrides of one block; -1 keeps what the builder computes.
struct BlockOverride {
  int32_t   typeByte  = -1;                 // the block type
  int64_t   count     = -1;                 // a list's count
  int32_t   maskWords = -1;                 // M of the values data
  int32_t   typeId    = -1;                 // create: the type id byte
  bool      truncate  = false;              // cut the block after its GUID
};

class ObjUpdateBuilder {
public:
  ObjUpdateBuilder& Values(uint64_t guid, const Fields& fields, const BlockOverride& o = {});
  ObjUpdateBuilder& Movement(uint64_t guid, const MoveRecord& move = {}, const BlockOverride& o = {});
  ObjUpdateBuilder& Create(uint64_t guid, uint8_t typeId, const Fields& fields, uint32_t createFlags = 0,
                           const MoveRecord& move = {}, const BlockOverride& o = {});
  ObjUpdateBuilder& OutOfRange(const std::vector<uint64_t>& guids, const BlockOverride& o = {});
  ObjUpdateBuilder& Near(const std::vector<uint64_t>& guids, const BlockOverride& o = {});
  // Bytes appended as they stand, counted as one block.
  ObjUpdateBuilder& RawBlock(const Bytes& bytes);
  // The block count N (default: the blocks added).
  ObjUpdateBuilder& SetCount(uint32_t count);

  Bytes             Body() const;
  // 4-byte size S (default: the body's length), then the zlib stream of the body.
  Bytes             Compressed(int64_t sizeOverride = -1) const;
  uint32_t          Blocks() const { return m_blocks; }

  static Bytes      Destroy(uint64_t guid);

  // Bodies of the messages beside the object updates.
  struct ZoneRun {
    uint8_t         zone;
    uint32_t        count;
  };
  struct TradeItem {
    uint8_t         slot;
    uint32_t        entry, display, stack, value;
    uint64_t        guid;
  };
  // 11: runs of (zone id, cell count).
  static Bytes      ZoneIdMap(const std::vector<ZoneRun>& runs);
  // 375 and 381: the unit's GUID.
  static Bytes      CurrentNpc(uint64_t guid);
  // 275: the status, then the requester (status 1) or the three values (status 12).
  static Bytes      TradeStatus(uint32_t status, uint64_t requester = 0, uint32_t value1 = 0, uint8_t flag = 0,
                                uint32_t value2 = 0);
  // 276: one side's offer.
  static Bytes      TradeStatusExtended(uint8_t side, uint32_t state, uint32_t money, int32_t pendingValue,
                                        int32_t pendingSlot, const std::vector<TradeItem>& items);
  static Bytes      ValuesData(const Fields& fields, int32_t maskWords = -1);
  static Bytes      MoveData(const MoveRecord& move);
  // A standard create block's fields: GUID (0-1), type mask (2), scale 1.0 (4).
  static Fields     CreateFields(uint64_t guid, uint8_t typeId, const Fields& more = {});

private:
  Writer            m_writer;
  uint32_t          m_blocks = 0;
  int64_t           m_count  = -1;
};

}  // namespace testpeer
