/*
 * Creates animations from the two inputs the engine accepts, an MDLDATA description and its binary
 * image, and requires the same shared data and object id maps from both. Further tests cover the
 * creation flags, damaged images that must fail with a single message, and the cache behind
 * animations loaded by file name. The base fixture collects system messages in s_messages and
 * brings the animation module up and down around each test. The cache fixture adds a reader that
 * serves s_files from memory and counts its calls in s_reads, which is how the tests tell a cache
 * hit from a load.
 */
#include "Anim/AnimCreate.h"

#include "Anim/AnimBuild.h"
#include "AnimTestSupport.h"
#include "Base/MsgBuffer.h"
#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "Services/SysMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

// Held at file level because the message callback is a plain function with no context argument.
// SetUp empties it, and the malformed-image test empties it again before each row.
std::vector<std::string> s_messages;
void Collect(const char* text, int32_t) { s_messages.push_back(text); }

class AnimCreateTest : public testing::Test {
protected:
  // The message service and the collector are in place before AnimInitialize runs. TearDown goes
  // the other way round, with AnimDestroy first, so a message raised during either step still has
  // a receiver.
  void SetUp() override {
    SysMessageInitialize();
    SysMessageSetCallback(Collect);
    s_messages.clear();
    AnimInitialize();
  }
  void TearDown() override {
    AnimDestroy();
    // Undoes the reader that AnimCacheTest installs. That fixture has no TearDown of its own and
    // relies on this line.
    AnimSetFileReader(nullptr);
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
  }
};

// ---- both forms ----------------------------------------------------------------------------
void ExpectSameTrack(const CTrackBase& a, const CTrackBase& b, const char* what) {
  SCOPED_TRACE(what);
  // Key count and key size must agree before the memcmp below, which reads both buffers with the
  // length worked out from a. An ASSERT leaves this helper only, so the caller carries on with its
  // next track.
  ASSERT_EQ(a.TotalKeys(), b.TotalKeys());
  ASSERT_EQ(a.KeyFrameSize(), b.KeyFrameSize());
  EXPECT_EQ(a.m_globalSeq, b.m_globalSeq);
  if (a.TotalKeys()) {
    // The base class does not know the value type, so keys are compared as raw bytes: time, value
    // and any tangents must match bit for bit. Two floats that are equal but differ in bits, such
    // as 0 and -0, would fail. Empty tracks are skipped because memcmp wants valid pointers even
    // for a length of 0.
    EXPECT_EQ(0, memcmp(a.m_keys, b.m_keys, (size_t)a.TotalKeys() * (uint32_t)a.KeyFrameSize()));
  }
  ASSERT_EQ(a.NumRanges(), b.NumRanges());
  for (uint32_t i = 0; i < a.NumRanges(); ++i) {
    EXPECT_EQ(a.Range(i).first, b.Range(i).first);
    EXPECT_EQ(a.Range(i).count, b.Range(i).count);
  }
}

// Adds the interpolation type, read here through the typed track. A failed ASSERT inside
// ExpectSameTrack returns from that function alone, so the type is still compared afterwards.
// Event tracks go to ExpectSameTrack directly.
template <class T>
void ExpectSameTyped(const CKeyFrameTrack<T>& a, const CKeyFrameTrack<T>& b, const char* what) {
  ExpectSameTrack(a, b, what);
  EXPECT_EQ(a.m_interpType, b.m_interpType) << what;
}

// Compares lights, emitters, ribbons, events and cameras. The count of each kind is asserted
// before its loop, since the loop indexes b with a's count; a mismatch ends the function and
// leaves the later kinds unchecked.
void ExpectSameEffects(HANIMDATA a, HANIMDATA b) {
  ASSERT_EQ(a->numLights, b->numLights);
  for (uint32_t i = 0; i < a->numLights; ++i) {
    const CAnimLight &x = a->lights[i], &y = b->lights[i];
    ExpectSameTyped(x.attenuationStart, y.attenuationStart, "attenuation start");
    ExpectSameTyped(x.attenuationEnd, y.attenuationEnd, "attenuation end");
    ExpectSameTyped(x.color, y.color, "light colour");
    ExpectSameTyped(x.intensity, y.intensity, "intensity");
    ExpectSameTyped(x.ambColor, y.ambColor, "ambient colour");
    ExpectSameTyped(x.ambIntensity, y.ambIntensity, "ambient intensity");
    ExpectSameTyped(x.visibility, y.visibility, "light visibility");
  }
  ASSERT_EQ(a->numEmitters, b->numEmitters);
  for (uint32_t i = 0; i < a->numEmitters; ++i) {
    const CAnimEmitter2 &x = a->emitters[i], &y = b->emitters[i];
    EXPECT_EQ(x.emitterParam, y.emitterParam);
    ExpectSameTyped(x.emissionRate, y.emissionRate, "emission rate");
    ExpectSameTyped(x.gravity, y.gravity, "gravity");
    ExpectSameTyped(x.longitude, y.longitude, "longitude");
    ExpectSameTyped(x.latitude, y.latitude, "latitude");
    ExpectSameTyped(x.speed, y.speed, "speed");
    ExpectSameTyped(x.variation, y.variation, "variation");
    ExpectSameTyped(x.length, y.length, "length");
    ExpectSameTyped(x.width, y.width, "width");
    ExpectSameTyped(x.zSource, y.zSource, "z source");
    ExpectSameTyped(x.visibility, y.visibility, "emitter visibility");
    ExpectSameTyped(x.lifeSpan, y.lifeSpan, "life span");
  }
  ASSERT_EQ(a->numRibbons, b->numRibbons);
  for (uint32_t i = 0; i < a->numRibbons; ++i) {
    const CAnimRibbon &x = a->ribbons[i], &y = b->ribbons[i];
    ExpectSameTyped(x.heightAbove, y.heightAbove, "height above");
    ExpectSameTyped(x.heightBelow, y.heightBelow, "height below");
    ExpectSameTyped(x.alpha, y.alpha, "ribbon alpha");
    ExpectSameTyped(x.color, y.color, "ribbon colour");
    ExpectSameTyped(x.textureSlot, y.textureSlot, "texture slot");
    ExpectSameTyped(x.visibility, y.visibility, "ribbon visibility");
  }
  ASSERT_EQ(a->numEvents, b->numEvents);
  for (uint32_t i = 0; i < a->numEvents; ++i)
    ExpectSameTrack(a->events[i].eventTrack, b->events[i].eventTrack, "event keys");
  ASSERT_EQ(a->numCameras, b->numCameras);
  for (uint32_t i = 0; i < a->numCameras; ++i) {
    const CAnimCamera &x = a->cameras[i], &y = b->cameras[i];
    EXPECT_STREQ(x.name, y.name);
    // The fixed camera points are compared by their bytes, as the keys are, so a rounding
    // difference between the two forms would show up.
    EXPECT_EQ(0, memcmp(&x.position, &y.position, sizeof x.position));
    EXPECT_EQ(0, memcmp(&x.target, &y.target, sizeof x.target));
    ExpectSameTyped(x.positionTrack, y.positionTrack, "camera position");
    ExpectSameTyped(x.roll, y.roll, "camera roll");
    ExpectSameTyped(x.targetTrack, y.targetTrack, "camera target");
    ExpectSameTyped(x.visibility, y.visibility, "camera visibility");
  }
}

