// Textures, materials, geosets and geoset colours of a model file: the binary image and the
// parsed model give the same records, and every damaged or inconsistent file is refused whole
// without a read outside the image.
#include "Model/ModelSections.h"

#include "../MDLFile/MDLTestSupport.h"
#include "MDLFile/MDLAttachment.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLGeosetAnim.h"
#include "MDLFile/MDLMaterial.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using NQuillan::C2Vector;
using NQuillan::C3Vector;

namespace {

// One load and everything it produced. The instance in data is owned here, and shared holds one
// reference taken at construction, so a test can drop a refused load and a finished one in the
// same way.
struct LOADED {
  std::unique_ptr<CModelData> data;
  CModelShared*               shared = ModelSharedCreate("test");
  CStatus                     status;
  int                         result = 0;

  // The instance goes before the shared record it was built on. release() hands the pointer over,
  // so that ModelDestroyData is the only one to free it and the unique_ptr does not delete it
  // again.
  ~LOADED() {
    if (data)
      ModelDestroyData(data.release());
    HandleClose(shared);
  }
  // The cast is not checked: call this only after a load with complex = true, which is the default
  // in Load and LoadImage.
  CModelComplex* Complex() const { return static_cast<CModelComplex*>(data.get()); }
};

// A fresh instance of the form the test asks for.
std::unique_ptr<CModelData> NewData(bool complex) {
  if (complex)
    return std::unique_ptr<CModelData>(new CModelComplex);
  return std::unique_ptr<CModelData>(new CModelSimple);
}

// Holds one cube as editable data. A test changes m_data, calls Load to write and read it in both
// forms, then checks each form with ForBoth.
class ModelGeometry : public ::testing::Test {
protected:
  void SetUp() override {
    MDLFileInitialize();
    ASSERT_TRUE(MDLGenBuild("cube", &m_data));
  }

  // The binary image written from the data, and both loads of it.
  void Load(uint32_t flags = 0, bool complex = true) {
    // The image is written from m_data at the time of the call, so every edit has to be made
    // before Load. ModelCreateGeometry below reads the same m_data directly, which is what makes
    // the two results comparable.
    m_file = MDLTestBinary(m_data);
    ASSERT_FALSE(m_file.empty());
    LoadImage(m_file, flags, complex);
    // A new LOADED for each call drops the result of the call before, so a test can run Load once
    // for every row of a table.
    m_parsed = std::make_unique<LOADED>();
    m_parsed->data   = NewData(complex);
    m_parsed->result = ModelCreateGeometry(&m_data, m_counts, flags, m_parsed->data.get(), m_parsed->shared,
                                           &m_parsed->status);
  }
  void LoadImage(const std::vector<uint8_t>& file, uint32_t flags = 0, bool complex = true) {
    m_loaded = std::make_unique<LOADED>();
    m_loaded->data   = NewData(complex);
    // The loader takes the sections without the first four bytes of the file, so the pointer moves
    // forward by 4 and the length shrinks by 4. If only one of the two changed, the end of the
    // image would be four bytes off.
    m_loaded->result = ModelLoadGeometry(file.data() + 4, (uint32_t)file.size() - 4, m_counts, flags,
                                         m_loaded->data.get(), m_loaded->shared, &m_loaded->status);
  }
  void ExpectBoth() {
    // A failed expectation prints the status text, which says what the loader refused.
    ASSERT_TRUE(m_loaded->result) << StatusText(m_loaded->status);
    ASSERT_TRUE(m_parsed->result) << StatusText(m_parsed->status);
  }
  // Each form in turn.
  void ForBoth(const std::function<void(const LOADED&)>& check) {
    // The binary form comes first, then the parsed one. Only Load fills m_parsed; LoadImage alone
    // leaves it as it was, so tests of raw images look at m_loaded directly.
    for (const LOADED* l : {m_loaded.get(), m_parsed.get()}) {
      SCOPED_TRACE(l == m_loaded.get() ? "binary" : "parsed");
      check(*l);
    }
  }

