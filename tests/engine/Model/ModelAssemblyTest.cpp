// Assembly of a model from its file's sections: the choice of the instance form, the model flags,
// counts, hit-test shapes, bounds and pivots, from the binary image and the parsed model alike.
#include "Model/ModelSections.h"

#include "../MDLFile/MDLTestSupport.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLHitTest.h"
#include "MDLFile/MDLLight.h"
#include "MDLFile/MDLModel.h"
#include "ModelTestSupport.h"
#include "Services/GfxSingletonManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using NQuillan::C3Vector;

namespace {

// The file without the sections of one tag.
std::vector<uint8_t> WithoutSection(const std::vector<uint8_t>& file, const char* tag) {
  // The four bytes ahead of the first section are kept whatever the tag, since callers skip them
  // with data() + 4 before loading.
  std::vector<uint8_t> out(file.begin(), file.begin() + 4);
  // A section is a four-byte tag, a four-byte size and then that many bytes. The + 8 in the
  // condition ends the walk when too little is left to hold another tag and size.
  for (size_t at = 4; at + 8 <= file.size();) {
    uint32_t size = 0;
    memcpy(&size, file.data() + at + 4, 4);
    // memcmp gives zero on a match, so this copies the sections whose tag differs, head included.
    // A tag that occurs more than once is dropped each time.
    if (memcmp(file.data() + at, tag, 4))
      out.insert(out.end(), file.begin() + at, file.begin() + at + 8 + size);
    // The size does not count the eight bytes of the head: a section at offset 4 with size 12 puts
    // the next one at 24.
    at += 8 + size;
  }
  return out;
}

// Layers that draw with their texture animation, in either instance form.
template <class A>
uint32_t AnimatedIn(const A& materials) {
  // Written as a template because the two instance forms hold their materials in separately
  // declared members. Only stage 0 of a layer is looked at, and its flag is added up; the callers
  // do no more than compare the sum with zero.
  uint32_t n = 0;
  for (uint32_t m = 0; m < materials.Count(); ++m)
    for (uint32_t l = 0; l < materials[m]->m_shared->m_layers.Count(); ++l)
      n += materials[m]->m_shared->m_layers[l].m_stage[0].animated;
  return n;
}

// The form has to be asked for before the cast, because m_materials is reached through the derived
// type. The instance must not be null.
uint32_t AnimatedLayers(const CModelData* data) {
  return data->IsComplex() ? AnimatedIn(static_cast<const CModelComplex*>(data)->m_materials)
                           : AnimatedIn(static_cast<const CModelSimple*>(data)->m_materials);
}

// Owns what one load produced. On destruction the instance goes first and the handle on the shared
// part after it; a null instance, as a refused load leaves, is skipped. A copy would release both
// a second time, so it is held in place or by unique_ptr.
struct BUILT {
  CModelData*   data   = nullptr;
  CModelShared* shared = ModelSharedCreate("Assembly.mdx");
  CStatus       status;
  int           result = 0;
  ~BUILT() {
    if (data)
      ModelDestroyData(data);
    HandleClose(shared);
  }
};

// Builds the same model through both loaders, so that one set of expectations can be run on the
// binary image and on the parsed data.
class ModelAssembly : public ::testing::Test {
protected:
  void SetUp() override { MDLFileInitialize(); }
  // The instances are released before the emitter and ribbon managers are destroyed, since models
  // built from the effects fixture still hold emitters until then.
  void TearDown() override {
    m_binary.reset();
    m_parsed.reset();
    CEmitterManager::Destroy();
    CRibbonManager::Destroy();
  }

