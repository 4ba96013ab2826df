// Movers on the test clock with recorders for every hook: state and speeds, the transport frame,
// commands and local events with their messages, stepping in slices, plotting, splines, the fall
// curve and the logs.
#include "Object/Movement/Movement.h"

#include "Os/Time.h"
#include "Quillan/C33Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;

namespace {

constexpr uint64_t GUID   = 0xF130000000000042ull;
constexpr uint64_t OTHER  = 0xF130000000000043ull;
constexpr uint64_t SHIP_A = 0xF110000000000001ull;
constexpr uint64_t SHIP_B = 0xF110000000000002ull;
constexpr double   PI     = 3.14159265358979323846;

// Nanoseconds, as the clock source returns them. Time moves when a test calls SetMs and at no
// other moment, so each elapsed time is exact: SetMs(100500) after SetMs(100000) is a step of 500
// ms.
uint64_t s_clockNs;
uint64_t TestClock() { return s_clockNs; }
void     SetMs(uint64_t ms) { s_clockNs = ms * 1000000; }

// ---- recorders ------------------------------------------------------------------------------------
std::vector<std::string> s_calls;
// What the transport hooks answer for one guid. A test makes a guid a transport by adding an entry
// to s_ships, and moves or turns the ship by assigning a new one.
struct Ship {
  C3Vector position;
  float    facing;
};
std::map<uint64_t, Ship> s_ships;
// Index 0 takes the riders of SHIP_A and index 1 those of SHIP_B. The lists link through a member
// of the mover and do not own it, so a mover has to leave them before it is gone.
TYList<CMovement, &CMovement::m_transportLink> s_passengers[2];

template <typename... A>
void Record(const char* format, A... args) {
  char text[160];
  snprintf(text, sizeof text, format, args...);
  s_calls.push_back(text);
}

// Counts by prefix, so "Send" matches every Send(n) while "Send(181)" picks out a single id. A
// record shorter than the prefix does not match.
size_t Count(const std::string& prefix) {
  size_t n = 0;
  for (const std::string& c : s_calls)
    n += c.compare(0, prefix.size(), prefix) == 0;
  return n;
}

// The lambdas capture nothing; whatever they report or look up goes through s_calls, s_ships and
// s_passengers, which SetUp and TearDown empty between tests.
SMovementHooks Recorders() {
  SMovementHooks h{};
  h.transportIsTransport  = [](uint64_t g) { return s_ships.count(g) != 0; };
  h.transportListUpdate   = [](uint32_t now, float e) { Record("TransportListUpdate(%u, %g)", now, e); };
  h.transportAddPassenger = [](CMovement* m, uint64_t g) {
    // A mover has a single transport link. Leaving the old list first keeps a hop from SHIP_A to
    // SHIP_B from ending in both lists.
    m->m_transportLink.Unlink();
    s_passengers[g == SHIP_B].Link(m);
  };
  h.transportGetMatrix = [](C34Matrix* out, uint64_t g) {
    const Ship& s = s_ships.at(g);
    // The rows are the ship's axes in world space and the last row is its position. With facing
    // 1.0, the local point (1, 0, 0) lands at (cos 1, sin 1, 0) plus the ship's position.
    float c = std::cos(s.facing), n = std::sin(s.facing);
    *out = C34Matrix(c, n, 0, -n, c, 0, 0, 0, 1, s.position.x, s.position.y, s.position.z);
  };
  h.transportGetFacing     = [](uint64_t g) { return s_ships.at(g).facing; };
  h.refreshPlayerLifeState = [](uint64_t g) { Record("Refresh(%llx)", (unsigned long long)g); };
  h.consoleWrite           = [](const char* t) { Record("Console(%s)", t); };
  h.onMoverEvent           = [](uint32_t op, uint64_t) { Record("OnMoverEvent(%u)", op); };
  h.onMoverFallStart       = [](uint32_t, uint64_t) { Record("OnMoverFallStart"); };
  h.onMoverHalted          = [](uint64_t) { Record("OnMoverHalted"); };
  h.onMoverMoving          = [](uint64_t) { Record("OnMoverMoving"); };
  h.onMoverLanded          = [](uint32_t, uint64_t) { Record("OnMoverLanded"); };
  h.onMoverUpdate          = [](uint32_t t, uint64_t g) { Record("OnMoverUpdate(%u, %llx)", t, (unsigned long long)g); };
  h.onMoverSplineStarted   = [](uint64_t) { Record("OnMoverSplineStarted"); };
  h.sendActiveMoverMessage = [](uint32_t id, uint64_t) { Record("Send(%u)", id); };
  // Gives the same point for every guid, so a test that faces a unit needs no second mover.
  h.getPositionOf          = [](uint64_t, C3Vector* out) { *out = C3Vector(0.0f, 10.0f, 0.0f); return true; };
  return h;
}

// Writes the fields directly, which skips the checks, the new anchor and the log lines of the
// setters. The dirty flag therefore has to be raised by hand, or GetCurrentSpeed could go on
// returning the speed it worked out earlier.
void Speeds(CMovement* m, float walk = 2.5f, float run = 7.0f, float swim = 4.72f, float turn = (float)PI) {
  m->m_walkSpeed = walk, m->m_runSpeed = run, m->m_swimSpeed = swim, m->m_turnRate = turn;
  m->m_moveFlags |= MOVEFLAG_SPEED_DIRTY;
}

// Every "Moving for N ms" of a movement log.
std::vector<uint32_t> MoveTimes(const std::string& log) {
  std::vector<uint32_t> out;
  // 11 is the length of "Moving for ", so the number starts right behind the match and stoul stops
  // at the blank before "ms". The "Plotting move for" lines do not match.
  for (size_t at = 0; (at = log.find("Moving for ", at)) != std::string::npos; at += 11)
    out.push_back((uint32_t)std::stoul(log.substr(at + 11)));
  return out;
}

// A tolerance of 0 asks for equality, which some tests use to show that a position was not touched
// at all.
void ExpectNear(const C3Vector& a, const C3Vector& b, double tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The movement module keeps its clock, mover list, event queue and logs in globals, so each test
// gets a freshly initialised module and empty recorders.
class MovementTest : public testing::Test {
protected:
  // The clock source and its time come before MovementInitialize, so that the module starts at
  // 100000 ms, the 0x186A0 seen in the golden log.
  void SetUp() override {
    OsTimeSetMonotonicSource(TestClock);
    SetMs(100000);
    s_calls.clear();
    s_ships.clear();
    SMovementHooks h = Recorders();
    MovementSetHooks(&h);
    MovementInitialize("", 1);
  }
  // Undoes SetUp in reverse: the module goes down while the hooks and the test clock are still
  // installed. The passenger lists are emptied last, so no link reaches the next test.
  void TearDown() override {
    MovementDestroy();
    MovementSetHooks(nullptr);
    OsTimeSetMonotonicSource(nullptr);
    for (auto& list : s_passengers)
      list.UnlinkAll();
  }
  CMovementGlobals* G() { return MovementGlobals(); }
  uint32_t          Now() { return MovementCurrentTime(); }
  // Opens the movement log (and the fall log) in the test's folder.
  std::string OpenLog(const char* name, bool fall = false) {
    std::string path = testing::TempDir() + name;
    // The name has to be in place before the toggle, which opens the log under it. The fall log
    // takes its name from this one, with "__fall" put before the extension.
    snprintf(G()->m_logName, sizeof G()->m_logName, "%s", path.c_str());
    EXPECT_EQ(MovementToggleLog(), 1);
    if (fall) {
      EXPECT_EQ(MovementToggleFallLog(), 1);
    }
    return path;
  }
};

}  // namespace

// ---- state -----------------------------------------------------------------------------------------
TEST_F(MovementTest, ANewMoverAndItsDirection) {
  CMovement m(C3Vector(1, 2, 3), 0.5f, GUID);
  // Compared as bits, since a decimal literal would hide a difference in the last place:
  // 0x3EAAAAAB is the float nearest to 1/3 and 0x4001C71C is about 2.0277777.
  uint32_t halfWidth, height;
  std::memcpy(&halfWidth, &m.m_collisionHalfWidth, 4);
  std::memcpy(&height, &m.m_collisionHeight, 4);
  EXPECT_EQ(m.m_moveFlags, 0x08000000u);
  EXPECT_EQ(halfWidth, 0x3EAAAAABu);
  EXPECT_EQ(height, 0x4001C71Cu);
  EXPECT_EQ(m.m_stepHeight, 1.0f);
  // A new mover has no speeds of its own, so a test that needs motion calls Speeds first.
  EXPECT_EQ(m.m_runSpeed + m.m_walkSpeed + m.m_swimSpeed + m.m_turnRate, 0.0f);
  ExpectNear(m.m_groundNormal, C3Vector(0, 0, 1), 0, "ground normal");
  // A pitch below 1e-6 counts as level: the horizontal part keeps length 1 and z is 0. At 0.01 the
  // horizontal part shrinks to cos(0.01) = 0.99995 and z becomes about 0.0099998.
  for (float pitch : {1e-7f, 0.01f}) {
    m.m_anchorPitch = pitch;
    m.UpdateDirection();
    float cp = pitch < 1e-6f ? 1.0f : std::cos(pitch);
    ExpectNear(m.m_direction, C3Vector(cp * std::cos(0.5f), cp * std::sin(0.5f), pitch < 1e-6f ? 0.0f : std::sin(pitch)),
               1e-7, "pitch " + std::to_string(pitch));
  }
}

// The direction's sine and cosine, kept while the facing stays, match computing them afresh bit
// for bit: repeated facings, both zeros, a restored state in between and a straight-set direction.
TEST_F(MovementTest, DirectionTrigMatchesAFreshComputation) {
  CMovement m(C3Vector(0.0f), 0.0f, GUID);
  CMovementState saved;
  m.SaveState(&saved);
  // A float comparison takes 0.0 and -0.0 for equal, yet sin(-0.0) is -0.0. Comparing the bits
  // catches a kept sine that was reused across the change of sign.
  auto bits = [](float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; };
  int step = 0;
  // Steps 1, 3, 6 and 9 repeat the facing before them, where kept values may be reused. Steps 2
  // and 4 change nothing but the sign of zero.
  for (float facing : {0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 1.5f, 1.5f, 3.1415927f, 6.2831855f, 6.2831855f, 0.0f}) {
    m.m_anchorFacing = facing;
    if (step == 3)
      m.RestoreState(saved);   // the saved state's facing 0 with its own values
    // The facing stays 1.5 here while the direction is overwritten, so UpdateDirection has to
    // write x and y again even when the sine and cosine need no new computation.
    if (step == 6)
      m.m_direction = C3Vector(0, 0, 1);
    m.UpdateDirection();
    // Reads the facing back from the mover instead of using the loop's value, because the restore
    // at step 3 replaces the -0.0 just set with the saved 0.0.
    float c = (float)std::cos((double)m.m_anchorFacing), s = (float)std::sin((double)m.m_anchorFacing);
    EXPECT_EQ(bits(m.m_cosAnchorFacing), bits(c)) << "step " << step;
    EXPECT_EQ(bits(m.m_sinAnchorFacing), bits(s)) << "step " << step;
    EXPECT_EQ(bits(m.m_direction.x), bits(c)) << "step " << step;
    EXPECT_EQ(bits(m.m_direction.y), bits(s)) << "step " << step;
    ++step;
  }
}

// The rows tell the speeds apart by value: walk 2.5, run 7, swim 4.72. Strafing in water without
// forward motion gives the walk speed, not the swim speed.
TEST_F(MovementTest, CurrentSpeedAndRatesFollowTheFlags) {
  struct Row {
    const char* name;
    uint32_t    flags;
    float       speed;
  } rows[] = {
      {"forward runs", MOVEFLAG_FORWARD, 7.0f},
      {"backward walks", MOVEFLAG_BACKWARD, 2.5f},
      {"strafing alone runs", MOVEFLAG_STRAFE_LEFT, 7.0f},
      {"walk mode", MOVEFLAG_FORWARD | MOVEFLAG_WALK_MODE, 2.5f},
      {"swimming", MOVEFLAG_FORWARD | MOVEFLAG_SWIMMING, 4.72f},
      {"swimming and strafing", MOVEFLAG_STRAFE_RIGHT | MOVEFLAG_SWIMMING, 2.5f},
      {"standing", 0, 0.0f},
  };
  for (const Row& r : rows) {
    CMovement m(C3Vector(0.0f), 0, GUID);
    Speeds(&m);
    // Or-ed in, so that the dirty flag raised by Speeds survives and the speed is worked out for
    // the new flags.
    m.m_moveFlags |= r.flags;
    EXPECT_EQ(m.GetCurrentSpeed(), r.speed) << r.name;
  }
  // A fall keeps the speed it began with; a start from rest in a fall moves at most at walk speed.
  CMovement m(C3Vector(0.0f), 0, GUID);
  Speeds(&m);
  m.MoveStart(Now(), 1);
  // This read also matters for what follows: it brings the current speed to 7 before the fall
  // begins, and that is the value the fall then holds.
  EXPECT_EQ(m.GetCurrentSpeed(), 7.0f);
  m.StartFall(Now());
  // Asks for walking. On the ground the next read would give 2.5.
  m.SetRunMode(Now(), 0);
  EXPECT_EQ(m.GetCurrentSpeed(), 7.0f) << "a fall keeps its speed";
  CMovement rest(C3Vector(0.0f), 0, GUID);
  Speeds(&rest);
  rest.StartFall(Now());
  // Unlike a change of direction, a start from rest in mid-air is carried out at once, hence the
  // result 1. The mover is marked as having gained its motion in the fall, and its speed is the
  // walk speed although it is in run mode.
  EXPECT_EQ(rest.MoveStart(Now(), 1), 1);
  EXPECT_TRUE(rest.m_moveFlags & MOVEFLAG_FALL_MOTION);
  EXPECT_EQ(rest.GetCurrentSpeed(), 2.5f);
  // Turning while moving is slower.
  rest.m_moveFlags = MOVEFLAG_TURN_LEFT;
  EXPECT_FLOAT_EQ(rest.GetCurrentTurnRate(), (float)PI);
  rest.m_moveFlags = MOVEFLAG_TURN_RIGHT | MOVEFLAG_FORWARD;
  // The sign carries the side, left positive and right negative. While moving the rate is three
  // quarters of the full one: 0.75 * pi = 2.356 rad/s.
  EXPECT_FLOAT_EQ(rest.GetCurrentTurnRate(), -0.75f * (float)PI);
}

TEST_F(MovementTest, SpeedSettersChangeOnlyWhatDiffers) {
  std::string log = OpenLog("MovementSpeeds.txt");
  CMovement   m(C3Vector(0.0f), 0, GUID);
  Speeds(&m);
  // Cleared so that the checks below can see whether a setter raised it again.
  m.m_moveFlags &= ~MOVEFLAG_SPEED_DIRTY;
  // The sum rounds back to 7.0f, since floats near 7 lie about 4.8e-7 apart. This is a request for
  // the speed the mover already has: result 0, no flag, no log line.
  EXPECT_EQ(m.SetRunSpeed(7.0f + 1e-7f), 0);
  EXPECT_EQ(m.m_moveFlags & (MOVEFLAG_SPEED_DIRTY | MOVEFLAG_TIME_VALID), 0u) << "no re-anchor";
  EXPECT_EQ(ReadFile(log), "");
  EXPECT_EQ(m.SetRunSpeed(0.0f), 0) << "a peer's zero is refused";
  // NaN compares unequal to everything, so a plain test for "differs" would let it in. It needs a
  // refusal of its own.
  EXPECT_EQ(m.SetTurnRate(NAN), 0);
  EXPECT_EQ(m.SetRunSpeed(8.0f), 1);
  EXPECT_TRUE(m.m_moveFlags & MOVEFLAG_SPEED_DIRTY);
  // An accepted change anchors the mover at the current time, which a refused one must not do.
  EXPECT_EQ(m.m_moveStartTime, Now());
  m.m_moveFlags &= ~MOVEFLAG_SPEED_DIRTY;
  EXPECT_EQ(m.SetTurnRate(2.0f), 1);
  EXPECT_FALSE(m.m_moveFlags & MOVEFLAG_SPEED_DIRTY) << "the turn rate is no speed";
  EXPECT_NE(ReadFile(log).find("0xF130000000000042: Changing run speed from (7) to (8) (0x0)\n"), std::string::npos);
}

TEST_F(MovementTest, BoxFacingsAndTheFacingBetweenPoints) {
  CMovement m(C3Vector(0.0f), 0, GUID);
  EXPECT_EQ(m.SetCollisionBox(NQuillan::CAaBox(C3Vector(-1, -1, 0), C3Vector(1, 1, 2)), 1.0f), 1);
  EXPECT_FLOAT_EQ(m.m_collisionHalfWidth, 0.5407162f);
  // A box with no height is refused.
  EXPECT_EQ(m.SetCollisionBox(NQuillan::CAaBox(C3Vector(0.0f), C3Vector(1, 1, 0)), 1.0f), 0);
  s_ships[SHIP_A] = {C3Vector(0.0f), 1.0f};
  // Set directly and not through SetTransport, so that the facing conversion is tested alone, with
  // no passenger link and no change of position.
  m.m_transportGUID = SHIP_A;
  // 6.0 + 1.0 = 7.0 passes a full turn and wraps: 7.0 - 6.2831853 = 0.7168147.
  EXPECT_NEAR(m.LocalToWorldFacing(6.0f), 0.7168145f, 1e-6);
  m.m_transportGUID = 0;
  // The bits of the float nearest to 3 * pi / 2, about 4.712389.
  uint32_t threeHalves = 0x4096CBE4;
  float    f;
  std::memcpy(&f, &threeHalves, 4);
  // Straight along -y gives 3 * pi / 2, not -pi / 2.
  EXPECT_EQ(MovementGetFacing(C3Vector(0.0f), C3Vector(0, -1, 0)), f);
  EXPECT_FLOAT_EQ(MovementGetFacing(C3Vector(0.0f), C3Vector(-1, 0, 0)), (float)PI);
  // Off the axis the angle is not wrapped into 0 to 2 * pi: this direction yields -2.356, so a
  // caller must be ready for negative facings.
  EXPECT_FLOAT_EQ(MovementGetFacing(C3Vector(0.0f), C3Vector(-1, -1, 0)), (float)(-3 * PI / 4));
}

// ---- transports --------------------------------------------------------------------------------------
TEST_F(MovementTest, JoiningAndLeavingATransportRestoresTheWorldFrame) {
  s_ships[SHIP_A] = {C3Vector(100, 50, 10), 2.0f};
  s_ships[SHIP_B] = {C3Vector(-30, 5, 2), 5.5f};
  CMovement m(C3Vector(103, 52, 11), 0.25f, GUID);
  // Elevations change frame along with the position. On a ship at z 10 the start height 12 becomes
  // 2, and leaving the ship turns it back into 12.
  m.m_fallStartElevation = 12.0f;
  EXPECT_EQ(m.SetTransport(SHIP_A), 1);
  EXPECT_TRUE(m.m_transportLink.IsLinked());
  C3Vector world;
  m.LocalToWorld(&world);
  ExpectNear(world, C3Vector(103, 52, 11), 1e-4, "world while riding");
  EXPECT_NEAR(m.m_fallStartElevation, 2.0f, 1e-5);
  // The refusal leaves the mover aboard SHIP_A, which is why the next call still has a transport
  // to leave.
  EXPECT_EQ(m.SetTransport(0x1234), 0) << "not a transport";
  EXPECT_EQ(m.SetTransport(0), 1);
  ExpectNear(m.m_position, C3Vector(103, 52, 11), 1e-5, "after leaving");
  EXPECT_NEAR(m.m_facing, 0.25f, 1e-5);
  EXPECT_NEAR(m.m_fallStartElevation, 12.0f, 1e-5);
  EXPECT_FALSE(m.m_transportLink.IsLinked());
  // A hop from A to B is leaving A, then joining B: one passenger link.
  CMovement hop(C3Vector(103, 52, 11), 0.25f, GUID), twoSteps(C3Vector(103, 52, 11), 0.25f, OTHER);
  hop.SetTransport(SHIP_A);
  twoSteps.SetTransport(SHIP_A);
  EXPECT_EQ(hop.SetTransport(SHIP_B), 1);
  twoSteps.SetTransport(0);
  twoSteps.SetTransport(SHIP_B);
  ExpectNear(hop.m_position, twoSteps.m_position, 1e-5, "hop");
  EXPECT_NEAR(hop.m_facing, twoSteps.m_facing, 1e-5);
  EXPECT_TRUE(s_passengers[0].IsEmpty());
  // Both movers now ride SHIP_B. hop boarded first and is the head, so new passengers go to the
  // end of the list.
  EXPECT_EQ(s_passengers[1].Head(), &hop);
  // The anchor's direction follows its facing into the transport's frame.
  s_ships[SHIP_A] = {C3Vector(0.0f), 1.0f};
  CMovement walker(C3Vector(10, 0, 0), 1.0f, GUID);
  walker.SetTransport(SHIP_A);
  ExpectNear(walker.m_direction, C3Vector(1, 0, 0), 1e-6, "direction on board");
}

// ---- commands and events -----------------------------------------------------------------------------
TEST_F(MovementTest, CommandsInAFallWaitForTheLanding) {
  struct Row {
    const char* name;
    uint32_t    flags;                  // before, besides falling
    // A member pointer lets MoveStart and StrafeStart share the loop. The argument picks the side,
    // 1 being forward or left.
    int (CMovement::*command)(uint32_t, int);
    int         arg;
    // 1 when the command took effect at once, 0 when it was put off or changed nothing.
    int         result;
    uint32_t    set, clear;
  } rows[] = {
      {"forward while forward", MOVEFLAG_FORWARD, &CMovement::MoveStart, 1, 0, 0, MOVEFLAG_PENDING_FORWARD},
      {"forward while backward", MOVEFLAG_BACKWARD, &CMovement::MoveStart, 1, 0, MOVEFLAG_PENDING_FORWARD | MOVEFLAG_BACKWARD, 0},
      {"forward from rest", 0, &CMovement::MoveStart, 1, 1, MOVEFLAG_FORWARD | MOVEFLAG_FALL_MOTION, 0},
      {"strafe left while strafing right", MOVEFLAG_STRAFE_RIGHT, &CMovement::StrafeStart, 1, 0, MOVEFLAG_PENDING_STRAFE_LEFT, 0},
  };
  for (const Row& r : rows) {
    CMovement m(C3Vector(0.0f), 0, GUID);
    Speeds(&m);
    m.m_moveFlags |= r.flags;
    // The row's flags are set before the fall, so they are the motion the fall began with. A later
    // opposite command leaves that motion alone and sets just a pending bit, to keep the path in
    // the air unchanged.
    m.StartFall(Now());
    EXPECT_EQ((m.*r.command)(Now(), r.arg), r.result) << r.name;
    EXPECT_EQ(m.m_moveFlags & r.set, r.set) << r.name;
    EXPECT_EQ(m.m_moveFlags & r.clear, 0u) << r.name;
  }
  CMovement idle(C3Vector(0.0f), 0, GUID);
  EXPECT_EQ(idle.MoveStop(Now()), 0) << "nothing to stop";
  // A halt in a forward and strafe-left fall leaves the starts pending and nothing translating.
  CMovement m(C3Vector(0.0f), 0, GUID);
  m.m_moveFlags |= MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_LEFT;
  m.StartFall(Now());
  // The running motion is turned into pending starts as it is cleared, so the wish to move
  // outlives the halt.
  m.Halt(Now());
  EXPECT_EQ(m.m_moveFlags & (MOVEFLAG_PENDING_FORWARD | MOVEFLAG_PENDING_STRAFE_LEFT | MOVEFLAG_MASK_TRANSLATE),
            MOVEFLAG_PENDING_FORWARD | MOVEFLAG_PENDING_STRAFE_LEFT);
  // The landing executes them.
  m.Land();
  // Land has to come first. While the mover falls, starts are put off rather than carried out.
  EXPECT_NE(m.ExecutePendingMoves(Now()), 0);
  EXPECT_EQ(m.m_moveFlags & MOVEFLAG_MASK_TRANSLATE, MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_LEFT);
  EXPECT_EQ(m.m_moveFlags & 0x7F0000u, 0u);
}

TEST_F(MovementTest, JumpsFacingsAndTeleports) {
  CMovement m(C3Vector(0, 0, 5), 0, GUID);
  EXPECT_EQ(m.Jump(Now()), 1);
  // Vertical speed is negative on the way up.
  EXPECT_FLOAT_EQ(m.m_verticalSpeed, -7.9555473f);
  // The jump above already counts as a fall, so there is no second one in the air.
  EXPECT_EQ(m.JumpIfNotFalling(Now()), 0);
  CMovement swimmer(C3Vector(0.0f), 0, GUID);
  swimmer.m_moveFlags |= MOVEFLAG_SWIMMING;
  EXPECT_EQ(swimmer.Jump(Now()), 0);
  EXPECT_EQ(swimmer.m_verticalSpeed, 0.0f);
  // A facing set in a fall keeps the path planned at the anchor.
  CMovement faller(C3Vector(0.0f), 0, GUID);
  faller.m_moveFlags |= MOVEFLAG_FORWARD | MOVEFLAG_TURN_LEFT;
  // Anchored 100 ms in the past, so that a new anchor at the current time would show in
  // m_moveStartTime.
  faller.UpdateAnchors(Now() - 100);
  faller.StartFall(Now());
  faller.SetFacing(Now(), 2.0f);
  EXPECT_EQ(faller.m_facing, 2.0f);
  // The path in the air is computed from the anchor. Moving the anchor's facing to 2.0 would bend
  // the fall, so just the visible facing changes and the turn ends.
  EXPECT_EQ(faller.m_anchorFacing, 0.0f);
  EXPECT_EQ(faller.m_moveStartTime, Now() - 100);
  EXPECT_FALSE(faller.IsTurning());
  // A levitating mover does not fall from a teleport; any other does, from the target's z.
  for (bool levitate : {true, false}) {
    // Both movers run forward before the teleport, which shows that it ends the motion whether or
    // not a fall follows.
    CMovement t(C3Vector(0.0f), 0, GUID);
    t.m_moveFlags |= MOVEFLAG_FORWARD | (levitate ? MOVEFLAG_LEVITATE : 0);
    t.Teleport(Now(), C3Vector(5, 6, 7), 1.0f);
    EXPECT_EQ(t.IsFalling(), !levitate);
    EXPECT_FALSE(t.IsMoving());
    if (!levitate) {
      EXPECT_EQ(t.m_fallStartElevation, 7.0f);
    }
  }
}

TEST_F(MovementTest, RemoteStopsKeepAStrafingMoverListed) {
  CMovement m(C3Vector(0.0f), 0, GUID);
  Speeds(&m);
  EXPECT_EQ(m.OnMoveStart(1), 1);
  m.OnStrafeStart(1);
  EXPECT_TRUE(m.m_moverLink.IsLinked());
  // The result tells whether the mover came to rest, not whether the forward motion ended. The
  // link has to stay while any motion remains, because unlinking would stop the updates of a mover
  // that is still strafing.
  EXPECT_EQ(m.OnMoveStop(), 0) << "still strafing";
  EXPECT_TRUE(m.m_moverLink.IsLinked());
  EXPECT_EQ(m.OnStrafeStop(), 1);
  EXPECT_FALSE(m.m_moverLink.IsLinked());
}

TEST_F(MovementTest, LocalEventsRunInTimeOrderAndSendTheirMessages) {
  CMovement m(C3Vector(0.0f), 0, GUID);
  Speeds(&m);
  uint32_t t = Now();
  // Queued out of order on purpose. The queue sorts by time, and events of equal time keep the
  // order in which they were queued, otherwise the turn would stop before it starts.
  m.QueueTurnStart(t + 10, 1);
  m.QueueMoveStart(t + 5, 1);
  m.QueueTurnStop(t + 10);   // same time: after the turn start
  m.QueueMoveStop(t - 50);   // before every other: first
  // Queueing an event makes the mover the local one. It is not put on the list of remote movers,
  // since it is stepped on its own.
  EXPECT_TRUE(m.IsLocalMover());
  EXPECT_FALSE(m.m_moverLink.IsLinked());
  std::vector<uint32_t> order;
  for (CPlayerMoveEvent* e = G()->m_events.Head(); e; e = G()->m_events.Next(e))
    order.push_back(e->type);
  // Read by type: move stop at t - 50, move start at t + 5, then turn start and turn stop, both at
  // t + 10.
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 0, 8, 10}));
  EXPECT_EQ(MovementExecuteLocalEvents(t + 10), 1);
  // 181 is the move start, 188 the turn start and 190 the turn stop. The move stop ran first, on a
  // standing mover, and sent nothing.
  EXPECT_EQ(s_calls, (std::vector<std::string>{"Send(181)", "Send(188)", "Send(190)"})) << "no 183: nothing stopped";
  // A start deferred by a fall sends nothing.
  s_calls.clear();
  m.StartFall(t + 10);
  // The mover already runs forward, so this start changes nothing. The backward one behind it
  // becomes pending. Neither changes the motion, hence no message.
  m.QueueMoveStart(t + 20, 1);
  m.QueueMoveStart(t + 20, 0);
  MovementExecuteLocalEvents(t + 20);
  EXPECT_EQ(Count("Send"), 0u);
  EXPECT_TRUE(m.m_moveFlags & MOVEFLAG_PENDING_BACKWARD);
  // A world facing on a transport is queued in its frame.
  s_ships[SHIP_A] = {C3Vector(0.0f), 1.0f};
  m.m_transportGUID = SHIP_A;
  m.QueueSetWorldFacing(t + 30, 0.5f);
  // 0.5 - 1.0 = -0.5, wrapped by a full turn to 5.7831853. The conversion takes place when the
  // event is queued, not when it runs.
  EXPECT_NEAR(G()->m_events.Tail()->argument, 5.7831855f, 1e-6);
  m.m_transportGUID = 0;
  // Drops the queue and also gives up the role of local mover.
  m.ClearLocalEvents();
  EXPECT_EQ(G()->m_localMover, nullptr);
  EXPECT_TRUE(G()->m_events.IsEmpty());
}

