// Portraits without a device that renders into textures: the placeholders of players and
// creatures that cannot be drawn, the race and sex checks, file portraits with the generated
// mask (and a missing file that is not read again), the dirty list and its event, and the
// PLight console commands.
#include "tests/Source/Object/PlayerFixture.h"

#include "Console/ConsoleOutput.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "Services/Texture.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPortraitButton.h"
#include "ModelFiles.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tools/texwrite/TexWrite.h"

#include <string>
#include <vector>

using namespace unittest;

namespace {

// Console lines caught by the tap that SetUp installs, each with its colour. Said and SetUp empty
// the list, so a test sees just the output of its own command.
std::vector<std::pair<std::string, uint32_t>> g_console;

// Hangs one texture region in a frame under a CSimpleTop, so a test can hand the region to
// CGPortraitButton and then look at the texture it ended up with. The caps set here say nothing
// about rendering into textures; DrawnPortraitTest adds that on top of the same setup.
class PortraitTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The caps go in before TextureInitialize, so the texture service starts on a device that
    // already reports its 512 limit.
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    caps.m_word2          = 1;
    m_device->SetCaps(caps);
    TextureInitialize();
    FrameScript_Initialize();
    m_top    = new CSimpleTop;
    m_frame  = new CSimpleFrame(nullptr);
    m_region = new CSimpleTexture(m_frame, 2, true);
    // Races 1 and 2 are the two rows written, so 0 and 200 serve the tests as races without a
    // record. The string is also the last part of a placeholder's file name, as in
    // TemporaryPortrait-Female-Orc.
    DbcWriter races = Writer("ChrRaces.dbc");
    races.AddRow().Int("ID", 1).String("ClientFileString", "Human");
    races.AddRow().Int("ID", 2).String("ClientFileString", "Orc");
    PutTable("ChrRaces.dbc", &g_chrRacesDB, races);
    // The placeholder pictures, so that the region's texture carries the name asked for.
    std::filesystem::create_directories(m_dir.File("Interface/CharacterFrame"));
    for (const char* name : {"TempPortrait", "TemporaryPortrait-Female-Orc", "TemporaryPortrait-Male-Human"})
      tex_test::WriteFile(m_dir.File(std::string("Interface/CharacterFrame/") + name + ".pxp"),
                          tex_test::Pxp(tex_test::PxpArgb8888(4, 4, false, [](uint32_t, uint32_t, uint32_t) { return 0xFF808080u; })));
    // The rescan follows the writes, since the files have to be known to the file layer before a
    // portrait asks for them by name.
    YFileRescanBaseDir();
    g_console.clear();
    ConsoleOutputSetTap([](const char* text, uint32_t color, void*) { g_console.emplace_back(text, color); }, nullptr);
    CGPortraitButton::RegisterCommands();
  }
  // The order matters: the tap goes first, then the cached portraits and the frames let go of
  // their textures while the texture service still runs. TextureShutdown waits for the destructor,
  // after PlayerTest::TearDown.
  void TearDown() override {
    ConsoleOutputSetTap(nullptr, nullptr);
    CGPortraitButton::FlushPortraits();
    delete m_top;   // the frame and its region with it
    m_top = nullptr;
    SimpleFrameRegistry_Destroy();
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }
  // After the models have gone, while the test device still exists.
  ~PortraitTest() override { TextureShutdown(); }
  // Gives the name of the region's texture without a trailing .pxp, or an empty string when there
  // is no texture or no name. The size test comes before compare because size() - 4 would wrap
  // around for a shorter name.
  std::string Shown() const {
    const char* name = m_region->m_texture ? TextureGetName(m_region->m_texture) : nullptr;
    std::string shown = name ? name : "";
    return shown.size() > 4 && shown.compare(shown.size() - 4, 4, ".pxp") == 0 ? shown.substr(0, shown.size() - 4) : shown;
  }
  // Runs one command and returns what it printed, one line feed per entry, with an exclamation
  // mark before entries in the error colour. An empty result means the command was accepted
  // without a word.
  static std::string Said(const char* command) {
    g_console.clear();
    Run(command);
    std::string out;
    for (const auto& [text, color] : g_console)
      out += (color == CONSOLE_COLOR_ERROR ? "!" : "") + text + "\n";
    return out;
  }
  CSimpleTop*     m_top    = nullptr;
  CSimpleFrame*   m_frame  = nullptr;
  CSimpleTexture* m_region = nullptr;
};