  // A test may call this repeatedly: assigning a new BUILT destroys the previous result. The
  // status and result are stored without being judged here, so tests of refused models can use it
  // too.
  void Build(const MDLDATA& data, uint32_t flags, const std::vector<uint8_t>* file = nullptr) {
    std::vector<uint8_t> written = file ? *file : MDLTestBinary(data);
    // Keeps the subtraction below from wrapping and leaves at least one byte for the loader, which
    // is given the image without its first four bytes.
    ASSERT_GT(written.size(), 4u);
    m_binary = std::make_unique<BUILT>();
    m_binary->result = ModelLoadImage(written.data() + 4, (uint32_t)written.size() - 4, flags, &m_binary->data,
                                      m_binary->shared, &m_binary->status);
    m_parsed = std::make_unique<BUILT>();
    m_parsed->result = ModelLoadMdl(&data, flags, &m_parsed->data, m_parsed->shared, &m_parsed->status);
  }
  // Runs the check on the binary result and then on the parsed one, with the trace naming the one
  // that failed. The check is reached only after a successful load with an instance, so callbacks
  // may dereference b.data.
  void ForBoth(const std::function<void(const BUILT&)>& check) {
    for (const BUILT* b : {m_binary.get(), m_parsed.get()}) {
      SCOPED_TRACE(b == m_binary.get() ? "binary" : "parsed");
      ASSERT_TRUE(b->result) << StatusText(b->status);
      ASSERT_TRUE(b->data);
      check(*b);
    }
  }

  // Declared ahead of the results so that it is constructed before them and destroyed after them.
  CGxTestDeviceScope      m_device;
  std::unique_ptr<BUILT>  m_binary, m_parsed;
};

}  // namespace

// The create flags do not map in order of size: 0x08 gives the highest animation flag, 8, while
// 0x20 gives the lowest, 1.
TEST_F(ModelAssembly, AnimationFlagsFromCreateFlags) {
  EXPECT_EQ(ModelAnimFlags(0), 0u);
  EXPECT_EQ(ModelAnimFlags(0x20), 1u);
  EXPECT_EQ(ModelAnimFlags(0x200), 2u);
  EXPECT_EQ(ModelAnimFlags(0x400), 4u);
  EXPECT_EQ(ModelAnimFlags(0x08), 8u);
  // With all create flags set the result is just 1 + 2 + 4 + 8 = 15, so the remaining create flags
  // add nothing.
  EXPECT_EQ(ModelAnimFlags(0xFFFFFFFF), 15u);
}

// The rows sit on the limits and one step past them. Five geosets with four materials and four
// textures are still simple; a sixth geoset, a fifth texture or a fifth material, each on its own,
// makes the model complex.
TEST_F(ModelAssembly, SimpleOrComplex) {
  struct ROW {
    const char* what;
    std::function<void(MDLDATA&)> change;
    bool simple;
  } rows[] = {
      {"the cube", [](MDLDATA&) {}, true},
      {"five geosets, four materials and textures",
       [](MDLDATA& d) {
         // Taken by value, so the copies are not read out of the array while New() extends it. The
         // cube brings one geoset, and four more reach the limit of five.
         MDLGEOSETSECTION g = d.geosets[0];
         for (int i = 0; i < 4; ++i)
           *d.geosets.New() = g;
         for (int i = 0; i < 3; ++i) {
           *d.textures.New() = d.textures[0];
           d.materials.New()->layers.New();
         }
       },
       true},
      {"six geosets",
       [](MDLDATA& d) {
         // Five copies beside the cube's own geoset make six, one more than the row above allows.
         MDLGEOSETSECTION g = d.geosets[0];
         for (int i = 0; i < 5; ++i)
           *d.geosets.New() = g;
       },
       false},
      {"five textures", [](MDLDATA& d) { for (int i = 0; i < 4; ++i) *d.textures.New() = MDLTEXTURESECTION(); }, false},
      {"five materials", [](MDLDATA& d) { for (int i = 0; i < 4; ++i) d.materials.New()->layers.New(); }, false},
  };
  for (ROW& row : rows) {
    SCOPED_TRACE(row.what);
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild("cube", &data));
    row.change(data);
    // The choice is made in three places that must agree: from the bytes of the image, from the
    // parsed model, and in the form of the instance that each loader builds.
    std::vector<uint8_t> file = MDLTestBinary(data);
    EXPECT_EQ(ModelIsSimpleImage(file.data() + 4, (uint32_t)file.size() - 4), row.simple);
    EXPECT_EQ(ModelIsSimpleMdl(&data), row.simple);
    Build(data, 0);
    ForBoth([&](const BUILT& b) { EXPECT_EQ(!b.data->IsComplex(), row.simple); });
  }
  // Only the two predicates are asked here. DroppedObjectsAreLeftOutOfThePivots builds this
  // fixture and relies on the answer when it casts the instance to CModelComplex.
  MDLDATA effects;
  ASSERT_TRUE(MDLGenBuild("effects", &effects));
  std::vector<uint8_t> file = MDLTestBinary(effects);
  EXPECT_FALSE(ModelIsSimpleImage(file.data() + 4, (uint32_t)file.size() - 4));
  EXPECT_FALSE(ModelIsSimpleMdl(&effects));
}

