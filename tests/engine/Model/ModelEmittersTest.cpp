// Particle and ribbon emitters of a model file: the binary image and the parsed model of one
// file give the same engine objects; recursion models give at most four children; damaged or
// inconsistent records never reach the engine objects.
#include "Model/ModelSections.h"

#include "../MDLFile/MDLTestSupport.h"
#include "MDLFile/MDLParticleEmitter2.h"
#include "MDLFile/MDLRibbon.h"
#include "ModelTestSupport.h"
#include "Services/GfxSingletonManager.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

using NQuillan::C3Vector;

namespace {

// Everything the builder sets on an emitter, as text, so two builds compare in one line.
std::string Describe(const CParticleEmitter2* e) {
  // Floats print with the stream's default six significant digits, so smaller differences between
  // two builds do not show.
  std::ostringstream s;
  // Whatever is neither a sphere nor a spline emitter is reported as a plane.
  const char* shape = dynamic_cast<const CSphereEmitter2*>(e)   ? "sphere"
                      : dynamic_cast<const CSplineEmitter2*>(e) ? "spline"
                                                                : "plane";
  // Flags and colours print in hexadecimal; the switch back to std::dec keeps the numbers after
  // them decimal.
  s << shape << " flags " << std::hex << e->m_flags << std::dec << " speed " << e->m_speed << " grav " << e->m_gravity
    << " life " << e->m_lifeSpan << " rate " << e->m_emissionRate << " rows " << e->m_rows << "x" << e->m_columns
    << " blend " << e->m_blendMode << " render " << e->m_renderFlags << " prio " << e->m_priorityPlane << " repl "
    << e->m_replaceableId << " twinkle " << e->m_twinkleRate << "/" << e->m_twinkleOnOff << "/"
    << e->m_twinkleScaleRange << " tumble " << e->m_tumbleMinX << "," << e->m_tumbleRangeZ << " drag " << e->m_drag
    << " spin " << e->m_spin << " wind " << e->m_wind.x << "," << e->m_windTime << " tail " << e->m_tailLength;
  for (uint32_t k = 0; k < 2; ++k) {
    const CParticleKey& key = e->GetKey(k);
    float start, end;
    key.GetTimes(&start, &end);
    uint32_t color, head, tail;
    float    scale;
    // Evaluated at the key's own start time, so the result is the key's opening colour and scale.
    key.Evaluate(start, &color, &head, &tail, &scale);
    s << " key" << k << " " << start << ".." << end << " " << std::hex << color << std::dec << " " << scale << " "
      << key.GetRepeat();
  }
  return s.str();
}

// Builds the same generated "effects" data through the binary loader and the parsed-model builder,
// and keeps the two results side by side. Tests edit m_data, or a copy of their own, before
// building.
class ModelEmitters : public ::testing::Test {
protected:
  void SetUp() override {
    MDLFileInitialize();
    ASSERT_TRUE(MDLGenBuild("effects", &m_data));
    m_texture = TextureCreateSolid(NQuillan::CImVector(0xFF00FF00u), nullptr);
  }
  // The instances holding emitters and ribbons are deleted before the texture handle is closed and
  // the managers are destroyed. Clearing the open flags undoes the global setting made by the
  // recursion test.
  void TearDown() override {
    Release();
    HandleClose(m_texture);
    CEmitterManager::Destroy();
    CRibbonManager::Destroy();
    MDLFileSetOpenFlags(0);
  }
  // Replaces both instances with empty ones, so emitter and ribbon pointers taken earlier are
  // dangling afterwards. The two CModelShared objects are not reset here.
  void Release() {
    delete m_loaded;
    delete m_parsed;
    m_loaded = new CModelComplex;
    m_parsed = new CModelComplex;
  }

