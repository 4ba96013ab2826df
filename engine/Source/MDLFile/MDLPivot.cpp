/*
 * Moves the model's pivot points between the shared pivots array and two forms: a binary section
 * of packed 12-byte points and a braced text list. The binary reader replaces the array, while the
 * text reader appends to it, because older node blocks may have put pivots there already. Those
 * blocks get a slot by index and turn it into a pointer when the value arrives.
 */
#include "MDLFile/MDLPivot.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLModel.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"

#include "Base/Status.h"
#include "YErr.h"

using NQuillan::C3Vector;

namespace {

constexpr uint32_t POINT_SIZE = 12;

}  // namespace

// ---- binary ----------------------------------------------------------------------------------

int MDLFileReadPivots(CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // Whole points are kept; a part of one after them fails the section.
  uint32_t count = size / POINT_SIZE;
  mdldata->pivots.SetCount(0);
  mdldata->pivots.Reserve(count, 0);
  mdldata->pivots.SetCount(count);
  // Reads straight into the array as floats, which relies on C3Vector being exactly x, y, z with
  // no padding.
  if (count)
    in.GetArray(&mdldata->pivots.Data()->x, 3 * count);
  if (size % POINT_SIZE || !in.IsValid()) {
    MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Pivot");
    return 0;
  }
  return 1;
}

int MDLFileWritePivots(const MDLDATA* mdldata, CMsgBuffer& out) {
  uint32_t count = mdldata->pivots.Count();
  if (!count)
    return 1;
  MDLBeginSection(out, MDLTag("PIVT"), POINT_SIZE * count);
  out.PutArray(&mdldata->pivots.Data()->x, 3 * count);
  return 1;
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadPivotsText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  int32_t     token;
  const char* text;
  int32_t     count = reader.ReadCount(&token, &text, nullptr);
  // The declared count is only a hint, capped by the bytes left so that a huge number cannot force
  // a huge allocation.
  mdldata->pivots.Reserve(MDLReserveCap(count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.ExpectToken('{', token, text);
  int32_t read = 0;
  for (token = reader.NextToken(&text); token == '{'; token = reader.NextToken(&text), ++read) {
    float v[3] = {};
    for (int i = 0; i < 3; ++i) {
      if (i)
        reader.Expect(',');
      v[i] = reader.ReadFloat();
    }
    reader.Expect('}');
    // The comma is required after the last point too, as the writer puts it.
    reader.Expect(',');
    *MDLGrow(mdldata->pivots) = C3Vector(v[0], v[1], v[2]);
  }
  reader.ExpectToken('}', token, text);
  // A wrong count only warns; the points actually read stand.
  if (count >= 0 && count != read)
    reader.WarnCount(count, "pivot points", read);
  return !reader.Failed();
}

int MDLFileWritePivotsText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  uint32_t count = mdldata->pivots.Count();
  if (!count)
    return 1;
  out.Append("%s %d {\n", MDLTokenText(MDLTOK_PIVOTPOINTS), (int32_t)count);
  for (uint32_t i = 0; i < count; ++i) {
    const C3Vector& p = mdldata->pivots[i];
    out.Append("\t{ %g, %g, %g },\n", p.x, p.y, p.z);
  }
  out.Append("}\n");
  return 1;
}

// ---- pivots in node blocks -------------------------------------------------------------------

bool MDLFileNodesHavePivots(const MDLDATA* mdldata) {
  return mdldata->version < MDLFILE_PIVOT_VERSION;
}

// Hands out an index because a pointer would dangle once a later append moves the array. The
// version must be known before the first node block is read.
int32_t MDLFileAddTextPivot(MDLDATA* mdldata) {
  if (!MDLFileNodesHavePivots(mdldata))
    return -1;
  *MDLGrow(mdldata->pivots) = C3Vector();
  return (int32_t)mdldata->pivots.Count() - 1;
}

C3Vector* MDLFileTextPivot(MDLDATA* mdldata, int32_t index) {
  return index < 0 ? nullptr : &mdldata->pivots[(uint32_t)index];
}