TEST_F(MovementTest, MoveOpcodes) {
  struct Row {
    uint32_t before, after;
    float    verticalSpeed;
    uint32_t opcode;
  } rows[] = {
      {MOVEFLAG_FORWARD | MOVEFLAG_FALLING, 0, 0, 183},
      {0, MOVEFLAG_SWIMMING, 0, 203},
      {MOVEFLAG_SWIMMING, 0, 0, 204},
      {0, 0, -1, 187},
      {0, MOVEFLAG_STRAFE_RIGHT, 0, 185},
  };
  for (const Row& r : rows) {
    CMovement m(C3Vector(0.0f), 0, GUID);
    // The mover holds the state after the change and the call gets the flags from before it, as
    // the opcode follows from the difference. In the row for 187 the flags are equal and the
    // upward speed alone tells of a jump.
    m.m_moveFlags     = r.after;
    m.m_verticalSpeed = r.verticalSpeed;
    EXPECT_EQ(m.GetMoveOpcode(r.before, 0), r.opcode);
  }
}

// ---- stepping ----------------------------------------------------------------------------------------
TEST_F(MovementTest, TheIdleStepSlicesTheLocalMoverAndUpdatesRemotesOnce) {
  std::string log = OpenLog("MovementSlices.txt", true);
  CMovement   local(C3Vector(0.0f), 0, GUID), remote(C3Vector(0, 5, 0), 0, OTHER);
  Speeds(&local);
  Speeds(&remote);
  // Levitating movers neither fall nor need a move request, so with no collision code installed
  // they still cover their full distance.
  local.m_moveFlags |= MOVEFLAG_LEVITATE;
  remote.m_moveFlags |= MOVEFLAG_LEVITATE;
  uint32_t start = Now();
  local.QueueMoveStart(start, 1);
  MovementExecuteLocalEvents(start);
  remote.OnMoveStart(1);
  s_calls.clear();
  // 2500 ms in a single idle step: the local mover takes slices of 1000, 1000 and 500 ms.
  SetMs(start + 2500);
  MovementIdle(nullptr, nullptr);
  // The log counts from the anchor and not per slice, so the local mover's three slices read 1000,
  // 2000 and 2500. The second 2500 is the remote mover.
  EXPECT_EQ(MoveTimes(ReadFile(log)), (std::vector<uint32_t>{1000, 2000, 2500, 2500})) << "the remote once, last";
  EXPECT_EQ(Count("OnMoverUpdate(" + std::to_string(start + 2500) + ", f130000000000043)"), 1u);
  char last[64];
  // The last slice starts where the second one ended, 2000 ms after the start.
  snprintf(last, sizeof last, "last update(0x%08X)", start + 2000);
  std::string fall = testing::TempDir() + "MovementSlices__fall.txt";
  EXPECT_NE(ReadFile(fall).find(last), std::string::npos);
  // 7 per second for 2.5 s is 17.5. Slicing must not change the distance, so both movers end at
  // the same x.
  EXPECT_NEAR(local.m_position.x, 17.5f, 1e-4);
  EXPECT_NEAR(remote.m_position.x, 17.5f, 1e-4);
  MovementLogCloseAll();
  std::remove(log.c_str());
  std::remove(fall.c_str());
}

