/*
 * Keeps every particle emitter and ribbon on a live or a detached list of its manager and steps
 * them once per frame. Creating or cloning puts the object on the live list and gives the caller a
 * further reference; detaching drops that one and moves the list's own to the detached list.
 * Updates then run a detached object until it is empty and release it, while the detached particle
 * emitters and ribbons are queued for drawing in between. The managers are made on first use, and
 * the particle density and twinkle table are shared by all emitters.
 */
#include "Services/GfxSingletonManager.h"

#include "Quillan/CRandom.h"
#include "Services/EmitterHooks.h"
#include "Services/ParticleSystem.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"
#include "YErr.h"
#include "YRand.h"

using NQuillan::C3Vector;
using NQuillan::CRandom;

namespace {

CEmitterManager* s_emitterManager;
CRibbonManager*  s_ribbonManager;
float            s_particleDensity = 1.0f;
float            s_twinkle[PARTICLE_TWINKLE_ENTRIES];

void FillTwinkleTable() {
  // The seed joins 16 bits from each of two YRand calls: 0x1234 and then 0xABCD give 0x1234ABCD.
  // Drawing the first in its own statement fixes the order of the two calls.
  uint32_t high = (uint32_t)YRand();
  CRandom  random(high << 16 | ((uint32_t)YRand() & 0xFFFF));
  for (float& value : s_twinkle)
    value = CRandom::UniformFromBits(random.Next());
}

// Takes entry i out by moving the last entry into its place.
template <class T>
void RemoveAt(TYGrowableArray<T*>& list, uint32_t i) {
  // The list must not be empty. Removing entry 0 of A, B, C leaves C, B, so order is not kept; for
  // the last entry the copy is onto itself and only the count shrinks. No reference is released
  // here, which is left to the caller.
  uint32_t last = list.Count() - 1;
  list[i] = list[last];
  list.SetCount(last);
}

template <class T>
void Append(TYGrowableArray<T*>& list, T* item) {
  *list.New() = item;
}

// Releases every entry from the last; a release that detaches further emitters (an emitter's
// children) changes the lists, so each entry leaves the list before it is released.
template <class T>
bool ReleaseAll(TYGrowableArray<T*>& list) {
  // The result tells whether there was anything to release, which Destroy uses to decide on
  // another pass.
  bool any = list.Count() != 0;
  while (uint32_t n = list.Count()) {
    T* item = list[n - 1];
    list.SetCount(n - 1);
    item->Release();
  }
  return any;
}

// The argument comes back as a void pointer, so it must have been queued as exactly the type cast
// to here, as the RenderDetached methods do.
void DrawEmitter(void* arg, void*) { static_cast<CParticleEmitter2*>(arg)->Render(); }
void DrawRibbon(void* arg, void*)  { static_cast<CRibbonEmitter*>(arg)->Render(); }

}  // namespace

// ---- particle density ------------------------------------------------------------------------------
void SetParticleDensity(float density) {
  // NaN fails the first comparison and becomes 0, which stops emission rather than spreading into
  // the emission counts.
  s_particleDensity = density > 0.0f ? (density < 1.0f ? density : 1.0f) : 0.0f;
}

float        GetParticleDensity()   { return s_particleDensity; }
const float* ParticleTwinkleTable() { return s_twinkle; }

// ---- CEmitterManager ---------------------------------------------------------------------------
CEmitterManager* CEmitterManager::Get() {
  if (s_emitterManager)
    return s_emitterManager;
  s_emitterManager = new CEmitterManager;
  if (!s_emitterManager)
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "manager", 0, 1);
  // The table is filled only on the call that makes the manager, so the values stay the same for
  // as long as this manager lives.
  FillTwinkleTable();
  return s_emitterManager;
}

CEmitterManager* CEmitterManager::Current() { return s_emitterManager; }

void CEmitterManager::Destroy() {
  CEmitterManager* m = s_emitterManager;
  if (!m)
    return;
  // Until every list is empty: releasing a parent hands its children to the detached list.
  for (bool any = true; any;) {
    // The manager pointer stays set during these passes, because detaching a child goes through
    // Get, which would otherwise make a second manager. A pass that finds all four lists empty
    // ends the loop.
    any = ReleaseAll(m->m_liveOld);
    any |= ReleaseAll(m->m_live);
    any |= ReleaseAll(m->m_detachedOld);
    any |= ReleaseAll(m->m_detached);
  }
  s_emitterManager = nullptr;
  delete m;
  ParticleRenderShutdown();
}

