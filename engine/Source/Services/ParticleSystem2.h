// ParticleSystem2: particle emitters and their shapes. An emitter owns a pool of particles that
// it creates, moves and retires every frame and draws as camera-facing quads (billboards) or as
// copies of a model. The model runtime creates emitters through the emitter manager
// (GfxSingletonManager), sets them up from a model file's records and drives their animated
// parameters each frame; the manager updates every emitter once per frame and keeps the ones
// whose model has gone until their last particle dies. Main thread only.
//
// - Pool: particles live in one growable array addressed through two index stacks (active and
//   free); emitting and retiring are stack operations. The pool follows rate x life x 1.15,
//   grows in powers of two of storage and never shrinks.
// - Simulation: sub-steps of at most 0.1 s; wind, follow movement, gravity, drag, the
//   zero-crossing kill and the tumble of model particles.
// - Children: up to four emitters that emit from this emitter's particles and are stepped by it.
// - Shapes: a plane, a spherical shell or a stretch of a spline decide where a particle starts
//   and where it flies.
#pragma once

#include "Quillan/C34Matrix.h"
#include "Quillan/C3Spline.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Quaternion.h"
#include "Quillan/CRandom.h"
#include "Services/EmitterHooks.h"
#include "Services/IParticleMisc.h"
#include "Services/ParticleMisc.h"
#include "Services/Texture.h"
#include "gx/CGxBuf.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MAX_CHILD_EMITTERS        = 4;
constexpr uint32_t PARTICLE_MAX_POOL         = 65536;   // entries of one emitter's pool, at most
constexpr uint32_t PARTICLE_MAX_CHILD_POOL   = 4096;    // what a parent reserves for a child, at most
constexpr float    PARTICLE_MAX_STEP         = 0.1f;    // seconds of one simulation sub-step
constexpr uint32_t PARTICLE_MAX_STEPS        = 255;     // whole sub-steps of one frame, at most
constexpr uint32_t PARTICLE_DRAW_VERTICES    = 16384;   // vertices of one billboard draw
constexpr float    PARTICLE_GROUND_REACH     = 20.0f;   // the world's query reach

// Emitter types.
constexpr int32_t  PARTICLE_EMITTER_PLANE    = 1;
constexpr int32_t  PARTICLE_EMITTER_SPHERE   = 2;
constexpr int32_t  PARTICLE_EMITTER_SPLINE   = 3;

// CParticleEmitter2::m_flags.
constexpr uint32_t PE2_VISIBLE       = 0x1;       // emits continuously, counts as shown (KVIS)
constexpr uint32_t PE2_EMITTING      = 0x2;       // emission enabled
constexpr uint32_t PE2_HEAD          = 0x4;       // head quads
constexpr uint32_t PE2_TAIL          = 0x8;       // tail quads
constexpr uint32_t PE2_SORTED        = 0x10;      // drawn far to near
constexpr uint32_t PE2_SQUIRT        = 0x20;      // a burst at the next step
constexpr uint32_t PE2_SIMULATED     = 0x40;      // simulated this frame by its model
constexpr uint32_t PE2_PAUSED        = 0x80;      // the model's last update had no elapsed time
constexpr uint32_t PE2_MODELSPACE    = 0x100;     // particles live in the emitter's own space
constexpr uint32_t PE2_INHERITSCALE  = 0x200;     // size times the model scale
constexpr uint32_t PE2_IVELLIN       = 0x400;     // new particles inherit the emitter's velocity
constexpr uint32_t PE2_ZEROXKILL     = 0x800;     // dies moving away from the origin
constexpr uint32_t PE2_EXTRUDE       = 0x1000;    // starts anywhere on the frame's path
constexpr uint32_t PE2_XYQUADS       = 0x2000;    // quads in the emitter's xy plane
constexpr uint32_t PE2_ZVELONLY      = 0x4000;    // sphere emitters fly straight up
constexpr uint32_t PE2_TUMBLER       = 0x8000;    // random sign of tumble and spin
constexpr uint32_t PE2_TAILGROWS     = 0x10000;   // a tail no longer than the age allows
constexpr uint32_t PE2_PROJECT       = 0x20000;   // new particles dropped onto the ground
constexpr uint32_t PE2_FOLLOW        = 0x40000;   // live particles follow the emitter
constexpr uint32_t PE2_CHILD         = 0x80000;   // a child: its parent steps it, not the manager

