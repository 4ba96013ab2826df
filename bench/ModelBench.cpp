// The model runtime's frame work around the animation service: animating and placing 200
// instances of a 60-bone, 12-geoset model, against calling the animation service directly with
// arrays sized once.
#include "Anim/AnimData.h"
#include "Anim/AnimEval.h"
#include "Anim/AnimPlay.h"
#include "Anim/AnimQuery.h"
#include "Anim/AnimTrack.h"
#include "Model/ModelPrivate.h"
#include "Services/MatrixStack.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

constexpr uint32_t INSTANCES = 200;
constexpr uint32_t BONES     = 60;
constexpr uint32_t GEOSETS   = 12;
constexpr uint32_t KEYS      = 10;
// Ten keys 100 apart put the key times at 0 to 900.
constexpr int32_t  KEY_STEP  = 100;

// Builds one animated skeleton in code and returns its handle. The bone pivots go out through the
// parameter, because the caller stores them in the shared model.
HANIM AnimCreate(TYGrowableArray<C3Vector>* pivots) {
  // Only the fourth object type has a count; the three before it are zero.
  uint32_t counts[NUM_OBJ_TYPES] = {0, 0, 0, BONES};
  HANIM      unique = AnimDataCreate(counts, 0, 0, 0);
  HANIMDATA  shared = unique->shared;
  // The shared sequence and the instance's state for it are allocated as a pair, one entry each.
  shared->seq.Alloc(1);
  unique->seqState.Alloc(1);
  // The sequence ends at 900, exactly on the last key.
  shared->seq[0].end = (KEYS - 1) * KEY_STEP;
  pivots->SetCount(BONES);
  for (uint32_t i = 0; i < BONES; ++i) {
    CAnimBone* b    = AnimDataNewBone(shared);
    b->geosetAnimId = ANIM_NO_GEOSETANIM;
    AnimDataSetObjectId(shared, b, i);
    // Three children per bone: bones 1 to 3 hang from bone 0, 4 to 6 from bone 1, and 59 from 19.
    // A parent thus has a lower index than its children and is already created when they name it.
    AnimDataSetParent(shared, b, i ? (i - 1) / 3 : ANIM_NONE);
    (*pivots)[i] = C3Vector(0.1f * i, 0.0f, 0.0f);
    b->translation.Init(KEYS, KeySizeFor<C3Vector>(TRACK_LINEAR));
    b->rotation.Init(KEYS, KeySizeFor<CPackedQuat>(TRACK_LINEAR));
    for (uint32_t k = 0; k < KEYS; ++k) {
      b->translation.AddKey((int32_t)k * KEY_STEP)->value = C3Vector(0.01f * k, 0.02f * i, 0.0f);
      // The angle grows with both key and bone, from 0 to 0.68 radians, so the bones do not all
      // share the same rotation.
      b->rotation.AddKey((int32_t)k * KEY_STEP)->value =
          CPackedQuat::Pack(C4Quaternion::FromAxisAngle(0.01f * (float)(k + i), C3Vector(0.0f, 0.0f, 1.0f)));
    }
    // Comes after the keys are added and the sequence end is set, since the indices are built from
    // both.
    b->translation.BuildIndices(shared->seq.Data(), 1);
    b->rotation.BuildIndices(shared->seq.Data(), 1);
  }
  // Runs once all bones and tracks are complete; only then is a sequence order chosen and sequence
  // 0 started.
  AnimDataFinish(unique, shared);
  AnimUseDefaultSequenceOrder(unique);
  AnimSetSequence(unique, 0, ANIM_START_ALL);
  return static_cast<HANIM>(HandleCreate(unique));
}

// Each geoset has five groups of one to three bones.
void AddGeosets(CModelShared* shared) {
  shared->m_geosets.SetCount(GEOSETS);
  shared->m_numBoneMatrices = BONES;
  for (uint32_t g = 0; g < GEOSETS; ++g) {
    CGeosetShared& geoset = shared->m_geosets[g];
    std::vector<uint32_t> counts, bones;
    for (uint32_t k = 0; k < 5; ++k) {
      // Group sizes are 1, 2, 3, 1, 2, so a geoset has nine bone entries.
      counts.push_back(1 + k % 3);
      // For geoset 0 the groups are 0; 1, 2; 2, 3, 4; 3; 4, 5. The modulo matters for geoset 11,
      // whose last entry would be 60 and wraps to bone 0.
      for (uint32_t j = 0; j < 1 + k % 3; ++j)
        bones.push_back((g * 5 + k + j) % BONES);
    }
    // The counts split the flat bone list below into groups, so their sum must equal its length.
    geoset.groupMatrixCounts.Set((uint32_t)counts.size(), counts.data());
    geoset.matrices.Set((uint32_t)bones.size(), bones.data());
    // Stays in range because Scene gives each instance as many colours as geosets.
    geoset.colorIndex = g;
  }
}

