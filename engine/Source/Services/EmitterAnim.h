// EmitterAnim: what the model runtime and the model animation do with an emitter each frame and
// when they build a ribbon from a model record. Values come from model files: those the
// emitters' own checks would treat as a programming error (and end the program for) are
// refused here with a warning in the caller's status.
#pragma once

#include "Base/Status.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Services/RibbonEmitter.h"
#include "Services/Texture.h"
#include "stpl.h"

#include <cstdint>

class CParticleEmitter2;

// ---- particle emitters -------------------------------------------------------------------------
// CParticleEmitterTracks::present: the tracks the record has.
constexpr uint32_t PARTICLE_TRACK_KVIS = 0x001;
constexpr uint32_t PARTICLE_TRACK_KP2R = 0x002;
constexpr uint32_t PARTICLE_TRACK_KP2S = 0x004;
constexpr uint32_t PARTICLE_TRACK_KP2E = 0x008;
constexpr uint32_t PARTICLE_TRACK_KP2G = 0x010;
constexpr uint32_t PARTICLE_TRACK_KP2L = 0x020;
constexpr uint32_t PARTICLE_TRACK_KPLN = 0x040;
constexpr uint32_t PARTICLE_TRACK_KP2N = 0x080;
constexpr uint32_t PARTICLE_TRACK_KP2W = 0x100;
constexpr uint32_t PARTICLE_TRACK_KP2Z = 0x200;
constexpr uint32_t PARTICLE_TRACK_KLIF = 0x400;

// The values of this frame's tracks.
struct CParticleEmitterTracks {
  uint32_t          present      = 0;
  float             visibility   = 0.0f;   // KVIS
  float             variation    = 0.0f;   // KP2R
  float             speed        = 0.0f;   // KP2S
  float             emissionRate = 0.0f;   // KP2E
  float             gravity      = 0.0f;   // KP2G
  float             latitude     = 0.0f;   // KP2L
  float             longitude    = 0.0f;   // KPLN
  float             length       = 0.0f;   // KP2N
  float             width        = 0.0f;   // KP2W
  float             zSource      = 0.0f;   // KP2Z
  float             lifeSpan     = 0.0f;   // KLIF
};

// An animated model's emitter: the tracks in the order KVIS, KP2R, KP2S, KP2E, KP2G, KP2L, KPLN,
// KP2N, KP2W, KP2Z, KLIF, then the update with the node transform turned by a quarter turn about
// its z axis. A Squirt record is never visible and bursts when its rate rises from 0.
void AnimUpdateParticleEmitter (CParticleEmitter2* emitter, const CParticleEmitterTracks& tracks, int squirt,
                                float dt, const NQuillan::C34Matrix& node, const NQuillan::C3Vector& reference);
// A model without animation data: visible and emitting, and the same update.
void ModelUpdateParticleEmitter(CParticleEmitter2* emitter, float dt, const NQuillan::C34Matrix& node,
                                const NQuillan::C3Vector& reference);

// ---- ribbons -------------------------------------------------------------------------------------
// CRibbonEmitterTracks::present.
constexpr uint32_t RIBBON_TRACK_KVIS = 0x01;
constexpr uint32_t RIBBON_TRACK_KRHA = 0x02;
constexpr uint32_t RIBBON_TRACK_KRHB = 0x04;
constexpr uint32_t RIBBON_TRACK_KRTX = 0x08;
constexpr uint32_t RIBBON_TRACK_KRCO = 0x10;
constexpr uint32_t RIBBON_TRACK_KRAL = 0x20;

// Bits of CRibbonEmitter::m_refusalsReported: each kind of refused value is reported once.
constexpr uint32_t RIBBON_REFUSED_HEIGHT = 0x1;
constexpr uint32_t RIBBON_REFUSED_SLOT   = 0x2;

struct CRibbonEmitterTracks {
  uint32_t          present    = 0;
  float             visibility = 0.0f;   // KVIS
  float             above      = 0.0f;   // KRHA
  float             below      = 0.0f;   // KRHB
  uint32_t          texSlot    = 0;      // KRTX
  float             color[3]   = {};     // KRCO: red, green, blue, 0 .. 1
  float             alpha      = 0.0f;   // KRAL
};

// The values a ribbon record gives its ribbon.
struct CRibbonEmitterRecord {
  float             edgesPerSec = 0.0f;   // EmissionRate
  float             lifeSpan    = 0.0f;
  uint32_t          color       = 0;      // packed, alpha in the top byte
  float             above       = 0.0f;   // HeightAbove
  float             below       = 0.0f;   // HeightBelow
  uint32_t          texSlot     = 0;      // TextureSlot
  uint32_t          rows        = 1;
  uint32_t          cols        = 1;
  float             gravity     = 0.0f;
};

// Creates the ribbon through the ribbon manager and sets it up as the record says (invisible
// until its first visible frame); null, with a warning in status (null: the global status), for
// a record the ribbon cannot take. The caller owns one reference.
CRibbonEmitter* RibbonEmitterCreate(const CRibbonEmitterRecord& record, const TYGrowableArray<HTEXTURE>& textures,
                                    const TYGrowableArray<CRibbonMat>& materials,
                                    const TYGrowableArray<int32_t>& replaces, CStatus* status);
// The set-up itself, for a record whose rate (at least 1), life span (above 0) and layer counts
// the ribbon takes: a negative height or a slot outside the cells keeps the ribbon's default.
// Invisible until its first visible frame; the caller owns one reference.
CRibbonEmitter* RibbonEmitterFromRecord(const CRibbonEmitterRecord& record, const TYGrowableArray<HTEXTURE>& textures,
                                        const TYGrowableArray<CRibbonMat>& materials,
                                        const TYGrowableArray<int32_t>& replaces);
// An animated model's ribbon: its tracks (a record without KVIS is visible), then the transform
// sample and the update. A negative height or a slot outside the cells is skipped and reported
// once per ribbon; colours are held to 0 .. 1.
void AnimUpdateRibbonEmitter(CRibbonEmitter* ribbon, const CRibbonEmitterTracks& tracks, float dt,
                             const NQuillan::C44Matrix& node, const NQuillan::C3Vector& reference, CStatus* status);