  // Both forms of the current data; false when either refuses.
  bool LoadEmitters(CStatus* loaded, CStatus* parsed) { return LoadEmitters(m_data, loaded, parsed); }
  // Starts from fresh instances, so materials added earlier are gone too; ribbon tests call
  // AddMaterials after this or after Release.
  bool LoadEmitters(const MDLDATA& data, CStatus* loaded, CStatus* parsed) {
    Release();
    m_file = MDLTestBinary(data);
    EXPECT_FALSE(m_file.empty());
    // The loader takes the sections without the four bytes that precede them, hence the offset and
    // the matching cut in length. Both results are stored before they are combined: with a direct
    // && a refusal here would skip the parsed build, and its status would stay empty.
    int a = ModelLoadParticleEmitters2(m_file.data() + 4, (uint32_t)m_file.size() - 4, 0, m_loaded, &m_loadedShared,
                                       loaded);
    int b = ModelCreateParticleEmitters2(&data, m_parsed, &m_parsedShared, 0, parsed);
    return a && b;
  }

  // Two materials over two textures, as the geometry loader leaves them for the ribbons.
  void AddMaterials(CModelComplex* instance) {
    // Both arrays get their size before any address is taken, because resizing could move the
    // elements. Material 0 has no flags and replaceable id 10; material 1 is unshaded with id 11.
    instance->m_textures.SetCount(2);
    instance->m_materials.SetCount(2);
    for (uint32_t i = 0; i < 2; ++i)
      instance->m_materials[i] = ModelCreateMaterial(&instance->m_textures[i], i, m_texture, 2,
                                                     i ? MODEL_MAT_UNSHADED : 0, 10 + i);
  }

