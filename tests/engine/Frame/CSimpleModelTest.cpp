// Model frames over the model runtime: the size from the model's box once it is loaded, a
// camera index that waits for the set-up, alpha on the 0..255 scale, the frame light and the
// model's own lights, the update handler in place of the automatic advance, the clamped
// viewport of a frame partly off the screen, fog, and the layout and script errors.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleModel.h"
#include "Gxu/GxuLight.h"
#include "Model/ModelPrivate.h"
#include "ModelFiles.h"
#include "gx/GxApi.h"

namespace {

struct Drawn {
  bool     rendered = false;
  float    viewport[6] = {};
  CGxLight lights[Gx_MaxLights];
  uint32_t fogMaster = 0;
};

std::vector<Drawn> g_drawn;

// A custom geoset of the frame's model is drawn inside the scene's render: the device state
// there is the frame's.
void CaptureAtDraw(HMODEL, const NQuillan::C34Matrix&, void*) {
  Drawn d;
  d.rendered = true;
  GxXformViewport(&d.viewport[0], &d.viewport[1], &d.viewport[2], &d.viewport[3], &d.viewport[4], &d.viewport[5]);
  for (uint32_t i = 0; i < Gx_MaxLights; ++i)
    GxLightGet(i, &d.lights[i]);
  d.fogMaster = GxMasterEnable(GxMasterEnable_Fog);
  g_drawn.push_back(d);
}

class CSimpleModelTest : public WidgetFixture {
protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    ModelInitialize();
    // A small complex model (one link point, no lights of its own) with the icon's texture slot.
    MDLGENDESC tiny;
    tiny.attachments  = {{0, ""}};
    tiny.replaceables = {MODELFRAME_ICON_TEXTURE};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Models\\Tiny.mdx", tiny));
    g_drawn.clear();
  }
  void TearDown() override {
    delete m_top;   // the frames release their models before the module goes
    m_top = nullptr;
    ModelDestroy();
    WidgetFixture::TearDown();
  }
  CSimpleModel* Load(const std::string& attributes, const std::string& inner = "") {
    LoadXML("<Model name=\"M\" " + attributes + "><Anchors><Anchor point=\"CENTER\"/></Anchors>" + inner +
            "</Model>");
    Layout();
    EXPECT_TRUE(ModelFilesLoadAll());
    auto* frame = static_cast<CSimpleModel*>(Frame("M"));
    if (frame && frame->m_model) {
      uint32_t id = 0;
      ModelAddCustomGeoset(frame->m_model, NQuillan::C3Vector(0.0f), CaptureAtDraw, nullptr, &id);
    }
    return frame;
  }
  static constexpr const char* SIZE = "<Size><AbsDimension x=\"100\" y=\"100\"/></Size>";
};

TEST_F(CSimpleModelTest, SizeFollowsTheModelsBoxOnceLoaded) {
  CSimpleModel* frame = Load("file=\"Models\\Tiny.mdx\"");
  ASSERT_TRUE(frame && frame->m_model);
  EXPECT_TRUE(ModelIsLoaded(frame->m_model, 1));
  frame->GetWidth();   // the first look after the load sets it up
  EXPECT_TRUE(frame->m_modelFlags & MODELFRAME_SETUP);
  // A model still loading: no size, then its own box at the first look after it loaded.
  HMODEL  model = ModelCreate("Models\\Tiny.mdx", nullptr, nullptr);
  CModel* m     = ModelObject(model);
  m->m_shared->m_bounds.min = NQuillan::C3Vector(0.0f);
  m->m_shared->m_bounds.max = NQuillan::C3Vector(0.1f, 0.05f, 0.1f);
  uint32_t state = m->m_state;
  m->m_state     = 0;
  frame->SetModel(model);
  HandleClose(model);
  EXPECT_FALSE(frame->m_modelFlags & MODELFRAME_SETUP);
  EXPECT_EQ(Run("M:SetCamera(0)"), "");   // waits for the set-up
  EXPECT_TRUE(frame->m_modelFlags & MODELFRAME_CAMERA_INDEX);
  CModelComplex* complex = static_cast<CModelComplex*>(m->m_data);
  HCAMERA        camera  = CameraCreate();
  complex->m_cameras.SetCount(1);
  complex->m_cameras[0] = camera;   // the model's reference
  m->m_state            = state;
  EXPECT_FLOAT_EQ(frame->GetWidth(), 0.1f);
  EXPECT_FLOAT_EQ(frame->GetHeight(), 0.05f);
  EXPECT_EQ(frame->m_camera, camera);
  EXPECT_FALSE(frame->m_modelFlags & MODELFRAME_CAMERA_INDEX);
  Layout();
  EXPECT_NEAR(frame->GetRight() - frame->GetLeft(), 0.1f, 1e-6);
}

