// ModelAnim: the animation of an instance seen through its model handle. Setters forward to the
// instance's animation (or are recorded while the model loads), several of them walk into the
// attached models; queries answer neutral defaults without an animation. Also the per-frame entry
// points (animate, events, cameras) and the placement of an instance in the world.
#include "Model/ModelPrivate.h"

#include "Anim/AnimPlay.h"
#include "Anim/AnimQuery.h"
#include "Base/Activity.h"
#include "Services/MatrixStack.h"
#include "gx/GxApi.h"

#include <cmath>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;

uint32_t g_modelWalkDepth = 0;

namespace {

constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
// Rotations with an angle below this are skipped where the placement and camera code tests it; the
// axis is not read then.
constexpr float    ANGLE_EPSILON        = 2.3841858e-07f;   // 2^-22
// Tolerance for treating a scale as exactly 1, and a blend factor as exactly 0 or 1.
constexpr float    SCALE_EPSILON        = 9.536743e-07f;    // 2^-20

// ModelGetData's answer, read in place.
CModelData* Loaded(HMODEL model) {
  YPARAMCHECK(model, "model");
  return ModelDataOf(ModelObject(model));
}

// Returns 0 so that a caller can report the error and give its own failure answer in one
// expression.
int NoAnimation() {
  YErrSetLastError(ERROR_PATH_NOT_FOUND);
  return 0;
}

// The loaded data; null after recording the call as `kind` (the caller then answers 1).
template <class... A>
CModelData* LoadedOrQueue(HMODEL model, uint32_t kind, A... args) {
  YPARAMCHECK(model, "modelptr");
  if (CModelData* data = Loaded(model))
    return data;
  // The arguments are stored in the order given here, and the replay function for `kind` reads
  // them back by index and type. The int32_t and void* casts at the call sites fix the types
  // deduced for this pack, so changing an argument in a setter means changing its Mod function
  // too.
  ModelQueueMod(model, kind, args...);
  return nullptr;
}

// A setter forwarded to the loaded instance: `call(data)` answers; while the model loads the call
// is recorded as `kind` with `args` and answers 1; an instance without an animation answers 0,
// with the last error set where `reportMissing` says so.
template <class Call, class... A>
int ForwardToAnim(HMODEL model, bool reportMissing, Call call, uint32_t kind, A... args) {
  // A return of 1 can therefore mean either that the call was carried out or that it was only
  // recorded. A recorded call that fails on replay is not reported to the original caller.
  CModelData* data = LoadedOrQueue(model, kind, args...);
  if (!data)
    return 1;
  if (!data->m_anim)
    return reportMissing ? NoAnimation() : 0;
  return call(data);
}

constexpr bool MISSING_REPORTED = true;
constexpr bool MISSING_SILENT   = false;

// The loaded instance's animation; null when not loaded or without one.
HANIM AnimOf(HMODEL model) {
  // Queries go through here and never record anything, so a model that is still loading answers
  // the same as one without an animation.
  CModelData* data = Loaded(model);
  return data ? data->m_anim : nullptr;
}

// Treats p as a row vector: a, b and c are the images of the x, y and z axes and d is the
// translation. With axes scaled by 2 and d = (10, 0, 0), the point (1, 2, 3) becomes (12, 4, 6).
// The result is returned by value, so callers may assign it back to the point they passed in.
C3Vector WorldPoint(const CModelData* data, const C3Vector& p) {
  const C34Matrix& m = data->m_world;
  return C3Vector(p.x * m.a0 + p.y * m.b0 + p.z * m.c0 + m.d0, p.x * m.a1 + p.y * m.b1 + p.z * m.c1 + m.d1,
                  p.x * m.a2 + p.y * m.b2 + p.z * m.c2 + m.d2);
}

// ---- replay of recorded calls ----------------------------------------------------------------------
void ModBoneLookAtDirection(HMODEL m, const CModelModArgs& a) { ModelSetBoneLookAtDirection(m, a.Int(0), *a.Vector(1)); }
// Each Mod function calls the public setter again rather than the animation directly. With the
// model loaded, the setter then takes its normal path, including the walk into attached models and
// the refresh of the bounds model.
void ModBoneLookAtPoint(HMODEL m, const CModelModArgs& a)     { ModelSetBoneLookAtPoint(m, a.Int(0), *a.Vector(1)); }
void ModAnimationTime(HMODEL m, const CModelModArgs& a)       { ModelSetAnimationTime(m, a.Int(0), a.Byte(1)); }
void ModBoneAnimationTime(HMODEL m, const CModelModArgs& a) {
  ModelSetBoneAnimationTime(m, a.Int(0), a.Int(1), a.Byte(2));
}
void ModBoneStatusFlag(HMODEL m, const CModelModArgs& a)   { ModelSetBoneStatusFlag(m, a.Int(0), a.Byte(1)); }
void ModTimeSync(HMODEL m, const CModelModArgs& a)         { ModelSetAnimationTimeSync(m, a.Int(0)); }
void ModCopyBone(HMODEL m, const CModelModArgs& a)         { ModelCopyBoneAnimation(m, a.Int(0), a.Int(1), a.Int(2)); }
void ModClearLookAtDirection(HMODEL m, const CModelModArgs& a) { ModelClearBoneLookAtDirection(m, a.Int(0)); }
void ModClearLookAtPoint(HMODEL m, const CModelModArgs& a)     { ModelClearBoneLookAtPoint(m, a.Int(0)); }
void ModEventCallback(HMODEL m, const CModelModArgs& a) {
  // Callbacks are recorded as plain pointers and cast back to their function type here; the index
  // order (callback, arg, recurse) mirrors the recording in ModelSetAnimEventCallback.
  ModelSetAnimEventCallback(m, reinterpret_cast<ANIMEVENTCALLBACK>(a.Pointer(0)), a.Pointer(1), a.Byte(2));
}
void ModBoneSpeed(HMODEL m, const CModelModArgs& a)       { ModelSetBoneSpeed(m, a.Int(0), a.Float(1), a.Byte(2)); }
void ModRandomAnimation(HMODEL m, const CModelModArgs& a) { ModelSetRandomAnimation(m, a.Int(0), a.Int(1)); }
void ModRandomBoneAnimation(HMODEL m, const CModelModArgs& a) {
  ModelSetRandomBoneAnimation(m, a.Int(0), a.Int(1), a.Int(2));
}
void ModDoneCallback(HMODEL m, const CModelModArgs& a) {
  ModelSetAnimDoneCallback(m, reinterpret_cast<ANIMDONECALLBACK>(a.Pointer(0)), a.Pointer(1));
}
void ModSequenceCallback(HMODEL m, const CModelModArgs& a) {
  ModelSetSequenceCallback(m, a.Int(0), reinterpret_cast<ANIMSEQCALLBACK>(a.Pointer(1)), a.Pointer(2));
}
void ModAnimation(HMODEL m, const CModelModArgs& a)     { ModelSetAnimation(m, a.Int(0), a.Int(1)); }
void ModBoneAnimation(HMODEL m, const CModelModArgs& a) { ModelSetBoneAnimation(m, a.Int(0), a.Int(1), a.Int(2)); }
void ModVariation(HMODEL m, const CModelModArgs& a) { ModelSetAnimationVariation(m, a.Int(0), a.Int(1), a.Int(2)); }
void ModBoneVariation(HMODEL m, const CModelModArgs& a) {
  // Order is animation, variation, bone, flags. The bone comes third here but second in
  // ModBoneAnimation, following the two setters' own parameter lists.
  ModelSetBoneAnimationVariation(m, a.Int(0), a.Int(1), a.Int(2), a.Int(3));
}
void ModSpeed(HMODEL m, const CModelModArgs& a) { ModelSetSpeed(m, a.Float(0), a.Byte(1)); }

// ---- frame helpers -----------------------------------------------------------------------------------
void EvaluateEvents(HMODEL model) {
  CModelData*  data   = Loaded(model);
  HMODELSHARED shared = ModelObject(model)->m_shared;
  if (!data)
    return;
  if (data->m_anim)
    AnimUpdateEvents(data->m_anim, &shared->m_pivots);
  ModelForEachLinked(data, true, [](HMODEL child) {
    // The push and pop stand outside the loaded test, so the stack stays balanced for a child that
    // is still loading, and the parent's matrix is back on top before the next sibling.
    MatrixStackPush();
    if (CModelData* c = Loaded(child)) {
      // A child is placed by its own stored world matrix, not by combining it with the parent's.
      // Those matrices must be current before events are updated, whatever matrix the caller
      // supplied for the root.
      MatrixStackLoad(c->m_world);
      EvaluateEvents(child);
    }
    MatrixStackPop();
  });
}

// Finishes what the public entry points begin: it pops the matrix and then the activity, the
// reverse of the order in which they were pushed. Call it only after exactly one push of each.
void UpdateEventsOnStack(HMODEL model) {
  EvaluateEvents(model);
  MatrixStackPop();
  ActivityPop(0);
}

void UpdateCamerasOnStack(CModelData* data) {
  // The cast relies on the callers having tested IsComplex(), and the next line on their having
  // tested m_anim. Unlike events, cameras are updated for this one model only, with no walk into
  // attached models.
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  AnimUpdateCameras(data->m_anim, &complex->m_cameras);
  MatrixStackPop();
  ActivityPop(0);
}

// Rows of one orientation mode; other modes leave the rows as they are.
void OrientationRows(uint32_t mode, const C3Vector& normal, float angle, C3Vector rows[3]) {
  // f is the heading in the xy plane and b is the same heading turned by 90 degrees. At angle 0
  // they are (1, 0, 0) and (0, 1, 0).
  const C3Vector f(cosf(angle), sinf(angle), 0.0f);
  const C3Vector b(-sinf(angle), cosf(angle), 0.0f);
  switch (mode) {
    case 0:
      rows[0] = f, rows[1] = b, rows[2] = C3Vector(0.0f, 0.0f, 1.0f);
      break;
    // Keeps b level and tilts only along the heading. At angle 0 a normal of (0.6, 0, 0.8) gives a
    // = (0.8, 0, -0.6) and a third row equal to the normal, while a sideways normal of (0, 0.6,
    // 0.8) gives a = (1, 0, 0) once normalized, so the sideways lean has no effect.
    case 1: {
      C3Vector a = C3Vector::Cross(b, normal);
      if (a.SquaredMag() <= 0.0f)   // a normal along b: keep the upright rows
        return OrientationRows(0, normal, angle, rows);
      a.Normalize();
      rows[0] = a, rows[1] = b, rows[2] = C3Vector::Cross(a, b);
      break;
    }
    // Uses the normal itself as the third row, so a sideways lean counts as well. At angle 0 a
    // normal of (0, 0.6, 0.8) gives a second row of (0, 0.8, -0.6).
    case 2: {
      C3Vector bb = C3Vector::Cross(normal, f);
      if (bb.SquaredMag() <= 0.0f)   // a normal along f: keep the upright rows
        return OrientationRows(0, normal, angle, rows);
      bb.Normalize();
      rows[0] = C3Vector::Cross(b, normal), rows[1] = bb, rows[2] = normal;
      break;
    }
    default:
      break;
  }
}

// Scales the three axis rows but not the position, which goes into the translation as given.
void SetRows(C34Matrix* out, const C3Vector rows[3], const C3Vector& position, float scale) {
  *out = C34Matrix(rows[0].x * scale, rows[0].y * scale, rows[0].z * scale, rows[1].x * scale, rows[1].y * scale,
                   rows[1].z * scale, rows[2].x * scale, rows[2].y * scale, rows[2].z * scale, position.x, position.y,
                   position.z);
}

void BuildWithMode(uint32_t mode, const C3Vector& position, const C3Vector& normal, float angle, float scale,
                   C34Matrix* out) {
  // The rows start from what `out` already holds, because a mode other than 0, 1 or 2 keeps them.
  // `out` must therefore be initialized before the call, and in such a mode its axes are
  // multiplied by `scale` again: an axis of length 2 with scale 2 ends up with length 4.
  C3Vector rows[3] = {C3Vector(out->a0, out->a1, out->a2), C3Vector(out->b0, out->b1, out->b2),
                      C3Vector(out->c0, out->c1, out->c2)};
  OrientationRows(mode, normal, angle, rows);
  SetRows(out, rows, position, scale);
}

}  // namespace