// Sets up the model modules and a test device, then 200 complete models. It remembers the device
// installed before so that the destructor can put it back.
struct Scene {
  Scene() : device(new CGxDeviceTest) {
    ModelRenderInitialize();
    ModelAnimInitialize();
    previous = GxDevTestInstall(device);
    device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    // Each instance gets its own shared part and its own skeleton, so no animation result can be
    // reused between them.
    for (uint32_t i = 0; i < INSTANCES; ++i) {
      CModel* model   = new CModel;
      model->m_shared = ModelSharedCreate("Bench.mdx");
      AddGeosets(model->m_shared);
      CModelComplex* data = new CModelComplex;
      data->m_geosets.SetCount(GEOSETS);
      data->m_colors.SetCount(GEOSETS);
      TYGrowableArray<C3Vector> pivots;
      data->m_anim = AnimCreate(&pivots);
      model->m_shared->m_pivots.Set(pivots.Count(), pivots.Data());
      model->m_data  = data;
      // The model is assembled by hand, so it is marked loaded here, after its data is attached.
      model->m_state = CMODEL_LOADED;
      models.push_back(HandleCreate(model));
    }
  }
  ~Scene() {
    // Handles are closed first, while the device and the render module still exist.
    for (HMODEL m : models)
      HandleClose(m);
    device->DeviceDestroy();
    delete device;
    GxDevTestInstall(previous);
    ModelRenderDestroy();
  }
  // Counts up the device's frame counter by hand, as nothing is presented here. The benchmark
  // calls it once per pass, before the first ModelAnimate.
  void NextFrame() { ++device->m_perfCounters[GxPerf_Frame]; }

  CGxDeviceTest*      device;
  CGxDevice*          previous;
  std::vector<HMODEL> models;
};

void Ours_AnimateAndPlace200(benchmark::State& state) {
  Scene     scene;
  C34Matrix world;
  C3Vector  reference, direction(1.0f, 0.0f, 0.0f);
  for (auto _ : state) {
    scene.NextFrame();
    for (HMODEL model : scene.models) {
      ModelAnimate(model);
      ModelSetWorldTransform(model, world, 1.0f, reference, direction);
    }
  }
}
BENCHMARK(Ours_AnimateAndPlace200);

void Base_AnimateAndPlace200(benchmark::State& state) {
  Scene scene;
  std::vector<HANIM> anims;
  // The animation handles are looked up before the timed loop, so the baseline does not pay for
  // going through the models.
  for (HMODEL model : scene.models)
    anims.push_back(static_cast<CModelData*>(ModelObject(model)->m_data)->m_anim);
  // One matrix array serves all instances; each overwrites the result of the one before.
  std::vector<C34Matrix> bones(BONES);
  C3Vector reference, direction(1.0f, 0.0f, 0.0f);
  CAnimRenderData data;
  data.boneMtx      = bones.data();
  data.numBones     = BONES;
  // The pivots of the first model stand for all, since AnimCreate computes the same ones each
  // time.
  data.positions    = &ModelObject(scene.models[0])->m_shared->m_pivots;
  data.worldOffset  = &reference;
  data.cameraVector = &direction;
  int32_t frame = 0;
  for (auto _ : state) {
    // The baseline passes its own frame number, new for each pass, in place of the device's
    // counter.
    ++frame;
    for (HANIM anim : anims) {
      AnimUpdate(anim, frame);
      // The pair leaves the matrix stack at the same depth after each instance.
      MatrixStackPush();
      AnimCalcMatrices(anim, &data);
      MatrixStackPop();
      benchmark::DoNotOptimize(bones.data());
    }
  }
}
BENCHMARK(Base_AnimateAndPlace200);

}  // namespace