TEST_F(CSimpleModelTest, LayoutValuesAndErrors) {
  CSimpleModel* frame = Load("file=\"Models\\Missing.mdx\" scale=\"-1\" fogNear=\"-5\" fogFar=\"20\"",
                             std::string(SIZE) + "<FogColor r=\"1\" g=\"0\" b=\"0\"/>");
  ASSERT_TRUE(frame);
  EXPECT_TRUE(HasMessage("Bad model file: Models\\Missing.mdx"));
  EXPECT_TRUE(HasMessage("Invalid model scale: -1"));
  EXPECT_EQ(frame->m_modelScale, 1.0f);
  EXPECT_EQ(frame->m_fogNear, 0.0f);
  EXPECT_EQ(frame->m_fogFar, 20.0f);
  EXPECT_TRUE(frame->m_modelFlags & MODELFRAME_FOG);
  EXPECT_EQ(frame->m_fogColor.Packed(), 0xFFFF0000u);
  const struct {
    const char* script;
    const char* error;   // the end of the error, or "" for none
  } cases[] = {
    {"M:SetFogNear(-5)", ""},
    {"M:SetModel(5)", "Usage: SetModel(\"file\")"},
    {"M:SetModel('Models\\\\Nothing.mdx')", "Invalid model file: Models\\Nothing.mdx"},
    {"M:SetFacing()", "Usage: SetFacing(facing)"},
    {"M:SetScale('x')", "Usage: SetScale(scale)"},
    {"M:SetSequence()", "Usage: SetSequence(sequence)"},
    {"M:SetSequenceTime(1)", "Usage: SetSequenceTime(sequence, time)"},
    {"M:SetAlpha()", "Usage: SetAlpha(alpha)"},
    {"M:SetCamera()", "Usage: SetCamera(index)"},
    {"M:ReplaceIconTexture()", "Usage: ReplaceIconTexture(\"texture\")"},
    {"M:SetFogFar()", "Usage: SetFogFar(value)"},
    {"M:SetLight()", "dirIntensity[, dirR, dirG, dirB]])"},
    {"M:SetLight(1, 0, 0)", "dirIntensity[, dirR, dirG, dirB]])"},
    {"M:SetLight(1, 0, 0, 0, -1, 0.5)", "dirIntensity[, dirR, dirG, dirB]])"},
  };
  for (const auto& c : cases) {
    std::string error = Run(c.script);
    if (!*c.error) {
      EXPECT_EQ(error, "") << c.script;
    } else {
      EXPECT_TRUE(Says(error, c.error)) << c.script << ": " << error;
    }
  }
  EXPECT_EQ(frame->m_fogNear, -5.0f);   // scripts do not clamp
  EXPECT_EQ(Run("M:SetModel('Models\\\\Tiny.mdx') M:SetPosition(1, 2, 3) M:SetFacing(0.5) M:SetScale(0) "
                "x, y, z = M:GetPosition() f = M:GetFacing() s = M:GetScale() M:ReplaceIconTexture('Interface\\\\Test\\\\Icon.tga')"),
            "");
  EXPECT_EQ(Number("z"), 3.0);
  EXPECT_FLOAT_EQ((float)Number("f"), 0.5f);
  EXPECT_EQ(Number("s"), 0.0);
  ASSERT_TRUE(frame->m_model);
  ASSERT_TRUE(ModelFilesLoadAll());
  CTexture* icon = ModelSlotTextures(frame->m_model)[MODELFRAME_ICON_TEXTURE];
  ASSERT_TRUE(icon && TextureGetName(icon));
  EXPECT_STRCASEEQ(TextureGetName(icon), "Interface\\Test\\Icon.tga");
  EXPECT_EQ(Run("M:ClearModel() M:ClearFog()"), "");
  EXPECT_FALSE(frame->m_model);
  EXPECT_FALSE(frame->m_modelFlags & MODELFRAME_FOG);
}

TEST_F(CSimpleModelTest, AlphaIsOnTheByteScale) {
  CSimpleModel* frame = Load("file=\"Models\\Tiny.mdx\"", SIZE);
  const struct {
    const char* value;
    uint8_t     alpha;
  } cases[] = {{"128", 128}, {"0.5", 0}, {"255", 255}, {"300", 255}, {"-4", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Run(std::string("M:SetAlpha(") + c.value + ")"), "");
    EXPECT_EQ(frame->m_alpha, c.alpha) << c.value;
  }
  EXPECT_EQ(Run("M:SetAlpha(128)"), "");
  EXPECT_EQ(frame->m_alpha, 128);
}

