// Emitter and ribbon values from model files: any record and any track values either make a
// ribbon or are refused with a warning, and a few frames of tracks, updates and the managers'
// pass run without a report, a crash or unbounded work.
//
// Input: byte 0 picks the emitter shape and the squirt rule; then a ribbon record, then frames
// of (dt byte, particle tracks, ribbon tracks). Values are raw 32-bit floats and words, so NaN,
// infinities and huge counts all arrive.
#include "Base/Status.h"
#include "Services/EmitterAnim.h"
#include "Services/GfxSingletonManager.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxFrames = 12;

struct CReader {
  const uint8_t* at;
  size_t         left;
  uint32_t Word() {
    uint32_t w = 0;
    size_t   n = left < 4 ? left : 4;
    std::memcpy(&w, at, n);
    at += n, left -= n;
    return w;
  }
  float Float() {
    uint32_t w = Word();
    float    f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  uint8_t Byte() {
    if (!left)
      return 0;
    --left;
    return *at++;
  }
};

CRibbonEmitterRecord ReadRibbonRecord(CReader& r) {
  CRibbonEmitterRecord record;
  record.edgesPerSec = r.Float();
  record.lifeSpan    = r.Float();
  record.color       = r.Word();
  record.above       = r.Float();
  record.below       = r.Float();
  record.texSlot     = r.Word();
  record.rows        = r.Word();
  record.cols        = r.Word();
  record.gravity     = r.Float();
  return record;
}

CParticleEmitterTracks ReadParticleTracks(CReader& r) {
  CParticleEmitterTracks t;
  t.present      = r.Word();
  t.visibility   = r.Float();
  t.variation    = r.Float();
  t.speed        = r.Float();
  t.emissionRate = r.Float();
  t.gravity      = r.Float();
  t.latitude     = r.Float();
  t.longitude    = r.Float();
  t.length       = r.Float();
  t.width        = r.Float();
  t.zSource      = r.Float();
  t.lifeSpan     = r.Float();
  return t;
}

CRibbonEmitterTracks ReadRibbonTracks(CReader& r) {
  CRibbonEmitterTracks t;
  t.present    = r.Word();
  t.visibility = r.Float();
  t.above      = r.Float();
  t.below      = r.Float();
  t.texSlot    = r.Word();
  for (float& c : t.color)
    c = r.Float();
  t.alpha = r.Float();
  return t;
}

CParticleEmitter2* CreateShape(uint8_t kind) {
  switch (kind % 3) {
  case 0:
    return CEmitterManager::CreatePlaneEmitter();
  case 1:
    return CEmitterManager::CreateSphereEmitter();
  default: {
    CParticleEmitter2* e = CEmitterManager::CreateSplineEmitter();
    const NQuillan::C3Vector points[4] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 0, 2}};
    static_cast<CSplineEmitter2*>(e)->SetSplinePoints(points, 4);
    return e;
  }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CReader  r{data, size};
  uint8_t  kind   = r.Byte();
  int      squirt = (kind >> 4) & 1;
  CStatus  status;
  TYGrowableArray<HTEXTURE>   textures;
  TYGrowableArray<CRibbonMat> materials;
  TYGrowableArray<int32_t>    replaces;
  CRibbonEmitter*    ribbon  = RibbonEmitterCreate(ReadRibbonRecord(r), textures, materials, replaces, &status);
  CParticleEmitter2* emitter = CreateShape(kind);
  NQuillan::C34Matrix node;
  NQuillan::C44Matrix ribbonNode;
  NQuillan::C3Vector  camera, reference;
  for (int frame = 0; frame < kMaxFrames && r.left; ++frame) {
    float dt = (float)r.Byte() / 255.0f * 0.5f;   // frame times as the client measures them
    node.d0 = ribbonNode.d0 = 0.25f * (float)frame;
    AnimUpdateParticleEmitter(emitter, ReadParticleTracks(r), squirt, dt, node, reference);
    CRibbonEmitterTracks ribbonTracks = ReadRibbonTracks(r);
    if (ribbon)
      AnimUpdateRibbonEmitter(ribbon, ribbonTracks, dt, ribbonNode, reference, &status);
    CEmitterManager::Update(dt, camera, camera);
    CRibbonManager::Update(dt, camera, camera);
  }
  CEmitterManager::DetachEmitter(emitter);   // takes the caller's reference
  if (ribbon)
    CRibbonManager::DetachEmitter(ribbon);
  CEmitterManager::Destroy();
  CRibbonManager::Destroy();
  return 0;
}