  // Declared first, so the device is constructed before the members below and destroyed after
  // them.
  CGxTestDeviceScope   m_device;
  HTEXTURE             m_texture = nullptr;
  MDLDATA              m_data;
  std::vector<uint8_t> m_file;
  CModelComplex*       m_loaded = new CModelComplex;
  CModelComplex*       m_parsed = new CModelComplex;
  CModelShared         m_loadedShared;
  CModelShared         m_parsedShared;
};

// One variation of the second emitter. The check runs on the binary-loaded emitter alone; the
// parsed one is covered by the comparison of both descriptions.
struct EMITTERROW {
  const char* what;
  std::function<void(MDLPARTICLEEMITTER2&)> change;
  std::function<void(const CParticleEmitter2*)> check;
  uint32_t twinkles;   // "0 twinkle" lines expected
};

// Each row starts from newly generated data, so a row states only its difference from the
// generated emitter: a hidden sphere emitter with tail particles, lighting and fog.
const EMITTERROW kEmitterRows[] = {
    {"as generated", [](MDLPARTICLEEMITTER2&) {},
     [](const CParticleEmitter2* e) {
       EXPECT_TRUE(dynamic_cast<const CSphereEmitter2*>(e));
       EXPECT_EQ(e->m_blendMode, 5);                                   // Modulate2x
       EXPECT_EQ(e->m_renderFlags, PARTICLE_RENDER_LIGHTING | PARTICLE_RENDER_FOG);
       EXPECT_EQ(e->m_flags & (PE2_HEAD | PE2_TAIL), PE2_TAIL);
       EXPECT_FALSE(e->IsVisible());
     },
     0},
    {"type 7 is a plane", [](MDLPARTICLEEMITTER2& r) { r.emitterType = 7; },
     [](const CParticleEmitter2* e) { EXPECT_TRUE(dynamic_cast<const CPlaneEmitter2*>(e)); }, 0},
    {"sphere-only flags", [](MDLPARTICLEEMITTER2& r) { r.flags |= MDLPE2_0XKILL | MDLPE2_ZVELONLY | MDLPE2_FOLLOW; },
     [](const CParticleEmitter2* e) {
       // A sphere emitter takes all three flags. The next row gives two of them to a plane, which
       // must drop them but keep the model-space flag.
       EXPECT_EQ(e->m_flags & (PE2_ZEROXKILL | PE2_ZVELONLY | PE2_FOLLOW), PE2_ZEROXKILL | PE2_ZVELONLY | PE2_FOLLOW);
     },
     0},
    {"sphere-only flags on a plane",
     [](MDLPARTICLEEMITTER2& r) { r.emitterType = 0, r.flags |= MDLPE2_0XKILL | MDLPE2_ZVELONLY | MDLPE2_MODELSPACE; },
     [](const CParticleEmitter2* e) { EXPECT_EQ(e->m_flags & (PE2_ZEROXKILL | PE2_ZVELONLY | PE2_MODELSPACE), PE2_MODELSPACE); },
     0},
    {"head-or-tail 3 keeps the default", [](MDLPARTICLEEMITTER2& r) { r.headOrTail = 3; },
     [](const CParticleEmitter2* e) { EXPECT_EQ(e->m_flags & (PE2_HEAD | PE2_TAIL), PE2_HEAD); }, 0},
    {"alpha key keeps depth writes", [](MDLPARTICLEEMITTER2& r) { r.filterMode = MDLPE2_FILTER_ALPHAKEY; },
     [](const CParticleEmitter2* e) {
       // Lighting and fog stay as in the generated emitter; the filter mode adds depth writing.
       EXPECT_EQ(e->m_blendMode, 1);
       EXPECT_EQ(e->m_renderFlags, PARTICLE_RENDER_LIGHTING | PARTICLE_RENDER_FOG | PARTICLE_RENDER_DEPTHWRITE);
     },
     0},
    {"unknown filter keeps the defaults",
     [](MDLPARTICLEEMITTER2& r) { r.filterMode = 9, r.flags |= MDLPE2_UNSHADED | MDLPE2_UNFOGGED; },
     [](const CParticleEmitter2* e) {
       // Mode 9 matches no filter, so blend mode 0 and depth writing remain. Lighting and fog are
       // missing because the row also sets the unshaded and unfogged flags.
       EXPECT_EQ(e->m_blendMode, 0);
       EXPECT_EQ(e->m_renderFlags, PARTICLE_RENDER_DEPTHWRITE);
     },
     0},
    {"zero twinkle is reported and built", [](MDLPARTICLEEMITTER2& r) { r.twinkleOnOff = 0.0f; },
     [](const CParticleEmitter2* e) { EXPECT_EQ(e->m_twinkleOnOff, 0.0f); }, 1},
    {"colours clamp", [](MDLPARTICLEEMITTER2& r) { 
       // The first two segments get the same values, so interpolation between them cannot change
       // the result.
       r.segmentColor[0] = r.segmentColor[1] = NQuillan::C3Color(2.0f, -1.0f, NAN);
       r.segmentAlpha[0] = r.segmentAlpha[1] = 7;
     },
     [](const CParticleEmitter2* e) {
       uint32_t color, head, tail;
       float    scale;
       e->GetKey(0).Evaluate(0.0f, &color, &head, &tail, &scale);
       // Blue 2 clamps to FF, green -1 to 00 and the NaN red to 00; alpha 7 is stored as it is in
       // the top byte.
       EXPECT_EQ(color, 0x070000FFu);   // storage order b, g, r: blue 2, green -1, red NaN
     },
     0},
    {"a middle time at the end of the life keeps whole keys", [](MDLPARTICLEEMITTER2& r) { r.time = 1.0f - 1e-7f; },
     [](const CParticleEmitter2* e) {
       // The row's time is about 0.99999988 as a float, still below 1, so the life after the
       // middle time is tiny but not zero.
       float start, end;
       e->GetKey(1).GetTimes(&start, &end);
       EXPECT_EQ(start, 0.0f);
     },
     0},
    {"a texture grid that cannot be drawn keeps one cell", [](MDLPARTICLEEMITTER2& r) { r.rows = 3, r.columns = 0; },
     [](const CParticleEmitter2* e) { EXPECT_EQ(e->m_rows * e->m_columns, 1u); }, 0},
};

// Counts matching lines, not matches: a line that holds the text twice adds one.
uint32_t Count(const CStatus& status, const std::string& text) {
  uint32_t n = 0;
  for (const std::string& line : StatusLines(status))
    n += line.find(text) != std::string::npos;
  return n;
}

}  // namespace

