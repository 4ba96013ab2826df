// The character and tabard model frames over a real active player: SetUnit with its tokens, the
// default camera and light, the rotation and the update handler at placement, the tabard's
// design values (stored, random, cycled), its file names, CanSave, Save's message and the emblem
// images read from generated files.
#include "tests/Source/Object/PlayerFixture.h"

#include "DB/DBClient/DBCaches.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Model/ModelPrivate.h"
#include "Services/Texture.h"
#include "Ui/CGCharacterModelBase.h"
#include "Ui/CGTabardModelFrame.h"
#include "tools/texwrite/TexWrite.h"

#include <cmath>
#include <string>

using namespace unittest;

namespace {

// Carries script failures back to the test: RecordError, registered as _ERRORMESSAGE, writes it,
// and Run clears it before a script and returns it afterwards. An empty string therefore means
// that no error was reported, and of several errors in one run the last one stays.
std::string g_error;
int RecordError(lua_State* L) {
  // lua_tostring gives null for a value that is neither a string nor a number, and a std::string
  // may not be assigned from null.
  const char* text = lua_tostring(L, 1);
  g_error          = text ? text : "";
  return 0;
}

// Serves both as the guild id in the player's field at PW + 145 and as the key of the cached
// record. The two must agree for the frame to find the design.
constexpr uint32_t GUILD = 8;

// Sets up textures, scripts, the top frame and the script methods on top of the fake player, and
// takes them down in roughly the reverse order. The test bodies work through named frames: Make
// creates one, Run drives it by script, and Says and Global look at what came back.
class CharacterModelTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    TextureInitialize();
    FrameScript_Initialize();
    m_top = new CSimpleTop;
    CSimpleModel::RegisterScriptMethods();
    RegisterSimpleFrameScriptMethods();
    CGCharacterModelBase::RegisterScriptMethods();
    CGTabardModelFrame::RegisterScriptMethods();
    FrameScript_RegisterFunction("_ERRORMESSAGE", RecordError);
    // The cache is global, so it is emptied at both ends of a test. A record left by one test
    // would otherwise answer the next one's lookup.
    g_guildInfoCache.Clear();
  }
  void TearDown() override {
    delete m_top;
    m_top = nullptr;
    SimpleFrameRegistry_Destroy();
    CGTabardModelFrame::UnregisterScriptMethods();
    CGCharacterModelBase::UnregisterScriptMethods();
    UnregisterSimpleFrameScriptMethods();
    FrameScript_Destroy();
    g_guildInfoCache.Clear();
    PlayerTest::TearDown();
  }
  // After the models have gone, while the test device still exists.
  ~CharacterModelTest() override { TextureShutdown(); }
  // The name is what makes the frame reachable from a script: Make<...>("M") is what lets
  // Run("M:SetUnit('player')") find it. The tests keep the raw pointer just for looking inside and
  // never delete it.
  template <class FRAME>
  FRAME* Make(const char* name) {
    auto* frame = new FRAME(nullptr);
    frame->SetName(name, 0);
    return frame;
  }
  static std::string Run(const std::string& script) {
    g_error.clear();
    FrameScript_ExecuteString(script.c_str(), "test");
    return g_error;
  }
  // Compares the end of the error, since a script error starts with its chunk name and line. The
  // length is tested first because the subtraction is unsigned and would wrap for an error shorter
  // than the expected text.
  static bool Says(const std::string& error, const std::string& text) {
    return error.size() >= text.size() && error.compare(error.size() - text.size(), text.size(), text) == 0;
  }
  static std::string Global(const char* name) {
    const char* text = nullptr;
    lua_State*  L    = FrameScript_GetContext();
    lua_getglobal(L, name);
    text = lua_tostring(L, -1);
    // The text belongs to the value on the Lua stack, so it is copied before the pop. A value
    // without a text form, nil among them, reads as "nil".
    std::string out = text ? text : "nil";
    lua_pop(L, 1);
    return out;
  }
  // The arguments follow the order of the tabard variables, so StoreGuild(3, 1, 0, 2, 18) means
  // emblem 3 in colour 1, border 0 in colour 2 and background 18. Storing also wakes whoever waits
  // for the record, as the CanSave test relies on.
  static void StoreGuild(int32_t emblem, int32_t emblemColor, int32_t border, int32_t borderColor, int32_t background) {
    GuildStats_C guild;
    guild.m_guildId = GUILD, guild.m_emblemStyle = emblem, guild.m_emblemColor = emblemColor;
    guild.m_borderStyle = border, guild.m_borderColor = borderColor, guild.m_background = background;
    g_guildInfoCache.StoreRecord(guild, GUILD);
  }
  CGPlayer_C* Ready(Fields more = {}) {
    CGPlayer_C* player = Active(more);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. A
    // missing player comes back as null, and the tests check for that with ASSERT_NE.
    EXPECT_TRUE(ModelFilesLoadAll());
    if (player)
      player->UpdateModelReady();
    return player;
  }
  CSimpleTop* m_top = nullptr;
};

