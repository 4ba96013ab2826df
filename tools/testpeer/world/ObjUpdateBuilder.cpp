/*
 * Collects update blocks in one writer and puts their count in front when the body is asked for.
 * The block methods append to m_writer, raise m_blocks and return the builder, so calls chain and
 * their order is the order on the wire. Body leaves this state alone, so more blocks can follow
 * it, and Compressed packs what Body returns. The static methods write single payloads or whole
 * bodies without touching that state.
 */
#include "world/ObjUpdateBuilder.h"

#include <cstring>
#include <zlib.h>

namespace testpeer {

namespace {

// Indexed by type id. Each mask has bit 0 and the bit of its own id, and some include another
// entry: 0x19 for id 4 is 0x09 of id 3 plus 0x10.
const uint32_t s_typeMasks[8] = {0x01, 0x03, 0x07, 0x09, 0x19, 0x21, 0x41, 0x81};

}  // namespace

// Writes the mask word count M, M mask words, then the values of the set bits. Fields 0, 2 and 33
// give M = 2, masks 0x5 and 0x2, and three values.
Bytes ObjUpdateBuilder::ValuesData(const Fields& fields, int32_t maskWords) {
  uint32_t words = 0;
  // The map is sorted, so its last key is the highest field and decides how many words are needed.
  if (!fields.empty())
    words = fields.rbegin()->first / 32 + 1;
  uint32_t m = maskWords >= 0 ? (uint32_t)maskWords : words;
  // Sized for the larger of the two counts, since the loop below marks every field even when the
  // override asks for fewer words.
  std::vector<uint32_t> mask(m > words ? m : words, 0);
  for (const auto& [field, value] : fields)
    mask[field / 32] |= 1u << (field % 32);
  Writer w;
  w.U8((uint8_t)m);
  for (uint32_t i = 0; i < m; ++i)
    w.U32(i < mask.size() ? mask[i] : 0);
  // Ascending map order matches the order of the mask bits. Fields past the written words are left
  // out, so values and bits still pair up.
  for (const auto& [field, value] : fields)
    if (field / 32 < m)
      w.U32(value);
  return w.Get();
}

Bytes ObjUpdateBuilder::MoveData(const MoveRecord& move) {
  Writer w;
  w.U64(move.transport);
  for (float f : move.local)
    w.U32(FloatBits(f));
  for (float f : move.pos)
    w.U32(FloatBits(f));
  w.U32(FloatBits(move.facing)).U32(FloatBits(move.pitch)).U32(move.flags).U32(move.fallTime);
  for (float f : move.speeds)
    w.U32(FloatBits(f));
  if (move.flags & 0x4000000) {
    w.U32(move.splineFlags);
    if (move.splineFlags & 0x10000)
      w.U32(0).U32(0).U32(0);
    if (move.splineFlags & 0x20000)
      w.U64(0);
    if (move.splineFlags & 0x40000)
      w.U32(0);
    // Elapsed 0 and duration 1000 are fixed. The count goes out even when the points are withheld,
    // which makes a body that claims more than it holds.
    w.U32(0).U32(1000).U32(move.splinePoints);
    if (move.splinePointsPresent)
      for (uint32_t i = 0; i < move.splinePoints; ++i)
        w.U32(FloatBits((float)i)).U32(0).U32(0);
  }
  return w.Get();
}

// The standard fields are set after the copy, so they replace entries of `more` at 0, 1, 2 and 4.
// GUID 0x500000007 gives field 0 = 7 and field 1 = 5; a type id of 8 or more gives mask 0.
Fields ObjUpdateBuilder::CreateFields(uint64_t guid, uint8_t typeId, const Fields& more) {
  Fields fields = more;
  fields[0]     = (uint32_t)guid;
  fields[1]     = (uint32_t)(guid >> 32);
  fields[2]     = typeId < 8 ? s_typeMasks[typeId] : 0;
  fields[4]     = FloatBits(1.0f);
  return fields;
}

ObjUpdateBuilder& ObjUpdateBuilder::Values(uint64_t guid, const Fields& fields, const BlockOverride& o) {
  m_writer.U8(o.typeByte >= 0 ? (uint8_t)o.typeByte : 0).U64(guid);
  // A truncated block still counts in m_blocks, so the body announces a block that stops after its
  // GUID.
  if (!o.truncate)
    m_writer.Raw(ValuesData(fields, o.maskWords));
  ++m_blocks;
  return *this;
}

ObjUpdateBuilder& ObjUpdateBuilder::Movement(uint64_t guid, const MoveRecord& move, const BlockOverride& o) {
  m_writer.U8(o.typeByte >= 0 ? (uint8_t)o.typeByte : 1).U64(guid);
  if (!o.truncate)
    m_writer.Raw(MoveData(move));
  ++m_blocks;
  return *this;
}

ObjUpdateBuilder& ObjUpdateBuilder::Create(uint64_t guid, uint8_t typeId, const Fields& fields, uint32_t createFlags,
                                           const MoveRecord& move, const BlockOverride& o) {
  m_writer.U8(o.typeByte >= 0 ? (uint8_t)o.typeByte : 2).U64(guid);
  if (!o.truncate) {
    m_writer.U8(o.typeId >= 0 ? (uint8_t)o.typeId : typeId);
    m_writer.Raw(MoveData(move)).U32(createFlags).U32(0).U32(0).U64(guid);
    // The fields go out as given; the standard ones are present only if the caller got them from
    // CreateFields.
    m_writer.Raw(ValuesData(fields, o.maskWords));
  }
  ++m_blocks;
  return *this;
}

ObjUpdateBuilder& ObjUpdateBuilder::OutOfRange(const std::vector<uint64_t>& guids, const BlockOverride& o) {
  m_writer.U8(o.typeByte >= 0 ? (uint8_t)o.typeByte : 3);
  // The override changes just the written number; the whole GUID list follows either way.
  m_writer.U32(o.count >= 0 ? (uint32_t)o.count : (uint32_t)guids.size());
  for (uint64_t g : guids)
    m_writer.U64(g);
  ++m_blocks;
  return *this;
}

ObjUpdateBuilder& ObjUpdateBuilder::Near(const std::vector<uint64_t>& guids, const BlockOverride& o) {
  m_writer.U8(o.typeByte >= 0 ? (uint8_t)o.typeByte : 4);
  m_writer.U32(o.count >= 0 ? (uint32_t)o.count : (uint32_t)guids.size());
  for (uint64_t g : guids)
    m_writer.U64(g);
  ++m_blocks;
  return *this;
}

ObjUpdateBuilder& ObjUpdateBuilder::RawBlock(const Bytes& bytes) {
  m_writer.Raw(bytes);
  ++m_blocks;
  return *this;
}

ObjUpdateBuilder& ObjUpdateBuilder::SetCount(uint32_t count) {
  m_count = count;
  return *this;
}

Bytes ObjUpdateBuilder::Body() const {
  Writer w;
  // m_count is 64 bits wide so that -1 can mean unset while 0xFFFFFFFF remains a usable count.
  w.U32(m_count >= 0 ? (uint32_t)m_count : m_blocks).Raw(m_writer.Get());
  return w.Get();
}

Bytes ObjUpdateBuilder::Compressed(int64_t sizeOverride) const {
  Bytes  body  = Body();
  uLongf bound = compressBound(body.size());
  Bytes  packed(bound);
  // `bound` goes in as the buffer's capacity and comes out as the packed length, so the resize has
  // to follow the call.
  compress2(packed.data(), &bound, body.data(), body.size(), Z_BEST_COMPRESSION);
  packed.resize(bound);
  Writer w;
  w.U32(sizeOverride >= 0 ? (uint32_t)sizeOverride : (uint32_t)body.size()).Raw(packed);
  return w.Get();
}

Bytes ObjUpdateBuilder::Destroy(uint64_t guid) {
  Writer w;
  w.U64(guid);
  return w.Get();
}

Bytes ObjUpdateBuilder::ZoneIdMap(const std::vector<ZoneRun>& runs) {
  Writer w;
  // No run count is written; at 5 bytes a run, the body's length tells how many there are.
  for (const ZoneRun& r : runs)
    w.U8(r.zone).U32(r.count);
  return w.Get();
}

Bytes ObjUpdateBuilder::CurrentNpc(uint64_t guid) {
  Writer w;
  w.U64(guid);
  return w.Get();
}

Bytes ObjUpdateBuilder::TradeStatus(uint32_t status, uint64_t requester, uint32_t value1, uint8_t flag,
                                    uint32_t value2) {
  Writer w;
  w.U32(status);
  // Statuses other than 1 and 12 end after the four status bytes, whatever the other arguments
  // hold.
  if (status == 1)
    w.U64(requester);
  if (status == 12)
    w.U32(value1).U8(flag).U32(value2);
  return w.Get();
}

Bytes ObjUpdateBuilder::TradeStatusExtended(uint8_t side, uint32_t state, uint32_t money, int32_t pendingValue,
                                            int32_t pendingSlot, const std::vector<TradeItem>& items) {
  Writer w;
  w.U8(side).U32(state).U32(money).U32((uint32_t)pendingValue).U32((uint32_t)pendingSlot);
  // Items carry their own slot and follow without a count, 25 bytes each.
  for (const TradeItem& i : items)
    w.U8(i.slot).U32(i.entry).U32(i.display).U32(i.stack).U32(i.value).U64(i.guid);
  return w.Get();
}

}  // namespace testpeer
