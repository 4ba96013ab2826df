// The server's movement messages over the test peer's connection: a unit the peer created is moved
// along its plotted path by 181, turned by 188 and 190 and stopped by a heartbeat 233. Until the
// units' receiver exists a test handler does what it will: the short record, ApplyStatus, then
// the message's entry point.
#include "Client/ClientWorld.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "QorServices/ClientServices.h"
#include "Source/WorldFixture.h"
#include "world/MovementCodec.h"

#include <cmath>
#include <thread>

namespace {

constexpr uint64_t MOVER = 0xF130000100000031ull;
// Goes up once for each message ReceiveMove applies, which is how Send learns that its message has
// arrived.
int                s_received;

int ReceiveMove(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t        guid = 0;
  CMovementStatus status;
  msg->Get(guid);
  MovementReadShortStatus(msg, &status);
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  // The guid and the record are both taken before anything is tested, so IsRead demands a body of
  // exactly those two parts. A refusal leaves s_received as it was, and the wait in Send fails.
  if (!msg->IsValid() || !msg->IsRead() || !object)
    return 0;
  CMovement* m = static_cast<CGUnit_C*>(object)->GetMovement();
  // The record goes in first so that the entry point starts from the sent position, facing and
  // flags. 233 matches no branch below.
  m->ApplyStatus(MovementCurrentTime(), status);
  if (id == 181)
    m->OnMoveStart(1);
  else if (id == 188)
    m->OnTurnStart(1);
  else if (id == 190)
    m->OnTurnStop();
  ++s_received;
  return 1;
}

class MovementLoopbackTest : public WorldTest {
protected:
  void Send(uint32_t id, const testpeer::MoveStatus& s) {
    int before = s_received;
    m_peer.Send(id, testpeer::MoveMessageBody(MOVER, s));
    ASSERT_TRUE(Pump([&] { return s_received > before; })) << id;
  }
  // Sleeps on the real clock, so at least ms pass but not exactly ms. The distance checks
  // therefore measure from m_moveStartTime instead of counting on 100 ms.
  void Step(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    MovementIdle(nullptr, nullptr);
  }
};

}  // namespace

TEST_F(MovementLoopbackTest, ServerMessagesMoveARemoteUnitAlongItsPath) {
  Enter();
  for (uint32_t id : {181u, 188u, 190u, 233u})
    ClientServices::SetMessageHandler(id, ReceiveMove, nullptr);
  testpeer::MoveRecord at;
  at.pos[0] = 5, at.pos[1] = 5;
  testpeer::ObjUpdateBuilder create;
  create.Create(MOVER, 3, testpeer::ObjUpdateBuilder::CreateFields(MOVER, 3), 0, at);
  m_peer.Send(testpeer::UPDATE_OBJECT, create.Body());
  ASSERT_TRUE(Pump([] { return ClntObjMgrGetObjectPtr(MOVER) != nullptr; }));
  CMovement* m = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(MOVER))->GetMovement();
  Step(20);   // the first step settles the new mover
  EXPECT_FALSE(m->IsFalling());

  testpeer::MoveStatus s;
  s.pos[0] = 5, s.pos[1] = 5;
  s.flags  = MOVEFLAG_FORWARD | MOVEFLAG_TIME_VALID;
  Send(181, s);
  uint32_t started = m->m_moveStartTime;
  Step(100);
  // If exactly 100 ms had passed, x would be 5 + 7.0 * 100 / 1000 = 5.7.
  EXPECT_NEAR(m->m_position.x, 5 + 7.0 * (MovementCurrentTime() - started) / 1000, 1e-3) << "run speed 7";
  EXPECT_EQ(m->m_position.y, 5.0f);

  // The record is given the unit's present x, so applying it does not throw the unit back to 5.
  s.pos[0] = m->m_position.x;
  s.flags |= MOVEFLAG_TURN_LEFT;
  Send(188, s);
  Step(100);
  EXPECT_GT(m->m_facing, 0.0f) << "turning left";
  EXPECT_GT(m->m_position.y, 5.0f) << "on a left arc";

  s.pos[0] = m->m_position.x, s.pos[1] = m->m_position.y, s.facing = m->m_facing;
  s.flags &= ~MOVEFLAG_TURN_LEFT;
  Send(190, s);
  EXPECT_FALSE(m->IsTurning());
  float facing = m->m_facing, x = m->m_position.x, y = m->m_position.y;
  // Read again after 190, because the straight run is measured from here with x, y and facing as
  // its base. With facing 0.3 and 100 ms it adds about 0.669 to x and 0.207 to y.
  started      = m->m_moveStartTime;
  Step(100);
  double run = 7.0 * (MovementCurrentTime() - started) / 1000;
  EXPECT_NEAR(m->m_position.x, x + run * std::cos(facing), 1e-3);
  EXPECT_NEAR(m->m_position.y, y + run * std::sin(facing), 1e-3);

  s.pos[0] = m->m_position.x, s.pos[1] = m->m_position.y;
  // Assigned whole, which drops MOVEFLAG_FORWARD as well.
  s.flags  = MOVEFLAG_TIME_VALID;
  Send(233, s);
  EXPECT_FALSE(m->m_moverLink.IsLinked()) << "a heartbeat without motion stops it";
  for (uint32_t id : {181u, 188u, 190u, 233u})
    ClientServices::ClearMessageHandler(id);
}
