/*
 * Reads, checks and writes the one collision mesh of a model, held as vertices, triangle indices
 * and facet normals. Both readers fill the lists first and only then call MDLFileCheckCollision,
 * because indices can be judged only against the final vertex count. The text writer makes the
 * same check and refuses a mesh that fails it. Reading works directly on the mesh in MDLDATA, so a
 * failed read can leave it partly replaced.
 */
#include "MDLFile/MDLCollision.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* INDEX_NAME = "triangle index";

void ReportInvalidIndices(CStatus* status) {
  status->Append(2, "Invalid %s section.\n", INDEX_NAME);
}

// "TRI " with its count and indices; a count of 0 leaves the list as it was.
bool ReadIndices(CMsgBuffer& in, TYGrowableArray<uint16_t>* indices, uint32_t* used) {
  uint32_t tag = 0, count = 0;
  // The count is widened before it is doubled: 0x80000000 gives 4294967296 and fails the size
  // test, where a 32-bit product would wrap to 0 and pass.
  if (!MDLGet(in, tag) || tag != MDLTag("TRI ") || !MDLGet(in, count) || (uint64_t)count * 2 > in.Bytes())
    return false;
  *used += 8 + 2 * count;
  if (!count)
    return true;
  // Emptied first so that resizing has no old indices to carry over; GetData overwrites the whole
  // list anyway.
  indices->SetCount(0);
  indices->SetCount(count);
  in.GetData(indices->Data(), 2 * count);
  return true;
}

// Must equal what MDLFileWriteCollision puts out after the section header. A box of 8 vertices, 12
// triangles and 12 normals takes 24 + 96 + 72 + 144 = 336 bytes.
uint32_t SectionSize(const MDLCOLLISIONSECTION& c) {
  return MDLCOLLISION_HEADER_SIZE + 12 * c.vertices.Count() + 2 * c.triIndices.Count() + 12 * c.facetNormals.Count();
}

