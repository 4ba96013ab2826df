// Test needs a display
// A skinned model loaded from its file and drawn by the model scene on the OpenGL device under a
// private X server (tools/with-display), read back from the frame: the silhouette of each quad
// against its vertices skinned by their bones and projected, and the layers' colours under the
// fog the device was given.
#include "engine/gx/GxGlTestSupport.h"

#include "../MDLFile/MDLTestSupport.h"
#include "Gxu/Gxu.h"
#include "MDLFile/MDLBone.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLMaterial.h"
#include "MDLFile/MDLModel.h"
#include "MDLFile/MDLSequences.h"
#include "Model/Model.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "YStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

// Screen rectangles of the quads in pixels, x to the right and y down from the top row.
struct RECT {
  float left, top, right, bottom;
};

constexpr float    kLift       = 1.0f;   // the lifting bone's translation along z
const CImVector    kClear(0xFF00C80Au);   // a colour neither layer nor fog gives
const CImVector    kFogColor(0xFF0000FFu);
const CImVector    kMagenta(0xFFFF00FFu);   // the solid texture of a record without a file

// Quads in the plane x = 0, seen from -x: { y0, z0, y1, z1, vertex group }.
struct QUAD {
  float   y0, z0, y1, z1;
  uint8_t group;
};
const QUAD kFogged[2] = {{-3.0f, -1.0f, -1.0f, 1.0f, 0}, {1.0f, -1.0f, 3.0f, 1.0f, 1}};
const QUAD kUnfogged  = {-1.0f, -3.0f, 1.0f, -2.0f, 0};

void AddQuad(MDLGEOSETSECTION* g, const QUAD& q) {
  uint16_t base = (uint16_t)g->vertices.Count();
  const float corners[4][2] = {{q.y0, q.z0}, {q.y1, q.z0}, {q.y1, q.z1}, {q.y0, q.z1}};
  for (const auto& c : corners) {
    *g->vertices.New()     = C3Vector(0.0f, c[0], c[1]);
    *g->normals.New()      = C3Vector(-1.0f, 0.0f, 0.0f);
    *g->vertexGroups.New() = q.group;
    *g->texCoords[0].New() = C2Vector(0.5f, 0.5f);
  }
  for (uint16_t i : {0, 1, 2, 0, 2, 3})
    *g->primitives.vertices.New() = (uint16_t)(base + i);
  g->primitives.counts[0] += 6;
}

// Two matrix groups, one per bone: every geoset is skinned.
MDLGEOSETSECTION* AddGeoset(MDLDATA* d, uint32_t material) {
  MDLGEOSETSECTION* g = d->geosets.New();
  g->texCoords.New();
  *g->primitives.types.New()  = MDLPRIM_TRIANGLES;
  *g->primitives.counts.New() = 0;
  for (uint32_t bone : {0u, 1u}) {
    *g->groupMatrixCounts.New() = 1;
    *g->matrices.New()          = bone;
  }
  g->materialId = material;
  g->extent     = d->model.bounds;
  *g->sequenceExtents.New() = d->model.bounds;
  return g;
}

// Two bones, the second one lifted by its track; a fogged and an unfogged unshaded layer.
void BuildSkinnedQuads(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Quads", sizeof d->model.name);
  d->model.bounds.extentMin = C3Vector(-1.0f, -4.0f, -4.0f);
  d->model.bounds.extentMax = C3Vector(1.0f, 4.0f, 4.0f);
  d->model.bounds.radius    = 6.0f;
  MDLSEQUENCESSECTION* stand = d->sequences.New();
  YStrCopy(stand->name, "Stand", sizeof stand->name);
  stand->end    = 1000;
  stand->extent = d->model.bounds;
  d->textures.New();
  for (uint32_t shading : {MDLLAYER_UNSHADED | MDLLAYER_TWOSIDED,
                           MDLLAYER_UNSHADED | MDLLAYER_TWOSIDED | MDLLAYER_UNFOGGED})
    d->materials.New()->layers.New()->shadingFlags = shading;
  MDLGEOSETSECTION* fogged = AddGeoset(d, 0);
  for (const QUAD& q : kFogged)
    AddQuad(fogged, q);
  AddQuad(AddGeoset(d, 1), kUnfogged);

  MDLBONESECTION* root = d->bones.New();
  YStrCopy(root->name, "Root", sizeof root->name);
  root->objectId     = 0;
  root->geosetAnimId = MDLBONE_NONE;
  MDLBONESECTION* lift = d->bones.New();
  YStrCopy(lift->name, "Lift", sizeof lift->name);
  lift->objectId     = 1;
  lift->parent       = 0;
  lift->geosetAnimId = MDLBONE_NONE;
  lift->translation.interpolationType = MDLINTERP_LINEAR;
  for (uint32_t time : {0u, 1000u}) {
    MDLKEYFRAME<C3Vector>* key = lift->translation.keys.New();
    key->time  = time;
    key->value = C3Vector(0.0f, 0.0f, kLift);
  }
  d->objects.SetCount(2);
  MDLFileRebuildObjectTable(d);
  for (int i = 0; i < 2; ++i)
    *d->pivots.New() = C3Vector(0.0f, 0.0f, 0.0f);
}

