#include "MDLFile/MDLBounds.h"

#include "MDLFile/MDLKeyframe.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/TSet.h"

#include "Base/MsgBuffer.h"

#include <initializer_list>

namespace {

void ReadVector(CMsgBuffer& in, NQuillan::C3Vector& v) {
  in.Get(v.x);
  in.Get(v.y);
  in.Get(v.z);
}

void PutVector(CMsgBuffer& out, const NQuillan::C3Vector& v) {
  out.Put(v.x);
  out.Put(v.y);
  out.Put(v.z);
}

void ReadTextVector(CMDLTextReader& reader, NQuillan::C3Vector& v) {
  float f[3] = {};
  MDLFileReadTextFloats(reader, f, 3);
  v = NQuillan::C3Vector(f[0], f[1], f[2]);
}

}  // namespace

void MDLReadBounds(CMsgBuffer& in, CMdlBounds* bounds) {
  in.Get(bounds->radius);
  ReadVector(in, bounds->extentMin);
  ReadVector(in, bounds->extentMax);
}

void MDLWriteBounds(CMsgBuffer& out, const CMdlBounds& bounds) {
  out.Put(bounds.radius);
  PutVector(out, bounds.extentMin);
  PutVector(out, bounds.extentMax);
}

int MDLFileReadTextBoundsItem(CMDLTextReader& reader, int32_t token, CMdlBounds* bounds) {
  switch (token) {
    case MDLTOK_MINIMUMEXTENT: ReadTextVector(reader, bounds->extentMin); return 1;
    case MDLTOK_MAXIMUMEXTENT: ReadTextVector(reader, bounds->extentMax); return 1;
    case MDLTOK_BOUNDSRADIUS:  bounds->radius = reader.ReadFloat();       return 1;
  }
  return 0;
}

void MDLFileReadTextBoundsBlock(CMDLTextReader& reader, CMdlBounds* bounds) {
  TSet set;
  for (int32_t token : {MDLTOK_MINIMUMEXTENT, MDLTOK_MAXIMUMEXTENT, MDLTOK_BOUNDSRADIUS})
    set.Register(token, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (!MDLFileReadTextBoundsItem(reader, token, bounds)) {
      reader.ErrorUnexpected(text);
      continue;
    }
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
}
