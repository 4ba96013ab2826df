/*
 * Tests how geosets, the mesh parts of a model, are read, checked and written in binary GEOS
 * sections and in text blocks. A RECORD starts out as a small valid binary geoset, With lets a
 * case spoil parts of it, and Geos wraps records in a section. Text cases put their items through
 * ReadGeosetText, often after the shared s_triangle. Many cases concern lists that disagree with
 * each other or with the record size. The binary round trips also compare whole files, so a change
 * of layout shows even when the values read back are right.
 */
#include "MDLFile/MDLGeoset.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

using NQuillan::C2Vector;
using NQuillan::C3Vector;

namespace {

struct GeosetTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// The parts of one binary geoset record, each a chunk or field that a case may spoil.
struct RECORD {
  // The defaults describe one triangle: three vertices, one texture set, one primitive of three
  // indices, and one group with one matrix. Body sizes the vertices and normals from this count,
  // so a case that changes it must also fit uvas, gndx and the indices in pvtx.
  uint32_t vertices = 3;
  // Changes only the stored count; the data stays at 12 bytes for each of vertices. 0 means no
  // override.
  uint32_t vertexWord = 0;   // the VRTX count when not the vertex count
  // The chunk's count is the number of sets. Each set is 8 bytes per vertex and has no count of
  // its own, so its length depends on the vertex count read earlier.
  MDLBytes uvas     = MDLBytes().Tag("UVAS").U32(1).Zeros(3 * 8);
  MDLBytes ptyp     = MDLBytes().Tag("PTYP").U32(1).U8(MDLPRIM_TRIANGLES);
  MDLBytes pcnt     = MDLBytes().Tag("PCNT").U32(1).U32(3);
  // The 16-bit indices 0, 1 and 2, low byte first. The length is passed because the bytes contain
  // zeros.
  MDLBytes pvtx     = MDLBytes().Tag("PVTX").U32(3).Raw("\0\0\1\0\2\0", 6);
  MDLBytes gndx     = MDLBytes().Tag("GNDX").U32(3).U8(0).U8(0).U8(0);
  MDLBytes mtgc     = MDLBytes().Tag("MTGC").U32(1).U32(1);
  MDLBytes mats     = MDLBytes().Tag("MATS").U32(1).U32(0);
  MDLBytes tail     = MDLBytes().Tag("BIDX").U32(0).Tag("BWGT").U32(0);
  MDLBytes extents  = MDLBytes().U32(0);
  int32_t  sizeSlack = 0;
  const char* vrtx  = "VRTX";

  MDLBytes Body() const {
    MDLBytes b;
    // The chunks come in a fixed order, and the normals always match vertices even when vertexWord
    // makes the VRTX count differ.
    b.Tag(vrtx).U32(vertexWord ? vertexWord : vertices).Zeros(12 * (size_t)vertices).Tag("NRMS").U32(vertices).Zeros(12 * (size_t)vertices);
    b.Raw(uvas).Raw(ptyp).Raw(pcnt).Raw(pvtx).Raw(gndx).Raw(mtgc).Raw(mats).Raw(tail);
    // The 2 is the material id, which the test of a repeated section looks for.
    return b.U32(2).U32(0).U32(0).Zeros(28).Raw(extents);
  }
  MDLBytes Bytes() const {
    MDLBytes body = Body();
    // The size word counts itself, hence the 4. sizeSlack then makes it too large or too small
    // without touching the data.
    return MDLBytes().U32((uint32_t)(4 + body.Size() + sizeSlack)).Raw(body);
  }
};

MDLBytes Geos(const std::vector<RECORD>& records) {
  MDLBytes data;
  data.U32((uint32_t)records.size());
  for (const RECORD& r : records)
    data.Raw(r.Bytes());
  return MDLBytes().Section("GEOS", data);
}

// Every call starts from a fresh valid RECORD, so one case cannot leak into another.
template <class F>
RECORD With(F change) {
  RECORD r;
  change(r);
  return r;
}

// A geoset block around the items, in a file of the version.
int ReadGeosetText(const std::string& items, MDLDATA* data, CStatus* status, uint32_t version = 1300) {
  return MDLTestReadText("Geoset {\n" + items + "}\n", data, status, version);
}

// Holds no Faces item, so each test adds its own. The numbers after Groups are the group count and
// the total of matrices.
const char* const s_triangle = "\tVertices 3 { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, }\n"
                               "\tNormals 3 { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, }\n"
                               "\tVertexGroup { 0, 0, 0, }\n"
                               "\tGroups 1 1 { Matrices { 0 }, }\n";

}  // namespace

