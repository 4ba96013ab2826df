// Transports with the test clock: key-frame interpolation, speed and direction, the map-object
// transport's two paths with their waits, passengers, and hostile key frames and speeds.
#include "GameObjectFixture.h"

#include "Object/ObjectClient/MovementHooks.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGWorldFrame.h"
#include "Source/WorldFrameScope.h"
#include "Source/WorldFrameScope.h"

#include "Quillan/C4Quaternion.h"

#include <cmath>
#include <vector>

using namespace gotest;
using NQuillan::C3Vector;

namespace {
// The low 16 bits serve as the entry of a map-object transport: 16 for GO_A and 17 for GO_B.
constexpr uint64_t GO_A   = 0xF110000100000010ull;
constexpr uint64_t GO_B   = 0xF110000100000011ull;
constexpr uint64_t UNIT_A = 0xF130000100000030ull;

// Counts error reports between resets. It is a static because the handler is a plain function
// without a context argument.
uint32_t s_reports;
int CountReport(uint32_t, const char*, const char*, int, const char*) {
  ++s_reports;
  return 0;
}

testpeer::MoveRecord At(float x, float y, float z, float facing = 0.0f) {
  testpeer::MoveRecord move;
  move.pos[0] = x, move.pos[1] = y, move.pos[2] = z, move.facing = facing;
  return move;
}

// Path 4 uses the y values as written, and any other number mirrors and stretches them by 1.5, so
// the third point is (120, 40, 3) on path 4 and (120, -60, 3) on path 5. SetUp writes these points
// to the table and the fresh-evaluation test builds its own splines from them, so both sides must
// use this one source.
std::vector<C3Vector> CurvedPath(uint32_t path) {
  float f = path == 4 ? 1.0f : -1.5f;
  return {C3Vector(-100, 0, 0),        C3Vector(0, 0, 0),          C3Vector(120, 40 * f, 3),
          C3Vector(250, 35 * f, 7),    C3Vector(380, 130 * f, 2), C3Vector(520, 90 * f, 0), C3Vector(600, 100 * f, 1)};
}

// Stricter than ==: 0 and -0 differ, and a NaN equals an identical NaN. It catches a kept result
// that is merely close to a recomputed one.
bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

void ExpectNear(const C3Vector& v, const C3Vector& want, const char* what) {
  EXPECT_NEAR(v.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(v.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(v.z, want.z, 1e-3f) << what;
}
}  // namespace

// Supplies the key-frame and path tables the transports read when they are created, and counts the
// reports raised meanwhile. KeyFrames selects its keys by entry, while MapObjectTransport names
// its paths and speed in the record.
class GameObjectTransportsTest : public GameObjectTest {
protected:
  void SetUp() override {
    GameObjectTest::SetUp();
    // The counter outlives a test, so it is cleared before the handler can count again.
    s_reports = 0;
    YErrRegisterHandler(CountReport);
    // Entry 20: three keys; 21 one key; 22 two keys at 0; 23 equal times; 24 not starting at 0.
    DbcWriter keys = TableWriter("TransportAnimation.dbc");
    struct Key {
      int32_t entry, time;
      float   x, y;
    } rows[] = {{20, 0, 0, 0},   {20, 1000, 10, 0}, {20, 2000, 10, 10}, {21, 0, 5, 5},     {22, 0, 1, 1},
                {22, 0, 2, 2},   {23, 0, 0, 0},     {23, 500, 1, 0},    {23, 500, 2, 0},   {24, 100, 1, 1},
                {24, 200, 2, 2}};
    // Row IDs follow the order of the list, so the keys of one entry are stored by rising or equal
    // time.
    int32_t id = 1;
    for (const Key& k : rows)
      keys.AddRow().Int("ID", id++).Int("TransportEntry", k.entry).Int("TimeMs", k.time).Float("Position", 0, k.x)
          .Float("Position", 1, k.y);
    PutTable("TransportAnimation.dbc", &g_transportAnimationDB, keys);
    // Path 1 runs 600 units along x from 0, path 2 300 units along y at x = 1000 (both straight,
    // with a control point before and after); path 3 has two points.
    DbcWriter nodes = TableWriter("TaxiPathNode.dbc");
    id = 1;
    // i runs from -1 to 3 and gives x = -300, 0, 300, 600 and 900. The outer two only shape the
    // curve, which leaves the 600 units from 0 to 600 to travel. Path 2 does the same with steps
    // of 150 along y.
    for (int i = -1; i <= 3; ++i)
      nodes.AddRow().Int("ID", id++).Int("PathID", 1).Float("Position", 0, 300.0f * i);
    for (int i = -1; i <= 3; ++i)
      nodes.AddRow().Int("ID", id++).Int("PathID", 2).Float("Position", 0, 1000.0f).Float("Position", 1, 150.0f * i);
    // Two points leave nothing between the outer control points, so path 3 stands for a path too
    // short to travel.
    nodes.AddRow().Int("ID", id++).Int("PathID", 3).Float("Position", 0, 1.0f);
    nodes.AddRow().Int("ID", id++).Int("PathID", 3).Float("Position", 0, 2.0f);
    // Paths 4 and 5 bend, so their frames turn along the way.
    for (uint32_t path = 4; path <= 5; ++path)
      for (const C3Vector& p : CurvedPath(path))
        nodes.AddRow().Int("ID", id++).Int("PathID", (int32_t)path).Float("Position", 0, p.x).Float("Position", 1, p.y)
            .Float("Position", 2, p.z);
    PutTable("TaxiPathNode.dbc", &g_taxiPathNodeDB, nodes);
  }
  void TearDown() override {
    // Removed before the base teardown, so reports raised while the objects are destroyed are not
    // counted.
    YErrRemoveHandler(CountReport);
    GameObjectTest::TearDown();
  }

  // The entry does double duty: it is the key of the cached record and the TransportEntry by which
  // the transport finds its key frames. The result is null if the object could not be created.
  CGGameObjectTransport* KeyFrames(uint64_t guid, int32_t entry, const testpeer::MoveRecord& move = {}) {
    GameObjectStats_C stats = Stats(GAMEOBJECT_TYPE_TRANSPORT);
    CGGameObject_C*   go    = CreateGO(guid, entry, {}, &stats, move);
    return go ? static_cast<CGGameObjectTransport*>(go->m_baseObj) : nullptr;
  }
  // The record's first three data values are path 1, path 2 and the speed. A path number without
  // usable rows is allowed and gives that leg no travel time.
  CGGameObjectMOTransport* MapObjectTransport(uint64_t guid, int32_t speed, int32_t path1 = 1, int32_t path2 = 2,
                                              const testpeer::MoveRecord& move = {}) {
    GameObjectStats_C stats = Stats(GAMEOBJECT_TYPE_MO_TRANSPORT, {path1, path2, speed});
    CGGameObject_C*   go    = CreateGO(guid, (int32_t)(guid & 0xFFFF), {}, &stats, move);
    return go ? static_cast<CGGameObjectMOTransport*>(go->m_baseObj) : nullptr;
  }
};

// The time wraps at the last key, 2000, and offsets are added to the placed position. At 1500 the
// transport is halfway from (10, 0) to (10, 10), so at (110, 205); at 3999 the wrapped time is
// 1999 and y is 209.99; at 4000 it is back at the start.
TEST_F(GameObjectTransportsTest, KeyFramesAreInterpolatedAroundThePlacedPosition) {
  CGGameObjectTransport* t = KeyFrames(GO_A, 20, At(100, 200, 300));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->NumKeys(), 3u);
  EXPECT_EQ(s_reports, 0u);
  struct Row {
    uint32_t now;
    C3Vector at;
  } rows[] = {
    {2500, C3Vector(105, 200, 300)},  // t = 500: halfway along the first segment
    {1500, C3Vector(110, 205, 300)},  {4000, C3Vector(100, 200, 300)}, {3999, C3Vector(110, 209.99f, 300)},
    {1000, C3Vector(110, 200, 300)},
  };
  for (const Row& r : rows) {
    t->UpdateTime(r.now, 0.1f);
    C3Vector p;
    t->GetPosition(&p);
    ExpectNear(p, r.at, std::to_string(r.now).c_str());
  }
}

TEST_F(GameObjectTransportsTest, KeyOffsetsTurnWithTheObjectsRotation) {
  // A quarter turn about z: x becomes y.
  float s = sqrtf(0.5f);
  // The quaternion (0, 0, s, s) is a quarter turn about z. At time 500 the key offset is (5, 0),
  // which the turn makes (0, 5).
  GameObjectStats_C stats = Stats(GAMEOBJECT_TYPE_TRANSPORT);
  CGGameObject_C* go = CreateGO(GO_A, 20, {{GO_FIELD(GAMEOBJECT_ROTATION + 2), Bits(s)}, {GO_FIELD(GAMEOBJECT_ROTATION + 3), Bits(s)}},
                                &stats);
  auto* t = static_cast<CGGameObjectTransport*>(go->m_baseObj);
  t->UpdateTime(2500, 0.1f);
  C3Vector p;
  t->GetPosition(&p);
  ExpectNear(p, C3Vector(0, 5, 0), "rotated");
}

// Speed is the distance of the last step divided by the elapsed seconds: from x = 5 at 500 to x =
// 10 at 1000 in 0.5 s gives 10.
TEST_F(GameObjectTransportsTest, SpeedAndDirectionFollowTheLastStep) {
  CGGameObjectTransport* t = KeyFrames(GO_A, 20);
  t->UpdateTime(500, 0.5f);
  t->UpdateTime(1000, 0.5f);
  EXPECT_NEAR(t->Speed(), 10.0f, 1e-3f);
  ExpectNear(t->Direction(), C3Vector(1, 0, 0), "moving");
  // The same time again means no distance, so the speed falls to 0. The direction keeps its last
  // value because a step of length zero has none.
  t->UpdateTime(1000, 0.5f);   // at rest
  EXPECT_EQ(t->Speed(), 0.0f);
  ExpectNear(t->Direction(), C3Vector(1, 0, 0), "kept");
  // The position does change here, but with zero seconds there is nothing to divide by, so the
  // previous speed of 0 is kept.
  t->UpdateTime(1500, 0.0f);   // no time passed: the speed stays
  EXPECT_EQ(t->Speed(), 0.0f);
  C3Vector v;
  TransportGetVelocity(&v, GO_A);
  ExpectNear(v, C3Vector(0, 0, 0), "velocity");
}

// Each faulty set gives exactly one report, and so does entry 25, which has no rows at all. The
// transport is still created, without key frames, and remains at its placed position.
TEST_F(GameObjectTransportsTest, BadKeyFramesAreReportedAndTheTransportStaysPlaced) {
  struct Row {
    int32_t entry;
    bool    found;
  } rows[] = {{21, true}, {22, true}, {23, true}, {24, true}, {25, false}};
  uint64_t guid = GO_A;
  for (const Row& r : rows) {
    s_reports = 0;
    CGGameObjectTransport* t = KeyFrames(guid++, r.entry, At(7, 8, 9));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(s_reports, 1u) << r.entry;
    EXPECT_FALSE(t->HasKeyFrames());
    // Includes times after the last key and the largest 32-bit value, so stepping must work
    // without a period to wrap by.
    for (uint32_t now : {0u, 499u, 500u, 2000u, 0xFFFFFFFFu})
      t->UpdateTime(now, 0.1f);
    C3Vector p;
    t->GetPosition(&p);
    ExpectNear(p, C3Vector(7, 8, 9), std::to_string(r.entry).c_str());
  }
}

// At speed 10 the legs of 600 and 300 units take 60000 and 30000 ms, and two waits of 20000
// complete the period of 130000. The transport waits until 20000, travels path 1 until 80000,
// waits at the start of path 2 until 100000 and travels until 130000.
TEST_F(GameObjectTransportsTest, MapObjectTransportsWaitAtTheStartOfEachPath) {
  CGGameObjectMOTransport* t = MapObjectTransport(GO_A, 10);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Duration(0), 60000u);
  EXPECT_EQ(t->Duration(1), 30000u);
  EXPECT_EQ(t->Period(), 130000u);
  struct Row {
    uint32_t now;
    C3Vector at;
  } rows[] = {
    {0, C3Vector(0, 0, 0)},          {19999, C3Vector(0, 0, 0)},        {50000, C3Vector(300, 0, 0)},
    {80000, C3Vector(1000, 0, 0)},   {99999, C3Vector(1000, 0, 0)},     {115000, C3Vector(1000, 150, 0)},
    {245000, C3Vector(1000, 150, 0)}, {129999, C3Vector(1000, 300, 0)},
  };
  // At 50000 it has travelled 30000 of 60000 ms, so x is 300. 245000 wraps to 115000, which is
  // halfway along path 2 at y = 150.
  for (const Row& r : rows) {
    t->UpdateTime(r.now, 0.1f);
    C3Vector p;
    t->GetPosition(&p);
    EXPECT_NEAR(p.x, r.at.x, 0.05f) << r.now;
    EXPECT_NEAR(p.y, r.at.y, 0.05f) << r.now;
  }
  t->UpdateTime(115000, 0.1f);
  EXPECT_NEAR(t->GetFacing(), -M_PI / 2, 1e-4);   // against its travel along +y
  t->UpdateTime(50000, 0.1f);
  // Pi and -pi are the same heading, and rounding decides which one comes out, so only the size is
  // compared.
  EXPECT_NEAR(fabs(t->GetFacing()), M_PI, 1e-4);  // against its travel along +x
}