// Walks the whole shared data of two animations, with a as the reference for the loop counts. The
// effects are handed to ExpectSameEffects at the end, so an ASSERT that fails earlier in this
// function also skips them.
void ExpectSameData(HANIMDATA a, HANIMDATA b) {
  EXPECT_EQ(a->flags, b->flags);
  ASSERT_EQ(a->obj.Count(), b->obj.Count());
  ASSERT_EQ(a->seq.Count(), b->seq.Count());
  for (uint32_t i = 0; i < a->seq.Count(); ++i) {
    EXPECT_STREQ(a->seq[i].name, b->seq[i].name);
    EXPECT_EQ(a->seq[i].start, b->seq[i].start);
    EXPECT_EQ(a->seq[i].end, b->seq[i].end);
    EXPECT_EQ(a->seq[i].frequency, b->seq[i].frequency);
    EXPECT_EQ(a->seq[i].blendTime, b->seq[i].blendTime);
    EXPECT_EQ(a->seq[i].flags, b->seq[i].flags);
  }
  // The number of global sequences is compared here, not their lengths.
  ASSERT_EQ(a->globalSeqs.Count(), b->globalSeqs.Count());
  for (uint32_t i = 0; i < a->obj.Count(); ++i) {
    const CAnimObj* x = a->obj[i];
    const CAnimObj* y = b->obj[i];
    // Adds the object's name to failures from the track comparisons below, whose own text says
    // just which kind of track differed.
    SCOPED_TRACE(x->name);
    EXPECT_STREQ(x->name, y->name);
    EXPECT_EQ(x->type, y->type);
    EXPECT_EQ(x->flags, y->flags);
    // Comparing child counts object by object catches a node hung under the wrong parent without
    // depending on the order of the children.
    EXPECT_EQ(x->children.Count(), y->children.Count());
    ExpectSameTyped(x->translation, y->translation, "translation");
    ExpectSameTyped(x->rotation, y->rotation, "rotation");
    ExpectSameTyped(x->scaling, y->scaling, "scaling");
  }
  for (uint32_t i = 0; i < a->numBones; ++i)
    EXPECT_EQ(a->bones[i].geosetAnimId, b->bones[i].geosetAnimId);
  ASSERT_EQ(a->numModelObjs, b->numModelObjs);
  for (uint32_t i = 0; i < a->numModelObjs; ++i) {
    EXPECT_EQ(a->modelObjs[i].geosetAnimId, b->modelObjs[i].geosetAnimId);
    ExpectSameTyped(a->modelObjs[i].visibility, b->modelObjs[i].visibility, "visibility");
  }
  ASSERT_EQ(a->numGeosetAnims, b->numGeosetAnims);
  for (uint32_t i = 0; i < a->numGeosetAnims; ++i) {
    ExpectSameTyped(a->geosetAnims[i].alpha, b->geosetAnims[i].alpha, "geoset alpha");
    ExpectSameTyped(a->geosetAnims[i].color, b->geosetAnims[i].color, "geoset colour");
  }
  ASSERT_EQ(a->texAnims.Count(), b->texAnims.Count());
  for (uint32_t i = 0; i < a->texAnims.Count(); ++i) {
    ExpectSameTyped(a->texAnims[i].translation, b->texAnims[i].translation, "tex translation");
    ExpectSameTyped(a->texAnims[i].rotation, b->texAnims[i].rotation, "tex rotation");
    ExpectSameTyped(a->texAnims[i].scaling, b->texAnims[i].scaling, "tex scaling");
  }
  ASSERT_EQ(a->numTexLayers, b->numTexLayers);
  for (uint32_t i = 0; i < a->numTexLayers; ++i) {
    EXPECT_EQ(a->texLayers[i].layerIndex, b->texLayers[i].layerIndex);
    ExpectSameTyped(a->texLayers[i].alpha, b->texLayers[i].alpha, "layer alpha");
    ExpectSameTyped(a->texLayers[i].textureId, b->texLayers[i].textureId, "layer texture");
  }
  ASSERT_EQ(a->geosetAnimIndex.Count(), b->geosetAnimIndex.Count());
  for (uint32_t i = 0; i < a->geosetAnimIndex.Count(); ++i)
    EXPECT_EQ(a->geosetAnimIndex[i], b->geosetAnimIndex[i]);
  ExpectSameEffects(a, b);
}

