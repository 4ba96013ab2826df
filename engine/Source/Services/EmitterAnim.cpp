/*
 * Applies one frame of animated values to a particle emitter or a ribbon and then advances it by
 * dt. A track reaches the emitter only when its bit is set in present; without it the emitter
 * keeps the value it had, except for visibility, where a missing track means visible. Ribbons are
 * also built here from a record, which is checked as a whole before anything is created. Heights
 * and texture slots that arrive later by track are checked one at a time, and a refused one leaves
 * the old value in place.
 */
#include "Services/EmitterAnim.h"

#include "Quillan/CMath.h"
#include "Services/GfxSingletonManager.h"
#include "Services/ParticleSystem2.h"

#include <cmath>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CMath;

namespace {

constexpr int32_t kWarning = 1;

CStatus* StatusOr(CStatus* status) { return status ? status : StatusGetGlobal(); }

// Values outside the range go to the nearer end, so 1.7 gives 1 and -0.2 gives 0. NaN fails the
// first comparison and gives 0.
float Clamp01(float f) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }

// The emitter's frame: the node turned by a quarter turn about its own z axis.
C34Matrix EmitterFrame(const C34Matrix& node) {
  C34Matrix frame = node;
  frame.Rotate(CMath::s_halfPi, C3Vector(0.0f, 0.0f, 1.0f), true);
  return frame;
}

// Reports one kind of refused value once per ribbon.
void Refuse(CRibbonEmitter* ribbon, uint32_t kind, CStatus* status, const char* what, double value) {
  // The height above and the height below share one bit, so once either has been reported, a
  // refused value of the other is passed over silently too.
  if (ribbon->m_refusalsReported & kind)
    return;
  ribbon->m_refusalsReported |= kind;
  StatusOr(status)->Append(kWarning, "Ribbon emitter: %s %g refused\n", what, value);
}

// Why a record cannot make a ribbon, or null.
const char* RecordFault(const CRibbonEmitterRecord& r, uint32_t layers, uint32_t textures, uint32_t replaces) {
  // The float tests are negated comparisons so that NaN, which fails every ordered comparison, is
  // refused along with the values that are too small.
  if (!(r.edgesPerSec >= 1.0f))
    return "an edge rate below 1";
  if (!(r.lifeSpan > 0.0f))
    return "no life span";
  if (!(r.above >= 0.0f) || !(r.below >= 0.0f))
    return "a negative height";
  // The product is formed in 64 bits because 65536 rows by 65536 columns would wrap to 0 in 32
  // bits. Passing this test also means the 32-bit product in the slot test below cannot wrap.
  if (!r.rows || !r.cols || (uint64_t)r.rows * r.cols > 0xFFFFFFFFu)
    return "no texture cells";
  if (r.texSlot >= r.rows * r.cols)
    return "a texture slot outside its cells";
  if (layers != textures || textures != replaces)
    return "material layers that do not match its textures";
  return nullptr;
}

}  // namespace

// ---- particle emitters -------------------------------------------------------------------------
void AnimUpdateParticleEmitter(CParticleEmitter2* e, const CParticleEmitterTracks& t, int squirt, float dt,
                               const C34Matrix& node, const C3Vector& reference) {
  uint32_t has = t.present;
  bool visible = !(has & PARTICLE_TRACK_KVIS) || t.visibility > 0.0f;
  e->SetVisible(visible && !squirt ? 1 : 0);
  if (has & PARTICLE_TRACK_KP2R)
    e->SetVariation(t.variation);
  if (has & PARTICLE_TRACK_KP2S)
    e->SetSpeed(t.speed);
  if (has & PARTICLE_TRACK_KP2E) {
    // The old rate has to be read before SetEmissionRate replaces it. With 0 stored and 50 in the
    // track, a squirt emitter bursts; on the next frame 50 is already stored, so it does not burst
    // again until the rate has gone back to 0.
    if (t.emissionRate > 0.0f && e->GetEmissionRate() == 0.0f && squirt)
      e->TriggerSquirt();
    e->SetEmissionRate(t.emissionRate);
  }
  if (has & PARTICLE_TRACK_KP2G)
    e->SetGravity(t.gravity);
  if (has & PARTICLE_TRACK_KP2L)
    e->SetLatitude(t.latitude);
  if (has & PARTICLE_TRACK_KPLN)
    e->SetLongitude(t.longitude);
  if (has & PARTICLE_TRACK_KP2N)
    e->SetLength(t.length);
  if (has & PARTICLE_TRACK_KP2W)
    e->SetWidth(t.width);
  if (has & PARTICLE_TRACK_KP2Z)
    e->SetZSource(t.zSource);
  if (has & PARTICLE_TRACK_KLIF)
    e->SetLifeSpan(t.lifeSpan);
  // The update comes after all the setters so that this step already runs with the frame's own
  // values.
  e->Update(dt, EmitterFrame(node), reference);
}

