// The axis-aligned BSP: build rules, split choice, the queries on hand trees and on built trees
// against a brute-force pass over every triangle.
#include "Common/AaBsp.h"

#include "Quillan/QuillanIntersect.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::CAaBox;

namespace {

CAaBox B(C3Vector lo, C3Vector hi) { return CAaBox(lo, hi); }

struct Mesh {
  std::vector<C3Vector> v;
  std::vector<uint16_t> idx;
  void Tri(C3Vector a, C3Vector b, C3Vector c) {
    for (const C3Vector& p : {a, b, c}) {
      idx.push_back((uint16_t)v.size());
      v.push_back(p);
    }
  }
  // A thin triangle spanning x0..x1, with y 0..1 and z 0.
  void XTri(float x0, float x1) { Tri({x0, 0, 0}, {x1, 1, 0}, {x1, 0, 0}); }
  uint32_t Tris() const { return (uint32_t)idx.size() / 3; }
};

void Build(CAaBsp& bsp, const Mesh& m) { bsp.Build(m.v.data(), (uint32_t)m.v.size(), m.idx.data(), (uint32_t)m.idx.size()); }

std::set<uint16_t> Box(CAaBsp& bsp, const CAaBox& box) {
  uint16_t out[4096];
  uint32_t n = bsp.QueryBox(box, out, 4096);
  return std::set<uint16_t>(out, out + n);
}

std::set<uint16_t> Segment(CAaBsp& bsp, const C3Vector& p, const C3Vector& q) {
  uint16_t out[4096];
  uint32_t n = bsp.QuerySegment(p, q, out, 4096);
  EXPECT_EQ(std::set<uint16_t>(out, out + n).size(), n) << "a triangle returned twice";
  return std::set<uint16_t>(out, out + n);
}

// A split at x = 0 with leaf {0, 2} below and {1, 2} above: triangle 2 is in both.
struct HandTree {
  CAaBspNode nodes[3] = {{0, 1, 2, 0, 0, 0.0f}, {AABSP_LEAF, AABSP_NOCHILD, AABSP_NOCHILD, 2, 0, 0.0f},
                         {AABSP_LEAF, AABSP_NOCHILD, AABSP_NOCHILD, 2, 2, 0.0f}};
  uint16_t   faces[4] = {0, 2, 1, 2};
  CAaBsp     bsp;
  HandTree() { bsp.SetNodes(nodes, 3, faces, 4, B({-10, -10, -10}, {10, 10, 10})); }
};

}  // namespace

TEST(AaBsp, LeafSizeAndDepthLimit) {
  for (uint32_t count : {16u, 17u}) {
    Mesh m;
    for (uint32_t i = 0; i < count; ++i)
      m.XTri((float)i * 2, (float)i * 2 + 1);
    CAaBsp bsp;
    Build(bsp, m);
    ASSERT_GE(bsp.NodeCount(), 1u);
    EXPECT_EQ(bsp.NodeCount() == 1, count == 16) << count;
    EXPECT_EQ((bsp.Nodes()[0].flags & AABSP_LEAF) != 0, count == 16) << count;
    EXPECT_TRUE(bsp.OwnsArrays());
  }
  // Identical triangles never separate: the tree stops at nine levels.
  Mesh same;
  for (uint32_t i = 0; i < 40; ++i)
    same.Tri({0, 0, 0}, {4, 0, 1}, {0, 4, 2});
  CAaBsp bsp;
  Build(bsp, same);
  uint32_t depth = 0;
  for (uint32_t n = 0; !(bsp.Nodes()[n].flags & AABSP_LEAF); ++depth)
    n = bsp.Nodes()[n].posChild != AABSP_NOCHILD ? bsp.Nodes()[n].posChild : bsp.Nodes()[n].negChild;
  EXPECT_LE(depth, 8u);
}