static CParticleEmitter2* Adopt(CParticleEmitter2* emitter) {
  // The list takes over the reference the new emitter starts with, and Retain adds the one that
  // the caller must later give up through DetachEmitter.
  Append(CEmitterManager::Get()->m_live, emitter);
  return emitter->Retain();
}

CParticleEmitter2* CEmitterManager::CreatePlaneEmitter()  { return Adopt(new CPlaneEmitter2); }
CParticleEmitter2* CEmitterManager::CreateSphereEmitter() { return Adopt(new CSphereEmitter2); }
CParticleEmitter2* CEmitterManager::CreateSplineEmitter() { return Adopt(new CSplineEmitter2); }

CParticleEmitter2* CEmitterManager::CloneEmitter(CParticleEmitter2* emitter, int copyParticles) {
  YPARAMCHECK(emitter != nullptr, "emitter != 0");
  return Adopt(emitter->Clone(copyParticles));
}

void CEmitterManager::DetachEmitter(CParticleEmitter2* emitter) {
  YPARAMCHECK(emitter != nullptr, "emitter != 0");
  // This drops only the caller's reference. The live list still holds its own, so the pointer
  // stays valid for the search and the move below.
  emitter->Release();
  CEmitterManager* m = Get();
  for (uint32_t i = m->m_live.Count(); i-- > 0;) {
    if (m->m_live[i] != emitter)
      continue;
    // The list's reference moves along with the pointer, so there is no Retain or Release here.
    // The return right after the removal means the changed list is not walked any further.
    Append(m->m_detached, emitter);
    RemoveAt(m->m_live, i);
    return;
  }
}

CParticleEmitter* CEmitterManager::CreateOldEmitter() {
  CParticleEmitter* emitter = new CParticleEmitter;
  Append(Get()->m_liveOld, emitter);
  return emitter->Retain();
}

void CEmitterManager::DetachOldEmitter(CParticleEmitter* emitter) {
  YPARAMCHECK(emitter != nullptr, "emitter != 0");
  // As in DetachEmitter, the live list's reference keeps the emitter alive after this release.
  emitter->Release();
  CEmitterManager* m = Get();
  for (uint32_t i = m->m_liveOld.Count(); i-- > 0;) {
    if (m->m_liveOld[i] != emitter)
      continue;
    Append(m->m_detachedOld, emitter);
    RemoveAt(m->m_liveOld, i);
    return;
  }
}

// Each list is walked from its end, so the entry swapped into a removed one's place has been
// visited already.
void CEmitterManager::Update(float dt, const C3Vector& cameraPosition, const C3Vector& cameraPoint) {
  CEmitterManager* m = Get();
  for (uint32_t i = m->m_liveOld.Count(); i-- > 0;)
    m->m_liveOld[i]->Update(dt, cameraPosition, cameraPoint);
  for (uint32_t i = m->m_detachedOld.Count(); i-- > 0;) {
    CParticleEmitter* emitter = m->m_detachedOld[i];
    emitter->Update(dt, cameraPosition, cameraPoint);
    // Particles still alive keep a detached emitter on the list, so its last ones can finish after
    // the model has gone.
    if (emitter->LiveCount())
      continue;
    RemoveAt(m->m_detachedOld, i);
    emitter->Release();
  }
  for (uint32_t i = m->m_live.Count(); i-- > 0;)
    m->m_live[i]->UpdateFromManager(dt, cameraPosition, 0);
  for (uint32_t i = m->m_detached.Count(); i-- > 0;) {
    // The index can lie past the end when releasing a parent also takes other entries out. Going
    // on with smaller indices brings it back into range, where stopping would leave the remaining
    // emitters without an update this frame.
    if (i >= m->m_detached.Count())
      continue;   // a release below shortened the list
    CParticleEmitter2* emitter = m->m_detached[i];
    emitter->UpdateFromManager(dt, cameraPosition, 1);
    if (emitter->LiveCount())
      continue;
    // The entry leaves the list before the release, which may destroy the emitter and change the
    // lists through its children.
    RemoveAt(m->m_detached, i);
    emitter->Release();
  }
}