constexpr const char* TEMP = "Interface\\CharacterFrame\\TempPortrait";

TEST_F(PortraitTest, UnitsThatCannotBeDrawnShowTheirPlaceholders) {
  // The shift binds tighter than the or, so the field is 0x00010002: race 2 in the lowest byte and
  // sex 1 in the third.
  CGPlayer_C* player = Active({{UNIT_FIELD_BYTES_0, 2u | 1u << 16}});   // an orc woman
  ASSERT_NE(player, nullptr);
  CGPortraitButton::RenderUnitPortrait(m_region, player);
  EXPECT_EQ(Shown(), "Interface\\CharacterFrame\\TemporaryPortrait-Female-Orc");
  CGUnit_C* creature = CreateUnit(UNIT_A, 1);
  ASSERT_NE(creature, nullptr);
  // The same region is used again, so this call also has to replace the orc's picture left by the
  // one before.
  CGPortraitButton::RenderUnitPortrait(m_region, creature);
  EXPECT_EQ(Shown(), TEMP) << "a creature drawn nowhere";

  // Sex 0 picks the male picture and sex 2 the female one, as sex 1 did for the player above.
  // Races 0 and 200 have no row in the table, and sex 3 is out of range even for a known race, so
  // those three fall back to TEMP.
  struct { uint32_t race, sex; const char* shown; } const rows[] = {
    {1, 0, "Interface\\CharacterFrame\\TemporaryPortrait-Male-Human"},
    {2, 2, "Interface\\CharacterFrame\\TemporaryPortrait-Female-Orc"},
    {0, 0, TEMP},
    {200, 0, TEMP},
    {1, 3, TEMP},
  };
  for (const auto& r : rows) {
    CGPortraitButton::SetPortraitTexture(m_region, r.race, r.sex, PLAYER);
    EXPECT_EQ(Shown(), r.shown) << r.race << " " << r.sex;
  }
}

