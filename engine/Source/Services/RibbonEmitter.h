// RibbonEmitter: a band left behind a moving point of a model. Every 1 / (edges per second) it
// lays down an edge across the point's up axis; consecutive edges form one textured triangle
// strip whose texture runs along the band as the edges age, until each dies at the edge life
// span. The edges live in a ring sized once at initialisation, with two vertices per edge and an
// index array that holds the ring's vertex numbers twice, so a strip that wraps around the ring
// is still one run of indices. Created and owned by the ribbon manager (GfxSingletonManager).
// Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CRect.h"
#include "Services/Texture.h"
#include "gx/CGxBuf.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr float    RIBBON_MIN_LIFE_SPAN   = 0.25f;
// Edges of one ring, at most: both vertices of every edge fit one draw (and 16-bit indices).
constexpr uint32_t RIBBON_MAX_EDGES       = Gx_MaxVertices / 2;

// CRibbonMat::m_renderFlags
constexpr uint32_t RIBBON_RENDER_LIGHTING   = 0x1;
constexpr uint32_t RIBBON_RENDER_FOG        = 0x2;
constexpr uint32_t RIBBON_RENDER_DEPTHTEST  = 0x4;
constexpr uint32_t RIBBON_RENDER_DEPTHWRITE = 0x8;
constexpr uint32_t RIBBON_RENDER_CULLING    = 0x10;

// CRibbonEmitter::m_flags
constexpr uint32_t RIBBON_PREVIOUS_SAMPLE = 0x1;   // a previous transform sample exists
constexpr uint32_t RIBBON_INITIALIZED     = 0x2;
constexpr uint32_t RIBBON_VISIBLE         = 0x4;
constexpr uint32_t RIBBON_UPDATED         = 0x8;   // updated this frame

// ---- types -----------------------------------------------------------------------------------
// Position and texture coordinates: one array the device reads with a stride of 20 bytes.
struct CRibbonVertex {
  NQuillan::C3Vector position;
  float             u;
  float             v;
};
static_assert(sizeof(CRibbonVertex) == 20);

// One material layer.
struct CRibbonMat {
  uint32_t          m_renderFlags;    // RIBBON_RENDER_*
  int32_t           m_blendMode;      // EGxBlend
};

// ---- CRibbonEmitter --------------------------------------------------------------------------
class CRibbonEmitter {
public:
                    CRibbonEmitter       ();
  // Copies every member but the reference count; the textures gain references.
                    CRibbonEmitter       (const CRibbonEmitter& source);
  CRibbonEmitter&   operator=            (const CRibbonEmitter& source) { return Assign(source); }
  CRibbonEmitter&   Assign               (const CRibbonEmitter& source);
                    ~CRibbonEmitter      ();
  CRibbonEmitter*   Retain               ();
  void              Release              ();                  // the last reference destroys it
  int32_t           RefCount             () const             { return m_refCount; }

  // ---- set-up (once) -------------------------------------------------------------------------------
  // rect: the part of the texture the rows x columns cells divide (t, l, b, r).
  void              Initialize           (float edgesPerSec, float edgeLifeSpanInSec, uint32_t color,
                                          const TYGrowableArray<HTEXTURE>& textures,
                                          const TYGrowableArray<CRibbonMat>& materials,
                                          const TYGrowableArray<int32_t>& replaces, const NQuillan::CRect& rect,
                                          uint32_t rows, uint32_t cols);
  void              SetLayers            (const TYGrowableArray<CRibbonMat>& materials,
                                          const TYGrowableArray<HTEXTURE>& textures,
                                          const TYGrowableArray<int32_t>& replaces);

  // ---- animated values -----------------------------------------------------------------------------
  // Hiding also ends the segment: the next visible sample starts a new one.
  void              SetVisible           (uint32_t value);
  void              SetAbove             (float above);
  void              SetBelow             (float below);
  void              SetTexSlot           (uint32_t slot);
  void              SetColor             (float red, float green, float blue);   // 0 .. 1 each
  void              SetAlpha             (float alpha);
  void              SetGravity           (float gravity)      { m_gravity = gravity; }
  // The layers whose replaceable id matches take the texture; how many did.
  uint32_t          ReplaceTexture       (int32_t replaceableId, HTEXTURE texture);
  void              SetLayerLighting     (uint32_t value);
  void              SetLayerFog          (uint32_t value);