TEST_F(GeosetTest, BinaryRecordAndSizes) {
  MDLDATA data;
  data.geosets.SetCount(2);
  MDLGEOSETSECTION* g = &data.geosets[0];
  g->vertices.SetCount(100);
  g->normals.SetCount(100);
  g->texCoords.SetCount(2);
  for (uint32_t s = 0; s < 2; ++s) {
    g->texCoords[s].SetCount(100);
    g->texCoords[s][99] = C2Vector(0.5f, (float)s);
  }
  g->vertexGroups.SetCount(100);
  // A geoset with one vertex and no normals, groups or texture sets. The binary reader accepts it,
  // while the text reader insists that these counts match.
  MDLGEOSETSECTION* bare = &data.geosets[1];
  bare->vertices.SetCount(1);
  bare->sequenceExtents.SetCount(2);
  bare->sequenceExtents[1].radius = 7;
  std::vector<uint8_t> file = MDLTestBinary(data), section;
  ASSERT_TRUE(MDLTestSection(file, "GEOS", &section));
  // 128 bytes is a geoset with empty lists: the size word (4), ten chunk headers of 8, three words
  // (12), a 28-byte extent and the count of sequence extents (4). Added to it are 200 vectors of
  // 12 bytes, the UVAS header, two sets of 100 coordinates of 8 bytes, and 100 group bytes: 4236
  // in all.
  uint64_t first = 128 + 12 * 200 + 8 + 1600 + 100;
  EXPECT_EQ(MDLFileGeosetSize(*g), first);
  EXPECT_EQ(MDLFileGeosetSize(*bare), 128u + 12 + 2 * 28);
  ASSERT_EQ(section.size(), 4 + first + 128 + 12 + 56);
  // The texture sets follow the normals: 8 + 1600 bytes.
  size_t uvas = 4 + 4 + 8 + 1200 + 8 + 1200;
  // The offset is 2424: the section's count word, the record's size word, and two chunks of 1208
  // bytes for vertices and normals.
  EXPECT_EQ(std::string((const char*)&section[uvas], 4), "UVAS");
  EXPECT_EQ(std::string((const char*)&section[uvas + 8 + 1600], 4), "PTYP");
  size_t second = 4 + first;
  // Past the size word come the VRTX header with one 12-byte vertex and an empty NRMS header. PTYP
  // follows directly, as UVAS is left out altogether when there are no sets.
  EXPECT_EQ(std::string((const char*)&section[second + 4 + 8 + 12 + 8], 4), "PTYP") << "no UVAS without sets";

  MDLDATA back;
  CStatus status;
  ASSERT_TRUE(MDLFileReadBinary(file.data(), (uint32_t)file.size(), &back, &status)) << StatusText(status);
  ASSERT_EQ(back.geosets.Count(), 2u);
  ASSERT_EQ(back.geosets[0].texCoords.Count(), 2u);
  EXPECT_EQ(back.geosets[0].texCoords[1][99], C2Vector(0.5f, 1));
  EXPECT_EQ(back.geosets[1].texCoords.Count(), 0u);
  ASSERT_EQ(back.geosets[1].sequenceExtents.Count(), 2u);
  EXPECT_EQ(back.geosets[1].sequenceExtents[1].radius, 7.0f);
  EXPECT_EQ(MDLTestBinary(back), file);
}