TEST_F(PortraitTest, FilePortraitsTakeTheMaskAndAMissingFileStaysEmpty) {
  std::filesystem::create_directories(m_dir.File("Interface/CharacterFrame"));
  std::filesystem::create_directories(m_dir.File("Interface/Icons"));
  auto pxp = [&](const std::string& name, uint32_t size, auto colour) {
    tex_test::WriteFile(m_dir.File(name), tex_test::Pxp(tex_test::PxpArgb8888(size, size, false, colour)));
    YFileRescanBaseDir();
  };
  // The mask's first byte (blue) is 0 on the left half, 200 on the right.
  pxp("Interface/CharacterFrame/TempPortraitAlphaMaskSmall.pxp", 64,
      [](uint32_t, uint32_t x, uint32_t) { return x < 32 ? 0xFF000000u : 0xFF0000C8u; });
  pxp("Interface/Icons/Box.pxp", 64, [](uint32_t, uint32_t, uint32_t) { return 0xFF336699u; });
  // At 32x32 this picture does not match the 64x64 portrait, which is what gets it refused further
  // down.
  pxp("Interface/Icons/Big.pxp", 32, [](uint32_t, uint32_t, uint32_t) { return 0xFF336699u; });

  CGPortraitButton::SetFilePortrait(m_region, "Interface\\Icons\\Box.pxp");
  ASSERT_NE(m_region->m_texture, nullptr);
  CGxTex* gxTex = TextureGetGxTex(m_region->m_texture, 0, nullptr);
  ASSERT_TRUE(gxTex && gxTex->m_userFunc);
  uint32_t    stride = 0;
  const void* texels = nullptr;
  // The texture keeps its texels behind a callback; the latch call makes it hand out their address
  // and the bytes per row, here 64 * 4 = 256.
  gxTex->m_userFunc(GxTex_Latch, 64, 64, 0, 0, gxTex->m_userArg, &stride, &texels);
  ASSERT_EQ(stride, 64u * 4);
  const uint32_t* pixels = static_cast<const uint32_t*>(texels);
  // Index 10 is row 0, x 10, in the mask's left half: alpha becomes 0 while the colour 336699
  // stays. Index 64 * 63 + 50 is row 63, x 50, in the right half, where the mask's 200 becomes
  // alpha C8. The picture's own alpha of FF is dropped in both.
  EXPECT_EQ(pixels[10], 0x00336699u);
  EXPECT_EQ(pixels[64 * 63 + 50], 0xC8336699u);
  HTEXTURE first = m_region->m_texture;
  CGPortraitButton::SetFilePortrait(m_region, "INTERFACE\\ICONS\\BOX.PXP");
  EXPECT_EQ(m_region->m_texture, first) << "one entry for the name in any case";

  // Missing, then written: the entry without a texture is kept, and the region shows the empty
  // placeholder. Another size counts as missing.
  auto portrait = [&] {
    // Tells a portrait from a placeholder by its callback: a texture built by the portrait code
    // has the same one as the Box portrait above.
    CGxTex* shown = TextureGetGxTex(m_region->m_texture, 0, nullptr);
    return shown && shown->m_userFunc == gxTex->m_userFunc;
  };
  for (const char* name : {"Interface\\Icons\\Later.pxp", "Interface\\Icons\\Big.pxp"}) {
    CGPortraitButton::SetFilePortrait(m_region, name);
    EXPECT_FALSE(portrait()) << name;
  }
  // The file now exists in the right size, yet the entry left by the failed attempt is found first
  // and the disk is not asked.
  pxp("Interface/Icons/Later.pxp", 64, [](uint32_t, uint32_t, uint32_t) { return 0xFF336699u; });
  CGPortraitButton::SetFilePortrait(m_region, "Interface\\Icons\\Later.pxp");
  EXPECT_FALSE(portrait()) << "not read again";
  EXPECT_EQ(Messages("Interface\\Icons\\Big.pxp is 32x32"), 1u);
}

TEST_F(PortraitTest, DirtyPortraitsAreQueuedOnceAndSignalledInOrder) {
  ASSERT_NE(Active(), nullptr);
  // Three marks leave two entries, because the second mark for PLAYER finds it already queued.
  for (uint64_t guid : {PLAYER, UNIT_A, PLAYER})
    CGGameUI::MarkPortraitDirty(guid);
  EXPECT_EQ(CGPortraitButton::DirtyCount(), 2u);
  // Emptied here so that the journal holds just what UpdateDirtyPortraits causes, not the calls
  // made while the player was created.
  s_journal.clear();
  CGPortraitButton::UpdateDirtyPortraits();
  EXPECT_EQ(CGPortraitButton::DirtyCount(), 0u);
  std::vector<std::string> signalled;
  for (const std::string& line : s_journal)
    if (line.rfind("CGScriptEvents::SignalUnitEvent", 0) == 0)
      signalled.push_back(line);
  // PLAYER keeps the place of its first mark although it was marked again after UNIT_A. The
  // journal writes guids in decimal, hence to_string.
  EXPECT_EQ(signalled, (std::vector<std::string>{"CGScriptEvents::SignalUnitEvent(" + std::to_string(PLAYER) + ", 181)",
                                                 "CGScriptEvents::SignalUnitEvent(" + std::to_string(UNIT_A) + ", 181)"}));
  CGGameUI::MarkPortraitDirty(UNIT_A);   // a spent node is reused
  EXPECT_EQ(CGPortraitButton::DirtyCount(), 1u);
}