  // Declared first, so it is built before the loads and destroyed after them. The loaded instances
  // hold textures, which are released while the device scope still exists.
  CGxTestDeviceScope       m_device;
  MDLDATA                  m_data;
  // One bone matrix and no texture animations. The tables below rely on both: matrix 1 is refused
  // as "1 of 1 bone", and texture animation 0 is already past the count.
  MODELGEOMETRYCOUNTS      m_counts{1, 0};
  std::vector<uint8_t>     m_file;
  std::unique_ptr<LOADED>  m_loaded, m_parsed;
};

const CModelMaterial* MaterialOf(const LOADED& l, uint32_t i) {
  return static_cast<CModelComplex*>(l.data.get())->m_materials[i];
}

// Replaces all three primitive lists of the geoset. Types and counts run in parallel, one entry a
// primitive, and the vertex list holds the indices of all primitives one after another.
void SetPrimitives(MDLGEOSETSECTION& g, std::initializer_list<std::pair<uint8_t, uint32_t>> prims) {
  g.primitives.types.SetCount(0);
  g.primitives.counts.SetCount(0);
  g.primitives.vertices.SetCount(0);
  for (const auto& [type, count] : prims) {
    *g.primitives.types.New()  = type;
    *g.primitives.counts.New() = count;
    // The indices run 0, 1, 2, 3, 0, 1 and so on, starting again at 0 for each primitive. They
    // stay below 4, so they are valid in a geoset with at least four vertices, however long the
    // primitive is.
    for (uint32_t i = 0; i < count; ++i)
      *g.primitives.vertices.New() = (uint16_t)(i % 4);
  }
}

}  // namespace

TEST_F(ModelGeometry, CubeGivesTheSameRecordsFromBothForms) {
  Load();
  ExpectBoth();
  ForBoth([](const LOADED& l) {
    const CGeosetShared& g = l.shared->m_geosets[0];
    EXPECT_EQ(l.shared->m_numGeosets, 1u);
    EXPECT_EQ(l.shared->m_numLayers, 1u);
    // 24 is 6 faces with 4 corners each: corners are not shared between faces, since each face has
    // its own normal.
    EXPECT_EQ(g.position.Count(), 24u);
    EXPECT_EQ(g.normal.Count(), 24u);
    ASSERT_EQ(g.texCoord.Count(), 1u);
    EXPECT_EQ(g.texCoord[0][2], C2Vector(1.0f, 1.0f));
    ASSERT_EQ(g.primitive.Count(), 1u);
    EXPECT_EQ(g.primitive[0].type, 3u);
    // 6 faces of 2 triangles with 3 indices each make 36, held in one primitive of device type 3,
    // the type the join test below expects for triangles.
    EXPECT_EQ(g.primitive[0].vertexCount, 36u);
    EXPECT_EQ(g.primitiveVertices[5], 3u);
    EXPECT_EQ(g.center, C3Vector(0.0f));
    EXPECT_EQ(g.radius, 1.75f);
    EXPECT_EQ(g.skinned, 0u);
    const CModelComplex* c = static_cast<CModelComplex*>(l.data.get());
    // Opaque white: all four channels are at 255.
    EXPECT_EQ(c->m_colors[0].m_color.Packed(), 0xFFFFFFFFu);
    ASSERT_EQ(c->m_textures.Count(), 1u);
    EXPECT_TRUE(c->m_textures[0].m_texture);
    EXPECT_EQ(c->m_geosets.Count(), 1u);
  });
}

