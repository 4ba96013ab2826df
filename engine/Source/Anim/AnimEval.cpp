/*
 * Evaluates one animated instance and writes the results into the caller's render data: bone and
 * texture matrices, geoset colours, layer alphas and texture ids. AnimCalcMatrices takes the top
 * of the matrix stack as the model's base, runs the material passes, then walks the object tree
 * depth first. Going down, an object pushes a matrix and applies translation, ground height,
 * orientation and scaling; coming back up, after its children, it writes its output and pops. The
 * geoset pass must precede the walk because it decides which bones are hidden, and restart flags
 * are cleared last, after the tracks have read them. The ground callback and the walk stack are
 * static state shared by all instances.
 */
#include "Anim/AnimEval.h"

#include "Anim/AnimInt.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/CMath.h"
#include "Services/MatrixStack.h"
#include "Services/SysMessage.h"

#include <cmath>

using NQuillan::C33Matrix;
using NQuillan::C34Matrix;
using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;
using NQuillan::CMath;

namespace {

// Compared with squared lengths, so it rejects vectors shorter than 2^-11, about 0.0005.
constexpr float kTinySquared = 1.0f / 4194304.0f;   // 2^-22

// Status flags of an object.
constexpr uint8_t STATUS_LOOKAT_POINT   = 0x02;
// Lives for one evaluation: BlendBookkeeping reads it to start a blend, then the orientation step
// clears it.
constexpr uint8_t STATUS_LOOKAT_CHANGED = 0x04;
// The target is a direction in the object's own axes, applied on top of its rotation keys; a point
// target replaces the keys instead.
constexpr uint8_t STATUS_LOOKAT_DIR     = 0x40;
constexpr uint8_t GEOSET_VISIBLE        = 0x01;

// Null switches ground projection off for all instances.
ANIMGROUNDCALLBACK s_groundCallback = nullptr;
float              s_groundReach    = 0.0f;

// ---- vectors -------------------------------------------------------------------------------------
C3Vector SafeNormalized(const C3Vector& v) {
  // Written as a negated >= so that a NaN length also ends in the zero vector. Callers test for
  // that zero result instead of dividing by a tiny length.
  float sq = v.SquaredMag();
  if (!(sq >= kTinySquared))
    return C3Vector(0.0f, 0.0f, 0.0f);
  float len = std::sqrt(sq);
  return C3Vector(v.x / len, v.y / len, v.z / len);
}

// Rows 0 to 2 of the stack's top are the current object's axes, scale included; row 3 is its
// position.
C3Vector Row(uint32_t row) {
  C3Vector v;
  MatrixStackGetRow(row, &v);
  return v;
}

// The rotation whose rows are X = d, Y perpendicular in the x-y plane, Z = X x Y.
C4Quaternion BasisQuat(const C3Vector& d) {
  // Turning d by 90 degrees in the x-y plane gives Y, which vanishes when d points straight up or
  // down, so X stands in there. For d = (0,0,1) that gives Y = (1,0,0) and Z = (0,1,0); for d =
  // (1,0,0) the basis is the identity.
  C3Vector y(-d.y, d.x, 0.0f);
  if (d.x * d.x + d.y * d.y < kTinySquared)
    y = C3Vector(1.0f, 0.0f, 0.0f);
  else
    y = SafeNormalized(y);
  C3Vector z = C3Vector::Cross(d, y);
  return C4Quaternion::FromMatrixRows(d, y, z);
}

// The rotation that turns the object towards target, composed with the stack's own rotation.
// A target on the origin (or a zero direction) gives no rotation.
C4Quaternion LookAtRotation(const C3Vector& origin, const C3Vector& target) {
  C3Vector d = SafeNormalized(target - origin);
  if (d.SquaredMag() == 0.0f)
    return C4Quaternion();
  C4Quaternion o = BasisQuat(d);
  // The rows are normalised first because a quaternion can only be taken from a pure rotation, and
  // the stack's rows may carry scale.
  C4Quaternion m = C4Quaternion::FromMatrixRows(SafeNormalized(Row(0)), SafeNormalized(Row(1)), SafeNormalized(Row(2)));
  // The Hamilton product m * o, written out by component.
  C4Quaternion q(m.w * o.w - m.x * o.x - m.y * o.y - m.z * o.z, m.w * o.x + m.x * o.w + m.y * o.z - m.z * o.y,
                 m.w * o.y - m.x * o.z + m.y * o.w + m.z * o.x, m.w * o.z + m.x * o.y - m.y * o.x + m.z * o.w);
  // Rounding in the two conversions can leave the product slightly off unit length, so it is
  // rescaled; a zero or NaN norm falls back to no rotation.
  float n = q.SquaredNorm();
  if (!(n > 0.0f))
    return C4Quaternion();
  return q * (1.0f / std::sqrt(n));
}

// ---- the object transform ------------------------------------------------------------------------
struct CObjectStep {
  CAnimEvalInfo*        ai;
  CAnimObj*             obj;
  CAnimStatus*          s;
  CAnimBlendState*      b;          // null without motion blending
  // In ms, from the sequence the object plays; stays 0 when that index has no sequence.
  int32_t               blendTime;
  // True while part of the blend is left after this evaluation's time has been taken off, so it is
  // meaningful only after BlendBookkeeping.
  bool                  blending() const { return b && b->timeLeft > 0; }
};

// Follows a strip of the rotation: the object then still turns with the whole model, but no longer
// with its parent.
void RotateToBase(const CAnimEvalInfo& ai) {
  MatrixStackRotateAxes(ai.baseAxes[0], ai.baseAxes[1], ai.baseAxes[2]);
}

// Must run before the transform steps. They overwrite translation, rotation and scale with this
// pass's result, while a restart or a new look-at target needs the previous pass's result as the
// pose to blend from.
void BlendBookkeeping(CObjectStep& st) {
  if (!st.b)
    return;
  if (st.s->flags & (ANIM_STATUS_RESTART | STATUS_LOOKAT_CHANGED)) {
    st.b->fromTranslation = st.b->translation;
    st.b->fromRotation    = st.b->rotation;
    st.b->fromScale       = st.b->scale;
  }
  const CAnimArray<CSeqState>& states = st.ai->unique->seqState;
  // The time used up is the size of the step, so playing backwards shortens the blend too: 150
  // left with a delta of -33 leaves 117, and a delta of 200 leaves 0. The 64-bit type lets the
  // most negative delta be negated without overflow.
  int64_t delta = st.s->seq < states.Count() ? states.Data()[st.s->seq].delta : 0;
  int64_t left  = (int64_t)st.b->timeLeft - (delta < 0 ? -delta : delta);
  st.b->timeLeft = left > 0 ? (int32_t)left : 0;
}

// Places the object's origin at its pivot. The value shown is stored in the blend state even when
// no blend runs, so that a later restart can start from it.
void TranslationStep(CObjectStep& st, const C3Vector& pivot, const C3Vector& parentPivot) {
  CAnimEvalInfo& ai = *st.ai;
  C3Vector t(0.0f, 0.0f, 0.0f);
  AnimReadAlways(st.obj->translation, st.s->seq, st.s->flags, &st.s->translation, ai.track, &t);
  if (st.b) {
    if (st.b->timeLeft > 0)
      BlendVector(st.b->fromTranslation, t, st.b->timeLeft, st.blendTime);
    st.b->translation = t;
  }
  uint8_t flags = st.obj->flags;
  if (!(flags & ANIMOBJ_DONTINHERIT_TRANSLATION)) {
    // The parent's matrix already sits on the parent's pivot, so just the difference is added:
    // parent pivot (10,0,0) and child pivot (12,0,0) without keys move by (2,0,0).
    MatrixStackTranslate(t + pivot - parentPivot);
    return;
  }
  // The base translation goes in as it stands: translating by it would turn and scale it by
  // the parent's axes and move the object off the model's origin.
  MatrixStackSetRow(3, ai.baseTranslation);
  // The scaling and rotation bits are dealt with here when the translation bit is set, because the
  // translation below is measured along the resulting axes. Without that bit, RotationStep handles
  // a lone rotation bit and ScalingStep the cases with the scaling bit.
  switch (flags & (ANIMOBJ_DONTINHERIT_SCALING | ANIMOBJ_DONTINHERIT_ROTATION)) {
    case ANIMOBJ_DONTINHERIT_SCALING:
      MatrixStackStrip(MATRIXSTACK_STRIP_SCALE);
      MatrixStackScale(ai.baseScale);
      break;
    case ANIMOBJ_DONTINHERIT_ROTATION:
      MatrixStackStrip(MATRIXSTACK_STRIP_ROTATION);
      RotateToBase(ai);
      break;
    case ANIMOBJ_DONTINHERIT_SCALING | ANIMOBJ_DONTINHERIT_ROTATION:
      MatrixStackStrip(MATRIXSTACK_STRIP_SCALE | MATRIXSTACK_STRIP_ROTATION);
      MatrixStackScale(ai.baseScale);
      RotateToBase(ai);
      break;
    default:
      break;
  }
  // The matrix now starts from the model's base and not from the parent's pivot, so the whole
  // pivot goes in.
  MatrixStackTranslate(t + pivot);
}

// Replaces the object's height by that of the ground under it. It needs the finished translation,
// and children inherit the new height because it goes into the matrix they are pushed from.
void GroundStep(CObjectStep& st) {
  if (!(st.obj->flags & ANIMOBJ_PROJECT) || !s_groundCallback)
    return;
  const C3Vector& offset = st.ai->worldOffset;
  // The callback works in world space, the matrix stack relative to worldOffset. The search covers
  // the vertical segment from reach below the object to reach above it.
  C3Vector p = Row(3) + offset;
  float height = 0.0f;
  if (!s_groundCallback(C3Vector(p.x, p.y, p.z - s_groundReach), C3Vector(p.x, p.y, p.z + s_groundReach), &height))
    return;
  // The row is read again instead of taking the offset off p, so x and y stay exactly as they
  // were. With offset.z = 100 and ground at 103, the row's z becomes 3.
  C3Vector d = Row(3);
  MatrixStackSetRow(3, C3Vector(d.x, d.y, height - offset.z));
}

// Applies the rotation keys, mixed with the pose before the last restart while a blend runs.
void RotationStep(CObjectStep& st) {
  if ((st.obj->flags & ANIMOBJ_DONTINHERIT) == ANIMOBJ_DONTINHERIT_ROTATION) {
    MatrixStackStrip(MATRIXSTACK_STRIP_ROTATION);
    RotateToBase(*st.ai);
  }
  C4Quaternion q;
  bool has = AnimReadAlways(st.obj->rotation, st.s->seq, st.s->flags, &st.s->rotation, st.ai->track, &q);
  bool running = st.blending();
  if (st.b) {
    if (running)
      BlendQuaternion(st.b->fromRotation, q, st.b->timeLeft, st.blendTime);
    st.b->rotation = q;
  }
  // An object without rotation keys must still be turned while a blend runs, since q then holds
  // the rest of the old rotation.
  if (has || running)
    MatrixStackRotateQuat(q);
}

// The billboard's rows; false when the camera vector is too short to build them.
bool Billboard(const CAnimEvalInfo& ai, uint8_t mode) {
  // Points from the model back towards the camera; it becomes the X row of a full billboard.
  C3Vector c(-ai.cameraVector.x, -ai.cameraVector.y, -ai.cameraVector.z);
  if (!(c.SquaredMag() >= kTinySquared))
    return false;
  C3Vector x, y, z;
  switch (mode) {
    case ANIMOBJ_BILLBOARDED:
      x = c;
      y = C3Vector(-c.y, c.x, 0.0f);
      // Looking straight up or down leaves no x-y part to build Y from, so a fixed axis is used,
      // as in BasisQuat.
      y = c.x * c.x + c.y * c.y < kTinySquared ? C3Vector(1.0f, 0.0f, 0.0f) : SafeNormalized(y);
      z = C3Vector::Cross(x, y);
      break;
    case ANIMOBJ_BILLBOARD_LOCKZ:
      // The locked row is kept, Y is made perpendicular to it and to the camera direction, and X
      // becomes the part of c across the lock. With Z = (0,0,1) and c = (0,1,0), Y is (-1,0,0) and
      // X is (0,1,0), facing the camera.
      z = Row(2);
      y = SafeNormalized(C3Vector::Cross(z, c));
      x = C3Vector::Cross(y, z);
      break;
    case ANIMOBJ_BILLBOARD_LOCKY:
      y = Row(1);
      z = SafeNormalized(C3Vector::Cross(c, y));
      x = C3Vector::Cross(y, z);
      break;
    default:   // locked to X; Z x X keeps the basis right-handed like the other modes
      x = Row(0);
      z = SafeNormalized(C3Vector::Cross(c, x));
      y = C3Vector::Cross(z, x);
      break;
  }
  MatrixStackStrip(MATRIXSTACK_STRIP_ROTATION);
  MatrixStackRotateAxes(x, y, z);
  return true;
}

void LookAlongStep(CObjectStep& st) {
  st.s->flags &= (uint8_t)~STATUS_LOOKAT_CHANGED;
  if (!(st.s->flags & STATUS_LOOKAT_DIR))
    return;
  const TYGrowableArray<C3Vector>& targets = st.ai->unique->lookAtTarget;
  // An index without a stored target leaves the rotation as the keys made it.
  if (st.s->lookAtIndex >= targets.Count())
    return;
  const C3Vector& d = targets[st.s->lookAtIndex];
  C3Vector a = Row(0), b = Row(1), c = Row(2);
  // Takes the direction from the object's own axes into the space of the stack, so the look
  // direction turns along with the object.
  C3Vector turned = a * d.x + b * d.y + c * d.z;
  MatrixStackRotateQuat(LookAtRotation(C3Vector(0.0f, 0.0f, 0.0f), turned));
}

// Chooses among the sources of rotation. A look-at point excludes keys, billboards and a look-at
// direction; otherwise billboard and keys are combined, and a look-at direction is applied last.
void OrientationStep(CObjectStep& st, const C3Vector& pivot) {
  CAnimEvalInfo& ai = *st.ai;
  st.s->flags &= (uint8_t)~STATUS_LOOKAT_CHANGED;
  if (st.s->flags & STATUS_LOOKAT_POINT) {
    const TYGrowableArray<C3Vector>& targets = ai.unique->lookAtTarget;
    // An index without a target falls back to the origin itself, for which LookAtRotation gives no
    // rotation.
    C3Vector target = st.s->lookAtIndex < targets.Count() ? targets[st.s->lookAtIndex] : ai.baseTranslation + pivot;
    C4Quaternion q = LookAtRotation(ai.baseTranslation + pivot, target);
    if (st.b) {
      if (st.b->timeLeft > 0)
        BlendQuaternion(st.b->fromRotation, q, st.b->timeLeft, st.blendTime);
      st.b->rotation = q;
    }
    MatrixStackRotateQuat(q);
    return;
  }
  // A full billboard replaces the rows before the rotation, a locked one after it; other
  // combinations of the bits are no billboard. One call of the rotation step, which inlines.
  uint8_t mode = st.obj->flags & ANIMOBJ_BILLBOARDED;
  bool locked = mode == ANIMOBJ_BILLBOARD_LOCKX || mode == ANIMOBJ_BILLBOARD_LOCKY || mode == ANIMOBJ_BILLBOARD_LOCKZ;
  if (mode == ANIMOBJ_BILLBOARDED)
    Billboard(ai, mode);
  RotationStep(st);
  if (locked)
    Billboard(ai, mode);
  LookAlongStep(st);
}

// Runs after orientation, so the scale acts along the object's final axes. As with rotation, an
// object without scaling keys is still scaled while a blend from an older scale runs.
void ScalingStep(CObjectStep& st) {
  CAnimEvalInfo& ai = *st.ai;
  uint8_t flags = st.obj->flags;
  if ((flags & (ANIMOBJ_DONTINHERIT_TRANSLATION | ANIMOBJ_DONTINHERIT_SCALING)) == ANIMOBJ_DONTINHERIT_SCALING) {
    if (flags & ANIMOBJ_DONTINHERIT_ROTATION) {
      MatrixStackStrip(MATRIXSTACK_STRIP_SCALE | MATRIXSTACK_STRIP_ROTATION);
      MatrixStackScale(ai.baseScale);
      RotateToBase(ai);
    } else {
      MatrixStackStrip(MATRIXSTACK_STRIP_SCALE);
      MatrixStackScale(ai.baseScale);
    }
  }
  C3Vector s3(1.0f, 1.0f, 1.0f);
  bool has = AnimReadAlways(st.obj->scaling, st.s->seq, st.s->flags, &st.s->scaling, ai.track, &s3);
  bool running = st.blending();
  if (st.b) {
    if (running)
      BlendVector(st.b->fromScale, s3, st.b->timeLeft, st.blendTime);
    st.b->scale = s3;
  }
  if (has || running)
    MatrixStackScale(s3);
}

// Applies one object's whole transform to the matrix its caller has pushed. Without the instance's
// motion-blend flag, or without a blend state for the object, st.b stays null and the steps use
// the track values directly.
void TransformStep(CAnimEvalInfo& ai, CAnimObj* obj, CAnimStatus* s, const C3Vector& pivot,
                   const C3Vector& parentPivot) {
  CObjectStep st{&ai, obj, s, nullptr, 0};
  HANIM unique = ai.unique;
  if ((unique->flags & ANIM_FLAG_MOTIONBLEND) && obj->objectId < unique->blendState.Count()) {
    st.b = &unique->blendState.Data()[obj->objectId];
    if (s->seq < ai.shared->seq.Count())
      st.blendTime = (int32_t)ai.shared->seq.Data()[s->seq].blendTime;
  }
  BlendBookkeeping(st);
  TranslationStep(st, pivot, parentPivot);
  GroundStep(st);
  OrientationStep(st, pivot);
  ScalingStep(st);
}

// ---- the object tree -----------------------------------------------------------------------------
bool BoneHidden(const CAnimEvalInfo& ai, const CAnimObj* obj) {
  if (obj->type != OBJ_TYPE_BONE)
    return false;
  uint8_t g = static_cast<const CAnimBone*>(obj)->geosetAnimId;
  if (g == ANIM_NO_GEOSETANIM || g >= ai.unique->geosetStatus.Count())
    return false;
  return !(ai.unique->geosetStatus.Data()[g].flags & GEOSET_VISIBLE);
}

// Called when the object's children are done, with its own matrix back on top. The casts rely on
// obj->type naming the object's real class and on the status record coming from the array of the
// same kind.
void OutputStep(CAnimEvalInfo& ai, CAnimObj* obj, CAnimStatus* s, const C3Vector& pivot) {
  switch (obj->type) {
    case OBJ_TYPE_BONE: {
      // Mesh vertices are in model space, so the pivot is taken off before the bone's transform:
      // with pivot (10,0,0), a vertex at (10,0,0) lands on the bone's origin. This changes the
      // matrix children would inherit, which is why output waits until they have been visited.
      MatrixStackTranslate(C3Vector(-pivot.x, -pivot.y, -pivot.z));
      CAnimRenderData& data = *ai.data;
      if (obj->splitIndex < data.numBones)
        MatrixStackGetTop(&data.boneMtx[obj->splitIndex]);
      else
        AnimReportOverflow(ai.unique, "bone", obj->splitIndex, data.numBones);
      break;
    }
    case OBJ_TYPE_LIGHT:
      AnimOutputLight(ai, static_cast<CAnimLight*>(obj), static_cast<CAnimLightStatus*>(s));
      break;
    case OBJ_TYPE_MODEL:
      AnimOutputAttachment(ai, static_cast<CAnimModelObj*>(obj), static_cast<CAnimModelStatus*>(s));
      break;
    case OBJ_TYPE_EMITTER2:
      AnimOutputEmitter(ai, static_cast<CAnimEmitter2*>(obj), static_cast<CAnimEmitterStatus*>(s));
      break;
    case OBJ_TYPE_RIBBON:
      AnimOutputRibbon(ai, static_cast<CAnimRibbon*>(obj), static_cast<CAnimRibbonStatus*>(s));
      break;
    case OBJ_TYPE_EVENT:
      AnimOutputEvent(ai, static_cast<CAnimEvent*>(obj), static_cast<CAnimEventStatus*>(s));
      break;
    default:
      break;
  }
}

// One level of the walk: the object, its pivot and the next child to visit.
struct CWalkFrame {
  CAnimObj*             obj;
  CAnimStatus*          status;
  C3Vector              pivot;
  // Index into the object's children; when it reaches their count, the object is written out and
  // left.
  uint32_t              next;
};

// Kept between calls so that the walk allocates only while it first grows; the walk runs with
// an explicit stack, so a long chain of objects stays off the machine stack.
TYGrowableArray<CWalkFrame> s_walk;

// Pushes a matrix and a walk frame together, or neither. A false result therefore needs no pop,
// and it drops the object's whole subtree, as for a hidden bone.
bool Enter(CAnimEvalInfo& ai, CAnimObj* obj, const C3Vector& parentPivot) {
  if (BoneHidden(ai, obj))
    return false;
  CAnimStatus* s = obj->objectId < ai.unique->status.Count() ? ai.unique->status.Data()[obj->objectId] : nullptr;
  if (!s)
    return false;
  MatrixStackPush();
  C3Vector pivot = AnimPivot(ai, obj->objectId);
  TransformStep(ai, obj, s, pivot, parentPivot);
  *s_walk.New() = CWalkFrame{obj, s, pivot, 0};
  return true;
}

void WalkObjects(CAnimEvalInfo& ai) {
  // Frames below base belong to a walk already running, for example when a callback evaluates
  // another instance; this walk leaves them alone.
  uint32_t base = s_walk.Count();
  const TYGrowableArray<CAnimObj*>& roots = ai.shared->roots;
  for (uint32_t r = 0; r < roots.Count(); ++r) {
    if (!Enter(ai, roots[r], C3Vector(0.0f, 0.0f, 0.0f)))
      continue;
    while (s_walk.Count() > base) {
      uint32_t top = s_walk.Count() - 1;
      // A copy, not a reference: Enter may grow s_walk and move its elements.
      CWalkFrame f = s_walk[top];
      if (f.next < f.obj->children.Count()) {
        // Advanced before Enter, which puts the child's frame on top; a skipped child is passed
        // over in the same way.
        s_walk[top].next++;
        Enter(ai, f.obj->children[f.next], f.pivot);
        continue;
      }
      // Output, pop and dropping the frame undo what Enter did, so the matrix stack is back at the
      // parent's level when the parent's next child is entered.
      OutputStep(ai, f.obj, f.status, f.pivot);
      MatrixStackPop();
      s_walk.SetCount(top);
    }
  }
}

// ---- materials -----------------------------------------------------------------------------------
void TextureAnims(CAnimEvalInfo& ai) {
  const CAnimArray<CAnimTexAnim>& anims = ai.shared->texAnims;
  CAnimArray<CAnimTexAnimStatus>& statuses = ai.unique->texAnimStatus;
  CAnimRenderData& data = *ai.data;
  for (uint32_t i = 0; i < anims.Count() && i < statuses.Count(); ++i) {
    // The index only grows, so the first one past the end finishes the pass.
    if (!YASSERTTEXT(i < data.numTexBones, "i < animInfo->data.numTexBones"))
      return;
    const CAnimTexAnim& t = anims.Data()[i];
    CAnimTexAnimStatus& s = statuses.Data()[i];
    C34Matrix m;
    C4Quaternion q;
    if (AnimReadAlways(t.rotation, s.seq, s.flags, &s.tracks[1], ai.track, &q)) {
      // Texture coordinates run from 0 to 1, so the shift by 0.5 and back makes the image turn
      // about its centre and not its corner. Scaling below does the same.
      m.Translate(C3Vector(0.5f, 0.5f, 0.0f));
      m.Rotate(q);
      m.Translate(C3Vector(-0.5f, -0.5f, 0.0f));
    }
    C3Vector v;
    if (AnimReadAlways(t.scaling, s.seq, s.flags, &s.tracks[2], ai.track, &v)) {
      m.Translate(C3Vector(0.5f, 0.5f, 0.0f));
      m.Scale(v);
      m.Translate(C3Vector(-0.5f, -0.5f, 0.0f));
    }
    if (AnimReadAlways(t.translation, s.seq, s.flags, &s.tracks[0], ai.track, &v))
      m.Translate(v);
    data.textureMtx[i] = m;
  }
}

// Writes geoset colours and alphas and updates the visible bit that BoneHidden reads later in the
// same evaluation.
void GeosetAnims(CAnimEvalInfo& ai) {
  CAnimShared* shared = ai.shared;
  CAnimArray<CAnimGeosetStatus>& statuses = ai.unique->geosetStatus;
  CAnimRenderData& data = *ai.data;
  for (uint32_t i = 0; i < shared->geosetAnims.Count() && i < statuses.Count(); ++i) {
    const CAnimGeoset& g = shared->geosetAnims.Data()[i];
    CAnimGeosetStatus& s = statuses.Data()[i];
    if (g.geosetId >= data.numGeosetColors || !data.geosetColors) {
      // Skipping the geoset leaves its visible bit as it was; a new status starts out visible.
      AnimReportOverflow(ai.unique, "geoset colour", g.geosetId, data.numGeosetColors);
      continue;
    }
    CGeosetColor& r = data.geosetColors[g.geosetId];
    C3Color color(0.0f, 0.0f, 0.0f);
    if (AnimReadRestart(g.color, s.seq, s.flags, &s.tracks[1], ai.track, C3Color(0.0f, 0.0f, 0.0f), &color)) {
      r.m_color.b = AnimUnitToByte(color.b);
      r.m_color.g = AnimUnitToByte(color.g);
      r.m_color.r = AnimUnitToByte(color.r);
    }
    float a = 1.0f;
    if (AnimReadRestart(g.alpha, s.seq, s.flags, &s.tracks[0], ai.track, 1.0f, &a))
      r.m_staticAlpha = AnimClamp01(a);
    // Recomputed even when the track delivers no new value, from the kept m_staticAlpha, so a
    // change of m_alphaFactor alone still reaches the byte.
    if (g.alpha.TotalKeys()) {
      // The product is clamped: an alpha factor above 1 must not push the byte past 255.
      float alpha = AnimClamp01(r.m_staticAlpha) * r.m_alphaFactor * 255.0f;
      // A static alpha of 0.8 with factor 2 gives 408 and is cut to 255. A NaN fails the first
      // comparison and becomes 0.
      alpha       = alpha > 0.0f ? (alpha < 255.0f ? alpha : 255.0f) : 0.0f;
      r.m_color.a  = (uint8_t)CMath::FloatToByte(alpha);
    }
    // Taken from the final byte, so an alpha factor of 0 hides the geoset's bones too. Geosets
    // without alpha keys are judged by the byte already in the render data.
    uint8_t visible = r.m_color.a ? GEOSET_VISIBLE : 0;
    // A bone that was hidden kept its restart flag. Clearing the instance flag lets
    // ConsumeRestarts scan again, now that such a bone may be evaluated.
    if ((s.flags & GEOSET_VISIBLE) != visible)
      ai.unique->flags &= (uint8_t)~ANIM_FLAG_RESTARTS_HIDDEN;
    s.flags = (uint8_t)((s.flags & ~GEOSET_VISIBLE) | visible);
  }
}

// Writes alpha and texture id for the animated layers. Alphas are addressed by layerIndex, which
// counts all layers; texture ids by the position among the animated ones.
void TexLayers(CAnimEvalInfo& ai) {
  CAnimShared* shared = ai.shared;
  CAnimArray<CAnimLayerStatus>& statuses = ai.unique->layerStatus;
  CAnimRenderData& data = *ai.data;
  uint32_t count = shared->texLayers.Count();
  for (uint32_t i = 0; i < count && i < statuses.Count(); ++i) {
    const CAnimTexLayer& l = shared->texLayers.Data()[i];
    CAnimLayerStatus& s = statuses.Data()[i];
    float a = 1.0f;
    if (AnimReadRestart(l.alpha, s.seq, s.flags, &s.tracks[0], ai.track, 1.0f, &a)) {
      if (l.layerIndex < data.numLayerAlphas && data.layerAlphas)
        data.layerAlphas[l.layerIndex] = AnimUnitToByte(a);
      else
        AnimReportOverflow(ai.unique, "layer alpha", l.layerIndex, data.numLayerAlphas);
    }
    // The first animated layer writes the last slot.
    uint32_t slot = count - 1 - i;
    // With three animated layers, i = 0, 1, 2 write slots 2, 1, 0.
    if (slot >= data.numLayerTextureIds || !data.layerTextureIds) {
      AnimReportOverflow(ai.unique, "layer texture id", slot, data.numLayerTextureIds);
      continue;
    }
    // Marks the slot as holding no animated texture id, so that an id from an earlier evaluation
    // does not survive when the track gives none.
    data.layerTextureIds[slot] = 0xFFFFFFFF;
    uint32_t id = 0;
    if (AnimReadRestart(l.textureId, s.seq, s.flags, &s.tracks[1], ai.track, 0u, &id))
      data.layerTextureIds[slot] = id;
  }
}

// ---- restart flags -------------------------------------------------------------------------------
void ConsumeRestarts(CAnimEvalInfo& ai) {
  HANIM unique = ai.unique;
  if (unique->flags & (ANIM_FLAG_RESTARTS_CONSUMED | ANIM_FLAG_RESTARTS_HIDDEN))
    return;
  bool kept = false;
  CAnimShared* shared = ai.shared;
  for (uint32_t i = 0; i < shared->obj.Count() && i < unique->status.Count(); ++i) {
    CAnimObj* obj   = shared->obj.Data()[i];
    CAnimStatus* s  = unique->status.Data()[i];
    // Event objects keep their restart flag here; the instance has a separate consumed flag for
    // events.
    if (!obj || !s || obj->type == OBJ_TYPE_EVENT)
      continue;
    if (BoneHidden(ai, obj)) {
      kept = true;
      continue;
    }
    s->flags &= (uint8_t)~ANIM_STATUS_RESTART;
  }
  for (uint32_t i = 0; i < unique->cameraStatus.Count(); ++i)
    unique->cameraStatus.Data()[i].flags &= (uint8_t)~ANIM_STATUS_RESTART;
  for (uint32_t i = 0; i < unique->texAnimStatus.Count(); ++i)
    unique->texAnimStatus.Data()[i].flags &= (uint8_t)~ANIM_STATUS_RESTART;
  for (uint32_t i = 0; i < unique->geosetStatus.Count(); ++i)
    unique->geosetStatus.Data()[i].flags &= (uint8_t)~ANIM_STATUS_RESTART;
  unique->flags |= kept ? ANIM_FLAG_RESTARTS_HIDDEN : ANIM_FLAG_RESTARTS_CONSUMED;
}

// Splits the matrix the caller left on the stack into scale, axes and position, which the
// don't-inherit cases put back later. It must run before the walk pushes anything. A row (0,2,0)
// gives scale 2 and axis (0,1,0).
void CaptureBase(CAnimEvalInfo& ai) {
  for (uint32_t r = 0; r < 3; ++r) {
    C3Vector row = Row(r);
    float len    = std::sqrt(row.SquaredMag());
    (&ai.baseScale.x)[r] = len;
    // Divides by the plain length instead of using SafeNormalized, so a model scaled below 2^-11
    // keeps its axes.
    ai.baseAxes[r]       = len > 0.0f ? C3Vector(row.x / len, row.y / len, row.z / len) : C3Vector(0.0f, 0.0f, 0.0f);
  }
  ai.baseTranslation = Row(3);
}

}  // namespace

