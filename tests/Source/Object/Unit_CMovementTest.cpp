// Units' movement sync, input and tracking: the unit system's handlers fed the test peer's
// messages, the active mover's messages at the peer's strict checker, hostile bodies followed by
// valid ones, the heartbeat on the test clock, tracking and the facing history.
#include "UnitFixture.h"
#include "QueuedMoveEvents.h"

#include "Ui/CGInputControl.h"
#include "Object/Collide/Collide.h"
#include "Object/Movement/Movement.h"
#include "WorldClient/World.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "world/MovementCodec.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace unittest;
using NQuillan::C3Vector;

namespace {

// One captured send, split at byte 4 into the id and the rest, so the body sizes the tests compare
// leave out the id: 52 means 52 bytes after it.
struct SENT {
  uint32_t             id;
  std::vector<uint8_t> body;
};
std::vector<SENT>     s_sent;
std::vector<uint32_t> s_set, s_cleared;
// Entries are only added while a test runs: RecordClear does not take them out, so Deliver can
// still find a handler after Shutdown.
std::vector<std::pair<uint32_t, MESSAGE_HANDLER>> s_handlers;

// Stands in for the connection: what the client would send lands in s_sent, in order. A message
// under four bytes is still recorded, with id 0 and no body, so checks that nothing was sent
// notice it.
void RecordSend(CDataStore* msg) {
  const void* data;
  uint32_t    size, alloc;
  msg->GetBufferParams(&data, &size, &alloc);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  SENT           sent{0, {}};
  if (size >= 4)
    memcpy(&sent.id, bytes, 4), sent.body.assign(bytes + 4, bytes + size);
  s_sent.push_back(sent);
}
void RecordSet(uint32_t id, MESSAGE_HANDLER handler, void*) {
  s_set.push_back(id);
  s_handlers.push_back({id, handler});
}
void RecordClear(uint32_t id) { s_cleared.push_back(id); }
constexpr OBJMGRSERVICES s_services = {RecordSend, RecordSet, RecordClear};

// Counts by id alone, whatever the body. A test that sends in several stages either clears s_sent
// in between or expects the running total.
size_t SentCount(uint32_t id) {
  size_t n = 0;
  for (const SENT& s : s_sent)
    n += s.id == id;
  return n;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Flat ground at z = 0 wherever the movers go.
void FlatGround(const NQuillan::CAaBox&, CWorldFacetList* out, uint32_t) {
  // Both lists are emptied first, so the answer is the two triangles below and nothing an earlier
  // query left. The requested box is ignored.
  out->facets.SetCount(0);
  out->tags.SetCount(0);
  const float e = 1000.0f;
  // The corners run counter-clockwise seen from above, so both triangles (a, b, c and a, c, d)
  // have an upward normal by the right-hand rule. Together they cover x and y from -1000 to 1000.
  C3Vector    a(-e, -e, 0), b(e, -e, 0), c(e, e, 0), d(-e, e, 0);
  out->facets.New()->Set(a, b, c);
  out->facets.New()->Set(a, c, d);
  // Keeps the tag list as long as the facet list, one entry for each triangle.
  out->tags.SetCount(2);
}

// Fills the world and the local place with the same values, and the facing twice as well, since
// the status carries both sets.
testpeer::MoveStatus At(float x, float y, float z = 0.0f, float facing = 0.0f, uint32_t flags = 0) {
  testpeer::MoveStatus s;
  s.pos[0] = s.local[0] = x;
  s.pos[1] = s.local[1] = y;
  s.pos[2] = s.local[2] = z;
  s.facing = s.local[3] = facing;
  s.flags  = flags;
  return s;
}

// Runs the unit system with no connection: sends and handler registrations go to the recorders
// above, and a test plays the server by passing bodies to Deliver. The ground is a flat plane, so
// no map data is needed.
class Unit_CMovementTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    MovementInitialize("", 1);
    CollideSetFacetSourceForTests(&FlatGround);
    // The NPC messages need a connection of the client's; this test has none.
    UNITHOOKS hooks     = UnitHooks();
    hooks.NpcInitialize = nullptr;
    hooks.NpcShutdown   = nullptr;
    UnitSetHooks(&hooks);
    // The recorders must be in place before CGUnit_C::Initialize, which registers the handlers
    // through them. Installed later, s_handlers would stay empty and Deliver would find nothing.
    ClntObjMgrSetServices(&s_services);
    // The lists are file-wide and outlive a test, so they are emptied here, before Initialize
    // fills them again. Clearing after it would throw away the handlers just registered.
    s_sent.clear();
    s_set.clear();
    s_cleared.clear();
    s_handlers.clear();
    CGUnit_C::Initialize();
  }
  // Undoes SetUp roughly backwards. Tracking ends while the units and the movement system still
  // exist, and Shutdown comes before the services are removed because it clears its handlers
  // through them.
  void TearDown() override {
    CGUnit_C::StopTracking(0);
    CGUnit_C::Shutdown();
    ClntObjMgrSetServices(nullptr);
    CollideSetFacetSourceForTests(nullptr);
    MovementDestroy();
    UnitTest::TearDown();
  }

