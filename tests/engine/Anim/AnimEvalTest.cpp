/*
 * Poses small models and compares the resulting bone matrices, geoset colours and layer values
 * with results worked out by hand. A test fills an AnimModel with objects and keys, finishes it,
 * and calls Calc, which reads the sequence state and the current matrix stack entry and writes
 * into the render data. Matrices act on row vectors, so in a product the left one applies first.
 * State carries over between Calc calls, and several tests depend on that to see which values are
 * read again and which are left alone.
 */
#include "Anim/AnimEval.h"

#include "AnimModelSupport.h"
#include "Quillan/CMath.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using NQuillan::C34Matrix;
using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;
using NQuillan::CMath;

namespace {

const float kPi = 3.14159265f;

C4Quaternion AboutZ(float angle) { return C4Quaternion::FromAxisAngle(angle, C3Vector(0, 0, 1)); }
C4Quaternion AboutX(float angle) { return C4Quaternion::FromAxisAngle(angle, C3Vector(1, 0, 0)); }

// World placement: rotated 90 degrees about z, uniform scale 2, translated.
C34Matrix Base() {
  // Later calls act on a point earlier: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and
  // moved to (10, 22, 30).
  C34Matrix m;
  m.Translate(C3Vector(10, 20, 30));
  m.Rotate(AboutZ(kPi / 2));
  m.Scale(2.0f);
  return m;
}

C3Vector Through(const C3Vector& p, const C34Matrix& m) { return p * m; }

// Expands along row a of the linear part. A pure rotation gives 1, a mirrored one -1, and a
// uniform scale s gives its cube.
float Det(const C34Matrix& m) {
  return m.a0 * (m.b1 * m.c2 - m.b2 * m.c1) - m.a1 * (m.b0 * m.c2 - m.b2 * m.c0) + m.a2 * (m.b0 * m.c1 - m.b1 * m.c0);
}

// Relies on the rows lying one after another as twelve floats from a0. Rows 0 to 2 are the images
// of the x, y and z axes; row 3 is the translation.
C3Vector RowOf(const C34Matrix& m, int r) { return C3Vector((&m.a0)[r * 3], (&m.a0)[r * 3 + 1], (&m.a0)[r * 3 + 2]); }

}  // namespace

TEST(AnimEvalTest, ChainUnderBase) {
  AnimModel m({{0, 1000}}, {0, 0, 0, 3});
  CAnimBone* root  = m.Bone();
  CAnimBone* plain = m.Bone(0, 0, C3Vector(1, 0, 0));
  CAnimBone* turn  = m.Bone(0, 0, C3Vector(1, 0, 0));
  m.Rotations(turn->rotation, {{0, AboutZ(kPi / 2)}});
  m.Finish();
  {
    MatrixScope world(Base());
    m.Calc();
    // One entry below plus the one pushed by the scope: Calc must leave the stack as deep as it
    // found it.
    EXPECT_EQ(MatrixStackCount(), 2u);
  }
  EXPECT_TRUE(Near(m.bones[root->splitIndex], Base()));
  // A pivot without keys changes nothing, because the output maps model points and the move to the
  // pivot and back cancels out.
  EXPECT_TRUE(Near(m.bones[plain->splitIndex], Base()));
  // The rotation turns about the pivot: the pivot stays, (2, 0, 0) goes to (1, 1, 0).
  const C34Matrix& t = m.bones[turn->splitIndex];
  EXPECT_TRUE(Near(Through(C3Vector(1, 0, 0), t), Through(C3Vector(1, 0, 0), Base())));
  EXPECT_TRUE(Near(Through(C3Vector(2, 0, 0), t), Through(C3Vector(1, 1, 0), Base())));
}