// ---- shared helpers ------------------------------------------------------------------------------
void AnimReportOverflow(HANIM unique, const char* what, uint32_t index, uint32_t count) {
  if (unique->overflowReported)
    return;
  unique->overflowReported = 1;
  SysMessagePrintf(1, 0, "Animation output skipped: %s %u beyond the model's %u\n", what, index, count);
}

// Stands in for a pivot the model does not supply: the object is placed as if its pivot were the
// model's origin. A null position array is reported as a count of 0.
C3Vector AnimPivotMissing(const CAnimEvalInfo& ai, uint32_t objectId) {
  AnimReportOverflow(ai.unique, "pivot", objectId, ai.positions ? ai.positions->Count() : 0);
  return C3Vector(0.0f, 0.0f, 0.0f);
}

// Clamps before scaling, so inputs outside 0 to 1 end at 0 or 255 instead of wrapping in the byte.
uint8_t AnimUnitToByte(float f) {
  return (uint8_t)CMath::FloatToByte(AnimClamp01(f) * 255.0f);
}

// ---- ground projection ---------------------------------------------------------------------------
void AnimSetGroundCallback(ANIMGROUNDCALLBACK callback, float reach) {
  s_groundCallback = callback;
  s_groundReach    = reach;
}

// Either pointer may be null when that value is not wanted.
void AnimGetGroundCallback(ANIMGROUNDCALLBACK* callback, float* reach) {
  if (callback)
    *callback = s_groundCallback;
  if (reach)
    *reach = s_groundReach;
}