// The skinned fixture with drawable primitives only (it uses every type the file knows).
void DrawableSkinned(MDLDATA* data) {
  ASSERT_TRUE(MDLGenBuild("skinned", data));
  // Only the type entries are rewritten; the rest of each geoset's primitives stays as the fixture
  // made it.
  for (uint32_t g = 0; g < data->geosets.Count(); ++g)
    for (uint32_t p = 0; p < data->geosets[g].primitives.types.Count(); ++p)
      if (data->geosets[g].primitives.types[p] == MDLPRIM_QUADS)
        data->geosets[g].primitives.types[p] = MDLPRIM_TRIANGLES;
}

TEST_F(ModelAssembly, AlwaysAnimateOverridesTheNoAnimationFlag) {
  MDLDATA data;
  DrawableSkinned(&data);
  // 0x100 asks for a model without animation. One bone matrix is still expected, although the
  // fixture has three bones.
  Build(data, 0x100);
  ForBoth([](const BUILT& b) {
    EXPECT_EQ(b.data->m_anim, nullptr);
    EXPECT_EQ(b.shared->m_numBoneMatrices, 1u);
  });
  // The assignment replaces the model's flags as a whole. The always-animate bit cancels the 0x100
  // passed again below, so the animation and all three bone matrices come back.
  data.model.flags = MDLMODEL_ALWAYSANIMATE | MDLMODEL_GROUNDTRACK_ROLL;
  Build(data, 0x100);
  ForBoth([](const BUILT& b) {
    EXPECT_NE(b.data->m_anim, nullptr);
    // Compared for equality, so the ground-track bits must arrive alone, without the
    // always-animate bit set beside them.
    EXPECT_EQ(b.shared->m_orientation, (uint32_t)MDLMODEL_GROUNDTRACK_ROLL);
    EXPECT_EQ(b.shared->m_numBoneMatrices, 3u);   // the fixture's bones: 0x100 no longer holds
  });
}

TEST_F(ModelAssembly, TextureAnimationsNeedBonesInTheBinaryForm) {
  MDLDATA data;
  DrawableSkinned(&data);
  // Without texture animations in the fixture, the counts compared below would be zero on both
  // sides and prove nothing.
  ASSERT_GT(data.textureAnims.Count(), 0u);
  std::vector<uint8_t> file = MDLTestBinary(data);
  Build(data, 0);
  ForBoth([&](const BUILT& b) {
    EXPECT_EQ(b.shared->m_numTexAnims, data.textureAnims.Count());
    EXPECT_EQ(b.shared->m_numBoneMatrices, data.bones.Count());
    // A layer may be marked animated only when there is an animation instance, and this fixture
    // has at least one such layer whenever it has the instance.
    EXPECT_EQ(AnimatedLayers(b.data) > 0, b.data->m_anim != nullptr);
  });
  // Only the bones are taken out. The texture animations are still in the image, so the zero count
  // expected further down is the loader's decision and not a gap in the file.
  std::vector<uint8_t> boneless = WithoutSection(file, "BONE");
  CModelData*   built  = nullptr;
  CModelShared* shared = ModelSharedCreate("Boneless.mdx");
  CStatus       status;
  // The geosets' matrices name bones no longer there, so the file is refused.
  EXPECT_FALSE(ModelLoadImage(boneless.data() + 4, (uint32_t)boneless.size() - 4, 0, &built, shared, &status));
  EXPECT_EQ(built, nullptr);
  // The same image and the same shared object are used again: the refused load must leave the
  // object fit for another. Under 0x100 the missing bones no longer matter.
  ASSERT_TRUE(ModelLoadImage(boneless.data() + 4, (uint32_t)boneless.size() - 4, 0x100, &built, shared, &status))
      << StatusText(status);
  EXPECT_EQ(shared->m_numTexAnims, 0u);
  EXPECT_EQ(shared->m_numBoneMatrices, 0u);
  // No layer draws animated: there are no texture animations, and no animation instance.
  EXPECT_EQ(AnimatedLayers(built), 0u);
  // The same order as in ~BUILT: the instance first, then the shared part.
  ModelDestroyData(built);
  HandleClose(shared);
}