TEST_F(ModelGeometry, MaterialsLayersAndTexturesMatch) {
  // One change to the cube, the check that both forms must pass, and the load flags. The flags
  // matter as much as the change: the two sphere map rows differ in nothing else.
  struct ROW {
    const char* what;
    std::function<void(MDLDATA&)> change;
    std::function<void(const LOADED&)> check;
    uint32_t flags;
  } rows[] = {
      {"blend and modulate2x",
       [](MDLDATA& d) {
         // Mode 2 keeps its number as a blend, while mode 6 on the second layer becomes blend 5.
         // The check reads the second from both the instance's layer and the shared one, which
         // have to agree.
         d.materials[0].layers[0].filterMode = 2;
         d.materials[0].layers.New()->filterMode = 6;
       },
       [](const LOADED& l) {
         const CModelMaterial* m = MaterialOf(l, 0);
         ASSERT_EQ(m->m_layers.Count(), 2u);
         EXPECT_EQ(m->m_layers[0].m_blend, 2u);
         EXPECT_EQ(m->m_layers[1].m_blend, 5u);
         EXPECT_EQ(m->m_shared->m_layers[1].m_blend, 5u);
         // The change sets no shading flag, so the depth write flag on both layers follows from
         // their blend modes.
         EXPECT_EQ(m->m_layers[0].m_flags, (uint32_t)TEXLAYER_NODEPTHWRITE);
         EXPECT_EQ(m->m_layers[1].m_flags, (uint32_t)TEXLAYER_NODEPTHWRITE);
         // The shared layer count follows the number of layers in the file: the unchanged cube
         // gives 1, and the added layer makes it 2.
         EXPECT_EQ(l.shared->m_numLayers, 2u);
       },
       0},
      {"shading flags",
       [](MDLDATA& d) { d.materials[0].layers[0].shadingFlags = MDLLAYER_UNSHADED | MDLLAYER_UNFOGGED | MDLLAYER_NODEPTHTEST; },
       [](const LOADED& l) {
         // The comparison is with the whole flag word, so it also fails if the layer picks up a
         // flag that the file did not ask for.
         EXPECT_EQ(MaterialOf(l, 0)->m_layers[0].m_flags,
                   (uint32_t)(TEXLAYER_UNSHADED | TEXLAYER_UNFOGGED | TEXLAYER_NODEPTHTEST));
       },
       0},
      {"sphere map",
       [](MDLDATA& d) { d.materials[0].layers[0].shadingFlags = MDLLAYER_SPHEREENVMAP; },
       [](const LOADED& l) {
         const CModelMaterial* m = MaterialOf(l, 0);
         // The coordinate set is -1, which names none of the geoset's sets, while the instance's
         // coordinate mode stays 0. Texture mode is 1 without load flags; the next row repeats the
         // change under 0x100000 and gets 3.
         EXPECT_EQ(m->m_shared->m_layers[0].m_stage[0].coordSet, -1);
         EXPECT_EQ(m->m_layers[0].m_coordMode, 0u);
         EXPECT_EQ(m->m_shared->m_layers[0].m_stage[0].texMode, 1u);
       },
       0},
      {"sphere map with the texture LOD bias", [](MDLDATA& d) { d.materials[0].layers[0].shadingFlags = MDLLAYER_SPHEREENVMAP; },
       [](const LOADED& l) { EXPECT_EQ(MaterialOf(l, 0)->m_shared->m_layers[0].m_stage[0].texMode, 3u); }, 0x100000},
      {"alpha and priority plane",
       [](MDLDATA& d) {
         d.materials[0].layers[0].staticAlpha = 0.5f;
         d.materials[0].priorityPlane         = 3;
       },
       [](const LOADED& l) {
         // Half of the range is cut down to 127, not rounded up to 128. The geoset colour test
         // expects the same of its alpha.
         EXPECT_EQ(MaterialOf(l, 0)->m_layers[0].m_alpha, 127u);
         EXPECT_EQ(MaterialOf(l, 0)->m_shared->m_priorityPlane, 3u);
       },
       0},
      {"texture animation past the load's count stays still", [](MDLDATA& d) { d.materials[0].layers[0].textureAnimId = 0; },
       [](const LOADED& l) {
         // The id from the file is kept, but the stage is not marked as animated, because m_counts
         // announces no texture animations and id 0 is therefore out of range.
         EXPECT_EQ(MaterialOf(l, 0)->m_shared->m_layers[0].m_stage[0].texAnimId, 0);
         EXPECT_EQ(MaterialOf(l, 0)->m_shared->m_layers[0].m_stage[0].animated, 0u);
       },
       0},
      {"replaceable id with an empty path is magenta",
       [](MDLDATA& d) {
         // Both parts of the change are needed: the id marks the texture as replaceable, and the
         // zero first character leaves no path to load.
         d.textures[0].replaceableId = 11;
         d.textures[0].image[0]      = 0;
       },
       [](const LOADED& l) {
         // Solid textures are shared by colour, so asking for the same colour again gives the same
         // handle and a plain comparison is enough. The call takes a reference of its own, which
         // is closed below.
         HTEXTURE magenta = TextureCreateSolid(NQuillan::CImVector(0xFFFF00FFu), nullptr);
         EXPECT_EQ(l.Complex()->m_textures[0].m_texture, magenta);
         EXPECT_EQ(l.Complex()->m_textures[0].m_replaceableId, 11u);
         HandleClose(magenta);
       },
       0},
      {"replaceable id under 0x800 is magenta", [](MDLDATA& d) { d.textures[0].replaceableId = 1; },
       [](const LOADED& l) {
         // Here the path stays in the record and only the id is set, so it is load flag 0x800 that
         // makes the texture magenta.
         HTEXTURE magenta = TextureCreateSolid(NQuillan::CImVector(0xFFFF00FFu), nullptr);
         EXPECT_EQ(l.Complex()->m_textures[0].m_texture, magenta);
         HandleClose(magenta);
       },
       0x800},
  };
  for (ROW& row : rows) {
    SCOPED_TRACE(row.what);
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild("cube", &data));
    row.change(data);
    // The two lists that the rows change are replaced whole from a newly built cube. No row sees
    // the edits of the one before it, and the geosets in m_data stay untouched.
    std::swap(m_data.materials, data.materials);
    std::swap(m_data.textures, data.textures);
    Load(row.flags);
    ExpectBoth();
    ForBoth(row.check);
  }
}