// Returns a reference into the live model, so a later placement changes what it shows. A caller
// that wants to compare before and after has to copy the matrix.
const NQuillan::C34Matrix& World(HMODEL model) { return ModelDataOf(ModelObject(model))->m_world; }

// ---- the character model frame ---------------------------------------------------------------
TEST_F(CharacterModelTest, SetUnitTakesThePaperDollWithTheDefaultCameraAndLight) {
  ASSERT_NE(Ready(), nullptr);
  auto* frame = Make<CGCharacterModelBase>("M");
  EXPECT_EQ(Run("M:SetUnit('player')"), "");
  EXPECT_EQ(frame->m_unitGUID, PLAYER);
  ASSERT_NE(frame->m_model, nullptr);
  // The test model has no camera 1: the default one looks at the model from the front.
  ASSERT_NE(frame->m_camera, nullptr);
  EXPECT_FALSE(frame->m_modelFlags & MODELFRAME_CAMERA_INDEX);
  // The expected numbers share the near clip's divisor of 36: 200 / 36 = 5.5555558 and 87 / 36 =
  // 2.4166667.
  EXPECT_FLOAT_EQ(frame->m_camera->m_position.m_value.x, 5.5555558f);
  EXPECT_FLOAT_EQ(frame->m_camera->m_position.m_value.z, 2.4166667f);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(frame->m_camera->m_fov.Value()), 0.5f);
  EXPECT_FLOAT_EQ(frame->m_camera->m_nearClip.m_value, 1.0f / 36.0f);
  EXPECT_TRUE(frame->m_light.IsEnabled());
  EXPECT_EQ(frame->m_light.m_dirColor.Packed(), 0xFFFFFFCCu);
  EXPECT_FLOAT_EQ(frame->m_light.m_ambIntensity, 0.7f);

  // Nobody behind the token: the GUID is 0 and the model stays.
  HMODEL model = frame->m_model;
  EXPECT_EQ(Run("M:SetUnit('target')"), "");
  EXPECT_EQ(frame->m_unitGUID, 0u);
  EXPECT_EQ(frame->m_model, model);

  // The last row calls with '.' and so passes the number 1 where the frame belongs. It must fail
  // on 'this' and not on the rotation.
  struct { const char* script; const char* error; } const rows[] = {
    {"M:SetUnit('foo')", "Unknown unit name: foo"},
    {"M:SetUnit(3)", "Usage: SetUnit(\"unit\")"},
    {"M:SetRotation('x')", "Usage: SetRotation(rotation (in radians))"},
    {"M.SetRotation(1)", "Attempt to find 'this' in non-table object (used '.' instead of ':' ?)"},
  };
  for (const auto& r : rows)
    EXPECT_TRUE(Says(Run(r.script), r.error)) << r.script << ": " << g_error;
  EXPECT_EQ(Run("M:SetSequence(0)"), "") << "the model frame's methods are there too";
}

TEST_F(CharacterModelTest, PlacementTurnsByTheRotationAndRunsTheUpdateHandler) {
  ASSERT_NE(Ready(), nullptr);
  auto* frame = Make<CGCharacterModelBase>("M");
  ASSERT_EQ(Run("M:SetUnit('player')"), "");
  ASSERT_NE(frame->m_model, nullptr);
  // The handler is set after SetUnit, so whatever SetUnit placed is not in the count checked
  // below.
  frame->SetOnUpdateModel("placed = (placed or 0) + 1");
  // With the rotation r, a0 is the cosine and a1 the sine apart from its sign: pi gives -1 and 0,
  // pi / 2 gives 0 and 1.
  struct { const char* rotation; float a0, a1; } const rows[] = {
    {"math.pi", -1.0f, 0.0f},
    {"math.pi / 2", 0.0f, 1.0f},
    {"2 ^ -23", 1.0f, 0.0f},   // below 2^-22: no turn
  };
  for (const auto& r : rows) {
    ASSERT_EQ(Run(std::string("M:SetRotation(") + r.rotation + ") M:UpdateModel()"), "");
    EXPECT_NEAR(World(frame->m_model).a0, r.a0, 1e-5f) << r.rotation;
    // Just the size of the sine is compared, so these rows do not settle which way the model
    // turns.
    EXPECT_NEAR(std::fabs(World(frame->m_model).a1), std::fabs(r.a1), 1e-5f) << r.rotation;
  }
  // The handler places the model each time, whatever the animation says.
  frame->PlaceModel();
  frame->PlaceModel();
  float placed = 0.0f;
  FrameScript_GetGlobalFloat("placed", &placed);
  // Three UpdateModel calls from the rows and two direct PlaceModel calls make 5, so one placement
  // runs the handler exactly once.
  EXPECT_EQ(placed, 5.0f);
  // Neither the position nor the scale is multiplied by the frame's scale.
  frame->m_position = NQuillan::C3Vector(0.0f, 0.0f, 1.0f);
  frame->m_rotation = 0.0f;
  frame->PlaceModel();
  // A copy by value, since the next PlaceModel writes over the matrix that World refers to.
  const NQuillan::C34Matrix before = World(frame->m_model);
  frame->SetLayoutScale(2.0f, true);
  frame->PlaceModel();
  EXPECT_FLOAT_EQ(World(frame->m_model).d2, before.d2);
  EXPECT_FLOAT_EQ(World(frame->m_model).a0, before.a0);
}