// ---- evaluation ----------------------------------------------------------------------------------
void AnimCalcMatrices(HANIM unique, CAnimRenderData* data) {
  YPARAMCHECK(unique, "container");
  YPARAMCHECK(unique->shared, "animptr");
  YPARAMCHECK(data, "data");
  CAnimShared* shared = unique->shared;
  if (!YASSERTTEXT(shared->flags & ANIMDATA_BUILT, "animptr->flags & 0x01") ||
      !YASSERTTEXT((shared->flags & ANIMDATA_NOTHING_ANIMATED) == 0, "(animptr->flags & 0x04) == 0") ||
      !YASSERTTEXT(data->boneMtx || !data->numBones, "data.boneMtx || !data.numBones") ||
      !YASSERTTEXT(data->textureMtx || !data->numTexBones, "data.textureMtx || !data.numTexBones"))
    return;
  CAnimEvalInfo ai{};
  ai.track     = CAnimInfo{unique, shared};
  ai.unique    = unique;
  ai.shared    = shared;
  ai.positions = data->positions;
  ai.data      = data;
  if (data->cameraVector) {
    ai.cameraVector = *data->cameraVector;
    // A vector too short to normalise is passed on unchanged; Billboard rejects it and leaves the
    // object's rows alone.
    if (ai.cameraVector.SquaredMag() >= kTinySquared)
      ai.cameraVector = SafeNormalized(ai.cameraVector);
  }
  if (data->worldOffset)
    ai.worldOffset = *data->worldOffset;
  CaptureBase(ai);
  TextureAnims(ai);
  GeosetAnims(ai);
  TexLayers(ai);
  WalkObjects(ai);
  ConsumeRestarts(ai);
}