// A waiting transport keeps its frame instead of evaluating it again: every step, in any order,
// must place it exactly where a fresh evaluation of the same path and parameter does.
TEST_F(GameObjectTransportsTest, MapObjectStepsMatchAFreshEvaluationOfTheirFrame) {
  CGGameObjectMOTransport* t = MapObjectTransport(GO_A, 10, 4, 5);
  ASSERT_NE(t, nullptr);
  auto* go = static_cast<CGGameObject_C*>(ClntObjMgrGetObjectPtr(GO_A));
  // Independent splines over the same points as the table rows; they give the expected frames
  // without using anything the transport has kept.
  NQuillan::C3SplineCatmullRom paths[2];
  for (uint32_t i = 0; i < 2; ++i) {
    std::vector<C3Vector> points = CurvedPath(4 + i);
    ASSERT_TRUE(paths[i].SetPoints(points.data(), (uint32_t)points.size()));
  }
  // Held in 64 bits so that the sums with the waits below can't wrap before they are reduced by
  // the period.
  uint64_t d1 = t->Duration(0), d2 = t->Duration(1), period = t->Period();
  ASSERT_GT(d1, 0u);
  ASSERT_GT(d2, 0u);
  uint32_t w = MOTRANSPORT_WAIT_MS;
  // Waits, their ends, both paths' first and last steps, repeats, the period's wrap and jumps
  // back, including between the two paths' starts (u = 0 on both).
  uint64_t nows[] = {0,          16,          0,           w - 1,      w,          w,          w + 16,
                     w + 16,     d1 + w - 1,  d1 + w,      d1 + w,     0,          d1 + w + 16,
                     d1 + 2 * w, d1 + 2 * w + 16, period - 1, period,   period + 16, w + 16,
                     d1 + w,     d1 + 2 * w - 1, period - 1, w / 2,     w + d1 / 2, w + d1 / 2};
  // Carried from step to step like the transport's own facing, because a frame without a
  // horizontal direction leaves the previous value in place.
  float facing = t->GetFacing();
  for (uint64_t n : nows) {
    uint32_t now = (uint32_t)n;
    t->UpdateTime(now, 0.016f);
    uint64_t tt   = go->SyncedTime(now) % period;
    // A path owns the wait at its own start. Path 1 therefore lasts until d1 + w, and the second
    // wait already belongs to path 2 with u = 0.
    uint32_t path = tt < d1 + w ? 0 : 1;
    float    u    = 0.0f;
    // During the waits u stays 0. The division is done in double and rounded to float once at the
    // end; another order of rounding could change the last bit and fail the comparison.
    if (tt >= w && tt < d1 + w)
      u = (float)((double)(tt - w) / (double)d1);
    else if (tt >= d1 + 2 * w)
      u = (float)((double)(tt - d1 - 2 * w) / (double)d2);
    NQuillan::C34Matrix frame;
    paths[path].Frame(u, frame, NQuillan::SPLINE_ARCLENGTH);
    // The frame's first axis points along the travel. It is projected onto the ground plane and
    // normalised, and both components are negated because the object faces backwards. Below a
    // length of 2^-22 the direction is too small to use.
    double x = frame.a0, y = frame.a1, length = std::sqrt(x * x + y * y);
    if (length >= 1.0 / (1 << 22))
      facing = (float)std::atan2(-y / length, -x / length);
    C3Vector p;
    t->GetPosition(&p);
    EXPECT_TRUE(SameBits(p.x, frame.d0) && SameBits(p.y, frame.d1) && SameBits(p.z, frame.d2))
        << now << ": " << p.x << "," << p.y << "," << p.z << " against " << frame.d0 << "," << frame.d1 << "," << frame.d2;
    EXPECT_TRUE(SameBits(t->GetFacing(), facing)) << now << ": " << t->GetFacing() << " against " << facing;
  }
}