TEST_F(ModelGeometry, PrimitivesJoinOnlyListTypes) {
  struct ROW {
    std::initializer_list<std::pair<uint8_t, uint32_t>> prims;
    std::vector<std::pair<uint32_t, uint32_t>> expected;   // device type, vertex count
  } rows[] = {
      {{{MDLPRIM_TRIANGLES, 3}, {MDLPRIM_TRIANGLES, 6}, {MDLPRIM_TRIANGLES, 3}}, {{3, 12}}},
      {{{MDLPRIM_TRIANGLES, 3}, {MDLPRIM_TRIANGLESTRIP, 4}, {MDLPRIM_TRIANGLES, 3}}, {{3, 3}, {4, 4}, {3, 3}}},
      {{{MDLPRIM_TRIANGLESTRIP, 4}, {MDLPRIM_TRIANGLESTRIP, 4}}, {{4, 4}, {4, 4}}},
      {{{MDLPRIM_LINES, 2}, {MDLPRIM_LINES, 4}, {MDLPRIM_POINTS, 1}, {MDLPRIM_TRIANGLEFAN, 3}}, {{1, 6}, {0, 1}, {5, 3}}},
  };
  for (const ROW& row : rows) {
    // Only the primitive lists change between rows. The indices stay below 4, so the cube's 24
    // vertices fit every row.
    SetPrimitives(m_data.geosets[0], row.prims);
    Load();
    ExpectBoth();
    ForBoth([&](const LOADED& l) {
      const CGeosetShared& g = l.shared->m_geosets[0];
      // Has to stop the check on a mismatch, since the loop below indexes the primitives by the
      // expected count.
      ASSERT_EQ(g.primitive.Count(), row.expected.size());
      for (uint32_t i = 0; i < row.expected.size(); ++i) {
        EXPECT_EQ(g.primitive[i].type, row.expected[i].first) << i;
        EXPECT_EQ(g.primitive[i].vertexCount, row.expected[i].second) << i;
      }
    });
  }
}

TEST_F(ModelGeometry, StaticModelsGetOneMatrixGroup) {
  // These lists would be refused in an animated load: there are no groups at all, and 3 group
  // bytes stand against 24 vertices. Flag 0x100 loads without animation, so the lists are ignored
  // and replaced by one group that holds matrix 0.
  m_data.geosets[0].groupMatrixCounts.SetCount(0);
  m_data.geosets[0].matrices.SetCount(0);
  m_data.geosets[0].vertexGroups.SetCount(3);   // not checked without animation
  Load(0x100);
  ExpectBoth();
  ForBoth([](const LOADED& l) {
    const CGeosetShared& g = l.shared->m_geosets[0];
    ASSERT_EQ(g.vertexGroup.Count(), 1u);
    EXPECT_EQ(g.vertexGroup[0], 0u);
    ASSERT_EQ(g.groupMatrixCounts.Count(), 1u);
    EXPECT_EQ(g.groupMatrixCounts[0], 1u);
    ASSERT_EQ(g.matrices.Count(), 1u);
    EXPECT_EQ(g.matrices[0], 0u);
    ASSERT_EQ(g.boneWeights.Count(), 24u);
    // Vertex 23 is the last of the 24. Its weight is 255 in the top byte and 0 in the other three,
    // so the whole weight lies on a single bone, and all its bone indices are 0.
    EXPECT_EQ(g.boneWeights[23], 0xFF000000u);
    EXPECT_EQ(g.boneIndices[23], 0u);
  });
}