  // Delivers the body to the installed handler as the dispatcher does; the unread bytes go to *left.
  static int Deliver(uint32_t id, const testpeer::Bytes& body, uint32_t* left = nullptr, uint32_t time = 1000) {
    // The loop has no break, so the last registration of an id wins. That matters when a test
    // calls Initialize a second time and the list holds two entries for each id.
    MESSAGE_HANDLER handler = nullptr;
    for (auto& h : s_handlers)
      if (h.first == id)
        handler = h.second;
    EXPECT_NE(handler, nullptr) << id;
    // The expectation above records the failure but does not leave the function, so the null
    // handler has to be caught here. The -1 differs from the 0 (refused) and 1 (handled) that the
    // tests expect.
    if (!handler)
      return -1;
    CDataStore msg;
    // Messages such as 227 and 229 are delivered with no body at all; nothing is put then, and the
    // store is finalized empty.
    if (!body.empty())
      msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    int result = handler(nullptr, id, time, &msg);
    EXPECT_TRUE(msg.IsValid()) << id << " read past its end";
    // A handler that read past the end yields 0xFFFFFFFF instead of a difference that means
    // nothing, so a test expecting 0 bytes left fails too. Callers often preset left to 1 to prove
    // that it was written.
    if (left)
      *left = msg.IsValid() ? msg.Size() - msg.Tell() : 0xFFFFFFFF;
    return result;
  }

  // The local player, the active mover.
  CGUnit_C* Local() {
    // The player object is created first, then made the active player, then the active mover; the
    // last two steps name it only by GUID. A test that skips this helper runs without an active
    // mover.
    CGUnit_C* player = CreatePlayer(PLAYER);
    EXPECT_NE(player, nullptr);
    ClntObjMgrSetActivePlayer(PLAYER);
    CGUnit_C::SetActiveMover(PLAYER);
    return player;
  }
  static C3Vector Pos(CGUnit_C* unit) {
    C3Vector p;
    unit->GetPosition(&p);
    return p;
  }
};

// ---- the system ----------------------------------------------------------------------------------
TEST_F(Unit_CMovementTest, HandlersAreInstalledInOrderAndShutdownClearsThem) {
  // The order counts as well as the ids. Only the start of the recorded list is compared, so
  // further handlers may be installed after these.
  const std::vector<uint32_t> set = {181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 194, 195, 197, 215, 216,
                                     214, 206, 208, 210, 213, 231, 232, 203, 204, 191, 192, 193, 233, 199, 218,
                                     223, 225, 227, 229, 355, 357, 303};
  ASSERT_GE(s_set.size(), set.size());
  EXPECT_EQ(std::vector<uint32_t>(s_set.begin(), s_set.begin() + set.size()), set);
  CGUnit_C::Shutdown();
  // The same ids as above with one moved: 199 is cleared right after 213, though it was installed
  // later, just before 218.
  std::vector<uint32_t> cleared = {181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 194, 195, 197, 215, 216,
                                   214, 206, 208, 210, 213, 199, 231, 232, 203, 204, 191, 192, 193, 233, 218,
                                   223, 225, 227, 229, 355, 357, 303};
  ASSERT_GE(s_cleared.size(), cleared.size());
  EXPECT_EQ(std::vector<uint32_t>(s_cleared.begin(), s_cleared.begin() + cleared.size()), cleared);
  CGUnit_C::Initialize();   // for TearDown's shutdown
}

// ---- incoming ----------------------------------------------------------------------------------------
TEST_F(Unit_CMovementTest, IncomingMessagesByIdAndGuid) {
  CGUnit_C* player = Local();
  CGUnit_C* unit   = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  CMovement& m = unit->m_movement;
  struct Row {
    const char* what;
    uint32_t    id;
    uint64_t    guid;
    uint32_t    statusFlags;
    uint32_t    moverFlags;   // the mover's before the message (0x2400 never travels)
    uint32_t    unitFlags;
    int         result;
    // The checks capture by reference, so they see the flags as they are after the delivery, not
    // as they were when the table was built.
    std::function<bool()> check;
  };
  const Row rows[] = {
      {"own echo changes nothing", 181, PLAYER, 0, 0, 0, 1, [&] { return !(player->m_movement.m_moveFlags & 1); }},
      {"unknown guid", 181, 0xF1300003000000FFull, 0, 0, 0, 0, [] { return true; }},
      {"move start", 181, UNIT_A, 0, 0, 0, 1, [&] { return (m.m_moveFlags & MOVEFLAG_FORWARD) != 0; }},
      {"immobilized 181", 181, UNIT_A, 0, MOVEFLAG_ROOTED, 0, 1, [&] { return !(m.m_moveFlags & MOVEFLAG_FORWARD); }},
      {"immobilized 184", 184, UNIT_A, 0, MOVEFLAG_IMMOBILIZED, 0, 1, [&] { return !(m.m_moveFlags & 0xC); }},
      {"immobilized 187", 187, UNIT_A, 0, MOVEFLAG_ROOTED, 0, 1, [&] { return !(m.m_moveFlags & MOVEFLAG_FALLING); }},
      {"stunned 188", 188, UNIT_A, 0, 0, UNIT_FLAG_STUNNED, 1, [&] { return !(m.m_moveFlags & MOVEFLAG_MASK_TURNING); }},
      {"stunned 191", 191, UNIT_A, 0, 0, UNIT_FLAG_STUNNED, 1, [&] { return !(m.m_moveFlags & MOVEFLAG_MASK_PITCHING); }},
      {"turn start", 188, UNIT_A, 0, 0, 0, 1, [&] { return (m.m_moveFlags & MOVEFLAG_TURN_LEFT) != 0; }},
      {"214 sets 0x800", 214, UNIT_A, MOVEFLAG_LEVITATE, 0, 0, 1, [&] { return (m.m_moveFlags & MOVEFLAG_LEVITATE) != 0; }},
      {"214 clears 0x800", 214, UNIT_A, 0, MOVEFLAG_LEVITATE, 0, 1, [&] { return !(m.m_moveFlags & MOVEFLAG_LEVITATE); }},
      {"231 roots", 231, UNIT_A, 0, 0x780000, 0, 1,
       [&] { return (m.m_moveFlags & MOVEFLAG_ROOTED) && !(m.m_moveFlags & 0x780000); }},
      {"232 unroots", 232, UNIT_A, 0, MOVEFLAG_ROOTED, 0, 1, [&] { return !(m.m_moveFlags & MOVEFLAG_ROOTED); }},
  };
  for (const Row& r : rows) {
    // Overwrites whatever the previous row left, which keeps the rows independent of their order.
    m.m_moveFlags = r.moverFlags;
    unit->m_unit->words[UF_FLAGS] = r.unitFlags;
    uint32_t left = 0;
    EXPECT_EQ(Deliver(r.id, testpeer::MoveMessageBody(r.guid, At(1, 2, 0, 0, r.statusFlags)), &left), r.result)
        << r.what;
    // Holds for the unknown GUID too: the whole status is read even when no unit takes it.
    EXPECT_EQ(left, 0u) << r.what;
    EXPECT_TRUE(r.check()) << r.what << " flags 0x" << std::hex << m.m_moveFlags;
  }
}

