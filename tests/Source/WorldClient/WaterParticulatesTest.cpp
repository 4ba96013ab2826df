// The underwater specks: moving with the camera (slide, wrap, re-scatter), the strict view test,
// the per-frame quad limit, the texture cells and the density check.
#include "WorldFixture.h"

#include "Services/Texture.h"
#include "WorldClient/WaterParticulates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using NQuillan::C3Vector;

// Drives a cloud of 4000 underwater specks through its public calls and checks the result in two
// places: the particle positions read back directly, and the draws recorded by the test device.
// Each test starts from a new cloud of type 1 in a cube of side 30, which must be enabled before
// it draws. Camera positions passed to Update move the specks, which are stored relative to the
// camera, and Render turns the visible ones into quads. The device is a member, so it exists
// before SetUp creates the texture system and the specks.
class WaterParticulatesTest : public testing::Test {
protected:
  void SetUp() override {
    TextureInitialize();
    m_specks = std::make_unique<CWaterParticulates>(1.0f / 36.0f, 30.0f, "Textures\\WaterPoop02.pxp");
  }
  void TearDown() override {
    // The specks go before the texture system they were created under; the device outlives both,
    // as members are destroyed after TearDown.
    m_specks.reset();
    TextureShutdown();
  }
  // Every particle at one camera-relative point; the identity view looks along +z.
  void PlaceAll(const C3Vector& p) {
    for (uint32_t i = 0; i < m_specks->Count(); ++i)
      m_specks->ParticleAt(i).position = p;
  }
  WorldDeviceScope                    m_device;
  std::unique_ptr<CWaterParticulates> m_specks;
};

TEST_F(WaterParticulatesTest, ConstructorScattersInsideTheCube) {
  EXPECT_EQ(m_specks->Count(), 4000u);
  EXPECT_EQ(m_specks->Type(), 1u);
  for (uint32_t i = 0; i < 4000; ++i) {
    const CWaterParticulates::Particle& p = m_specks->ParticleAt(i);
    // Half of the side of 30 given in SetUp.
    ASSERT_LE(std::fabs(p.position.x), 15.0f);
    ASSERT_LE(std::fabs(p.position.z), 15.0f);
    // Sizes spread from half to one and a half times the constructor's 1/36, the upper end
    // excluded.
    ASSERT_GE(p.size, 0.5f / 36.0f);
    ASSERT_LT(p.size, 1.5f / 36.0f);
  }
}

TEST_F(WaterParticulatesTest, FollowsTheCameraWrapsAndRescattersAfterAJump) {
  m_specks->Reset(3);   // no drift
  m_specks->Enable(true);
  // The first update gives the cloud its camera position, so that the next one has a movement to
  // measure from.
  m_specks->Update(0.1f, C3Vector(0, 0, 0));
  // 14.1 + 1 = 15.1 lies 0.1 past the face at 15, so the point must reappear 0.1 inside the
  // opposite face, at -14.9.
  m_specks->ParticleAt(0).position = C3Vector(14.1f, 0.0f, 0.0f);
  m_specks->ParticleAt(1).position = C3Vector(0.0f, 2.0f, 0.0f);
  // The camera moves 1 along -x: the cloud slides by +1, and the point past the face comes in
  // from the other one.
  m_specks->Update(0.1f, C3Vector(-1, 0, 0));
  EXPECT_NEAR(m_specks->ParticleAt(0).position.x, -15.0f + 0.1f, 1e-4f);
  EXPECT_NEAR(m_specks->ParticleAt(1).position.x, 1.0f, 1e-6f);
  EXPECT_NEAR(m_specks->ParticleAt(1).position.y, 2.0f, 1e-6f);

  // A jump longer than the side scatters anew instead of sliding by 31.
  PlaceAll(C3Vector(0.0f));
  // From x = -1 to 30 is a move of 31, more than the side of 30.
  m_specks->Update(0.1f, C3Vector(30, 0, 0));
  uint32_t moved = 0;
  for (uint32_t i = 0; i < 4000; ++i)
    moved += m_specks->ParticleAt(i).position.x != 0.0f || m_specks->ParticleAt(i).position.y != 0.0f;
  // A few specks may land on zero by chance, so not quite all 4000 have to move.
  EXPECT_GT(moved, 3990u);
  // Scattering anew must keep the type chosen by Reset.
  EXPECT_EQ(m_specks->Type(), 3u);
}

TEST_F(WaterParticulatesTest, DraftDriftsSlowlyAndMagmaSinks) {
  m_specks->Reset(2);
  m_specks->Enable(true);
  // A step of zero seconds sets the camera position without drift, so the next step shows the
  // drift alone.
  m_specks->Update(0.0f, C3Vector(0, 0, 0));
  m_specks->ParticleAt(0).position = C3Vector(0.0f);
  m_specks->Update(0.5f, C3Vector(0, 0, 0));
  // Half a second with a still camera lowers the speck by 0.01.
  EXPECT_NEAR(m_specks->ParticleAt(0).position.z, -0.01f, 1e-7f);
  // Water sways by at most the amplitude (below 0.01) per frame, all particles alike.
  m_specks->Reset(0);
  m_specks->ParticleAt(0).position = C3Vector(0.0f);
  m_specks->ParticleAt(1).position = C3Vector(1.0f);
  for (int i = 0; i < 100; ++i) {
    C3Vector before = m_specks->ParticleAt(0).position;
    m_specks->Update(0.1f, C3Vector(0, 0, 0));
    ASSERT_LE((m_specks->ParticleAt(0).position - before).Mag(), 0.01f);
  }
  C3Vector p = m_specks->ParticleAt(0).position;
  EXPECT_GT(p.Mag(), 0.0f);
  // Both specks began 1 apart on each axis, and a sway shared by the whole cloud leaves that gap
  // as it was.
  EXPECT_NEAR((m_specks->ParticleAt(1).position - p).x, 1.0f, 1e-5f);
}

