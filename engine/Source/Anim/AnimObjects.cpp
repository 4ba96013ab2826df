// Output steps of lights, attachments, emitters, ribbons and events in the object walk, and the
// event and camera updates that run with the world matrix on the stack.
#include "Anim/AnimEval.h"

#include "Anim/AnimInt.h"
#include "Base/Activity.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CMath.h"
#include "Services/Camera.h"
#include "Services/DataMgr.h"
#include "Services/EmitterAnim.h"
#include "Services/MatrixStack.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"

#include <cmath>

using NQuillan::C34Matrix;
using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

// Tag that brackets the event callback in AnimUpdateEvents; the push and the pop must name the
// same one.
constexpr uint32_t ACTIVITY_ANIM_EVENT = 1;

// Light status tracks.
enum { LIGHT_VIS, LIGHT_ATTSTART, LIGHT_ATTEND, LIGHT_COLOR, LIGHT_INTENSITY, LIGHT_AMBCOLOR, LIGHT_AMBINTENSITY };
// Emitter status tracks.
enum { EM_VIS, EM_SPEED, EM_RATE, EM_GRAVITY, EM_VARIATION, EM_LATITUDE, EM_LONGITUDE, EM_LENGTH, EM_WIDTH,
       EM_ZSOURCE, EM_LIFESPAN };
// Ribbon status tracks.
enum { RB_VIS, RB_ABOVE, RB_BELOW, RB_SLOT, RB_COLOR, RB_ALPHA };
// Camera status tracks.
enum { CAM_VIS, CAM_POSITION, CAM_ROLL, CAM_TARGET };

// Writes b, g and r only, so the alpha byte of the output keeps its value. Each channel is clamped
// before scaling: 1.5 becomes 255 and -0.2 becomes 0.
void ColorBytes(const C3Color& c, NQuillan::CImVector* out) {
  out->b = AnimUnitToByte(c.b);
  out->g = AnimUnitToByte(c.g);
  out->r = AnimUnitToByte(c.r);
}

// Emitter and ribbon visibility: true with v to set, false when it keeps its last value.
bool ReadVisibility(const CKeyFrameTrack<float>& track, uint8_t seq, uint8_t flags, CKeyStat* keyStat,
                    const CAnimInfo& info, float* v) {
  *v = 1.0f;
  // A track with no keys at all means permanently visible, so the 1 is handed out every time.
  // AnimReadRestart alone would return false here and leave the old state standing.
  if (!track.TotalKeys())
    return true;
  // False here means the track has keys but none for this sequence, and no restart is pending. The
  // callers then ignore v and ask the emitter or ribbon for its present visibility.
  return AnimReadRestart(track, seq, flags, keyStat, info, 1.0f, v);
}

// Updates the locked record's colours, intensities and placement. Each track follows the restart
// rule: when a read returns false the record's field is not touched and keeps what an earlier
// frame wrote. The caller must hold the lock and have the pivot translation on the stack.
void LightValues(CAnimEvalInfo& ai, CAnimLight* light, CAnimLightStatus* s, CGxLight* record, const C3Vector& pivot) {
  C3Color c;
  if (AnimReadRestart(light->color, s->seq, s->flags, &s->tracks[LIGHT_COLOR], ai.track, C3Color(0, 0, 0), &c))
    ColorBytes(c, &record->m_dirColor);
  if (AnimReadRestart(light->ambColor, s->seq, s->flags, &s->tracks[LIGHT_AMBCOLOR], ai.track, C3Color(0, 0, 0), &c))
    ColorBytes(c, &record->m_ambColor);
  float f = 0.0f;
  if (AnimReadRestart(light->intensity, s->seq, s->flags, &s->tracks[LIGHT_INTENSITY], ai.track, 0.0f, &f))
    record->m_dirIntensity = f;
  if (AnimReadRestart(light->ambIntensity, s->seq, s->flags, &s->tracks[LIGHT_AMBINTENSITY], ai.track, 0.0f, &f))
    record->m_ambIntensity = f;
  // Interpolation can dip below zero, so -0.25 becomes 0. The test is negated so that NaN, which
  // fails every comparison, is also set to 0. It runs on the stored value, whether or not a track
  // wrote it this frame.
  if (!(record->m_dirIntensity >= 0.0f))
    record->m_dirIntensity = 0.0f;
  if (!(record->m_ambIntensity >= 0.0f))
    record->m_ambIntensity = 0.0f;
  // A light without the positional flag stores a direction in m_position: local -z turned by the
  // matrix. Translation is stripped because it would bend a direction, and the world offset is
  // left out for the same reason. The push and pop keep the caller's matrix intact.
  if (!(record->m_flags & CGxLight::F_Positional)) {
    C3Vector d(0.0f, 0.0f, -1.0f);
    MatrixStackPush();
    MatrixStackStrip(MATRIXSTACK_STRIP_TRANSLATION);
    MatrixStackTransformPoint(d);
    MatrixStackPop();
    record->m_position = d;
    return;
  }
  // A positional light is placed where its pivot lands in stack space; the offset then takes it to
  // world space.
  C3Vector p = pivot;
  MatrixStackTransformPoint(p);
  record->m_position = p + ai.worldOffset;
}

}  // namespace