// A step that collides asks the installed move request (the collision module's); without one the
// mover stays where it is.
TEST_F(MovementTest, ACollidingStepGoesToTheInstalledMoveRequest) {
  // Static, so that the lambda can write to them without a capture. This s_calls is a counter and
  // hides the recorder list of the same name within the test.
  static CMovement* s_mover;
  static uint32_t   s_now, s_elapsed, s_calls;
  static C3Vector   s_requested;
  MovementSetMoveRequest([](CMovement* mover, uint32_t now, uint32_t elapsedMs, const C3Vector& requested) {
    s_mover = mover, s_now = now, s_elapsed = elapsedMs, s_requested = requested, ++s_calls;
    return 0;
  });
  CMovement m(C3Vector(0.0f), 0, GUID);
  Speeds(&m);
  uint32_t start = Now();
  m.QueueMoveStart(start, 1);
  MovementExecuteLocalEvents(start);
  m.Step(start + 1, 0, 100, 100);
  EXPECT_EQ(s_calls, 1u);
  EXPECT_EQ(s_mover, &m);
  EXPECT_EQ(s_now, start + 1);
  EXPECT_EQ(s_elapsed, 100u);
  EXPECT_GT(s_requested.x, 0.0f) << "forward, along +x";
  EXPECT_EQ(s_requested.z, 0.0f) << "a walker's request is level";

  MovementSetMoveRequest(nullptr);
  // Compared with a tolerance of 0 below: the position must be exactly the old one, not merely
  // close.
  C3Vector before = m.m_position;
  m.Step(start + 101, 0, 200, 100);
  EXPECT_EQ(s_calls, 1u);
  ExpectNear(m.m_position, before, 0, "no move request: no move");
}