TEST_F(ModelGeometry, GeosetAnimationColours) {
  // The colour lands on geoset 0, since geosetId is left as New gives it. Each channel has its own
  // value, so swapped channels would show: alpha 0.5 becomes 127, red 1.0 becomes 255, and green
  // and blue are 0.
  MDLGEOSETANIMSECTION* a = m_data.geosetAnims.New();
  a->staticAlpha   = 0.5f;
  a->staticColor.r = 1.0f;
  a->staticColor.g = 0.0f;
  a->staticColor.b = 0.0f;
  Load();
  ExpectBoth();
  ForBoth([](const LOADED& l) {
    const CGeosetColor& c = l.Complex()->m_colors[0];
    EXPECT_EQ(c.m_color.a, 127u);
    EXPECT_EQ(c.m_color.r, 255u);
    EXPECT_EQ(c.m_color.g, 0u);
    EXPECT_EQ(c.m_color.b, 0u);
    // The alpha is also kept as the unrounded float beside the packed colour, where it is only
    // 127.
    EXPECT_EQ(c.m_staticAlpha, 0.5f);
  });
}

TEST_F(ModelGeometry, NormalLinesUnderFlag1AreParsedOnly) {
  // A cube of 8 corners with their normals.
  MDLGEOSETSECTION& g = m_data.geosets[0];
  // Every list with one entry a vertex has to shrink together. A geoset whose normals or vertex
  // groups differ in number from its positions is refused, as the table of inconsistent files
  // shows.
  g.vertices.SetCount(8);
  g.normals.SetCount(8);
  g.vertexGroups.SetCount(8);
  g.texCoords[0].SetCount(8);
  for (uint32_t i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the signs of x, y and z, which gives every corner once. For
    // example, i = 5 is binary 101 and gives (1, -1, 1).
    g.vertices[i] = C3Vector(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    // The factor is one over the square root of 3. A corner (±1, ±1, ±1) has the length root 3, so
    // the normal has length 1 and the drawn line keeps its own length.
    g.normals[i]  = g.vertices[i] * 0.57735026f;
    g.vertexGroups[i] = 0;
  }
  // The cube's own indices were made for 24 vertices and could point past the 8 that are left. The
  // six new ones also fix where the line indices begin: at entry 6.
  SetPrimitives(g, {{MDLPRIM_TRIANGLES, 6}});
  Load(0x01);
  ExpectBoth();
  const CGeosetShared& parsed = m_parsed->shared->m_geosets[0];
  // The 8 corners are followed by 8 line ends, one for each normal. The second primitive is a line
  // list with two indices a normal, 16 in all.
  ASSERT_EQ(parsed.position.Count(), 16u);
  ASSERT_EQ(parsed.primitive.Count(), 2u);
  EXPECT_EQ(parsed.primitive[1].type, 1u);
  EXPECT_EQ(parsed.primitive[1].vertexCount, 16u);
  for (uint32_t i = 0; i < 8; ++i) {
    // Each line takes two entries after the six triangle indices. For i = 2 they are entries 10
    // and 11, holding vertex 2 and its line end, vertex 10.
    uint16_t from = parsed.primitiveVertices[6 + 2 * i], to = parsed.primitiveVertices[7 + 2 * i];
    EXPECT_EQ(from, i);
    EXPECT_EQ(to, 8 + i);
    EXPECT_NEAR((parsed.position[to] - parsed.position[from]).Mag(), 0.12f, 1e-5f);
  }
  // The binary load under the same flag adds nothing and keeps the 8 positions of the file.
  EXPECT_EQ(m_loaded->shared->m_geosets[0].position.Count(), 8u);
}

TEST_F(ModelGeometry, SimpleFormHoldsFiveGeosets) {
  MDLGEOSETSECTION copy = m_data.geosets[0];   // New may move the list
  for (int i = 0; i < 4; ++i)
    *m_data.geosets.New() = copy;
  // The second argument asks for the simple form, so the check must cast to CModelSimple and must
  // not call Complex().
  Load(0, false);
  ExpectBoth();
  ForBoth([](const LOADED& l) {
    EXPECT_EQ(static_cast<CModelSimple*>(l.data.get())->m_geosets.Count(), 5u);
    // Each geoset points at the colour of its own position, so the last of five has index 4.
    EXPECT_EQ(l.shared->m_geosets[4].colorIndex, 4u);
  });
}

// Inconsistent data written as a well-formed file: both forms refuse it.
TEST_F(ModelGeometry, InconsistentFilesAreRefused) {
  // The message is a piece of the status text. Looking for it shows that the load failed for the
  // intended reason and not for another one that the same change brought about.
  struct ROW {
    const char* what;
    std::function<void(MDLDATA&)> change;
    const char* message;
  } rows[] = {
      {"256 geosets", [](MDLDATA& d) {
         // The cube's own geoset and 255 copies make 256, the first number above the limit of
         // 0xff.
         MDLGEOSETSECTION copy = d.geosets[0];
         for (int i = 0; i < 255; ++i)
           *d.geosets.New() = copy;
       }, "numGeosets <= 0xff"},
      {"normals", [](MDLDATA& d) { d.geosets[0].normals.SetCount(23); }, "numVertices == numNormals"},
      {"counts and types", [](MDLDATA& d) { *d.geosets[0].primitives.counts.New() = 0; }, "numPrimCounts == numPrimTypes"},
      {"layer alpha 1.5", [](MDLDATA& d) { d.materials[0].layers[0].staticAlpha = 1.5f; }, "255.9999f"},
      {"layer alpha NaN", [](MDLDATA& d) { d.materials[0].layers[0].staticAlpha = NAN; }, "255.9999f"},
      {"line loop", [](MDLDATA& d) { SetPrimitives(d.geosets[0], {{MDLPRIM_LINELOOP, 3}}); }, "type < NUMPRIMITIVES"},
      {"type 10", [](MDLDATA& d) { SetPrimitives(d.geosets[0], {{10, 3}}); }, "type < NUMPRIMITIVES"},
      {"index past the vertices", [](MDLDATA& d) { d.geosets[0].primitives.vertices[7] = 24; }, "names a vertex"},
      {"last index 0xFFFF", [](MDLDATA& d) {
         // The very last index gets the largest 16-bit value. This catches a check that stops one
         // entry early, or one that wraps when it adds 1 to the index.
         TYGrowableArray<uint16_t>& v = d.geosets[0].primitives.vertices;
         v[v.Count() - 1] = 0xFFFF;
       }, "index 65535 names a vertex of 24"},
      {"counts past the indices", [](MDLDATA& d) { d.geosets[0].primitives.counts[0] = 37; }, "do not add up"},
      {"material id", [](MDLDATA& d) { d.geosets[0].materialId = 1; }, "uses material 1 of 1"},
      {"texture id", [](MDLDATA& d) { d.materials[0].layers[0].textureId = 1; }, "uses texture 1 of 1"},
      {"vertex groups", [](MDLDATA& d) { d.geosets[0].vertexGroups.SetCount(23); }, "skinning lists"},
      {"group byte", [](MDLDATA& d) { d.geosets[0].vertexGroups[3] = 1; }, "vertex group 1 of 1"},
      {"empty group", [](MDLDATA& d) { d.geosets[0].groupMatrixCounts[0] = 0; *d.geosets[0].groupMatrixCounts.New() = 1; },
       "is empty"},
      {"group sizes", [](MDLDATA& d) { *d.geosets[0].matrices.New() = 0; }, "do not add up to the 2 matrices"},
      {"matrix past the bones", [](MDLDATA& d) { d.geosets[0].matrices[0] = 1; }, "matrix 1 of 1 bone"},
      {"geoset animation id", [](MDLDATA& d) { d.geosetAnims.New()->geosetId = 1; }, "geoset 1 of 1"},
      {"geoset animation colour", [](MDLDATA& d) { d.geosetAnims.New()->staticColor.g = -0.5f; }, "255.9999f"},
  };
  for (ROW& row : rows) {
    SCOPED_TRACE(row.what);
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild("cube", &data));
    row.change(data);
    // Every list that a row may change is replaced from the new cube, so the damage of one row
    // cannot hide that of the next. A row that changes another list, such as the textures, needs a
    // swap of its own here.
    std::swap(m_data.geosets, data.geosets);
    std::swap(m_data.materials, data.materials);
    std::swap(m_data.geosetAnims, data.geosetAnims);
    Load();
    ForBoth([&](const LOADED& l) {
      EXPECT_FALSE(l.result);
      EXPECT_NE(StatusText(l.status).find(row.message), std::string::npos) << StatusText(l.status);
    });
  }
}