// The kept linear part of the world matrix follows every change of the rotation and scale fields.
TEST_F(GameObjectTransportsTest, KeyFrameWorldMatrixMatchesARebuiltOne) {
  CGGameObjectTransport* t = KeyFrames(GO_A, 20, At(100, 200, 300));
  ASSERT_NE(t, nullptr);
  auto* go = static_cast<CGGameObject_C*>(ClntObjMgrGetObjectPtr(GO_A));
  float s  = sqrtf(0.5f);
  // Consecutive rows repeat a pair or change only the rotation or only the scale, so a kept matrix
  // that misses either change is found. (0, 0, 0, 0) and (1e-4, 0, 0, 0) must count as no
  // rotation.
  struct Row {
    float    q[4], scale;
    uint32_t now;
  } rows[] = {
      {{0, 0, 0, 0}, 1.0f, 500},      {{0, 0, 0, 0}, 1.0f, 700},    {{0, 0, s, s}, 1.0f, 900},
      {{0, 0, s, s}, 2.5f, 1100},     {{0, 0, s, s}, 2.5f, 1300},   {{0.5f, 0.5f, 0.5f, 0.5f}, 2.5f, 1500},
      {{1e-4f, 0, 0, 0}, 2.5f, 1700}, {{0, 0, s, -s}, 0.5f, 1900},  {{0, 0, s, -s}, 0.5f, 1900},
      {{0, 0, 0, 0}, 1.0f, 2100},
  };
  for (const Row& r : rows) {
    // Written straight into the fields without an update message, so UpdateTime itself has to
    // notice the change.
    memcpy(&go->m_gameObj->words[GAMEOBJECT_ROTATION], r.q, sizeof r.q);
    go->m_obj->scaleX = r.scale;
    t->UpdateTime(r.now, 0.1f);
    NQuillan::C4Quaternion q;
    q.Set(r.q[0], r.q[1], r.q[2], r.q[3]);
    // The squared length of 1e-4 is 1e-8, below the limit of 1e-6, so the identity is used. The
    // negated comparison also catches a NaN, for which a plain "less than" would be false.
    if (!(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-6f))
      q = NQuillan::C4Quaternion();
    NQuillan::C34Matrix want;
    want.Rotate(q);
    want.Scale(r.scale);
    C3Vector p;
    t->GetPosition(&p);
    want.d0 = p.x, want.d1 = p.y, want.d2 = p.z;
    const NQuillan::C34Matrix& m = go->WorldMatrix();
    // Reads the matrix as twelve consecutive floats starting at a0: nine for rotation and scale,
    // then three for the position.
    const float* got  = &m.a0;
    const float* plan = &want.a0;
    for (int i = 0; i < 12; ++i)
      EXPECT_TRUE(SameBits(got[i], plan[i])) << r.now << " element " << i << ": " << got[i] << " against " << plan[i];
    // The object shows no model and so has no extent of its own; its bounds shrink to the
    // position.
    const NQuillan::CAaBox& box = go->WorldBounds();
    EXPECT_TRUE(SameBits(box.min.x, p.x) && SameBits(box.min.y, p.y) && SameBits(box.min.z, p.z)) << r.now;
    EXPECT_TRUE(SameBits(box.max.x, p.x) && SameBits(box.max.y, p.y) && SameBits(box.max.z, p.z)) << r.now;
  }
}