TEST_F(MovementTest, EventsCutTheLocalSliceUnlessTheyArePast) {
  for (bool past : {false, true}) {
    std::string log = OpenLog("MovementEventSlice.txt");
    CMovement   m(C3Vector(0.0f), 0, GUID);
    Speeds(&m);
    m.m_moveFlags |= MOVEFLAG_LEVITATE;
    uint32_t start = Now();
    m.QueueMoveStart(start, 1);
    MovementExecuteLocalEvents(start);
    if (past)
      m.QueueTurnStart(start - 1000, 1);
    else
      m.QueueTurnStart(start + 300, 1);
    SetMs(start + 500);
    // An event inside the step splits it at the event's time, so that the turn begins at 300 ms
    // and not at either end of the step. One that is already past splits nothing.
    MovementIdle(nullptr, nullptr);
    std::string text = ReadFile(log);
    // The second slice reads 200 and not 500 because the turn at 300 ms set a new anchor. In the
    // past case the single 500 shows that the move still counted from the old anchor, before the
    // late turn set its own.
    std::vector<uint32_t> expected = past ? std::vector<uint32_t>{500} : std::vector<uint32_t>{300, 200};
    EXPECT_EQ(MoveTimes(text), expected) << text;
    EXPECT_EQ(m.m_moveStartTime, past ? start - 1000 : start + 300) << "the turn anchors at its own time";
    MovementLogCloseAll();
    std::remove(log.c_str());
    // Gives the second pass an empty queue and a module clock that starts at the time the test
    // clock has reached.
    MovementDestroy();
    MovementInitialize("", 1);
  }
}

