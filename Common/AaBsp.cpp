// The axis-aligned BSP: building, copying and the two queries.
#include "Common/AaBsp.h"

#include "YErr.h"
#include "YMem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::CAaBox;

namespace {

// The state every query shares: the caller's output, its capacity and the collected marks.
struct BspQueryState {
  uint16_t*  out;
  uint32_t   maxCount;
  uint32_t   count;
  // One bit for each uint16_t face index: face 37 is bit 5 of word 1. Between queries all bits are
  // zero.
  uint32_t   marks[0x10000 / 32];
};
BspQueryState s_query;

inline float Comp(const C3Vector& v, uint32_t axis) { return (&v.x)[axis]; }
inline float& Comp(C3Vector& v, uint32_t axis) { return (&v.x)[axis]; }

// Rounds to the nearest integer, ties to even (the default rounding mode).
inline int32_t RoundEven(float v) { return (int32_t)std::nearbyint(v); }

template <class T>
T* AllocArray(uint32_t count, const char* name) {
  T* p = static_cast<T*>(YMemAlloc(sizeof(T) * (size_t)count, name, YERR_KIND_TYPE, 0));
  YASSERTTEXT(p, name);
  return p;
}

template <class T>
void FreeArray(T*& p, const char* name) {
  if (p)
    YMemFree(p, name, YERR_KIND_TYPE, 0);
  p = nullptr;
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------
CAaBsp::CAaBsp()
    : m_nodes(nullptr), m_ownedNodes(nullptr), m_ownedFaceIndices(nullptr), m_nodeFaceIndices(nullptr), m_nNodes(0),
      m_nNodeFaceIndices(0), m_faceVertexIndices(nullptr), m_nFaceVertexIndices(0), m_vertices(nullptr),
      m_nVertices(0), m_nodesNext(0), m_nodeFaceIndicesNext(0), m_totalLeafFaces(0), m_buildFaceIndices(nullptr),
      m_buildFaceIndicesNext(0), m_depth(0), m_statistic(0.0f), m_ownsArrays(1) {}

CAaBsp::~CAaBsp() {
  ReleaseOwned();
  FreeArray(m_buildFaceIndices, "buildFaceIndices");
}

// Frees the arrays the tree allocated, never the ones SetNodes points at, as those sit only in
// m_nodes and m_nodeFaceIndices. These two may point at freed memory afterwards, so each caller
// but the destructor sets them again.
void CAaBsp::ReleaseOwned() {
  FreeArray(m_ownedNodes, "nodes");
  FreeArray(m_ownedFaceIndices, "nodeFaceIndices");
}

void CAaBsp::Reset() {
  ReleaseOwned();
  FreeArray(m_buildFaceIndices, "buildFaceIndices");
  m_nodes = nullptr;
  m_nodeFaceIndices = nullptr;
  m_nNodes = m_nNodeFaceIndices = 0;
  m_faceVertexIndices = nullptr;
  m_vertices = nullptr;
  m_nFaceVertexIndices = m_nVertices = 0;
  m_nodesNext = m_nodeFaceIndicesNext = m_totalLeafFaces = m_buildFaceIndicesNext = m_depth = 0;
  m_statistic = 0.0f;
  m_ownsArrays = 1;
  m_box = CAaBox();
}

void CAaBsp::SetNodes(const CAaBspNode* nodeList, uint32_t nNodes, const uint16_t* faceIndices, uint32_t nFaceIndices,
                      const CAaBox& box) {
  YASSERTTEXT(nodeList, "nodeList");
  YASSERTTEXT(faceIndices, "faceIndices");
  // The old arrays go before the new pointers are stored, so the lists passed in must not be the
  // tree's own. A null list gets a count of 0, which makes queries find nothing.
  ReleaseOwned();
  m_nodes = nodeList;
  m_nNodes = nodeList ? nNodes : 0;
  m_nodeFaceIndices = faceIndices;
  m_nNodeFaceIndices = faceIndices ? nFaceIndices : 0;
  m_ownsArrays = 0;
  m_box = box;
}

// Makes a deep copy sized to the source's counts, so the source may itself borrow its arrays. The
// target must hold no owned arrays. Only nodes, face entries and the box come across, not the
// build inputs or the statistic.
void CAaBsp::CopyFrom(const CAaBsp& other) {
  YASSERTTEXT(m_ownedNodes == nullptr, "nodes == 0");
  YASSERTTEXT(m_ownedFaceIndices == nullptr, "nodeFaceIndices == 0");
  ReleaseOwned();
  m_nNodes = other.m_nNodes;
  m_nNodeFaceIndices = other.m_nNodeFaceIndices;
  m_ownedNodes = m_nNodes ? AllocArray<CAaBspNode>(m_nNodes, "nodes") : nullptr;
  m_ownedFaceIndices = m_nNodeFaceIndices ? AllocArray<uint16_t>(m_nNodeFaceIndices, "nodeFaceIndices") : nullptr;
  if (m_ownedNodes)
    memcpy(m_ownedNodes, other.m_nodes, sizeof(CAaBspNode) * m_nNodes);
  else
    m_nNodes = 0;
  if (m_ownedFaceIndices)
    memcpy(m_ownedFaceIndices, other.m_nodeFaceIndices, sizeof(uint16_t) * m_nNodeFaceIndices);
  else
    m_nNodeFaceIndices = 0;
  m_nodes = m_ownedNodes;
  m_nodeFaceIndices = m_ownedFaceIndices;
  m_ownsArrays = 1;
  m_box = other.m_box;
}

// ---- building ----------------------------------------------------------------------------------
void CAaBsp::Build(const C3Vector* vertices, uint32_t nVertices, const uint16_t* faceVertexIndices,
                   uint32_t nFaceVertexIndices) {
  // The checks run before any member changes, so refused input leaves the previous tree in place.
  YASSERTTEXT(nVertices < AABSP_MAX_FACEINDEX, "nVertices < 0x40000");
  YASSERTTEXT(nFaceVertexIndices < AABSP_MAX_FACEINDEX, "nFaceVertexIndices < 0x40000");
  YASSERTTEXT(vertices, "vertices");
  YASSERTTEXT(faceVertexIndices, "faceVertexIndices");
  if (!vertices || !faceVertexIndices || nVertices >= AABSP_MAX_FACEINDEX || nFaceVertexIndices >= AABSP_MAX_FACEINDEX)
    return;
  // Every index must name a vertex: the build reads them all.
  for (uint32_t i = 0; i < nFaceVertexIndices; ++i) {
    YASSERTTEXT(faceVertexIndices[i] < nVertices, "faceVertexIndices[i] < nVertices");
    if (faceVertexIndices[i] >= nVertices)
      return;
  }
  // The inputs are borrowed, not copied. Only BuildNode and ChooseSplit read through these
  // pointers, so the caller's arrays must last until Build returns.
  m_vertices = vertices;
  m_nVertices = nVertices;
  m_faceVertexIndices = faceVertexIndices;
  m_nFaceVertexIndices = nFaceVertexIndices;
  m_box = nVertices ? CAaBox(vertices, nVertices) : CAaBox();

  if (!m_ownedNodes || !m_ownsArrays) {
    m_ownedNodes = AllocArray<CAaBspNode>(AABSP_MAX_NODES, "nodes");
    m_ownedFaceIndices = AllocArray<uint16_t>(AABSP_MAX_FACEINDEX, "nodeFaceIndices");
  }
  if (!m_buildFaceIndices)
    m_buildFaceIndices = AllocArray<uint16_t>(AABSP_MAX_SCRATCH, "buildFaceIndices");
  m_ownsArrays = 1;
  m_nodes = m_ownedNodes;
  m_nodeFaceIndices = m_ownedFaceIndices;
  m_nodesNext = m_nodeFaceIndicesNext = m_totalLeafFaces = m_buildFaceIndicesNext = m_depth = 0;
  if (!m_ownedNodes || !m_ownedFaceIndices || !m_buildFaceIndices) {
    m_nNodes = m_nNodeFaceIndices = 0;
    return;
  }

  // Whole triangles only: 8 indices give 2, and the last two indices are ignored. With no triangle
  // the tree is still one empty leaf.
  uint32_t n = nFaceVertexIndices / 3;
  FaceList all{TakeScratch(n), n};
  if (all.faces) {
    for (uint32_t i = 0; i < n; ++i)
      all.faces[i] = (uint16_t)i;
    BuildNode(all);
    m_buildFaceIndicesNext -= n;
  }
  m_nNodes = m_nodesNext;
  m_nNodeFaceIndices = m_nodeFaceIndicesNext;
  m_statistic = m_nNodes ? (float)m_totalLeafFaces / (float)m_nNodes : 0.0f;
}

// Hands out scratch like a stack: the caller gives its entries back by lowering
// m_buildFaceIndicesNext, last taken first. Build's largest list is 87381 triangles; the root list
// plus two full lists on each of eight levels would take 17 x 87381 = 1485477 entries, below the
// limit of 2097152.
uint16_t* CAaBsp::TakeScratch(uint32_t count) {
  YASSERTTEXT(m_buildFaceIndicesNext + count < AABSP_MAX_SCRATCH, "buildFaceIndicesNext + count < 0x200000");
  if (m_buildFaceIndicesNext + count >= AABSP_MAX_SCRATCH)
    return nullptr;
  uint16_t* p = m_buildFaceIndices + m_buildFaceIndicesNext;
  m_buildFaceIndicesNext += count;
  return p;
}

uint16_t CAaBsp::MakeLeaf(const FaceList& list) {
  YASSERTTEXT(list.count <= 0xFFFF, "count <= 0xFFFF");
  YASSERTTEXT(m_nodesNext < AABSP_MAX_NODES, "nNodes < 0x10000");
  YASSERTTEXT(m_nodeFaceIndicesNext + list.count < AABSP_MAX_FACEINDEX,
              "nodeFaceIndicesNext + count < 0x40000");
  if (m_nodesNext >= AABSP_MAX_NODES || m_nodeFaceIndicesNext + list.count >= AABSP_MAX_FACEINDEX)
    return AABSP_NOCHILD;
  CAaBspNode& node = m_ownedNodes[m_nodesNext];
  node.flags = AABSP_LEAF;
  node.negChild = node.posChild = AABSP_NOCHILD;
  node.nFaces = (uint16_t)(list.count <= 0xFFFF ? list.count : 0xFFFF);
  node.faceStart = m_nodeFaceIndicesNext;
  node.planeDist = 0.0f;
  // The entries are copied out because the list lives in scratch that the caller takes back.
  memcpy(m_ownedFaceIndices + m_nodeFaceIndicesNext, list.faces, sizeof(uint16_t) * node.nFaces);
  m_nodeFaceIndicesNext += node.nFaces;
  m_totalLeafFaces += node.nFaces;
  return (uint16_t)m_nodesNext++;
}

// Splits the list at a plane and builds a child from each side. The node takes its index before
// its children do, so the root is 0, where queries start, and a positive child directly follows
// its parent.
uint16_t CAaBsp::BuildNode(const FaceList& list) {
  // m_depth counts the ancestors. Nodes at depth 0 to 7 may split and depth 8 becomes leaves, so a
  // built tree has at most 255 inner nodes and 256 leaves, 511 in all.
  if (m_depth > AABSP_MAX_DEPTH || list.count <= AABSP_LEAF_FACES)
    return MakeLeaf(list);
  // A leaf too long for its count field, or no room left to split: a leaf of what fits.
  YASSERTTEXT(m_nodesNext < AABSP_MAX_NODES, "nNodes < 0x10000");
  if (m_nodesNext >= AABSP_MAX_NODES)
    return AABSP_NOCHILD;

  uint32_t axis;
  float    position;
  ChooseSplit(list, &axis, &position);
  uint32_t    index = m_nodesNext++;
  CAaBspNode* node = &m_ownedNodes[index];
  node->flags = (uint16_t)axis;
  node->negChild = node->posChild = AABSP_NOCHILD;
  node->nFaces = 0;
  node->faceStart = 0;
  node->planeDist = position;

  // Each side needs room for the whole list, because each triangle may touch the plane and land in
  // both.
  FaceList neg{TakeScratch(list.count), 0};
  FaceList pos{neg.faces ? TakeScratch(list.count) : nullptr, 0};
  if (!neg.faces || !pos.faces) {
    if (neg.faces)
      m_buildFaceIndicesNext -= list.count;
    return index;   // the assertion reported it; an empty inner node
  }
  for (uint32_t i = 0; i < list.count; ++i) {
    uint16_t        f = list.faces[i];
    const uint16_t* v = m_faceVertexIndices + 3 * (uint32_t)f;
    bool            anyNeg = false, anyPos = false;
    for (uint32_t k = 0; k < 3; ++k) {
      // A vertex on the plane sets both flags. With the plane at 5, corners at 3, 4 and 5 put the
      // triangle in both children; corners at 3, 4 and 4.5 put it in the negative one alone.
      float d = Comp(m_vertices[v[k]], axis) - position;
      anyNeg |= d <= 0.0f;
      anyPos |= d >= 0.0f;
    }
    if (anyNeg)
      neg.faces[neg.count++] = f;
    if (anyPos)
      pos.faces[pos.count++] = f;
  }
  ++m_depth;
  uint16_t posChild = pos.count ? BuildNode(pos) : AABSP_NOCHILD;
  uint16_t negChild = neg.count ? BuildNode(neg) : AABSP_NOCHILD;
  --m_depth;
  m_ownedNodes[index].posChild = posChild;
  m_ownedNodes[index].negChild = negChild;
  m_buildFaceIndicesNext -= 2 * list.count;
  return (uint16_t)index;
}

// Tries whole-number planes on each axis and keeps the cheapest. If no plane qualifies, the result
// stays x at 0. The list must not be empty, or the range would stay infinite; BuildNode calls this
// with more than 16 triangles.
void CAaBsp::ChooseSplit(const FaceList& list, uint32_t* axisOut, float* positionOut) const {
  float    best = 999999.875f;
  *axisOut = 0;
  *positionOut = 0.0f;
  for (uint32_t axis = 0; axis < 3; ++axis) {
    float lo = INFINITY, hi = -INFINITY;
    for (uint32_t i = 0; i < list.count; ++i) {
      const uint16_t* v = m_faceVertexIndices + 3 * (uint32_t)list.faces[i];
      for (uint32_t k = 0; k < 3; ++k) {
        float c = Comp(m_vertices[v[k]], axis);
        lo = c < lo ? c : lo;
        hi = c > hi ? c : hi;
      }
    }
    // Subtracting 0.5 before rounding gives roughly the floor. For coordinates from 0.2 to 40.7
    // the candidates run from 0 to 40, and the step is 40.5 / 16 - 0.5 = 2.03, rounded to 2:
    // planes at 0, 2, 4 and so on up to 40.
    int32_t first = RoundEven(lo - 0.5f);
    int32_t last = RoundEven(hi - 0.5f);
    int32_t step = RoundEven((hi - lo) * 0.0625f - 0.5f);
    // A step of 0 would keep the loop on one plane forever.
    if (step < 1)
      step = 1;
    for (int32_t m = first; m <= last; m += step) {
      float    split = (float)m;
      uint32_t nPos = 0, nNeg = 0, nSpan = 0, nCoplanar = 0;
      for (uint32_t i = 0; i < list.count; ++i) {
        const uint16_t* v = m_faceVertexIndices + 3 * (uint32_t)list.faces[i];
        float d0 = Comp(m_vertices[v[0]], axis) - split;
        float d1 = Comp(m_vertices[v[1]], axis) - split;
        float d2 = Comp(m_vertices[v[2]], axis) - split;
        if (d0 == 0.0f && d1 == 0.0f && d2 == 0.0f)
          ++nCoplanar;
        else if (d0 >= 0.0f && d1 >= 0.0f && d2 >= 0.0f)
          ++nPos;
        else if (d0 <= 0.0f && d1 <= 0.0f && d2 <= 0.0f)
          ++nNeg;
        else
          ++nSpan;
      }
      // Imbalance costs 1 a triangle, a spanning triangle 2 and a coplanar one 1. For 12 positive,
      // 8 negative, 3 spanning and 1 coplanar that is 4 + 6 + 1 = 11.
      float cost = (float)std::abs((int32_t)nPos - (int32_t)nNeg) + 2.0f * (float)nSpan + (float)nCoplanar;
      if (cost != 0.0f && cost < best) {
        best = cost;
        *axisOut = axis;
        *positionOut = split;
      }
    }
  }
}

// ---- queries -----------------------------------------------------------------------------------
void CAaBsp::Collect(const CAaBspNode& leaf) {
  if (leaf.faceStart > m_nNodeFaceIndices || leaf.nFaces > m_nNodeFaceIndices - leaf.faceStart)
    return;   // trees from files are checked on load; a built tree never has this
  const uint16_t* faces = m_nodeFaceIndices + leaf.faceStart;
  for (uint32_t i = 0; i < leaf.nFaces; ++i) {
    uint16_t f = faces[i];
    uint32_t bit = 1u << (f & 31);
    // Duplicates are skipped before the capacity test, so a full output does not assert on a
    // triangle it already holds.
    if (s_query.marks[f >> 5] & bit)
      continue;
    YASSERTTEXT(s_query.count < s_query.maxCount, "count < maxCount");
    if (s_query.count >= s_query.maxCount)
      return;
    // Marked only when stored, since FinishQuery finds the bits to clear through the output.
    s_query.marks[f >> 5] |= bit;
    s_query.out[s_query.count++] = f;
  }
}

// Clears the marks by walking the output, so out must still hold what Collect wrote. A bit left
// set would hide that triangle from later queries.
uint32_t CAaBsp::FinishQuery() {
  for (uint32_t i = 0; i < s_query.count; ++i)
    s_query.marks[s_query.out[i] >> 5] &= ~(1u << (s_query.out[i] & 31));
  return s_query.count;
}

void CAaBsp::QueryBoxNode(uint32_t index, CAaBox box) {
  // A missing child is 0xFFFF, which lies past the count in a tree with fewer than 65536 nodes and
  // so ends the loop.
  while (index < m_nNodes) {
    const CAaBspNode& node = m_nodes[index];
    if (node.flags & AABSP_LEAF) {
      Collect(node);
      return;
    }
    uint32_t axis = node.flags & AABSP_AXIS_MASK;
    if (axis > 2)
      return;
    float s = node.planeDist;
    if (Comp(box.min, axis) > s) {
      index = node.posChild;
    } else if (Comp(box.max, axis) < s) {
      index = node.negChild;
    } else {
      // Each side gets the box cut at the plane: 2 to 9 at plane 5 gives 5 to 9 and 2 to 5. A
      // plane at 3 on the same axis, further down the positive side, then skips its negative
      // child, which the uncut box would visit.
      CAaBox posBox = box;
      Comp(posBox.min, axis) = s;
      if (node.posChild != AABSP_NOCHILD)
        QueryBoxNode(node.posChild, posBox);
      Comp(box.max, axis) = s;
      index = node.negChild;
    }
  }
}

uint32_t CAaBsp::QueryBox(const CAaBox& box, uint16_t* out, uint32_t maxCount) {
  s_query.out = out;
  s_query.maxCount = out ? maxCount : 0;
  s_query.count = 0;
  if (m_nNodes)
    QueryBoxNode(0, box);
  return FinishQuery();
}

// Walks to the leaves the segment passes through, cutting it at each plane it crosses. The part
// holding p goes first, so the two sides of a crossed plane are collected from start towards end.
void CAaBsp::QuerySegmentNode(uint32_t index, C3Vector p, C3Vector q) {
  while (index < m_nNodes) {
    const CAaBspNode& node = m_nodes[index];
    if (node.flags & AABSP_LEAF) {
      Collect(node);
      return;
    }
    uint32_t axis = node.flags & AABSP_AXIS_MASK;
    if (axis > 2)
      return;
    float dP = Comp(p, axis) - node.planeDist;
    float dQ = Comp(q, axis) - node.planeDist;
    if (dP == 0.0f && dQ == 0.0f) {
      if (node.posChild != AABSP_NOCHILD)
        QuerySegmentNode(node.posChild, p, q);
      index = node.negChild;
    } else if (dP == 0.0f) {
      // Starting on the plane: the segment lies on its end's side.
      index = dQ < 0.0f ? node.negChild : node.posChild;
    } else if ((dP < 0.0f) != (dQ < 0.0f) && dQ != 0.0f) {
      // The signs differ here, so the divisor is not 0. Distances of -2 and 6 give -2 / -8 = 0.25,
      // a quarter of the way from p to q.
      C3Vector cut = p + (q - p) * (dP / (dP - dQ));
      uint32_t first = dP < 0.0f ? node.negChild : node.posChild;
      uint32_t second = dP < 0.0f ? node.posChild : node.negChild;
      if (first != AABSP_NOCHILD)
        QuerySegmentNode(first, p, cut);
      p = cut;
      index = second;
    } else {
      // Both on one side, or the end on the plane: the start's side holds it all (a triangle
      // touching the plane is in both children).
      index = dP < 0.0f ? node.negChild : node.posChild;
    }
  }
}

uint32_t CAaBsp::QuerySegment(const C3Vector& start, const C3Vector& end, uint16_t* out, uint32_t maxCount) {
  s_query.out = out;
  s_query.maxCount = out ? maxCount : 0;
  s_query.count = 0;
  if (m_nNodes)
    QuerySegmentNode(0, start, end);
  return FinishQuery();
}