// The binary image (after the magic) of a description.
std::vector<uint8_t> ImageOf(const MDLDATA* mdl) {
  CMsgBuffer out;
  CStatus    status;
  // EXPECT rather than ASSERT, because an ASSERT needs a function that returns void.
  EXPECT_TRUE(MDLFileWriteBinaryTo(mdl, out, &status));
  // The writer's output begins with the 4-byte magic, while AnimCreateFromImage and the id map
  // function take the bytes after it.
  return std::vector<uint8_t>(out.Data() + 4, out.Data() + out.Bytes());
}

// Writes the image once, then creates from both forms under three flag sets: everything but the
// hit test shapes, low quality tracks, and no lights with the shapes kept. The last set moves
// object ids, so the two id maps and their dropped counts are compared as well.
void ExpectFormsAgree(const MDLDATA& mdl) {
  std::vector<uint8_t> image = ImageOf(&mdl);
  for (uint32_t flags : {0u, ANIM_CREATE_LOWQUALITY, ANIM_CREATE_NOLIGHTS | ANIM_CREATE_HITTEST}) {
    SCOPED_TRACE(flags);
    CStatus status;
    HANIM fromMdl   = AnimCreateFromMdl(&mdl, flags, &status);
    HANIM fromImage = AnimCreateFromImage(image.data(), (uint32_t)image.size(), flags);
    // Both handles must exist before their shared data is read. The status text can explain a
    // failure of the description form; the image form takes no status.
    ASSERT_TRUE(fromMdl && fromImage) << StatusLinesText(status);
    ExpectSameData(fromMdl->shared, fromImage->shared);
    // Both maps are sized by the object count of the description, before anything is dropped,
    // because they are indexed by the ids in the file.
    std::vector<uint32_t> mapA(mdl.objects.Count()), mapB(mdl.objects.Count());
    EXPECT_EQ(AnimBuildObjectIdMap(&mdl, flags, mapA.data()),
              AnimBuildObjectIdMapFromImage(image.data(), (uint32_t)image.size(), flags, mapB.data(),
                                            (uint32_t)mapB.size()));
    EXPECT_EQ(mapA, mapB);
    HandleClose(fromMdl);
    HandleClose(fromImage);
  }
}

// The binary image of a description without sequences, and the description itself.
std::vector<uint8_t> WithoutSequences(MDLDATA* mdl) {
  // Changes the caller's description in place, so anything created from mdl after this call has no
  // sequences either. The per-geoset sequence extents are emptied along with the sequences they
  // belong to.
  mdl->sequences.SetCount(0);
  for (uint32_t g = 0; g < mdl->geosets.Count(); ++g)
    mdl->geosets[g].sequenceExtents.SetCount(0);
  return ImageOf(mdl);
}

TEST_F(AnimCreateTest, BothFormsAgree) {
  MDLDATA mdl;
  // The generated model is compared in full first. WithoutSequences then strips the same object,
  // so the order of the two halves matters.
  ASSERT_TRUE(MDLGenBuild("skinned", &mdl));
  ExpectFormsAgree(mdl);
  // Without sequences the description form builds no node or integer tracks; the image keeps them.
  std::vector<uint8_t> image = WithoutSequences(&mdl);
  HANIM fromMdl   = AnimCreateFromMdl(&mdl, 0, nullptr);
  HANIM fromImage = AnimCreateFromImage(image.data(), (uint32_t)image.size(), 0);
  ASSERT_TRUE(fromMdl && fromImage);
  EXPECT_EQ(fromMdl->shared->bones[1].translation.TotalKeys(), 0u);
  EXPECT_EQ(fromImage->shared->bones[1].translation.TotalKeys(), 2u);
  // With no sequences to split them, the image's two keys fall into one range that covers both.
  EXPECT_EQ(fromImage->shared->bones[1].translation.NumRanges(), 1u);
  EXPECT_EQ(fromImage->shared->bones[1].translation.Range(0).count, 2u);
  EXPECT_EQ(fromImage->seqState.Count(), 0u);
  // Integer tracks are summed over the layers, so the test does not depend on which layer carries
  // the texture ids.
  uint32_t mdlIntKeys = 0, imageIntKeys = 0;
  for (uint32_t i = 0; i < fromMdl->shared->numTexLayers; ++i)
    mdlIntKeys += fromMdl->shared->texLayers[i].textureId.TotalKeys();
  for (uint32_t i = 0; i < fromImage->shared->numTexLayers; ++i)
    imageIntKeys += fromImage->shared->texLayers[i].textureId.TotalKeys();
  EXPECT_EQ(mdlIntKeys, 0u);
  EXPECT_EQ(imageIntKeys, 2u);
  HandleClose(fromMdl);
  HandleClose(fromImage);
}