TEST_F(MovementTest, TheClockAdvancesWithoutMoversAndAcrossItsWrap) {
  // 256 ms before the 32-bit millisecond clock wraps. The module is started anew so that its own
  // clock begins there too.
  SetMs(0xFFFFFF00u);
  MovementDestroy();
  MovementInitialize("", 1);
  SetMs(0xFFFFFF00ull + 700);
  s_calls.clear();
  MovementIdle(nullptr, nullptr);
  // 700 - 256 = 444 ms past the wrap. The elapsed time must still come out as 0.7 s, which
  // unsigned subtraction gives.
  EXPECT_EQ(Now(), 444u);
  EXPECT_EQ(s_calls, (std::vector<std::string>{"TransportListUpdate(444, 0.7)"}));
  CMovement m(C3Vector(0.0f), 0, GUID);
  Speeds(&m);
  m.m_moveFlags |= MOVEFLAG_LEVITATE;
  m.OnMoveStart(1);
  SetMs(0xFFFFFF00ull + 1200);
  MovementIdle(nullptr, nullptr);
  // 1200 - 700 = 500 ms at 7 per second.
  EXPECT_NEAR(m.m_position.x, 3.5f, 1e-4);
}

TEST_F(MovementTest, RemoteMoversAheadOfTheClockAndBogusMoves) {
  CMovement m(C3Vector(0.0f), 0, GUID);
  Speeds(&m);
  m.m_moveFlags |= MOVEFLAG_LEVITATE;
  m.OnMoveStart(1);
  m.m_moveStartTime = Now() + 550;   // 50 ms past the coming update
  SetMs(Now() + 500);
  MovementIdle(nullptr, nullptr);
  // 50 ms before its start the mover has a negative age, which as an unsigned number would be over
  // four billion ms. It has to count as 0 instead of throwing the mover across the world.
  EXPECT_EQ(m.m_position.x, 0.0f) << "move time 0";
  struct Row {
    const char* name;
    float       x, distance;
    int         ok;
  } rows[] = {{"edge", 17065.0f, 1.0f, 0}, {"61 per second", 0, 61.0f, 0}, {"59 per second", 0, 59.0f, 1}};
  for (const Row& r : rows) {
    CMovement b(C3Vector(r.x, 0, 0), 0, GUID);
    s_calls.clear();
    // The displacement is taken over 1000 ms, so it equals the speed. The first row is slow enough
    // but would end at x 17066, too near the edge.
    EXPECT_EQ(b.CheckMove(C3Vector(r.distance, 0, 0), 1000), r.ok) << r.name;
    // A refused move also asks once for a refresh of the player's state, while an accepted one
    // asks for nothing.
    EXPECT_EQ(Count("Refresh"), r.ok ? 0u : 1u) << r.name;
  }
}