TEST_F(Unit_CMovementTest, SpeedMessagesCheckTheirValueAndWalkToRunReplaysTheBaseAnimation) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  Load(unit);
  CMovement& m = unit->m_movement;
  // Zero, negative, not a number and far too large: one value for each way a speed can be
  // unusable. NaN needs a test of its own in the handler, since every ordered comparison with it
  // is false.
  for (float bad : {0.0f, -1.0f, kNaN, 1e30f}) {
    uint32_t left = 1;
    EXPECT_EQ(Deliver(206, testpeer::SpeedMessageBody(UNIT_A, At(0, 0), bad), &left), 0) << bad;
    EXPECT_EQ(left, 0u);
    // 7 is the run speed the unit was created with; a refused message must leave it as it was.
    EXPECT_EQ(m.m_runSpeed, 7.0f) << "refused: " << bad;
  }
  // Running forward: a walk speed of a quarter of the run speed keeps it running, one equal to
  // the run speed makes it a walking pace, and the walk plays at once.
  const float run = m.m_runSpeed;
  // Standing on the ground (no step has landed the new unit yet): the speed follows the flags.
  auto grounded = [&](uint32_t id, const testpeer::Bytes& body) {
    // Cleared again before each delivery, because a falling unit's animation would not follow the
    // walk and run speeds.
    m.m_moveFlags &= ~MOVEFLAG_FALLING;
    return Deliver(id, body);
  };
  grounded(181, testpeer::MoveMessageBody(UNIT_A, At(0, 0)));
  // With the run speed at 7 this sends a walk speed of 1.75, and the next delivery sends 7. Only
  // the walk speed changes between the two, so the switch from run to walk must come from the
  // message replaying the base animation.
  EXPECT_EQ(grounded(208, testpeer::SpeedMessageBody(UNIT_A, At(0, 0, 0, 0, MOVEFLAG_FORWARD), run / 4)), 1);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_RUN);
  EXPECT_EQ(grounded(208, testpeer::SpeedMessageBody(UNIT_A, At(0, 0, 0, 0, MOVEFLAG_FORWARD), run)), 1);
  EXPECT_EQ(m.m_walkSpeed, run);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_WALK);
  EXPECT_EQ(Deliver(213, testpeer::SpeedMessageBody(UNIT_A, At(0, 0), 0.5f)), 1);
  EXPECT_EQ(m.m_turnRate, 0.5f);
}

TEST_F(Unit_CMovementTest, WorldportOfTheActiveMoverAnswersWithAnEmpty199) {
  CGUnit_C* player = Local();
  uint32_t  left   = 1;
  // The body is a short status without a GUID, so the handler can only apply it to the active
  // mover.
  EXPECT_EQ(Deliver(199, testpeer::EncodeShortStatus(At(100, 200, 5, 1.0f)), &left), 1);
  EXPECT_EQ(left, 0u);
  C3Vector p = Pos(player);
  EXPECT_FLOAT_EQ(p.x, 100.0f);
  EXPECT_FLOAT_EQ(p.y, 200.0f);
  ASSERT_EQ(SentCount(199), 1u);
  // The answer is the bare id 199; the new place is not sent back.
  EXPECT_TRUE(s_sent.back().body.empty());
}