// Three group bytes and a 2-byte index put the lists after them, and the next record, off their
// natural alignment: they are read through another path than aligned ones and must agree.
TEST_F(GeosetTest, ListsAtAnyOffsetReadTheSame) {
  MDLDATA data;
  data.geosets.SetCount(2);
  // The type byte, the 2-byte index and the three group bytes add 6 bytes to a record that
  // otherwise grows in fours. In the first record the matrix lists are therefore 2 bytes off,
  // counted from the section start. The second record starts 2 bytes off, so its vertices are
  // misaligned and its matrix lists are aligned again.
  for (uint32_t k = 0; k < 2; ++k) {
    MDLGEOSETSECTION* g = &data.geosets[k];
    for (uint32_t i = 0; i < 3; ++i) {
      *g->vertices.New()     = C3Vector(1.5f * (float)i, -2.0f - (float)k, 3.25f);
      *g->normals.New()      = C3Vector(0, (float)k, 1);
      *g->vertexGroups.New() = (uint8_t)(i % 2);
    }
    *g->texCoords.New()->New() = C2Vector(0.25f, 0.75f);
    // The file stores no length for a set, so it has to hold one coordinate per vertex; the first
    // is set and the list is stretched to three.
    g->texCoords[0].SetCount(3);
    *g->primitives.types.New()     = MDLPRIM_POINTS;
    *g->primitives.counts.New()    = 1;
    *g->primitives.vertices.New()  = 2;
    *g->groupMatrixCounts.New()    = 1;
    *g->groupMatrixCounts.New()    = 2;
    // The group sizes 1 and 2 add up to these three matrices, so the record passes the consistency
    // checks. Adding k gives the two records different values, so a mix-up between them would
    // show.
    for (uint32_t m : {5u, 6u, 7u})
      *g->matrices.New() = m + k;
    *g->boneIndices.New() = 0x01020304u + k;
    *g->boneWeights.New() = 0xA0B0C0D0u;
  }
  std::vector<uint8_t> file = MDLTestBinary(data);
  MDLDATA              back;
  CStatus              status;
  ASSERT_TRUE(MDLFileReadBinary(file.data(), (uint32_t)file.size(), &back, &status)) << StatusText(status);
  ASSERT_EQ(back.geosets.Count(), 2u);
  for (uint32_t k = 0; k < 2; ++k) {
    const MDLGEOSETSECTION& g = back.geosets[k];
    ASSERT_EQ(g.vertices.Count(), 3u);
    EXPECT_EQ(g.vertices[2], C3Vector(3.0f, -2.0f - (float)k, 3.25f)) << k;
    EXPECT_EQ(g.texCoords[0][0], C2Vector(0.25f, 0.75f)) << k;
    ASSERT_EQ(g.matrices.Count(), 3u);
    EXPECT_EQ(g.matrices[2], 7u + k) << k;
    EXPECT_EQ(g.groupMatrixCounts[1], 2u) << k;
    EXPECT_EQ(g.boneIndices[0], 0x01020304u + k) << k;
    EXPECT_EQ(g.boneWeights[0], 0xA0B0C0D0u) << k;
  }
  // Writing the data again must give the same bytes, which also covers the lists that are not
  // compared one by one above.
  EXPECT_EQ(MDLTestBinary(back), file);
}

