// ParticleSystem: the older particle emitter. Every particle is an animated copy of one model,
// thrown out in a cone around the emitter's z axis and pulled down by gravity; a particle's
// model instance stays in its pool entry and is reused by the next particle there. The emitter
// manager keeps two lists of them (GfxSingletonManager). All of them draw from one generator,
// seeded with 0. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Services/EmitterHooks.h"
#include "Services/IParticleMisc.h"
#include "stpl.h"

#include <cstdint>

// ---- types -----------------------------------------------------------------------------------
struct CParticle {
  float             m_timeToLive  = 0.0f;   // seconds left; 0 for a free entry
  float             m_startOffset = 0.0f;   // share of the emission step already elapsed
  NQuillan::C3Vector m_position;
  NQuillan::C3Vector m_velocity;
  float             m_scale       = 0.0f;
  HMODEL            m_model       = nullptr; // kept for the next particle of the entry
};

// ---- CParticleEmitter ------------------------------------------------------------------------
class CParticleEmitter {
public:
                    CParticleEmitter     () = default;
                    CParticleEmitter     (const CParticleEmitter& source);
  CParticleEmitter& operator=            (const CParticleEmitter& source);
  CParticleEmitter* Retain               ();
  void              Release              ();
  int32_t           RefCount             () const             { return m_refCount; }
  // Reseeds the generator all older emitters share (tests pin their draws with it).
  static void       SeedRandom           (uint32_t seed);

  // ---- parameters ------------------------------------------------------------------------------
  float             GetEmissionRate      () const             { return m_emissionRate; }
  void              SetEmissionRate      (float value)        { m_emissionRate = value; }
  float             GetLifeSpan          () const             { return m_lifeSpan; }
  void              SetLifeSpan          (float value)        { m_lifeSpan = value; }
  float             GetSpeed             () const             { return m_speed; }
  void              SetSpeed             (float value)        { m_speed = value; }
  float             GetGravity           () const             { return m_gravity; }
  void              SetGravity           (float value)        { m_gravity = value; }
  float             GetScale             () const             { return m_scale; }
  void              SetScale             (float value)        { m_scale = value; }
  float             GetLatitude          () const             { return m_latitude; }
  void              SetLatitude          (float value)        { m_latitude = value; }
  float             GetLongitude         () const             { return m_longitude; }
  void              SetLongitude         (float value)        { m_longitude = value; }
  void              SetVisible           (int32_t value)      { m_visible = value; }
  void              SetEmitting          (int32_t value)      { m_emitting = value; }
  // Releases the current model and keeps a copy of the given one (or none).
  void              SetModel             (HMODEL model);

  // ---- frame -----------------------------------------------------------------------------------
  void              Update               (float dt, const NQuillan::C3Vector& reference,
                                          const NQuillan::C3Vector& cameraPoint);
  void              AddToScene           ();
  void              Draw                 ();
  void              KillAll              ();

  // ---- pool queries ----------------------------------------------------------------------------
  uint32_t          LiveCount            () const             { return m_activeStack.Count(); }
  uint32_t          PoolCount            () const             { return m_particles.Count(); }
  const CParticle&  LiveParticle         (uint32_t i) const   { return m_particles.Data()[m_activeStack[i]]; }

  // ---- members, in order -----------------------------------------------------------------------
  int32_t           m_refCount            = 1;
  float             m_emissionAccumulator = 0.0f;
  int32_t           m_visible             = 1;
  int32_t           m_emitting            = 1;
  float             m_emissionRate        = 0.0f;   // particles per second
  float             m_lifeSpan            = 0.0f;   // seconds
  float             m_speed               = 0.0f;
  float             m_gravity             = 0.0f;
  float             m_scale               = 1.0f;
  float             m_latitude            = 0.7853982f;   // radians
  float             m_longitude           = 0.7853982f;
  HMODEL            m_hmodel              = nullptr;
  TYGrowableArray<CParticle> m_particles;
  CParticleIndexStack m_activeStack;
  CParticleIndexStack m_freeStack;

private:
                    ~CParticleEmitter    ();
  void              GrowPool             ();
  void              EmitParticle         (float dt, const NQuillan::C3Vector& reference);
  void              Move                 (CParticle& p, float t) const;
  void              CopyValues           (const CParticleEmitter& source);
};