TEST(AaBsp, TouchingAndCrossingTrianglesGoToBothChildren) {
  // Balanced only at x = 5, where one triangle lies in the plane and one crosses it.
  Mesh m;
  for (int i = 0; i < 20; ++i)
    m.XTri(0.0f, 1.0f);
  for (int i = 0; i < 5; ++i)
    m.XTri(4.1f, 4.9f);
  for (int i = 0; i < 5; ++i)
    m.XTri(5.1f, 5.9f);
  for (int i = 0; i < 20; ++i)
    m.XTri(9.0f, 10.0f);
  m.Tri({5, 0, 0}, {5, 1, 0}, {5, 0, 1});   // 50: in the plane
  m.XTri(4.2f, 5.8f);                        // 51: crossing
  CAaBsp bsp;
  Build(bsp, m);
  const CAaBspNode& root = bsp.Nodes()[0];
  ASSERT_FALSE(root.flags & AABSP_LEAF);
  ASSERT_EQ(root.flags, 0);
  ASSERT_NE(root.negChild, AABSP_NOCHILD);
  ASSERT_NE(root.posChild, AABSP_NOCHILD);
  auto leafHas = [&](uint16_t node, uint16_t tri) {
    // Every triangle below a child: gather its leaves.
    std::vector<uint16_t> stack{node};
    while (!stack.empty()) {
      const CAaBspNode& n = bsp.Nodes()[stack.back()];
      stack.pop_back();
      if (n.flags & AABSP_LEAF) {
        for (uint32_t i = 0; i < n.nFaces; ++i)
          if (bsp.FaceIndices()[n.faceStart + i] == tri)
            return true;
      } else {
        for (uint16_t c : {n.negChild, n.posChild})
          if (c != AABSP_NOCHILD)
            stack.push_back(c);
      }
    }
    return false;
  };
  ASSERT_EQ(root.planeDist, 5.0f);
  for (uint16_t t : {50, 51}) {
    EXPECT_TRUE(leafHas(root.negChild, t)) << t;
    EXPECT_TRUE(leafHas(root.posChild, t)) << t;
  }
  EXPECT_TRUE(leafHas(root.negChild, 0));
  EXPECT_FALSE(leafHas(root.posChild, 0));
  EXPECT_TRUE(leafHas(root.posChild, 49));
  EXPECT_FALSE(leafHas(root.negChild, 49));
}

TEST(AaBsp, SplitStepAndCostRules) {
  // 8 triangles at x 0..0.8, 8 at the far end, one spanning 2.5..14.5: the best cost (1) first
  // comes at x = 1 with step 1 and at x = 2 with step 2.
  struct Row { float farEnd; float split; } rows[] = {{31.9f, 1.0f}, {32.0f, 2.0f}};
  for (const Row& r : rows) {
    Mesh m;
    for (int i = 0; i < 8; ++i)
      m.XTri(0.0f, 0.8f);
    for (int i = 0; i < 8; ++i)
      m.XTri(31.2f, r.farEnd);
    m.XTri(2.5f, 14.5f);
    CAaBsp bsp;
    Build(bsp, m);
    EXPECT_EQ(bsp.Nodes()[0].flags, 0) << r.farEnd;
    EXPECT_EQ(bsp.Nodes()[0].planeDist, r.split) << r.farEnd;
  }
  // Two separated clusters of 9: every split between them costs 0 and is never chosen.
  Mesh m;
  for (int i = 0; i < 9; ++i)
    m.XTri(0.0f, 0.8f);
  for (int i = 0; i < 9; ++i)
    m.XTri(10.2f, 11.0f);
  CAaBsp bsp;
  Build(bsp, m);
  EXPECT_EQ(bsp.Nodes()[0].flags, 0);
  EXPECT_EQ(bsp.Nodes()[0].planeDist, 0.0f);
}