TEST_F(WaterParticulatesTest, DrawsAtMost666QuadsOfVisibleParticles) {
  EXPECT_EQ(m_specks->Render(), 0u) << "disabled";
  EXPECT_TRUE(m_device->drawn.empty());
  m_specks->Enable(true);
  // All 4000 stand in plain view, so the limit alone decides how many are drawn.
  PlaceAll(C3Vector(0.0f, 0.0f, 5.0f));
  EXPECT_EQ(m_specks->Render(), 666u);
  ASSERT_EQ(m_device->drawn.size(), 1u);
  const DrawRecord& d = m_device->drawn[0];
  EXPECT_EQ(d.prim, (uint32_t)GxPrim_Triangles);
  // Two triangles per quad: 666 x 6 = 3996 indices, over 666 x 4 = 2664 vertices.
  EXPECT_EQ(d.count, 3996u);
  EXPECT_EQ(d.vertexCount, 2664u);
  EXPECT_EQ(d.blend, (int32_t)GxBlend_Alpha);
  EXPECT_EQ(d.depthWrite, 0);
  EXPECT_EQ(d.fog, 0);
  // The second quad starts at vertex 4; its triangles 4-5-6 and 7-6-5 share the edge between 5 and
  // 6.
  const uint16_t quad[6] = {4, 5, 6, 7, 6, 5};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(d.indices[6 + i], quad[i]);
  // Particle 0 takes cell 8 (column 4), particle 1 the first of its type's sequence.
  float s = m_specks->ParticleAt(0).size;
  // Each quad holds four corners, so texCoords[0] belongs to particle 0 and texCoords[4] to
  // particle 1.
  EXPECT_FLOAT_EQ(d.texCoords[0].x, 4 * WATERPARTICULATES_CELL);
  EXPECT_FLOAT_EQ(d.texCoords[1].y, WATERPARTICULATES_CELL);
  EXPECT_FLOAT_EQ(d.positions[0].x, -0.5f * s);
  EXPECT_FLOAT_EQ(d.positions[0].y, 0.5f * s);
  EXPECT_FLOAT_EQ(d.texCoords[4].x, 0.0f);
  EXPECT_EQ(d.colors[0].Packed(), 0xFFFFFFFFu);
  // Every corner of the first quad: position, colour and cell corner.
  const float h = 0.5f * s, c = WATERPARTICULATES_CELL, u = 4 * c;
  // Corners run top left, bottom left, top right, bottom right. The top of the quad has v = 0, so
  // v grows as y falls.
  const struct {
    float x, y, u, v;
  } corners[4] = {{-h, h, u, 0}, {-h, -h, u, c}, {h, h, u + c, 0}, {h, -h, u + c, c}};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(d.positions[k].x, corners[k].x) << k;
    EXPECT_FLOAT_EQ(d.positions[k].y, corners[k].y) << k;
    EXPECT_FLOAT_EQ(d.positions[k].z, 5.0f) << k;
    EXPECT_EQ(d.colors[k].Packed(), 0xFFFFFFFFu) << k;
    EXPECT_FLOAT_EQ(d.texCoords[k].x, corners[k].u) << k;
    EXPECT_FLOAT_EQ(d.texCoords[k].y, corners[k].v) << k;
  }
}

TEST_F(WaterParticulatesTest, FrustumEdgesAreOutside) {
  m_specks->Enable(true);
  // At depth 5 the view reaches 5 to each side, so the first four points lie exactly on a side
  // plane. The last two are at the eye and behind it.
  const C3Vector edges[] = {{5, 0, 5}, {-5, 0, 5}, {0, 5, 5}, {0, -5, 5}, {0, 0, 0}, {0, 0, -5}};
  for (const C3Vector& p : edges) {
    PlaceAll(p);
    EXPECT_EQ(m_specks->Render(), 0u) << p.x << " " << p.y << " " << p.z;
  }
  // The other specks still stand at the last edge point, behind the eye, so exactly this one
  // passes: 4.99 is less than its depth of 5.
  m_specks->ParticleAt(7).position = C3Vector(4.99f, -4.99f, 5.0f);
  EXPECT_EQ(m_specks->Render(), 1u);
}

TEST_F(WaterParticulatesTest, MagmaIsFoggedAndUsesItsCells) {
  m_specks->Reset(6);
  m_specks->Enable(true);
  PlaceAll(C3Vector(0.0f, 0.0f, 5.0f));
  m_specks->SetDensity(0.5f);
  // Half of the 4000 specks stay in use.
  EXPECT_EQ(m_specks->Count(), 2000u);
  m_specks->Render();
  ASSERT_EQ(m_device->drawn.size(), 1u);
  EXPECT_EQ(m_device->drawn[0].fog, 1);
  EXPECT_FLOAT_EQ(m_device->drawn[0].texCoords[4].y, 2 * WATERPARTICULATES_CELL);   // cell 9: row 2
}

TEST_F(WaterParticulatesTest, DensityOutsideTheUnitRangeIsFatal) {
  // A death test runs its statement in a child process, so the specks here are unchanged for the
  // second check. The text is matched as a pattern against the child's error output.
  EXPECT_DEATH(m_specks->SetDensity(1.5f), "percent >= 0.0f && percent <= 1.0f");
  EXPECT_DEATH(m_specks->SetDensity(-0.1f), "percent >= 0.0f && percent <= 1.0f");
}