TEST_F(CSimpleModelTest, LightsFromTheFrameOrTheModel) {
  CSimpleModel* frame = Load("file=\"Models\\Tiny.mdx\"", SIZE);
  CModelComplex* complex = static_cast<CModelComplex*>(ModelObject(frame->m_model)->m_data);
  uint32_t       first   = complex->m_lights.Count();
  complex->m_lights.SetCount(first + 10);
  for (uint32_t i = 0; i < first; ++i) {   // the model's own lights, if any, are off
    CGxLight* light = GxuLightLock(complex->m_lights[i]);
    light->m_flags  = CGxLight::F_Enabled;
    light->m_ambIntensity = -1.0f;
    GxuLightUnlock(complex->m_lights[i]);
  }
  for (uint32_t i = 0; i < 10; ++i) {
    complex->m_lights[first + i] = GxuLightCreate();   // the model's reference
    CGxLight* light       = GxuLightLock(complex->m_lights[first + i]);
    light->m_flags        = CGxLight::F_Enabled;
    light->m_ambIntensity = (float)i;
    GxuLightUnlock(complex->m_lights[first + i]);
  }
  ASSERT_EQ(first, 0u) << "the test model has lights of its own";
  EXPECT_EQ(Run("M:SetLight(1, 0, 0, 0, -1, 0.5, 1)"), "");
  const CGxLight& set = frame->m_light;
  EXPECT_EQ(set.m_flags, (uint32_t)CGxLight::F_Enabled);
  EXPECT_EQ(set.m_position.z, -1.0f);
  EXPECT_EQ(set.m_ambIntensity, 0.5f);
  EXPECT_EQ(set.m_ambColor.Packed(), CGxLight().m_ambColor.Packed());
  EXPECT_EQ(set.m_dirIntensity, 1.0f);
  EXPECT_EQ(set.m_dirColor.Packed(), CGxLight().m_dirColor.Packed());
  m_top->OnLayerRender();
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].lights[0].m_ambIntensity, 0.5f);
  EXPECT_FALSE(g_drawn[0].lights[1].m_flags & CGxLight::F_Enabled);
  EXPECT_EQ(Run("M:SetLight(1, 1, 0, 0, 1, 0.5, 1, 0, 0, 2, 0, 1, 0)"), "");
  EXPECT_EQ(frame->m_light.m_flags, (uint32_t)(CGxLight::F_Enabled | CGxLight::F_Positional));
  EXPECT_EQ(frame->m_light.m_ambColor.Packed(), 0xFFFF0000u);
  EXPECT_EQ(frame->m_light.m_dirIntensity, 2.0f);
  EXPECT_EQ(frame->m_light.m_dirColor.Packed(), 0xFF00FF00u);
  // Off: the model's own lights, the first eight of them.
  EXPECT_EQ(Run("M:SetLight(0)"), "");
  EXPECT_FALSE(frame->m_light.m_flags & CGxLight::F_Enabled);
  m_top->OnLayerRender();
  ASSERT_EQ(g_drawn.size(), 2u);
  for (uint32_t i = 0; i < Gx_MaxLights; ++i)
    EXPECT_EQ(g_drawn[1].lights[i].m_ambIntensity, (float)i);
}

TEST_F(CSimpleModelTest, TheUpdateHandlerReplacesTheAdvance) {
  CSimpleModel* frame = Load("file=\"Models\\Tiny.mdx\"", SIZE);
  m_top->OnLayerRender();
  frame->SetOnUpdateModel("updates = (updates or 0) + 1");
  m_top->OnLayerRender();
  EXPECT_EQ(Number("updates"), 1.0);
  EXPECT_EQ(Run("M:AdvanceTime() M:SetSequence(0) M:SetSequenceTime(0, 250)"), "");
  // The animation-finished handler runs when the model reports it.
  frame->SetOnAnimFinished("finished = 1");
  HANIM anim = static_cast<CModelData*>(ModelObject(frame->m_model)->m_data)->m_anim;
  ASSERT_TRUE(anim && anim->doneCallback);
  EXPECT_NE(anim->doneCallback(anim->doneArg), 0);
  EXPECT_EQ(Number("finished"), 1.0);
}