TEST_F(ModelEmitters, BinaryAndParsedEmittersMatch) {
    for (const EMITTERROW& row : kEmitterRows) {
    SCOPED_TRACE(row.what);
    // Data is generated again for each row, since the change edits the record in place and would
    // otherwise carry into the next row.
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild("effects", &data));
    // Emitter 0 stays as generated, yet it is compared as well, so a changed record that upset its
    // neighbour would show.
    row.change(data.particleEmitters2[1]);
    CStatus loaded, parsed;
    ASSERT_TRUE(LoadEmitters(data, &loaded, &parsed)) << StatusText(loaded) << StatusText(parsed);
    ASSERT_EQ(m_loaded->m_emitters.Count(), 2u);
    ASSERT_EQ(m_parsed->m_emitters.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(Describe(m_loaded->m_emitters[i]), Describe(m_parsed->m_emitters[i])) << "emitter " << i;
      // The shared data maps an emitter's index to the object id in its record, and both builders
      // must fill it alike.
      EXPECT_EQ(m_loadedShared.m_emitterPivots[i], data.particleEmitters2[i].objectId);
      EXPECT_EQ(m_parsedShared.m_emitterPivots[i], data.particleEmitters2[i].objectId);
    }
    row.check(m_loaded->m_emitters[1]);
    // Both forms must report the problem the same number of times, and still build the emitter.
    EXPECT_EQ(Count(loaded, "Particle system with 0 twinkle\n"), row.twinkles);
    EXPECT_EQ(Count(parsed, "Particle system with 0 twinkle\n"), row.twinkles);
  }
}

TEST_F(ModelEmitters, FirstEmitterCarriesEveryStoredValue) {
  m_data.particleEmitters2[0].lifeSpan = 2.0f;
  // The extra point is appended before either form is built, so it is among the four points
  // checked at the end.
  m_data.particleEmitters2[0].splinePoints.New();
  CStatus loaded, parsed;
  ASSERT_TRUE(LoadEmitters(&loaded, &parsed));
  const CParticleEmitter2* trail = m_loaded->m_emitters[0];
  ASSERT_TRUE(dynamic_cast<const CSplineEmitter2*>(trail));
  EXPECT_EQ(trail->m_flags & (PE2_HEAD | PE2_TAIL), PE2_HEAD | PE2_TAIL);
  EXPECT_EQ(trail->m_tailLength, 3.5f);
  EXPECT_EQ(trail->m_priorityPlane, -1);
  EXPECT_EQ(trail->m_replaceableId, 2);
  EXPECT_EQ(trail->m_twinkleRate, 15.0f);
  // The scale is held as a minimum and a range, so the limits 0.75 and 1 become a range of 0.25.
  EXPECT_EQ(trail->m_twinkleScaleRange, 1.0f - 0.75f);
  EXPECT_EQ(trail->m_tumbleRangeX, 0.25f);
  // A negative range has to come through without being clamped to zero.
  EXPECT_EQ(trail->m_tumbleRangeZ, -0.5f);
  EXPECT_EQ(trail->m_wind, C3Vector(1, 0, -0.5f));
  EXPECT_EQ(trail->m_windTime, 4.0f);
  float start, end;
  trail->GetKey(0).GetTimes(&start, &end);
  // Dividing the key's end by its life span gives the middle time as a fraction: a quarter of the
  // life.
  EXPECT_FLOAT_EQ(end / trail->GetKey(0).GetLifeSpan(), 0.25f);
  // The static_cast relies on the dynamic_cast asserted above.
  EXPECT_EQ(static_cast<const CSplineEmitter2*>(trail)->m_spline.PointCount(), 4u);
}