// ---- module ------------------------------------------------------------------------------------------
void ModelAnimInitialize() {
  ModelMatricesReset();
  // Each number must match the `kind` that the corresponding setter passes when it records a call.
  // For example, ModelSetBoneLookAtDirection records kind 1 and is replayed by the function
  // registered here under 1.
  ModelRegisterMod(1, ModBoneLookAtDirection);
  ModelRegisterMod(2, ModBoneLookAtPoint);
  ModelRegisterMod(8, ModAnimationTime);
  ModelRegisterMod(9, ModBoneAnimationTime);
  ModelRegisterMod(13, ModBoneStatusFlag);
  ModelRegisterMod(14, ModTimeSync);
  ModelRegisterMod(15, ModCopyBone);
  ModelRegisterMod(18, ModClearLookAtDirection);
  ModelRegisterMod(19, ModClearLookAtPoint);
  ModelRegisterMod(22, ModEventCallback);
  ModelRegisterMod(24, ModBoneSpeed);
  ModelRegisterMod(25, ModRandomAnimation);
  ModelRegisterMod(26, ModRandomBoneAnimation);
  ModelRegisterMod(27, ModDoneCallback);
  ModelRegisterMod(28, ModSequenceCallback);
  ModelRegisterMod(29, ModAnimation);
  ModelRegisterMod(30, ModBoneAnimation);
  ModelRegisterMod(31, ModVariation);
  ModelRegisterMod(32, ModBoneVariation);
  ModelRegisterMod(33, ModSpeed);
}