// A parent with translation, rotation (90 degrees about x) and scale (3) tracks under the base;
// a child without keys and with each combination of the don't-inherit bits.
TEST(AnimEvalTest, DontInheritCombinations) {
  const C34Matrix base = Base();
  C34Matrix rz;   // base axes, unscaled
  rz.Rotate(AboutZ(kPi / 2));
  // Applies the parent's turn about x first and the base's turn about z second, as for a child
  // that inherits both.
  C34Matrix rxrz = rz;
  rxrz.Rotate(AboutX(kPi / 2));
  C34Matrix parentExpect = base;
  parentExpect.Translate(C3Vector(1, 2, 3));
  parentExpect.Rotate(AboutX(kPi / 2));
  parentExpect.Scale(3.0f);
  const C3Vector parentOrigin = parentExpect.Translation();
  const C3Vector baseOrigin   = base.Translation();
  // Bit 0x01 refuses the parent's translation, 0x02 its scale and 0x04 its rotation. What is
  // refused falls back to the base, not to identity: the scale is 2 x 3 = 6 when inherited and 2
  // when not, and the origin becomes the base's.
  struct Row {
    uint8_t  flags;
    C34Matrix linear;     // expected rows a, b, c (row d unused)
    C3Vector origin;
  } rows[] = {
      {0x00, rxrz * 6.0f, parentOrigin},
      {0x01, rxrz * 6.0f, baseOrigin},
      {0x02, rxrz * 2.0f, parentOrigin},
      {0x03, rxrz * 2.0f, baseOrigin},
      {0x04, rz * 6.0f, parentOrigin},
      {0x05, rz * 6.0f, baseOrigin},
      {0x06, rz * 2.0f, parentOrigin},
      {0x07, rz * 2.0f, baseOrigin},
  };
  for (const Row& r : rows) {
    AnimModel m({{0, 1000}}, {0, 0, 0, 2});
    CAnimBone* parent = m.Bone();
    m.Keys(parent->translation, {std::pair<int32_t, C3Vector>{0, C3Vector(1, 2, 3)}});
    m.Rotations(parent->rotation, {{0, AboutX(kPi / 2)}});
    m.Keys(parent->scaling, {std::pair<int32_t, C3Vector>{0, C3Vector(3, 3, 3)}});
    CAnimBone* child = m.Bone(0, r.flags);
    m.Finish();
    {
      MatrixScope world(base);
      m.Calc();
    }
    const C34Matrix& got = m.bones[child->splitIndex];
    EXPECT_TRUE(Near(m.bones[parent->splitIndex], parentExpect)) << int(r.flags);
    C34Matrix linear = got;
    // The expected linear parts carry no meaningful row d, so it is blanked on both sides and the
    // origin is compared separately.
    linear.d0 = linear.d1 = linear.d2 = 0;
    C34Matrix want = r.linear;
    want.d0 = want.d1 = want.d2 = 0;
    EXPECT_TRUE(Near(linear, want)) << "flags " << int(r.flags);
    EXPECT_TRUE(Near(got.Translation(), r.origin)) << "flags " << int(r.flags);
  }
}