TEST_F(GeosetTest, BinaryRefusals) {
  const char* reading = "2|Error reading Geoset.\n";
  // An empty status means that only the general message is expected. The extents case counts on
  // 32-bit arithmetic: 0x40000001 extents of 28 bytes are 7 * 2^32 + 28 bytes, which wraps to 28,
  // just what the record holds. The size has to be worked out in more bits or checked by division.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;   // before "Error reading Geoset."
  } cases[] = {
    {"vertex tag", Geos({With([](RECORD& r) { r.vrtx = "VRTZ"; })}), "2|Invalid vertex section in Geoset.\n"},
    {"vertices past the record", Geos({With([](RECORD& r) { r.vertexWord = 0x20000000; })}),
     "2|Invalid vertex section in Geoset.\n"},
    {"primitive type tag", Geos({With([](RECORD& r) { r.ptyp = MDLBytes().Tag("PTYQ").U32(0); })}),
     "2|Invalid primitives type section in Geoset.\n"},
    {"count tag", Geos({With([](RECORD& r) { r.pcnt = MDLBytes().Tag("PCNX").U32(0); })}),
     "2|Invalid primitives count section.\n"},
    {"matrices tag", Geos({With([](RECORD& r) { r.mats = MDLBytes().Tag("MATX").U32(0); })}),
     "2|Invalid matrices section.\n"},
    {"no texture sets", Geos({With([](RECORD& r) { r.uvas = MDLBytes().Tag("UVAS").U32(0); })}), ""},
    // 8 x (2^29 + 1) sets of one vertex wraps to 8 in 32 bits.
    {"texture sets that wrap", Geos({With([](RECORD& r) {
       // One vertex makes a set 8 bytes long, so the wrapped size equals the data present. The
       // indices become 0 and the group list empty to keep the rest valid, which leaves the set
       // count as the only reason to refuse.
       r.vertices = 1;
       r.uvas     = MDLBytes().Tag("UVAS").U32(0x20000001).Zeros(8);
       r.pvtx     = MDLBytes().Tag("PVTX").U32(3).Zeros(6);
       r.gndx     = MDLBytes().Tag("GNDX").U32(0);
     })}), ""},
    {"empty texture sets past the record", Geos({With([](RECORD& r) {
       // Without vertices a set takes no bytes, so a million of them pass any test of byte size
       // alone. The count itself has to be held against what is left of the record.
       r.vertices = 0;
       r.uvas     = MDLBytes().Tag("UVAS").U32(1000000);
       r.ptyp     = MDLBytes().Tag("PTYP").U32(0);
       r.pcnt     = MDLBytes().Tag("PCNT").U32(0);
       r.pvtx     = MDLBytes().Tag("PVTX").U32(0);
       r.gndx     = MDLBytes().Tag("GNDX").U32(0);
     })}), ""},
    {"extents that wrap", Geos({With([](RECORD& r) { r.extents = MDLBytes().U32(0x40000001).Zeros(28); })}), ""},
    {"record size 4 too large", Geos({With([](RECORD& r) { r.sizeSlack = 4; })}), ""},
    {"record size 4 too small", Geos({With([](RECORD& r) { r.sizeSlack = -4; }), RECORD()}), ""},
    // The lists must agree.
    {"more types than counts", Geos({With([](RECORD& r) { r.ptyp = MDLBytes().Tag("PTYP").U32(2).U8(4).U8(4); })}),
     "3|Error: Geoset has 2 primitive types but 1 primitive counts.\n"},
    {"counts past the indices", Geos({With([](RECORD& r) { r.pcnt = MDLBytes().Tag("PCNT").U32(1).U32(6); })}),
     "3|Error: Geoset primitive counts add up to 6, but it has 3 primitive vertices.\n"},
    {"an index past the vertices", Geos({With([](RECORD& r) {
       r.pvtx = MDLBytes().Tag("PVTX").U32(3).Raw("\0\0\1\0\3\0", 6);
     })}), "3|Error: Geoset primitive vertex 2 is 3, but it has 3 vertices.\n"},
    {"a vertex outside the groups", Geos({With([](RECORD& r) { r.gndx = MDLBytes().Tag("GNDX").U32(3).U8(0).U8(1).U8(0); })}),
     "3|Error: Geoset vertex 1 is in group 1, but it has 1 matrix groups.\n"},
    {"group sizes past the matrices", Geos({With([](RECORD& r) { r.mtgc = MDLBytes().Tag("MTGC").U32(1).U32(2); })}),
     "3|Error: Geoset matrix group sizes add up to 2, but it has 1 matrices.\n"},
  };
  // The record that is 4 bytes too small is followed by a whole one, so it has to be refused for
  // its own size and not because the section ends. In the cases about agreement every chunk is
  // well formed by itself, and the message names the numbers that clash: counts of 6 against 3
  // indices, for instance.
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &data, &status)) << c.name;
    EXPECT_EQ(StatusText(status), std::string(c.status) + reading) << c.name;
  }

  // Vertex groups of a geoset without groups name nothing and are not checked.
  MDLDATA data;
  CStatus status;
  // Group 5 would be out of range if there were any groups. With an empty MTGC list the bytes are
  // accepted as they are.
  MDLBytes ungrouped = Geos({With([](RECORD& r) {
    r.gndx = MDLBytes().Tag("GNDX").U32(3).U8(5).U8(5).U8(5);
    r.mtgc = MDLBytes().Tag("MTGC").U32(0);
    r.mats = MDLBytes().Tag("MATS").U32(0);
  })});
  EXPECT_TRUE(MDLTestReadBinary(MDLTestFile(ungrouped), &data, &status)) << StatusText(status);

  // A second section replaces the first.
  MDLDATA twice;
  // Unlike geoset animations, which are added to those already present, geosets from a later
  // section take the place of the earlier ones. The new record has four vertices, so its texture
  // set and group list grow to match.
  MDLBytes sections = MDLBytes(Geos({RECORD(), RECORD()})).Raw(Geos({With([](RECORD& r) {
    r.vertices = 4;
    r.uvas     = MDLBytes().Tag("UVAS").U32(1).Zeros(4 * 8);
    r.gndx     = MDLBytes().Tag("GNDX").U32(4).Zeros(4);
  })}));
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(sections), &twice, &status)) << StatusText(status);
  ASSERT_EQ(twice.geosets.Count(), 1u);
  EXPECT_EQ(twice.geosets[0].vertices.Count(), 4u);
  EXPECT_EQ(twice.geosets[0].materialId, 2u);
}