class ModelRenderGlTest : public GxGlDeviceTest {
protected:
  void SetUp() override {
    GxGlDeviceTest::SetUp();
    if (!HasDevice())
      return;
    MDLDATA data;
    BuildSkinnedQuads(&data);
    std::vector<uint8_t> file = MDLTestBinary(data);
    ASSERT_GT(file.size(), 4u);
    WriteBytes(m_dir.File("Quads.mdx"), file.data(), file.size());
    UseDataDir();
    AsyncFileReadInitialize();
    TextureInitialize();
    ModelInitialize();
    MODELCREATEPARAMS params;
    params.flags = 0x8000;   // at once
    m_model      = ModelCreate("Quads.mdx", &params, &m_status);
    ASSERT_TRUE(m_model) << StatusText(m_status);
    ASSERT_TRUE(ModelIsLoaded(m_model, 0));
    ASSERT_EQ(ModelSetAnimation(m_model, 0, 0), 1);
  }
  void TearDown() override {
    if (HasDevice()) {
      if (m_model)
        HandleClose(m_model);
      ModelDestroy();
      TextureShutdown();
      AsyncFileReadDestroy();
    }
    GxGlDeviceTest::TearDown();
  }

  // One frame of the model at the origin seen from m_eye along +x; the pixels, row 0 at the top.
  std::vector<CImVector> Shoot() {
    C3Vector origin(0.0f), up(0.0f, 0.0f, 1.0f);
    GxuXformCreateLookAt(&origin, &m_direction, &up, &m_view);
    GxuXformCreateProjection(&m_projection, 0.9f, (float)W / (float)H, 0.5f, 100.0f);
    GxXformSetView(m_view);
    GxXformSetProjection(m_projection);
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    GxSceneSetClearColor(kClear);
    GxSceneClear(3);
    ModelAnimate(m_model);
    ModelSetWorldPosition(m_model, C3Vector(0.0f), 0.0f, up, 1.0f, m_eye, m_direction);
    ModelSceneBegin(m_eye, m_direction);
    ModelSceneSetFrustum();
    ModelAddToScene(m_model, 0);
    ModelSceneRender(&m_status);
    TYGrowableArray<CImVector> pixels;
    EXPECT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
    std::vector<CImVector> out;
    if (pixels.Count() == W * H)
      out.assign(pixels.Data(), pixels.Data() + W * H);
    return out;
  }

  // A model-space point as the device places it: relative to the eye, through view and
  // projection (row vectors), to pixels.
  C2Vector Project(const C3Vector& p) const {
    C3Vector v = p - m_eye;
    double   point[4] = {v.x, v.y, v.z, 1.0};
    for (const C44Matrix* m : {&m_view, &m_projection}) {
      const float* r = &m->a0;
      double       out[4];
      for (int c = 0; c < 4; ++c)
        out[c] = point[0] * r[c] + point[1] * r[4 + c] + point[2] * r[8 + c] + point[3] * r[12 + c];
      std::copy(out, out + 4, point);
    }
    double x = point[0] / point[3], y = point[1] / point[3];
    return C2Vector((float)((x * 0.5 + 0.5) * W), (float)((0.5 - y * 0.5) * H));
  }

  // The quad's corners after its bone, projected.
  RECT Expected(const QUAD& q) const {
    float lift = q.group == 1 ? kLift : 0.0f;
    C2Vector a = Project(C3Vector(0.0f, q.y0, q.z0 + lift)), b = Project(C3Vector(0.0f, q.y1, q.z1 + lift));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }

