/*
 * Reads and writes hit-test shapes: a generic node followed by a type and up to six floats whose
 * meaning depends on that type. The binary form stores the type as one byte and the floats as they
 * are held in memory. The text form describes the same solid by vertices, a radius, a length and a
 * width, so FillShape and WriteTextShape translate between the two and must be changed together.
 * MDLFileShapeDataSize ties the type to the byte count for reading, writing and sizing.
 */
#include "MDLFile/MDLHitTest.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

#include <initializer_list>

using NQuillan::C3Vector;

namespace {

constexpr const char* SECTION_NAME = "Hit test";

// The size word, the node, one type byte and the data: a box takes 29 bytes more than its node.
uint32_t ShapeSize(const MDLHITTESTSHAPE& shape) {
  return 4 + MDLFileGenObjectSize(&shape) + 1 + MDLFileShapeDataSize(shape.shapeType);
}

// The shape size word is not trusted: the node and the type decide how much is read, and each
// part is checked against the section before it is taken.
int ReadShape(CMsgBuffer& in, MDLHITTESTSHAPE* shape, CStatus* status) {
  uint32_t ignored = 0;
  // The 1 asks for room for the type byte behind the node, which is why that byte is later fetched
  // without a check of its own.
  if (!MDLGet(in, ignored) || !MDLNodeFits(in, 1)) {
    MDLReportOverrun(status, SECTION_NAME);
    return 0;
  }
  uint32_t used = 0;
  if (!MDLFileReadGenObject(in, shape, status, &used)) {
    status->Append(2, "Error reading gen object portion of hit test shape.\n");
    return 0;
  }
  uint8_t type = 0;
  in.Get(type);
  shape->shapeType = type;
  // At most 24 bytes, exactly the six floats of shapeData. A type above 3 gives 0, so the shape
  // keeps its type and no data is read.
  uint32_t bytes   = MDLFileShapeDataSize(type);
  if (!MDLGetData(in, shape->shapeData, bytes)) {
    MDLReportOverrun(status, SECTION_NAME);
    return 0;
  }
  return 1;
}

void WriteTextPoint(CMDLTextBuffer& out, const float* v) {
  out.Append("\t\t{ %g, %g, %g },\n", v[0], v[1], v[2]);
}

// The data from the block's items; false when the type needs vertices the block lacks.
bool FillShape(MDLHITTESTSHAPE* shape, const TYGrowableArray<C3Vector>& vertices, float radius, float length,
               float width) {
  float*   d = shape->shapeData;
  uint32_t n = vertices.Count();
  switch (shape->shapeType) {
    case MDLSHAPE_BOX:
      // Vertices beyond the second are ignored. The corners are stored in the order given, without
      // sorting them into minimum and maximum.
      if (n < 2)
        return false;
      d[0] = vertices[0].x, d[1] = vertices[0].y, d[2] = vertices[0].z;
      d[3] = vertices[1].x, d[4] = vertices[1].y, d[5] = vertices[1].z;
      return true;
    case MDLSHAPE_CYLINDER:
      if (n < 2)
        return false;
      d[0] = vertices[0].x, d[1] = vertices[0].y, d[2] = vertices[0].z;
      // Only the height of the second vertex counts; its x and y are dropped. A base at z 2 and a
      // second vertex at z 7 give a length of 5, and a second vertex below the base gives a
      // negative length.
      d[3] = vertices[1].z - vertices[0].z;
      d[4] = radius;
      return true;
    case MDLSHAPE_SPHERE:
      if (n < 1)
        return false;
      d[0] = vertices[0].x, d[1] = vertices[0].y, d[2] = vertices[0].z;
      d[3] = radius;
      return true;
    // A plane needs no vertices, so this case cannot fail; a missing length or width arrives here
    // as 0.
    case MDLSHAPE_PLANE:
      d[0] = length;
      d[1] = width;
      return true;
  }
  return true;
}

// Gives -1 for other keywords. The caller must test for >= 0, because a box is type 0.
int32_t ShapeTypeOf(int32_t token) {
  switch (token) {
    case MDLTOK_BOX:      return MDLSHAPE_BOX;
    case MDLTOK_CYLINDER: return MDLSHAPE_CYLINDER;
    case MDLTOK_SPHERE:   return MDLSHAPE_SPHERE;
    case MDLTOK_PLANE:    return MDLSHAPE_PLANE;
  }
  return -1;
}

void WriteTextShape(CMDLTextBuffer& out, const MDLHITTESTSHAPE& shape) {
  const float* d = shape.shapeData;
  switch (shape.shapeType) {
    case MDLSHAPE_BOX:
      out.Append("\t%s,\n", MDLTokenText(MDLTOK_BOX));
      out.Append("\t%s 2 {\n", MDLTokenText(MDLTOK_VERTICES));
      WriteTextPoint(out, d);
      WriteTextPoint(out, d + 3);
      out.Append("\t}\n");
      break;
    case MDLSHAPE_CYLINDER: {
      // Rebuilds the second vertex from the length, straight above the base: z 2 and length 5 give
      // 7 again.
      const float top[3] = {d[0], d[1], d[2] + d[3]};
      out.Append("\t%s,\n", MDLTokenText(MDLTOK_CYLINDER));
      out.Append("\t%s 2 {\n", MDLTokenText(MDLTOK_VERTICES));
      WriteTextPoint(out, d);
      WriteTextPoint(out, top);
      out.Append("\t}\n");
      // The radius is the fifth float of a cylinder but the fourth of a sphere.
      out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_BOUNDSRADIUS), d[4]);
      break;
    }
    case MDLSHAPE_SPHERE:
      out.Append("\t%s,\n", MDLTokenText(MDLTOK_SPHERE));
      out.Append("\t%s 1 {\n", MDLTokenText(MDLTOK_VERTICES));
      WriteTextPoint(out, d);
      out.Append("\t}\n");
      out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_BOUNDSRADIUS), d[3]);
      break;
    case MDLSHAPE_PLANE:
      out.Append("\t%s,\n", MDLTokenText(MDLTOK_PLANE));
      out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_LENGTH), d[0]);
      out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_WIDTH), d[1]);
      break;
  }
}

}  // namespace