// The bits 0x08, 0x10 and 0x20 each lock one axis and 0x38 together means the full billboard. A
// pair such as 0x18 is neither, and leaves the bone unturned.
TEST(AnimEvalTest, BillboardsAreProperRotations) {
  struct Row {
    uint8_t flags;
    bool    turns;
  } rows[] = {{0x08, true}, {0x10, true}, {0x20, true}, {0x38, true}, {0x18, false}, {0x28, false}};
  for (const Row& r : rows) {
    AnimModel m({{0, 1000}}, {0, 0, 0, 1});
    CAnimBone* b = m.Bone(ANIM_NONE, r.flags);
    m.Finish();
    // This vector is not of unit length, so a determinant of 1 also shows that its length does not
    // leak into the matrix as scale.
    m.cameraVector = C3Vector(0.3f, -0.8f, 0.5f);
    m.Calc();
    const C34Matrix& got = m.bones[b->splitIndex];
    EXPECT_NEAR(Det(got), 1.0f, 1e-4f) << int(r.flags);
    EXPECT_EQ(!Near(got, C34Matrix()), r.turns) << int(r.flags);
  }
  // The full billboard turns the object's x axis towards the viewer.
  AnimModel m({{0, 1000}}, {0, 0, 0, 1});
  CAnimBone* b = m.Bone(ANIM_NONE, 0x38);
  m.Finish();
  // The length 2 is normalised away and the sign flips: the camera vector points away from the
  // viewer, so x ends up at (0, -1, 0).
  m.cameraVector = C3Vector(0, 2, 0);
  m.Calc();
  EXPECT_TRUE(Near(RowOf(m.bones[b->splitIndex], 0), C3Vector(0, -1, 0)));
  // A zero camera vector skips the billboard instead of ending the program.
  m.cameraVector = C3Vector(0, 0, 0);
  m.Calc();
  EXPECT_TRUE(Near(m.bones[b->splitIndex], C34Matrix()));
}

// With a rotation track: a full billboard replaces the rows first and the rotation turns it
// (R x B), a locked billboard comes after the rotation and keeps the rotated row of its axis.
TEST(AnimEvalTest, BillboardsAndTheRotationTrackInTheirOrder) {
  // The axis has unit length (1/9 + 4/9 + 4/9 = 1) and lies along none of the coordinate axes, so
  // the rotation moves all three rows.
  const C4Quaternion q = C4Quaternion::FromAxisAngle(0.7f, C3Vector(1.0f / 3, 2.0f / 3, 2.0f / 3));
  AnimModel m({{0, 1000}}, {0, 0, 0, 9});
  CAnimBone* plain = m.Bone(ANIM_NONE, 0);
  const uint8_t modes[] = {0x08, 0x10, 0x20, 0x38};
  CAnimBone* turned[4];
  CAnimBone* still[4];
  // Bones come in pairs per mode, one with the rotation key and one without. The still bone
  // supplies B alone and the plain bone R alone, which gives nine bones in total.
  for (int i = 0; i < 4; ++i) {
    turned[i] = m.Bone(ANIM_NONE, modes[i]);
    still[i]  = m.Bone(ANIM_NONE, modes[i]);
    m.Rotations(turned[i]->rotation, {{0, q}});
  }
  m.Rotations(plain->rotation, {{0, q}});
  m.Finish();
  m.cameraVector = C3Vector(0.3f, -0.8f, 0.5f);
  m.Calc();
  const C34Matrix& r = m.bones[plain->splitIndex];
  // Mode i locks axis i, so row i is the one that must equal the row of the plain rotation.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Near(RowOf(m.bones[turned[i]->splitIndex], i), RowOf(r, i))) << int(modes[i]);
  EXPECT_TRUE(Near(m.bones[turned[3]->splitIndex], r * m.bones[still[3]->splitIndex]));
  // Guards against a full billboard that ignores the track.
  EXPECT_FALSE(Near(m.bones[turned[3]->splitIndex], m.bones[still[3]->splitIndex]));
}

TEST(AnimEvalTest, LookAtPointSuppressesTheRotationTrack) {
  AnimModel m({{0, 1000}}, {0, 0, 0, 1});
  CAnimBone* b = m.Bone(ANIM_NONE, 0, C3Vector(), "Head");
  m.Rotations(b->rotation, {{0, AboutZ(kPi / 2)}});
  m.Finish();
  m.Calc();
  // Baseline: without a target the track's 90 degrees are visible.
  EXPECT_FALSE(Near(m.bones[0], C34Matrix()));
  // The target lies on +x, where the x axis already points, so looking at it needs no turn. An
  // identity result therefore means that the track was not applied.
  ASSERT_EQ(AnimSetBoneLookAtPoint(m.unique, 0, C3Vector(5, 0, 0)), 1);
  m.Calc();
  EXPECT_TRUE(Near(m.bones[0], C34Matrix()));
  // Towards +y: the x axis turns onto y.
  AnimSetBoneLookAtPoint(m.unique, 0, C3Vector(0, 5, 0));
  m.Calc();
  EXPECT_TRUE(Near(RowOf(m.bones[0], 0), C3Vector(0, 1, 0)));
  // A target on the origin gives no rotation.
  AnimSetBoneLookAtPoint(m.unique, 0, C3Vector(0, 0, 0));
  m.Calc();
  EXPECT_TRUE(Near(m.bones[0], C34Matrix()));
  // The track takes effect again after clearing, although its single key was already read by an
  // earlier call.
  AnimClearBoneLookAtPoint(m.unique, 0);
  m.Calc();
  EXPECT_FALSE(Near(m.bones[0], C34Matrix()));
}