TEST_F(GeosetTest, HighPrimitiveTypesHaveNoTextForm) {
  MDLDATA data;
  MDLGEOSETSECTION* g = data.geosets.New();
  g->vertices.SetCount(1);
  *g->primitives.types.New()    = 12;
  *g->primitives.counts.New()   = 1;
  *g->primitives.vertices.New() = 0;
  // The binary form stores the type as a plain byte, so 12 passes through unchanged. Only the text
  // writer needs a keyword for it.
  std::vector<uint8_t> file = MDLTestBinary(data);
  MDLDATA              back;
  CStatus              status;
  ASSERT_TRUE(MDLFileReadBinary(file.data(), (uint32_t)file.size(), &back, &status)) << StatusText(status);
  EXPECT_EQ(back.geosets[0].primitives.types[0], 12) << "kept in binary";
  EXPECT_EQ(MDLTestBinary(back), file);
  CMDLTextBuffer text;
  EXPECT_FALSE(MDLFileWriteTextTo(&back, text, &status));
  EXPECT_EQ(StatusText(status), "3|Error: geoset 0 (primitive type 12 has no keyword) cannot be written in text form\n");

  // A caller's lists that disagree are refused the same way, never walked past their ends.
  *back.geosets[0].primitives.counts.New() = 5;
  status.Clear();
  EXPECT_FALSE(MDLFileWriteTextTo(&back, text, &status));
  back.geosets[0].primitives.types[0] = MDLPRIM_POINTS;
  CMDLTextBuffer again;
  // The status gathers messages from call to call, so it is emptied before the text of one call is
  // compared.
  status.Clear();
  EXPECT_FALSE(MDLFileWriteTextTo(&back, again, &status));
  EXPECT_EQ(StatusText(status),
            "3|Error: geoset 0 (Geoset has 1 primitive types but 2 primitive counts.) cannot be written in text form\n");
}