// Render flags of an emitter's material.
constexpr uint32_t PARTICLE_RENDER_LIGHTING   = 0x1;
constexpr uint32_t PARTICLE_RENDER_FOG        = 0x2;
constexpr uint32_t PARTICLE_RENDER_DEPTHWRITE = 0x4;

// ---- particles -------------------------------------------------------------------------------
// A billboard particle. Positions are world positions, or emitter positions in model space.
struct CParticle2 {
  NQuillan::C3Vector position;
  uint8_t           keyIndex   = 0;   // which of the two keys applies
  uint8_t           followSkip = 0;   // bit 0: skip the next follow movement
  NQuillan::C3Vector velocity;        // units per second
  float             age        = 0.0f;
};

// A model particle: the same, with its orientation and tumble rate (radians per second).
struct CParticle2_Model : CParticle2 {
  NQuillan::C4Quaternion orientation;
  NQuillan::C3Vector tumble;
};

// The material of SetMaterial.
struct CParticleMaterial {
  int32_t           blendMode;        // EGxBlend
  uint32_t          renderFlags;      // PARTICLE_RENDER_*
};

// The world's ground query: a vertical segment (lower and upper end); non-zero with the hit
// height when it meets the ground.
typedef int (*PARTICLEGROUNDQUERY)(const NQuillan::C3Vector& lower, const NQuillan::C3Vector& upper, float* height);

// The member slots of the device's vertices that a billboard fill writes, with their strides.
struct CParticleVertexTarget {
  uint8_t*          position;
  uint8_t*          normal;
  uint8_t*          color;
  uint8_t*          texCoord;
  uint32_t          positionStride, normalStride, colorStride, texCoordStride;
};

// ---- CParticleEmitter2 -----------------------------------------------------------------------
class CParticleEmitter2 {
public:
  // ---- virtual operations, in slot order -----------------------------------------------------
  virtual void      ReserveParticles     ();
  virtual void      InitModelParticle    (CParticle2_Model& particle, float dt, const NQuillan::C34Matrix& transform);
  virtual void      InitParticle         (CParticle2& particle, float dt, const NQuillan::C34Matrix& transform);
  virtual void      DestroyParticle      (CParticle2& particle);
  virtual CParticleEmitter2* Clone       (int copyParticles) = 0;
  virtual           ~CParticleEmitter2   ();
  virtual void      SetWidth             (float value) = 0;   // KP2W
  virtual void      SetLength            (float value) = 0;   // KP2N
  virtual void      SetLatitude          (float value) = 0;   // KP2L
  virtual void      SetLongitude         (float value) = 0;   // KPLN
  virtual void      SetEmissionRate      (float rate);        // KP2E; values <= 0 store 0

  // ---- life ------------------------------------------------------------------------------------
                    CParticleEmitter2    ();
                    CParticleEmitter2    (const CParticleEmitter2&) = delete;
  CParticleEmitter2& operator=           (const CParticleEmitter2&) = delete;
  CParticleEmitter2* Retain              ();
  void              Release              ();                  // the last reference destroys it
  int32_t           RefCount             () const             { return m_refCount; }
  // Reseeds the emitter's own generator (tests pin their draws with it).
  void              SeedRandom           (uint32_t seed)      { m_random.Seed(seed); }