  static CImVector At(const std::vector<CImVector>& shot, int32_t x, int32_t y) {
    if (shot.size() != W * H || x < 0 || y < 0 || x >= (int32_t)W || y >= (int32_t)H)
      return kClear;
    return shot[(size_t)y * W + (size_t)x];
  }
  static bool Drawn(const std::vector<CImVector>& shot, int32_t x, int32_t y) {
    CImVector c = At(shot, x, y);
    return c.r != kClear.r || c.g != kClear.g || c.b != kClear.b;
  }

  // The covered run through the rectangle's middle row and column: each edge within a pixel of
  // where the projected vertices put it.
  static void ExpectSilhouette(const std::vector<CImVector>& shot, const RECT& r, const char* what) {
    SCOPED_TRACE(what);
    int32_t row = (int32_t)((r.top + r.bottom) * 0.5f), column = (int32_t)((r.left + r.right) * 0.5f);
    ASSERT_TRUE(Drawn(shot, column, row));
    int32_t left = column, right = column, top = row, bottom = row;
    while (Drawn(shot, left - 1, row))
      --left;
    while (Drawn(shot, right + 1, row))
      ++right;
    while (Drawn(shot, column, top - 1))
      --top;
    while (Drawn(shot, column, bottom + 1))
      ++bottom;
    EXPECT_NEAR((float)left, r.left, 1.0f);
    EXPECT_NEAR((float)right + 1.0f, r.right, 1.0f);
    EXPECT_NEAR((float)top, r.top, 1.0f);
    EXPECT_NEAR((float)bottom + 1.0f, r.bottom, 1.0f);
  }

  static void ExpectColor(CImVector got, CImVector want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 2) << what;
    EXPECT_NEAR(got.g, want.g, 2) << what;
    EXPECT_NEAR(got.b, want.b, 2) << what;
  }

  static CImVector Middle(const std::vector<CImVector>& shot, const RECT& r) {
    return At(shot, (int32_t)((r.left + r.right) * 0.5f), (int32_t)((r.top + r.bottom) * 0.5f));
  }

  HMODEL    m_model = nullptr;
  CStatus   m_status;
  C3Vector  m_eye{-12.0f, 0.0f, 0.0f};
  C3Vector  m_direction{1.0f, 0.0f, 0.0f};
  C44Matrix m_view, m_projection;
};

}  // namespace

TEST_F(ModelRenderGlTest, SkinnedSilhouetteFollowsTheProjectedVertices) {
  if (!HasDevice())
    return;
  GxRsSet(GxRs_Fog, 0);
  std::vector<CImVector> shot = Shoot();
  ASSERT_EQ(shot.size(), (size_t)(W * H));
  ExpectSilhouette(shot, Expected(kFogged[0]), "the quad of the root bone");
  ExpectSilhouette(shot, Expected(kFogged[1]), "the quad of the lifted bone");
  ExpectSilhouette(shot, Expected(kUnfogged), "the unfogged quad");
  // The lifted quad stands higher on the screen by its bone's translation.
  EXPECT_LT(Expected(kFogged[1]).top + 10.0f, Expected(kFogged[0]).top);
}

TEST_F(ModelRenderGlTest, LayersTakeTheFogOfTheScene) {
  if (!HasDevice())
    return;
  // With fog, everything past one unit from the eye takes the fog colour whole. Without it the
  // device still holds its first fog colour, red, which no layer may turn on.
  const struct {
    int32_t   fog;
    CImVector fogged;
  } rows[] = {{0, kMagenta}, {1, kFogColor}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fog);
    GxRsSet(GxRs_Fog, row.fog);
    if (row.fog) {
      GxRsSet(GxRs_FogMode, (int32_t)GxFog_Linear);
      GxRsSet(GxRs_FogStart, 0.0f);
      GxRsSet(GxRs_FogEnd, 1.0f);
      GxRsSet(GxRs_FogColor, kFogColor);
    }
    std::vector<CImVector> shot = Shoot();
    ASSERT_EQ(shot.size(), (size_t)(W * H));
    ExpectColor(Middle(shot, Expected(kFogged[0])), row.fogged, "a fogged layer");
    ExpectColor(Middle(shot, Expected(kFogged[1])), row.fogged, "a fogged layer of the lifted bone");
    ExpectColor(Middle(shot, Expected(kUnfogged)), kMagenta, "an unfogged layer");
  }
}