TEST_F(ModelEmitters, RecursionModelGivesAtMostFourChildren) {
  // The child files are named by their full temporary path, so the open flags are set before
  // anything is loaded; TearDown resets them.
  MDLFileSetOpenFlags(YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME);
  // A file of six copies of the second emitter, with the textures it needs.
  std::vector<uint8_t> written = MDLTestBinary(m_data), pre2, texs;
  ASSERT_TRUE(MDLTestSection(written, "PRE2", &pre2));
  ASSERT_TRUE(MDLTestSection(written, "TEXS", &texs));
  uint32_t first = 0, second = 0;
  // The section holds a 32-bit count and then the records, each opening with its own size. Record
  // 0 starts at byte 4 and record 1 at 4 + first, so the size includes the size field. Copying
  // with memcpy avoids unaligned reads.
  memcpy(&first, pre2.data() + 4, 4);
  memcpy(&second, pre2.data() + 4 + first, 4);
  MDLBytes records;
  for (int i = 0; i < 6; ++i)
    records.Raw(pre2.data() + 4 + first, second);
  // The textures go in as well because the records refer to them by index. The count of 6 must
  // match the copies appended above.
  MDLBytes kids = MDLTestFile(MDLBytes().Section("TEXS", MDLBytes().Raw(texs.data(), texs.size()))
                                  .Section("PRE2", MDLBytes().U32(6).Raw(records)));
  // Has to outlive LoadEmitters, since the child file is read from this directory during the
  // build.
  TempDir dir;
  std::string path = dir.File("Kids.mdx");
  WriteBytes(path, kids.Data(), kids.Size());
  snprintf(m_data.particleEmitters2[0].recursionMdl, MDLPE2_PATH_CHARS, "%s", path.c_str());
  // A recursion model that cannot be found must not fail the parent: emitter 1 is still built,
  // with no children.
  snprintf(m_data.particleEmitters2[1].recursionMdl, MDLPE2_PATH_CHARS, "%s", dir.File("Missing.mdx").c_str());
  CStatus loaded, parsed;
  ASSERT_TRUE(LoadEmitters(&loaded, &parsed));
  for (CModelComplex* instance : {m_loaded, m_parsed}) {
    const CParticleEmitter2* parent = instance->m_emitters[0];
    // The file offers six emitters, so every slot is filled and the surplus is dropped.
    for (uint32_t slot = 0; slot < MAX_CHILD_EMITTERS; ++slot) {
      const CParticleEmitter2* child = parent->GetChild(slot);
      ASSERT_TRUE(child) << slot;
      EXPECT_TRUE(child->IsVisible());
      EXPECT_TRUE(child->m_flags & PE2_CHILD);
      EXPECT_EQ(child->GetChild(0), nullptr);   // one level only
    }
    EXPECT_EQ(instance->m_emitters[1]->GetChild(0), nullptr);
  }
}

TEST_F(ModelEmitters, RibbonsFromBothFormsMatch) {
  // Green lies above 1 to show clamping, while the halves of red and alpha expose how each form
  // converts to bytes.
  m_data.ribbonEmitters[0].color = NQuillan::C3Color(0.0f, 1.5f, 0.5f);   // b, g, r
  m_data.ribbonEmitters[0].alpha = 0.5f;
  m_file = MDLTestBinary(m_data);
  AddMaterials(m_loaded);
  AddMaterials(m_parsed);
  CStatus status;
  ASSERT_TRUE(ModelLoadRibbonEmitters(m_file.data() + 4, (uint32_t)m_file.size() - 4, m_loaded, &m_loadedShared, &status))
      << StatusText(status);
  ASSERT_TRUE(ModelCreateRibbonEmitters(&m_data, m_parsed, &m_parsedShared, &status)) << StatusText(status);
  ASSERT_EQ(m_loaded->m_ribbons.Count(), m_data.ribbonEmitters.Count());
  const CRibbonEmitter* binary = m_loaded->m_ribbons[0];
  const CRibbonEmitter* text   = m_parsed->m_ribbons[0];
  // One half times 255 is 127.5, which truncates to 7F and rounds to 80. The two forms are
  // expected to differ here, so the colours are checked separately and not against each other.
  EXPECT_EQ(binary->GetColor(), 0x7F7FFF00u);   // truncated
  EXPECT_EQ(text->GetColor(), 0x8080FF00u);     // rounded
  // Everything else must agree, so one set of expectations serves both ribbons.
  for (const CRibbonEmitter* r : {binary, text}) {
    EXPECT_FALSE(r->IsVisible());
    EXPECT_EQ(r->GetRows(), 2u);
    EXPECT_EQ(r->GetCols(), 4u);
    EXPECT_EQ(r->m_gravity, -1.5f);
  }
  EXPECT_EQ(m_loadedShared.m_ribbonPivots[0], m_data.ribbonEmitters[0].objectId);
  EXPECT_EQ(m_parsedShared.m_ribbonPivots[0], m_data.ribbonEmitters[0].objectId);
}

