// Collision: the clipper and the sweeps, walking over built facet sets, gathering and the ground
// normal, falls, slides and swims, redirection, and the debug data of one watched unit.
#include "FacetWorld.h"

#include "Object/Collide/Collide.h"
#include "Object/Movement/Movement.h"
#include "Services/SysMessage.h"
#include "WorldClient/World.h"
#include "YMem.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CFacet;

namespace {

constexpr uint64_t GUID  = 0xF130000000000042ull;
constexpr float    SKIN  = 1.0f / 720.0f;
// In units a second, so a slice of 100 ms covers 0.7.
constexpr float    SPEED = 7.0f;

// Bundles a mover with the common GUID and a walk at constant speed, so a test states only a place
// and a facing. The walk changes no flags of its own: the caller must set a movement flag first,
// or Walk() returns at once.
struct Mover {
  CMovement m;
  explicit Mover(const C3Vector& p, float facing = 0.0f, uint64_t guid = GUID) : m(p, facing, guid) {}
  // Walks along the facing for count slices of ms each at SPEED.
  void Walk(uint32_t slices, uint32_t ms = 100, uint32_t* now = nullptr) {
    // With now given, the time carries on from there and is written back, so several walks join
    // into one. Without it each walk starts at 1000.
    uint32_t t = now ? *now : 1000;
    for (uint32_t i = 0; i < slices; ++i) {
      // Stops early when no movement or fall flag is left or the mover has halted. A caller that
      // wants to go on after a halt has to clear the flag itself.
      if (!(m.m_moveFlags & MOVEFLAG_MASK_TRANSFALL) || m.IsHalted())
        break;
      float d = SPEED * ms * 0.001f;
      m.MoveRequest(t, ms, C3Vector(std::cos(m.m_facing) * d, std::sin(m.m_facing) * d, 0.0f));
      t += ms;
    }
    if (now)
      *now = t;
  }
};

// Hands the facets straight to the collision code as two parallel arrays, facet i belonging to
// owner i. Tests that call a sweep, the ground normal or the fall check directly need this; those
// that go through MoveRequest do without it.
void UseFacets(const FacetWorld& world) {
  std::vector<CFacet>   f;
  std::vector<uint64_t> o;
  for (const auto& e : world.Entries())
    f.push_back(e.facet), o.push_back(e.owner);
  CollideSetFacets(f.data(), o.data(), (uint32_t)f.size());
}

// Only the vertices are filled in; the rest of the facet isn't needed to make a polygon.
CollidePolygon Tri(C3Vector a, C3Vector b, C3Vector c) {
  CollidePolygon p;
  CFacet         f;
  f.vertex[0] = a, f.vertex[1] = b, f.vertex[2] = c;
  p.SetTriangle(f);
  return p;
}

}  // namespace

