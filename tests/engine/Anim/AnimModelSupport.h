// A hand-built animated model for the evaluation, playback and query tests: sequences, objects
// with parents, flags and pivots, tracks with keys, and render data sized to the model.
#pragma once

#include "Anim/AnimData.h"
#include "Anim/AnimEval.h"
#include "Anim/AnimPlay.h"
#include "Anim/AnimQuery.h"
#include "Quillan/C34Matrix.h"
#include "Services/MatrixStack.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

// Use it in this order: construct, add objects, give them keys, call Finish, then Calc. Copying is
// ruled out because the render data points into the model's own members and the destructor deletes
// unique.
struct AnimModel {
  // counts: helpers, lights, attachments, bones, emitters, ribbons, events.
  AnimModel(std::vector<std::pair<uint32_t, uint32_t>> seqs, std::vector<uint32_t> counts, uint32_t geosetAnims = 0,
            uint32_t cameras = 0, uint32_t layers = 0) {
    // Counts left out of the list stay 0, so {0, 0, 0, 3} means three bones and nothing else.
    uint32_t c[NUM_OBJ_TYPES] = {};
    for (size_t i = 0; i < counts.size() && i < NUM_OBJ_TYPES; ++i)
      c[i] = counts[i];
    unique = AnimDataCreate(c, geosetAnims, cameras, layers);
    shared = unique->shared;
    shared->numGeosetAnims = geosetAnims;
    shared->numCameras     = cameras;
    shared->numTexLayers   = layers;
    // Both arrays are indexed by sequence, so they need the same length.
    shared->seq.Alloc((uint32_t)seqs.size());
    unique->seqState.Alloc((uint32_t)seqs.size());
    for (uint32_t i = 0; i < seqs.size(); ++i) {
      shared->seq[i].start = seqs[i].first;
      shared->seq[i].end   = seqs[i].second;
    }
    uint32_t total = 0;
    for (uint32_t k : counts)
      total += k;
    // One pivot per object, whatever its type, because the index is the object id.
    pivots.SetCount(total);
  }
  AnimModel(const AnimModel&) = delete;
  AnimModel& operator=(const AnimModel&) = delete;
  ~AnimModel() {
    // A model whose reference count was raised is left to the holder of that reference; deleting
    // it here as well would free it twice.
    if (unique && !unique->m_refcount)
      delete unique;
  }

  template <class T>
  T* Add(T* obj, uint32_t parent, uint8_t flags, NQuillan::C3Vector pivot, const char* name) {
    // Ids follow the order of adding across all types, and parent is such an id: the first object
    // added is 0. The id also indexes pivots, so the constructor's counts must cover every object
    // added.
    uint32_t id = next++;
    AnimDataSetObjectId(shared, obj, id);
    AnimDataSetParent(shared, obj, parent);
    obj->flags = flags;
    snprintf(obj->name, sizeof(obj->name), "%s", name);
    pivots[id] = pivot;
    return obj;
  }
  CAnimBone* Bone(uint32_t parent = ANIM_NONE, uint8_t flags = 0, NQuillan::C3Vector pivot = {}, const char* name = "") {
    CAnimBone* b = Add(AnimDataNewBone(shared), parent, flags, pivot, name);
    // Without a geoset animation the bone can't be hidden by one; a test that wants the tie sets
    // it afterwards.
    b->geosetAnimId = ANIM_NO_GEOSETANIM;
    return b;
  }

  // V can't be deduced from nested braces, so callers spell out the pair type. Rotations has a
  // fixed value type and takes plain braces.
  template <class T, class V>
  void Keys(CKeyFrameTrack<T>& track, std::initializer_list<std::pair<int32_t, V>> keys,
            uint32_t type = TRACK_LINEAR) {
    track.m_interpType = type;
    // The key size depends on the interpolation type, so Init must get the size for the type the
    // track will be read with.
    track.Init((uint32_t)keys.size(), KeySizeFor<T>(type));
    for (const auto& [t, v] : keys)
      track.AddKey(t)->value = v;
    // The indices are built from the sequence ranges, so changing a start or end afterwards would
    // leave them out of date.
    track.BuildIndices(shared->seq.Data(), shared->seq.Count());
  }
  void Rotations(CKeyFrameTrack<CPackedQuat>& track, std::initializer_list<std::pair<int32_t, NQuillan::C4Quaternion>> keys) {
    track.Init((uint32_t)keys.size(), KeySizeFor<CPackedQuat>(TRACK_LINEAR));
    for (const auto& [t, q] : keys)
      track.AddKey(t)->value = CPackedQuat::Pack(q);
    track.BuildIndices(shared->seq.Data(), shared->seq.Count());
  }
  void EventKeys(CEventTrack& track, std::initializer_list<int32_t> times) {
    // An event key is its time alone, which takes the 4 bytes given here.
    track.Init((uint32_t)times.size(), 4);
    for (int32_t t : times)
      track.AddKeyRaw(t);
    track.BuildIndices(shared->seq.Data(), shared->seq.Count());
  }

  // Builds the data, selects the default orders and starts sequence 0 on every object.
  void Finish(bool start = true) {
    // Finishing works out flags from the keys and parents, so both must be in place by now.
    AnimDataFinish(unique, shared);
    AnimUseDefaultSequenceOrder(unique);
    if (start)
      AnimSetSequence(unique, 0, ANIM_START_ALL);
    // Sized from the finished data and filled with identity. The render data keeps raw pointers
    // into these vectors, so they must not be resized after this.
    bones.assign(shared->bones.Count(), NQuillan::C34Matrix());
    texMtx.assign(shared->texAnims.Count(), NQuillan::C34Matrix());
    // A null pointer paired with a count of 0 is a combination that the evaluation accepts.
    data.boneMtx     = bones.empty() ? nullptr : bones.data();
    data.numBones    = (uint32_t)bones.size();
    data.textureMtx  = texMtx.empty() ? nullptr : texMtx.data();
    data.numTexBones = (uint32_t)texMtx.size();
    data.positions   = &pivots;
    data.worldOffset = &worldOffset;
    data.cameraVector = &cameraVector;
  }
  void Calc() { AnimCalcMatrices(unique, &data); }

  HANIM     unique;
  HANIMDATA shared;
  uint32_t  next = 0;
  TYGrowableArray<NQuillan::C3Vector> pivots;
  std::vector<NQuillan::C34Matrix> bones, texMtx;
  NQuillan::C3Vector worldOffset;
  // Not zero, because a zero vector would switch billboards off.
  NQuillan::C3Vector cameraVector = NQuillan::C3Vector(1.0f, 0.0f, 0.0f);
  CAnimRenderData data;
};

// Pushes a world matrix for the scope of a test.
struct MatrixScope {
  // Pushing before loading keeps the entry below intact. The destructor pops even when a failed
  // ASSERT leaves the test early.
  explicit MatrixScope(const NQuillan::C34Matrix& m) { MatrixStackPush(); MatrixStackLoad(m); }
  ~MatrixScope() { MatrixStackPop(); }
};

// Compares the twelve floats from a0 to d2 with an absolute tolerance. The negated test makes NaN
// count as a difference, which a plain "greater than eps" would let through.
inline bool Near(const NQuillan::C34Matrix& a, const NQuillan::C34Matrix& b, float eps = 1e-4f) {
  const float* x = &a.a0;
  const float* y = &b.a0;
  for (int i = 0; i < 12; ++i)
    if (!(std::fabs(x[i] - y[i]) <= eps))
      return false;
  return true;
}

inline bool Near(const NQuillan::C3Vector& a, const NQuillan::C3Vector& b, float eps = 1e-4f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