void ModelAnimDestroy() {}

// ---- attachment slots ---------------------------------------------------------------------------------
bool ModelSlotVisible(CModelData* data, uint32_t slot) {
  // A slot the animation has no object for shows, as every slot does without an animation.
  if (!data->m_anim || slot >= data->m_anim->modelStatus.Count())
    return true;
  CModelComplex* complex = static_cast<CModelComplex*>(data);
  // The status array can be shorter than the animation's object list; slots beyond its end are
  // asked for every time instead of being cached.
  if (slot >= complex->m_attachStatus.Count())
    return AnimIsModelObjVisible(data->m_anim, slot) != 0;
  // Bit 0 says that the answer is cached and bit 1 holds the answer, so 3 means visible, 1 hidden
  // and 0 not yet asked. The animation is queried only while bit 0 is clear, so a change in
  // visibility shows up here only after that bit has been cleared.
  uint8_t& status = complex->m_attachStatus[slot];
  if (!(status & 1))
    status = AnimIsModelObjVisible(data->m_anim, slot) ? 3 : 1;
  return (status & 2) != 0;
}

// ---- sequences ------------------------------------------------------------------------------------------
// A shown debug bounds model follows the new sequence's bounds: the sphere again, or the box.
static void RefreshBoundsModel(HMODEL model, CModelData* data) {
  if (!data->m_boundsModel)
    return;
  if (data->m_flags & MODEL_FLAG_SPHERE)
    ModelShowBoundingSphere(model);
  else
    ModelShowBoundingBox(model);
}