// ---- lights --------------------------------------------------------------------------------------
void AnimOutputLight(CAnimEvalInfo& ai, CAnimLight* light, CAnimLightStatus* s) {
  // The translation lets model-space points such as the pivot go through the object's frame. It
  // changes the stack top before the early returns and is not undone in this function.
  C3Vector pivot = AnimPivot(ai, light->objectId);
  MatrixStackTranslate(-pivot);
  TYFixedArray<HGXULIGHT>* lights = ai.data->lights;
  // A missing list is reported as a count of 0. Index 2 in a list of 2 is already out of range.
  if (!lights || light->splitIndex >= lights->Count()) {
    AnimReportOverflow(ai.unique, "light", light->splitIndex, lights ? lights->Count() : 0);
    return;
  }
  HGXULIGHT handle = (*lights)[light->splitIndex];
  if (!handle)
    return;
  CGxLight* record = GxuLightLock(handle);
  if (!YASSERTTEXT(record, "light"))
    return;
  float v = 1.0f;
  // Three cases: a track without keys enables the light, a value read from the track decides by
  // its sign, and a track with no key for this sequence leaves the enabled flag as it was.
  bool touchEnable = true;
  if (light->visibility.TotalKeys()) {
    touchEnable = AnimReadAlways(light->visibility, s->seq, s->flags, &s->tracks[LIGHT_VIS], ai.track, &v);
  }
  if (touchEnable) {
    if (v > 0.0f)
      record->m_flags |= CGxLight::F_Enabled;
    else
      record->m_flags &= ~(uint32_t)CGxLight::F_Enabled;
  }
  // A light just switched off skips its value tracks. One whose flag was left alone still gets
  // them, whatever that flag says.
  if (!touchEnable || v > 0.0f)
    LightValues(ai, light, s, record, pivot);
  // Every path after a successful lock must come through here, so add no early return between the
  // two.
  GxuLightUnlock(handle);
}

// ---- attachments ---------------------------------------------------------------------------------
void AnimOutputAttachment(CAnimEvalInfo& ai, CAnimModelObj* attachment, CAnimModelStatus* s) {
  // Visibility goes into the status before the room check, so it is kept even when the matrix has
  // nowhere to go. The matrix below is written whether or not the attachment is visible.
  float v = 1.0f;
  if (AnimReadRestart(attachment->visibility, s->seq, s->flags, &s->visibilityKey, ai.track, 1.0f, &v))
    s->visibility = v;
  CAnimRenderData& data = *ai.data;
  if (attachment->splitIndex >= data.numAttached || !data.attachMtx) {
    AnimReportOverflow(ai.unique, "attachment", attachment->splitIndex, data.numAttached);
    return;
  }
  MatrixStackGetTop(&data.attachMtx[attachment->splitIndex]);
}