TEST_F(ModelEmitters, RibbonValuesTheRibbonRefusesKeepItsDefaults) {
  // Heights and slot are what the built ribbon should hold, not what the record says. Negative
  // heights leave the default of 10, while zero is accepted. With 2 x 4 cells the slots run from 0
  // to 7, so 7 is taken and 8 falls back to 0 with a warning.
  struct ROW {
    const char*                              what;
    std::function<void(MDLRIBBONEMITTER&)> change;
    bool                                     made;
    float                                    above, below;
    uint32_t                                 slot;
    const char*                              warning;   // of ribbon 0 (the second has no edges); null: none
  } rows[] = {
      {"in range", [](MDLRIBBONEMITTER& r) { r.heightAbove = 1.0f, r.heightBelow = 2.0f, r.textureSlot = 7; }, true,
       1.0f, 2.0f, 7, nullptr},
      {"negative heights", [](MDLRIBBONEMITTER& r) { r.heightAbove = -1.0f, r.heightBelow = -2.0f; }, true, 10.0f,
       10.0f, 0, nullptr},
      {"slot outside the cells", [](MDLRIBBONEMITTER& r) { r.heightAbove = r.heightBelow = 0.0f, r.textureSlot = 8; },
       true, 0.0f, 0.0f, 0, "Ribbon emitter 0: texture slot 8 is not in its 2 x 4 cells"},
      {"no edges", [](MDLRIBBONEMITTER& r) { r.emissionRate = 0; }, false, 0.0f, 0.0f, 0, "Ribbon emitter 0 with 0 edges"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild("effects", &data));
    // Rows that do not set a slot start from a valid one, so an unexpected warning cannot come
    // from the generated value.
    data.ribbonEmitters[0].textureSlot = 0;
    row.change(data.ribbonEmitters[0]);
    // Release comes before AddMaterials, because it throws away the instances the materials are
    // added to.
    Release();
    m_file = MDLTestBinary(data);
    AddMaterials(m_loaded);
    AddMaterials(m_parsed);
    CStatus loaded, parsed;
    ASSERT_TRUE(ModelLoadRibbonEmitters(m_file.data() + 4, (uint32_t)m_file.size() - 4, m_loaded, &m_loadedShared,
                                        &loaded));
    ASSERT_TRUE(ModelCreateRibbonEmitters(&data, m_parsed, &m_parsedShared, &parsed));
    // With no warning expected, the search uses the bare prefix, so any message about ribbon 0
    // fails the row.
    for (const CStatus* status : {&loaded, &parsed})
      EXPECT_EQ(Count(*status, row.warning ? row.warning : "Ribbon emitter 0"), row.warning ? 1u : 0u)
          << StatusText(*status);
    // A ribbon without edges leaves a null entry while both calls still succeed, so the array
    // index keeps matching the record index.
    for (const CRibbonEmitter* r : {m_loaded->m_ribbons[0], m_parsed->m_ribbons[0]}) {
      ASSERT_EQ(r != nullptr, row.made);
      if (!r)
        continue;
      EXPECT_EQ(r->m_above, row.above);
      EXPECT_EQ(r->m_below, row.below);
      EXPECT_EQ(r->GetTexSlot(), row.slot);
      EXPECT_FALSE(r->IsVisible());
    }
  }
}

