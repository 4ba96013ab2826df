/*
 * Moves extents between memory and their two file forms. The binary pair uses one order, radius
 * before the two corners, so both functions must change together. In text, the block reader
 * handles the braces, the repeat check and the commas, and hands each token to the item reader,
 * which takes only the value.
 */
#include "MDLFile/MDLBounds.h"

#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLKeyframe.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/TSet.h"

#include "Base/MsgBuffer.h"

#include <initializer_list>

void MDLReadBounds(CMsgBuffer& in, CMdlBounds* bounds) {
  in.Get(bounds->radius);
  MDLGetVector(in, bounds->extentMin);
  MDLGetVector(in, bounds->extentMax);
}

void MDLWriteBounds(CMsgBuffer& out, const CMdlBounds& bounds) {
  out.Put(bounds.radius);
  MDLPutVector(out, bounds.extentMin);
  MDLPutVector(out, bounds.extentMax);
}

int MDLFileReadTextBoundsItem(CMDLTextReader& reader, int32_t token, CMdlBounds* bounds) {
  switch (token) {
    case MDLTOK_MINIMUMEXTENT: MDLReadTextVector(reader, bounds->extentMin); return 1;
    case MDLTOK_MAXIMUMEXTENT: MDLReadTextVector(reader, bounds->extentMax); return 1;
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
    // A token the item reader refuses is reported alone; the loop goes on with the next token and
    // demands no comma.
    if (!MDLFileReadTextBoundsItem(reader, token, bounds)) {
      reader.ErrorUnexpected(text);
      continue;
    }
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
}
