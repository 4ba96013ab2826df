// Cinematics over generated sequence and camera tables and a camera model: the messages between
// and after the cameras, the fades on the test clock, the zone music held and given back, and
// the ends that come early (a stop, no record, a model that does not load, a second start).
#include "../Object/GameObjectFixture.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "ModelFiles.h"
#include "Os/Time.h"
#include "SoundInterface/SoundInterface.h"
#include "Source/WorldFrameScope.h"
#include "Services/Texture.h"
#include "Ui/CGCamera.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGInputControl.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScreenFade.h"
#include "Ui/WorldFrame/Cinematic.h"
#include "WorldClient/World.h"

using namespace objtest;
using namespace gotest;
using NQuillan::C3Vector;

namespace {

uint64_t                 s_nowMs = 1000;
std::vector<std::string> s_calls;   // messages sent ("send 238") and events ("event 353")

class CinematicTest : public GameObjectTest {
protected:
  void SetUp() override {
    GameObjectTest::SetUp();
    DbcWriter cameras = TableWriter("CinematicCamera.dbc");
    cameras.AddRow().Int("ID", 1).String("Model", "Cinematic.mdx").Int("Column2", 0);
    cameras.AddRow().Int("ID", 2).String("Model", "Cinematic.mdx").Float("Origin", 0, 70.0f);
    cameras.AddRow().Int("ID", 3).String("Model", "NoCamera.mdx");
    m_tables.Put("CinematicCamera.dbc", cameras.Build());
    DbcWriter sequences = TableWriter("CinematicSequences.dbc");
    sequences.AddRow().Int("ID", 1).Int("Camera", 0, 1).Int("Camera", 1, 2);
    sequences.AddRow().Int("ID", 2).Int("Camera", 0, 3);
    m_tables.Put("CinematicSequences.dbc", sequences.Build());
    g_cinematicCameraDB.Load();
    g_cinematicSequencesDB.Load();

    s_nowMs = 1000;
    s_calls.clear();
    OsTimeSetMonotonicSource([] { return s_nowMs * 1000000u; });
    GAMEUIHOOKS hooks = {};
    hooks.Send        = [](CDataStore* msg) {
      const void* data = nullptr;
      uint32_t    size = 0, alloc = 0;
      msg->GetBufferParams(&data, &size, &alloc);
      uint32_t id = 0;
      memcpy(&id, data, sizeof id);
      s_calls.push_back("send " + std::to_string(id) + (size > 4 ? "+" : ""));
    };
    GameUISetHooks(&hooks);
    GameUISetCallTap([](const char* call) {
      unsigned event = 0;
      if (sscanf(call, "CGScriptEvents::SignalEvent(%u)", &event) == 1)
        s_calls.push_back("event " + std::to_string(event));
    });

    ConsoleCommandInitialize();
    CVarInitialize("Config.qtf");
    CGCamera::RegisterCVars();
    CGInputControl::Create();
    MDLFileInitialize();
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    AsyncFileReadInitialize();
    ModelInitialize();
    m_world = std::make_unique<WorldFrameScope>(true);
    MDLGENDESC   desc;
    MDLGENCAMERA camera;
    camera.target[1]    = 10.0f;
    camera.positionKeys = {{0, {0, 0, 0}}, {1000, {10, 0, 0}}};
    camera.targetKeys   = {{0, {0, 0, 0}}, {1000, {0, 0, 10}}};
    desc.cameras        = {camera};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Cinematic.mdx", desc));
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "NoCamera.mdx", MDLGENDESC()));
    SoundInterfaceStopZoneMusic(false);
  }
  void TearDown() override {
    CinematicStop();
    ScreenFadeEnd();
    SoundInterfaceStopZoneMusic(false);
    m_world.reset();
    ModelFilesLoadAll();
    // The world frame's textures stay cached; they go with this test's device.
    TextureFlushAll();
    TextureGxCacheFlush();
    CGInputControl::Destroy();
    CVarDestroy();
    ConsoleCommandDestroy();
    GameUISetCallTap(nullptr);
    GameUISetHooks(nullptr);
    OsTimeSetMonotonicSource(nullptr);
    g_cinematicCameraDB.Unload();
    g_cinematicSequencesDB.Unload();
    GameObjectTest::TearDown();
    ModelDestroy();
    AsyncFileReadDestroy();
  }
  CGCamera* Camera() { return m_world->Camera(); }
  // The fade running to its end: its first frame starts it, the frame after the end calls back.
  static void Fade() {
    ScreenFadePaintNow();
    s_nowMs += 300;
    ScreenFadePaintNow();
    ScreenFadePaintNow();
  }
  // The camera's flight running to its end: its callback starts the fade out.
  void Fly() {
    ASSERT_TRUE(Camera()->HasCinematicModel());
    Camera()->Update();
    ModelAdvanceAnimation(Camera()->m_cinematicModel, 1200);
    Camera()->Update();
  }
  static std::string Calls() {
    std::string out;
    for (const std::string& c : s_calls)
      out += c + ";";
    s_calls.clear();
    return out;
  }

  TempDir                          m_dir;
  std::unique_ptr<WorldFrameScope> m_world;
};

