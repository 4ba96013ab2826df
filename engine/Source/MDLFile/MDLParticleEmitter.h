// MDLParticleEmitter: particle emitters of the first kind ("PREM", "ParticleEmitter" blocks),
// nodes emitting particles that are small models or textured quads named by a path. Nothing
// is built from them at run time; they are read and written so a model file keeps them.
#pragma once

#include "MDLFile/MDLGenObject.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLPE_USES_MDL    = 0x8000;    // particles are models
constexpr uint32_t MDLPE_USES_TGA    = 0x10000;   // particles are drawn from a texture file
constexpr uint32_t MDLPE_PATH_CHARS  = 260;
constexpr uint32_t MDLPE_FIXED_SIZE  = 288;       // size word, constants and path after the node

// ---- record ----------------------------------------------------------------------------------
// One particle: copied as a whole with its emitter.
struct MDLPARTICLE {
  char                  path[MDLPE_PATH_CHARS] = {};                  // model or texture file
  MDLFLOATTRACK         lifeSpanTrack;                                // "KPEL"
  float                 lifeSpan            = 0.0f;
  MDLFLOATTRACK         initVelocityTrack;                            // "KPES"
  float                 initVelocity        = 0.0f;
};

// A value is animated when its track has keys; the constant is used otherwise.
struct MDLPARTICLEEMITTER : MDLGENOBJECT {
  MDLFLOATTRACK         emissionRateTrack;                            // "KPEE"
  float                 emissionRate        = 0.0f;
  MDLFLOATTRACK         gravityTrack;                                 // "KPEG"
  float                 gravity             = 0.0f;
  MDLFLOATTRACK         longitudeTrack;                               // "KPLN"
  float                 longitude           = 0.0f;
  MDLFLOATTRACK         latitudeTrack;                                // "KPLT"
  float                 latitude            = 0.0f;
  MDLPARTICLE           particle;
  MDLFLOATTRACK         visibility;                                   // "KVIS"
                        MDLPARTICLEEMITTER() : MDLGENOBJECT(MDLOBJ_TYPE_PARTICLEEMITTER) {}
};

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadParticleEmitters     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Nothing for a model that names an animation file.
int  MDLFileWriteParticleEmitters    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadParticleEmitterText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteParticleEmittersText(const MDLDATA* mdldata, CMDLTextBuffer& out);
// Bytes of one binary record, its size word included.
uint32_t MDLFileParticleEmitterSize  (const MDLPARTICLEEMITTER& emitter);