// A whole-model sequence set by `set(anim)`; the debug bounds model follows it (a refused
// sequence too, where `refreshRefused` says so: the random and variation setters may have moved).
template <class Set, class... A>
int SetSequence(HMODEL model, bool refreshRefused, Set set, uint32_t kind, A... args) {
  return ForwardToAnim(
      model, MISSING_REPORTED,
      [&](CModelData* data) {
        // The sequence is set before the refresh because the bounds model is rebuilt from the
        // model's state at that moment. While the model is loading this lambda does not run at
        // all; the refresh then happens when the recorded setter is replayed.
        int result = set(data->m_anim);
        if (result || refreshRefused)
          RefreshBoundsModel(model, data);
        return result;
      },
      kind, args...);
}

int ModelSetAnimation(HMODEL model, uint32_t animation, uint32_t flags) {
  // Passes false, so a refused sequence leaves the debug bounds model untouched.
  return SetSequence(
      model, false, [&](HANIM anim) { return AnimSetSequence(anim, animation, flags); }, 29, (int32_t)animation,
      (int32_t)flags);
}

int ModelSetRandomAnimation(HMODEL model, uint32_t animation, uint32_t flags) {
  return SetSequence(
      model, true, [&](HANIM anim) { return AnimSetRandomSequence(anim, animation, flags); }, 25,
      (int32_t)animation, (int32_t)flags);
}

int ModelSetAnimationVariation(HMODEL model, uint32_t animation, uint32_t variation, uint32_t flags) {
  return SetSequence(
      model, true, [&](HANIM anim) { return AnimSetSequenceVariation(anim, animation, variation, flags); }, 31,
      (int32_t)animation, (int32_t)variation, (int32_t)flags);
}

int ModelSetBoneAnimation(HMODEL model, uint32_t animation, uint32_t bone, uint32_t flags) {
  // Bone sequences go straight to ForwardToAnim, not SetSequence, so they never refresh the debug
  // bounds model.
  return ForwardToAnim(
      model, MISSING_REPORTED,
      [&](CModelData* data) { return AnimSetBoneSequence(data->m_anim, animation, bone, flags); }, 30,
      (int32_t)animation, (int32_t)bone, (int32_t)flags);
}

int ModelSetRandomBoneAnimation(HMODEL model, uint32_t animation, uint32_t bone, uint32_t flags) {
  return ForwardToAnim(
      model, MISSING_REPORTED,
      [&](CModelData* data) { return AnimSetRandomBoneSequence(data->m_anim, animation, bone, flags); }, 26,
      (int32_t)animation, (int32_t)bone, (int32_t)flags);
}

int ModelSetBoneAnimationVariation(HMODEL model, uint32_t animation, uint32_t variation, uint32_t bone,
                                   uint32_t flags) {
  return ForwardToAnim(
      model, MISSING_REPORTED,
      [&](CModelData* data) {
        return AnimSetBoneSequenceVariation(data->m_anim, animation, variation, bone, flags);
      },
      32, (int32_t)animation, (int32_t)variation, (int32_t)bone, (int32_t)flags);
}

int ModelCopyBoneAnimation(HMODEL model, uint32_t bone, uint32_t sameAsBone, uint32_t flags) {
  return ForwardToAnim(
      model, MISSING_REPORTED,
      [&](CModelData* data) { return AnimCopyBoneSequence(data->m_anim, bone, sameAsBone, flags); }, 15,
      (int32_t)bone, (int32_t)sameAsBone, (int32_t)flags);
}