TEST_F(ModelAssembly, RadiusZeroTakesTheFirstSequenceBounds) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("cube", &data));
  // Clearing the model's own bounds makes the loader fall back on the extent of sequence 0, which
  // is filled in next.
  data.model.bounds = CMdlBounds();
  data.sequences[0].extent.radius    = 4.0f;
  data.sequences[0].extent.extentMin = C3Vector(-2, -2, 0);
  data.sequences[0].extent.extentMax = C3Vector(2, 2, 4);
  // The fallback must work under 0x100 as well, so the sequences are read for their bounds even
  // when no animation is built.
  Build(data, 0x100);
  ForBoth([](const BUILT& b) {
    EXPECT_EQ(b.shared->m_bounds.radius, 4.0f);
    // The centre is the midpoint of the extent: (-2 + 2) / 2 = 0 in x and y, and (0 + 4) / 2 = 2
    // in z.
    EXPECT_EQ(b.shared->m_bounds.center, C3Vector(0, 0, 2));
  });
}

TEST_F(ModelAssembly, HitTestShapesOnlyUnderFlag20) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("collision", &data));
  // Points into the data's own array, which is not resized afterwards, so writing through it
  // changes the model that both loaders see.
  MDLHITTESTSHAPE* cylinder = nullptr;
  for (uint32_t i = 0; i < data.hitTestShapes.Count(); ++i)
    if (data.hitTestShapes[i].shapeType == MDLSHAPE_CYLINDER)
      cylinder = &data.hitTestShapes[i];
  ASSERT_TRUE(cylinder);
  // A cylinder is stored as a base point, a height and a radius, while the built shape holds the
  // two ends of its axis. Base (0, 0, 1) with height 2 therefore gives a = (0, 0, 1) and b = (0,
  // 0, 3).
  float shape[] = {0, 0, 1, 2, 0.5f};
  memcpy(cylinder->shapeData, shape, sizeof shape);
  Build(data, 0);
  ForBoth([](const BUILT& b) { EXPECT_EQ(b.shared->m_hitTests.Count(), 0u); });
  Build(data, 0x20);
  ForBoth([&](const BUILT& b) {
    ASSERT_EQ(b.shared->m_hitTests.Count(), data.hitTestShapes.Count());
    bool found = false;
    for (uint32_t i = 0; i < b.shared->m_hitTests.Count(); ++i) {
      const CHitTest& h = b.shared->m_hitTests[i];
      // Every cylinder is held to the edited numbers, so the test counts on the fixture having
      // just the one.
      if (h.type != MDLSHAPE_CYLINDER)
        continue;
      found = true;
      EXPECT_EQ(h.a, C3Vector(0, 0, 1));
      EXPECT_EQ(h.b, C3Vector(0, 0, 3));
      EXPECT_EQ(h.radius, 0.5f);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(static_cast<CModelComplex*>(b.data)->m_hitTestXforms.Count(), data.hitTestShapes.Count());
    // Each hit-test shape takes a matrix of its own on top of the bones.
    EXPECT_EQ(b.shared->m_numBoneMatrices, data.bones.Count() + data.hitTestShapes.Count());
  });
}

