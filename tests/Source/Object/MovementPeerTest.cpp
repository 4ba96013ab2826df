// The movers against the test peer's own codec: the record's bytes both ways, the server's
// movement messages moving a unit the peer created along its plotted path, and the client's
// messages passing the peer's checker.
#include "../ObjectMgrClient/ObjMgrFixture.h"

#include "Object/Collide/Collide.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "WorldClient/World.h"
#include "world/MovementCodec.h"

#include <cstring>
#include <gtest/gtest.h>

using NQuillan::C3Vector;
using namespace objtest;

namespace {

constexpr uint64_t MOVER = 0xF130000100000030ull;

// Flat ground at z = 0 wherever the movers go.
void FlatGround(const NQuillan::CAaBox&, CWorldFacetList* out, uint32_t) {
  out->facets.SetCount(0);
  out->tags.SetCount(0);
  const float e = 1000.0f;
  C3Vector    a(-e, -e, 0), b(e, -e, 0), c(e, e, 0), d(-e, e, 0);
  // The two triangles share the diagonal from a to c and together cover the square from -1000 to
  // 1000 on both axes. Both run counterclockwise seen from above, so by the right-hand rule their
  // normals point up.
  out->facets.New()->Set(a, b, c);
  out->facets.New()->Set(a, c, d);
  // One tag for each facet; the two counts have to stay equal when facets are added.
  out->tags.SetCount(2);
}

class MovementPeerTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    MovementInitialize("", 1);
    CollideSetFacetSourceForTests(&FlatGround);
  }
  // Undoes SetUp in reverse: the ground source goes first, then the movement system, then the base
  // fixture that both were set up on.
  void TearDown() override {
    CollideSetFacetSourceForTests(nullptr);
    MovementDestroy();
    ObjMgrTest::TearDown();
  }
  // Until the units' receiver exists: what it does with a movement message.
  static void Receive(uint32_t id, const testpeer::Bytes& body) {
    CDataStore msg;
    msg.PutData(body.data(), (uint32_t)body.size());
    // Ends the writing; the reads below start from the first byte put in.
    msg.Finalize();
    uint64_t        guid = 0;
    CMovementStatus status;
    msg.Get(guid);
    MovementReadShortStatus(&msg, &status);
    // IsRead makes a body with bytes left over fail as well as one that is too short. The guid
    // must name a unit the test has already created.
    ASSERT_TRUE(msg.IsValid() && msg.IsRead()) << id;
    CMovement* m = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(guid))->GetMovement();
    m->ApplyStatus(MovementCurrentTime(), status);
    switch (id) {
      case 181: m->OnMoveStart(1); break;
      case 188: m->OnTurnStart(1); break;
      case 190: m->OnTurnStop(); break;
      default:  break;   // 233: the record alone
    }
  }
  // The clock is moved by hand before the step, so the step covers exactly ms and the tests can
  // expect fixed distances.
  static void Idle(uint32_t ms) {
    AdvanceMs(ms);
    MovementIdle(nullptr, nullptr);
  }
};

testpeer::MoveStatus SplineStatus() {
  testpeer::MoveStatus s;
  s.transport   = 0x1122334455667788ull;
  s.local[0]    = 1, s.local[1] = 2, s.local[2] = 3, s.local[3] = 0.5f;
  s.pos[0]      = 10, s.pos[1] = 20, s.pos[2] = 30;
  s.facing      = 1.5f, s.pitch = -0.25f;
  s.flags       = MOVEFLAG_SPLINE | MOVEFLAG_FORWARD | MOVEFLAG_TIME_VALID;
  s.fallTime    = 700;
  // Selects all three optional facing fields, the point, the target and the angle, so that the
  // codec has to place each of them.
  s.splineFlags = 0x70000;
  s.facingPoint[0] = 4, s.facingPoint[1] = 5, s.facingPoint[2] = 6;
  s.facingTarget = 0xF130000000000042ull;
  s.facingAngle = 1.25f;
  s.elapsed     = 1500;
  s.duration    = 4000;
  // Four is the smallest point count the reader accepts.
  s.points      = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 0}};
  return s;
}

}  // namespace