TEST(AaBsp, HandTreeQueries) {
  HandTree t;
  struct Row { CAaBox box; std::set<uint16_t> want; } rows[] = {
      {B({-5, -5, -5}, {0, 5, 5}), {0, 1, 2}},      // max on the split: both sides
      {B({0, -5, -5}, {5, 5, 5}), {0, 1, 2}},       // min on the split: both sides
      {B({-5, -5, -5}, {-0.1f, 5, 5}), {0, 2}},
      {B({0.1f, -5, -5}, {5, 5, 5}), {1, 2}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Box(t.bsp, r.box), r.want) << r.box.min.x << ".." << r.box.max.x;
  // Triangle 2 sits in both leaves and comes back once.
  uint16_t out[8];
  EXPECT_EQ(t.bsp.QueryBox(B({-5, -5, -5}, {5, 5, 5}), out, 8), 3u);
  EXPECT_FALSE(t.bsp.OwnsArrays());

  struct Seg { C3Vector p, q; std::set<uint16_t> want; } segs[] = {
      {{-5, 0, 0}, {-1, 0, 0}, {0, 2}},
      {{-5, 0, 0}, {5, 0, 0}, {0, 1, 2}},
      {{0, 0, 0}, {5, 0, 0}, {1, 2}},    // starts on the plane, runs up: the positive side
      {{0, 0, 0}, {-5, 0, 0}, {0, 2}},
      {{0, -5, 0}, {0, 5, 0}, {0, 1, 2}},  // in the plane: both
  };
  for (const Seg& s : segs)
    EXPECT_EQ(Segment(t.bsp, s.p, s.q), s.want) << s.p.x << ".." << s.q.x;
}

TEST(AaBsp, CopyFromOwnsItsArrays) {
  HandTree t;
  CAaBsp copy;
  copy.CopyFrom(t.bsp);
  t.nodes[0].planeDist = 100.0f;   // the copy does not see the source change
  EXPECT_TRUE(copy.OwnsArrays());
  EXPECT_EQ(copy.NodeCount(), 3u);
  EXPECT_EQ(Box(copy, B({0.1f, -5, -5}, {5, 5, 5})), (std::set<uint16_t>{1, 2}));
  copy.Reset();
  EXPECT_EQ(copy.NodeCount(), 0u);
  CAaBsp twice;
  twice.CopyFrom(t.bsp);
  EXPECT_DEATH(twice.CopyFrom(t.bsp), "nodes == 0");
}

TEST(AaBsp, OutputCapacityIsAnAssertion) {
  HandTree t;
  uint16_t out[2];
  EXPECT_DEATH(t.bsp.QueryBox(B({-5, -5, -5}, {5, 5, 5}), out, 2), "count < maxCount");
  // The marks of one query's entries are cleared: the next query sees all three again.
  uint16_t all[8];
  EXPECT_EQ(t.bsp.QueryBox(B({-5, -5, -5}, {1, 5, 5}), all, 8), 3u);
  EXPECT_EQ(t.bsp.QueryBox(B({-5, -5, -5}, {5, 5, 5}), all, 8), 3u);
}

// Built trees against every triangle: the query's candidates, filtered by the exact test, are
// exactly the triangles the exact test accepts.
TEST(AaBsp, RandomTrianglesMatchBruteForce) {
  std::mt19937                          rng(4711);
  std::uniform_real_distribution<float> pos(-200.0f, 200.0f), off(-6.0f, 6.0f), len(-10.0f, 10.0f);
  Mesh m;
  for (int i = 0; i < 2000; ++i) {
    C3Vector a(pos(rng), pos(rng), pos(rng) * 0.25f);
    m.Tri(a, a + C3Vector(off(rng), off(rng), off(rng)), a + C3Vector(off(rng), off(rng), off(rng)));
  }
  CAaBsp bsp;
  Build(bsp, m);
  ASSERT_GT(bsp.NodeCount(), 100u);
  auto triBox = [&](uint32_t t) { return CAaBox(&m.v[3 * t], 3); };
  auto overlaps = [](const CAaBox& a, const CAaBox& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
  };
  for (int q = 0; q < 300; ++q) {
    C3Vector c(pos(rng), pos(rng), pos(rng) * 0.25f), e(std::fabs(len(rng)), std::fabs(len(rng)), std::fabs(len(rng)));
    CAaBox   box(c - e, c + e);
    std::set<uint16_t> got, want;
    for (uint16_t t : Box(bsp, box))
      if (overlaps(triBox(t), box))
        got.insert(t);
    for (uint32_t t = 0; t < m.Tris(); ++t)
      if (overlaps(triBox(t), box))
        want.insert((uint16_t)t);
    ASSERT_EQ(got, want) << "box " << q;
  }
  // Segments of random direction; a third of them start on a split plane of the tree.
  std::vector<const CAaBspNode*> inner;
  for (uint32_t n = 0; n < bsp.NodeCount(); ++n)
    if (!(bsp.Nodes()[n].flags & AABSP_LEAF))
      inner.push_back(&bsp.Nodes()[n]);
  uint32_t hits = 0;
  for (int q = 0; q < 3000; ++q) {
    uint32_t  t0 = rng() % m.Tris();
    C3Vector  p = m.v[3 * t0] + C3Vector(len(rng), len(rng), len(rng));
    if (q % 3 == 0) {
      const CAaBspNode* n = inner[rng() % inner.size()];
      (&p.x)[n->flags] = n->planeDist;
    }
    // Through the triangle's centre and on as far again.
    C3Vector centre = (m.v[3 * t0] + m.v[3 * t0 + 1] + m.v[3 * t0 + 2]) * (1.0f / 3.0f);
    C3Vector d = (centre - p) * 2.0f;
    C3Vector e = p + d;
    float    l = d.Mag();
    NQuillan::CRay ray{p, d / l};
    auto     hit = [&](uint32_t t) {
      float u;
      return NQuillan::IntersectRayTriangle(ray, &m.v[3 * t], &u) && u >= 0.0f && u <= l;
    };
    std::set<uint16_t> got, want;
    for (uint16_t t : Segment(bsp, p, e))
      if (hit(t))
        got.insert(t);
    for (uint32_t t = 0; t < m.Tris(); ++t)
      if (hit(t))
        want.insert((uint16_t)t);
    hits += (uint32_t)want.size();
    ASSERT_EQ(got, want) << "segment " << q;
  }
  EXPECT_GT(hits, 2000u);
}