  // ---- parameters ------------------------------------------------------------------------------
  void              SetVisible           (uint32_t value);   // KVIS
  void              SetEmitting          (uint32_t value);
  void              SetSpeed             (float value)        { m_speed = value; }       // KP2S
  void              SetVariation         (float value)        { m_variation = value; }   // KP2R
  void              SetGravity           (float value)        { m_gravity = value; }     // KP2G
  void              SetLifeSpan          (float value);                                  // KLIF
  void              SetZSource           (float value);                                  // KP2Z
  void              SetTexDimensions     (uint32_t rows, uint32_t columns);
  void              SetParticleType      (uint32_t head, uint32_t tail, float tailLength, uint32_t tailGrows);
  void              SetKey               (uint32_t index, const CParticleKey& key);
  const CParticleKey& GetKey             (uint32_t index) const;
  void              SetMaterial          (const CParticleMaterial& material, HTEXTURE texture);
  void              SetTexture           (HTEXTURE texture);
  void              SetReplaceableId     (int32_t id)         { m_replaceableId = id; }
  int32_t           GetReplaceableId     () const             { return m_replaceableId; }
  void              SetUnshaded          (uint32_t value);
  void              SetUnfogged          (uint32_t value);
  void              SetSorted            (uint32_t value);
  int               IsSorted             () const             { return (m_flags & PE2_SORTED) != 0; }
  // Takes over the caller's reference and switches to model particles.
  void              SetModel             (HMODEL model);
  void              SetLinearParams      (float x0, float y0, float x1, float y1);
  void              AddChildEmitter      (CParticleEmitter2* child);
  void              TriggerSquirt        ()                   { m_flags |= PE2_SQUIRT; }
  int               IsVisible            () const             { return (m_flags & PE2_VISIBLE) != 0; }
  int               IsEmitting           () const             { return (m_flags & PE2_EMITTING) != 0; }
  float             GetEmissionRate      () const             { return m_emissionRate; }
  float             GetLifeSpan          () const             { return m_lifeSpan; }
  float             GetSpeed             () const             { return m_speed; }
  float             GetGravity           () const             { return m_gravity; }
  float             GetVariation         () const             { return m_variation; }
  void              GetTexDimensions     (uint32_t* rows, uint32_t* columns) const { *rows = m_rows; *columns = m_columns; }
  void              GetParticleType      (uint32_t* head, uint32_t* tail, float* tailLength) const;
  CParticleEmitter2* GetChild            (uint32_t slot) const;
  void              ClearParticles       ();

  // ---- frame -----------------------------------------------------------------------------------
  // The model's per-frame call: T places the emitter relative to the reference position R.
  void              Update               (float dt, const NQuillan::C34Matrix& transform, const NQuillan::C3Vector& reference);
  // The manager's per-frame call; detached: the model is gone.
  void              UpdateFromManager    (float dt, const NQuillan::C3Vector& reference, int detached);
  // 0 when there is no live particle (nothing drawn, the children neither).
  int               Render               ();
  void              SetTransform         (const NQuillan::C34Matrix& transform, const NQuillan::C3Vector& reference);
  void              Simulate             (float dt, int noEmit);
  void              Step                 (float dt, int noEmit);
  void              Emit                 (float dt, const NQuillan::C34Matrix& transform);
  void              SetMaxParticles      (uint32_t count);
  // Whole 0.1 s sub-steps Simulate runs for dt and the life span, and the last step's length.
  static uint32_t   SubSteps             (float dt, float lifeSpan, float* remainder);
  // trunc(life x rate x 1.15) as a pool size: 0 for NaN, infinite and negative products, at
  // most PARTICLE_MAX_POOL.
  static uint32_t   PoolSize             (float lifeSpan, float emissionRate);

  // ---- drawing ---------------------------------------------------------------------------------
  // The shared buffer's fill callback (its argument is the emitter).
  static void       FillBuffer           (CGxBufLockRecord* lock, CGxBuf* buf);
  // Writes the quads of up to the draw limit's particles; the particles written.
  uint32_t          FillVertices         (const CParticleVertexTarget& target);
  // The indices of the particles the last fill wrote; the index count.
  uint32_t          FillIndices          (uint16_t* indices);

  // ---- pool queries ----------------------------------------------------------------------------
  uint32_t          LiveCount            () const             { return m_activeStack.Count(); }
  uint32_t          FreeCount            () const             { return m_freeStack.Count(); }
  uint32_t          PoolCount            () const;
  uint32_t          PoolAllocated        () const;
  // Pool entry by index, and the particle of the active stack's entry i.
  CParticle2&       Particle             (uint32_t index);
  CParticle2&       LiveParticle         (uint32_t i)         { return Particle(m_activeStack[i]); }
  const CParticleIndexStack& ActiveStack () const             { return m_activeStack; }
  const CParticleIndexStack& FreeStack   () const             { return m_freeStack; }

  // ---- the ground query, installed by the world ---------------------------------------------
  static PARTICLEGROUNDQUERY s_groundQuery;
  static float      s_groundQueryReach;