// ---- times and speeds ---------------------------------------------------------------------------------
int ModelSetAnimationTime(HMODEL model, int32_t ms, int recurse) {
  // `recurse` is reduced to 0 or 1 before recording because the replay reads it back with Byte(),
  // and a true value such as 256 has an empty low byte.
  CModelData* data = LoadedOrQueue(model, 8, ms, recurse ? 1 : 0);
  if (!data)
    return 1;
  // No animation ends the call before the walk, so models attached to an instance without one keep
  // their times even with `recurse` set. ModelSetSpeed differs here and goes on to them.
  if (!data->m_anim)
    return 0;
  int result = AnimSetTime(data->m_anim, ms);
  if (!result || !recurse)
    return result;
  // The children's results are dropped: once this model has accepted the time, the answer is 1. A
  // child that is still loading records the call for itself, with `recurse` set, and so passes it
  // on to its own attachments when it is replayed.
  ModelForEachLinked(data, true, [ms](HMODEL child) { ModelSetAnimationTime(child, ms, 1); });
  return 1;
}

int ModelSetBoneAnimationTime(HMODEL model, uint32_t bone, int32_t ms, int recurse) {
  CModelData* data = LoadedOrQueue(model, 9, (int32_t)bone, ms, recurse ? 1 : 0);
  if (!data)
    return 1;
  if (!data->m_anim)
    return 0;
  int result = AnimSetBoneTime(data->m_anim, bone, ms);
  if (!result || !recurse)
    return result;
  // Attached models receive the time on bone 0, whatever `bone` was for this model.
  // ModelSetBoneSpeed, by contrast, hands the same bone index down.
  ModelForEachLinked(data, true, [ms](HMODEL child) { ModelSetBoneAnimationTime(child, 0, ms, 1); });
  return 1;
}

void ModelSetSpeed(HMODEL model, float speed, int recurse) {
  CModelData* data = LoadedOrQueue(model, 33, speed, recurse ? 1 : 0);
  if (!data)
    return;
  if (data->m_anim)
    AnimSetSpeed(data->m_anim, speed);
  // Runs whether or not this model has an animation, so a static model still passes the speed on
  // to animated attachments.
  if (recurse)
    ModelForEachLinked(data, true, [speed](HMODEL child) { ModelSetSpeed(child, speed, 1); });
}

int ModelSetBoneSpeed(HMODEL model, uint32_t bone, float speed, int recurse) {
  CModelData* data = LoadedOrQueue(model, 24, (int32_t)bone, speed, recurse ? 1 : 0);
  if (!data)
    return 1;
  // A missing animation is not a failure here, but a refused bone is, and it stops the call before
  // any attached model is touched.
  if (data->m_anim && !AnimSetBoneSpeed(data->m_anim, bone, speed))
    return 0;
  if (!recurse)
    return 1;
  int ok = 1;
  ModelForEachLinked(data, true, [&](HMODEL child) {
    // The walk itself cannot be cut short, so after the first failure the remaining children are
    // visited but skipped. Nothing is rolled back: with three children and a refusal by the
    // second, the first keeps the new speed, the third keeps its old one, and the answer is 0.
    if (ok)
      ok = ModelSetBoneSpeed(child, bone, speed, 1);
  });
  return ok;
}

// ---- callbacks ------------------------------------------------------------------------------------------
void ModelSetAnimDoneCallback(HMODEL model, ANIMDONECALLBACK callback, void* arg) {
  // While the model loads, only the addresses are recorded, so whatever `arg` points to must still
  // exist when the call is replayed and later when the callback runs.
  CModelData* data = LoadedOrQueue(model, 27, reinterpret_cast<void*>(callback), arg);
  if (data && data->m_anim)
    AnimSetDoneCallback(data->m_anim, callback, arg);
}

void ModelSetSequenceCallback(HMODEL model, uint32_t animation, ANIMSEQCALLBACK callback, void* arg) {
  CModelData* data = LoadedOrQueue(model, 28, (int32_t)animation, reinterpret_cast<void*>(callback), arg);
  if (data && data->m_anim)
    AnimSetSequenceCallback(data->m_anim, animation, callback, arg);
}

void ModelSetAnimEventCallback(HMODEL model, ANIMEVENTCALLBACK callback, void* arg, int recurse) {
  CModelData* data = LoadedOrQueue(model, 22, reinterpret_cast<void*>(callback), arg, recurse ? 1 : 0);
  if (!data)
    return;
  if (data->m_anim)
    AnimSetEventCallback(data->m_anim, callback, arg);
  // Differs from the other recursive setters in two ways: the walk is asked for with false instead
  // of true, and each child is called with recurse 0, so the function does not descend any further
  // by itself.
  if (recurse)
    ModelForEachLinked(data, false, [&](HMODEL child) { ModelSetAnimEventCallback(child, callback, arg, 0); });
}

// ---- look-at targets, time sync, status flags --------------------------------------------------------------
int ModelSetBoneLookAtPoint(HMODEL model, uint32_t bone, const C3Vector& point) {
  // The look-at, time sync and status flag setters answer 0 without an animation but leave the
  // last error alone, unlike the sequence setters.
  return ForwardToAnim(
      model, MISSING_SILENT, [&](CModelData* data) { return AnimSetBoneLookAtPoint(data->m_anim, bone, point); },
      2, (int32_t)bone, point);
}