// Speeds are limited to 1 to 60: 0 and -5 act as 1 and need 600000 ms for the 600 units, while
// 1000 acts as 60 and needs 10000. Paths 3, 0 and 99 give no travel time.
TEST_F(GameObjectTransportsTest, HostileSpeedsAndShortPaths) {
  struct Row {
    int32_t  speed, path1;
    uint32_t d1;
  } rows[] = {{0, 1, 600000}, {-5, 1, 600000}, {1000, 1, 10000}, {60, 1, 10000}, {10, 3, 0}, {10, 0, 0}, {10, 99, 0}};
  uint64_t guid = GO_A;
  for (const Row& r : rows) {
    CGGameObjectMOTransport* t = MapObjectTransport(guid++, r.speed, r.path1);
    EXPECT_EQ(t->Duration(0), r.d1) << r.speed << " " << r.path1;
    // The two waits alone add 40000 ms, so the period is never 0 even when a path can't be used,
    // and the time can still be wrapped.
    EXPECT_EQ(t->Period(), r.d1 + t->Duration(1) + 40000u);
    for (uint32_t now : {0u, 25000u, 0xFFFFFFFFu})
      t->UpdateTime(now, 0.0f);
  }
}

// Without paths the transport stays where it was placed. The point (1, 0, 0) is turned to (0, 1,
// 0) and then moved by (10, 20, 30); the other order would turn the translation as well.
TEST_F(GameObjectTransportsTest, TransportMatrixTranslatesThenTurnsAboutZ) {
  MapObjectTransport(GO_A, 10, 0, 0, At(10, 20, 30, (float)M_PI / 2));
  ASSERT_TRUE(TransportIsTransport(GO_A));
  NQuillan::C44Matrix m;
  TransportGetMatrix(&m, GO_A);
  ExpectNear(C3Vector(1, 0, 0) * m, C3Vector(10, 21, 30), "matrix");
  EXPECT_NEAR(TransportGetFacing(GO_A), M_PI / 2, 1e-6);
}

