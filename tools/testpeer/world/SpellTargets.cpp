/*
 * Converts the target part of a spell message between bytes and a TargetPart. Reader and writer
 * test the same flags in the same order, so a change to one needs the same change in the other. A
 * field whose flag is clear takes no bytes, and reading leaves it as the caller had it.
 */
#include "world/SpellTargets.h"

#include <cstring>

namespace testpeer {
namespace spell {

namespace {

float ReadFloat(Reader& in) {
  uint32_t bits = in.U32();
  float    f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void WriteFloat(Writer& out, float f) { out.U32(FloatBits(f)); }

}  // namespace

std::string TargetPart::Text() const {
  size_t n = 0;
  while (n < text.size() && text[n])
    ++n;
  return std::string(reinterpret_cast<const char*>(text.data()), n);
}

bool ReadTargetPart(Reader& in, TargetPart* part) {
  part->flags = in.U16();
  // The two bits share one GUID: flags 0x0802 take eight bytes, not sixteen.
  if (part->flags & (TF_UNIT | TF_GAMEOBJECT))
    part->unit = in.U64();
  if (part->flags & (TF_ITEM | TF_TRADE_ITEM))
    part->item = in.U64();
  if (part->flags & TF_SOURCE)
    for (float& f : part->source)
      f = ReadFloat(in);
  if (part->flags & TF_DEST)
    for (float& f : part->dest)
      f = ReadFloat(in);
  if (part->flags & TF_STRING)
    for (uint8_t& b : part->text)
      b = in.U8();
  // Bytes left over are no error here, as the message may go on after the part.
  return in.Ok();
}

Bytes WriteTargetPart(const TargetPart& part) {
  Writer out;
  out.U16(part.flags);
  if (part.flags & (TF_UNIT | TF_GAMEOBJECT))
    out.U64(part.unit);
  if (part.flags & (TF_ITEM | TF_TRADE_ITEM))
    out.U64(part.item);
  if (part.flags & TF_SOURCE)
    for (float f : part.source)
      WriteFloat(out, f);
  if (part.flags & TF_DEST)
    for (float f : part.dest)
      WriteFloat(out, f);
  if (part.flags & TF_STRING)
    for (uint8_t b : part.text)
      out.U8(b);
  return out.Get();
}

}  // namespace spell
}  // namespace testpeer