int ModelClearBoneLookAtPoint(HMODEL model, uint32_t bone) {
  return ForwardToAnim(
      model, MISSING_SILENT, [&](CModelData* data) { return AnimClearBoneLookAtPoint(data->m_anim, bone); }, 19,
      (int32_t)bone);
}

int ModelSetBoneLookAtDirection(HMODEL model, uint32_t bone, const C3Vector& direction) {
  return ForwardToAnim(
      model, MISSING_SILENT,
      [&](CModelData* data) { return AnimSetBoneLookAtDirection(data->m_anim, bone, direction); }, 1,
      (int32_t)bone, direction);
}

int ModelClearBoneLookAtDirection(HMODEL model, uint32_t bone) {
  return ForwardToAnim(
      model, MISSING_SILENT, [&](CModelData* data) { return AnimClearBoneLookAtDirection(data->m_anim, bone); },
      18, (int32_t)bone);
}

int ModelSetAnimationTimeSync(HMODEL model, uint32_t animation) {
  return ForwardToAnim(
      model, MISSING_SILENT, [&](CModelData* data) { return AnimSetSequenceTimeSync(data->m_anim, animation); },
      14, (int32_t)animation);
}

int ModelSetBoneStatusFlag(HMODEL model, uint32_t bone, int set) {
  // `set` is recorded as 0 or 1 because the replay reads it with Byte(); the direct call passes it
  // on unchanged.
  return ForwardToAnim(
      model, MISSING_SILENT, [&](CModelData* data) { return AnimSetBoneStatusFlag(data->m_anim, bone, set); }, 13,
      (int32_t)bone, set ? 1 : 0);
}

// ---- queries ---------------------------------------------------------------------------------------------
int ModelHasAnimation(HMODEL model, uint32_t animation) {
  HANIM anim = AnimOf(model);
  return anim ? AnimHasSequence(anim, animation) : 0;
}

uint32_t ModelGetNumAnimations(HMODEL model) {
  HANIM anim = AnimOf(model);
  return anim ? AnimGetNumSequences(anim) : 0;
}

uint32_t ModelGetNumAnimationVariations(HMODEL model, uint32_t animation) {
  HANIM anim = AnimOf(model);
  return anim ? AnimGetNumVariations(anim, animation) : 0;
}

int ModelGetAnimationDuration(HMODEL model, uint32_t animation, uint32_t* duration) {
  YPARAMCHECK(duration, "duration");
  *duration  = 0;
  HANIM anim = AnimOf(model);
  if (!anim)
    return 0;
  // Starts at 0 and is stored even when the query fails, so a failure that leaves `ms` alone
  // reports a duration of 0.
  int32_t ms = 0;
  int     ok = AnimGetSequenceDuration(anim, animation, &ms);
  *duration  = (uint32_t)ms;
  return ok;
}

int ModelGetAnimationMoveSpeed(HMODEL model, uint32_t animation, float* moveSpeed) {
  YPARAMCHECK(moveSpeed, "moveSpeed");
  *moveSpeed = 0.0f;
  HANIM anim = AnimOf(model);
  return anim ? AnimGetSequenceMoveSpeed(anim, animation, moveSpeed) : 0;
}

int ModelGetAnimationName(HMODEL model, uint32_t animation, char* buffer, uint32_t length) {
  YPARAMCHECK(buffer, "buffer");
  // A zero length has to be caught before the next statement, which needs room for the terminator.
  YPARAMCHECK(length, "buffLength");
  // Makes the buffer an empty string up front, so a model without an animation leaves a readable
  // result along with the answer 0.
  buffer[0]  = 0;
  HANIM anim = AnimOf(model);
  return anim ? AnimGetSequenceName(anim, animation, buffer, length) : 0;
}

float ModelGetAnimationProgress(HMODEL model) {
  HANIM anim = AnimOf(model);
  return anim ? AnimGetSequenceProgress(anim) : 0.0f;
}

float ModelGetSpeed(HMODEL model) {
  HANIM anim = AnimOf(model);
  // The neutral speed is 1, not 0, so code that multiplies by the result is unaffected by a model
  // without an animation.
  return anim ? AnimGetSpeed(anim) : 1.0f;
}

float ModelGetBoneSpeed(HMODEL model, uint32_t bone) {
  HANIM anim = AnimOf(model);
  return anim ? AnimGetBoneSpeed(anim, bone) : 1.0f;
}

uint32_t ModelGetNumKeyFrames(HMODEL model) {
  HANIM anim = AnimOf(model);
  return anim ? AnimGetNumKeyFrames(anim) : 0;
}