// ---- outgoing -------------------------------------------------------------------------------------------
TEST_F(Unit_CMovementTest, OutgoingFlagsAreMaskedAndPassThePeersChecker) {
  CGUnit_C* player              = Local();
  // Setting all 32 bits shows exactly what the send masks out: 0xFFFFFFFF minus 0xFAFF0BFF is
  // 0x0500F400, which includes the 0x2400 that does not travel.
  player->m_movement.m_moveFlags = 0xFFFFFFFF;
  player->SendMovementMessage(233);
  ASSERT_EQ(s_sent.size(), 1u);
  testpeer::MoveStatus s;
  // The checker returns an empty text when it accepts the body, and fills in the status it
  // decoded.
  EXPECT_EQ(testpeer::CheckClientMoveMessage(s_sent[0].body, &s), "");
  EXPECT_EQ(s.flags, 0xFAFF0BFFu);
}

TEST_F(Unit_CMovementTest, FacingAndPitchChangesBelowATenthSendNothing) {
  CGUnit_C* player = Local();
  // Sends the present facing and pitch once, which gives the later changes a known value to be
  // measured from. The record is then cleared so that only what follows counts.
  player->SendMovementMessage(233);
  s_sent.clear();
  player->m_movement.m_facing += 0.05f;
  CGUnit_C::SendActiveMoverMessage(215, PLAYER);
  player->m_movement.m_pitch += 0.05f;
  CGUnit_C::SendActiveMoverMessage(216, PLAYER);
  EXPECT_TRUE(s_sent.empty());
  // The facing is now 0.05 + 0.1 = 0.15 away from the last one sent, above the threshold of 0.1.
  player->m_movement.m_facing += 0.1f;
  CGUnit_C::SendActiveMoverMessage(215, PLAYER);
  EXPECT_EQ(SentCount(215), 1u);
}

TEST_F(Unit_CMovementTest, DirectionChangesBeyondOneDegreeAndHalts) {
  CGUnit_C*  player = Local();
  CMovement& m      = player->m_movement;
  m.m_direction     = C3Vector(1, 0, 0);
  CGUnit_C::OnMoverMoving(PLAYER);
  ASSERT_EQ(SentCount(201), 1u);
  // The 48 bytes of the common movement part, followed by the direction as three floats.
  EXPECT_EQ(s_sent.back().body.size(), 48u + 12u);
  // One degree is about 0.01745 radians. 0.015 is 0.86 degrees and sends nothing; 0.03 below is
  // 1.72 degrees from the direction last sent and goes out.
  m.m_direction = C3Vector(std::cos(0.015f), std::sin(0.015f), 0);   // below a degree
  CGUnit_C::OnMoverMoving(PLAYER);
  EXPECT_EQ(SentCount(201), 1u);
  m.m_direction = C3Vector(std::cos(0.03f), std::sin(0.03f), 0);
  CGUnit_C::OnMoverMoving(PLAYER);
  EXPECT_EQ(SentCount(201), 2u);
  CGUnit_C::OnMoverHalted(PLAYER);
  EXPECT_EQ(SentCount(202), 1u);
}

TEST_F(Unit_CMovementTest, HeartbeatOnlyWhileMovingAndOnceAtLanding) {
  CGUnit_C*  player = Local();
  CMovement& m      = player->m_movement;
  m.m_moveFlags     = MOVEFLAG_FORWARD;
  // Sending a move start also starts the heartbeat, which then fires every 500 ms on the test
  // clock.
  CGUnit_C::SendActiveMoverMessage(181, PLAYER);
  EXPECT_EQ(SentCount(181), 1u);
  EXPECT_TRUE(CGUnit_C::IsHeartbeatRunning());
  AdvanceTimers(500);
  AdvanceTimers(500);
  EXPECT_EQ(SentCount(233), 2u);
  EXPECT_EQ(Messages("MOVEMENT|Movement heartbeat"), 2u);
  m.m_moveFlags = MOVEFLAG_HALTED;
  AdvanceTimers(500);
  EXPECT_EQ(SentCount(233), 2u) << "halted: nothing";
  m.m_moveFlags = 0;
  // A stop sent with no move flags left ends the heartbeat itself, whereas the halted mover above
  // only kept it silent. The 2000 ms that follow would have held four more beats.
  CGUnit_C::SendActiveMoverMessage(183, PLAYER);
  EXPECT_FALSE(CGUnit_C::IsHeartbeatRunning());
  AdvanceTimers(2000);
  EXPECT_EQ(SentCount(233), 2u);
  // The landing sends its own 233, although no heartbeat is running at this point.
  CGUnit_C::OnMoverLanded(0, PLAYER);
  EXPECT_EQ(SentCount(233), 3u) << "one at landing";
  EXPECT_EQ(JournalCount("CGUnit_C::PlaySoundType(15)"), 1u);
}

