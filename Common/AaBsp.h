// AaBsp: an axis-aligned binary space partition over the triangles of a map-object group. The
// node form is the one map-object files store (16 bytes a node), so a tree can point at a file's
// bytes without copying (SetNodes) or be built from a triangle list into arrays it owns (Build).
// An inner node splits perpendicular to one axis; a triangle that touches or crosses its plane is
// held by both children. Queries collect each triangle once per call through one shared bitmap of
// 65536 bits, cleared only at the collected entries. Main thread only; queries are not re-entrant.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CAaBox.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint16_t AABSP_AXIS_MASK      = 0x3;       // 0 x, 1 y, 2 z
constexpr uint16_t AABSP_LEAF           = 0x4;
constexpr uint16_t AABSP_NOCHILD        = 0xFFFF;
constexpr uint32_t AABSP_MAX_NODES      = 0x10000;
constexpr uint32_t AABSP_MAX_FACEINDEX  = 0x40000;   // node triangle entries, and build inputs
constexpr uint32_t AABSP_MAX_SCRATCH    = 0x200000;
constexpr uint32_t AABSP_MAX_DEPTH      = 7;         // deeper lists become leaves
constexpr uint32_t AABSP_LEAF_FACES     = 16;        // lists this short become leaves

// ---- types -----------------------------------------------------------------------------------
struct CAaBspNode {
  uint16_t                flags;        // axis, or AABSP_LEAF
  uint16_t                negChild;     // AABSP_NOCHILD: none
  uint16_t                posChild;
  uint16_t                nFaces;       // leaves
  uint32_t                faceStart;    // leaves: first entry in the triangle index list
  float                   planeDist;    // inner nodes: the split coordinate; 0 in leaves
};
static_assert(sizeof(CAaBspNode) == 16);

// ---- CAaBsp ----------------------------------------------------------------------------------
class CAaBsp {
public:
                          CAaBsp();
                          ~CAaBsp();
                          CAaBsp(const CAaBsp&) = delete;
  CAaBsp&                 operator=(const CAaBsp&) = delete;

  // Uses the arrays in place; they must outlive the tree or the next Reset.
  void                    SetNodes(const CAaBspNode* nodeList, uint32_t nNodes, const uint16_t* faceIndices,
                                   uint32_t nFaceIndices, const NQuillan::CAaBox& box);
  // A tree of the triangles (three vertex indices each) into arrays the object owns.
  void                    Build(const NQuillan::C3Vector* vertices, uint32_t nVertices,
                                const uint16_t* faceVertexIndices, uint32_t nFaceVertexIndices);
  void                    CopyFrom(const CAaBsp& other);
  // Triangles of the leaves the box or the segment reaches, each once; the count found.
  uint32_t                QueryBox(const NQuillan::CAaBox& box, uint16_t* out, uint32_t maxCount);
  uint32_t                QuerySegment(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, uint16_t* out,
                                       uint32_t maxCount);
  void                    Reset();

  const CAaBspNode*       Nodes() const        { return m_nodes; }
  uint32_t                NodeCount() const    { return m_nNodes; }
  const uint16_t*         FaceIndices() const  { return m_nodeFaceIndices; }
  uint32_t                FaceIndexCount() const { return m_nNodeFaceIndices; }
  const NQuillan::CAaBox& Box() const          { return m_box; }
  bool                    OwnsArrays() const   { return m_ownsArrays != 0; }
  float                   Statistic() const    { return m_statistic; }

private:
  struct FaceList {
    uint16_t*             faces;
    uint32_t              count;
  };

  uint16_t                BuildNode(const FaceList& list);
  void                    ChooseSplit(const FaceList& list, uint32_t* axis, float* position) const;
  uint16_t                MakeLeaf(const FaceList& list);
  uint16_t*               TakeScratch(uint32_t count);
  void                    QueryBoxNode(uint32_t node, NQuillan::CAaBox box);
  void                    QuerySegmentNode(uint32_t node, NQuillan::C3Vector p, NQuillan::C3Vector q);
  void                    Collect(const CAaBspNode& leaf);
  uint32_t                FinishQuery();
  void                    ReleaseOwned();

  const CAaBspNode*       m_nodes;              // what queries walk
  CAaBspNode*             m_ownedNodes;
  uint16_t*               m_ownedFaceIndices;
  const uint16_t*         m_nodeFaceIndices;
  uint32_t                m_nNodes;
  uint32_t                m_nNodeFaceIndices;
  const uint16_t*         m_faceVertexIndices;  // build input
  uint32_t                m_nFaceVertexIndices;
  const NQuillan::C3Vector* m_vertices;
  uint32_t                m_nVertices;
  uint32_t                m_nodesNext;
  uint32_t                m_nodeFaceIndicesNext;
  uint32_t                m_totalLeafFaces;
  uint16_t*               m_buildFaceIndices;   // scratch
  uint32_t                m_buildFaceIndicesNext;
  uint32_t                m_depth;
  float                   m_statistic;          // leaf entries per node after a build
  uint32_t                m_ownsArrays;
  NQuillan::CAaBox        m_box;
};