TEST_F(PortraitTest, LightCommandsPrintAndSetTheLights) {
  EXPECT_EQ(Said("PLightInfo 0"), "Portrait light 0(omni) is on\nPosition: (1.00, 0.50, 1.00)\n"
                                  "Ambient intensity: 0.33, RGB: (0.25, 0.75, 1.00)\n"
                                  "Directional intensity: 3.00, RGB: (0.99, 0.66, 0.33)\n");
  // The first five rows are refused: index 2 is past the two lights, an index or value is missing,
  // or a position has two numbers where it needs three. The last four are accepted silently and
  // build up the state of light 1 that is printed after the loop.
  struct { const char* command; const char* said; } const rows[] = {
    {"PLightInfo 2", "!Invalid index\n"},
    {"PLightInfo", "!Invalid index\n"},
    {"PLightEnable 0", "!Invalid syntax\n"},
    {"PLightEnable 2 1", "!Invalid syntax\n"},
    {"PLightDirPos 1 1 2", "!Invalid syntax\n"},
    {"PLightEnable 1 0", ""},
    {"PLightOmni 1 0", ""},
    {"PLightDirPos 1 0.5 -1 2", ""},
    {"PLightAmbIntens 1 0.25", ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(Said(r.command), r.said) << r.command;
  // Off, directional, the direction and the ambient 0.25 come from the four accepted rows. The
  // directional intensity and both colours were not touched, so they show that a command changes
  // its own value alone.
  EXPECT_EQ(Said("PLightInfo 1"), "Portrait light 1(directional) is off\nDirection: (0.50, -1.00, 2.00)\n"
                                  "Ambient intensity: 0.25, RGB: (0.00, 0.00, 0.00)\n"
                                  "Directional intensity: 0.50, RGB: (0.02, 0.53, 0.68)\n");
  *CGPortraitButton::Light(1) = PORTRAITLIGHT{1, 1, {-1.0f, -1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.02f, 0.53f, 0.68f}, 0.0f, 0.5f};
}

}  // namespace

namespace {

// A device that renders into textures, and a biped with camera 0: portraits are drawn. The test
// device's read-back gives GxTestPixel.
class DrawnPortraitTest : public PortraitTest {
protected:
  void SetUp() override {
    PortraitTest::SetUp();
    // Starts from the caps in force rather than from blank ones, so the texture limit set by the
    // base fixture stays.
    CGxCaps caps             = GxCaps();
    caps.m_rttFormatArgb8888 = 1;
    m_device->SetCaps(caps);
    MDLGENDESC biped;
    biped.sequences.clear();
    for (uint32_t a : BipedAnims())
      biped.sequences.push_back(g_objectAnimNames[a]);
    biped.replaceables = {11, 12, 13};
    MDLGENCAMERA camera;
    // Camera and target are both at height 1, so the view is level, looking in from three units
    // along x.
    camera.position[0] = 3.0f, camera.position[2] = 1.0f, camera.target[2] = 1.0f;
    camera.name        = "Portrait";
    biped.cameras = {camera};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    YFileRescanBaseDir();
  }
  // The texels the region's portrait hands out, or null for another texture.
  const uint32_t* Texels(CSimpleTexture* region) {
    CGxTex* gxTex = region->m_texture ? TextureGetGxTex(region->m_texture, 0, nullptr) : nullptr;
    // A texture without a callback or its argument, such as a placeholder read from a file, holds
    // no portrait texels to hand out.
    if (!gxTex || !gxTex->m_userFunc || !gxTex->m_userArg)
      return nullptr;
    uint32_t    stride = 0;
    const void* texels = nullptr;
    gxTex->m_userFunc(GxTex_Latch, 64, 64, 0, 0, gxTex->m_userArg, &stride, &texels);
    return stride == 64 * 4 ? static_cast<const uint32_t*>(texels) : nullptr;
  }
};

TEST_F(DrawnPortraitTest, CreaturesOfOneDisplayShareOnePortrait) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  CGUnit_C* b = CreateUnit(UNIT_B, 1);
  ASSERT_TRUE(a && b);
  Load(a);
  Load(b);
  ASSERT_TRUE(a->IsModelReady() && (a->m_displayFlags & UNITDISP_READY));
  // Created under m_frame like the fixture's region, so it goes with m_top and the test does not
  // delete it.
  auto* other = new CSimpleTexture(m_frame, 2, true);
  CGPortraitButton::RenderUnitPortrait(m_region, a);
  const uint32_t* texels = Texels(m_region);
  ASSERT_NE(texels, nullptr);
  // The read-back with the mask's alpha (the mask is built once for the run).
  const uint8_t* mask = CGPortraitButton::AlphaMask(64);
  // Index 2 * 64 + 1 is x 1, y 2, the pixel asked of GxTestPixel. The low 24 bits are the colour
  // read back from the device, and the top byte is the mask's value at the same index.
  EXPECT_EQ(texels[2 * 64 + 1], (GxTestPixel(1, 2).Packed() & 0x00FFFFFFu) | (uint32_t)mask[2 * 64 + 1] << 24);
  CGPortraitButton::RenderUnitPortrait(other, b);
  EXPECT_EQ(other->m_texture, m_region->m_texture);
}

TEST_F(DrawnPortraitTest, APlayerShowsItsPlaceholderUntilReadyAndIsDrawnAgainAfterItIsDirtied) {
  CGPlayer_C* player = Active();
  ASSERT_NE(player, nullptr);
  CGPortraitButton::RenderUnitPortrait(m_region, player);
  EXPECT_EQ(Shown(), "Interface\\CharacterFrame\\TemporaryPortrait-Male-Human") << "the appearance is not complete";
  Load(player);
  const uint32_t expected =
    (GxTestPixel(5, 5).Packed() & 0x00FFFFFFu) | (uint32_t)CGPortraitButton::AlphaMask(64)[5 * 64 + 5] << 24;
  CGPortraitButton::RenderUnitPortrait(m_region, player);   // a new entry stays dirty
  ASSERT_NE(Texels(m_region), nullptr);
  EXPECT_EQ(Texels(m_region)[5 * 64 + 5], expected);
  CGPortraitButton::RenderUnitPortrait(m_region, player);   // drawn once more, now clean
  // With reads failing, a redraw would lose the colour, so an unchanged texel proves that the next
  // call did not draw.
  m_device->m_readResult = 0;                               // a draw from here reads nothing
  CGPortraitButton::RenderUnitPortrait(m_region, player);
  EXPECT_EQ(Texels(m_region)[5 * 64 + 5], expected) << "shown from the cache";
  auto* named = new CSimpleTexture(m_frame, 2, true);
  // Race 1 and sex 0 alone would give the human placeholder; the guid leads to the picture already
  // drawn for this player.
  CGPortraitButton::SetPortraitTexture(named, 1, 0, PLAYER);
  EXPECT_EQ(named->m_texture, m_region->m_texture) << "the cached picture, not the placeholder";

  CGGameUI::MarkPortraitDirty(PLAYER);
  // The mark only queues the guid. This call empties the queue, and the render after it finds the
  // cached picture out of date and draws again.
  CGPortraitButton::UpdateDirtyPortraits();
  CGPortraitButton::RenderUnitPortrait(m_region, player);
  // The redraw read nothing, so the colour is gone. Alpha is left out of the comparison because it
  // comes from the mask, not from the device.
  EXPECT_EQ(Texels(m_region)[5 * 64 + 5] & 0x00FFFFFFu, 0u) << "drawn again";
  m_device->m_readResult = 1;
}

}  // namespace