TEST_F(Unit_CMovementTest, ForcedMovesAreAcknowledged) {
  // Without an active mover the float of 223 is still consumed.
  uint32_t left = 1;
  float    speed = 9.0f;
  testpeer::Bytes body(4);
  memcpy(body.data(), &speed, 4);
  EXPECT_EQ(Deliver(223, body, &left), 1);
  EXPECT_EQ(left, 0u);
  EXPECT_TRUE(s_sent.empty());

  CGUnit_C* player = Local();
  EXPECT_EQ(Deliver(223, body, &left), 1);
  ASSERT_EQ(SentCount(224), 1u);
  // The acknowledgement is the 48-byte movement part plus the accepted speed, which is why the
  // float is read back at offset 48.
  EXPECT_EQ(s_sent.back().body.size(), 52u);
  float acked;
  memcpy(&acked, s_sent.back().body.data() + 48, 4);
  EXPECT_EQ(acked, 9.0f);
  EXPECT_EQ(player->m_movement.m_runSpeed, 9.0f);
  float bad = kNaN;
  memcpy(body.data(), &bad, 4);
  // Each acknowledgement has the id after its request: 224 for 223, 226 for 225, 228 for 227, 230
  // for 229. Here NaN is refused with 0 and no 226 goes out.
  EXPECT_EQ(Deliver(225, body, &left), 0);
  EXPECT_EQ(SentCount(226), 0u) << "a refused speed is not acknowledged";

  player->m_movement.m_moveFlags = 0x780000;
  // A held key is applied again once the root lands: the move it started stops.
  CGInputControl::Create();
  CGInputControl::GetActive()->SetControl(CONTROL_FORWARD, true, 1000, false);
  EXPECT_EQ(Deliver(227, {}), 1);
  ASSERT_EQ(SentCount(228), 1u);
  EXPECT_EQ(testpeer::CheckClientMoveMessage(s_sent.back().body), "");
  // Masking with both sets of bits and comparing with the root flag alone proves two things at
  // once: the root is set and all of 0x780000 is gone.
  EXPECT_EQ(player->m_movement.m_moveFlags & (MOVEFLAG_ROOTED | 0x780000), MOVEFLAG_ROOTED);
  std::vector<uint32_t> queued = QueuedMoveEvents();
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued.back(), 2u) << "the move stops";
  // The input control is removed before the unroot, so no held key takes part in the last step.
  CGInputControl::Destroy();
  EXPECT_EQ(Deliver(229, {}), 1);
  EXPECT_EQ(SentCount(230), 1u);
  EXPECT_FALSE(player->m_movement.m_moveFlags & MOVEFLAG_ROOTED);
}

TEST_F(Unit_CMovementTest, InputOperationsAndTheirRefusals) {
  CGUnit_C* player = Local();
  // Mounted and with no move flags: the case in which a jump sends the short 356 with 8 bytes
  // instead of a full movement message.
  player->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED;
  player->m_movement.m_moveFlags  = 0;
  player->Jump(OsGetAsyncTimeMs());
  ASSERT_EQ(SentCount(356), 1u) << "a mounted standing jump, flags 0x" << std::hex << player->m_movement.m_moveFlags;
  EXPECT_EQ(s_sent.back().body.size(), 8u);
  player->SetRunSpeed(0, 223, 8.0f);
  player->SetWalkSpeed(0, 3.0f);
  player->SetAllSpeeds(0, 5.0f);
  player->SetTurnRate(0, 2.0f);
  // The setters check their value before anything is sent, as the incoming speed messages do, so
  // no 226 appears for a speed of 0.
  player->SetSwimSpeed(0, 226, 0.0f);
  EXPECT_EQ(SentCount(223), 1u);
  EXPECT_EQ(SentCount(207), 1u);
  EXPECT_EQ(SentCount(211), 1u);
  EXPECT_EQ(SentCount(212), 1u);
  EXPECT_EQ(SentCount(226), 0u) << "a speed of 0 is refused";
}

// ---- splines --------------------------------------------------------------------------------------
testpeer::SplineMove Spline(std::vector<std::array<float, 3>> points, uint8_t kind = 0, uint32_t flags = 0) {
  testpeer::SplineMove s;
  s.kind   = kind;
  s.flags  = flags;
  s.points = std::move(points);
  return s;
}

testpeer::Bytes Body(uint64_t guid, const testpeer::SplineMove& s) { return testpeer::SplineMessageBody(guid, s); }

// Replaces the 32-bit word at the offset of the body.
testpeer::Bytes Patch(testpeer::Bytes b, size_t at, uint32_t value) {
  // The body is taken by value, so the caller's copy keeps its bytes. An offset with fewer than
  // four bytes after it changes nothing.
  if (at + 4 <= b.size())
    memcpy(b.data() + at, &value, 4);
  return b;
}