// ---- the tabard designer ---------------------------------------------------------------------
TEST_F(CharacterModelTest, TheDesignStartsFromTheGuildAndCyclesWithinItsCounts) {
  ASSERT_NE(Ready({{PW + 145, GUILD}, {PW + 146, 0}}), nullptr);
  StoreGuild(3, 1, 0, 2, 18);
  auto* frame = Make<CGTabardModelFrame>("T");
  ASSERT_EQ(Run("T:SetUnit('player')"), "");
  ASSERT_NE(frame->m_model, nullptr);
  // This handle is taken just for the comparison and is closed right after it. The frame keeps its
  // own.
  HMODEL shared = Player(PLAYER)->GetPaperDollModel(0);
  EXPECT_NE(frame->m_model, shared) << "a private copy";
  HandleClose(shared);
  const int32_t stored[] = {3, 1, 0, 2, 18};
  for (uint32_t i = 0; i < TABARDVARS_NUMVARS; ++i)
    EXPECT_EQ(frame->m_tabardVars[i], stored[i]);
  EXPECT_EQ(Run("u = T:GetUpperEmblemFileName() l = T:GetLowerBackgroundFileName() c = T:CanSave()"), "");
  // Numbers are padded to two digits: style 3 in colour 1 becomes 03_01, and background 18 stays
  // 18. The names carry no extension, while the image files written in the last test end in .PXP.
  EXPECT_EQ(Global("u"), "Textures\\GuildEmblems\\Emblem_03_01_TU_U");
  EXPECT_EQ(Global("l"), "Textures\\GuildEmblems\\Background_18_TL_U");
  EXPECT_EQ(Global("c"), "nil") << "the guild has a design";

  // The rows build on each other, starting from the stored emblem 3 with a count of 42. 3 + 42
  // wraps to 3; 3 - 41 = -38 wraps to 4; 4 - 5 = -1 wraps to 41; 41 + 1 = 42 wraps to 0.
  // Reordering them changes the expected values.
  struct { const char* call; int32_t emblem; } const cycles[] = {
    {"T:CycleVariation(1, 42)", 3},    // |delta| equals the count
    {"T:CycleVariation(1, -41)", 4},
    {"T:CycleVariation(1, -5)", 41},
    {"T:CycleVariation(1.9, 1)", 0},   // truncated to 1
  };
  for (const auto& c : cycles) {
    EXPECT_EQ(Run(c.call), "") << c.call;
    EXPECT_EQ(frame->m_tabardVars[TABARDVARS_EMBLEM_STYLE], c.emblem) << c.call;
  }
  // Script indices run from 1 to 5, so 0 and 6 are the nearest misses. 0/0 is NaN, which has to be
  // refused before it is turned into an integer, as C++ leaves that conversion undefined.
  for (const char* bad : {"T:CycleVariation(0, 1)", "T:CycleVariation(6, 1)", "T:CycleVariation(0/0, 1)"})
    EXPECT_TRUE(Says(Run(bad), "Invalid variationIndex in CycleVariation")) << bad;
  EXPECT_TRUE(Says(Run("T:CycleVariation(1)"), "Usage: CycleVariation(variationIndex, delta)"));
  EXPECT_TRUE(Says(Run("T:GetUpperEmblemTexture(1)"), "Usage: GetUpperEmblemTexture(textureName)"));
  EXPECT_TRUE(Says(Run("T:GetLowerEmblemTexture('Nope')"), "Invalid texture name in GetLowerEmblemTexture"));
  EXPECT_EQ(Run("T:SetRotation(1)"), "") << "the character frame's methods are there too";
}