// ---- plotting ----------------------------------------------------------------------------------------
TEST_F(MovementTest, PlottedPaths) {
  struct Row {
    const char* name;
    uint32_t    flags;
    float       anchorPitch;
    uint32_t    ms;
    C3Vector    displacement;
    float       facing, pitch;
    float       turnRate = (float)PI;
  };
  // Running at V while turning at W traces a circle of radius V / W = 2.228. Half a turn in one
  // second ends a full diameter to the left, at y = 2 * V / W = 4.456.
  const double V = 7.0, W = PI;   // the half circle turns at 4/3 pi while moving: W = pi
  // Facings wrap into one turn: 3 * pi ends at pi, and a right turn of 0.01 * pi from 0 ends just
  // below 2 * pi. In the falling row the facing turns by 0.75 * pi while the displacement stays on
  // +x.
  Row rows[] = {
      {"time 0", MOVEFLAG_FORWARD | MOVEFLAG_TURN_LEFT, 0, 0, C3Vector(0.0f), 0, 0},
      {"forward", MOVEFLAG_FORWARD, 0, 2000, C3Vector(14, 0, 0), 0, 0},
      {"strafe left", MOVEFLAG_STRAFE_LEFT, 0, 1000, C3Vector(0, 7, 0), 0, 0},
      {"strafe right", MOVEFLAG_STRAFE_RIGHT, 0, 1000, C3Vector(0, -7, 0), 0, 0},
      {"diagonal", MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_LEFT, 0, 1000, C3Vector(4.9497476f, 4.9497476f, 0), 0, 0},
      {"half circle", MOVEFLAG_FORWARD | MOVEFLAG_TURN_LEFT, 0, 1000, C3Vector(0, (float)(2 * V / W), 0), (float)PI, 0,
       (float)(4 * PI / 3)},
      {"falling turner goes straight", MOVEFLAG_FORWARD | MOVEFLAG_TURN_LEFT | MOVEFLAG_FALLING, 0, 1000,
       C3Vector(7, 0, 0), (float)(0.75 * PI), 0},
      {"turn in place", MOVEFLAG_TURN_LEFT, 0, 3000, C3Vector(0.0f), (float)(3 * PI - 2 * PI), 0},
      {"short right turn", MOVEFLAG_TURN_RIGHT, 0, 10, C3Vector(0.0f), (float)(2 * PI - 0.01 * PI), 0},
      // P = 1 from 1.0: the limit after 0.5707963 s, then straight up for 0.4292037 s.
      {"pitch limit", MOVEFLAG_FORWARD | MOVEFLAG_PITCH_UP | MOVEFLAG_SWIMMING, 1.0f, 1000,
       C3Vector((float)(4.72 * (std::sin(0.5707963) * std::cos(1.0) - (1 - std::cos(0.5707963)) * std::sin(1.0))), 0,
                (float)(4.72 * ((1 - std::cos(0.5707963)) * std::cos(1.0) + std::sin(0.5707963) * std::sin(1.0)) +
                        4.72 * 0.4292037)),
       0, (float)(PI / 2), 4.0f / 3.0f},
  };
  for (const Row& r : rows) {
    CMovement m(C3Vector(0.0f), 0, GUID);
    Speeds(&m, 2.5f, 7.0f, 4.72f, r.turnRate);
    // Falling is held back until the speed has been read once. With the bit set from the start,
    // the mover would hold the speed it had before, not that of the row's flags.
    m.m_moveFlags |= r.flags & ~MOVEFLAG_FALLING;
    m.GetCurrentSpeed();   // a fall keeps the speed it began with
    m.m_moveFlags |= r.flags;
    m.m_anchorPitch = m.m_pitch = r.anchorPitch;
    m.UpdateDirection();
    // Starts away from zero so that the row with time 0 proves PlotMove writes its result even
    // when there is nothing to move.
    C3Vector d(1.0f);
    m.PlotMove(r.ms, &d);
    ExpectNear(d, r.displacement, 2e-4, r.name);
    EXPECT_NEAR(m.m_facing, r.facing, 2e-5) << r.name;
    EXPECT_NEAR(m.m_pitch, r.pitch, 1e-6) << r.name;
  }
  // Turning at 3 rad/s for 3 s from 0.
  CMovement t(C3Vector(0.0f), 0, GUID);
  Speeds(&t, 1, 1, 1, 3.0f);
  t.m_moveFlags |= MOVEFLAG_TURN_LEFT;
  C3Vector d;
  t.PlotMove(3000, &d);
  // A mover that turns on the spot uses the full rate, not three quarters of it: 3 rad/s * 3 s =
  // 9, less one turn, is 2.7168.
  EXPECT_NEAR(t.m_facing, 9.0 - 2 * PI, 1e-6);
}

// ---- splines -----------------------------------------------------------------------------------------
TEST_F(MovementTest, SplinesFollowThePathAndEnd) {
  // The first and last points shape the curve and are not visited. The path runs from line[1] to
  // line[3], which is 20 long, hence a speed of 10 over 2000 ms.
  const C3Vector line[] = {C3Vector(0, -10, 0), C3Vector(0, 0, 0), C3Vector(0, 10, 0), C3Vector(0, 20, 0),
                           C3Vector(0, 30, 0)};
  CMovement m(C3Vector(0.0f), 0, GUID);
  Speeds(&m);
  uint32_t start = Now();
  EXPECT_EQ(m.StartSpline(start, line, 3, 1000, 0), 0) << "three points";
  EXPECT_EQ(m.StartSpline(start, line, 5, 0, 0), 0) << "no duration";
  C3Vector far[5] = {line[0], line[1], C3Vector(3.4e38f, 0, 0), line[3], line[4]};
  EXPECT_EQ(m.StartSpline(start, far, 5, 1000, 0), 0) << "a point far out of the world";
  EXPECT_EQ(m.StartSpline(start, line, 5, 2000, 0), 1);
  EXPECT_TRUE(m.IsSpline());
  EXPECT_TRUE(m.IsMoving());
  EXPECT_TRUE(m.m_moverLink.IsLinked());
  EXPECT_EQ(Count("OnMoverSplineStarted"), 1u);
  EXPECT_NEAR(m.GetCurrentSpeed(), 10.0f, 1e-3) << "path length / duration";
  C3Vector d;
  // The result is relative to m_position, which plotting leaves alone. It is still the origin
  // here, so displacement and point on the path agree.
  m.PlotSplineMove(start + 1000, &d);
  ExpectNear(d, C3Vector(0, 10, 0), 1e-3, "half the duration is half the length");
  EXPECT_NEAR(m.m_facing, PI / 2, 1e-5) << "along +y";
  // 500 ms past the duration the path holds its last point instead of running on.
  m.PlotSplineMove(start + 2500, &d);
  ExpectNear(d, C3Vector(0, 20, 0), 1e-3, "the last point");
  // Plotting just marks the end. The stop, the final facing and the event follow in
  // NotifyMoveChanges, which also leaves time to set the facing while the spline is still active.
  EXPECT_TRUE(m.m_spline->flags & MOVESPLINE_END_REACHED);
  // Reaching the end stops and faces as the server asked.
  m.SetSplineFacingAngle(1.0f);
  m.NotifyMoveChanges(start + 2500, 0, m.m_moveFlags, 0);
  EXPECT_FALSE(m.IsMoving());
  EXPECT_FALSE(m.IsSpline());
  EXPECT_EQ(m.m_facing, 1.0f);
  EXPECT_EQ(Count("OnMoverEvent(183)"), 1u);
  // A teleport ends a spline.
  CMovement t(C3Vector(0.0f), 0, GUID);
  Speeds(&t);
  t.StartSpline(start, line, 5, 2000, 0);
  t.Teleport(start, C3Vector(0.0f), 0);
  EXPECT_FALSE(t.IsSpline());
  t.SetSplineFacingPoint(C3Vector(1.0f));
  // The spline object is still there after the spline has ended, so its flags can be read.
  // IsSpline, and not the pointer, tells whether it is active.
  EXPECT_FALSE(t.m_spline->flags & MOVESPLINE_FACINGPOINT) << "ignored without an active spline";
}