// Each bad body must return 0, be consumed to the end and leave the unit without a spline. The
// good body sent right after it must then work, which shows that the refusal left nothing half
// set.
TEST_F(Unit_CMovementTest, HostileSplinesAreRefusedAndTheNextValidOneApplies) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  const testpeer::Bytes good  = Body(UNIT_A, Spline({{3, 0, 0}, {6, 0, 0}}));
  // Adds up to 33. The GUID takes the first 8 bytes and the start the next 12, so the start's x
  // lies at offset 8, where a row below patches in a NaN.
  const size_t          count = 8 + 12 + 4 + 1 + 4 + 4;   // the count's offset without kind arguments
  float                 nan   = kNaN;
  uint32_t              nanBits;
  // Patch writes an integer word, so the float's bits are copied rather than its value converted.
  memcpy(&nanBits, &nan, 4);
  struct {
    const char*     what;
    testpeer::Bytes body;
  } const rows[] = {
      {"no points", Body(UNIT_A, Spline({}))},
      {"count 2^32-1", Patch(good, count, 0xFFFFFFFFu)},
      {"count one past the bytes", Patch(good, count, 3)},
      {"cut after the kind byte", testpeer::Bytes(good.begin(), good.begin() + 8 + 12 + 4 + 1 + 2)},
      {"start not finite", Patch(good, 8, nanBits)},
      {"start 1e30", Body(UNIT_A, [] { auto s = Spline({{1, 0, 0}}); s.start[0] = 1e30f; return s; }())},
      {"facing not finite", Body(UNIT_A, [] { auto s = Spline({{1, 0, 0}}, 4); s.angle = kNaN; return s; }())},
      {"point not finite", Body(UNIT_A, Spline({{3, 0, 0}, {kNaN, 0, 0}}, 0, 0x200))},
      {"point far outside", Body(UNIT_A, Spline({{3, 0, 0}, {3e7f, 0, 0}}, 0, 0x200))},
  };
  for (const auto& r : rows) {
    uint32_t left = 1;
    EXPECT_EQ(Deliver(218, r.body, &left), 0) << r.what;
    EXPECT_EQ(left, 0u) << r.what;
    EXPECT_FALSE(unit->m_movement.IsSpline()) << r.what;
    EXPECT_EQ(Deliver(218, good), 1) << r.what;
    EXPECT_TRUE(unit->m_movement.IsSpline()) << "the valid one after: " << r.what;
    EXPECT_EQ(Deliver(218, Body(UNIT_A, Spline({{0, 0, 0}}, 1))), 1);   // kind 1 stops it
    // Leaves the unit without a spline, so the next row's expectation of none really tests that
    // row's body.
    unit->m_movement.FreeSpline();
  }
  // An unknown mover: consumed, 0.
  uint32_t left = 1;
  EXPECT_EQ(Deliver(218, Body(0xF1300003000000FFull, Spline({{1, 0, 0}})), &left), 0);
  EXPECT_EQ(left, 0u);
}

TEST_F(Unit_CMovementTest, SplineStartFarAwayTeleportsAndPassedPointsAreDropped) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  auto      s    = Spline({{6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}});
  s.start[0]     = 5;   // 5 units from the unit at the origin
  ASSERT_EQ(Deliver(218, Body(UNIT_A, s)), 1);
  ASSERT_TRUE(unit->m_movement.IsSpline());
  // Points behind the unit's new place (x = 5) are dropped: the path starts at the nearest ahead.
  unit->m_movement.FreeSpline();
  // At x = 7.6 the distances to 6, 7, 8 and 9 are 1.6, 0.6, 0.4 and 1.4. The nearest is 8, so the
  // path keeps 8 and 9.
  unit->m_movement.OnTeleport(C3Vector(7.6f, 0, 0), 0.0f);
  s          = Spline({{6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}});
  s.start[0] = 7.6f;
  ASSERT_EQ(Deliver(218, Body(UNIT_A, s)), 1);
  ASSERT_EQ(unit->m_pathPoints.Count(), 2u) << "8 and 9 are left";
  EXPECT_FLOAT_EQ(unit->m_pathPoints[0].x, 8.0f);
  EXPECT_FLOAT_EQ(unit->m_pathPoints[1].x, 9.0f);
}

TEST_F(Unit_CMovementTest, ASplineAlreadyReachedStopsAndFacesAtOnce) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  struct {
    uint8_t kind;
    float   facing;
  } const rows[] = {{2, 0.0f}, {4, 1.5f}};
  for (const auto& r : rows) {
    // The only point is 0.1 from the unit, which counts as reached, so no spline is started. Both
    // rows carry the angle 1.5, but only kind 4 turns the unit to it.
    auto s  = Spline({{0.1f, 0.0f, 0.0f}}, r.kind);
    s.angle = 1.5f;
    ASSERT_EQ(Deliver(218, Body(UNIT_A, s)), 1);
    EXPECT_FALSE(unit->m_movement.IsSpline());
    EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_STOP);
    EXPECT_NEAR(unit->GetFacing(), r.facing, 1e-4) << (int)r.kind;
  }
}