namespace {
// The callback is a plain function without a context argument, so what it records lives in
// statics. They outlast a test, so calls and answer must be set before use.
struct Ground {
  static inline C3Vector bottom, top;
  static inline int      calls  = 0;
  static inline int      answer = 1;
  // The height is written even when the answer is 0, which lets the test show that a refused
  // height is ignored.
  static int Callback(const C3Vector& b, const C3Vector& t, float* height) {
    bottom = b;
    top    = t;
    ++calls;
    *height = 5.0f;
    return answer;
  }
};
}  // namespace

TEST(AnimEvalTest, GroundProjection) {
  AnimModel m({{0, 1000}}, {0, 0, 0, 1});
  CAnimBone* b = m.Bone(ANIM_NONE, ANIMOBJ_PROJECT, C3Vector(1, 2, 3));
  m.Keys(b->scaling, {std::pair<int32_t, C3Vector>{0, C3Vector(1, 1, 1)}});
  m.Finish();
  m.worldOffset = C3Vector(100, 200, 300);
  ANIMGROUNDCALLBACK saved;
  float savedReach;
  // The callback is held outside the model, so the previous one is saved here and put back at the
  // end for later tests.
  AnimGetGroundCallback(&saved, &savedReach);
  AnimSetGroundCallback(Ground::Callback, 20.0f);
  Ground::calls = 0;
  Ground::answer = 1;
  m.Calc();
  EXPECT_EQ(Ground::calls, 1);
  // Pivot plus world offset is (101, 202, 303); the reach of 20 goes both ways along z, giving 283
  // and 323.
  EXPECT_TRUE(Near(Ground::bottom, C3Vector(101, 202, 283)));
  EXPECT_TRUE(Near(Ground::top, C3Vector(101, 202, 323)));
  // Row d was the pivot; the height replaces its z, less the world offset; the bone output
  // then translates by -pivot.
  EXPECT_TRUE(Near(m.bones[0].Translation(), C3Vector(0, 0, 5 - 300 - 3)));
  // With the height refused, row d stays the pivot and the final move by -pivot brings it to zero.
  // The same holds below when no callback is set.
  Ground::answer = 0;
  m.Calc();
  EXPECT_TRUE(Near(m.bones[0].Translation(), C3Vector(0, 0, 0)));
  AnimSetGroundCallback(nullptr, 0);
  m.Calc();
  EXPECT_TRUE(Near(m.bones[0].Translation(), C3Vector(0, 0, 0)));
  AnimSetGroundCallback(saved, savedReach);
}

