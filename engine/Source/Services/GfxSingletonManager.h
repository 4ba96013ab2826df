// GfxSingletonManager: the two managers that own every particle emitter and every ribbon, and
// the global particle density. The model runtime creates emitters through them; the world frame
// updates both once per frame and queues the detached ones (whose model has gone) into the
// scene. Each list entry holds one reference; a live emitter has a second one, its model's,
// which detaching drops. An emitter leaves a detached list, released, once it is empty.
// Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstdint>

class CParticleEmitter;
class CParticleEmitter2;
class CRibbonEmitter;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t PARTICLE_TWINKLE_ENTRIES = 128;

// ---- particle density: a factor on every emission ------------------------------------------------
void         SetParticleDensity   (float density);   // clamped to 0 .. 1
float        GetParticleDensity   ();
// 128 values in [0, 1), filled when the emitter manager is made; zeros before.
const float* ParticleTwinkleTable ();

// ---- CEmitterManager -----------------------------------------------------------------------------
class CEmitterManager {
public:
  static CEmitterManager* Get            ();                 // made on first use
  static CEmitterManager* Current        ();                 // null while there is none
  static void       Destroy              ();                 // releases the lists' references
  // New emitters with two references: the live list's and the caller's.
  static CParticleEmitter2* CreatePlaneEmitter ();
  static CParticleEmitter2* CreateSphereEmitter();
  static CParticleEmitter2* CreateSplineEmitter();
  static CParticleEmitter2* CloneEmitter(CParticleEmitter2* emitter, int copyParticles);
  // Drops the caller's reference and moves the emitter to the detached list.
  static void       DetachEmitter        (CParticleEmitter2* emitter);
  static CParticleEmitter* CreateOldEmitter();
  static void       DetachOldEmitter     (CParticleEmitter* emitter);
  // The per-frame update; cameraPoint (position plus direction) is for the older emitters.
  static void       Update               (float dt, const NQuillan::C3Vector& cameraPosition,
                                          const NQuillan::C3Vector& cameraPoint);
  // Queues every detached emitter into the scene as a custom transparent object.
  static void       RenderDetached       ();

  TYGrowableArray<CParticleEmitter*>  m_liveOld;
  TYGrowableArray<CParticleEmitter2*> m_live;
  TYGrowableArray<CParticleEmitter*>  m_detachedOld;
  TYGrowableArray<CParticleEmitter2*> m_detached;
};

// ---- CRibbonManager ------------------------------------------------------------------------------
class CRibbonManager {
public:
  static CRibbonManager* Get             ();
  static CRibbonManager* Current         ();
  static void       Destroy              ();
  static CRibbonEmitter* CreateEmitter   ();
  static CRibbonEmitter* CloneEmitter    (CRibbonEmitter* ribbon);
  static void       DetachEmitter        (CRibbonEmitter* ribbon);
  static void       Update               (float dt, const NQuillan::C3Vector& cameraPosition,
                                          const NQuillan::C3Vector& cameraPoint);
  static void       RenderDetached       ();

  TYGrowableArray<CRibbonEmitter*> m_live;
  TYGrowableArray<CRibbonEmitter*> m_detached;
};

// ---- the world frame's calls ---------------------------------------------------------------------
// Its per-frame update: the emitter manager, then the ribbon manager (those that exist).
void EmitterManagersUpdate        (float dt, const NQuillan::C3Vector& cameraPosition,
                                   const NQuillan::C3Vector& cameraPoint);
// While it builds the scene: the detached emitters, then the detached ribbons.
void EmitterManagersRenderDetached();