TEST_F(GeosetTest, TextFaces) {
  // Each primitive type has its own rule for the number of entries: four break the multiple of
  // three for triangles, two are too few for a strip, five are odd for a quad strip, and polygons
  // take any number. Wrong counts after Faces only give warnings, and the geoset is kept as read.
  // An index past the vertices is found at the block's closing brace, so its line is one further
  // down.
  struct CASE {
    const char* name;
    const char* faces;
    int         ok;
    const char* status;
  } cases[] = {
    {"triangles of four", "\tFaces { Triangles { { 0, 1, 2, 0 }, } }\n", 0,
     "3|Error (line 7): Expected \"a multiple of three entries\"\n"},
    {"polygons of any count", "\tFaces { Polygons { { 0, 1 }, { 0, 1, 2, 0, 1 }, } }\n", 1, ""},
    {"a strip of two", "\tFaces { TriangleStrip { { 0, 1 }, } }\n", 0,
     "3|Error (line 7): Expected \"at least three entries\"\n"},
    {"a quad strip of five", "\tFaces { QuadStrip { { 0, 1, 2, 0, 1 }, } }\n", 0,
     "3|Error (line 7): Expected \"at least four and a multiple of two entries\"\n"},
    {"counts that differ", "\tFaces 2 6 {\n\t\tTriangles { { 0, 1, 2 }, }\n\t}\n", 1,
     "1|Warning (line 9): Expected 2 \"primitives\", but found 1\n"
     "1|Warning (line 9): Expected 6 \"primitive vertices\", but found 3\n"},
    {"an index past the vertices", "\tFaces { Triangles { { 0, 1, 3 }, } }\n", 0,
     "3|Error (line 8): Geoset primitive vertex 2 is 3, but it has 3 vertices.\n2|Error reading Geoset.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(ReadGeosetText(std::string(s_triangle) + c.faces, &data, &status), c.ok) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
  }

  // Written type by type: both strips, then the triangles.
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(ReadGeosetText(std::string(s_triangle) +
                                 "\tFaces {\n"
                                 "\t\tTriangleStrip { { 0, 1, 2 }, }\n"
                                 "\t\tTriangles { { 2, 1, 0 }, }\n"
                                 "\t\tTriangleStrip { { 1, 2, 0 }, }\n"
                                 "\t}\n",
                             &data, &status))
      << StatusText(status);
  std::string body = MDLTestTextBody(data);
  // The counts are totals over all types: three primitives of three indices each, so 3 and 9.
  // Within a type the primitives keep the order in which they were read.
  EXPECT_NE(body.find("\tFaces 3 9 {\n"
                      "\t\tTriangles {\n\t\t\t{ 2, 1, 0 },\n\t\t}\n"
                      "\t\tTriangleStrip {\n\t\t\t{ 0, 1, 2 },\n\t\t\t{ 1, 2, 0 },\n\t\t}\n"
                      "\t}\n"),
            std::string::npos)
      << body;
}

TEST_F(GeosetTest, TextGroupsAndCounts) {
  // There is no VertexGroup item here, so the groups have to come from the VertexCount of each
  // Group: vertices are dealt out in runs, in order.
  std::string vertices = "\tVertices 30 {\n";
  std::string normals  = "\tNormals {\n";
  for (int i = 0; i < 30; ++i) {
    vertices += "\t\t{ " + std::to_string(i) + ", 0, 0 },\n";
    normals += "\t\t{ 0, 0, 1 },\n";
  }
  vertices += "\t}\n";
  normals += "\t}\n";
  const char* faces = "\tFaces { Points { { 0 }, } }\n";
  // With 10 and 20, vertices 0 to 9 go to group 0 and the rest to group 1, wherever VertexCount
  // stands in its block. A single group with a count of 10 still gets all 30, as vertices left
  // over stay in the last group. With 25 and 25 the second run is cut to the 5 that remain. None
  // of these gives a message.
  struct CASE {
    const char* name;
    const char* groups;
    uint32_t    firstGroupOf;   // vertices of group 0
    uint32_t    groupCount;
  } cases[] = {
    {"two groups", "\tGroups 2 3 {\n\t\tGroup { VertexCount 10, Matrices { 0 }, }\n"
                   "\t\tGroup { Matrices { 1, 2 }, VertexCount 20, }\n\t}\n", 10, 2},
    {"one group", "\tGroups { Group { VertexCount 10, Matrices { 4 }, } }\n", 30, 1},
    {"counts past the vertices", "\tGroups { Group { VertexCount 25, Matrices { 0 }, } "
                                 "Group { VertexCount 25, Matrices { 1 }, } }\n", 25, 2},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    ASSERT_TRUE(ReadGeosetText(vertices + normals + faces + c.groups, &data, &status)) << c.name << StatusText(status);
    EXPECT_TRUE(status.IsEmpty()) << c.name << StatusText(status);
    const MDLGEOSETSECTION& g = data.geosets[0];
    ASSERT_EQ(g.vertexGroups.Count(), 30u) << c.name;
    EXPECT_EQ(g.groupMatrixCounts.Count(), c.groupCount) << c.name;
    for (uint32_t i = 0; i < 30; ++i)
      ASSERT_EQ(g.vertexGroups[i], i < c.firstGroupOf ? 0 : 1) << c.name << " vertex " << i;
  }

  // Count and range mistakes fail the read. An item that is merely absent is reported as an error
  // too, yet the call succeeds, so callers cannot take a non-empty status for a failure.
  struct BAD {
    const char* name;
    std::string items;
    int         ok;   // a missing keyword alone fails nothing
    const char* status;
  } bad[] = {
    {"normals missing", "\tVertices 1 { { 0, 0, 0 }, }\n\tVertexGroup { 0, }\n\tFaces { }\n\tGroups { }\n", 0,
     "3|Error (line 7): Vertex count doesn't match normals and group indices\n"},
    {"texture coordinates short", std::string(s_triangle) + "\tTVertices 2 { { 0, 0 }, { 1, 1 }, }\n\tFaces { }\n", 0,
     "3|Error (line 9): Vertex count doesn't match texture coordinates\n"},
    {"vertex group past the groups", "\tVertices 1 { { 0, 0, 0 }, }\n\tNormals { { 0, 0, 1 }, }\n"
                                     "\tVertexGroup { 1, }\n\tFaces { }\n\tGroups { Matrices { 0 }, }\n", 0,
     "3|Error (line 8): Geoset vertex 0 is in group 1, but it has 1 matrix groups.\n2|Error reading Geoset.\n"},
    {"old form without counts", std::string(s_triangle).substr(0, std::string(s_triangle).find("\tGroups")) +
                                    "\tFaces { }\n\tGroups { Group { Matrices { 0 }, } }\n", 1,
     "3|Error: Expected \"VertexCount\"\n"},
    {"nothing required", "", 1, "3|Error: Expected \"Vertices\"\n3|Error: Expected \"Faces\"\n"
                             "3|Error: Expected \"Groups\"\n"},
  };
  for (const BAD& b : bad) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(ReadGeosetText(b.items, &data, &status), b.ok) << b.name;
    EXPECT_EQ(StatusText(status), b.status) << b.name;
  }
}