// ---- particle emitters ---------------------------------------------------------------------------
void AnimOutputEmitter(CAnimEvalInfo& ai, CAnimEmitter2* em, CAnimEmitterStatus* s) {
  TYFixedArray<CParticleEmitter2*>* emitters = ai.data->emitters2;
  if (!emitters || em->splitIndex >= emitters->Count()) {
    AnimReportOverflow(ai.unique, "emitter", em->splitIndex, emitters ? emitters->Count() : 0);
    return;
  }
  CParticleEmitter2* e = (*emitters)[em->splitIndex];
  if (!e)
    return;
  CParticleEmitterTracks t;
  // Visibility is marked present in every call. When the track yields nothing, the emitter's
  // current state is passed back in, which leaves it unchanged.
  t.present = PARTICLE_TRACK_KVIS;
  if (!ReadVisibility(em->visibility, s->seq, s->flags, &s->tracks[EM_VIS], ai.track, &t.visibility))
    t.visibility = e->IsVisible() ? 1.0f : 0.0f;
  // Each row ties a track to its key status, its presence bit, its output field and the default
  // used when a restart finds no key in the sequence. Only the life span defaults to 1 instead of
  // 0. A new parameter needs its own row and its own key index.
  struct { const CKeyFrameTrack<float>* track; uint32_t key; uint32_t bit; float* out; float byDefault; } params[] = {
      {&em->variation, EM_VARIATION, PARTICLE_TRACK_KP2R, &t.variation, 0.0f},
      {&em->speed, EM_SPEED, PARTICLE_TRACK_KP2S, &t.speed, 0.0f},
      {&em->emissionRate, EM_RATE, PARTICLE_TRACK_KP2E, &t.emissionRate, 0.0f},
      {&em->gravity, EM_GRAVITY, PARTICLE_TRACK_KP2G, &t.gravity, 0.0f},
      {&em->latitude, EM_LATITUDE, PARTICLE_TRACK_KP2L, &t.latitude, 0.0f},
      {&em->longitude, EM_LONGITUDE, PARTICLE_TRACK_KPLN, &t.longitude, 0.0f},
      {&em->width, EM_WIDTH, PARTICLE_TRACK_KP2W, &t.width, 0.0f},
      {&em->length, EM_LENGTH, PARTICLE_TRACK_KP2N, &t.length, 0.0f},
      {&em->zSource, EM_ZSOURCE, PARTICLE_TRACK_KP2Z, &t.zSource, 0.0f},
      {&em->lifeSpan, EM_LIFESPAN, PARTICLE_TRACK_KLIF, &t.lifeSpan, 1.0f},
  };
  // A bit is set only when the field was filled in this call. A track that has no keys sets no
  // bit, not even after a restart, so its default is not applied.
  for (auto& p : params)
    if (AnimReadRestart(*p.track, s->seq, s->flags, &s->tracks[p.key], ai.track, p.byDefault, p.out))
      t.present |= p.bit;
  // The seam sets the parameters, bursts a squirting emitter whose rate rises from 0, turns the
  // frame a quarter about z and updates the emitter.
  AnimUpdateParticleEmitter(e, t, em->emitterParam != 0, s->step, MatrixStackTop(), ai.worldOffset);
}

// ---- ribbons -------------------------------------------------------------------------------------
void AnimOutputRibbon(CAnimEvalInfo& ai, CAnimRibbon* rb, CAnimRibbonStatus* s) {
  TYFixedArray<CRibbonEmitter*>* ribbons = ai.data->ribbons;
  if (!ribbons || rb->splitIndex >= ribbons->Count()) {
    AnimReportOverflow(ai.unique, "ribbon", rb->splitIndex, ribbons ? ribbons->Count() : 0);
    return;
  }
  CRibbonEmitter* r = (*ribbons)[rb->splitIndex];
  if (!r)
    return;
  CRibbonEmitterTracks t;
  // Same rule as for emitters: visibility is marked present in every call, with the ribbon's own
  // state standing in when the track yields nothing.
  t.present = RIBBON_TRACK_KVIS;
  if (!ReadVisibility(rb->visibility, s->seq, s->flags, &s->tracks[RB_VIS], ai.track, &t.visibility))
    t.visibility = r->IsVisible() ? 1.0f : 0.0f;
  const CAnimInfo& info = ai.track;
  if (AnimReadRestart(rb->heightAbove, s->seq, s->flags, &s->tracks[RB_ABOVE], info, 0.0f, &t.above))
    t.present |= RIBBON_TRACK_KRHA;
  if (AnimReadRestart(rb->heightBelow, s->seq, s->flags, &s->tracks[RB_BELOW], info, 0.0f, &t.below))
    t.present |= RIBBON_TRACK_KRHB;
  if (AnimReadRestart(rb->textureSlot, s->seq, s->flags, &s->tracks[RB_SLOT], info, 0u, &t.texSlot))
    t.present |= RIBBON_TRACK_KRTX;
  // Ribbon colour is handed on as floats in r, g, b order, without the clamping to bytes that
  // lights get.
  C3Color c;
  if (AnimReadRestart(rb->color, s->seq, s->flags, &s->tracks[RB_COLOR], info, C3Color(0, 0, 0), &c)) {
    t.present |= RIBBON_TRACK_KRCO;
    t.color[0] = c.r;
    t.color[1] = c.g;
    t.color[2] = c.b;
  }
  if (AnimReadRestart(rb->alpha, s->seq, s->flags, &s->tracks[RB_ALPHA], info, 0.0f, &t.alpha))
    t.present |= RIBBON_TRACK_KRAL;
  const C34Matrix& m = MatrixStackTop();
  // The 3x4 top is widened with a fourth column of 0, 0, 0, 1, which keeps the matrix affine: the
  // three axes stay directions and row d stays the translation.
  C44Matrix node(m.a0, m.a1, m.a2, 0.0f, m.b0, m.b1, m.b2, 0.0f, m.c0, m.c1, m.c2, 0.0f, m.d0, m.d1, m.d2, 1.0f);
  AnimUpdateRibbonEmitter(r, t, s->step, node, ai.worldOffset, nullptr);
}