// ---- the clipper --------------------------------------------------------------------------------
TEST(CollideClip, KeepsWhatLiesInsideTheSkin) {
  // Keeps the side where x is at most 0. The returned depth is how far the polygon reaches behind
  // the plane: 3 for the triangle whose furthest vertex is at x = -3, and 0 when nothing is left.
  // Cutting one vertex off a triangle leaves four, but a vertex right on the plane, or 0.001 past
  // it and so within the skin of 1/720, adds none.
  const C4Plane xAtMost0(C3Vector(1.0f, 0.0f, 0.0f), 0.0f);
  struct Case {
    const char* name;
    C3Vector    a, b, c;
    uint32_t    verts;
    float       depth;
  } cases[] = {
      {"inside", {-3, 0, 0}, {-1, 0, 0}, {-2, 1, 0}, 3, 3.0f},
      {"outside", {1, 0, 0}, {3, 0, 0}, {2, 1, 0}, 0, 0.0f},
      {"entering and leaving", {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, 4, 1.0f},
      {"a vertex on the plane", {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 1.0f},
      {"vertex on the skin", {-1, 0, 0}, {0.001f, 0, 0}, {0, 1, 0}, 3, 1.0f},
  };
  for (const Case& c : cases) {
    CollidePolygon p = Tri(c.a, c.b, c.c);
    float          d = CollideClipPolygon(xAtMost0, &p);
    EXPECT_EQ(p.numVerts, c.verts) << c.name;
    EXPECT_NEAR(d, c.depth, 1e-5f) << c.name;
    for (uint32_t i = 0; i < p.numVerts; ++i)
      EXPECT_LE(p.verts[i].x, SKIN) << c.name;
  }
  // The skin keeps the vertex as it was.
  CollidePolygon p = Tri({-1, 0, 0}, {0.001f, 0, 0}, {0, 1, 0});
  CollideClipPolygon(xAtMost0, &p);
  EXPECT_FLOAT_EQ(p.verts[1].x, 0.001f);
}

TEST(CollideClip, SixPlanesTakeATriangleToNineVertices) {
  // Each plane cuts off the most exposed vertex alone: one more vertex per plane.
  CollidePolygon p = Tri({0, 10, 0}, {-8.66f, -5, 0}, {8.66f, -5, 0});
  C4Plane        planes[6];
  // For each vertex, measures along the line from the centre how far it sticks out beyond the
  // others, and puts the plane halfway between it and the runner-up. The first pass takes the
  // vertex at y = 10, finds the others at -5 and cuts at 2.5. One vertex goes and two come, so six
  // cuts lead from 3 to 9.
  for (int k = 0; k < 6; ++k) {
    C3Vector centre(0.0f);
    for (uint32_t i = 0; i < p.numVerts; ++i)
      centre += p.verts[i];
    centre *= 1.0f / p.numVerts;
    float best = -1.0f;
    for (uint32_t i = 0; i < p.numVerts; ++i) {
      C3Vector n = p.verts[i] - centre;
      n.Normalize();
      float own = C3Vector::Dot(n, p.verts[i]), others = -1e30f;
      for (uint32_t j = 0; j < p.numVerts; ++j)
        if (j != i)
          others = std::fmax(others, C3Vector::Dot(n, p.verts[j]));
      if (own - others > best)
        best = own - others, planes[k] = C4Plane(n, -(own + others) / 2);
    }
    // The plane lies half this distance from the cut vertex and from the next one. More than four
    // skins therefore leaves both over two skins away, and the tolerance can't change the vertex
    // count.
    ASSERT_GT(best, 4 * SKIN);
    CollideClipPolygon(planes[k], &p);
  }
  EXPECT_EQ(p.numVerts, 9u);
  CollidePolygon q = Tri({0, 10, 0}, {-8.66f, -5, 0}, {8.66f, -5, 0});
  float          depth;
  // The same six planes in one call on a fresh triangle must give what the single clips gave.
  ASSERT_TRUE(CollideClipPolygonByPlanes(planes, 6, &q, &depth));
  EXPECT_EQ(q.numVerts, 9u);
  EXPECT_FALSE(q.overflowed);
}

TEST(CollideClip, AClipPastSixteenVerticesDropsTheFacetAndSaysSoOnceASecond) {
  static std::vector<std::string> lines;
  lines.clear();
  SysMessageInitialize();
  SysMessageSetCallback([](const char* text, int32_t) { lines.push_back(text); });
  // The limit on reports is kept across tests, so an earlier one could swallow the line expected
  // here.
  std::this_thread::sleep_for(std::chrono::milliseconds(1001));   // past any earlier report
  // Cutting a vertex off a 16-gon makes 17.
  const C4Plane cut(C3Vector(1, 0, 0), -0.99f);
  for (int round = 0; round < 2; ++round) {
    CollidePolygon p;
    for (int i = 0; i < 16; ++i)
      p.Add(C3Vector(std::cos(i * 3.14159265f / 8), std::sin(i * 3.14159265f / 8), 0));
    CollideClipPolygon(cut, &p);
    // Both rounds lose the whole polygon and carry the overflow mark, though only the first writes
    // a line: the limit applies to the message, not to the result.
    EXPECT_EQ(p.numVerts, 0u) << round;
    EXPECT_TRUE(p.overflowed) << round;
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("clipped past 16 vertices"), std::string::npos) << lines[0];
  SysMessageSetCallback(nullptr);
  SysMessageDestroy();
}

// ---- sweeps and hits ----------------------------------------------------------------------------
namespace {
// Sweeps the box's X face along +x over the world's facets (above the step height).
float SweepX(FacetWorld& world, hitInfo* hit, C3Vector dir = C3Vector(1, 0, 0), float length = 3.0f) {
  UseFacets(world);
  Mover   mover(C3Vector(0, 0, 0));
  C4Plane planes[6], measure;
  // The volume starts at the step height, so anything lower is left for stepping up and isn't an
  // obstacle.
  mover.m.BuildFaceVolume(dir * length, mover.m.m_stepHeight, COLLIDE_FACE_X, planes, &measure);
  // SweepVolume takes the wanted length here and shortens it to the hit. Without a hit the full
  // length comes back.
  float d = length;
  mover.m.SweepVolume(dir, planes, 6, measure, HITTYPE_STEP, &d, hit);
  return d;
}
}  // namespace

TEST(CollideSweep, DepthsFacingAndShapesOfHits) {
  // The volume begins at height 1 and the box reaches 1/3 ahead of its centre, so a wall at x = 1
  // is met after 2/3. Tops 1/80 and 1/50 above the step height lie on either side of the 1/72 that
  // a facet may reach in. The wall that closes in slowly comes to y = 1/3 at x = 2/3, which the
  // front of the box reaches after 1/3.
  struct Case {
    const char* name;
    void (*build)(FacetWorld&);
    float   length;
    bool    hits;
    float   distance;
    uint8_t flags;
  } cases[] = {
      {"1/80 into the volume is ignored",
       [](FacetWorld& w) { w.Quad({1, -5, 0}, {1, -5, 1 + 1 / 80.0f}, {1, 5, 1 + 1 / 80.0f}, {1, 5, 0}); }, 3, false, 0, 0},
      {"1/50 into the volume counts",
       [](FacetWorld& w) { w.Quad({1, -5, 0}, {1, -5, 1 + 1 / 50.0f}, {1, 5, 1 + 1 / 50.0f}, {1, 5, 0}); }, 3, true,
       2 / 3.0f, HIT_SHARED_CORNER},
      {"within 1 degree of parallel, passed by less than the skin, is skipped",
       [](FacetWorld& w) { w.Quad({0, 0.1f, 0}, {0, 0.1f, 3}, {2, 0.11f, 3}, {2, 0.11f, 0}); }, 0.2f, false, 0, 0},
      // A wall 1/150 beside the box closing in at 0.57 degrees: the box would end 1/40 inside it.
      {"within 1 degree of parallel, passed by more than the skin, is hit",
       [](FacetWorld& w) { w.Quad({0, 0.34f, 0}, {4, 0.30f, 0}, {4, 0.30f, 3}, {0, 0.34f, 3}); }, 3, true, 1 / 3.0f,
       HIT_SHARED_CORNER},
      {"a thin post is side 1", [](FacetWorld& w) { w.Box({1, -0.05f, 0}, {1.1f, 0.05f, 3}); }, 3, true, 2 / 3.0f,
       HIT_SIDE_1},
      {"a wide wall is a shared corner", [](FacetWorld& w) { w.Box({1, -5, 0}, {1.2f, 5, 3}); }, 3, true, 2 / 3.0f,
       HIT_SHARED_CORNER},
  };
  for (const Case& c : cases) {
    FacetWorld world;
    c.build(world);
    hitInfo hit;
    float   d = SweepX(world, &hit, C3Vector(1, 0, 0), c.length);
    // Nonzero flags are the sign of a hit; the distance and the kind are looked at only then.
    EXPECT_EQ(hit.flags != 0, c.hits) << c.name;
    if (c.hits) {
      EXPECT_NEAR(d, c.distance, 2e-3f) << c.name;
      // The top bit is masked out, so the cases settle the kind of contact and nothing more.
      EXPECT_EQ(hit.flags & 0x7F, c.flags) << c.name;
    }
  }
}

TEST(CollideSweep, TwoFacetsMeetingAtAnEdgeGiveOneHitWithBothNormals) {
  // A wedge pointing at the mover: its faces meet at x = 1 on y = 0.
  for (int order = 0; order < 2; ++order) {
    FacetWorld world;
    // The first face has a normal of about (-0.89, -0.45), the second about (-0.47, 0.88). The one
    // turned more against the motion must be reported first, whichever was added first.
    auto       headOn = [&] { world.Quad({1, 0, 0}, {1.3f, -0.6f, 0}, {1.3f, -0.6f, 3}, {1, 0, 3}); };
    auto       glance = [&] { world.Quad({1, 0, 0}, {1, 0, 3}, {2.5f, 0.8f, 3}, {2.5f, 0.8f, 0}); };
    // The comma expressions only swap the order in which the two faces are added.
    order ? (glance(), headOn()) : (headOn(), glance());
    hitInfo hit;
    SweepX(world, &hit);
    ASSERT_TRUE(hit.flags & HIT_MULTIPLE) << order;
    EXPECT_LT(hit.normal.x, hit.secondNormal.x) << order;   // the more head-on first
    EXPECT_LT(hit.normal.y, 0.0f) << order;
  }
}

TEST(CollideSweep, AMeasuringPlaneAlongsideTheMotionHitsNothing) {
  FacetWorld world;
  // The box stands right in the way of a move along +y, but the sweep measures with the X face,
  // which such a move never brings closer to anything. So no hit is found and the length stays
  // exactly 3.
  world.Box({-0.2f, 0.3f, 0}, {0.2f, 0.35f, 3});
  hitInfo hit;
  float   d = SweepX(world, &hit, C3Vector(0, 1, 0));
  EXPECT_EQ(hit.flags, 0);
  EXPECT_EQ(d, 3.0f);
}

TEST(CollideSweep, HitWordsInTheirOrder) {
  char words[200];
  LogHitInfoFlags(0, words, sizeof words);
  EXPECT_STREQ(words, " (no hits)");
  // 0xDF sets seven bits, all but 0x20, and seven phrases come out.
  LogHitInfoFlags(0xDF, words, sizeof words);
  EXPECT_STREQ(words, " (hit box side 1) (hit box side 2) (hit box corner 1) (hit box corner 2) (hit box shared "
                      "corner) (hit pyramid bottom) (hit multiple surfaces)");
}

// ---- walking ------------------------------------------------------------------------------------
namespace {
// One row of the walking table: a world to build, a walk along +x and the bounds in which it must
// end.
struct WalkCase {
  const char* name;
  void (*build)(FacetWorld&);
  float startX;
  uint32_t slices;
  float minX, maxX;   // where it ends
  float minZ, maxZ;
  int   halted;   // -1: either
};
}  // namespace

TEST(CollideWalk, LedgesRampsAndGaps) {
  // Ten slices cover 7 at most. A walker that gets past the obstacle ends beyond 5, while one
  // stopped by it stays near 2 - 1/3, since the box touches before its centre does. The 45 degree
  // ramp climbs 2 over its length, which gives the height expected there; the 55 degree one would
  // climb about 2.86.
  const WalkCase cases[] = {
      {"a ledge of 1.0 is climbed",
       [](FacetWorld& w) { w.Floor(-5, -5, 2, 5, 0); w.Box({2, -5, -1}, {12, 5, 1.0f}); }, 0, 10, 5, 8, 1 - SKIN,
       1 + SKIN, false},
      {"a ledge of 1.01 obstructs",
       [](FacetWorld& w) { w.Floor(-5, -5, 2, 5, 0); w.Box({2, -5, -1}, {12, 5, 1.01f}); }, 0, 10, 1.5f, 2 + SKIN,
       -SKIN, SKIN, true},
      {"a 45 degree ramp is walked", [](FacetWorld& w) { w.Floor(-5, -5, 2, 5, 0); w.Ramp(2, 4, -5, 5, 0, 45, 20); },
       0, 10, 5, 8, 2 - 0.01f, 2 + 0.01f, false},
      {"a 55 degree ramp taller than the step obstructs",
       [](FacetWorld& w) { w.Floor(-5, -5, 2, 5, 0); w.Ramp(2, 4, -5, 5, 0, 55, 20); }, 0, 10, 1.5f, 2 + SKIN, -SKIN,
       SKIN, -1},
      {"a gap of 0.30 is crossed", [](FacetWorld& w) { w.Floor(-5, -5, 2, 5, 0); w.Floor(2.3f, -5, 20, 5, 0); }, 0, 10,
       6, 8, -SKIN, SKIN, false},
  };
  for (const WalkCase& c : cases) {
    FacetWorld world;
    c.build(world);
    Mover mover(C3Vector(c.startX, 0, 0));
    mover.m.m_moveFlags = MOVEFLAG_FORWARD;
    mover.Walk(c.slices);
    const C3Vector& p = mover.m.m_position;
    EXPECT_GE(p.x, c.minX) << c.name;
    EXPECT_LE(p.x, c.maxX) << c.name;
    EXPECT_GE(p.z, c.minZ) << c.name;
    EXPECT_LE(p.z, c.maxZ) << c.name;
    // The steep ramp leaves this open with -1: the mover must not get up it, but may halt or go on
    // trying.
    if (c.halted >= 0) {
      EXPECT_EQ(mover.m.IsHalted(), c.halted != 0) << c.name;
    }
    EXPECT_FALSE(mover.m.IsFalling()) << c.name;
  }
}

TEST(CollideWalk, AGapOfAThirdOrMoreBeginsAFall) {
  FacetWorld world;
  // The gap is 0.34 wide, a little over the 0.30 that is crossed above. One slice of 0.7 from x =
  // 1.5 would end at 2.2, over the gap, so the fall has to begin within this request: the mover is
  // already below 0 when it returns.
  world.Floor(-5, -5, 2, 5, 0);
  world.Floor(2.34f, -5, 20, 5, -3);
  Mover mover(C3Vector(1.5f, 0, 0));
  mover.m.m_moveFlags = MOVEFLAG_FORWARD;
  mover.m.MoveRequest(1000, 100, C3Vector(0.7f, 0, 0));
  EXPECT_TRUE(mover.m.IsFalling());
  EXPECT_LT(mover.m.m_position.z, 0.0f);
  EXPECT_GE(mover.m.m_position.x, 2.0f);
}

TEST(CollideWalk, DownASteepSlopeSetsPendingFallAndNeverDescendsTooFast) {
  FacetWorld world;
  world.Floor(-5, -5, 2, 5, 3);
  // Down at 55 degrees from x = 2 to the floor at 0.
  const float run = 3 / std::tan(55 * 3.14159265f / 180);
  world.Quad({2, -5, 3}, {2 + run, -5, 0}, {2 + run, 5, 0}, {2, 5, 3});
  world.Floor(4.1f, -5, 20, 5, 0);
  Mover mover(C3Vector(1.0f, 0, 3));
  mover.m.m_moveFlags = MOVEFLAG_FORWARD;
  uint32_t now = 1000;
  bool     pending = false;
  for (int i = 0; i < 20 && (mover.m.m_moveFlags & MOVEFLAG_MASK_TRANSFALL) && !mover.m.IsHalted(); ++i) {
    C3Vector before = mover.m.m_position;
    bool     walking = !mover.m.IsFalling();
    mover.m.MoveRequest(now, 50, C3Vector(0.35f, 0, 0));
    now += 50;
    // Either flag will do, because a pending fall may already have become a real one by the end of
    // the slice.
    pending = pending || (mover.m.m_moveFlags & (MOVEFLAG_PENDING_FALL | MOVEFLAG_FALLING));
    float run = std::hypot(mover.m.m_position.x - before.x, mover.m.m_position.y - before.y);
    if (walking && !mover.m.IsFalling()) {
      // 1.1917536 is the tangent of 50 degrees. A full slice of 0.35 may thus lower a walker by
      // about 0.42, while following the 55 degree slope would take 0.5. Slices that begin or end
      // in a fall are left out, since a fall has its own speed.
      EXPECT_LE(before.z - mover.m.m_position.z, run * 1.1917536f + SKIN) << i;
    }
  }
  EXPECT_TRUE(pending);
  EXPECT_NEAR(mover.m.m_position.z, 0.0f, SKIN);
}

TEST(CollideWalk, WithNoFacetsTheWalkFallsAlongTheCurve) {
  FacetWorld world;
  Mover      mover(C3Vector(0, 0, 10));
  mover.m.m_moveFlags = MOVEFLAG_FORWARD;
  mover.m.MoveRequest(1000, 200, C3Vector(1.4f, 0, 0));
  EXPECT_TRUE(mover.m.IsFalling());
  // The drop after 0.2 s is half of 19.291105 times 0.04, about 0.39. The sideways move is kept in
  // full, so the path is a curve and not a stop followed by a drop.
  EXPECT_NEAR(mover.m.m_position.z, 10.0f - 0.5f * 19.291105f * 0.04f, 1e-3f);
  EXPECT_NEAR(mover.m.m_position.x, 1.4f, 1e-3f);
}

TEST(CollideWalk, AtFortyFiveDegreesIntoALongWallTheMoverFollowsIt) {
  FacetWorld world;
  world.Floor(-20, -20, 20, 20, 0);
  world.Box({2, -20, 0}, {3, 20, 4});
  Mover mover(C3Vector(0, 0, 0), 3.14159265f / 4);
  mover.m.m_moveFlags = MOVEFLAG_FORWARD;
  mover.Walk(10);
  EXPECT_FALSE(mover.m.IsHalted());
  // The centre stays half a box width, 1/3, short of the wall at x = 2. Unhindered, each slice
  // adds about 0.49 to y, almost 5 in all; following the wall may cost part of that.
  EXPECT_LE(mover.m.m_position.x, 2 - 1.0f / 3 + SKIN);
  EXPECT_GT(mover.m.m_position.y, 3.0f);
  EXPECT_NEAR(mover.m.m_position.z, 0.0f, SKIN);
}

// A facet reaching less than 1/72 into a swept volume is let go, so a grazed wall may be entered
// that far; no further, however long the walk along it.
TEST(CollideWalk, ALongWallGrazedAtHalfADegreeIsFollowedAndNotEntered) {
  const float tolerance = 1.0f / 72;
  FacetWorld  world;
  world.Floor(-5, -30, 20, 30, 0);
  world.Box({2, -30, 0}, {3, 30, 4});
  const float r = 1.0f / 3;
  // Starts 0.001 clear of the wall and heads 0.008 radians into it. That is about 0.0056 a slice,
  // too little to reach the tolerance in one slice, but 0.22 over the whole walk if the small
  // entries were allowed to add up.
  Mover       mover(C3Vector(2 - r - 0.001f, -20, 0), 3.14159265f / 2 - 0.008f);
  mover.m.m_moveFlags = MOVEFLAG_FORWARD;
  uint32_t now = 1000;
  for (int i = 0; i < 40; ++i) {
    mover.Walk(1, 100, &now);
    // Walk() would return at once on a halted mover, so the flag is cleared for the next slice.
    mover.m.m_moveFlags &= ~MOVEFLAG_HALTED;
    ASSERT_LE(mover.m.m_position.x + r, 2 + tolerance) << i;
  }
  EXPECT_GT(mover.m.m_position.y, 0.0f) << "follows the wall";
  // Turned into the wall, it stays outside.
  mover.m.m_facing = 0;
  mover.Walk(10, 100, &now);
  EXPECT_LE(mover.m.m_position.x + r, 2 + tolerance);
}

// ---- gathering and the ground normal ------------------------------------------------------------
TEST(CollideGather, BoxAndFlags) {
  FacetWorld world;
  Mover      walker(C3Vector(0, 0, 5));
  // The box must hold all that the request could touch: the body with its half width of 1/3, the
  // path of 1 along +x, a step of 1 above the height of 2.0277777, and below it the distance
  // fallen in 500 ms.
  walker.m.GatherFacets(1.0f, 500, C3Vector(1, 0, 0));
  const NQuillan::CAaBox& b = CollideLastGatherBox();
  EXPECT_FLOAT_EQ(b.min.x, -1.0f / 3);
  EXPECT_FLOAT_EQ(b.max.x, 1 + 1.0f / 3);
  EXPECT_FLOAT_EQ(b.max.z, 5 + 2.0277777f + 1.0f);
  EXPECT_NEAR(b.min.z, 5 - walker.m.FallDistance(500), 1e-5f);
  EXPECT_EQ(CollideLastGatherFlags(), 0x2111u);

  // The same request from a GUID without the high bits drops 0x2000 from the flags, so the choice
  // hangs on the kind of GUID.
  Mover plain(C3Vector(0, 0, 0), 0, 0x0000000000000042ull);
  plain.m.GatherFacets(1.0f, 0, C3Vector(1, 0, 0));
  EXPECT_EQ(CollideLastGatherFlags(), 0x111u);

  Mover swimmer(C3Vector(0, 0, 0));
  swimmer.m.m_moveFlags = MOVEFLAG_SWIMMING;
  // A swimmer neither steps up nor falls, so the box gets no extra height and no depth; only the
  // rise of 2 stretches it.
  swimmer.m.GatherFacets(2.0f, 500, C3Vector(0, 0, 1));
  EXPECT_FLOAT_EQ(CollideLastGatherBox().max.z, 2 + 2.0277777f);
  EXPECT_FLOAT_EQ(CollideLastGatherBox().min.z, 0.0f);
}

TEST(CollideGather, GroundNormal) {
  const float deg30 = 30 * 3.14159265f / 180;
  struct Case {
    const char* name;
    void (*build)(FacetWorld&);
    C3Vector normal;
  } cases[] = {
      {"a 30 degree ramp", [](FacetWorld& w) { w.Ramp(-5, 5, -5, 5, -5 * std::tan(30 * 3.14159265f / 180), 30, 0); },
       C3Vector(-std::sin(deg30), 0, std::cos(deg30))},
      {"a crease of two ramps",
       [](FacetWorld& w) {
         float t = std::tan(30 * 3.14159265f / 180) * 5;
         w.Quad({-5, -5, t}, {0, -5, 0}, {0, 5, 0}, {-5, 5, t});
         w.Quad({0, -5, 0}, {5, -5, t}, {5, 5, t}, {0, 5, 0});
       },
       C3Vector(0, 0, 1)},
      {"nothing within 1/72", [](FacetWorld& w) { w.Floor(-5, -5, 5, 5, -0.01f); }, C3Vector(0, 0, 1)},
  };
  for (const Case& c : cases) {
    FacetWorld world;
    c.build(world);
    UseFacets(world);
    // Just above the surface, as a mover stands after a landing.
    Mover mover(C3Vector(0, 0, 0.001f));
    // A value no ground could give, so a result that was simply never written would show.
    mover.m.m_groundNormal = C3Vector(9, 9, 9);
    mover.m.UpdateGroundNormal();
    EXPECT_NEAR(mover.m.m_groundNormal.x, c.normal.x, 1e-4f) << c.name;
    EXPECT_NEAR(mover.m.m_groundNormal.y, c.normal.y, 1e-4f) << c.name;
    EXPECT_NEAR(mover.m.m_groundNormal.z, c.normal.z, 1e-4f) << c.name;
  }
}

// ---- falls, slides, swims -----------------------------------------------------------------------
TEST(CollideFall, OntoFlatGroundItLandsAtTheContactAndRunsPendingMoves) {
  FacetWorld world;
  world.Floor(-5, -5, 5, 5, 0);
  Mover mover(C3Vector(0, 0, 3));
  mover.m.StartFall(1000);
  // A pending move waits while the mover falls. The landing has to turn it into the real flag,
  // which is checked at the end.
  mover.m.m_moveFlags |= MOVEFLAG_PENDING_FORWARD;
  // The fall of 3 lasts about 0.56 s; the bound at 3000 keeps a broken landing from looping for
  // ever.
  for (uint32_t t = 1000; t < 3000 && mover.m.IsFalling(); t += 100)
    mover.m.MoveRequest(t, 100, C3Vector(0, 0, 0));
  EXPECT_FALSE(mover.m.IsFalling());
  EXPECT_NEAR(mover.m.m_position.z, 0.0f, SKIN);
  EXPECT_TRUE(mover.m.m_moveFlags & MOVEFLAG_FORWARD);
}

TEST(CollideFall, OntoASixtyDegreeSlopeItSlidesAndLandsBelow) {
  // The normal of a slope that rises along +x at 60 degrees. Straight down along it is (-0.5, 0,
  // -0.866), which gives the value and the sign expected.
  C3Vector n(-std::sin(60 * 3.14159265f / 180), 0, 0.5f), dir(0.0f);
  ASSERT_TRUE(CollideComputeSlideDirection(&n, 1, GUID, &dir));
  EXPECT_NEAR(dir.z, -0.8660254f, 1e-5f);
  EXPECT_LT(dir.x, 0.0f);

  FacetWorld world;
  float      run = 4 / std::tan(60 * 3.14159265f / 180);
  world.Quad({-run, -5, 0}, {0, -5, 4}, {0, 5, 4}, {-run, 5, 0});   // rises along +x to 4
  world.Floor(-20, -5, -run, 5, 0);
  // Above the middle of the slope, 2 over its surface, so the fall meets it partway and has to
  // slide the rest of the way to the floor.
  Mover mover(C3Vector(-run / 2, 0, 4));
  mover.m.StartFall(1000);
  bool slid = false;
  for (uint32_t t = 1000; t < 6000 && mover.m.IsFalling(); t += 50) {
    mover.m.MoveRequest(t, 50, C3Vector(0, 0, 0));
    // Remembered, because the slide is over by the time the loop ends.
    slid = slid || mover.m.IsSliding();
  }
  EXPECT_TRUE(slid);
  EXPECT_FALSE(mover.m.IsFalling());
  EXPECT_NEAR(mover.m.m_position.z, 0.0f, 2 * SKIN);
  EXPECT_LT(mover.m.m_position.x, -run + 0.5f);
}

TEST(CollideFall, QuarterHitsWithinAFewHundredthsPoolTheirNormals) {
  // Under the -X quarter a 60 degree slope, under the +X quarter flat ground lower by the gap: pooled,
  // the flat normal makes the contact walkable; alone, the slope is all there is and the mover slides.
  const struct {
    float gap;
    bool  slides;
  } cases[] = {{1 / 100.0f, false}, {1 / 50.0f, true}};
  // The slope climbs 1.0046 over 0.58, which is 60 degrees. The fall check stops after 0.537 of
  // the 1.0 asked for in both cases, so the distance doesn't tell them apart; only the second
  // contact, near enough at a gap of 0.01 and too far at 0.02, decides whether the mover slides.
  for (const auto& c : cases) {
    FacetWorld world;
    world.Quad({-0.02f, -1, 0}, {-0.02f, 1, 0}, {-0.6f, 1, 1.0046f}, {-0.6f, -1, 1.0046f});
    world.Floor(0.02f, -1, 1, 1, -c.gap);
    UseFacets(world);
    Mover mover(C3Vector(0, 0, 0.5f));
    mover.m.StartFall(1000);
    uint64_t owner = 0;
    float    free = mover.m.CheckFallSides(1.0f, &owner);
    EXPECT_NEAR(free, 0.5f + 0.037f, 2e-3f) << c.gap << ": the nearer contact";
    EXPECT_EQ(mover.m.IsSliding(), c.slides) << c.gap;
  }
}

TEST(CollideFall, AJumpIntoACeilingRestartsTheFallFromRest) {
  FacetWorld world;
  world.Floor(-5, -5, 5, 5, 0);
  world.Ceiling(-5, -5, 5, 5, 2.5f);
  Mover mover(C3Vector(0, 0, 0));
  mover.m.StartFall(1000);
  // Negative is upwards. It is set after StartFall, which makes this fall a jump.
  mover.m.m_verticalSpeed = -7.9555473f;
  mover.m.MoveRequest(1000, 200, C3Vector(0, 0, 0));
  // The fall restarted from rest under the ceiling and the rest of the slice fell from there.
  EXPECT_NEAR(mover.m.m_fallStartElevation + 2.0277777f, 2.5f, SKIN);
  EXPECT_EQ(mover.m.m_verticalSpeed, 0.0f);
  EXPECT_GT(mover.m.m_fallStartTime, 1000u);
  EXPECT_LT(mover.m.m_fallStartTime, 1200u);
  EXPECT_TRUE(mover.m.IsFalling());
  EXPECT_LT(mover.m.m_position.z, mover.m.m_fallStartElevation);
}

TEST(CollideFall, ASwimmerRisingThroughTheLevelStopsThere) {
  FacetWorld world;
  Mover      mover(C3Vector(0, 0, -3));
  mover.m.m_moveFlags = MOVEFLAG_SWIMMING | MOVEFLAG_FORWARD;
  mover.m.m_swimLevel = -1.0f;
  // Rises 4 in the second and has only 2 to go, so it gets to the level at half time with x at
  // 1.5. Ending further along x shows that the rest of the slice was used for swimming level.
  mover.m.MoveRequest(1000, 1000, C3Vector(3, 0, 4));
  EXPECT_NEAR(mover.m.m_position.z, -1.0f, SKIN);
  EXPECT_GT(mover.m.m_position.x, 1.5f);
}

TEST(CollideFall, TheLocalSwimmerAboveTheSwimLevelLeavesTheWater) {
  static std::vector<uint32_t> sent;
  sent.clear();
  SMovementHooks hooks{};
  hooks.sendActiveMoverMessage = [](uint32_t id, uint64_t) { sent.push_back(id); };
  MovementSetHooks(&hooks);
  MovementInitialize("", 1);
  FacetWorld world;
  // Both float half a unit above their level and get the same flags and request. The remote one is
  // a control: it must stay in the water.
  Mover      local(C3Vector(0, 0, -0.5f)), remote(C3Vector(0, 5, -0.5f), 0, GUID + 1);
  for (Mover* m : {&local, &remote}) {
    m->m.m_moveFlags = MOVEFLAG_SWIMMING | MOVEFLAG_FORWARD;
    m->m.m_swimLevel = -1.0f;
  }
  // The global points at a mover on this stack, so MovementDestroy runs before the test returns.
  MovementGlobals()->m_localMover = &local.m;
  local.m.MoveRequest(1000, 100, C3Vector(0.47f, 0, 0));
  remote.m.MoveRequest(1000, 100, C3Vector(0.47f, 0, 0));
  EXPECT_FALSE(local.m.IsSwimming());
  EXPECT_TRUE(remote.m.IsSwimming()) << "only the local mover leaves by itself";
  // One message and no more: the remote mover must not announce anything.
  EXPECT_EQ(sent, std::vector<uint32_t>{MSG_MOVE_STOP_SWIM});
  MovementDestroy();
  MovementSetHooks(nullptr);
}

// ---- redirection --------------------------------------------------------------------------------
TEST(CollideRedirect, HitKindsHaltOrRedirect) {
  // The same slanted normal is used throughout, so the kind of contact alone decides: a hit on a
  // side stops the mover and a hit on a corner turns it.
  struct Case {
    uint8_t flags;
    bool    halts;
  } cases[] = {{HIT_SIDE_1, true}, {HIT_SIDE_2, true}, {HIT_SHARED_CORNER, false}, {HIT_CORNER_1, false},
               {HIT_CORNER_2, false}};
  for (const Case& c : cases) {
    Mover mover(C3Vector(0, 0, 0));
    mover.m.m_moveFlags = MOVEFLAG_FORWARD;
    hitInfo hit;
    hit.flags  = c.flags;
    hit.normal = C3Vector(-0.7071f, -0.7071f, 0);
    mover.m.RedirectFromHit(1000, C3Vector(1, 0, 0), C3Vector(0, 0, 1), hit);
    EXPECT_EQ(mover.m.IsHalted(), c.halts) << (int)c.flags;
    EXPECT_EQ((mover.m.m_moveFlags & MOVEFLAG_REDIRECTED) != 0, !c.halts) << (int)c.flags;
  }
  Mover   both(C3Vector(0, 0, 0));
  hitInfo x, y;
  both.m.m_moveFlags = MOVEFLAG_FORWARD;
  // Each box face brings its own hit. Both contain a side here, and the corner bit in the second
  // doesn't save the mover from halting.
  x.flags = HIT_SIDE_1, y.flags = HIT_CORNER_1 | HIT_SIDE_2;
  both.m.RedirectFromBoxHits(1000, C3Vector(0.7071f, 0.7071f, 0), C3Vector(0, 0, 1), x, y);
  EXPECT_TRUE(both.m.IsHalted());
}

TEST(CollideRedirect, ATurnBackIntoTheFirstObstacleHalts) {
  Mover mover(C3Vector(0, 0, 0));
  mover.m.m_moveFlags = MOVEFLAG_FORWARD;
  // The direction first asked for stays the same in the three calls; only the proposed way round
  // changes.
  C3Vector w(1, 0, 0);
  mover.m.SetRedirectDirection(1000, w, C3Vector(0.7071f, 0.7071f, 0));
  EXPECT_TRUE(mover.m.m_moveFlags & MOVEFLAG_REDIRECTED);
  mover.m.SetRedirectDirection(1000, w, C3Vector(0.2f, 0.98f, 0));   // sharper, same side
  EXPECT_FALSE(mover.m.IsHalted());
  // The stored direction has length 1, so the expected value is divided by the length of the one
  // passed in.
  EXPECT_NEAR(mover.m.m_slideDirection.y, 0.98f / std::hypot(0.2f, 0.98f), 1e-5f);
  // The second turn went to +y and this one goes to -y: the mover is caught between two obstacles,
  // and swapping sides for ever is what the halt prevents.
  mover.m.SetRedirectDirection(1000, w, C3Vector(0.7071f, -0.7071f, 0));   // the other side
  EXPECT_TRUE(mover.m.IsHalted());
}

TEST(CollideRedirect, ARedirectedSliceCutShortIsUndoneAndRetriedAlongTheRedirection) {
  // Redirected along +y, the slice is asked at 45 degrees into a wall 1/6 away: the walk reaches
  // the wall and is cut short, the state before it comes back and the slice goes along +y instead.
  FacetWorld world;
  world.Floor(-20, -20, 20, 20, 0);
  // The face at x = 0.5 is 1/6 from the front of the box, while the slice asks for about 0.49
  // along x.
  world.Box({0.5f, -20, 0}, {1.5f, 20, 4});
  Mover mover(C3Vector(0, 0, 0), 3.14159265f / 4);
  // The redirection is set by hand, as if an earlier slice had met the wall, so a single request
  // is enough to test the retry.
  mover.m.m_moveFlags      = MOVEFLAG_FORWARD | MOVEFLAG_REDIRECTED;
  mover.m.m_slideDirection = C3Vector(0, 1, 0);
  mover.m.MoveRequest(1000, 100, C3Vector(0.4949747f, 0.4949747f, 0));
  EXPECT_FALSE(mover.m.IsHalted());
  EXPECT_NEAR(mover.m.m_position.x, 0.0f, 1e-5f) << "the cut-short walk towards the wall is undone";
  EXPECT_NEAR(mover.m.m_position.y, 0.7f * 0.7071068f, 1e-3f) << "the slice along +y at cos 45 of the speed";
}

TEST(CollideRedirect, FiveZeroTimeMovesLandAndHalt) {
  // Past the ledge's edge only a facet facing down: the walk falls, the fall lands on the edge at
  // once, and so again, with no time used.
  FacetWorld world;
  world.Floor(-5, -5, 2, 5, 3);
  world.Quad({2, -5, 3}, {2, 5, 3}, {4, 5, 0}, {4, -5, 0});
  Mover mover(C3Vector(1.7f, 0, 3));
  // Goes from 1.7 to 2.05, just over the edge at x = 2. The request must come back with the mover
  // standing on the edge, so moves that use no time can't repeat without limit.
  mover.m.m_moveFlags = MOVEFLAG_FORWARD;
  mover.m.MoveRequest(1000, 50, C3Vector(0.35f, 0, 0));
  EXPECT_TRUE(mover.m.IsHalted());
  EXPECT_FALSE(mover.m.IsFalling());
  EXPECT_NEAR(mover.m.m_position.x, 2.0f, SKIN);
  EXPECT_NEAR(mover.m.m_position.z, 3.0f, SKIN);
}

// ---- the debug data -----------------------------------------------------------------------------
TEST(CollideDebug, CollectedOnlyForTheWatchedUnit) {
  FacetWorld world;
  world.Floor(-5, -5, 5, 5, 0);
  Mover other(C3Vector(0, 0, 0), 0, GUID + 1);
  other.m.m_moveFlags = MOVEFLAG_FORWARD;
  // Only the mover with this GUID is collected; the first one differs by 1 and must leave the data
  // empty.
  MovementSetCollideDebugUnit(GUID);
  other.m.MoveRequest(1000, 100, C3Vector(0.7f, 0, 0));
  EXPECT_TRUE(MovementGetCollideDebugData()->facetPositions.empty());
  Mover watched(C3Vector(0, 0, 0));
  watched.m.m_moveFlags = MOVEFLAG_FORWARD;
  watched.m.MoveRequest(1000, 100, C3Vector(0.7f, 0, 0));
  const CollideDebugData* d = MovementGetCollideDebugData();
  ASSERT_FALSE(d->facetPositions.empty());
  // Facets are stored as triangles: three positions for each facet and one index for each
  // position.
  EXPECT_EQ(d->facetPositions.size() % 3, 0u);
  EXPECT_EQ(d->facetIndices.size(), d->facetPositions.size());
  EXPECT_FALSE(d->surfacePositions.empty());
  MovementResetCollideDebugData();
  EXPECT_TRUE(MovementGetCollideDebugData()->facetPositions.empty());
  // No unit is watched any more, so later tests don't fill the data.
  MovementSetCollideDebugUnit(0);
}

// ---- invariants of long random walks ------------------------------------------------------------
namespace {

// Two posts, each given by its lowest and highest corner. The room is built from them and the walk
// is checked against them, so the two can't drift apart.
const C3Vector kPosts[2][2] = {{{-5, 4, 0}, {-4.8f, 4.2f, 5}}, {{5, -5, 0}, {5.3f, -4.7f, 5}}};
// How far a box may end inside a wall: a facet reaching less than 1/72 into a swept volume is let
// go, so a slow approach ends about that far in (measured across the volume's sides, which lean
// with the motion: the skin more covers that).
constexpr float WALL_TOLERANCE = 1.0f / 72.0f + 1.0f / 720.0f;

// The inside runs from -10 to 10 on x and y and from 0 to 6 in height; RandomWalk() has these
// limits written into its checks, so change both together. The blocks of 0.5 can be stepped on,
// and the 25 degree ramp ends about 1.9 up, beside a thin wall.
void BuildRoom(FacetWorld& w) {
  w.Floor(-10, -10, 10, 10, 0, 2.0f);
  w.Box({-11, -11, -1}, {-10, 11, 6});   // walls
  w.Box({10, -11, -1}, {11, 11, 6});
  w.Box({-11, -11, -1}, {11, -10, 6});
  w.Box({-11, 10, -1}, {11, 11, 6});
  w.Ceiling(-10, -10, 10, 10, 6);
  w.Box({2, 2, 0}, {4, 4, 0.5f});        // a step
  w.Box({2.5f, 2.5f, 0.5f}, {3.5f, 3.5f, 1.0f});
  w.Box(kPosts[0][0], kPosts[0][1]);
  w.Box(kPosts[1][0], kPosts[1][1]);
  w.Ramp(-8, -4, -8, -5, 0, 25, -3);
  w.Box({-8, -4.9f, 0}, {-3, -4.8f, 3});
}

// The walk's random choices: motion bits, facing, jumps and slice lengths.
// The room on a ship that drifts and turns: its facets in world space move with it and carry the
// ship's GUID.
constexpr uint64_t SHIP = 0xF110000000000001ull;
// Global because the facet source and the transport hooks are plain functions and can't capture
// the walk's state.
const FacetWorld*            s_shipWorld = nullptr;
NQuillan::C34Matrix          s_shipMatrix;

// The pose depends on the time alone: at 1000 ms the ship has turned 0.3 radians and stands at
// (102, -49, 3). The first row of the matrix is the turned x axis, from which the facing hook gets
// the angle back.
void ShipAt(uint32_t now) {
  float t = now * 0.001f, a = 0.3f * t, c = std::cos(a), s = std::sin(a);
  s_shipMatrix = NQuillan::C34Matrix(c, s, 0, -s, c, 0, 0, 0, 1, 100.0f + 2.0f * t, -50.0f + t, 3.0f);
}

// Ignores the asked box and gives all facets, moved by the present matrix. Each facet gets a tag
// at the same index, the ship's GUID as low and high half; the two lists must stay the same
// length.
void ShipSource(const NQuillan::CAaBox&, CWorldFacetList* out, uint32_t) {
  out->facets.SetCount(0);
  out->tags.SetCount(0);
  for (const auto& e : s_shipWorld->Entries()) {
    CFacet f;
    f.Set(e.facet.vertex[0] * s_shipMatrix, e.facet.vertex[1] * s_shipMatrix, e.facet.vertex[2] * s_shipMatrix);
    *out->facets.New() = f;
    *out->tags.New()   = CWorldFacetTag{(uint32_t)SHIP, (uint32_t)(SHIP >> 32)};
  }
}

// Moves by random choices and checks after each slice that the body is still in the room. On the
// ship the mover's position is relative to the ship, so the same room limits hold while the facets
// move through the world.
void RandomWalk(uint32_t seed, uint32_t slices, bool rightAngles, bool onShip = false) {
  FacetWorld world;
  BuildRoom(world);
  SMovementHooks hooks{};
  if (onShip) {
    s_shipWorld = &world;
    CollideSetFacetSourceForTests(&ShipSource);
    // Together these tell the movement code that the GUID is a transport, where it is and how it
    // is turned.
    hooks.transportIsTransport = [](uint64_t g) { return g == SHIP; };
    hooks.transportGetMatrix   = [](NQuillan::C34Matrix* m, uint64_t) { *m = s_shipMatrix; };
    hooks.transportGetFacing   = [](uint64_t) { return std::atan2(s_shipMatrix.a1, s_shipMatrix.a0); };
    MovementSetHooks(&hooks);
  }
  // The seed fixes the whole walk, and each check prints it with the slice, so a failure can be
  // run again.
  std::mt19937 rng(seed);
  Mover        mover(C3Vector(0, 0, 0));
  uint32_t     now = 1000;
  const float  facings[2] = {0.0f, 1.5707964f};
  if (onShip)
    mover.m.m_transportGUID = SHIP;
  for (uint32_t i = 0; i < slices; ++i) {
    if (rng() % 8 == 0) {
      static const uint32_t kBits[] = {MOVEFLAG_FORWARD, MOVEFLAG_BACKWARD, MOVEFLAG_STRAFE_LEFT,
                                       MOVEFLAG_STRAFE_RIGHT, MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_LEFT, 0};
      // Swaps only the direction bits; falling and other states carry on. The last choice, 0, lets
      // the mover stand still.
      mover.m.m_moveFlags = (mover.m.m_moveFlags & ~MOVEFLAG_MASK_TRANSLATE) | kBits[rng() % 6];
      mover.m.m_facing    = rightAngles ? facings[rng() % 2] : (float)(rng() % 6283) * 0.001f;
    }
    // About one slice in 40 starts a jump, but never from the air.
    if (rng() % 40 == 0 && !mover.m.IsFalling()) {
      mover.m.m_verticalSpeed = -7.9555473f;
      mover.m.StartFall(now);
    }
    // From 10 to 199 ms, so a slice covers between 0.07 and about 1.4, more than the width of a
    // post.
    uint32_t ms = 10 + rng() % 190;
    float    d = SPEED * ms * 0.001f, f = mover.m.m_facing;
    C3Vector v(0.0f);
    uint32_t bits = mover.m.m_moveFlags;
    if (bits & MOVEFLAG_FORWARD)
      v += C3Vector(std::cos(f), std::sin(f), 0);
    if (bits & MOVEFLAG_BACKWARD)
      v -= C3Vector(std::cos(f), std::sin(f), 0);
    if (bits & MOVEFLAG_STRAFE_LEFT)
      v += C3Vector(-std::sin(f), std::cos(f), 0);
    if (bits & MOVEFLAG_STRAFE_RIGHT)
      v -= C3Vector(-std::sin(f), std::cos(f), 0);
    // Brings a diagonal to the same length as a straight move. A zero vector is left alone, since
    // dividing by its length would give no number.
    if (v.SquaredMag() > 0)
      v *= d / v.Mag();
    mover.m.m_moveFlags &= ~MOVEFLAG_HALTED;
    // The ship has to be placed for this slice before the request gathers facets.
    ShipAt(now);
    // A mover that neither moves nor falls makes no request, but its place is still checked.
    if (mover.m.m_moveFlags & MOVEFLAG_MASK_TRANSFALL)
      mover.m.MoveRequest(now, ms, v);
    if (onShip) {
      ASSERT_EQ(mover.m.m_transportGUID, SHIP) << "seed " << seed << " slice " << i;
    }
    now += ms;
    // The box may touch a wall or a post within the sweeps' tolerance, never go further in.
    const C3Vector& p = mover.m.m_position;
    const float     r = mover.m.m_collisionHalfWidth;
    ASSERT_LE(std::fmax(std::fabs(p.x), std::fabs(p.y)) + r, 10.0f + WALL_TOLERANCE) << "seed " << seed << " slice " << i;
    ASSERT_GE(p.z, -SKIN) << "seed " << seed << " slice " << i;
    ASSERT_LE(p.z + mover.m.m_collisionHeight, 6.0f + SKIN) << "seed " << seed << " slice " << i;
    for (const C3Vector* post : {kPosts[0], kPosts[1]}) {
      // The smallest of the overlaps over the four sides, positive only where the box is inside
      // the post on both axes. At x = -5.5 the box ends at -5.17, short of the first post at -5,
      // so the result is negative. Height needs no check: under the ceiling at 6 the feet stay
      // below 4 and the posts are 5 high.
      float inside = std::fmin(std::fmin(p.x + r - post[0].x, post[1].x - (p.x - r)),
                               std::fmin(p.y + r - post[0].y, post[1].y - (p.y - r)));
      ASSERT_LE(inside, WALL_TOLERANCE) << "seed " << seed << " slice " << i;
    }
  }
}

// The seed of a random walk: its own, or a new one each round under --gtest_shuffle.
uint32_t WalkSeed(uint32_t own) {
  // The seed Google Test uses changes with each shuffled round. Adding the walk's own number keeps
  // the three walks apart.
  return GTEST_FLAG_GET(shuffle) ? own + (uint32_t)::testing::UnitTest::GetInstance()->random_seed() : own;
}

}  // namespace

TEST(CollideInvariants, RandomWalksStayInTheRoom) { RandomWalk(WalkSeed(7), 10000, false); }
// Facings of 0 and 90 degrees keep the motion parallel to the walls, where the sweeps meet faces
// exactly alongside or head on.
TEST(CollideInvariants, RandomWalksAtRightAngleFacings) { RandomWalk(WalkSeed(11), 10000, true); }
TEST(CollideInvariants, RandomWalksOnAMovingTurningShip) {
  RandomWalk(WalkSeed(13), 10000, false, true);
  // An assertion that fails in RandomWalk() returns from it early, so the hooks are removed here,
  // where both ways lead.
  MovementSetHooks(nullptr);
}

TEST(CollideInvariants, WalkingAllocatesNothingAfterTheFirstRequest) {
  FacetWorld world;
  BuildRoom(world);
  Mover mover(C3Vector(-9, 0, 0));
  mover.m.m_moveFlags = MOVEFLAG_FORWARD;
  // Lets the collision code set up its buffers before the counting begins.
  mover.m.MoveRequest(1000, 100, C3Vector(0.01f, 0, 0));
  uint64_t allocs0, frees0, allocs1, frees1;
  YMemGetCallCounts(&allocs0, &frees0);
  for (uint32_t i = 0; i < 1000; ++i) {
    // Back to the start each time, so no round reaches a wall or needs more room than the first.
    mover.m.m_position = C3Vector(-9, 0, 0);
    mover.m.MoveRequest(1000 + i * 10, 10, C3Vector(0.07f, 0, 0));
  }
  YMemGetCallCounts(&allocs1, &frees1);
  EXPECT_EQ(allocs1 - allocs0, 0u);
}

// ---- walking splines ----------------------------------------------------------------------------
TEST(CollideSpline, AWalkingSplineBlockedByAWallGoesStraightUntilFree) {
  CollideInstallHooks();   // a step reaches the move request as in the client
  FacetWorld world;
  world.Floor(-10, -10, 20, 10, 0);
  // A wall slanting across the path: the walker slides along it and round its end.
  world.Quad({2.5f, -0.5f, 0}, {2.5f, -0.5f, 3}, {5.5f, 1.5f, 3}, {5.5f, 1.5f, 0});
  // Turned at right angles to the wall and towards the side the walker starts on; the scale makes
  // its length 1.
  const C3Vector wallNormal = C3Vector(-2, 3, 0) * (1.0f / std::sqrt(13.0f));
  CMovement walker(C3Vector(0, 0, 0), 0, GUID);
  walker.m_walkSpeed = 2.5f, walker.m_runSpeed = 7.0f, walker.m_swimSpeed = 4.72f, walker.m_turnRate = 3.1415927f;
  // The speeds were written directly, so the flag asks for the current speed to be worked out
  // again.
  walker.m_moveFlags |= MOVEFLAG_SPEED_DIRTY;
  uint32_t start = MovementCurrentTime();
  // The walk goes from the second point to the fourth, 0 to 10; the outer two only extend the line
  // at its ends.
  C3Vector line[5] = {C3Vector(-2, 0, 0), C3Vector(0, 0, 0), C3Vector(5, 0, 0), C3Vector(10, 0, 0),
                      C3Vector(12, 0, 0)};
  ASSERT_EQ(walker.StartSpline(start, line, 5, 1500, 0), 1);
  bool blocked = false, clearedAfter = false;
  // Allows twice the spline's 1500 ms, as going round the wall takes longer than the plain path.
  for (uint32_t used = 0; used < 3000 && (walker.m_moveFlags & MOVEFLAG_MASK_STEPPED); used += 50) {
    walker.m_moveFlags &= ~MOVEFLAG_HALTED;
    // The third argument is the time since the move began, up to the end of this step, and the
    // last is the step's length.
    walker.Step(start + used, 0, used + 50 + start - walker.m_moveStartTime, 50);
    bool now = (walker.m_spline->flags & MOVESPLINE_BLOCKED) != 0;
    // Tests the value from the earlier steps, so it has to come before blocked is updated. It
    // becomes true once a step is free after a blocked one.
    clearedAfter = clearedAfter || (blocked && !now);
    blocked      = blocked || now;
    const C3Vector& p = walker.m_position;
    // Between the wall's ends the walker must stay on the side the normal points to. Past x = 5.5
    // it may cross the wall's line.
    if (p.x > 2.5f && p.x < 5.5f) {
      EXPECT_GT(C3Vector::Dot(wallNormal, p - C3Vector(2.5f, -0.5f, 0)), 0.0f) << "through the wall at " << used;
    }
  }
  EXPECT_TRUE(blocked);
  EXPECT_TRUE(clearedAfter);
  EXPECT_GT(walker.m_position.x, 5.5f);
}

TEST(CollideSpline, AtThePathsEndEachFinalFacingIsTakenAndTheSplineEnds) {
  CollideInstallHooks();
  static bool s_targetKnown;
  SMovementHooks hooks{};
  // Writes a position in either case; when the target is unknown the false result must keep it
  // from being used.
  hooks.getPositionOf = [](uint64_t, C3Vector* out) {
    *out = C3Vector(10, 1000, 0);
    return s_targetKnown;
  };
  MovementSetHooks(&hooks);
  enum Kind { ANGLE, TARGET, POINT };
  // The path ends at (10, 0). The target at (10, 1000) lies straight along +y, so the facing is
  // half of pi, and the point far along -x gives pi. With the target unknown the walker keeps 0,
  // the direction it walked in.
  const struct {
    const char* name;
    Kind        kind;
    bool        targetKnown;
    float       facing;
  } cases[] = {
      {"a fixed angle", ANGLE, true, 1.0f},
      {"towards a target", TARGET, true, 3.14159265f / 2},
      {"towards a target whose place is unknown: as it walked", TARGET, false, 0.0f},
      {"towards a point", POINT, true, 3.14159265f},
  };
  for (const auto& c : cases) {
    s_targetKnown = c.targetKnown;
    FacetWorld world;
    world.Floor(-10, -10, 20, 10, 0);
    CMovement walker(C3Vector(0, 0, 0), 0, GUID);
    walker.m_walkSpeed = 2.5f, walker.m_runSpeed = 7.0f, walker.m_swimSpeed = 4.72f, walker.m_turnRate = 3.1415927f;
    walker.m_moveFlags |= MOVEFLAG_SPEED_DIRTY;
    uint32_t start = MovementCurrentTime();
    C3Vector line[5] = {C3Vector(-2, 0, 0), C3Vector(0, 0, 0), C3Vector(5, 0, 0), C3Vector(10, 0, 0),
                        C3Vector(12, 0, 0)};
    ASSERT_EQ(walker.StartSpline(start, line, 5, 1500, 0), 1) << c.name;
    // The final facing is set after StartSpline, since it belongs to the spline that is running.
    if (c.kind == ANGLE)
      walker.SetSplineFacingAngle(1.0f);
    else if (c.kind == TARGET)
      walker.SetSplineFacingTarget(0xF130000000000099ull);
    else
      walker.SetSplineFacingPoint(C3Vector(-1000, 0, 0));
    for (uint32_t used = 0; used < 3000 && walker.IsSpline(); used += 50)
      walker.Step(start + used, 0, used + 50 + start - walker.m_moveStartTime, 50);
    // The spline data is still there after the end: IsSpline() is false by now, but the ended flag
    // can be read from it.
    ASSERT_TRUE(walker.m_spline) << c.name;
    EXPECT_TRUE(walker.m_spline->flags & MOVESPLINE_ENDED) << c.name;
    EXPECT_FALSE(walker.IsMoving()) << c.name;
    EXPECT_NEAR(walker.m_facing, c.facing, 0.02f) << c.name;
    EXPECT_NEAR(walker.m_position.x, 10.0f, 0.1f) << c.name;
  }
  MovementSetHooks(nullptr);
}