// Byte-level damage to the sections: refused, never read outside the image.
TEST_F(ModelGeometry, DamagedImagesAreRefused) {
  // The good image is taken apart into the bodies of its sections. Each row damages one body and
  // the file is put together again, so the rest of it stays valid.
  std::vector<uint8_t> good = MDLTestBinary(m_data);
  std::vector<uint8_t> texs, mtls, geos;
  ASSERT_TRUE(MDLTestSection(good, "TEXS", &texs));
  ASSERT_TRUE(MDLTestSection(good, "MTLS", &mtls));
  ASSERT_TRUE(MDLTestSection(good, "GEOS", &geos));
  // Wraps each body in a new section made from its current bytes. A shortened or lengthened body
  // therefore still sits in a well-formed section, and the loader has to find the damage inside
  // it.
  auto file = [&](const std::vector<uint8_t>& t, const std::vector<uint8_t>& m, const std::vector<uint8_t>& g,
                  const MDLBytes& extra = MDLBytes()) {
    MDLBytes b = MDLBytes().Section("TEXS", MDLBytes().Raw(t.data(), t.size()))
                     .Section("MTLS", MDLBytes().Raw(m.data(), m.size()))
                     .Section("GEOS", MDLBytes().Raw(g.data(), g.size()))
                     .Raw(extra);
    return MDLTestFile(b).Vector();
  };
  // Overwrites four bytes of a copy; the vector is taken by value, so the good body stays as it
  // was. GEOS holds its count at 0, the size of the first record at 4, the first tag at 8 and the
  // vertex count at 12. MTLS holds its count at 0 and the size of the first record at 8.
  auto patched = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  // In the row "geoset record cut" the body loses 4 bytes and the record size becomes the old body
  // size less 8: 4 for the count and 4 for the cut. The record again ends exactly with the
  // section, so the outer checks pass and the contents have to be found short.
  auto cut = [](std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
  };
  // Adds four zero bytes behind the last record. The count is still right, so only a check for
  // leftover bytes can refuse the section.
  auto grown = [](std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() + 4);
    return bytes;
  };
  // A single extra byte keeps the section from being a whole number of texture records.
  std::vector<uint8_t> texs2 = texs;
  texs2.push_back(0);
  struct ROW {
    const char*          what;
    std::vector<uint8_t> file;
    const char*          message;
  } rows[] = {
      {"TEXS not whole records", file(texs2, mtls, geos), "are not whole textures"},
      {"material count", file(texs, patched(mtls, 0, 0x7FFFFFFF), geos), "does not fit the section"},
      {"material record overrun", file(texs, patched(mtls, 8, 0x1000), geos), "runs past the section"},
      {"material trailing bytes", file(texs, grown(mtls), geos), "after the last material"},
      {"geoset count", file(texs, mtls, patched(geos, 0, 0x7FFFFFFF)), "does not fit the section"},
      {"geoset record overrun", file(texs, mtls, patched(geos, 4, 0x7FFFFFF0)), "runs past the section"},
      {"geoset trailing bytes", file(texs, mtls, grown(geos)), "after the last geoset"},
      {"geoset record cut", file(texs, mtls, patched(cut(geos, 4), 4, (uint32_t)geos.size() - 8)), "extent"},
      {"missing vertex tag", file(texs, mtls, patched(geos, 8, 0x58585858)), "VRTX"},
      {"vertex count", file(texs, mtls, patched(geos, 12, 0x7FFFFFFF)), "VRTX"},
      {"geoset animation id", file(texs, mtls, geos, MDLBytes().Section("GEOA", MDLBytes().U32(1).U32(28).U32(4).F32(1).F32(1).F32(1).F32(1).U32(0))),
       "geoset 4 of 1"},
      {"geoset animation overrun", file(texs, mtls, geos, MDLBytes().Section("GEOA", MDLBytes().U32(1).U32(64).U32(0).Zeros(20))),
       "runs past the section"},
  };
  for (ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // Only the binary form is loaded: this damage lies in the bytes and has no counterpart in
    // parsed data.
    LoadImage(row.file);
    EXPECT_FALSE(m_loaded->result);
    EXPECT_NE(StatusText(m_loaded->status).find(row.message), std::string::npos) << StatusText(m_loaded->status);
  }
}