TEST_F(GameObjectTransportsTest, QueriesOfOtherGuidsAreNeutral) {
  GameObjectStats_C chest = Stats(GAMEOBJECT_TYPE_CHEST);
  CreateGO(GO_B, 40, {}, &chest);
  // The test for being a transport is a plain question and must not report anything. The functions
  // further down expect a transport, and each of the five calls adds one report.
  EXPECT_FALSE(TransportIsTransport(0x1234));
  EXPECT_FALSE(TransportIsTransport(GO_B));
  EXPECT_EQ(s_reports, 0u);   // silent
  NQuillan::C44Matrix m;
  TransportGetMatrix(&m, GO_B);
  ExpectNear(C3Vector(1, 2, 3) * m, C3Vector(1, 2, 3), "identity");
  EXPECT_EQ(TransportGetFacing(0x1234), 0.0f);
  // Starts at 5 so that the zero must have been written by the call.
  C3Vector v(5.0f);
  TransportGetVelocity(&v, 0x1234);
  ExpectNear(v, C3Vector(0.0f), "velocity");
  EXPECT_FALSE(TransportContainsPoint(C3Vector(0.0f), 0x1234));
  CMovement mover;
  TransportAddPassenger(&mover, GO_B);
  EXPECT_FALSE(mover.m_transportLink.IsLinked());
  EXPECT_EQ(s_reports, 5u);
}