TEST(AnimEvalTest, HiddenGeosetSkipsItsBonesAndReadsConstantsAgain) {
  AnimModel m({{0, 999}, {1000, 2000}}, {0, 0, 0, 2}, 1);
  CAnimBone* bone = m.Bone();
  // Ties this bone's evaluation to geoset animation 0. The child keeps no tie of its own, so it
  // can be skipped only through its parent.
  bone->geosetAnimId = 0;
  CAnimBone* child = m.Bone(0);
  m.Keys(bone->translation, {std::pair<int32_t, C3Vector>{0, C3Vector(1, 0, 0)},
                             std::pair<int32_t, C3Vector>{1000, C3Vector(2, 0, 0)}});
  CAnimGeoset& g = m.shared->geosetAnims[0];
  // The geoset id picks the slot in the colour array, so the results appear in colors[1].
  g.geosetId = 1;
  m.Keys(g.alpha, {std::pair<int32_t, float>{0, 1.0f}, std::pair<int32_t, float>{1000, 0.0f}});
  m.Finish();
  CGeosetColor colors[2] = {};
  colors[1].m_alphaFactor = 1.0f;
  m.data.geosetColors    = colors;
  m.data.numGeosetColors = 2;
  m.Calc();
  EXPECT_EQ(colors[1].m_color.a, 255);
  EXPECT_EQ(m.bones[0].d0, 1.0f);
  // Sequence 1 holds alpha 0: the geoset hides and the bones keep their matrices.
  AnimSetSequenceVariation(m.unique, 1, 0, ANIM_START_ALL);
  // A marker that evaluating the child would overwrite; its survival shows that the skip reaches
  // down the hierarchy. The parent would likewise move from 1 to 2 if it were evaluated.
  m.bones[1].d0 = 42.0f;
  m.Calc();
  EXPECT_EQ(colors[1].m_color.a, 0);
  EXPECT_EQ(m.bones[0].d0, 1.0f);
  EXPECT_EQ(m.bones[child->splitIndex].d0, 42.0f);
  // The restart flag has to survive the skipped call, or the constant key would not be read once
  // the geoset shows again.
  EXPECT_TRUE(m.unique->boneStatus[0].flags & ANIM_STATUS_RESTART);
  // Back on sequence 0 without a restart of the constants: the bone reads its key again.
  AnimSetSequenceVariation(m.unique, 0, 0, ANIM_START_ALL);
  m.Calc();
  EXPECT_EQ(colors[1].m_color.a, 255);
  EXPECT_EQ(m.bones[child->splitIndex].d0, 1.0f);
  // An alpha factor of 0 hides it too, and one above 1 stays at 255; NaN counts as 0.
  AnimSetSequenceVariation(m.unique, 0, 0, ANIM_START_ALL);
  colors[1].m_alphaFactor = 0.0f;
  m.Calc();
  EXPECT_EQ(colors[1].m_color.a, 0);
  colors[1].m_alphaFactor = 4.0f;
  AnimSetSequenceVariation(m.unique, 0, 0, ANIM_START_ALL);
  m.Calc();
  EXPECT_EQ(colors[1].m_color.a, 255);
  colors[1].m_alphaFactor = std::nanf("");
  m.Calc();
  EXPECT_EQ(colors[1].m_color.a, 0);
}