MDLBytes AttachmentRecord(uint32_t objectId, uint32_t id, const char* path) {
  MDLBytes node = MDLBytes::Node("a", objectId, -1, MDLOBJ_TYPE_ATTACHMENT);
  // The record size counts itself: 4 for the size, then the node, 4 for the id, 1 byte and a path
  // field of 260. The path always takes its full 260 bytes, also when it is empty.
  return MDLBytes().U32((uint32_t)(4 + node.Size() + 4 + 1 + 260)).Raw(node).U32(id).U8(0).Text(path, 260);
}

TEST_F(ModelGeometry, AttachmentsMapLinkPointsAndMergeChildMessages) {
  // The ids run against the order of the records: the first record has id 3, the second id 1. A
  // table filled by record order instead of by id would fail.
  MDLBytes records = AttachmentRecord(0, 3, "Missing\\Child.mdx").Raw(AttachmentRecord(1, 1, ""));
  MDLBytes written = MDLTestFile(MDLBytes().Section("ATCH", MDLBytes().U32(2).U32(3).Raw(records)));
  CStatus  read;
  MDLDATA  parsed;
  ASSERT_TRUE(MDLTestReadBinary(written, &parsed, &read)) << StatusText(read);
  m_file = written.Vector();
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form ? "parsed" : "binary");
    CModelComplex data;
    CModelShared* shared = ModelSharedCreate("test");
    CStatus       status;
    int result = form ? ModelCreateAttachments(&parsed, &data, shared, &status)
                      : ModelLoadAttachments(m_file.data() + 4, (uint32_t)m_file.size() - 4, &data, shared, &status);
    ASSERT_TRUE(result) << StatusText(status);
    // The section gives 3 as the highest id, so the table has 4 entries, 0 to 3. Point 3 leads to
    // the first record and point 1 to the second; an id that no record uses holds -1.
    ASSERT_EQ(shared->m_linkPoints.Count(), 4u);
    EXPECT_EQ(shared->m_linkPoints[0], -1);
    EXPECT_EQ(shared->m_linkPoints[1], 1);
    EXPECT_EQ(shared->m_linkPoints[3], 0);
    // Each record gets a slot and a status byte, even without a child model. The second record has
    // an empty path, so its slot exists and its list is empty.
    EXPECT_EQ(data.m_attachments.Count(), 2u);
    EXPECT_EQ(data.m_attachStatus.Count(), 2u);
    EXPECT_TRUE(data.m_attachments[1].IsEmpty());
    std::vector<std::string> lines = StatusLines(status);
    ASSERT_GE(lines.size(), 2u) << StatusText(status);
    // Neither form exists: the parsed read's error, merged under the name at its severity.
    EXPECT_EQ(lines[0], "3|Missing\\Child.mdx:\n") << StatusText(status);
    // rfind with position 0 tests only whether the line starts with the text, so the wording after
    // the name is left open.
    EXPECT_EQ(lines[1].rfind("3|Missing\\Child.mdl", 0), 0u) << StatusText(status);
    HandleClose(shared);
  }
}

TEST_F(ModelGeometry, AttachmentIdsAboveTheLimitAreRefused) {
  MDLBytes record = AttachmentRecord(0, 5, "");
  struct ROW {
    uint32_t    highest;
    // The record's id is 5. 0xFFFFFFFF would wrap to 0 if 1 were added for the table size, 0x10000
    // is the first value above the limit, and 4 is a valid highest id that the record itself
    // exceeds.
    const char* message;
  } rows[] = {{0xFFFFFFFFu, "at most 65535"}, {0x10000, "at most 65535"}, {4, "above the highest"}};
  for (const ROW& row : rows) {
    MDLBytes file = MDLTestFile(MDLBytes().Section("ATCH", MDLBytes().U32(1).U32(row.highest).Raw(record)));
    CModelComplex data;
    CModelShared* shared = ModelSharedCreate("test");
    CStatus       status;
    EXPECT_FALSE(ModelLoadAttachments(file.Data() + 4, (uint32_t)file.Size() - 4, &data, shared, &status));
    EXPECT_NE(StatusText(status).find(row.message), std::string::npos) << StatusText(status);
    HandleClose(shared);
  }
}