// No result may exceed the 24 bytes of shapeData, since ReadShape copies this many bytes into it.
uint32_t MDLFileShapeDataSize(int32_t shapeType) {
  switch (shapeType) {
    case MDLSHAPE_BOX:      return 24;
    case MDLSHAPE_CYLINDER: return 20;
    case MDLSHAPE_SPHERE:   return 16;
    case MDLSHAPE_PLANE:    return 8;
  }
  return 0;
}

// ---- binary ----------------------------------------------------------------------------------

int MDLFileReadHitTestShapes(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // The size given is the least a record can take: size word, smallest node and type byte.
  // ReadShape has put its own message in the status whenever it gives 0, and that is passed on as
  // -1.
  return MDLReadNodeSection(in, mdldata, mdldata->hitTestShapes, 4 + MDLOBJ_RECORD_SIZE + 1, MDLKIND_HITTESTSHAPE,
                            SECTION_NAME, nullptr, status,
                            [&](MDLHITTESTSHAPE* s) { return ReadShape(in, s, status) ? 1 : -1; });
}

int MDLFileWriteHitTestShapes(const MDLDATA* mdldata, CMsgBuffer& out) {
  // The order mirrors ReadShape. The size word is counted by ShapeSize but not put here.
  auto write = [&](const MDLHITTESTSHAPE& shape) {
    MDLFileWriteGenObject(&shape, out);
    out.Put((uint8_t)shape.shapeType);
    out.PutData(shape.shapeData, MDLFileShapeDataSize(shape.shapeType));
  };
  return MDLWriteSizedRecords(out, MDLTag("HTST"), mdldata->hitTestShapes, ShapeSize, write);
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadHitTestShapeText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t         index = mdldata->hitTestShapes.Count();
  MDLHITTESTSHAPE* shape = mdldata->hitTestShapes.New();
  MDLFileReadTextGenObjectName(reader, shape);
  TSet set;
  // These nodes have no pivot entry, hence the 0 here and the null pointer passed for each item
  // below.
  MDLFileRegisterTextGenObject(set, 0);
  reader.Expect('{');
  TYGrowableArray<C3Vector> vertices;
  // Items may come in any order, so the measurements wait here until the type is known.
  float                     radius = 0.0f, length = 0.0f, width = 0.0f;
  const char*               text;
  int32_t                   token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (MDLFileReadTextGenObject(reader, token, shape, nullptr, status))
      continue;
    if (int32_t type = ShapeTypeOf(token); type >= 0) {
      // Without a type keyword the shape stays a box and so needs two vertices.
      shape->shapeType = type;
      reader.Expect(',');
      continue;
    }
    switch (token) {
      case MDLTOK_BOUNDSRADIUS: radius = reader.ReadFloat(); break;
      case MDLTOK_LENGTH:       length = reader.ReadFloat(); break;
      case MDLTOK_WIDTH:        width  = reader.ReadFloat(); break;
      // The list ends with its own brace and no comma follows, so this case skips the Expect(',')
      // that the others share.
      case MDLTOK_VERTICES:     MDLFileReadTextVectors(reader, "vertices", &vertices); continue;
      default:                  reader.ErrorUnexpected(text); break;
    }
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  // Runs after the whole block, when both the type and the vertices are in. A box with one vertex
  // ends in this error.
  if (!FillShape(shape, vertices, radius, length, width))
    reader.Error("Too few vertices for hit test shape \"%s\"\n", shape->name);
  MDLFileRegisterTextObject(reader, set, mdldata, shape, index, MDLKIND_HITTESTSHAPE);
  return !reader.Failed();
}

int MDLFileWriteHitTestShapesText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_HITTESTSHAPE);
  for (uint32_t i = 0; i < mdldata->hitTestShapes.Count(); ++i) {
    const MDLHITTESTSHAPE& shape = mdldata->hitTestShapes[i];
    MDLFileWriteTextGenObjectHeader(mdldata, &shape, MDLTOK_HITTESTSHAPE, objectIds, out);
    WriteTextShape(out, shape);
    MDLFileWriteTextGenObjectTracks(&shape, out);
  }
  return 1;
}