TEST_F(Unit_CMovementTest, PackedOffsetsDecodeInEighths) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  // The rows show the layout of the packed word: x in bits 0 to 11, y in bits 12 to 23, z in bits
  // 24 to 31, each signed and in eighths. 0xFFF is -1, so -0.125; y's lowest value is -2048 / 8 =
  // -256, z's is -128 / 8 = -16.
  struct {
    uint32_t packed;
    float    dx, dy, dz;   // last point minus the point
  } const rows[] = {
      {0x00000001u, 0.125f, 0, 0},     {0x00000FFFu, -0.125f, 0, 0},
      {0x00800000u, 0, -256.0f, 0},    {0x80000000u, 0, 0, -16.0f},
  };
  for (const auto& r : rows) {
    // The unit stands a unit beyond the decoded point, away from the last: the point is the
    // nearest and is kept.
    float    len = std::sqrt(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz);
    // For the first row the point is at x = 19.875 and the unit at 18.875: 1 away from the point
    // and 1.125 from the last one. Were the last point nearer, the decoded one would be dropped as
    // passed.
    C3Vector at(20 - r.dx - r.dx / len, 20 - r.dy - r.dy / len, 20 - r.dz - r.dz / len);
    unit->m_movement.OnTeleport(at, 0.0f);
    auto s     = Spline({{10, 10, 10}, {20, 20, 20}});
    s.start[0] = at.x, s.start[1] = at.y, s.start[2] = at.z;
    testpeer::Bytes body = Body(UNIT_A, s);
    // With two points the body ends in the single packed offset. Replacing it means that the first
    // point given above, 10, 10, 10, is not used.
    body = Patch(body, body.size() - 4, r.packed);
    ASSERT_EQ(Deliver(218, body), 1) << std::hex << r.packed;
    ASSERT_GE(unit->m_pathPoints.Count(), 1u);
    const C3Vector& p = unit->m_pathPoints[0];
    EXPECT_FLOAT_EQ(p.x, 20 - r.dx) << std::hex << r.packed;
    EXPECT_FLOAT_EQ(p.y, 20 - r.dy) << std::hex << r.packed;
    EXPECT_FLOAT_EQ(p.z, 20 - r.dz) << std::hex << r.packed;
    unit->m_movement.FreeSpline();
    unit->m_movement.OnTeleport(C3Vector(0, 0, 0), 0.0f);
  }
  // Whole points with flag 0x200; the curve sampled for display follows the spline's own points.
  ASSERT_EQ(Deliver(218, Body(UNIT_A, Spline({{1, 2, 3}, {4, 5, 6}}, 0, 0x200))), 1);
  ASSERT_EQ(unit->m_pathSplinePoints, 2u);
  EXPECT_FLOAT_EQ(unit->m_pathPoints[0].y, 2.0f);
  EXPECT_FLOAT_EQ(unit->m_pathPoints[1].z, 6.0f);
  const uint32_t segments = unit->m_movement.m_spline->path.SegmentCount();
  ASSERT_GT(segments, 0u);
  // With a single segment this is 2 + 3 + 1 = 6. The first m_pathSplinePoints entries are the
  // spline's own; the samples come after them.
  EXPECT_EQ(unit->m_pathPoints.Count(), 2u + 3u * segments + 1u) << "three samples a segment and the end";
  const C3Vector& end = unit->m_pathPoints[unit->m_pathPoints.Count() - 1];
  EXPECT_NEAR(end.x, 4.0f, 1e-4f);
  EXPECT_NEAR(end.z, 6.0f, 1e-4f);
  unit->m_movement.FreeSpline();
  ASSERT_EQ(Deliver(218, Body(UNIT_A, Spline({{1, 2, 3}, {4, 5, 6}}))), 1);
  EXPECT_EQ(unit->m_pathPoints.Count(), unit->m_pathSplinePoints) << "a ground path keeps only its points";
}

TEST_F(Unit_CMovementTest, APlayerSittingStandsUpWhenItSwimsOff) {
  CGUnit_C* player = Local();
  SetFields(PLAYER, {{UNIT_FIELD_BYTES_1, 1}});
  player->FlushAnimQueue();   // seated: the sitting-down transition is over
  s_sent.clear();
  // Starting to swim while seated sends two messages, the move itself and the request to stand.
  CGUnit_C::SendActiveMoverMessage(MSG_MOVE_START_SWIM, PLAYER);
  EXPECT_EQ(SentCount(MSG_MOVE_START_SWIM), 1u);
  EXPECT_EQ(SentCount(244), 1u) << "the stand state request";
  SetFields(PLAYER, {{UNIT_FIELD_BYTES_1, 0}});
  s_sent.clear();
  CGUnit_C::SendActiveMoverMessage(MSG_MOVE_START_SWIM, PLAYER);
  EXPECT_EQ(SentCount(244), 0u) << "standing already";
}

// ---- tracking ----------------------------------------------------------------------------------------
TEST_F(Unit_CMovementTest, FollowRefusesFarTargetsWalksRunsStopsAndRestoresTheRunMode) {
  CGUnit_C* player = Local();
  CGUnit_C* target = CreateUnit(UNIT_A, 1);
  // 31 is beyond the follow range, so the request is refused with an error and nothing is tracked;
  // from 10 the same call succeeds.
  target->m_movement.OnTeleport(C3Vector(31, 0, 0), 0.0f);
  CGUnit_C::TrackTarget(UNIT_A, TRACKTYPE_FOLLOW, 0);
  EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), 0u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_AUTOFOLLOW_TOO_FAR)"), 1u);

  target->m_movement.OnTeleport(C3Vector(10, 0, 0), 0.0f);
  CGUnit_C::TrackTarget(UNIT_A, TRACKTYPE_FOLLOW, 0);
  EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), UNIT_A);
  EXPECT_EQ(JournalCount("CGGameUI::OnAutoFollow(2, 0xF130000300000001"), 1u);
  CMovement& m = player->m_movement;
  // Not moving, more than 2 away: a move start is queued; once moving, beyond 4 it runs.
  player->UpdateTracking();
  m.m_moveFlags = MOVEFLAG_FORWARD | MOVEFLAG_WALK_MODE;
  // UpdateTracking only queues its moves. They reach the flags when the local events are executed,
  // so each step runs them before looking.
  MovementExecuteLocalEvents(OsGetAsyncTimeMs());
  m.m_moveFlags = MOVEFLAG_FORWARD | MOVEFLAG_WALK_MODE;
  player->UpdateTracking();
  MovementExecuteLocalEvents(OsGetAsyncTimeMs());
  EXPECT_FALSE(m.m_moveFlags & MOVEFLAG_WALK_MODE) << "runs beyond 4";
  target->m_movement.OnTeleport(C3Vector(3, 0, 0), 0.0f);
  player->UpdateTracking();
  MovementExecuteLocalEvents(OsGetAsyncTimeMs());
  EXPECT_TRUE(m.m_moveFlags & MOVEFLAG_WALK_MODE) << "walks between 2 and 4";
  // A tracking call's own moves do not end the track; a turn key does.
  EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), UNIT_A);
  m.m_moveFlags &= ~MOVEFLAG_WALK_MODE;
  // The turn ends the track at once; the tracked GUID is already 0 before the queued events are
  // executed.
  player->TurnStart(OsGetAsyncTimeMs(), 1);
  EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), 0u);
  MovementExecuteLocalEvents(OsGetAsyncTimeMs());
  EXPECT_FALSE(m.m_moveFlags & MOVEFLAG_WALK_MODE) << "the run mode it had at the start";
}