// ---- events --------------------------------------------------------------------------------------
void AnimOutputEvent(CAnimEvalInfo& ai, CAnimEvent* event, CAnimEventStatus* s) {
  // Stores the event's position relative to the matrix that was on the stack when evaluation
  // began, so that AnimUpdateEvents can later apply whatever matrix is on top at that time.
  C3Vector pivot = AnimPivot(ai, event->objectId);
  MatrixStackTranslate(-pivot);
  C3Vector p = pivot;
  MatrixStackTransformPoint(p);
  const C3Vector& sc = ai.baseScale;
  // A zero, negative or NaN scale cannot be used for the inverse, so only the base translation is
  // taken off.
  if (!(sc.x > 0.0f && sc.y > 0.0f && sc.z > 0.0f)) {
    s->position = p - ai.baseTranslation;
    return;
  }
  // The axes were normalised, so each row is multiplied by its length again to rebuild the
  // starting matrix.
  const C3Vector* ax = ai.baseAxes;
  C34Matrix base(ax[0].x * sc.x, ax[0].y * sc.x, ax[0].z * sc.x, ax[1].x * sc.y, ax[1].y * sc.y, ax[1].z * sc.y,
                 ax[2].x * sc.z, ax[2].y * sc.z, ax[2].z * sc.z, ai.baseTranslation.x, ai.baseTranslation.y,
                 ai.baseTranslation.z);
  // For example, with unrotated axes, scale 2 and base translation (10, 0, 0), a point at (14, 0,
  // 0) is stored as (2, 0, 0). Transforming that by the same base gives 14 again.
  s->position = p * base.AffineInverse(sc);
}

namespace {

// Tells whether the event has keys to look at. A track that does not change by sequence shares one
// key list; otherwise the current sequence needs a range of its own that is not empty. With 3
// ranges, sequence 3 gives false.
bool EventReady(const CAnimEvent& event, const CAnimEventStatus& s) {
  const CEventTrack& track = event.eventTrack;
  if (!track.SequenceChanges())
    return track.TotalKeys() != 0;
  return s.seq < track.NumRanges() && track.Range(s.seq).count;
}

// The pointers are checked first because the flag checks read through them. The data must be built
// and must have something animated.
void CheckEvalPreconditions(HANIM unique) {
  YPARAMCHECK(unique, "container");
  YPARAMCHECK(unique->shared, "animptr");
  YASSERTTEXT(unique->shared->flags & ANIMDATA_BUILT, "animptr->flags & 0x01");
  YASSERTTEXT((unique->shared->flags & ANIMDATA_NOTHING_ANIMATED) == 0, "(animptr->flags & 0x04) == 0");
}

}  // namespace