  // ---- frame ---------------------------------------------------------------------------------------
  // T's rows: x axis, y axis (up), z axis, translation (relative to the reference position).
  void              SetTransform         (const NQuillan::C44Matrix& transform, const NQuillan::C3Vector& reference);
  void              Update               (float dt, int noNewEdges);
  void              UpdateFromManager    (float dt, const NQuillan::C3Vector& reference, int noNewEdges);
  int               IsEmpty              () const             { return m_readPos == m_writePos; }
  // 0 when empty; else draws one strip per material layer and returns 1.
  int               Render               ();

  // ---- queries ---------------------------------------------------------------------------------------
  uint32_t          EdgeCount            () const             { return m_edges.Count(); }
  uint32_t          LiveEdgeCount        () const;            // without the head edge
  uint32_t          IsInitialized        () const             { return (m_flags & RIBBON_INITIALIZED) != 0; }
  int               IsVisible            () const             { return (m_flags & RIBBON_VISIBLE) != 0; }
  uint32_t          GetColor             () const             { return m_color; }
  uint32_t          GetTexSlot           () const             { return m_texSlot; }
  uint32_t          GetRows              () const             { return m_rows; }
  uint32_t          GetCols              () const             { return m_cols; }
  const NQuillan::C3Vector& CurrentPosition() const           { return m_currentPosition; }
  // The first index entry and the index count of the strip Render draws.
  void              StripRange           (uint32_t* first, uint32_t* count) const;

  // ---- members, in order -------------------------------------------------------------------------------
  int32_t           m_refCount           = 1;
  TYGrowableArray<float> m_edges;        // each edge's age in seconds
  uint32_t          m_writePos           = 0;   // the head edge
  uint32_t          m_readPos            = 0;   // the oldest live edge
  float             m_edgeAccumulator    = 0.0f;
  NQuillan::C3Vector m_prevPosition;
  NQuillan::C3Vector m_referencePosition;
  TYGrowableArray<CRibbonVertex> m_vertices;    // 2i lower, 2i + 1 upper end of edge i
  TYGrowableArray<uint16_t> m_indices;          // entry i holds i mod (2 x edge count)
  float             m_recipLife          = 0.0f;
  float             m_cellWidth          = 0.0f;
  float             m_cellHeight         = 0.0f;
  float             m_cellTop            = 0.0f;
  float             m_cellLeft           = 0.0f;
  float             m_cellBottom         = 0.0f;
  NQuillan::C3Vector m_prevUp, m_currentUp;
  NQuillan::C3Vector m_prevZ, m_currentZ;
  NQuillan::C3Vector m_prevTangent, m_currentTangent;
  NQuillan::C3Vector m_prevLower, m_currentLower;
  NQuillan::C3Vector m_prevUpper, m_currentUpper;
  float             m_edgesPerSec        = 0.0f;
  float             m_edgeLifeSpan       = 0.0f;
  TYGrowableArray<CRibbonMat> m_materials;
  TYGrowableArray<HTEXTURE>   m_textures;       // one reference each
  TYGrowableArray<int32_t>    m_replaces;
  uint32_t          m_color              = 0;    // alpha in the top byte, then red, green, blue
  NQuillan::CRect   m_texRect;
  uint32_t          m_rows               = 0;
  uint32_t          m_cols               = 0;
  uint32_t          m_flags              = 0;
  NQuillan::C3Vector m_currentPosition;
  uint32_t          m_texSlot            = 0;
  float             m_above              = 10.0f;
  float             m_below              = 10.0f;
  float             m_gravity            = 0.0f;
  // Animated values refused by the model seam were reported once (EmitterAnim).
  uint32_t          m_refusalsReported   = 0;

private:
  void              ComputeCell          ();
  void              ComputeEndPoints     ();
  void              WriteEdge            (float age, float t, uint32_t advance);
  uint32_t          Advance              (uint32_t pos, uint32_t amount) const;
  void              CopyLayers           (const TYGrowableArray<CRibbonMat>& materials,
                                          const TYGrowableArray<HTEXTURE>& textures,
                                          const TYGrowableArray<int32_t>& replaces);
  void              ReleaseTextures      ();
};