TEST_F(MovementTest, AFlightCurvingLeftBanksNegativeWithinAQuarterTurn) {
  C3Vector curve[6];   // counter-clockwise on a circle of radius 20
  // Six points 30 degrees apart, starting at -30. The outer two only shape the curve, so the
  // flight covers the quarter circle from 0 to 90 degrees.
  for (int i = 0; i < 6; ++i)
    curve[i] = C3Vector((float)(20 * std::cos((i - 1) * PI / 6)), (float)(20 * std::sin((i - 1) * PI / 6)), 5.0f);
  CMovement m(curve[1], (float)(PI / 2), GUID);
  Speeds(&m);
  m.StartSpline(Now(), curve, 6, 4000, MOVESPLINE_FLYING);
  for (uint32_t at : {500u, 1500u, 2500u}) {
    // The mover stands where the path has it at that time (stepping keeps it so within a step).
    C34Matrix frame(m.m_direction.x, m.m_direction.y, m.m_direction.z, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    // Arc length makes the parameter a share of the distance: 500 of 4000 ms is 0.125 of the way.
    m.m_spline->path.Frame((float)at / 4000, frame, NQuillan::SPLINE_ARCLENGTH);
    m.m_position = C3Vector(frame.d0, frame.d1, frame.d2);
    C3Vector d;
    m.PlotSplineMove(m.m_spline->startTick + at, &d);
    // The up vector turned by a negative bank of at most a quarter turn about the direction.
    C3Vector up(frame.c0, frame.c1, frame.c2), n = m.m_groundNormal;
    // Rounding can push the product of two unit vectors slightly past 1, where acos would return
    // NaN.
    double   cosBank = std::clamp((double)(up.x * n.x + up.y * n.y + up.z * n.z), -1.0, 1.0);
    EXPECT_GT(std::acos(cosBank), 0.1) << at << ": it banks";
    EXPECT_LE(std::acos(cosBank), PI / 2 + 1e-5) << at;
    NQuillan::C33Matrix r;
    // acos gives the size of the bank but never its sign. Turning the path's up vector by the
    // negative angle and comparing it with the ground normal is what checks the side.
    r.Rotation(-(float)std::acos(cosBank), m.m_direction, false);
    ExpectNear(n, up * r, 1e-4, "negative bank at " + std::to_string(at));
  }
  // A walking path on the same curve faces along the chord of the segment it is on.
  CMovement walker(curve[1], (float)(PI / 2), OTHER);
  Speeds(&walker);
  // Three equal segments in 3000 ms, so 1200 ms lies 0.4 of the way along, inside the middle one.
  walker.StartSpline(Now(), curve, 6, 3000, 0);
  C3Vector d;
  walker.PlotSplineMove(walker.m_spline->startTick + 1200, &d);   // early on the middle segment, 2 -> 3
  C3Vector chord = curve[3] - curve[2];
  // The chord from 30 to 60 degrees points at 135 degrees, while the curve's own tangent there is
  // at about 126, so the two cannot be mistaken for each other.
  EXPECT_NEAR(walker.m_facing, std::atan2(chord.y, chord.x), 1e-5);
}

// ---- falling -----------------------------------------------------------------------------------------
TEST_F(MovementTest, TheFallCurveAndItsEdges) {
  CMovement m(C3Vector(0, 0, 100), 0, GUID);
  // The time at which the fall reaches its terminal speed, about 3.118 s.
  double tc = 60.148003 / 19.291105;
  EXPECT_NEAR(tc, 3.118, 1e-3);
  // Still speeding up: 0.5 * 19.291105 * 2.0^2 = 38.58.
  EXPECT_NEAR(m.FallCurve(2.0), 2.0 * 19.291105, 1e-4);
  // Past tc the distance is 0.5 * v * tc for the first part plus v * (t - tc), which sums to v *
  // (t - tc / 2), about 206.97.
  EXPECT_NEAR(m.FallCurve(5.0), 60.148003 * (5.0 - tc / 2), 1e-3);
  EXPECT_NEAR(m.FallCurve(tc + 1) - m.FallCurve(tc), 60.148003, 1e-3) << "terminal velocity after it";
  m.StartFall(Now());
  // The boundary is inclusive: 499 ms is a short fall, 500 ms is a far one.
  m.CheckFallenFar(Now() + 499);
  EXPECT_FALSE(m.m_moveFlags & MOVEFLAG_FALLING_FAR);
  m.CheckFallenFar(Now() + 500);
  EXPECT_TRUE(m.m_moveFlags & MOVEFLAG_FALLING_FAR);
  // The 0x8000 edge calls the unit's hook once.
  uint32_t before = m.m_moveFlags & ~MOVEFLAG_FALLING_FAR;
  m.NotifyMoveChanges(Now(), 0, before, 0);
  // Before and after are equal this time, so there is no edge and the count has to stay at 1.
  m.NotifyMoveChanges(Now(), 0, m.m_moveFlags, 0);
  EXPECT_EQ(Count("OnMoverFallStart"), 1u);
  MovementSetTerminalVelocity(30.0f);
  // The setter and the getter each apply a factor, and the two do not quite cancel: 30 comes back
  // as 29.9996. The tolerance is tight enough to tell that from 30.
  EXPECT_NEAR(MovementGetTerminalVelocity(), 30.0 * 1.0936 * 0.9144, 1e-4);
  // Puts back the value the rest relies on: 55 * 1.0936 = 60.148, the terminal speed used above.
  MovementSetTerminalVelocity(55.0f);
}

// ---- records -----------------------------------------------------------------------------------------
TEST_F(MovementTest, RecordsUpdateTheMover) {
  CMovement m(C3Vector(0.0f), 0, GUID);
  CMovementStatus s;
  s.walkSpeed = 2.5f, s.runSpeed = 7.0f, s.swimSpeed = 4.72f, s.turnRate = 3.14f;
  s.position  = C3Vector(1, 2, 3);
  // Forward and the valid time are kept from the record. The two bits behind them must not reach
  // the mover.
  s.moveFlags = MOVEFLAG_FORWARD | MOVEFLAG_TIME_VALID | MOVEFLAG_REDIRECTED | MOVEFLAG_ROOTED;
  m.Initialize(s, 0);
  EXPECT_TRUE(m.IsFalling()) << "every initialised mover falls first";
  EXPECT_FALSE(m.m_moveFlags & (MOVEFLAG_REDIRECTED | MOVEFLAG_ROOTED));
  EXPECT_TRUE(m.m_moverLink.IsLinked());
  EXPECT_EQ(m.m_runSpeed, 7.0f);
  s.moveFlags = 0;
  m.UpdateFromStatus(Now(), s);
  EXPECT_TRUE(m.IsFalling()) << "the record's lack of the falling bit is ignored";
  // z = -400 refreshes once.
  s.position = C3Vector(1, 2, -400);
  s_calls.clear();
  m.ApplyStatus(Now(), s);
  EXPECT_EQ(Count("Refresh"), 1u);
  // The transport ridden already changes nothing.
  s_ships[SHIP_A] = {C3Vector(5, 5, 5), 1.0f};
  s.transportGUID = SHIP_A;
  s.localPosition = C3Vector(1, 1, 1);
  m.ApplyTransport(s);
  EXPECT_EQ(m.m_transportGUID, SHIP_A);
  m.m_position = C3Vector(9, 9, 9);
  // Applied again, the record would put the mover back at its local position (1, 1, 1). The move
  // to (9, 9, 9) in between makes that visible.
  m.ApplyTransport(s);
  ExpectNear(m.m_position, C3Vector(9, 9, 9), 0, "unchanged");
}

// The active player's record may carry a spline: its mover is local and is freed as any other.
TEST_F(MovementTest, ALocalMoverWithASplineIsFreed) {
  CMovementStatus s;
  s.walkSpeed = 2.5f, s.runSpeed = 7.0f, s.swimSpeed = 4.72f, s.turnRate = 3.14f;
  s.moveFlags = MOVEFLAG_SPLINE | MOVEFLAG_FORWARD | MOVEFLAG_TIME_VALID;
  s.duration  = 1000;
  const C3Vector points[] = {C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(2, 0, 0), C3Vector(3, 0, 0)};
  s.path.SetPoints(points, 4);
  // On the heap, so that the mover can be destroyed in the middle of the test and the globals
  // checked afterwards.
  auto* m = new CMovement(C3Vector(0.0f), 0, GUID);
  m->Initialize(s, 1);
  ASSERT_TRUE(m->IsLocalMover());
  ASSERT_NE(m->m_spline, nullptr);
  // The destructor has to clear the global pointer to the local mover, which would otherwise
  // dangle, although the mover also carries a spline.
  delete m;
  EXPECT_EQ(G()->m_localMover, nullptr);
}

// ---- logs --------------------------------------------------------------------------------------------
TEST_F(MovementTest, FallLogNamesAndClosedLogs) {
  struct Row {
    const char* log;
    const char* fall;
  } rows[] = {{"ClientMovement.txt", "ClientMovement__fall.txt"},
              {"moves", "moves__fall"},
              {"a.b.json", "a.b__fall.jso"},
              {"dir.x/moves", "dir.x/moves__fall"},
              {"dir.x\\moves.log", "dir.x\\moves__fall.log"}};
  // "__fall" goes before the last dot of the file name, and at the end if there is none. A dot in
  // a folder name does not count, with either kind of slash. An extension is cut to three
  // characters, so ".json" becomes ".jso".
  for (const Row& r : rows) {
    char out[300];
    MovementFallLogName(r.log, out, sizeof out);
    EXPECT_STREQ(out, r.fall) << r.log;
  }
  std::string path = testing::TempDir() + "MovementNeverOpened.txt";
  // The name is set but the log is never switched on, so a file could appear only if printing
  // opened one itself.
  snprintf(G()->m_logName, sizeof G()->m_logName, "%s", path.c_str());
  MovementLogPrintfBoth("nothing\n");
  EXPECT_FALSE(std::ifstream(path).good()) << "a closed log creates no file";
}

TEST_F(MovementTest, ALogStopsAtItsSizeLimit) {
  std::string log = OpenLog("MovementLimit.txt");
  // Each line is 11 bytes. After nine lines the log holds 99 bytes, still under the limit, so the
  // tenth is written whole and makes 110. The notice follows, and the remaining lines are dropped.
  MovementSetLogLimit(100);
  for (int i = 0; i < 20; ++i)
    MovementLogPrintf("0123456789\n");
  MovementSetLogLimit(0);
  // Reaching the limit closes the log, with no toggle needed.
  EXPECT_EQ(G()->m_moveLog, nullptr);
  std::string text = ReadFile(log);
  EXPECT_EQ(text.size(), 110u + strlen("log size limit reached\n"));
  EXPECT_EQ(text.substr(110), "log size limit reached\n");
  std::remove(log.c_str());
}

// A scripted start, turn and stop of a levitating remote mover, with the movement log's lines
// as the formats give them.
TEST_F(MovementTest, GoldenLogOfAStartATurnAndAStop) {
  std::string log = OpenLog("MovementGolden.txt");
  CMovement   m(C3Vector(0.0f), 0, 0x42);
  Speeds(&m);
  m.m_moveFlags |= MOVEFLAG_LEVITATE;
  m.OnMoveStart(1);
  SetMs(100500);
  MovementIdle(nullptr, nullptr);
  // The turn sets a new anchor at (3.5, 0), so the plot that follows starts from there with its
  // time at 0.
  m.OnTurnStart(1);
  SetMs(101500);
  MovementIdle(nullptr, nullptr);
  m.OnMoveStop();
  // The arc follows from 0.75 * pi = 2.35619 rad/s: the radius is 7 / 2.35619 = 2.9709, and after
  // one second x is 2.9709 * sin(135 degrees) = 2.10074 and y is 2.9709 * (1 - cos(135 degrees)) =
  // 5.07163. The speed line appears once, as a turn does not call for a new speed.
  const char* expected =
      "0x0000000000000042: Updating Anchors (0x186A0): position(0,0) facing(0 degrees) direction(1,0,0)\n"
      "0x0000000000000042: Move start forward (0x186A0) from (0,0,0), (0)\n"
      "0x0000000000000042: Plotting move for 500 ms\n"
      "0x0000000000000042: Updating current speed to (7)\n"
      "0x0000000000000042: Want to move (3.5,0,0) straight for 0.5 secs\n"
      "0x0000000000000042: Moving for 500 ms, (3.5,0) from (0,0) to (3.5,0), falling 0 ms, 0 from 0 to 0\n"
      "0x0000000000000042: Updating Anchors (0x18894): position(3.5,0) facing(0 degrees) direction(1,0,0)\n"
      "0x0000000000000042: Turn start left (0x18894) from (3.5,0,0), (0)\n"
      "0x0000000000000042: Turning for 1 secs, from (0) to (2.35619)\n"
      "0x0000000000000042: Plotting move for 1000 ms\n"
      "0x0000000000000042: Want to move (2.10074,5.07163,0) arcing for 1 secs\n"
      "0x0000000000000042: Moving for 1000 ms, (2.10074,5.07163) from (3.5,0) to (5.60074,5.07163), falling 0 ms, "
      "0 from 0 to 0\n"
      "0x0000000000000042: Updating Anchors (0x18C7C): position(5.60074,5.07163) facing(135 degrees) "
      "direction(-0.707107,0.707107,0)\n"
      "0x0000000000000042: Move stop (0x18C7C) at (5.60074,5.07163,0), (135 degrees)\n";
  EXPECT_EQ(ReadFile(log), expected);
  EXPECT_TRUE(m.m_moverLink.IsLinked()) << "still turning";
  // Closed before the removal, since an open file cannot be deleted on every platform.
  MovementLogCloseAll();
  std::remove(log.c_str());
}