TEST_F(MovementPeerTest, TheRecordReadsSkipsAndWritesAsThePeerCodes) {
  testpeer::MoveStatus s     = SplineStatus();
  testpeer::Bytes      bytes = testpeer::EncodeMoveStatus(s);
  // 68 bytes come before the spline part. Then follow 4 for the spline flags, 12 + 8 + 4 for the
  // facing fields, 12 for elapsed, duration and count, and 4 * 12 for the points: 156.
  ASSERT_EQ(bytes.size(), 156u);
  CDataStore read, skip;
  read.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
  skip.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
  CMovementStatus status;
  MovementReadStatus(&read, &status);
  MovementSkipStatus(&skip);
  ASSERT_TRUE(read.IsValid());
  EXPECT_TRUE(read.IsRead());
  EXPECT_TRUE(skip.IsRead());
  EXPECT_EQ(status.transportGUID, s.transport);
  EXPECT_EQ(status.localFacing, 0.5f);
  EXPECT_EQ(status.position.z, 30.0f);
  EXPECT_EQ(status.moveFlags, s.flags);
  EXPECT_EQ(status.facingTarget, s.facingTarget);
  EXPECT_EQ(status.path.PointCount(), 4u);
  EXPECT_EQ(status.path.Point(3).y, 3.0f);
  // The read turns the elapsed time into a start tick. Exact equality holds because the test clock
  // stands still between the read and this line.
  EXPECT_EQ(status.startTick, OsGetTickCount() - 1500);
  AdvanceMs(200);
  CDataStore out;
  MovementWriteStatus(&out, status);
  out.Finalize();
  void* written = nullptr;
  out.GetDataInSitu(written, out.Size());
  // Writing derives the elapsed time from the start tick again: 1500 at the read plus the 200 ms
  // advanced gives 1700. The rest of the record must come back byte for byte.
  s.elapsed = 1700;
  testpeer::Bytes expect = testpeer::EncodeMoveStatus(s);
  ASSERT_EQ(out.Size(), expect.size());
  EXPECT_EQ(std::memcmp(written, expect.data(), expect.size()), 0);
  // The short form both ways.
  CMovementStatus shortForm;
  // The short form is the head of the full record: 8 bytes of transport guid, nine floats and the
  // move flags, 8 + 36 + 4 = 48. The fall time is the first field left out. MOVEFLAG_SPLINE is
  // still set in these flags, yet no spline data is expected after them.
  testpeer::Bytes head(bytes.begin(), bytes.begin() + 48);
  CDataStore      in;
  in.SetBorrowed(head.data(), 48);
  MovementReadShortStatus(&in, &shortForm);
  EXPECT_TRUE(in.IsRead());
  CDataStore back;
  MovementWriteShortStatus(&back, shortForm);
  back.Finalize();
  void* b = nullptr;
  back.GetDataInSitu(b, 48);
  EXPECT_EQ(std::memcmp(b, head.data(), 48), 0);
}