TEST_F(GeosetTest, OlderGeosetsCarryTheirAnimation) {
  std::string items = std::string(s_triangle) + "\tFaces { }\n\tstatic Alpha 0.5,\n";
  MDLDATA     old;
  CStatus     status;
  ASSERT_TRUE(ReadGeosetText(items, &old, &status, 500)) << StatusText(status);
  // Reading into the same data adds a second geoset, and its animation takes that geoset's index.
  // A version of 0 counts as an old one here.
  ASSERT_TRUE(ReadGeosetText(items + "\tColor { Linear, 0: { 1, 0, 0 }, }\n", &old, &status, 0)) << StatusText(status);
  ASSERT_EQ(old.geosetAnims.Count(), 2u);
  EXPECT_EQ(old.geosetAnims[0].staticAlpha, 0.5f);
  EXPECT_EQ(old.geosetAnims[0].geosetId, 0u);
  EXPECT_EQ(old.geosetAnims[1].geosetId, 1u) << "the geoset's own index";
  EXPECT_EQ(old.geosetAnims[1].flags, MDLGEOSETANIM_COLOR);
  EXPECT_EQ(old.geosetAnims[1].color.Count(), 1u);

  MDLDATA current;
  status.Clear();
  // The same items fail at version 1300, where alpha is no longer part of a geoset, and no
  // animation is left behind.
  EXPECT_FALSE(ReadGeosetText(items, &current, &status, 1300));
  EXPECT_EQ(StatusLines(status)[0], "3|Error (line 8): Unexpected token \"static\"\n");
  EXPECT_EQ(current.geosetAnims.Count(), 0u);

  MDLDATA twice;
  status.Clear();
  // A static value and a key track are the same item, so a geoset may have one or the other but
  // not both.
  EXPECT_FALSE(ReadGeosetText(items + "\tAlpha { 0: 1, }\n", &twice, &status, 500));
  EXPECT_EQ(StatusLines(status)[0], "3|Error (line 9): Found duplicate \"Alpha\"\n");
}