TEST_F(ModelEmitters, RibbonMaterialsComplementTheLayerFlags) {
  AddMaterials(m_loaded);
  TYGrowableArray<CRibbonMat> mats;
  TYGrowableArray<HTEXTURE>   textures;
  TYGrowableArray<int32_t>    replaces;
  // Fills three parallel arrays with one entry per layer; this material has a single layer.
  ModelRibbonMaterials(m_loaded->m_materials[1], m_loaded->m_textures.Data(), 2, &mats, &textures, &replaces);
  ASSERT_EQ(mats.Count(), 1u);
  // 0x1E is binary 11110: the ribbon mask says what is on, the layer flag what is off, so unshaded
  // clears the lowest bit and leaves the other four set.
  EXPECT_EQ(mats[0].m_renderFlags, 0x1Eu);   // unshaded: everything but lighting
  EXPECT_EQ(mats[0].m_blendMode, 2);
  EXPECT_EQ(textures[0], m_texture);
  // AddMaterials gives material i the id 10 + i.
  EXPECT_EQ(replaces[0], 11);
}

TEST_F(ModelEmitters, InconsistentRecordsAreRefused) {
  // A texture the model does not have refuses the file in both forms.
  m_data.particleEmitters2[1].textureId = 2;
  CStatus loaded, parsed;
  EXPECT_FALSE(LoadEmitters(&loaded, &parsed));
  EXPECT_EQ(Count(loaded, "uses texture 2 of 2"), 1u);
  EXPECT_EQ(Count(parsed, "uses texture 2 of 2"), 1u);

  // A ribbon's material out of range.
  m_data.particleEmitters2[1].textureId = 0;
  m_data.ribbonEmitters[0].materialId   = 5;
  m_file = MDLTestBinary(m_data);
  AddMaterials(m_loaded);
  CStatus status;
  EXPECT_FALSE(ModelLoadRibbonEmitters(m_file.data() + 4, (uint32_t)m_file.size() - 4, m_loaded, &m_loadedShared, &status));
  // Uses m_loaded again because it is the instance that was given materials.
  EXPECT_FALSE(ModelCreateRibbonEmitters(&m_data, m_loaded, &m_loadedShared, &status));
}

TEST_F(ModelEmitters, DamagedSectionsKeepWhatWasBuilt) {
  std::vector<uint8_t> written = MDLTestBinary(m_data), pre2, texs;
  ASSERT_TRUE(MDLTestSection(written, "PRE2", &pre2));
  ASSERT_TRUE(MDLTestSection(written, "TEXS", &texs));
  MDLBytes textures = MDLBytes().Section("TEXS", MDLBytes().Raw(texs.data(), texs.size()));
  // The built column counts the emitters that remain after the error. A section cut 9 bytes short
  // keeps its intact first record, and four extra bytes keep both. A missing texture section, or a
  // count far beyond the section's size, leaves none.
  struct ROW {
    const char* what;
    MDLBytes    sections;
    uint32_t    built;
    const char* message;
  } rows[] = {
      {"no texture section", MDLBytes().Section("PRE2", MDLBytes().Raw(pre2.data(), pre2.size())), 0,
       "without a texture section"},
      {"last record cut", MDLBytes().Raw(textures).Section("PRE2", MDLBytes().Raw(pre2.data(), pre2.size() - 9)), 1,
       "record 1 does not fit"},
      {"trailing bytes", MDLBytes().Raw(textures).Section("PRE2", MDLBytes().Raw(pre2.data(), pre2.size()).U32(0)), 2,
       "bytes left after the last record"},
      {"count beyond the section", MDLBytes().Raw(textures).Section("PRE2", MDLBytes().U32(0x7FFFFFFF)), 0,
       "does not fit the section"},
  };
  for (ROW& row : rows) {
    SCOPED_TRACE(row.what);
    Release();
    MDLBytes file = MDLTestFile(row.sections);
    CStatus  status;
    // The return value is not checked; a row is judged by the emitters left and the message
    // reported.
    ModelLoadParticleEmitters2(file.Data() + 4, (uint32_t)file.Size() - 4, 0, m_loaded, &m_loadedShared, &status);
    uint32_t built = 0;
    // Null entries are skipped, since the array may be longer than the number of emitters built.
    for (uint32_t i = 0; i < m_loaded->m_emitters.Count(); ++i)
      built += m_loaded->m_emitters[i] != nullptr;
    EXPECT_EQ(built, row.built);
    EXPECT_EQ(Count(status, row.message), 1u) << StatusText(status);
  }
}