TEST_F(Unit_CMovementTest, FollowStopsWithinTwoUnits) {
  CGUnit_C* player = Local();
  CGUnit_C* target = CreateUnit(UNIT_A, 1);
  // 1.5 is inside the distance of 2 at which following stops, so the update queues a stop for the
  // mover that was set moving by hand.
  target->m_movement.OnTeleport(C3Vector(1.5f, 0, 0), 0.0f);
  CGUnit_C::TrackTarget(UNIT_A, TRACKTYPE_FOLLOW, 0);
  player->m_movement.m_moveFlags = MOVEFLAG_FORWARD;
  player->UpdateTracking();
  MovementExecuteLocalEvents(OsGetAsyncTimeMs());
  EXPECT_FALSE(player->m_movement.m_moveFlags & MOVEFLAG_FORWARD);
}

TEST_F(Unit_CMovementTest, RestoreTrackingResumesTheFollowAFaceRequestReplaced) {
  CGUnit_C* player = Local();
  CreateUnit(UNIT_A, 1)->m_movement.OnTeleport(C3Vector(5, 0, 0), 0.0f);
  CreateUnit(UNIT_B, 1)->m_movement.OnTeleport(C3Vector(0, 5, 0), 0.0f);
  CGUnit_C::TrackTarget(UNIT_A, TRACKTYPE_FOLLOW, 0);
  CGUnit_C::TrackTarget(UNIT_B, TRACKTYPE_FACE, 0);
  EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), UNIT_B);
  // Brings back both the target and the kind of tracking that the face request had replaced.
  CGUnit_C::RestorePlayerTracking(0);
  EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), UNIT_A);
  EXPECT_EQ(CGUnit_C::GetTrackingType(), TRACKTYPE_FOLLOW);
}

TEST_F(Unit_CMovementTest, FollowWhileChannellingIsTooBusy) {
  CGUnit_C* player = Local();
  CreateUnit(UNIT_A, 1)->m_movement.OnTeleport(C3Vector(5, 0, 0), 0.0f);
  // The target is only 5 away, well within range, so the channelled spell is the one reason for
  // the refusal.
  player->m_unit->words[UF_CHANNEL_SPELL] = 10;
  CGUnit_C::TrackTarget(UNIT_A, TRACKTYPE_FOLLOW, 0);
  EXPECT_EQ(CGUnit_C::GetTrackedGUID(player), 0u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_TOOBUSYTOFOLLOW)"), 1u);
}

// ---- facing ---------------------------------------------------------------------------------------
TEST_F(Unit_CMovementTest, ARemoteHalfTurnIsTakenInHalvesNoneAboveTheMeanOfTheLastFour) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->ResetFacing(0.0f);
  unit->m_movement.m_facing = 3.1415926f;
  // The first step has no predecessor; 10 is larger than any step within a turn, so its comparison
  // passes.
  float previous = unit->GetTargetFacing(), lastStep = 10.0f;
  // Halving alone would leave less than 0.02 after eight updates (3.1416 / 256 = 0.012). The limit
  // of 40 leaves room for smaller steps and ends the loop if the facing does not arrive.
  for (int i = 0; i < 40 && std::fabs(unit->GetTargetFacing() - 3.1415926f) > 1e-6f; ++i) {
    unit->UpdateTargetFacing();
    float step = unit->GetTargetFacing() - previous;
    EXPECT_GT(step, 0.0f) << i;
    EXPECT_LE(step, lastStep + 1e-5f) << i;
    lastStep = step;
    previous = unit->GetTargetFacing();
  }
  EXPECT_NEAR(unit->GetTargetFacing(), 3.1415926f, 0.02f);
}

TEST_F(Unit_CMovementTest, FacingsAreWrappedIntoOneTurn) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  struct {
    // The results lie between 0 and 2 pi: 7 becomes about 0.717, -0.5 becomes about 5.783, and
    // minus half a turn becomes plus half a turn.
    float in, out;
  } const rows[] = {{-3.1415927f, 3.1415927f}, {7.0f, 7.0f - 6.2831855f}, {-0.5f, 6.2831855f - 0.5f}};
  for (const auto& r : rows) {
    unit->ResetFacing(r.in);
    EXPECT_NEAR(unit->GetTargetFacing(), r.out, 1e-5) << r.in;
  }
}

}  // namespace