TEST_F(GeosetTest, TextWriter) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("skinned", &data));
  std::string body = MDLTestTextBody(data);
  EXPECT_NE(body.find("\tBoneIndices 2 {\n\t\t0x00000100,\n\t\t0x00020001,\n\t}\n"
                      "\tBoneWeights 3 {\n\t\t0xFF000000,\n\t\t0x80800000,\n\t\t0x00000001,\n\t}\n"),
            std::string::npos)
      << "each list with its own count";
  EXPECT_NE(body.find("\tMaterialID 1,\n\tSelectionGroup 0,\n}\n"), std::string::npos);
  // Both items depend on other data: MaterialID is written only while the model has materials, and
  // TVertices only while the geoset has texture sets.
  data.materials.SetCount(0);
  for (uint32_t i = 0; i < data.geosets.Count(); ++i)
    data.geosets[i].texCoords.SetCount(0);
  EXPECT_EQ(MDLTestTextBody(data).find("MaterialID"), std::string::npos) << "no materials, no MaterialID";
  EXPECT_EQ(MDLTestTextBody(data).find("TVertices"), std::string::npos);
}

TEST_F(GeosetTest, VectorHelpers) {
  TYGrowableArray<C3Vector> vectors;
  *vectors.New() = C3Vector(1, 2, 3);
  CStatus  status;
  uint32_t used  = 0;
  MDLBytes empty = MDLBytes().Tag("VRTX").U32(0);
  CMDLBuffer in(empty.Data(), (uint32_t)empty.Size());
  ASSERT_TRUE(MDLFileReadVectorChunk(in, MDLTag("VRTX"), "vertex", &vectors, &used, &status));
  EXPECT_EQ(vectors.Count(), 1u) << "a count of 0 leaves the list";
  // The tag and the count, 4 bytes each, are consumed even when no vectors follow.
  EXPECT_EQ(used, 8u);
  MDLBytes other = MDLBytes().Tag("NRMS").U32(1).F32(1).F32(2).F32(3);
  CMDLBuffer wrong(other.Data(), (uint32_t)other.Size());
  // The name passed in appears only in the message; the tag alone decides whether the chunk is
  // accepted.
  EXPECT_FALSE(MDLFileReadVectorChunk(wrong, MDLTag("VRTX"), "facet normal", &vectors, &used, &status));
  EXPECT_EQ(StatusText(status), "2|Invalid facet normal section in Geoset.\n");

  TextReaderFixture f("3 { { 1, 2, 3 }, { 4, 5, 6 }, }");
  TYGrowableArray<C3Vector> read;
  EXPECT_TRUE(MDLFileReadTextVectors(f.m_reader, "normals", &read));
  ASSERT_EQ(read.Count(), 2u);
  EXPECT_EQ(read[1], C3Vector(4, 5, 6));
  // The number in front of the list is a claim to compare with, not a limit: the two vectors are
  // kept, the call succeeds, and the writer below puts out the real count.
  EXPECT_EQ(StatusText(f.m_status), "1|Warning (line 1): Expected 3 \"normals\", but found 2\n");
  CMDLTextBuffer out;
  MDLFileWriteTextVectors(read, MDLTOK_VERTICES, out);
  EXPECT_STREQ(out.Data(), "\tVertices 2 {\n\t\t{ 1, 2, 3 },\n\t\t{ 4, 5, 6 },\n\t}\n");
}