void ModelUpdateParticleEmitter(CParticleEmitter2* e, float dt, const C34Matrix& node, const C3Vector& reference) {
  e->SetVisible(1);
  e->SetEmitting(1);
  e->Update(dt, EmitterFrame(node), reference);
}

// ---- ribbons -------------------------------------------------------------------------------------
CRibbonEmitter* RibbonEmitterCreate(const CRibbonEmitterRecord& r, const TYGrowableArray<HTEXTURE>& textures,
                                    const TYGrowableArray<CRibbonMat>& materials,
                                    const TYGrowableArray<int32_t>& replaces, CStatus* status) {
  // Testing first means that a refused record never adds a ribbon to the manager's live list.
  if (const char* fault = RecordFault(r, materials.Count(), textures.Count(), replaces.Count())) {
    StatusOr(status)->Append(kWarning, "Ribbon emitter with %s not created\n", fault);
    return nullptr;
  }
  return RibbonEmitterFromRecord(r, textures, materials, replaces);
}

CRibbonEmitter* RibbonEmitterFromRecord(const CRibbonEmitterRecord& r, const TYGrowableArray<HTEXTURE>& textures,
                                        const TYGrowableArray<CRibbonMat>& materials,
                                        const TYGrowableArray<int32_t>& replaces) {
  CRibbonEmitter* ribbon = CRibbonManager::CreateEmitter();
  // Initialize must precede the slot test below, which reads the rows and columns back from the
  // ribbon.
  ribbon->Initialize(r.edgesPerSec, r.lifeSpan, r.color, textures, materials, replaces,
                     NQuillan::CRect(0.0f, 0.0f, 1.0f, 1.0f), r.rows, r.cols);
  // Values the ribbon's own checks refuse keep its defaults.
  if (r.above >= 0.0f)
    ribbon->SetAbove(r.above);
  if (r.below >= 0.0f)
    ribbon->SetBelow(r.below);
  // The ribbon's own test, in its own 32-bit arithmetic.
  if (r.texSlot < ribbon->GetRows() * ribbon->GetCols())
    ribbon->SetTexSlot(r.texSlot);
  ribbon->SetVisible(0);
  ribbon->SetGravity(r.gravity);
  return ribbon;
}

void AnimUpdateRibbonEmitter(CRibbonEmitter* ribbon, const CRibbonEmitterTracks& t, float dt, const C44Matrix& node,
                             const C3Vector& reference, CStatus* status) {
  uint32_t has = t.present;
  ribbon->SetVisible(!(has & RIBBON_TRACK_KVIS) || t.visibility > 0.0f ? 1 : 0);
  if (has & RIBBON_TRACK_KRHA) {
    // NaN fails this comparison as well and ends up in Refuse, so it never reaches the ribbon's
    // setter.
    if (t.above >= 0.0f)
      ribbon->SetAbove(t.above);
    else
      Refuse(ribbon, RIBBON_REFUSED_HEIGHT, status, "height above", t.above);
  }
  if (has & RIBBON_TRACK_KRHB) {
    if (t.below >= 0.0f)
      ribbon->SetBelow(t.below);
    else
      Refuse(ribbon, RIBBON_REFUSED_HEIGHT, status, "height below", t.below);
  }
  if (has & RIBBON_TRACK_KRTX) {
    // Slots count from 0, so a ribbon of 4 rows and 2 columns takes 0 to 7 and refuses 8.
    if (t.texSlot < ribbon->GetRows() * ribbon->GetCols())
      ribbon->SetTexSlot(t.texSlot);
    else
      Refuse(ribbon, RIBBON_REFUSED_SLOT, status, "texture slot", t.texSlot);
  }
  if (has & RIBBON_TRACK_KRCO)
    ribbon->SetColor(Clamp01(t.color[0]), Clamp01(t.color[1]), Clamp01(t.color[2]));
  if (has & RIBBON_TRACK_KRAL)
    ribbon->SetAlpha(Clamp01(t.alpha));
  // The node's transform is handed over before the update, so the step of dt works with this
  // frame's position.
  ribbon->SetTransform(node, reference);
  ribbon->Update(dt, 0);
}