TEST_F(ModelAssembly, DroppedObjectsAreLeftOutOfThePivots) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("effects", &data));
  // Both kinds must be present, or the subtractions in the rows would take nothing away and the
  // test would pass without showing a drop.
  ASSERT_TRUE(data.lights.Count() && data.particleEmitters.Count());
  uint32_t pivots = data.pivots.Count(), lights = data.lights.Count(), firstGen = data.particleEmitters.Count();
  // No animation object takes a first-generation emitter's id, nor a light's under 0x200.
  const struct {
    // Expected counts per flag. First-generation emitters lose their pivots in every row,
    // including 0x100, where no animation is built; lights lose theirs, and their instances, only
    // under 0x200.
    uint32_t flags, pivots, lights;
  } rows[] = {{0x200, pivots - lights - firstGen, 0}, {0, pivots - firstGen, lights},
              {0x20, pivots - firstGen, lights}, {0x100, pivots - firstGen, lights}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flags);
    Build(data, row.flags);
    ForBoth([&](const BUILT& b) {
      const CModelComplex* c = static_cast<const CModelComplex*>(b.data);
      EXPECT_EQ(b.data->m_anim != nullptr, !(row.flags & 0x100));
      EXPECT_EQ(c->m_lights.Count(), row.lights);
      EXPECT_EQ(c->m_cameras.Count(), data.cameras.Count());
      ASSERT_EQ(b.shared->m_pivots.Count(), row.pivots);
      ASSERT_EQ(c->m_emitters.Count(), data.particleEmitters2.Count());
      for (uint32_t i = 0; i < b.shared->m_emitterPivots.Count(); ++i) {
        ASSERT_LT(b.shared->m_emitterPivots[i], row.pivots);
        // With entries dropped, the index into the built list need not equal the object id in the
        // file. The pivot positions are compared instead, which shows that the index was moved
        // along with the list.
        EXPECT_EQ(b.shared->m_pivots[b.shared->m_emitterPivots[i]], data.pivots[data.particleEmitters2[i].objectId]);
      }
      for (uint32_t i = 0; i < b.shared->m_ribbonPivots.Count(); ++i)
        EXPECT_EQ(b.shared->m_pivots[b.shared->m_ribbonPivots[i]], data.pivots[data.ribbonEmitters[i].objectId]);
      // The animation's objects and the pivots keep matching ids.
      if (b.data->m_anim) {
        // An object id indexes both lists, so their lengths must agree after the drops. Under
        // 0x100 there is no instance to compare with.
        EXPECT_EQ(b.data->m_anim->shared->obj.Count(), row.pivots);
      }
    });
  }
}

TEST_F(ModelAssembly, RefusedAnimationRefusesBothForms) {
  struct ROW {
    const char*                   what;
    std::function<void(MDLDATA&)> change;
  } rows[] = {
      {"a parent cycle", [](MDLDATA& d) { d.bones[0].parent = 2; }},
      {"a reversed interval", [](MDLDATA& d) { std::swap(d.sequences[1].start, d.sequences[1].end); }},
      {"a global sequence past the list", [](MDLDATA& d) { d.bones[1].translation.globalSeqId = 5; }},
  };
  for (ROW& row : rows) {
    SCOPED_TRACE(row.what);
    MDLDATA data;
    DrawableSkinned(&data);
    row.change(data);
    // The broken values are written into the image as well, so each loader has to find the fault
    // for itself.
    Build(data, 0);
    // ForBoth cannot serve here, since it asserts that the load succeeded.
    for (const BUILT* b : {m_binary.get(), m_parsed.get()}) {
      SCOPED_TRACE(b == m_binary.get() ? "binary" : "parsed");
      EXPECT_FALSE(b->result);
      EXPECT_EQ(b->data, nullptr);
      // The text is checked so that a refusal for some other reason, ahead of the animation, does
      // not pass for this one.
      EXPECT_NE(StatusText(b->status).find("animation not built"), std::string::npos) << StatusText(b->status);
    }
  }
}

TEST_F(ModelAssembly, RefusedFilesLeaveNoInstance) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("effects", &data));
  std::vector<uint8_t> file = MDLTestBinary(data);
  struct ROW {
    const char*          what;
    std::vector<uint8_t> file;
  } rows[] = {
      {"no model header", WithoutSection(file, "MODL")},
      {"emitters without pivots", WithoutSection(file, "PIVT")},
  };
  for (ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // A non-null start value that is never dereferenced: the null expected below proves that a
    // refused load writes its output.
    CModelData*   built  = reinterpret_cast<CModelData*>(1);
    CModelShared* shared = ModelSharedCreate("Refused.mdx");
    CStatus       status;
    EXPECT_FALSE(ModelLoadImage(row.file.data() + 4, (uint32_t)row.file.size() - 4, 0, &built, shared, &status));
    EXPECT_EQ(built, nullptr);
    EXPECT_FALSE(status.IsEmpty());
    HandleClose(shared);
  }
}

