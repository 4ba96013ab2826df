/*
 * Turns MoveStatus and SplineMove values into message bodies and reads movement records back,
 * field by field in wire order. PutShort and GetShort hold the two halves of one 48-byte layout
 * that the encoders, decoders and mover messages build on, so a change to one must be mirrored in
 * the other. Decoders take the caller's offset and move it only on success, which lets records be
 * read one after another from the same buffer.
 */
#include "world/MovementCodec.h"

#include <cmath>
#include <cstring>

namespace testpeer {

namespace {

float Float(Reader& r) {
  uint32_t u = r.U32();
  float    f;
  // Copies the bit pattern; a plain conversion would turn 0x3F800000 into about 1.07e9 instead of
  // 1.0.
  std::memcpy(&f, &u, 4);
  return f;
}

// Writes 8 bytes of transport, 16 of local, 12 of position and 12 for facing, pitch and flags: 48
// in all.
void PutShort(Writer& w, const MoveStatus& s) {
  w.U64(s.transport);
  for (float f : s.local)
    w.U32(FloatBits(f));
  for (float f : s.pos)
    w.U32(FloatBits(f));
  w.U32(FloatBits(s.facing)).U32(FloatBits(s.pitch)).U32(s.flags);
}

void GetShort(Reader& r, MoveStatus* s) {
  s->transport = r.U64();
  for (float& f : s->local)
    f = Float(r);
  for (float& f : s->pos)
    f = Float(r);
  s->facing = Float(r);
  s->pitch  = Float(r);
  s->flags  = r.U32();
}

}  // namespace

Bytes EncodeShortStatus(const MoveStatus& s) {
  Writer w;
  PutShort(w, s);
  return w.Get();
}

Bytes EncodeMoveStatus(const MoveStatus& s) {
  Writer w;
  PutShort(w, s);
  w.U32(s.fallTime);
  for (float f : s.speeds)
    w.U32(FloatBits(f));
  // Without the flag the record ends at 48 + 4 + 16 = 68 bytes, and any points in the status are
  // dropped.
  if (!(s.flags & MOVE_SPLINE_FLAG))
    return w.Get();
  w.U32(s.splineFlags);
  if (s.splineFlags & 0x10000)
    w.U32(FloatBits(s.facingPoint[0])).U32(FloatBits(s.facingPoint[1])).U32(FloatBits(s.facingPoint[2]));
  if (s.splineFlags & 0x20000)
    w.U64(s.facingTarget);
  if (s.splineFlags & 0x40000)
    w.U32(FloatBits(s.facingAngle));
  w.U32(s.elapsed).U32(s.duration).U32((uint32_t)s.points.size());
  for (const auto& p : s.points)
    w.U32(FloatBits(p[0])).U32(FloatBits(p[1])).U32(FloatBits(p[2]));
  return w.Get();
}

bool DecodeShortStatus(const Bytes& bytes, size_t* at, MoveStatus* out) {
  Reader r(bytes, *at);
  GetShort(r, out);
  // A failed read leaves the offset where it was, though `out` may already be partly overwritten.
  if (!r.Ok())
    return false;
  *at = bytes.size() - r.Left();
  return true;
}

bool DecodeMoveStatus(const Bytes& bytes, size_t* at, MoveStatus* out) {
  Reader r(bytes, *at);
  GetShort(r, out);
  out->fallTime = r.U32();
  for (float& f : out->speeds)
    f = Float(r);
  // Without the flag the spline fields and points of `out` keep their earlier values, so a reused
  // status can hold stale ones.
  if (r.Ok() && (out->flags & MOVE_SPLINE_FLAG)) {
    out->splineFlags = r.U32();
    if (out->splineFlags & 0x10000)
      for (float& f : out->facingPoint)
        f = Float(r);
    if (out->splineFlags & 0x20000)
      out->facingTarget = r.U64();
    if (out->splineFlags & 0x40000)
      out->facingAngle = Float(r);
    out->elapsed    = r.U32();
    out->duration   = r.U32();
    uint64_t count  = r.U32();
    // Checked before the resize so that a false count cannot force a huge allocation. The product
    // needs 64 bits: 0x15555556 * 12 would wrap to 8 in 32 bits and pass.
    if (count * 12 > r.Left())
      return false;
    out->points.resize(count);
    // A braced list is evaluated left to right, which keeps the reads in x, y, z order.
    for (auto& p : out->points)
      p = {Float(r), Float(r), Float(r)};
  }
  if (!r.Ok())
    return false;
  *at = bytes.size() - r.Left();
  return true;
}

Bytes MoveMessageBody(uint64_t mover, const MoveStatus& s) {
  Writer w;
  w.U64(mover);
  PutShort(w, s);
  return w.Get();
}

Bytes SpeedMessageBody(uint64_t mover, const MoveStatus& s, float value) {
  Writer w;
  w.U64(mover);
  PutShort(w, s);
  w.U32(FloatBits(value));
  return w.Get();
}

Bytes SplineMessageBody(uint64_t mover, const SplineMove& m) {
  Writer w;
  w.U64(mover).U32(FloatBits(m.start[0])).U32(FloatBits(m.start[1])).U32(FloatBits(m.start[2])).U32(m.id).U8(m.kind);
  if (m.kind == 3)
    w.U64(m.target);
  if (m.kind == 4)
    w.U32(FloatBits(m.angle));
  w.U32(m.flags).U32(m.duration).U32((uint32_t)m.points.size());
  if (m.points.empty())
    return w.Get();
  if (m.flags & 0x200) {
    for (const auto& p : m.points)
      w.U32(FloatBits(p[0])).U32(FloatBits(p[1])).U32(FloatBits(p[2]));
    return w.Get();
  }
  const auto& last = m.points.back();
  w.U32(FloatBits(last[0])).U32(FloatBits(last[1])).U32(FloatBits(last[2]));
  // Each offset takes 12 bits for x and y and 8 for z, in two's complement. With last x 10 and
  // point x 7.5 the field is 20; -1 becomes 0xFFF. Signed values fit from -256 to 255.875 in x and
  // y, and from -16 to 15.875 in z; beyond that the high bits are lost.
  for (size_t i = 0; i + 1 < m.points.size(); ++i) {   // last - point, in eighths
    int32_t x = (int32_t)std::lround((last[0] - m.points[i][0]) * 8.0f);
    int32_t y = (int32_t)std::lround((last[1] - m.points[i][1]) * 8.0f);
    int32_t z = (int32_t)std::lround((last[2] - m.points[i][2]) * 8.0f);
    w.U32(((uint32_t)x & 0xFFF) | (((uint32_t)y & 0xFFF) << 12) | (((uint32_t)z & 0xFF) << 24));
  }
  return w.Get();
}

std::string CheckClientMoveMessage(const Bytes& body, MoveStatus* out) {
  if (body.size() != 48)
    return "body of " + std::to_string(body.size()) + " bytes, not 48";
  MoveStatus s;
  size_t     at = 0;
  if (!DecodeShortStatus(body, &at, &s))
    return "short read";
  // The refused bits are 0x0500F400, which include the spline flag, so a client message can't
  // announce a spline block.
  if (s.flags & ~MOVE_WIRE_MASK)
    return "flags outside the wire mask";
  for (float f : s.local)
    if (!std::isfinite(f))
      return "local position or facing not finite";
  for (float f : {s.pos[0], s.pos[1], s.pos[2], s.facing, s.pitch})
    if (!std::isfinite(f))
      return "position, facing or pitch not finite";
  // The caller's status is written only after every check has passed.
  if (out)
    *out = s;
  return "";
}

}  // namespace testpeer