TEST_F(AnimCreateTest, BothFormsAgreeOnEffects) {
  MDLDATA mdl;
  ASSERT_TRUE(MDLGenBuild("effects", &mdl));
  // Each kind must be present, or the loops and comparisons below would pass without having looked
  // at anything.
  ASSERT_TRUE(mdl.sequences.Count() && mdl.lights.Count() && mdl.particleEmitters.Count() &&
              mdl.particleEmitters2.Count() && mdl.ribbonEmitters.Count() && mdl.events.Count() &&
              mdl.cameras.Count());
  ExpectFormsAgree(mdl);
  // Ids: 0 bone, 1-3 lights, 4-5 first-generation emitters, 6-7 emitters, 8-9 ribbons, 10-12 events.
  const uint32_t N = ANIM_NONE;
  // A row gives the creation flags, the number of ids dropped and the new id for each old one, N
  // for dropped. With flags 0 the emitters 4 and 5 go, so id 6 becomes 4 and 12 becomes 10.
  // Without lights ids 1 to 3 go too: five are dropped, 6 becomes 1 and 12 becomes 7.
  const struct {
    uint32_t              flags, dropped;
    std::vector<uint32_t> map;
  } maps[] = {
    {0, 2, {0, 1, 2, 3, N, N, 4, 5, 6, 7, 8, 9, 10}},
    {ANIM_CREATE_NOLIGHTS, 5, {0, N, N, N, N, N, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& row : maps) {
    std::vector<uint32_t> map(mdl.objects.Count());
    EXPECT_EQ(AnimBuildObjectIdMap(&mdl, row.flags, map.data()), row.dropped);
    EXPECT_EQ(map, row.map);
  }
  HANIM a = AnimCreateFromMdl(&mdl, 0, nullptr);
  ASSERT_TRUE(a);
  const CAnimShared* s = a->shared;
  // The first-generation emitters take no object; the ids after them close up.
  EXPECT_EQ(s->obj.Count(), mdl.objects.Count() - mdl.particleEmitters.Count());
  // The id of the first dropped emitter, 4, now belongs to the first emitter of the second kind: 6
  // - 2 = 4.
  EXPECT_STREQ(s->obj[mdl.particleEmitters[0].objectId]->name, mdl.particleEmitters2[0].name);
  // The last event closes the list: its id 12 becomes 10, the final index of 11 objects.
  EXPECT_STREQ(s->obj[s->obj.Count() - 1]->name, mdl.events[mdl.events.Count() - 1].name);
  EXPECT_EQ(s->numCameras, mdl.cameras.Count());
  EXPECT_STREQ(s->cameras[0].name, mdl.cameras[0].name);
  // The emitter parameter is the description's squirt flag, taken over in the same order.
  for (uint32_t i = 0; i < s->numEmitters; ++i)
    EXPECT_EQ(s->emitters[i].emitterParam, mdl.particleEmitters2[i].squirt);
  HandleClose(a);

  // Without sequences the description keeps cameras and the squirt flag but builds no light,
  // emitter, ribbon or event tracks; the image keeps them all.
  std::vector<uint8_t> image = WithoutSequences(&mdl);
  HANIM fromMdl   = AnimCreateFromMdl(&mdl, 0, nullptr);
  HANIM fromImage = AnimCreateFromImage(image.data(), (uint32_t)image.size(), 0);
  ASSERT_TRUE(fromMdl && fromImage);
  // m comes from the description and i from the image. The shared loop over events below uses the
  // count of m for both.
  const CAnimShared *m = fromMdl->shared, *i = fromImage->shared;
  uint32_t mdlEvents = 0, imageEvents = 0;
  for (uint32_t e = 0; e < m->numEvents; ++e) {
    mdlEvents += m->events[e].eventTrack.TotalKeys();
    imageEvents += i->events[e].eventTrack.TotalKeys();
  }
  EXPECT_EQ(mdlEvents, 0u);
  EXPECT_GT(imageEvents, 0u);
  EXPECT_EQ(m->lights[0].intensity.TotalKeys(), 0u);
  EXPECT_GT(i->lights[0].intensity.TotalKeys(), 0u);
  EXPECT_EQ(m->emitters[0].speed.TotalKeys(), 0u);
  EXPECT_GT(i->emitters[0].speed.TotalKeys(), 0u);
  ASSERT_EQ(m->numEmitters, i->numEmitters);
  for (uint32_t e = 0; e < m->numEmitters; ++e)
    EXPECT_EQ(m->emitters[e].emitterParam, i->emitters[e].emitterParam);
  // Camera tracks survive in both forms, so their roll keys must match even though the light and
  // emitter tracks differ.
  ASSERT_EQ(m->numCameras, i->numCameras);
  for (uint32_t c = 0; c < m->numCameras; ++c)
    ExpectSameTyped(m->cameras[c].roll, i->cameras[c].roll, "camera roll");
  HandleClose(fromMdl);
  HandleClose(fromImage);
}

// ---- creation ----------------------------------------------------------------------------------
TEST_F(AnimCreateTest, ObjectIdMapsAndDroppedKinds) {
  // Ids: 0-1 bones, 2 light, 3 helper, 4 attachment, 5 emitter, 6 ribbon, 7 event, 8 shape.
  struct Row {
    uint32_t              flags;
    // The return value of the id map function, and also how far the object count falls below 9.
    uint32_t              dropped;
    std::vector<uint32_t> map;
  };
  const uint32_t N = ANIM_NONE;
  // Shapes stay only with ANIM_CREATE_HITTEST, and lights go with ANIM_CREATE_NOLIGHTS. Dropping
  // light 2 moves the helper from 3 to 2 and the event from 7 to 6. The last row drops both light
  // and shape, leaving seven objects.
  const Row rows[] = {
    {ANIM_CREATE_HITTEST, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {0, 1, {0, 1, 2, 3, 4, 5, 6, 7, N}},
    {ANIM_CREATE_HITTEST | ANIM_CREATE_NOLIGHTS, 1, {0, 1, N, 2, 3, 4, 5, 6, 7}},
    {ANIM_CREATE_NOLIGHTS, 2, {0, 1, N, 2, 3, 4, 5, 6, N}},
  };
  AnimImageParts parts;
  MDLBytes image = parts.Image();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    std::vector<uint32_t> map(9);
    EXPECT_EQ(AnimBuildObjectIdMapFromImage(image.Data(), (uint32_t)image.Size(), row.flags, map.data(), 9),
              row.dropped);
    EXPECT_EQ(map, row.map);
    // Building with the same flags must agree with the map: the object list is shorter by exactly
    // the dropped count.
    HANIM a = CreateFromBytes(image, row.flags);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->shared->obj.Count(), 9 - row.dropped);
    EXPECT_EQ(a->shared->lights.Count(), row.flags & ANIM_CREATE_NOLIGHTS ? 0u : 1u);
    // A kept hit test shape is counted among the bones, so the two real bones become three.
    EXPECT_EQ(a->shared->numBones, row.flags & ANIM_CREATE_HITTEST ? 3u : 2u);
    HandleClose(a);
  }
  // Lights after the shapes: later ids move down by both ranges.
  MDLDATA mdl;
  // Five bare objects give the map its length. The shape and the light below then claim ids 1 and
  // 3 among them.
  for (int i = 0; i < 5; ++i)
    mdl.objects.New();
  mdl.hitTestShapes.New()->objectId = 1;
  mdl.lights.New()->objectId = 3;
  std::vector<uint32_t> map(5);
  // Ids 1 and 3 are dropped. Id 2 has one dropped id before it and becomes 1; id 4 has two and
  // becomes 2.
  EXPECT_EQ(AnimBuildObjectIdMap(&mdl, ANIM_CREATE_NOLIGHTS, map.data()), 2u);
  EXPECT_EQ(map, (std::vector<uint32_t>{0, N, 1, N, 2}));
}

TEST_F(AnimCreateTest, NodeFlagsChainAndFinish) {
  struct Row { uint32_t file; uint8_t flags; };
  // The file bits are not translated one by one. 0x40 alone gives 0x20, but together with 0x10 the
  // result is just 0x08. The last row holds bits that leave no flag behind.
  const Row rows[] = {
    {0x8 | 0x20, 0x38}, {0x10 | 0x40, 0x08}, {0x20, 0x10}, {0x40, 0x20}, {0x4000 | 0x1, 0x40}, {0x80 | 0x100, 0},
  };
  for (const Row& row : rows) {
    AnimImageParts parts;
    // Replaces the stock helper with one at the same id 3 but with parent -1. The shapes are kept,
    // so no id moves and the object is still found at obj[3].
    parts.help = CountedSection("HELP", 1, MDLBytes::Node("Helper", 3, -1, row.file));
    HANIM a = CreateFromBytes(parts.Image(), ANIM_CREATE_HITTEST);
    ASSERT_TRUE(a);
    // The helper is a root: the don't-inherit bits go.
    EXPECT_EQ(a->shared->obj[3]->flags, row.flags) << row.file;
    HandleClose(a);
  }
  AnimImageParts parts;
  // Nothing is dropped with these flags, so the indices used below are the ids from the image.
  HANIM a = CreateFromBytes(parts.Image(), ANIM_CREATE_HITTEST | ANIM_CREATE_MOTIONBLEND);
  ASSERT_TRUE(a);
  HANIMDATA s = a->shared;
  EXPECT_EQ(s->flags, ANIMDATA_BUILT | ANIMDATA_BONES_ANIMATED | ANIMDATA_GEOSET_ALPHA);
  ASSERT_EQ(s->roots.Count(), 1u);
  EXPECT_EQ(s->obj[0]->children.Count(), 6u);   // arm, light, emitter, ribbon, event, shape
  // The arm does not inherit rotation, but nothing above it animates rotation.
  EXPECT_EQ(s->obj[1]->flags, 0);
  EXPECT_EQ(s->emitters[0].emitterParam, 1u);
  // The texture slot is an integer track and is therefore built without interpolation.
  EXPECT_EQ(s->ribbons[0].textureSlot.m_interpType, TRACK_DONTINTERP);
  // Range 1 belongs to the second sequence, which holds a single event key.
  EXPECT_EQ(s->events[0].eventTrack.Range(1).count, 1u);
  EXPECT_EQ(s->bones[1].geosetAnimId, ANIM_NO_GEOSETANIM);
  EXPECT_EQ(s->bones[0].geosetAnimId, 0);
  EXPECT_EQ(s->bones[2].geosetAnimId, ANIM_NO_GEOSETANIM);   // the shape
  EXPECT_EQ(a->flags & ANIM_FLAG_MOTIONBLEND, ANIM_FLAG_MOTIONBLEND);
  // Motion blending needs one blend state per object, and all nine objects are present.
  EXPECT_EQ(a->blendState.Count(), 9u);
  // The caller holds the one reference, and HandleClose gives it back.
  EXPECT_EQ(a->m_refcount, 1);
  HandleClose(a);
}

TEST_F(AnimCreateTest, NothingAnimatedAndNoSequences) {
  AnimImageParts parts;
  const float lo[3] = {}, hi[3] = {};
  MDLBytes quiet;
  // The smallest image with content: a model that counts one object and a helper with id 0, no
  // parent and no tracks.
  quiet.Raw(MDLBytes().Section("MODL", MDLBytes::Model("m", "", 1, lo, hi, 0, 1))).Raw(CountedSection("HELP", 1, MDLBytes::Node("Helper", 0, -1, 0)));
  HANIM a = CreateFromBytes(quiet, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(AnimGetDataFlags(a), ANIMDATA_BUILT | ANIMDATA_NOTHING_ANIMATED);
  // State is kept per sequence, so without sequences the list is empty although creation succeeds.
  EXPECT_EQ(a->seqState.Count(), 0u);
  HandleClose(a);
  // Without SEQS every track has one range over all its keys.
  parts.seqs = MDLBytes();
  a = CreateFromBytes(parts.Image(), 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->shared->bones[0].translation.NumRanges(), 1u);
  // The range spans both stored keys, where sequences would have divided them by time.
  EXPECT_EQ(a->shared->bones[0].translation.Range(0).count, 2u);
  EXPECT_EQ(a->shared->events[0].eventTrack.Range(0).count, 2u);
  HandleClose(a);
}

// An object whose only animation is a flag still needs evaluating every frame.
TEST_F(AnimCreateTest, FlagOnlyObjectsAreAnimated) {
  struct Row {
    const char* name;
    const char* tag;
    uint32_t    fileFlags;
    uint8_t     dataFlags;
  };
  // The same file bit 0x4000 has different effects by section. On a bone it sets the
  // bones-animated flag; on a helper it just stops the data from being marked as having nothing
  // animated.
  const Row rows[] = {
      {"plain bone", "BONE", 0, ANIMDATA_BUILT | ANIMDATA_NOTHING_ANIMATED},
      {"billboarded bone", "BONE", 0x8, ANIMDATA_BUILT | ANIMDATA_BONES_ANIMATED},
      {"projected bone", "BONE", 0x4000, ANIMDATA_BUILT | ANIMDATA_BONES_ANIMATED},
      {"projected helper", "HELP", 0x4000, ANIMDATA_BUILT},
  };
  const float lo[3] = {}, hi[3] = {};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MDLBytes node = MDLBytes::Node("Node", 0, -1, row.fileFlags);
    // A bone record carries two more 32-bit fields after its node, which a helper record lacks.
    // Without them the section would end inside the record.
    if (!strcmp(row.tag, "BONE"))
      node.U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    MDLBytes image;
    image.Raw(MDLBytes().Section("MODL", MDLBytes::Model("m", "", 1, lo, hi, 0, 1)))
        .Raw(CountedSection(row.tag, 1, node));
    HANIM a = CreateFromBytes(image, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(AnimGetDataFlags(a), row.dataFlags);
    HandleClose(a);
  }
}

// ---- malformed images ------------------------------------------------------------------------
TEST_F(AnimCreateTest, MalformedImagesFailWithTheirCheck) {
  // Each row damages one part of an otherwise good image and names a piece of the message expected
  // from the check that catches it. The text is matched as a substring, so rewording a check in
  // the loader means changing its row here.
  struct Row {
    const char*                          name;
    std::function<void(AnimImageParts&)> damage;
    const char*                          check;
  };
  // Rebuilds the helper, id 3 below bone 1, with the given track chunks, so that the damage lies
  // in the chunks and not in the node around them.
  auto helper = [](const MDLBytes& chunks) {
    return CountedSection("HELP", 1, MDLBytes::Node("Helper", 3, 1, 0, chunks));
  };
  const Row rows[] = {
    {"truncated chunk header",
     [&](AnimImageParts& p) { p.help = helper(MDLBytes().Tag("KGTR").U32(1)); }, "chunk header"},
    {"keys past the record",
     [&](AnimImageParts& p) { p.help = helper(MDLBytes::Track("KGTR", 5, 1, -1, MDLBytes().Zeros(16))); },
     "dataDone >= data"},
    {"key count 0", [&](AnimImageParts& p) { p.help = helper(MDLBytes::Track("KGTR", 0, 1, -1, MDLBytes())); },
     "numKeys > 0"},
    {"type 4", [&](AnimImageParts& p) { p.help = helper(MDLBytes::Track("KGTR", 1, 4, -1, MDLBytes().Zeros(16))); },
     "mdlTrackType < NUM_TRACK_TYPES"},
    {"global sequence id beyond the count",
     [&](AnimImageParts& p) { p.help = helper(AnimImageParts::VectorTrack("KGTR", 1)); },
     "m_globalSeq < globalSeqs.Count()"},
    {"GLBS of 10 bytes", [](AnimImageParts& p) { p.glbs = MDLBytes().Section("GLBS", MDLBytes().Zeros(10)); },
     "(numGlobalSeqs * sizeof(MDLGLOBALSEQSECTION)) == sectionBytes"},
    {"sequence count 0", [](AnimImageParts& p) { p.seqs = MDLBytes().Section("SEQS", MDLBytes().U32(0)); },
     "numSequences"},
    {"sequence records short of the section",
     [](AnimImageParts& p) {
       // The count says one record, and that record is complete. The 4 zero bytes after it are
       // still inside the section, so reading stops short of the section's end.
       MDLBytes s;
       s.U32(1);
       AnimImageParts::AddSeq(s, "A", 0, 10, 1, 0);
       p.seqs = MDLBytes().Section("SEQS", s.Zeros(4));
     },
     "seqDataDone == data"},
    {"sequence ending before its start",
     [](AnimImageParts& p) {
       MDLBytes s;
       s.U32(1);
       // The start of 100 lies after the end of 10; the record is well formed otherwise.
       AnimImageParts::AddSeq(s, "A", 100, 10, 1, 0);
       p.seqs = MDLBytes().Section("SEQS", s);
     },
     "seq.start <= seq.end"},
    {"helper records long of the section",
     [&](AnimImageParts& p) {
       // One full helper is followed by 4 spare bytes that the count of 1 does not cover.
       p.help = CountedSection("HELP", 1, MDLBytes().Raw(MDLBytes::Node("Helper", 3, 1, 0)).U32(0));
     },
     "data == dataDone"},
    {"node chunks short of the node size",
     [&](AnimImageParts& p) {
       // The 8 zero bytes are counted in the node's size but match no chunk tag, so the node ends
       // later than its last chunk.
       MDLBytes node = MDLBytes::Node("Helper", 3, 1, 0, MDLBytes().Zeros(8));
       p.help = CountedSection("HELP", 1, node);
     },
     "data == dataDone"},
    {"light element long of its chunks",
     [](AnimImageParts& p) {
       p.lite = CountedSection("LITE", 1, SizedElement(MDLBytes().Raw(MDLBytes::Node("Light", 2, 0, 0)).Zeros(48)));
     },
     "data == (fileData + sectionLength)"},
    {"object id beyond the count", [&](AnimImageParts& p) { p.help = CountedSection("HELP", 1, MDLBytes::Node("H", 9, 1, 0)); },
     "index (0x00000009), array size (0x00000009)"},
    {"duplicate id", [&](AnimImageParts& p) { p.help = CountedSection("HELP", 1, MDLBytes::Node("H", 1, 0, 0)); },
     "duplicate object ID"},
    {"MODL count 0xFFFFFFFF",
     [](AnimImageParts& p) {
       const float lo[3] = {}, hi[3] = {};
       // The object count is the last argument. The largest 32-bit value has to be turned down by
       // the count's own check, before any node is read against it.
       p.modl = MDLBytes().Section("MODL", MDLBytes::Model("m", "", 1, lo, hi, 0, 0xFFFFFFFF));
     },
     "MODL object count"},
    {"missing MODL", [](AnimImageParts& p) { p.modl = MDLBytes(); }, "data != 0"},
    {"a parent cycle", [&](AnimImageParts& p) { p.bone = CountedSection("BONE", 2,
         MDLBytes().Raw(MDLBytes::Node("Root", 0, 1, 0)).U32(0).U32(0).Raw(MDLBytes::Node("Arm", 1, 0, 0)).U32(0).U32(0)); },
     "parent cycle"},
    {"a node below a dropped light",
     [&](AnimImageParts& p) { p.help = CountedSection("HELP", 1, MDLBytes::Node("Helper", 3, 2, 0)); },
     "parentId != 0xffffffff"},
    {"GEOA geoset id beyond the geosets", [](AnimImageParts& p) { p.geoa = AnimImageParts::GeosetAnimSection(8); },
     "index (0x00000008), array size (0x00000008)"},
    {"more animated layers than counted", [](AnimImageParts& p) { p.mtls = AnimImageParts::Materials(1, true); },
     "animated layers <= numTexLayers"},
    {"material without layers",
     [](AnimImageParts& p) {
       p.mtls = MDLBytes().Section("MTLS", MDLBytes().U32(1).U32(0).Raw(SizedElement(MDLBytes().U32(0).U32(0))));
     },
     "numLayers"},
    {"an id no node fills",
     [](AnimImageParts& p) {
       const float lo[3] = {}, hi[3] = {};
       // The count says 10 while the nodes fill ids 0 to 8, so id 9 stays empty and the final pass
       // over the objects finds the gap.
       p.modl = MDLBytes().Section("MODL", MDLBytes::Model("m", "", 1, lo, hi, 0, 10));
     },
     "animobj"},
    {"KEVT past the element",
     [](AnimImageParts& p) {
       MDLBytes ev;
       // Announces 3 event times but supplies one: 12 bytes are needed and 4 are there.
       ev.Raw(MDLBytes::Node("Step", 7, 0, 0)).Tag("KEVT").U32(3).I32(-1).I32(100);
       p.evts = CountedSection("EVTS", 1, SizedElement(ev));
     },
     "dataDone >= data"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Fresh parts for each row, so that one row's damage cannot reach the next.
    AnimImageParts parts;
    row.damage(parts);
    s_messages.clear();
    // The flags are chosen by the row's name, so renaming the "dropped light" row would change
    // what it tests. That row needs light 2 removed to leave its helper without a valid parent.
    // The others keep every object, which holds the ids and the array size of 9 quoted in their
    // messages steady.
    uint32_t flags = strstr(row.name, "dropped light") ? ANIM_CREATE_NOLIGHTS : ANIM_CREATE_HITTEST;
    HANIM a = CreateFromBytes(parts.Image(), flags);
    EXPECT_EQ(a, nullptr);
    // Exactly one message: the first failed check has to stop the load without a trail of
    // follow-up errors. ASSERT also guards the s_messages[0] below; when it fails, the remaining
    // rows do not run.
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_NE(s_messages[0].find(row.check), std::string::npos) << s_messages[0];
  }
  // The untouched image builds.
  AnimImageParts parts;
  // The control case: since this image loads under the same flags, the failures above come from
  // the damage and not from the stock parts.
  HANIM a = CreateFromBytes(parts.Image(), ANIM_CREATE_HITTEST);
  EXPECT_TRUE(a);
  HandleClose(a);
}

// ---- the cache -------------------------------------------------------------------------------
std::map<std::string, std::function<void(MDLDATA*)>> s_files;
// Number of reader calls since the last reset. An unchanged count after a create means the file
// was not asked for again.
int s_reads = 0;

// Counts the call before looking the path up, so misses are counted too. The lookup is an exact
// string match: a differently spelled path is found only if the cache recognises it before coming
// here. Unknown paths return 0, the reader's failure result.
int CountingReader(const char* path, MDLDATA* mdl, CStatus*) {
  ++s_reads;
  auto it = s_files.find(path);
  if (it == s_files.end())
    return 0;
  it->second(mdl);
  return 1;
}

void Skinned(MDLDATA* mdl) { MDLGenBuild("skinned", mdl); }
// A file that loads properly but has nothing to animate: one root helper, no tracks and no
// sequences.
void Quiet(MDLDATA* mdl) {
  MDLGENOBJECT* helper = mdl->helpers.New();
  helper->parent = -1;
  // The object count is set for the one helper before the table is rebuilt from the node lists.
  mdl->objects.SetCount(1);
  MDLFileRebuildObjectTable(mdl);
}
// Makes a model refer to another file for its animation. The copy is bounded by MDL_PATH_CHARS.
void Naming(const char* name, MDLDATA* mdl) { YStrCopy(mdl->model.animationFile, name, MDL_PATH_CHARS); }

class AnimCacheTest : public AnimCreateTest {
protected:
  // The base SetUp must run first, because it starts the animation module. The counter and the
  // file table are then reset for each test, before the reader that uses them is installed.
  void SetUp() override {
    AnimCreateTest::SetUp();
    s_reads = 0;
    // A and B name each other, the way back in a different case and with the other slash.
    // Following such names without a limit would go round forever.
    s_files = {
      {"Anims\\Shared.mdx", Skinned},
      {"Anims\\Quiet.mdx", Quiet},
      {"Anims\\A.mdx", [](MDLDATA* m) { Naming("Anims\\B.mdx", m); }},
      {"Anims\\B.mdx", [](MDLDATA* m) { Naming("anims/a.mdx", m); }},
    };
    AnimSetFileReader(CountingReader);
  }
};

TEST_F(AnimCacheTest, SharedFileReadOnce) {
  MDLDATA model;
  // The model has no animation of its own and just names the shared file, so creating from it
  // leads through the file cache.
  Naming("Anims\\Shared.mdx", &model);
  HANIM first = AnimCreateFromMdl(&model, 0, nullptr);
  ASSERT_TRUE(first);
  // Serves as a marker: a handle that comes back without the callback has been reset, one that
  // still has it was passed on as it stood.
  first->doneCallback = [](void*) { return 1; };
  // The first still holds it: a reset copy on the same data.
  HANIM second = AnimCreateFromFile("anims/shared.MDX", 0, nullptr);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // Two instances, one set of tracks. The lower-case name with a forward slash finds the entry
  // made under "Anims\\Shared.mdx", which the unchanged read count below confirms.
  EXPECT_EQ(second->shared, first->shared);
  EXPECT_EQ(second->doneCallback, nullptr);
  EXPECT_EQ(s_reads, 1);
  HandleClose(second);
  HandleClose(first);
  // Released: the cached instance itself, reset.
  HANIM third = AnimCreateFromMdl(&model, ANIM_CREATE_MOTIONBLEND, nullptr);
  // With both handles closed the cache still owns the instance and hands the same pointer out
  // again, with the callback gone.
  EXPECT_EQ(third, first);
  EXPECT_EQ(third->doneCallback, nullptr);
  // Motion blending is a property of the instance, so it is applied to the cached data without a
  // second entry or a new read.
  EXPECT_TRUE(third->flags & ANIM_FLAG_MOTIONBLEND);
  EXPECT_EQ(s_reads, 1);
  // Other flags that change the build: a second entry.
  HANIM other = AnimCreateFromFile("Anims\\Shared.mdx", ANIM_CREATE_LOWQUALITY, nullptr);
  ASSERT_TRUE(other);
  // Low quality changes the built tracks, so it cannot share the data: the file is read again and
  // the cache grows to two entries.
  EXPECT_NE(other->shared, third->shared);
  EXPECT_EQ(s_reads, 2);
  EXPECT_EQ(AnimCacheCount(), 2u);
  HandleClose(other);
  HandleClose(third);
}

TEST_F(AnimCacheTest, NegativeEntriesChainsAndNames) {
  CStatus status;
  EXPECT_EQ(AnimCreateFromFile("Anims\\Quiet.mdx", 0, &status), nullptr);
  // The second request also returns null, but from memory: the cache records that the file has
  // nothing to animate, and the count stays at one read.
  EXPECT_EQ(AnimCreateFromFile("Anims\\Quiet.mdx", 0, &status), nullptr);
  EXPECT_EQ(s_reads, 1);
  EXPECT_EQ(AnimCreateFromFile("Anims\\A.mdx", 0, &status), nullptr);
  // A file that refers to a further animation file is refused at the first step, so the loop
  // between A and B is not followed.
  EXPECT_NE(StatusLinesText(status).find("chain refused"), std::string::npos);
  EXPECT_EQ(AnimCreateFromFile("Anims\\Missing.mdx", 0, &status), nullptr);
  EXPECT_EQ(AnimCacheCount(), 1u);   // missing and chained files are not cached
  s_reads = 0;
  // Covers a leading parent step, parent steps that climb out after a valid folder, both kinds of
  // leading slash, a drive letter and the empty name.
  for (const char* name : {"..\\Secret.mdx", "Anims\\..\\..\\x.mdx", "\\abs.mdx", "/abs.mdx", "C:\\x.mdx", ""}) {
    // Cleared for each name, or the "refused" left by an earlier one would satisfy the check.
    status.Clear();
    EXPECT_EQ(AnimCreateFromFile(name, 0, &status), nullptr) << name;
    EXPECT_NE(StatusLinesText(status).find("refused"), std::string::npos) << name;
  }
  // The names are turned down before the reader is called, not because the reader failed to find
  // them.
  EXPECT_EQ(s_reads, 0);
}

}  // namespace