TEST_F(CSimpleModelTest, TheViewportIsClampedToTheScreen) {
  CSimpleModel* frame = Load("file=\"Models\\Tiny.mdx\" fogNear=\"2\"", std::string(SIZE) + "<FogColor r=\"1\" g=\"1\" b=\"1\"/>");
  float before[6];
  GxXformViewport(&before[0], &before[1], &before[2], &before[3], &before[4], &before[5]);
  const uint32_t fogBefore = GxMasterEnable(GxMasterEnable_Fog);
  m_top->OnLayerRender();
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_NEAR(g_drawn[0].viewport[0], frame->GetLeft() / 0.8f, 1e-5);
  EXPECT_NEAR(g_drawn[0].viewport[3], frame->GetTop() / 0.6f, 1e-5);
  EXPECT_EQ(g_drawn[0].fogMaster, 1u);
  // Partly off the left edge: the part inside the window.
  frame->ClearAllPoints(false);
  frame->SetPoint(FRAMEPOINT_CENTER, m_top, FRAMEPOINT_LEFT, 0.0f, 0.0f, true);
  Layout();
  m_top->OnLayerRender();
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[1].viewport[0], 0.0f);
  EXPECT_NEAR(g_drawn[1].viewport[1], frame->GetRight() / 0.8f, 1e-5);
  // Wholly off it: nothing.
  frame->ClearAllPoints(false);
  frame->SetPoint(FRAMEPOINT_RIGHT, m_top, FRAMEPOINT_LEFT, -0.01f, 0.0f, true);
  Layout();
  m_top->OnLayerRender();
  EXPECT_EQ(g_drawn.size(), 2u);
  float after[6];
  GxXformViewport(&after[0], &after[1], &after[2], &after[3], &after[4], &after[5]);
  for (int i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(after[i], before[i]);
  EXPECT_EQ(GxMasterEnable(GxMasterEnable_Fog), fogBefore);
}

}  // namespace

namespace {

// The model's link point hangs from its moving bone: what hangs there is placed, at the frame's
// render, by the evaluation of the loaded model's animation at the sequence time set.
TEST_F(CSimpleModelTest, TheFrameEvaluatesItsModelsAnimation) {
  CSimpleModel* frame = Load("file=\"Models\\Tiny.mdx\"", SIZE);
  ASSERT_TRUE(frame && frame->m_model && ModelIsLoaded(frame->m_model, 0));
  HMODEL child = ModelCreateBoxModel(NQuillan::CAaBox(NQuillan::C3Vector(0.0f), NQuillan::C3Vector(0.1f)), nullptr, 0);
  ASSERT_TRUE(ModelAttach(frame->m_model, 0, child, 1.0f));
  auto placedAt = [&](int ms) {
    EXPECT_EQ(Run("M:SetSequence(0) M:SetSequenceTime(0, " + std::to_string(ms) + ")"), "");
    m_top->OnLayerRender();
    const NQuillan::C34Matrix& world = ModelDataOf(ModelObject(child))->m_world;
    return NQuillan::C3Vector(world.d0, world.d1, world.d2);
  };
  // The bone rises by 1 over the sequence's 1000 ms.
  NQuillan::C3Vector start = placedAt(0), later = placedAt(900);
  EXPECT_NEAR(later.z - start.z, 0.9f, 0.01f) << "the bone moved the link point";
  EXPECT_NEAR((placedAt(0) - start).Mag(), 0.0f, 1e-4f);
  HandleClose(child);
}

}  // namespace

namespace {

// The model's camera is held by the model and once by the frame, whether taken at once or when
// the index waited for the set-up.
TEST_F(CSimpleModelTest, AModelCameraIsHeldOnceByTheFrame) {
  MDLGENDESC eye;
  eye.cameras = {MDLGENCAMERA{}};
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Models\\Eye.mdx", eye));
  YFileRescanBaseDir();
  CSimpleModel* frame = Load("file=\"Models\\Eye.mdx\"", SIZE);
  ASSERT_TRUE(frame && frame->m_model && ModelIsLoaded(frame->m_model, 1));
  frame->SetupModel();
  ASSERT_EQ(Run("M:SetCamera(0)"), "");
  ASSERT_NE(frame->m_camera, nullptr);
  EXPECT_EQ(frame->m_camera->m_refcount, 2);
  HMODEL model = frame->m_model;
  HandleDuplicate(model);
  frame->SetModel((HMODEL) nullptr);
  frame->SetCameraIndex(0);   // waits for a model
  frame->SetModel(model);     // loaded: set up at once
  HandleClose(model);
  ASSERT_NE(frame->m_camera, nullptr);
  EXPECT_EQ(frame->m_camera->m_refcount, 2);
}

}  // namespace