// "Triangles" after its keyword: [count] "{" { "{" a "," b "," c "}" "," } "}".
void ReadTextTriangles(CMDLTextReader& reader, TYGrowableArray<uint16_t>* indices) {
  int32_t       token;
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       count = reader.ReadCount(&token, &text, &value);
  // The count is of triangles, so room is made for three indices each. The product is formed in 64
  // bits, as a count above 715827882 would overflow 32 when tripled.
  if (count > 0)
    indices->Reserve(MDLReserveCap(3 * (int64_t)count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  // ReadCount has already fetched the token after the optional count, so that token is checked
  // here instead of reading another.
  reader.ExpectToken('{', token, text);
  int32_t read = 0;
  for (token = reader.NextToken(&text); token == '{'; token = reader.NextToken(&text)) {
    for (int i = 0; i < 3; ++i) {
      if (i)
        reader.Expect(',');
      // Kept in 16 bits as the file format holds them; the range check comes after the block.
      *MDLGrow(*indices) = (uint16_t)reader.ReadLong();
    }
    reader.Expect('}');
    reader.Expect(',');
    ++read;
    // When the input ends inside a triangle, the loop stops with token still at the opening brace,
    // so the check for the closing brace below fails.
    if (reader.Flags() & MDLREADER_END)
      break;
  }
  reader.ExpectToken('}', token, text);
  // A wrong count earns only a warning; the triangles actually read make up the list.
  if (count >= 0 && count != read)
    reader.WarnCount(count, "collision triangle indices", read);
}

}  // namespace

// The test for whole triangles comes first so that the division by three is exact. Fewer normals
// than triangles pass, and so does an empty mesh. With 8 vertices and 36 indices, up to 12 normals
// and index values 0 to 7 are accepted. The text writer cuts the last character off each message,
// so a new one must end in a line feed too.
const char* MDLFileCheckCollision(const MDLCOLLISIONSECTION& c) {
  uint32_t indices = c.triIndices.Count();
  if (indices % 3)
    return "the triangle indices are not whole triangles\n";
  if (c.facetNormals.Count() > indices / 3)
    return "there are more facet normals than triangles\n";
  uint32_t vertices = c.vertices.Count();
  for (uint32_t i = 0; i < indices; ++i)
    if (c.triIndices[i] >= vertices)
      return "a triangle index is beyond the vertices\n";
  return nullptr;
}

// ---- binary ----------------------------------------------------------------------------------

int MDLFileReadCollision(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  MDLCOLLISIONSECTION& c = mdldata->collision;
  // A later triple of chunks replaces the lists of an earlier one.
  while (in.Bytes()) {
    uint32_t used = 0;
    if (!MDLFileReadVectorChunk(in, MDLTag("VRTX"), "vertex", &c.vertices, &used, status))
      return 0;
    if (!ReadIndices(in, &c.triIndices, &used)) {
      ReportInvalidIndices(status);
      return 0;
    }
    if (!MDLFileReadVectorChunk(in, MDLTag("NRMS"), "facet normal", &c.facetNormals, &used, status))
      return 0;
    // Fewer than 8 bytes cannot hold the tag and count of another chunk; a longer rest goes round
    // the loop as a new triple.
    if (in.Bytes() && in.Bytes() < 8) {
      MDLReportOverrun(status, "Collision");
      return 0;
    }
  }
  // Checked after the last triple, because an index chunk with a count of 0 keeps the earlier
  // indices, which must then fit the later vertices.
  if (MDLFileCheckCollision(c)) {
    ReportInvalidIndices(status);
    return 0;
  }
  return 1;
}

int MDLFileWriteCollision(const MDLDATA* mdldata, CMsgBuffer& out) {
  const MDLCOLLISIONSECTION& c = mdldata->collision;
  if (!c.vertices.Count())
    return 1;
  MDLBeginSection(out, MDLTag("CLID"), SectionSize(c));
  MDLFileWriteVectorChunk(out, MDLTag("VRTX"), c.vertices);
  // Put out even when there are no indices, since ReadIndices insists on the tag and count.
  out.Put(MDLTag("TRI "));
  out.Put(c.triIndices.Count());
  out.PutData(c.triIndices.Data(), 2 * c.triIndices.Count());
  MDLFileWriteVectorChunk(out, MDLTag("NRMS"), c.facetNormals);
  return 1;
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadCollisionText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // A later block replaces an earlier one, as a later triple of chunks does.
  MDLCOLLISIONSECTION& c = mdldata->collision;
  c.vertices.SetCount(0);
  c.triIndices.SetCount(0);
  c.facetNormals.SetCount(0);
  TSet set;
  // Each list must appear once, in any order, so the triangles may come before the vertices they
  // refer to.
  for (int32_t token : {MDLTOK_VERTICES, MDLTOK_TRIANGLES, MDLTOK_NORMALS})
    set.Register(token, 1, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    switch (token) {
      case MDLTOK_VERTICES:  MDLFileReadTextVectors(reader, "vertices", &c.vertices);  break;
      case MDLTOK_TRIANGLES: ReadTextTriangles(reader, &c.triIndices);                  break;
      case MDLTOK_NORMALS:   MDLFileReadTextVectors(reader, "normals", &c.facetNormals); break;
      default:               reader.ErrorUnexpected(text);                               break;
    }
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
  // The message brings its own line feed, so the format has none.
  if (const char* problem = MDLFileCheckCollision(c))
    reader.Error("Invalid %s section: %s", "Collision", problem);
  return !reader.Failed();
}

int MDLFileWriteCollisionText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  const MDLCOLLISIONSECTION& c = mdldata->collision;
  if (!c.vertices.Count())
    return 1;
  if (const char* problem = MDLFileCheckCollision(c)) {
    // The precision drops the message's final line feed, which would otherwise fall before the
    // closing parenthesis.
    out.Refuse("the collision mesh (%.*s)", (int)strlen(problem) - 1, problem);
    return 1;
  }
  out.Append("%s {\n", MDLTokenText(MDLTOK_COLLISION));
  MDLFileWriteTextVectors(c.vertices, MDLTOK_VERTICES, out);
  // Exact, as the check above has turned away index counts that are not multiples of three.
  uint32_t triangles = c.triIndices.Count() / 3;
  out.Append("\t%s %u {\n", MDLTokenText(MDLTOK_TRIANGLES), triangles);
  for (uint32_t t = 0; t < triangles; ++t)
    out.Append("\t\t{ %hu, %hu, %hu },\n", c.triIndices[3 * t], c.triIndices[3 * t + 1], c.triIndices[3 * t + 2]);
  out.Append("\t}\n");
  MDLFileWriteTextVectors(c.facetNormals, MDLTOK_NORMALS, out);
  out.Append("}\n");
  return 1;
}