TEST(AnimEvalTest, LayersAndTheRestartRule) {
  AnimModel m({{0, 1000}}, {}, 1, 0, 2);
  CAnimTexLayer* layers = m.shared->texLayers.Data();
  // Alphas go to the slot named by layerIndex, but texture ids are filled from the back by
  // position: of two layers, layer 0 writes ids[1] and layer 1 writes ids[0].
  layers[0].layerIndex = 3;
  layers[1].layerIndex = 0;
  // Texture ids are whole numbers with no meaningful value in between, so the track holds each key
  // instead of blending.
  m.Keys(layers[0].textureId, {std::pair<int32_t, uint32_t>{0, 7u}}, TRACK_DONTINTERP);
  m.Keys(layers[1].textureId, {std::pair<int32_t, uint32_t>{0, 9u}}, TRACK_DONTINTERP);
  m.Keys(layers[0].alpha, {std::pair<int32_t, float>{0, 0.5f}});
  m.Keys(m.shared->geosetAnims[0].color, {std::pair<int32_t, C3Color>{0, C3Color(1.0f, 0.5f, 0.0f)}});
  m.Finish();
  uint8_t alphas[4] = {};
  uint32_t ids[2]   = {};
  CGeosetColor color = {};
  m.data.layerAlphas = alphas;
  m.data.numLayerAlphas = 4;
  m.data.layerTextureIds = ids;
  m.data.numLayerTextureIds = 2;
  m.data.geosetColors = &color;
  m.data.numGeosetColors = 1;
  m.Calc();
  EXPECT_EQ(ids[1], 7u);   // the first layer writes the last slot
  EXPECT_EQ(ids[0], 9u);
  // 0.5 x 255 is 127.5, and the fraction is cut off rather than rounded. The green value below
  // follows the same rule.
  EXPECT_EQ(alphas[3], 127);
  EXPECT_EQ(color.m_color.b, 255);
  EXPECT_EQ(color.m_color.g, 127);
  // A constant geoset colour is written only on the evaluation after a start; layers keep
  // their restart flag and write their constants every call.
  color.m_color.b = 1;
  // These markers tell a fresh write from a value left over from the first call.
  alphas[3] = 1;
  ids[1] = 0;
  m.Calc();
  EXPECT_EQ(color.m_color.b, 1);
  EXPECT_EQ(alphas[3], 127);
  EXPECT_EQ(ids[1], 7u);
  // A new start makes the constant colour due again, so the marker in b is replaced.
  AnimSetSequence(m.unique, 0, ANIM_START_ALL);
  m.Calc();
  EXPECT_EQ(color.m_color.b, 255);
}

TEST(AnimEvalTest, MotionBlend) {
  AnimModel m({{0, 999}, {1000, 2000}}, {0, 0, 0, 1});
  CAnimBone* b = m.Bone();
  m.Keys(b->translation, {std::pair<int32_t, C3Vector>{0, C3Vector(10, 0, 0)},
                          std::pair<int32_t, C3Vector>{1000, C3Vector(20, 0, 0)}});
  m.Rotations(b->rotation, {{0, C4Quaternion()}, {1000, AboutZ(kPi / 2)}});
  // The blend length comes from the sequence being entered, so it is set on sequence 1.
  m.shared->seq[1].blendTime = 200;
  m.Finish();
  AnimSetMotionBlend(m.unique, 1);
  m.Calc();
  EXPECT_EQ(m.bones[0].d0, 10.0f);
  AnimSetSequenceVariation(m.unique, 1, 0, 0);
  // With no time passed the blend is at its beginning, so the bone still shows the old pose, x =
  // 10.
  AnimAdvance(m.unique, 0);
  m.Calc();
  EXPECT_TRUE(Near(m.bones[0], C34Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0)));
  // 100 of 200 is halfway: the translation goes from 10 to 20 and stands at 15, the rotation from
  // 0 to 90 degrees and stands at 45.
  AnimAdvance(m.unique, 100);
  m.Calc();
  C34Matrix half;
  half.Translate(C3Vector(15, 0, 0));
  half.Rotate(AboutZ(kPi / 4));
  EXPECT_TRUE(Near(m.bones[0], half));
}