TEST_F(GameObjectTransportsTest, IsTransportBeforeTheRecordIsFalse) {
  cachetest::GameObjects().Hold(true);
  GameObjectStats_C stats = Stats(GAMEOBJECT_TYPE_MO_TRANSPORT);
  CGGameObject_C*   go    = CreateGO(GO_A, 30, {}, &stats);
  // The type comes from the record, so until the answer is delivered the object can't count as a
  // transport, whatever its guid.
  EXPECT_FALSE(go->IsTransport());
  EXPECT_FALSE(TransportIsTransport(GO_A));
  cachetest::GameObjects().Deliver();
  EXPECT_TRUE(TransportIsTransport(GO_A));
}

// Follows two passengers, the local mover and a remote unit, from boarding until the transport
// goes out of range. Both lose the transport and fall, but the local mover's fall goes through the
// event queue while the remote unit starts falling directly.
TEST_F(GameObjectTransportsTest, PassengersAttachAndFallWhenTheTransportLeaves) {
  MovementInitialize("", 1);
  CreatePlayer(C3Vector(0.0f));
  Create(UNIT_A, ID_UNIT);
  CGGameObjectMOTransport* t = MapObjectTransport(GO_A, 10, 1, 2, At(4, 5, 0));
  auto* player = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(PLAYER));
  auto* unit   = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(UNIT_A));
  WorldFrameScope world(true);
  player->GetMovement()->QueueTurnStart(MovementCurrentTime(), 1);   // the local mover
  // Static so that the lambda below can use it without a capture, since only such a lambda
  // converts to the function pointer the table holds. It is reset by hand in case the test is
  // repeated.
  static uint32_t s_heartbeats;
  s_heartbeats = 0;
  static const OBJMGRSERVICES s_count = {
      [](CDataStore* msg) {
        const void* data;
        uint32_t    size, alloc, id = 0;
        msg->GetBufferParams(&data, &size, &alloc);
        // The message number is in the first four bytes, so shorter data is not read. Only number
        // 233 is counted.
        if (size >= 4)
          memcpy(&id, data, 4);
        s_heartbeats += id == 233;
      },
      [](uint32_t, MESSAGE_HANDLER, void*) {}, [](uint32_t) {}};
  // Installed after the objects and the turn, so messages sent during the setup don't count as
  // heartbeats.
  ClntObjMgrSetServices(&s_count);
  s_journal.clear();
  EXPECT_EQ(player->GetMovement()->SetTransport(GO_A), 1);
  EXPECT_EQ(unit->GetMovement()->SetTransport(GO_A), 1);
  EXPECT_EQ(world.Camera()->GetTransport(), GO_A) << "the local mover's camera rides the transport";
  EXPECT_EQ(s_heartbeats, 1u) << "the local mover's heartbeat";
  EXPECT_EQ(t->Passengers().Head(), player->GetMovement());
  ObjUpdateBuilder b;
  b.OutOfRange({GO_A});
  EXPECT_EQ(Update(b), 1);
  CMovementGlobals* g = MovementGlobals();
  ASSERT_NE(g->m_events.Tail(), nullptr);
  EXPECT_EQ(g->m_events.Tail()->type, 6u) << "the local mover's fall is queued";
  EXPECT_TRUE(unit->GetMovement()->IsFalling());
  EXPECT_TRUE(unit->GetMovement()->m_moverLink.IsLinked()) << "a remote faller is stepped";
  EXPECT_EQ(unit->GetMovement()->m_transportGUID, 0u);
  EXPECT_EQ(t->Passengers().Head(), nullptr);
  EXPECT_FALSE(TransportListContains(t->m_owner));
  MovementDestroy();
  // Takes the counting table out again, so messages sent during teardown no longer reach it.
  ClntObjMgrSetServices(nullptr);
}