  // ---- members, in order (the model runtime writes the twinkle, tumble, drag, spin and wind
  // values directly) -------------------------------------------------------------------------------
  int32_t           m_refCount            = 1;
  float             m_emissionAccumulator = 0.0f;   // particles owed
  uint32_t          m_columnShift         = 0;      // log2(columns)
  float             m_columnScale         = 1.0f;
  float             m_rowScale            = 1.0f;
  int32_t           m_priorityPlane       = 0;      // for the model runtime
  int32_t           m_emitterType         = 0;
  int32_t           m_modelParticles      = 0;
  NQuillan::CRandom m_random;
  TYGrowableArray<CParticle2>       m_particles;
  TYGrowableArray<CParticle2_Model> m_modelParticlePool;
  CParticleIndexStack m_activeStack;
  CParticleIndexStack m_freeStack;
  CParticleEmitter2* m_children[MAX_CHILD_EMITTERS] = {};
  HMODEL            m_model               = nullptr;
  uint32_t          m_verticesPerParticle = 0;
  uint32_t          m_indicesPerParticle  = 0;
  float             m_emissionRate        = 0.0f;   // particles per second
  float             m_lifeSpan            = 0.0f;   // seconds
  float             m_tailLength          = 1.0f;
  TYFixedArray<CParticleKey> m_particleKeys;        // key 0 and key 1
  float             m_speed               = 0.0f;
  float             m_gravity             = 0.0f;   // downward, along -z
  float             m_variation           = 0.1f;
  float             m_zSource             = 0.0f;   // 0: none
  float             m_spin                = 0.0f;   // radians per second
  int32_t           m_blendMode           = 0;
  uint32_t          m_renderFlags         = PARTICLE_RENDER_LIGHTING | PARTICLE_RENDER_FOG | PARTICLE_RENDER_DEPTHWRITE;
  uint32_t          m_rows                = 1;
  uint32_t          m_columns             = 1;
  HTEXTURE          m_texture             = nullptr;
  int32_t           m_replaceableId       = 0;
  uint32_t          m_flags               = PE2_EMITTING | PE2_HEAD;
  float             m_twinkleRate         = 10.0f;  // changes per second
  float             m_twinkleOnOff        = 1.0f;   // share of the time drawn
  float             m_twinkleScaleMin     = 1.0f;
  float             m_twinkleScaleMax     = 1.0f;
  float             m_twinkleScaleRange   = 0.0f;
  float             m_ivelScale           = 1.0f;
  float             m_tumbleMinX = 0.0f, m_tumbleRangeX = 0.0f;
  float             m_tumbleMinY = 0.0f, m_tumbleRangeY = 0.0f;
  float             m_tumbleMinZ = 0.0f, m_tumbleRangeZ = 0.0f;
  float             m_drag                = 0.0f;   // share of the velocity lost per second
  NQuillan::C3Vector m_wind;                        // acceleration while young
  float             m_windTime            = 0.0f;
  float             m_followOffset        = 0.0f;
  float             m_followSlope         = 0.0f;
  NQuillan::C34Matrix m_worldTransform;             // translation: the world position
  NQuillan::C3Vector m_referencePosition;
  NQuillan::C3Vector m_prevPosition;
  float             m_velocityTimer       = 0.0f;
  NQuillan::C3Vector m_emitterVelocity;
  float             m_modelScale          = 1.0f;
  NQuillan::C3Vector m_followMovement;
  NQuillan::C3Vector m_stepMovement;
  NQuillan::C3Vector m_viewNormal;

protected:
  // The copy of Clone: the source's parameters, fresh state, cloned children.
                    CParticleEmitter2    (const CParticleEmitter2& source, int copyParticles);
  float             RandomSpeed          ();
  // Ends a placement: into world space (unless model space), onto the ground, inherited velocity.
  void              FinishPlacement      (CParticle2& particle, const NQuillan::C34Matrix& transform);
  void              ProjectToGround      (CParticle2& particle);
  // The terms of one step's motion, the same for every particle of the step.
  struct CMotion {
    float             dt, windTime, drop, fall, dragK;
    NQuillan::C3Vector windStep, stepMovement;
    bool              follow, hasDrag, zeroXKill;
  };
  CMotion           MotionOf             (float dt) const;
  static bool       MoveParticle         (CParticle2& particle, const CMotion& m);
  static bool       MoveModelParticle    (CParticle2_Model& particle, const CMotion& m);
  template <bool kDrag> void WalkPlain (CParticle2* particles, const CMotion& m, float lifeSpan, float key0End);

private:
  bool              EmitOne              (float dt, const NQuillan::C34Matrix& transform);
  template <class P> void WalkPool       (TYGrowableArray<P>& pool, float dt);
  bool              HasChildren          () const;
  void              FeedChildren         (const CParticle2& particle, const NQuillan::C3Vector& oldPosition, float dt);
  void              Retire               (uint32_t stackEntry);
  void              RenderBillboards     ();
  void              RenderModelParticles ();
};