TEST_F(ModelEmitters, DevelopmentDirectoryPrefixesRelativeNames) {
  // The directory is put in front when flag 0x4000 is set and the name is relative. A leading
  // backslash or a drive letter keeps the name as it is, and an empty directory adds nothing.
  struct ROW {
    const char* name;
    uint32_t    flags;
    const char* directory;
    const char* expected;
  } rows[] = {
      {"Textures\\A", 0x4000, "Dev\\", "Dev\\Textures\\A"},
      {"Textures\\A", 0, "Dev\\", "Textures\\A"},
      {"\\Textures\\A", 0x4000, "Dev\\", "\\Textures\\A"},
      {"C:Textures\\A", 0x4000, "Dev\\", "C:Textures\\A"},
      {"Textures\\A", 0x4000, "", "Textures\\A"},
  };
  for (const ROW& row : rows) {
    ModelSetDevelopmentDirectory(row.directory);
    CStatus  status;
    HTEXTURE texture = ModelTextureCreate(row.name, row.flags, CGxTexFlags(), &status);
    // A handle comes back in every row, so the name that was tried has to be read from the status
    // text.
    ASSERT_TRUE(texture);
    // The quotes make the match exact. Without them, the expected Textures\A would also be found
    // inside Dev\Textures\A, and a wrongly added prefix would pass.
    EXPECT_NE(StatusText(status).find("\"" + std::string(row.expected) + "\""), std::string::npos)
        << row.name << ": " << StatusText(status);
    HandleClose(texture);
  }
  // The directory is global state, so it is cleared for later tests; null reads back as an empty
  // string.
  ModelSetDevelopmentDirectory(nullptr);
  EXPECT_STREQ(ModelGetDevelopmentDirectory(), "");
}

TEST_F(ModelEmitters, NestingGuardRefusesTheModelBeingBuilt) {
  CStatus status;
  {
    // While the scope lives, its name counts as being built. The refused name differs in case,
    // slash and extension, so the comparison must ignore all three.
    CModelBuildScope outer("World\\Tree.mdx");
    EXPECT_FALSE(ModelNestingAllows("world/tree.mdl", &status));   // the same cache key
    EXPECT_TRUE(ModelNestingAllows("World\\Bush.mdx", &status));
    // Held by pointer so the scopes stay open until the block ends, whatever the vector does as it
    // grows.
    std::vector<std::unique_ptr<CModelBuildScope>> deeper;
    // Counting starts at 1 because the outer scope already uses one level; the loop brings the
    // depth exactly to the limit.
    for (uint32_t i = 1; i < MODEL_NESTING_LIMIT; ++i)
      deeper.push_back(std::make_unique<CModelBuildScope>(("Level" + std::to_string(i)).c_str()));
    // The same name was allowed at depth 1, so this refusal comes from the depth alone.
    EXPECT_FALSE(ModelNestingAllows("World\\Bush.mdx", &status));
  }
  // Leaving the block closes every scope, and the depth must return to zero.
  EXPECT_EQ(ModelBuildDepth(), 0u);
  EXPECT_EQ(Count(status, "Model nesting too deep: world/tree.mdl"), 1u);
  // Bush was asked about twice but refused once, so an allowed request must leave no message.
  EXPECT_EQ(Count(status, "Model nesting too deep: World\\Bush.mdx"), 1u);
}