// The opposite case: the passenger's unit goes out of range while the transport stays. After the
// next step of the list no link to the vanished unit may remain.
TEST_F(GameObjectTransportsTest, APassengerWhoseUnitIsGoneIsDropped) {
  Create(UNIT_A, ID_UNIT);
  CGGameObjectTransport* t    = KeyFrames(GO_A, 20);
  auto*                  unit = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(UNIT_A));
  unit->GetMovement()->SetTransport(GO_A);
  ASSERT_EQ(t->Passengers().Head(), unit->GetMovement());
  ObjUpdateBuilder b;
  b.OutOfRange({UNIT_A});
  EXPECT_EQ(Update(b), 1);
  TransportListUpdate(1500, 0.1f);
  EXPECT_EQ(t->Passengers().Head(), nullptr);
}

// One call moves both kinds. At 2500 the key-frame transport is at x = 5 while the other still
// waits at its start; at 50000 the second is halfway along path 1, at x = 300.
TEST_F(GameObjectTransportsTest, TheListStepsEveryTransport) {
  CGGameObjectTransport*   a = KeyFrames(GO_A, 20);
  CGGameObjectMOTransport* b = MapObjectTransport(GO_B, 10);
  EXPECT_EQ(TransportListCount(), 2u);
  TransportListUpdate(2500, 0.1f);
  C3Vector p;
  a->GetPosition(&p);
  ExpectNear(p, C3Vector(5, 0, 0), "key frames");
  b->GetPosition(&p);
  EXPECT_NEAR(p.x, 0.0f, 0.05f);
  TransportListUpdate(50000, 0.1f);
  b->GetPosition(&p);
  EXPECT_NEAR(p.x, 300.0f, 0.05f);
}