TEST_F(CinematicTest, TwoCamerasSendTheNextOnceAndTheEndOnce) {
  CGGameUI::StartCinematic(1);
  EXPECT_TRUE(SoundInterfaceIsZoneMusicStopped());
  EXPECT_EQ(Calls(), "");
  Fade();
  EXPECT_EQ(Calls(), "event 353;");
  EXPECT_TRUE(Camera()->HasCinematicModel());
  Fade();   // in
  Fly();
  Fade();
  EXPECT_EQ(Calls(), "send 238;");
  EXPECT_TRUE(Camera()->HasCinematicModel()) << "the second camera";
  Fade();
  Fly();
  Fade();
  EXPECT_EQ(Calls(), "event 354;send 239;");
  EXPECT_FALSE(Camera()->HasCinematicModel());
  EXPECT_FALSE(CinematicIsPlaying());
  EXPECT_FALSE(SoundInterfaceIsZoneMusicStopped()) << "given back";
}

// The second camera starts 70 units from where the first left the game camera: the world is
// loaded there first; the first, starting where the camera is, loads nothing.
TEST_F(CinematicTest, AFarCameraPreloadsTheWorld) {
  const CWorldChunkRect unset = {-99, -99, -99, -99};
  CWorld::chunkRectHi         = unset;
  CGGameUI::StartCinematic(1);
  Fade();
  EXPECT_EQ(CWorld::chunkRectHi.minx, unset.minx) << "the first camera is near";
  Fade();
  Fly();
  Fade();
  EXPECT_NE(CWorld::chunkRectHi.minx, unset.minx) << "the second is far";
}

TEST_F(CinematicTest, StopDuringTheFirstCameraFadesThenEnds) {
  CGGameUI::StartCinematic(1);
  Fade();
  Fade();
  Calls();
  CGGameUI::RequestStopCinematic();
  EXPECT_TRUE(CinematicIsPlaying()) << "fading out";
  Fade();
  EXPECT_EQ(Calls(), "event 354;send 239;");
  EXPECT_FALSE(Camera()->HasCinematicModel());
  CGGameUI::StopCinematic();
  EXPECT_EQ(Calls(), "") << "nothing plays";
}

TEST_F(CinematicTest, EarlyEnds) {
  const struct {
    const char* name;
    uint32_t    sequence;
  } rows[] = {{"no record", 77}, {"a negative index", 0xFFFFFFFF}, {"a model without camera 0", 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CGGameUI::StartCinematic(r.sequence);
    Fade();
    EXPECT_EQ(Calls(), "event 353;event 354;send 239;");
    EXPECT_FALSE(CinematicIsPlaying());
    Fade();
  }
}

TEST_F(CinematicTest, ZoneMusicOffStaysOffAndASecondStartIsIgnored) {
  SoundInterfaceStopZoneMusic(true);
  CGGameUI::StartCinematic(1);
  CGGameUI::StartCinematic(2);
  Fade();
  EXPECT_EQ(Calls(), "event 353;");
  EXPECT_TRUE(Camera()->HasCinematicModel()) << "the first sequence plays";
  CGGameUI::StopCinematic();
  EXPECT_EQ(Calls(), "event 354;send 239;");
  EXPECT_TRUE(SoundInterfaceIsZoneMusicStopped());
}

}  // namespace