// The model has three bones, an attachment, two geoset animations and two layers, while each
// output array holds a single entry. Geoset id 5 and layer index 9 also point well past the ends.
TEST(AnimEvalTest, SmallRenderDataIsNotOverrun) {
  AnimModel m({{0, 1000}}, {0, 0, 1, 3}, 2, 0, 2);
  m.Bone();
  m.Bone(0);
  m.Bone(1);
  m.Add(AnimDataNewModelObj(m.shared), 2, 0, C3Vector(), "Hand");
  m.shared->geosetAnims[0].geosetId = 0;
  m.shared->geosetAnims[1].geosetId = 5;
  m.Keys(m.shared->geosetAnims[1].color, {std::pair<int32_t, C3Color>{0, C3Color(1, 1, 1)}});
  m.Keys(m.shared->texLayers[1].alpha, {std::pair<int32_t, float>{0, 1.0f}});
  m.shared->texLayers[1].layerIndex = 9;
  m.Finish();
  std::vector<C34Matrix> bones(1);
  std::vector<CGeosetColor> colors(1);
  std::vector<uint8_t> alphas(1);
  std::vector<uint32_t> ids(1);
  m.data.boneMtx = bones.data();
  m.data.numBones = 1;
  m.data.geosetColors = colors.data();
  m.data.numGeosetColors = 1;
  m.data.layerAlphas = alphas.data();
  m.data.numLayerAlphas = 1;
  m.data.layerTextureIds = ids.data();
  m.data.numLayerTextureIds = 1;
  // Shrinks the pivots after Finish; the render data points at this array, so Calc sees one pivot
  // for four objects.
  m.pivots.SetCount(1);
  ReportCapture capture;
  m.Calc();
  // The second call must leave overflowReported at 1, so it is a mark and not a counter.
  m.Calc();
  EXPECT_EQ(m.unique->overflowReported, 1);
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 0u);
}

TEST(AnimEvalTest, TwoBoneModelEndToEnd) {
  AnimModel m({{0, 1000}}, {0, 0, 0, 2});
  snprintf(m.shared->seq[0].name, sizeof(m.shared->seq[0].name), "Stand");
  m.Bone(ANIM_NONE, 0, C3Vector(), "Root");
  CAnimBone* child = m.Bone(0, 0, C3Vector(0, 1, 0), "Arm");
  m.Rotations(child->rotation, {{0, C4Quaternion()}, {1000, AboutZ(kPi / 2)}});
  // The start is left out so that the names can be set first and the result of starting the
  // sequence can be checked.
  m.Finish(false);
  static const char* const names[] = {"Stand"};
  AnimSetSequenceNames(m.unique, names, 1);
  ASSERT_EQ(AnimSetSequence(m.unique, 0, ANIM_START_ALL), 1);
  // 500 of 1000 is half the sequence, hence 45 of the 90 degrees.
  ASSERT_EQ(AnimAdvance(m.unique, 500), 1);
  C34Matrix world;
  world.Translate(C3Vector(5, 6, 7));
  {
    MatrixScope scope(world);
    m.Calc();
  }
  EXPECT_EQ(MatrixStackCount(), 1u);
  // 45 degrees about z around (0, 1, 0), then the world translation.
  float c = std::cos(kPi / 4), s = std::sin(kPi / 4);
  C34Matrix want(c, s, 0, -s, c, 0, 0, 0, 1, 0, 0, 0);
  // Moves the pivot to the origin, turns, moves back and adds the world offset: (0.707, -0.707, 0)
  // becomes (0.707, 0.293, 0) and then (5.707, 6.293, 7).
  C3Vector d = C3Vector(0, -1, 0) * want + C3Vector(0, 1, 0) + C3Vector(5, 6, 7);
  want.d0 = d.x;
  want.d1 = d.y;
  want.d2 = d.z;
  EXPECT_TRUE(Near(m.bones[child->splitIndex], want));
}

TEST(AnimEvalDeathTest, Preconditions) {
  AnimModel m({{0, 1000}}, {0, 0, 0, 1});
  CAnimBone* b = m.Bone();
  m.Keys(b->scaling, {std::pair<int32_t, C3Vector>{0, C3Vector(1, 1, 1)}});
  m.Finish();
  // numBones stays 1, so a null array breaks the precondition; null would be accepted with a count
  // of 0.
  m.data.boneMtx = nullptr;
  // The pattern is a regular expression, so the bars are escaped. The call dies in a child
  // process, which leaves m usable for the next check.
  EXPECT_DEATH(m.Calc(), "data.boneMtx \\|\\| !data.numBones");
  EXPECT_DEATH(AnimCalcMatrices(nullptr, &m.data), "container");
}