// The animated nodes of a model naming an animation file live in that file, which the binary
// form does not read: its own sections animate nothing, and that refuses nothing.
TEST_F(ModelAssembly, BinaryModelNamingAnAnimationFileLoadsWithoutOne) {
  MDLDATA data;
  ASSERT_TRUE(MDLGenBuild("animfile", &data));
  std::vector<uint8_t> file = MDLTestBinary(data);
  BUILT b;
  // 0x100 is not passed, so the missing animation below comes from the file and not from the
  // flags. With 0x20 set the hit-test shapes must still all arrive.
  ASSERT_TRUE(ModelLoadImage(file.data() + 4, (uint32_t)file.size() - 4, 0x20, &b.data, b.shared, &b.status))
      << StatusText(b.status);
  EXPECT_EQ(b.data->m_anim, nullptr);
  EXPECT_EQ(b.shared->m_hitTests.Count(), data.hitTestShapes.Count());
  EXPECT_EQ(StatusText(b.status).find("animation"), std::string::npos) << StatusText(b.status);
}

// The checks alone decide as the load does, without building anything.
TEST_F(ModelAssembly, CheckAloneAgreesWithTheLoad) {
  // Several changes appear under two flag values to show that a fault counts only where its data
  // is used. A matrix index of 7 or a ribbon material of 2 passes under 0x100, and shape type 9
  // passes without 0x20. A materialId of 1 fails on the cube because it has one material, so 0 is
  // the only valid index.
  struct ROW {
    const char*                   model;
    uint32_t                      flags;
    std::function<void(MDLDATA&)> change;
    bool                          loads;
  } rows[] = {
      {"cube", 0, [](MDLDATA&) {}, true},
      {"effects", 0, [](MDLDATA&) {}, true},
      {"collision", 0x20, [](MDLDATA&) {}, true},
      {"cube", 0, [](MDLDATA& d) { d.geosets[0].materialId = 1; }, false},
      {"cube", 0, [](MDLDATA& d) { d.geosets[0].primitives.vertices[0] = 99; }, false},
      {"cube", 0x100, [](MDLDATA& d) { d.geosets[0].matrices[0] = 7; }, true},
      {"cube", 0, [](MDLDATA& d) { d.geosets[0].matrices[0] = 7; }, false},
      {"cube", 0, [](MDLDATA& d) { d.materials[0].layers[0].staticAlpha = 2.0f; }, false},
      {"effects", 0, [](MDLDATA& d) { d.particleEmitters2[1].textureId = 2; }, false},
      {"effects", 0, [](MDLDATA& d) { d.ribbonEmitters[0].materialId = 2; }, false},
      {"effects", 0x100, [](MDLDATA& d) { d.ribbonEmitters[0].materialId = 2; }, true},
      {"effects", 0, [](MDLDATA& d) { d.pivots.SetCount(2); }, false},
      {"effects", 0, [](MDLDATA& d) { d.sequences[1].start = 5000; }, false},
      {"collision", 0x20, [](MDLDATA& d) { d.hitTestShapes[0].shapeType = 9; }, false},
      {"collision", 0, [](MDLDATA& d) { d.hitTestShapes[0].shapeType = 9; }, true},
  };
  for (const ROW& row : rows) {
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild(row.model, &data));
    row.change(data);
    BUILT   built;
    CStatus checked;
    built.result = ModelLoadMdl(&data, row.flags, &built.data, built.shared, &built.status);
    SCOPED_TRACE(StatusText(built.status));
    // row refers into the array, so the pointer difference is the row's index; it tells apart rows
    // that share a model name.
    EXPECT_EQ(built.result != 0, row.loads) << row.model << " " << (&row - rows);
    // Compared with the load's own return value, so the check must give the same number and not
    // merely agree on zero or non-zero. Its separate status must be empty exactly when the model
    // loads.
    EXPECT_EQ(ModelCheckMdl(&data, row.flags, &checked), built.result) << row.model << " " << (&row - rows);
    EXPECT_EQ(checked.IsEmpty(), row.loads) << StatusText(checked);
  }
}