int AnimUpdateEvents(HANIM unique, const TYFixedArray<C3Vector>*) {
  CheckEvalPreconditions(unique);
  CAnimShared* shared = unique->shared;
  CAnimInfo info{unique, shared};
  // Keeps the instance, and so the status arrays used in the loop, in existence while callbacks
  // may close their handles to it.
  CAnimGuard guard(unique);
  for (uint32_t i = 0; i < shared->numEvents && i < unique->eventStatus.Count(); ++i) {
    CAnimEvent& event = shared->events.Data()[i];
    CAnimEventStatus& s = unique->eventStatus.Data()[i];
    // Tested again for each event, since an earlier callback may have changed the instance's
    // callback or flags.
    if (!unique->eventCallback || (unique->flags & ANIM_FLAG_FROZEN) || !event.eventTrack.TotalKeys())
      continue;
    // The sequence number indexes both the instance's states and the shared sequences, so it must
    // be within both.
    if (!EventReady(event, s) || s.seq >= unique->seqState.Count() || s.seq >= shared->seq.Count())
      continue;
    // UpdateKeyStat overwrites the key status, and KeyCrossed needs the position before and after
    // the step to tell whether a key was passed.
    CKeyStat old = s.eventKey;
    event.eventTrack.UpdateKeyStat(s.seq, s.flags, &s.eventKey, info);
    const CSeqState& state = unique->seqState.Data()[s.seq];
    if (!event.eventTrack.KeyCrossed(state.delta, shared->seq.Data()[s.seq], (int32_t)state.time, s.seq,
                                     (s.flags & ANIM_STATUS_RESTART) != 0, old, s.eventKey.current))
      continue;
    // Works on a copy: the stored position must stay relative to the base, as the next update may
    // transform it again before it is recalculated.
    C3Vector position = s.position;
    MatrixStackTransformPoint(position);
    ActivityPush(ACTIVITY_ANIM_EVENT);
    unique->eventCallback(event.name, &position, unique->eventArg);
    ActivityPop(ACTIVITY_ANIM_EVENT);
    // Must come straight after the callback. When the guard is the last holder, the instance is
    // destroyed as this function returns, so the caller must not use it after a 0.
    if (!guard.Alive())
      return 0;
  }
  // Restart marks are dropped only after the loop, which still reads them in UpdateKeyStat and
  // KeyCrossed. The flag makes this happen once: until it is cleared elsewhere, later updates skip
  // the pass.
  if (!(unique->flags & ANIM_FLAG_EVENTS_CONSUMED)) {
    for (uint32_t i = 0; i < unique->eventStatus.Count(); ++i)
      unique->eventStatus.Data()[i].flags &= (uint8_t)~ANIM_STATUS_RESTART;
    unique->flags |= ANIM_FLAG_EVENTS_CONSUMED;
  }
  return 1;
}

// ---- cameras -------------------------------------------------------------------------------------
void AnimUpdateCameras(HANIM unique, const TYFixedArray<CCamera*>* cameras) {
  CheckEvalPreconditions(unique);
  if (!cameras)
    return;
  CAnimShared* shared = unique->shared;
  CAnimInfo info{unique, shared};
  uint32_t count = shared->cameras.Count();
  // Stops at the shortest of the three lists; cameras beyond it are passed over without a message.
  for (uint32_t i = 0; i < count && i < cameras->Count() && i < unique->cameraStatus.Count(); ++i) {
    const CAnimCamera& cam = shared->cameras.Data()[i];
    CAnimCameraStatus& s   = unique->cameraStatus.Data()[i];
    CCamera* handle        = (*cameras)[i];
    if (!handle)
      continue;
    float v = 1.0f;
    // The result is kept in the status, so a frame in which the track yields nothing goes by the
    // last known visibility.
    bool wrote = AnimReadRestart(cam.visibility, s.seq, s.flags, &s.tracks[CAM_VIS], info, 1.0f, &v);
    if (wrote)
      s.visibility = v;
    bool noKeysAfterRestart = (s.flags & ANIM_STATUS_RESTART) && cam.visibility.TotalKeys() &&
                              !(cam.visibility.UpdateKeyStat(s.seq, s.flags, &s.tracks[CAM_VIS], info));
    // Only an exact 0 hides the camera; 0.01 still counts as visible. A hidden camera's handle
    // keeps its last position, target and roll.
    if (!noKeysAfterRestart && s.visibility == 0.0f)
      continue;
    // The track holds an offset from the camera's fixed position. The two are added before the
    // transform, because the matrix on the stack expects the complete model-space point. The
    // target below works the same way.
    C3Vector p;
    AnimReadAlways(cam.positionTrack, s.seq, s.flags, &s.tracks[CAM_POSITION], info, &p);
    p += cam.position;
    MatrixStackTransformPoint(p);
    DataMgrSetVector(handle, CAMERA_POSITION, &p, 0);
    C3Vector t;
    AnimReadAlways(cam.targetTrack, s.seq, s.flags, &s.tracks[CAM_TARGET], info, &t);
    t += cam.target;
    MatrixStackTransformPoint(t);
    DataMgrSetVector(handle, CAMERA_TARGET, &t, 0);
    // Roll is written every time, so a sequence without roll keys sets it to 0 and does not keep
    // the previous sequence's angle.
    float roll = 0.0f;
    AnimReadAlways(cam.roll, s.seq, s.flags, &s.tracks[CAM_ROLL], info, &roll);
    DataMgrSetFloat(handle, CAMERA_ROLL, roll);
  }
}