TEST_F(GameObjectTransportsTest, ListMisuseIsFatal) {
  CGGameObjectTransport* t = KeyFrames(GO_A, 20);
  GameObjectStats_C      chest = Stats(GAMEOBJECT_TYPE_CHEST);
  CGGameObject_C*        other = CreateGO(GO_B, 40, {}, &chest);
  YErrRemoveHandler(CountReport);   // the report's text goes to stderr
  // The expression is matched as a regular expression, hence the escaped brackets. A death test
  // runs its statement in a child process, so the list in this process is unchanged afterwards.
  EXPECT_DEATH(TransportListAdd(t->m_owner), "!s_transports.IsLinked\\(transport\\)");
  EXPECT_DEATH(TransportListRemove(other), "s_transports.IsLinked\\(transport\\)");
  // Put back so that TearDown finds the handler it removes.
  YErrRegisterHandler(CountReport);
}

TEST_F(GameObjectTransportsTest, MovementGlobalsFollowTheCurrentManager) {
  // A made-up address that is only stored and compared, never followed.
  auto* globals = reinterpret_cast<CMovementGlobals*>(0x1000);
  MovementSetGlobals(globals);
  EXPECT_EQ(MovementGetGlobals(), globals);
  ClntObjMgr* mgr = ClntObjMgrGetCurrent();
  ClntObjMgrSetCurrent(nullptr);
  EXPECT_EQ(MovementGetGlobals(), nullptr);
  // The manager must be current again before the globals are cleared and before the fixture tears
  // its objects down.
  ClntObjMgrSetCurrent(mgr);
  MovementClearGlobals();
  EXPECT_EQ(MovementGetGlobals(), nullptr);
  EXPECT_EQ(MovementCanUpdateMover(GO_A), 1);
}

// Both conditions are tried separately first: the active player without the flag, then a flagged
// unit that isn't the active player. Only when both hold is the death state updated, exactly once.
TEST_F(GameObjectTransportsTest, LifeStateIsRefreshedOnlyForTheFlaggedActivePlayer) {
  CreatePlayer(C3Vector(0.0f));
  Create(UNIT_A, ID_UNIT, {{UNIT_FIELD_FLAGS, 0x2000}});
  s_journal.clear();
  MovementRefreshPlayerLifeState(PLAYER);
  MovementRefreshPlayerLifeState(UNIT_A);
  EXPECT_EQ(JournalCount("CGGameUI::UpdatePlayerDeathState"), 0u);
  SetFields(PLAYER, {{UNIT_FIELD_FLAGS, 0x2000}});
  MovementRefreshPlayerLifeState(PLAYER);
  EXPECT_EQ(JournalCount("CGGameUI::UpdatePlayerDeathState"), 1u);
}
