// Collision on the generated sample map through the world's own facets: walking across the hill
// stays on the ground, and a drop onto the ground lands on it once.
#include "../../WorldClient/MapFileFixture.h"

#include "Object/Collide/Collide.h"
#include "Object/Movement/Movement.h"
#include "YMem.h"

#include <cmath>

using NQuillan::C3Vector;

namespace {

constexpr float SKIN = 1.0f / 720.0f;

// Counted at namespace scope because the landing hook is a plain function pointer and can't
// capture.
uint32_t s_landed = 0;

class CollideMapTest : public MapFileTest {
protected:
  void SetUp() override {
    MapFileTest::SetUp();
    // If the map fails to load, SetUp stops here and the hooks are never installed; TearDown has
    // to cope with that.
    ASSERT_NO_FATAL_FAILURE(LoadSampleMap());
    SMovementHooks hooks{};
    hooks.onMoverLanded = [](uint32_t, uint64_t) { ++s_landed; };
    MovementSetHooks(&hooks);
    s_landed = 0;
  }
  void TearDown() override {
    // The hooks go first, so that nothing reports a landing while the map is taken down. The map
    // is unloaded only if it is active, which it isn't after a failed load.
    MovementSetHooks(nullptr);
    if (CMap::bActive)
      MapUnload();
    MapFileTest::TearDown();
  }
  // The highest ground on a coarse grid: the hill's top.
  static C3Vector HillTop() {
    C3Vector best(0, 0, -1e9f);
    for (float x = -450; x <= 450; x += 15)
      for (float y = -450; y <= 450; y += 15) {
        float z = CMap::GetHeight(x, y);
        if (z > best.z)
          best = C3Vector(x, y, z);
      }
    return best;
  }
};

TEST_F(CollideMapTest, WalkingAcrossTheHillStaysOnTheGround) {
  C3Vector top = HillTop();
  ASSERT_GT(top.z, 30.0f) << "the sample's hill";
  // Starts 60 before the top and 7 to the side. 170 slices of 0.7 make 119, so an unhindered walk
  // ends 59 past the top; the test asks for 50.
  C3Vector start(top.x - 60.0f, top.y + 7.0f, 0.0f);
  start.z = CMap::GetHeight(start.x, start.y);
  CMovement mover(start, 0.0f, 0xF130000000000042ull);
  mover.m_moveFlags = MOVEFLAG_FORWARD;
  uint32_t now = 1000;
  float    highest = start.z;
  for (int i = 0; i < 170; ++i) {
    // A halt in one slice must not end the whole walk, so the flag is cleared before each request.
    mover.m_moveFlags &= ~MOVEFLAG_HALTED;
    mover.MoveRequest(now, 100, C3Vector(0.7f, 0.0f, 0.0f));
    now += 100;
    const C3Vector& p = mover.m_position;
    float ground = CMap::GetHeight(p.x, p.y);
    // The lower bound allows only the skin, since sinking into the ground is the failure looked
    // for. The upper bound is a whole step, because the walker may ride above the sampled height
    // while it climbs.
    ASSERT_GE(p.z, ground - SKIN) << "slice " << i << " at " << p.x << "," << p.y;
    ASSERT_LE(p.z, ground + mover.m_stepHeight) << "slice " << i << " at " << p.x << "," << p.y;
    highest = std::fmax(highest, p.z);
  }
  EXPECT_GT(mover.m_position.x, top.x + 50.0f) << "crossed the hill";
  // Shows that the path really went over the hill; it passes 7 to the side of the top, hence the
  // margin of 5.
  EXPECT_GT(highest, top.z - 5.0f);
}

TEST_F(CollideMapTest, ADropOntoTheGroundLandsOnItOnce) {
  C3Vector p(20.0f, 30.0f, 0.0f);
  float    ground = CMap::GetHeight(p.x, p.y);
  p.z = ground + 20.0f;
  CMovement mover(p, 0.0f, 0xF130000000000042ull);
  mover.StartFall(1000);
  uint32_t now = 1000;
  // A drop of 20 takes about a second and a half, so 40 slices of 100 ms are plenty; the limit
  // only stops a fall that never ends.
  for (int i = 0; i < 40 && (mover.m_moveFlags & MOVEFLAG_MASK_TRANSFALL); ++i) {
    // NotifyMoveChanges gets the flags from before the request, so they have to be saved before
    // MoveRequest changes them. The landing hook is expected to fire once over the whole fall.
    uint32_t before = mover.m_moveFlags;
    int      result = mover.MoveRequest(now, 100, C3Vector(0.0f));
    mover.NotifyMoveChanges(now, result, before, 0);
    now += 100;
  }
  EXPECT_FALSE(mover.IsFalling());
  EXPECT_NEAR(mover.m_position.z, ground, SKIN);
  EXPECT_EQ(s_landed, 1u);
}

TEST_F(CollideMapTest, WalkingRequestsAllocateNothingAfterTheFirst) {
  C3Vector start(20.0f, 30.0f, 0.0f);
  start.z = CMap::GetHeight(start.x, start.y);
  CMovement mover(start, 0.0f, 0xF130000000000042ull);
  mover.m_moveFlags = MOVEFLAG_FORWARD;
  // This first request may allocate its working buffers; counting starts after it.
  mover.MoveRequest(1000, 100, C3Vector(0.7f, 0.0f, 0.0f));
  uint64_t allocs0, frees0, allocs1, frees1;
  YMemGetCallCounts(&allocs0, &frees0);
  for (uint32_t i = 0; i < 1000; ++i) {
    // Position and flags are put back each round, so all the requests do the same work on the same
    // ground and none runs off the map.
    mover.m_position = start;
    mover.m_moveFlags = MOVEFLAG_FORWARD;
    mover.MoveRequest(1100 + i * 100, 100, C3Vector(0.7f, 0.0f, 0.0f));
  }
  YMemGetCallCounts(&allocs1, &frees1);
  EXPECT_EQ(allocs1 - allocs0, 0u);
  // Guards the zero above: requests that did no walking would allocate nothing either. A full
  // slice covers 0.7.
  EXPECT_GT(mover.m_position.x, start.x + 0.5f) << "it walked";
}

}  // namespace