namespace {

constexpr uint32_t MERGE_GEOSETS  = 30;
// 30 geosets of 300 vertices make 9000 vertices to merge.
constexpr uint32_t MERGE_VERTICES = 300;
constexpr uint32_t MERGE_LISTS    = 20;

// 30 geosets of one material, each with the same 20 bone lists of one to four bones.
HMODEL MergeModel() {
  CModel* model   = new CModel;
  model->m_shared = ModelSharedCreate("Merge.mdx");
  model->m_shared->m_geosets.SetCount(MERGE_GEOSETS);
  CModelComplex* data = new CModelComplex;
  data->m_geosets.SetCount(MERGE_GEOSETS);
  data->m_colors.SetCount(MERGE_GEOSETS);
  *data->m_materials.New() = nullptr;
  for (uint32_t i = 0; i < MERGE_GEOSETS; ++i) {
    CGeosetShared& g = model->m_shared->m_geosets[i];
    g.position.SetCount(MERGE_VERTICES);
    g.normal.SetCount(MERGE_VERTICES);
    // One set of texture coordinates; it must exist before its vertices are sized on the next
    // line.
    g.texCoord.SetCount(1);
    g.texCoord[0].SetCount(MERGE_VERTICES);
    g.vertexGroup.SetCount(MERGE_VERTICES);
    g.primitiveVertices.SetCount(MERGE_VERTICES);
    for (uint32_t v = 0; v < MERGE_VERTICES; ++v) {
      g.position[v]          = C3Vector((float)i, (float)v, 0.0f);
      // Stays below the 20 bone lists, so each list is used by 15 vertices of the geoset.
      g.vertexGroup[v]       = (uint8_t)(v % MERGE_LISTS);
      g.primitiveVertices[v] = (uint16_t)v;
    }
    g.primitive.SetCount(1);
    // A single primitive spans all 300 indices.
    g.primitive[0] = CPrimitive{3, MERGE_VERTICES};
    std::vector<uint32_t> counts, bones;
    for (uint32_t k = 0; k < MERGE_LISTS; ++k) {
      counts.push_back(1 + k % 4);
      // List k holds consecutive bones from k on, and sizes repeat 1, 2, 3, 4. List 19 has four,
      // so the highest bone used is 22, and a geoset has 50 entries.
      for (uint32_t b = 0; b < 1 + k % 4; ++b)
        bones.push_back(k + b);
    }
    g.groupMatrixCounts.Set((uint32_t)counts.size(), counts.data());
    g.matrices.Set((uint32_t)bones.size(), bones.data());
  }
  model->m_data  = data;
  model->m_state = CMODEL_LOADED;
  return HandleCreate(model);
}

void Ours_MergeGeosets30(benchmark::State& state) {
  HMODEL         model = MergeModel();
  CModelComplex* data  = static_cast<CModelComplex*>(ModelObject(model)->m_data);
  for (auto _ : state) {
    // Makes all 30 sources visible again, so each pass starts from the same flags. This small loop
    // is part of the measured time.
    for (uint32_t i = 0; i < MERGE_GEOSETS; ++i)
      data->m_geosets[i].m_flags &= ~GEOSET_HIDDEN;
    ModelMergeGeosets(model);
    benchmark::DoNotOptimize(data->m_ownGeosets.Data());
  }
  HandleClose(model);
}
BENCHMARK(Ours_MergeGeosets30);

// A plain copy of every vertex array of the sources into one buffer each.
void Base_MergeGeosets30(benchmark::State& state) {
  HMODEL               model   = MergeModel();
  const CModelShared*  shared  = ModelObject(model)->m_shared;
  const uint32_t       total   = MERGE_GEOSETS * MERGE_VERTICES;
  for (auto _ : state) {
    // The target buffers are allocated anew in each pass, so their allocation counts towards the
    // baseline.
    std::vector<C3Vector>          positions(total), normals(total);
    std::vector<NQuillan::C2Vector> uvs(total);
    std::vector<uint8_t>           groups(total);
    std::vector<uint16_t>          indices(total);
    for (uint32_t i = 0; i < MERGE_GEOSETS; ++i) {
      const CGeosetShared& g = shared->m_geosets[i];
      // Start of this geoset's block in the merged buffers: geoset 2 begins at 600.
      uint32_t             b = i * MERGE_VERTICES;
      std::memcpy(positions.data() + b, g.position.Data(), MERGE_VERTICES * sizeof(C3Vector));
      std::memcpy(normals.data() + b, g.normal.Data(), MERGE_VERTICES * sizeof(C3Vector));
      std::memcpy(uvs.data() + b, g.texCoord[0].Data(), MERGE_VERTICES * sizeof(NQuillan::C2Vector));
      std::memcpy(groups.data() + b, g.vertexGroup.Data(), MERGE_VERTICES);
      // Indices are copied as they are, without adding b, so each block still holds 0 to 299. The
      // baseline measures copying only.
      std::memcpy(indices.data() + b, g.primitiveVertices.Data(), MERGE_VERTICES * sizeof(uint16_t));
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(indices.data());
  }
  HandleClose(model);
}
BENCHMARK(Base_MergeGeosets30);

}  // namespace