TEST_F(CharacterModelTest, AStoredDesignOutOfRangeStartsAtRandomAndCanSaveWaitsForTheGuild) {
  ASSERT_NE(Ready({{PW + 145, GUILD}, {PW + 146, 0}, {UNIT_FIELD_COINAGE, 100000}}), nullptr);
  // Emblem 200 is past the 42 styles, while the other four values are those the previous test
  // accepted. The replacement is random, so the loop can check nothing but the range of each
  // variable.
  StoreGuild(200, 1, 0, 2, 18);
  auto* frame = Make<CGTabardModelFrame>("T");
  ASSERT_EQ(Run("T:SetUnit('player')"), "");
  for (uint32_t i = 0; i < TABARDVARS_NUMVARS; ++i) {
    EXPECT_GE(frame->m_tabardVars[i], 0);
    EXPECT_LT(frame->m_tabardVars[i], TABARD_VARIATIONS[i]);
  }
  // Not cached: nil now, and the event when the record arrives.
  g_guildInfoCache.Clear();
  s_journal.clear();
  EXPECT_EQ(Run("c = T:CanSave()"), "");
  EXPECT_EQ(Global("c"), "nil");
  // -1 in all five fields stands for a guild without a design. CanSave then answers 1, where the
  // stored design of the previous test gave nil.
  StoreGuild(-1, -1, -1, -1, -1);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(359)"), 1u);
  EXPECT_EQ(Run("c = T:CanSave()"), "");
  EXPECT_EQ(Global("c"), "1");

  // Save sends the frame's design in the message's order.
  for (int32_t& v : frame->m_tabardVars)
    v = 0;
  // Two different values among zeros show the order in the message: the emblem style 5 must come
  // first and the background 7 fifth, before the closing 64-bit 0.
  frame->m_tabardVars[TABARDVARS_EMBLEM_STYLE] = 5, frame->m_tabardVars[TABARDVARS_BACKGROUND_COLOR] = 7;
  s_sentMessages.clear();
  EXPECT_EQ(Run("T:Save()"), "");
  ASSERT_EQ(s_sentMessages.size(), 1u);
  EXPECT_EQ(s_sentMessages[0].id, 482u);
  EXPECT_EQ(s_sentMessages[0].body, testpeer::Writer().U32(5).U32(0).U32(0).U32(0).U32(7).U64(0).Get());
}

TEST_F(CharacterModelTest, EmblemImagesAreWhiteOnTheFilesAlphaAndAWrongSizeIsNotRead) {
  ASSERT_NE(Ready({{PW + 145, GUILD}}), nullptr);
  StoreGuild(3, 1, 0, 2, 18);
  auto* frame = Make<CGTabardModelFrame>("T");
  ASSERT_EQ(Run("T:SetUnit('player')"), "");
  // Writes an image of a single colour and rescans the base directory, so that the file just
  // written can be found by the script calls below.
  auto pxp = [&](const char* name, uint32_t w, uint32_t h, uint32_t colour) {
    tex_test::PxpLayout layout = tex_test::PxpArgb8888(w, h, false, [colour](uint32_t, uint32_t, uint32_t) { return colour; });
    layout.alphaBits = 8;
    tex_test::WriteFile(m_dir.File(std::string("Textures/GuildEmblems/") + name), tex_test::Pxp(layout));
    YFileRescanBaseDir();
  };
  std::filesystem::create_directories(m_dir.File("Textures/GuildEmblems"));
  pxp("Emblem_03_01_TU_U.PXP", 128, 64, 0x80123456u);
  pxp("Emblem_03_01_TL_U.PXP", 64, 64, 0x40123456u);   // the lower image is 128 x 32
  auto* upper = new CSimpleTexture(frame, 2, true);
  auto* lower = new CSimpleTexture(frame, 2, true);
  upper->SetName("Upper", 0);
  lower->SetName("Lower", 0);
  EXPECT_EQ(Run("T:GetUpperEmblemTexture('Upper') T:GetLowerEmblemTexture('Lower')"), "");
  EXPECT_EQ(Messages("Textures\\GuildEmblems\\Emblem_03_01_TL_U.PXP is 64x64"), 1u) << "one line for the wrong size";
  const uint32_t* white = CGTabardModelFrame::EmblemPixels(true);
  // The file's 0x80123456 keeps its alpha 0x80 while the colour 123456 gives way to white.
  // Checking the last pixel as well shows that the whole 128 x 64 image was filled.
  EXPECT_EQ(white[0], 0x80FFFFFFu);
  EXPECT_EQ(white[128 * 64 - 1], 0x80FFFFFFu);
  // The expected 0 holds as long as no lower image of the right size has been read into this
  // buffer before.
  EXPECT_EQ(CGTabardModelFrame::EmblemPixels(false)[0], 0u) << "the lower buffer keeps what it held";
}

}  // namespace