void CEmitterManager::RenderDetached() {
  CEmitterManager* m = Get();
  for (uint32_t i = m->m_detached.Count(); i-- > 0;) {
    CParticleEmitter2* emitter = m->m_detached[i];
    // The scene gets a bare pointer without a Retain, so the detached list's reference has to last
    // until the scene has drawn it.
    EmitterSceneAddObject(emitter->m_worldTransform.Translation(), 0, DrawEmitter, emitter, nullptr);
  }
}

// ---- CRibbonManager ------------------------------------------------------------------------------
CRibbonManager* CRibbonManager::Get() {
  if (!s_ribbonManager)
    s_ribbonManager = new CRibbonManager;
  return s_ribbonManager;
}

CRibbonManager* CRibbonManager::Current() { return s_ribbonManager; }

void CRibbonManager::Destroy() {
  CRibbonManager* m = s_ribbonManager;
  if (!m)
    return;
  ReleaseAll(m->m_live);
  ReleaseAll(m->m_detached);
  // With the pointer cleared, Current answers null and a later Get makes a fresh manager.
  s_ribbonManager = nullptr;
  delete m;
}

CRibbonEmitter* CRibbonManager::CreateEmitter() {
  CRibbonEmitter* ribbon = new CRibbonEmitter;
  Append(Get()->m_live, ribbon);
  return ribbon->Retain();
}

CRibbonEmitter* CRibbonManager::CloneEmitter(CRibbonEmitter* ribbon) {
  YPARAMCHECK(ribbon != nullptr, "emitter != 0");
  // The copy constructor carries over the state of the source ribbon; the copy then joins the live
  // list like a newly created one.
  CRibbonEmitter* copy = new CRibbonEmitter(*ribbon);
  Append(Get()->m_live, copy);
  return copy->Retain();
}

void CRibbonManager::DetachEmitter(CRibbonEmitter* ribbon) {
  YPARAMCHECK(ribbon != nullptr, "emitter != 0");
  ribbon->Release();
  CRibbonManager* m = Get();
  for (uint32_t i = 0; i < m->m_live.Count(); ++i) {
    if (m->m_live[i] != ribbon)
      continue;
    // The live list's reference passes to the detached list, and Update gives it up once the
    // ribbon is empty.
    Append(m->m_detached, ribbon);
    RemoveAt(m->m_live, i);
    return;
  }
}

void CRibbonManager::Update(float dt, const C3Vector& cameraPosition, const C3Vector&) {
  CRibbonManager* m = Get();
  for (uint32_t i = m->m_live.Count(); i-- > 0;)
    m->m_live[i]->UpdateFromManager(dt, cameraPosition, 1);
  for (uint32_t i = m->m_detached.Count(); i-- > 0;) {
    CRibbonEmitter* ribbon = m->m_detached[i];
    ribbon->UpdateFromManager(dt, cameraPosition, 1);
    // A detached ribbon goes on being updated until its trail has run out, and only then is it
    // released.
    if (!ribbon->IsEmpty())
      continue;
    RemoveAt(m->m_detached, i);
    ribbon->Release();
  }
}

void CRibbonManager::RenderDetached() {
  CRibbonManager* m = Get();
  for (uint32_t i = m->m_detached.Count(); i-- > 0;) {
    CRibbonEmitter* ribbon = m->m_detached[i];
    // The ribbon is sorted by its current position, and as with the emitters the queued pointer
    // holds no reference of its own.
    EmitterSceneAddObject(ribbon->CurrentPosition(), 0, DrawRibbon, ribbon, nullptr);
  }
}

// ---- the world frame's calls ---------------------------------------------------------------------
void EmitterManagersUpdate(float dt, const C3Vector& cameraPosition, const C3Vector& cameraPoint) {
  // Current is asked first because Update goes through Get, which would make a manager in a
  // program that has not created any emitter.
  if (CEmitterManager::Current())
    CEmitterManager::Update(dt, cameraPosition, cameraPoint);
  if (CRibbonManager::Current())
    CRibbonManager::Update(dt, cameraPosition, cameraPoint);
}

void EmitterManagersRenderDetached() {
  if (CEmitterManager::Current())
    CEmitterManager::RenderDetached();
  if (CRibbonManager::Current())
    CRibbonManager::RenderDetached();
}
