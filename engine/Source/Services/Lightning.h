// Lightning: jagged, flickering bolts between two points. A bolt is a polyline from its start to
// its end whose interior points are jittered at random and drift a quarter of the way toward a
// fresh random shape on every update. It is drawn as a camera-facing textured ribbon that tapers
// to a point at both ends and scrolls its texture along its length.
//
// One manager owns its bolts and hands out small integer ids; a freed id is reused (last freed
// first) together with its bolt object. An id that is BADBOLT, beyond the slots or free fails
// an assertion. All bolts draw from one random generator of this module, seeded with 0 at start.
// Main thread only.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Services/Texture.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t BADBOLT                 = 0xFFFFFFFF;
constexpr uint32_t NOTUSEDFLAG             = 0x80000000;   // the text of the free-slot assertion
// A bolt has at most this many segments: its 2 (segments + 1) ribbon vertices stay within the
// device's vertex limit (and so within 16-bit indices).
constexpr uint32_t LIGHTNING_MAX_SEGMENTS  = 8191;
// Segments of a bolt whose segment length is not positive.
constexpr uint32_t LIGHTNING_MIN_SEGMENTS  = 2;

// ---- types -----------------------------------------------------------------------------------
// Asked before each draw; may move the end points.
typedef void (*LIGHTNINGCALLBACK)(uintptr_t data, uint32_t boltId, NQuillan::C3Vector* start, NQuillan::C3Vector* end);

// ---- CLightning: one bolt ----------------------------------------------------------------------
class CLightning {
public:
                    CLightning           ();
                    ~CLightning          ();   // releases the texture
                    CLightning           (const CLightning&) = delete;
  CLightning&       operator=            (const CLightning&) = delete;

  static void*      operator new         (size_t bytes);
  static void       operator delete      (void* memory);

  // The texture's scroll offset along the ribbon: -(scroll time / period), a period of 0 taken as 1.
  float             TexOffset            () const;

  NQuillan::C3Vector m_start;
  NQuillan::C3Vector m_end;
  float             m_segmentLength  = -2.0f;
  float             m_width          = 1.0f;
  NQuillan::CImVector m_color;
  float             m_jitter         = 0.0f;   // offset of interior points, a fraction of the length
  float             m_scrollPeriod   = 0.0f;   // 0: no scrolling
  float             m_value          = 0.0f;   // kept for the caller
  uint32_t          m_pointsDirty    = 1;
  TYGrowableArray<NQuillan::C3Vector> m_points;     // n
  TYGrowableArray<NQuillan::C3Vector> m_vertices;   // 2n, view space after a draw
  TYGrowableArray<NQuillan::C2Vector> m_texCoords;  // 2n
  TYGrowableArray<uint16_t>           m_indices;    // 2n: 0 .. 2n - 1
  float             m_scrollTime     = 0.0f;
  HTEXTURE          m_texture        = nullptr;    // one reference held
  LIGHTNINGCALLBACK m_callback       = nullptr;
  uintptr_t         m_callbackData   = 0;
};

// ---- CLightningManager -------------------------------------------------------------------------
class CLightningManager {
public:
                    CLightningManager    ();
                    ~CLightningManager   ();   // frees every bolt, last slot first
                    CLightningManager    (const CLightningManager&) = delete;
  CLightningManager& operator=           (const CLightningManager&) = delete;

  uint32_t          AddBolt              (const NQuillan::C3Vector& start, const NQuillan::C3Vector& end,
                                          float segmentLength, float width, NQuillan::CImVector color, float jitter,
                                          float scrollPeriod, float value, HTEXTURE texture,
                                          LIGHTNINGCALLBACK callback, uintptr_t callbackData);
  // Either end may be null, not both.
  void              SetBoltPoints        (uint32_t boltId, const NQuillan::C3Vector* src, const NQuillan::C3Vector* dst);
  void              SetBoltCallback      (uint32_t boltId, LIGHTNINGCALLBACK callback, uintptr_t callbackData);
  void              SetBoltColor         (uint32_t boltId, NQuillan::CImVector color);
  void              GetBoltColor         (uint32_t boltId, NQuillan::CImVector* color);
  float             GetBoltValue         (uint32_t boltId);
  // The bolt object, its arrays and its texture stay until the slot is reused.
  void              FreeBolt             (uint32_t boltId);
  // Scrolls, regenerates changed bolts and lets every bolt drift; elapsed time in seconds.
  void              Update               (float elapsed);
  // Draws every bolt in use; a bolt not updated since it was added has nothing to draw yet.
  void              Render               (const NQuillan::C3Vector& camera);

  // For tests.
  uint32_t          SlotCount            () const { return mLiveBolts.Count(); }
  const CLightning* Bolt                 (uint32_t boltId);
  static void       SeedRandom           (uint32_t seed);

private:
  struct SLOT {
    CLightning*     bolt;
    uint32_t        notUsed;   // the slot is free; its bolt waits for reuse
  };

  CLightning*       LiveBolt             (uint32_t boltId);
  void              UpdateBolt           (CLightning* bolt, float elapsed);
  void              RenderBolt           (uint32_t boltId, const NQuillan::C3Vector& camera);

  TYGrowableArray<SLOT>     mLiveBolts;   // by bolt id
  TYGrowableArray<uint32_t> mFreeBolts;   // a stack of free ids
};

// Fills `points` with a fresh polyline from start to end, drawing three offsets per interior
// point from the module's generator; returns the number of segments.
uint32_t LightningGeneratePoints         (TYGrowableArray<NQuillan::C3Vector>& points, const NQuillan::C3Vector& start,
                                          const NQuillan::C3Vector& end, float segmentLength, float jitter);