int ModelHasBoneLookAtPoint(HMODEL model, uint32_t bone) {
  HANIM anim = AnimOf(model);
  // Compared with 0 so that callers get 0 or 1 rather than the raw state bits.
  return anim ? AnimGetBoneLookAtState(anim, bone, 2) != 0 : 0;
}

int ModelHasBoneLookAtDirection(HMODEL model, uint32_t bone) {
  HANIM anim = AnimOf(model);
  return anim ? AnimGetBoneLookAtState(anim, bone, 64) != 0 : 0;
}

int ModelEventHasKeys(HMODEL model, uint32_t event) {
  HANIM anim = AnimOf(model);
  return anim ? AnimEventHasKeys(anim, event) : 0;
}

int ModelGetBonePivot(HMODEL model, uint32_t bone, C3Vector* pivot) {
  HANIM anim = AnimOf(model);
  // The pivots come from the shared model data, not from the instance. Without an animation
  // `pivot` is not written, so callers must test the result before using it.
  return anim ? AnimGetBonePivot(anim, bone, ModelObject(model)->m_shared->m_pivots, pivot) : 0;
}

int ModelGetBonePivotWorld(HMODEL model, uint32_t bone, C3Vector* pivot) {
  // Success here implies that the model is loaded and animated, which is why Loaded() can be
  // dereferenced below without another test.
  if (!ModelGetBonePivot(model, bone, pivot))
    return 0;
  *pivot = WorldPoint(Loaded(model), *pivot);
  return 1;
}

int ModelGetEventPosition(HMODEL model, uint32_t event, int modelSpace, C3Vector* position) {
  HANIM anim = AnimOf(model);
  if (!anim || !AnimGetEventPosition(anim, event, position))
    return 0;
  // With `modelSpace` nonzero the position is returned just as the animation gave it; otherwise it
  // is transformed by the instance's stored world matrix.
  if (!modelSpace)
    *position = WorldPoint(Loaded(model), *position);
  return 1;
}

// ---- per frame ------------------------------------------------------------------------------------------
int ModelAnimate(HMODEL model) {
  CModelData* data = Loaded(model);
  if (!data)
    return 0;
  if (data->m_anim && !AnimUpdate(data->m_anim, (int32_t)GxPerfCounterGet(1)))
    return 0;
  // The children's answers are ignored, so 1 says only that this model itself was updated.
  ModelForEachLinked(data, true, [](HMODEL child) { ModelAnimate(child); });
  return 1;
}

// Same walk as ModelAnimate, but with a step chosen by the caller. Every model reached gets the
// same `ms`.
int ModelAdvanceAnimation(HMODEL model, int32_t ms) {
  CModelData* data = Loaded(model);
  if (!data)
    return 0;
  if (data->m_anim && !AnimAdvance(data->m_anim, ms))
    return 0;
  ModelForEachLinked(data, true, [ms](HMODEL child) { ModelAdvanceAnimation(child, ms); });
  return 1;
}

int ModelSuppressAnimEvents(HMODEL model, int suppress, int recurse) {
  CModelData* data = Loaded(model);
  if (!data)
    return 0;
  if (data->m_anim)
    AnimSuppressEvents(data->m_anim, suppress);
  // Children are called with recurse 0, so the function does not descend from them itself;
  // ModelClearBoneTracks works the same way.
  if (recurse)
    ModelForEachLinked(data, true, [suppress](HMODEL child) { ModelSuppressAnimEvents(child, suppress, 0); });
  return 1;
}

int ModelClearBoneTracks(HMODEL model, int recurse) {
  CModelData* data = Loaded(model);
  if (!data)
    return 0;
  if (data->m_anim)
    AnimClearBoneTracks(data->m_anim);
  if (recurse)
    ModelForEachLinked(data, true, [](HMODEL child) { ModelClearBoneTracks(child, 0); });
  return 1;
}

void ModelUpdateEvents(HMODEL model, const C34Matrix& world) {
  // Tested before anything is pushed, so an early return leaves the activity and matrix stacks as
  // they were.
  if (!Loaded(model))
    return;
  ActivityPush(0);
  MatrixStackPush();
  MatrixStackLoad(world);
  UpdateEventsOnStack(model);
}

void ModelUpdateEventsAt(HMODEL model, const C3Vector& position, float angle, const C3Vector& axis, float scale) {
  if (!Loaded(model))
    return;
  ActivityPush(0);
  MatrixStackPush();
  // Starts from identity so that the placement does not depend on the matrix that was on top.
  // Translate, rotate and scale do not commute, so their order has to stay as it is.
  MatrixStackIdentity();
  MatrixStackTranslate(position);
  MatrixStackRotate(angle, axis);
  MatrixStackScaleUniform(scale);
  UpdateEventsOnStack(model);
}