// ---- shapes ----------------------------------------------------------------------------------
// A width x length rectangle in the emitter's xy plane; latitude is the half-angle of the cone
// around +z, longitude the azimuth spread.
class CPlaneEmitter2 : public CParticleEmitter2 {
public:
                    CPlaneEmitter2       ();
  CParticleEmitter2* Clone               (int copyParticles) override;
  void              InitParticle         (CParticle2& particle, float dt, const NQuillan::C34Matrix& transform) override;
  void              SetWidth             (float value) override  { m_width = value; }
  void              SetLength            (float value) override  { m_length = value; }
  void              SetLatitude          (float value) override  { m_latitude = value; }
  void              SetLongitude         (float value) override  { m_longitude = value; }
  float             GetWidth             () const                { return m_width; }
  float             GetLength            () const                { return m_length; }
  float             GetLatitude          () const                { return m_latitude; }
  float             GetLongitude         () const                { return m_longitude; }

  float             m_width     = 0.0f;
  float             m_length    = 0.0f;
  float             m_latitude  = 0.0f;
  float             m_longitude = 0.0f;

protected:
                    CPlaneEmitter2       (const CPlaneEmitter2& source, int copyParticles);
};

// A spherical shell between two radii; latitude and longitude bound the directions.
class CSphereEmitter2 : public CParticleEmitter2 {
public:
                    CSphereEmitter2      ();
  CParticleEmitter2* Clone               (int copyParticles) override;
  void              InitParticle         (CParticle2& particle, float dt, const NQuillan::C34Matrix& transform) override;
  void              SetWidth             (float value) override;   // minimum radius
  void              SetLength            (float value) override;   // maximum radius
  void              SetLatitude          (float value) override  { m_latitude = value; }
  void              SetLongitude         (float value) override  { m_longitude = value; }
  float             GetMinRadius         () const                { return m_minRadius; }
  float             GetMaxRadius         () const                { return m_maxRadius; }
  float             GetLatitude          () const                { return m_latitude; }
  float             GetLongitude         () const                { return m_longitude; }

  float             m_minRadius   = 0.0f;
  float             m_maxRadius   = 0.0f;
  float             m_radiusRange = 0.0f;
  float             m_latitude    = 0.0f;
  float             m_longitude   = 0.0f;

protected:
                    CSphereEmitter2      (const CSphereEmitter2& source, int copyParticles);
};

// A stretch of a curve between a start and an end parameter (fractions of its arc length); the
// emission rate follows the end parameter.
class CSplineEmitter2 : public CParticleEmitter2 {
public:
                    CSplineEmitter2      ();
  CParticleEmitter2* Clone               (int copyParticles) override;
  void              InitParticle         (CParticle2& particle, float dt, const NQuillan::C34Matrix& transform) override;
  void              SetWidth             (float value) override;   // start parameter
  void              SetLength            (float value) override;   // end parameter
  void              SetLatitude          (float value) override  { m_spread = value; }
  void              SetLongitude         (float value) override  { m_offset = value; }
  void              SetEmissionRate      (float rate) override;    // base rate
  void              SetSplinePoints      (const NQuillan::C3Vector* points, uint32_t count);
  float             GetStart             () const                { return m_start; }
  float             GetEnd               () const                { return m_end; }
  float             GetSpread            () const                { return m_spread; }
  float             GetOffset            () const                { return m_offset; }

  float             m_baseRate = 0.0f;
  float             m_start    = 0.0f;
  float             m_end      = 0.0f;
  float             m_spread   = 0.0f;   // radians
  float             m_offset   = 0.0f;   // distance
  int32_t           m_restart  = 0;      // the next particle starts at the end parameter
  // Bezier segments: the curve starts at the first point and ends at the last.
  NQuillan::C3SplineBezier m_spline;

protected:
                    CSplineEmitter2      (const CSplineEmitter2& source, int copyParticles);
};

// ---- module ------------------------------------------------------------------------------------
// Frees the sort queue of the renderer (at the managers' destruction).
void ParticleRenderShutdown();