TEST_F(MovementPeerTest, ServerMessagesMoveAUnitAlongItsPlottedPath) {
  testpeer::MoveRecord create;
  create.pos[0] = 10, create.pos[1] = 20;
  ObjUpdateBuilder b;
  b.Create(MOVER, ID_UNIT, ObjUpdateBuilder::CreateFields(MOVER, ID_UNIT), 0, create);
  ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  CMovement* m = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(MOVER))->GetMovement();
  EXPECT_TRUE(m->IsFalling()) << "a new mover settles first";
  Idle(100);
  EXPECT_FALSE(m->IsFalling());
  testpeer::MoveStatus s;
  s.pos[0] = 10, s.pos[1] = 20;
  s.flags  = MOVEFLAG_FORWARD | MOVEFLAG_TIME_VALID;
  Receive(181, testpeer::MoveMessageBody(MOVER, s));
  Idle(1000);
  EXPECT_NEAR(m->m_position.x, 17.0f, 1e-4) << "run speed 7 for 1 s";
  // Only x has changed, since the unit ran with facing 0; y is still 20.
  s.pos[0] = 17;
  s.flags |= MOVEFLAG_TURN_LEFT;
  Receive(188, testpeer::MoveMessageBody(MOVER, s));
  Idle(500);
  // The turn has changed position and facing alike, so the peer's record takes both from the unit.
  // Applying it then leaves the unit where it is, and s can serve as the base of the next run.
  s.pos[0] = m->m_position.x, s.pos[1] = m->m_position.y, s.facing = m->m_facing;
  s.flags &= ~MOVEFLAG_TURN_LEFT;
  Receive(190, testpeer::MoveMessageBody(MOVER, s));
  EXPECT_FALSE(m->IsTurning());
  EXPECT_TRUE(m->m_moverLink.IsLinked()) << "still moving";
  Idle(1000);
  float    f = s.facing;
  // One second at speed 7 along the facing the turn ended with, from the position sent in 190.
  C3Vector expect(s.pos[0] + 7 * std::cos(f), s.pos[1] + 7 * std::sin(f), 0);
  EXPECT_NEAR(m->m_position.x, expect.x, 1e-3);
  EXPECT_NEAR(m->m_position.y, expect.y, 1e-3);
  // A heartbeat that stops the mover takes it out of the list.
  s.pos[0] = m->m_position.x, s.pos[1] = m->m_position.y;
  s.flags  = MOVEFLAG_TIME_VALID;
  Receive(233, testpeer::MoveMessageBody(MOVER, s));
  EXPECT_FALSE(m->m_moverLink.IsLinked());
}

TEST_F(MovementPeerTest, TheClientsMessagesPassThePeersChecker) {
  CMovement m(C3Vector(5, 6, 7), 1.0f, MOVER);
  m.m_runSpeed = 7, m.m_walkSpeed = 2.5f, m.m_swimSpeed = 4.7f, m.m_turnRate = 3.14f;
  // Extra flags on the mover, so that the checker judges messages filled from a state that holds
  // more than plain motion.
  m.m_moveFlags |= MOVEFLAG_IMMOBILIZED | MOVEFLAG_FALLING_FAR | MOVEFLAG_SPEED_DIRTY;
  // The same mover goes through all four ids, so each message shows the state the earlier calls
  // left: started, stopped, turned to 2.0, and for 233 no further change.
  for (uint32_t id : {181u, 183u, 215u, 233u}) {
    if (id == 181)
      m.MoveStart(MovementCurrentTime(), 1);
    if (id == 183)
      m.MoveStop(MovementCurrentTime());
    if (id == 215)
      m.SetFacing(MovementCurrentTime(), 2.0f);
    CMovementStatus status;
    m.FillShortStatus(&status);
    CDataStore msg;
    MovementWriteShortStatus(&msg, status);
    msg.Finalize();
    void* bytes = nullptr;
    msg.GetDataInSitu(bytes, msg.Size());
    testpeer::Bytes      body((uint8_t*)bytes, (uint8_t*)bytes + msg.Size());
    testpeer::MoveStatus seen;
    EXPECT_EQ(testpeer::CheckClientMoveMessage(body, &seen), "") << id;
    // The clock is not advanced and MovementIdle is not run in this test, so x is still 5 even
    // after MoveStart.
    EXPECT_EQ(seen.pos[0], 5.0f) << id;
  }
  testpeer::MoveStatus bad;
  bad.flags = MOVEFLAG_SPLINE;
  // Shows that the checker can refuse, without which the empty results above would prove little.
  // The short record fails on its flags; for the full record any reason will do.
  EXPECT_EQ(testpeer::CheckClientMoveMessage(testpeer::EncodeShortStatus(bad)), "flags outside the wire mask");
  EXPECT_NE(testpeer::CheckClientMoveMessage(testpeer::EncodeMoveStatus(bad)), "");
}