void ModelUpdateCameras(HMODEL model, const C34Matrix& world) {
  CModelData* data = Loaded(model);
  // IsComplex() must hold for the cast in UpdateCamerasOnStack, and m_anim is passed on there
  // without another test.
  if (!data || !data->IsComplex() || !data->m_anim)
    return;
  ActivityPush(0);
  MatrixStackPush();
  MatrixStackLoad(world);
  UpdateCamerasOnStack(data);
}

void ModelUpdateCamerasAt(HMODEL model, const C3Vector& position, float angle, const C3Vector& axis, float scale) {
  CModelData* data = Loaded(model);
  if (!data || !data->IsComplex() || !data->m_anim)
    return;
  ActivityPush(0);
  MatrixStackPush();
  MatrixStackIdentity();
  MatrixStackTranslate(position);
  if (std::fabs(angle) >= ANGLE_EPSILON)
    MatrixStackRotate(angle, axis);
  MatrixStackScaleUniform(scale);
  UpdateCamerasOnStack(data);
}

int ModelAnimLogEnable(int) { return 0; }

// ---- placement ------------------------------------------------------------------------------------------
void ModelSetWorldPosition(HMODEL model, const C3Vector& position, float angle, const C3Vector& axis, float scale,
                           const C3Vector& reference, const C3Vector& viewDirection) {
  C34Matrix m;
  // The translation is relative to `reference`: position (105, 20, 0) with reference (100, 20, 0)
  // gives (5, 0, 0). The same reference is handed to ModelSetWorldTransform along with the matrix.
  m.Translate(position - reference);
  if (std::fabs(angle) >= ANGLE_EPSILON)
    m.Rotate(angle, axis, false);
  m.Scale(scale);
  ModelSetWorldTransform(model, m, scale, reference, viewDirection);
}

void ModelSetWorldPositionScaled(HMODEL model, const C3Vector& position, float angle, const C3Vector& axis,
                                 const C3Vector& scale, const C3Vector& reference, const C3Vector& viewDirection) {
  C34Matrix m;
  m.Translate(position - reference);
  if (std::fabs(angle) >= ANGLE_EPSILON)
    m.Rotate(angle, axis, false);
  m.Scale(scale);
  // ModelSetWorldTransform takes a single scale number, which cannot describe three separate
  // factors. It gets 1 when all three are within 2^-20 of 1, and a fixed 1.5 otherwise, even for a
  // uniform (2, 2, 2); the real factors are already in the matrix.
  bool unit = std::fabs(scale.x - 1.0f) < SCALE_EPSILON && std::fabs(scale.y - 1.0f) < SCALE_EPSILON &&
              std::fabs(scale.z - 1.0f) < SCALE_EPSILON;
  ModelSetWorldTransform(model, m, unit ? 1.0f : 1.5f, reference, viewDirection);
}

int ModelBuildTransform(HMODEL model, const C3Vector& position, const C3Vector& normal, float angle, float scale,
                        C34Matrix* out) {
  HMODELSHARED shared = nullptr;
  if (!ModelGetShared(model, &shared))
    return 0;
  // `out` is read as well as written, since an orientation mode other than 0, 1 or 2 reuses the
  // axes it already holds.
  BuildWithMode(shared->m_orientation, position, normal, angle, scale, out);
  return 1;
}

int ModelBuildTransformBlended(HMODEL model, const C3Vector& position, const C3Vector& normal, float angle,
                               float scale, uint32_t otherMode, float factor, C34Matrix* out) {
  HMODELSHARED shared = nullptr;
  if (!ModelGetShared(model, &shared))
    return 0;
  uint32_t own = shared->m_orientation;
  // `factor` is the weight of `otherMode`: 1 gives that mode alone, 0 the model's own, and 0.25 a
  // quarter of the other plus three quarters of its own. Equal modes and both end points are built
  // directly, without a blend.
  if (otherMode == own || std::fabs(factor - 1.0f) < SCALE_EPSILON) {
    BuildWithMode(otherMode, position, normal, angle, scale, out);
    return 1;
  }
  if (std::fabs(factor) < SCALE_EPSILON) {
    BuildWithMode(own, position, normal, angle, scale, out);
    return 1;
  }
  C34Matrix other, mine;
  // Both matrices are built at scale 1 so that the scale can be applied once, to the blended axes.
  BuildWithMode(otherMode, position, normal, angle, 1.0f, &other);
  BuildWithMode(own, position, normal, angle, 1.0f, &mine);
  C34Matrix blend = other * factor + mine * (1.0f - factor);
  // The position is written back exactly instead of being taken from the weighted sum, and it
  // stays out of the scaling that follows.
  blend.d0 = position.x, blend.d1 = position.y, blend.d2 = position.z;
  blend.a0 *= scale, blend.a1 *= scale, blend.a2 *= scale;
  blend.b0 *= scale, blend.b1 *= scale, blend.b2 *= scale;
  blend.c0 *= scale, blend.c1 *= scale, blend.c2 *= scale;
  *out = blend;
  return 1;
}
