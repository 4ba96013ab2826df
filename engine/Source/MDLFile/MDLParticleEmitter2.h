// MDLParticleEmitter2: particle emitters of the second kind ("PRE2", "ParticleEmitter2" blocks),
// nodes emitting textured particles drawn as head quads, tail quads or both, coloured, faded
// and scaled through three segments of their life, with texture-grid animation, from a plane, a
// sphere or a spline. Most emission values are a constant or an animated track.
#pragma once

#include "MDLFile/MDLGenObject.h"

#include "Quillan/C3Color.h"
#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- node flags of this kind -----------------------------------------------------------------
constexpr uint32_t MDLPE2_UNSHADED             = 0x00008000;
constexpr uint32_t MDLPE2_SORTPRIMSFARZ        = 0x00010000;
constexpr uint32_t MDLPE2_LINEEMITTER          = 0x00020000;
constexpr uint32_t MDLPE2_UNFOGGED             = 0x00040000;
constexpr uint32_t MDLPE2_MODELSPACE           = 0x00080000;
constexpr uint32_t MDLPE2_INHERITSCALE         = 0x00100000;
constexpr uint32_t MDLPE2_IVELLIN              = 0x00200000;
constexpr uint32_t MDLPE2_0XKILL               = 0x00400000;
constexpr uint32_t MDLPE2_ZVELONLY             = 0x00800000;
constexpr uint32_t MDLPE2_TUMBLER              = 0x01000000;
constexpr uint32_t MDLPE2_TAILGROWS            = 0x02000000;
constexpr uint32_t MDLPE2_EXTRUDE              = 0x04000000;
constexpr uint32_t MDLPE2_XYQUADS              = 0x08000000;
constexpr uint32_t MDLPE2_PROJECT              = 0x10000000;
constexpr uint32_t MDLPE2_FOLLOW               = 0x20000000;

// ---- values ----------------------------------------------------------------------------------
enum : int32_t {
  MDLPE2_TYPE_PLANE     = 0,   // and any value but the two below
  MDLPE2_TYPE_SPHERE    = 2,
  MDLPE2_TYPE_SPLINE    = 3,
};

enum : int32_t {
  MDLPE2_FILTER_BLEND      = 0,
  MDLPE2_FILTER_ADDITIVE   = 1,
  MDLPE2_FILTER_MODULATE   = 2,
  MDLPE2_FILTER_MODULATE2X = 3,
  MDLPE2_FILTER_ALPHAKEY   = 4,
};

enum : int32_t {
  MDLPE2_HEAD = 0,
  MDLPE2_TAIL = 1,
  MDLPE2_BOTH = 2,
};

constexpr uint32_t MDLPE2_PATH_CHARS  = 260;
constexpr uint32_t MDLPE2_SEGMENTS    = 3;
constexpr uint32_t MDLPE2_BLOCK_SIZE  = 791;   // the fixed block without spline points

// ---- record ----------------------------------------------------------------------------------
// A value is animated when its track has keys; the constant is used otherwise.
struct MDLPARTICLEEMITTER2 : MDLGENOBJECT {
  int32_t               emitterType          = MDLPE2_TYPE_PLANE;
  float                 speed                = 0.0f;
  MDLFLOATTRACK         speedTrack;                                   // "KP2S"
  float                 variation            = 0.0f;
  MDLFLOATTRACK         variationTrack;                               // "KP2R"
  float                 latitude             = 0.0f;
  MDLFLOATTRACK         latitudeTrack;                                // "KP2L"
  float                 longitude            = 0.0f;
  MDLFLOATTRACK         longitudeTrack;                               // "KPLN"
  float                 gravity              = 0.0f;
  MDLFLOATTRACK         gravityTrack;                                 // "KP2G"
  float                 lifeSpan             = 0.0f;
  MDLFLOATTRACK         lifeSpanTrack;                                // "KLIF"
  float                 emissionRate         = 0.0f;
  MDLFLOATTRACK         emissionRateTrack;                            // "KP2E"
  float                 width                = 0.0f;
  MDLFLOATTRACK         widthTrack;                                   // "KP2W"
  float                 length               = 0.0f;
  MDLFLOATTRACK         lengthTrack;                                  // "KP2N"
  float                 zSource              = 0.0f;
  MDLFLOATTRACK         zSourceTrack;                                 // "KP2Z"
  int32_t               filterMode           = MDLPE2_FILTER_BLEND;
  uint32_t              rows                 = 1;
  uint32_t              columns              = 1;
  int32_t               headOrTail           = MDLPE2_HEAD;
  float                 tailLength           = 0.0f;
  float                 time                 = 0.5f;                  // life fraction of the middle segment
  NQuillan::C3Color     segmentColor[MDLPE2_SEGMENTS] = {NQuillan::C3Color(255.0f, 255.0f, 255.0f),
                                                         NQuillan::C3Color(255.0f, 255.0f, 255.0f),
                                                         NQuillan::C3Color(255.0f, 255.0f, 255.0f)};
  uint8_t               segmentAlpha[MDLPE2_SEGMENTS]   = {};
  float                 segmentScaling[MDLPE2_SEGMENTS] = {1.0f, 1.0f, 1.0f};
  uint32_t              lifeSpanUVAnim[3]    = {};                    // start, end, repeat
  uint32_t              decayUVAnim[3]       = {};
  uint32_t              tailUVAnim[3]        = {};
  uint32_t              tailDecayUVAnim[3]   = {};
  MDLFLOATTRACK         visibility;                                   // "KVIS"
  uint32_t              squirt               = 0;                     // 0 or 1
  uint32_t              textureId            = 0;
  int32_t               priorityPlane        = 0;
  uint32_t              replaceableId        = 0;
  char                  geometryMdl[MDLPE2_PATH_CHARS]  = {};         // particle geometry model
  char                  recursionMdl[MDLPE2_PATH_CHARS] = {};         // model of child emitters
  float                 fps                  = 10.0f;
  float                 twinkleOnOff         = 1.0f;
  float                 twinkleScale[2]      = {1.0f, 1.0f};          // minimum, maximum
  float                 ivelScale            = 1.0f;
  float                 tumble[6]            = {};
  float                 drag                 = 0.0f;
  float                 particleRotation     = 0.0f;
  NQuillan::C3Vector    wind;
  float                 windValue            = 0.0f;                  // the fourth wind number
  float                 followParams[4]      = {};
  TYGrowableArray<NQuillan::C3Vector> splinePoints;
                        MDLPARTICLEEMITTER2() : MDLGENOBJECT(MDLOBJ_TYPE_PARTICLEEMITTER) {}
};

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadParticleEmitters2     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Nothing for a model that names an animation file.
int  MDLFileWriteParticleEmitters2    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadParticleEmitter2Text  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteParticleEmitters2Text(const MDLDATA* mdldata, CMDLTextBuffer& out);
// Bytes of one binary record, its size word included (64 bits: a caller's spline may be large).
uint64_t MDLFileParticleEmitter2Size  (const MDLPARTICLEEMITTER2& emitter);
