// The display queries without a display: format lists, monitor modes, the desktop mode and the
// full-screen mode lookup on a display source of the test's own; the adapter id from the id
// string, from sysfs and from the software Direct3D library; and the library-load
// failures.
#include "GxTestSupport.h"

#include "Direct3D9/D3d9Script.h"
#include "Os/OsLibrary.h"
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>

namespace {

CGxMonitorMode Mode(uint32_t w, uint32_t h, uint32_t bpp, uint32_t hz) {
  return CGxMonitorMode{w, h, bpp, hz};
}

// One attached, primary display with the modes the tests need.
class GxDisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A mode's position in this list is the index the tests expect back, so a new mode belongs at
    // the end. Entries 3, 4 and 6 are there to be dropped from the format list: 24 bits, a size
    // below 640 x 480, and 8 bits. Entry 5 has refresh rate 0, the unknown rate.
    m_source.m_devices = {{"", GX_DISPLAY_ATTACHED | GX_DISPLAY_PRIMARY,
                           {Mode(1024, 768, 16, 60), Mode(1024, 768, 32, 60), Mode(800, 600, 32, 56),
                            Mode(640, 480, 24, 60), Mode(512, 384, 32, 60), Mode(1280, 1024, 32, 0),
                            Mode(1600, 1200, 8, 60)},
                           Mode(1280, 1024, 32, 0)}};
  }

  CGxFakeDisplaySource m_source;
};

// The index is the mode number expected in m_modeIndex, not the row's position: filtered modes
// leave gaps, as in 0, 1, 2, 5.
struct FormatRow {
  uint32_t index, width, height, refresh;
};

void ExpectFormats(const TYGrowableArray<CGxFormat>* list, const std::vector<FormatRow>& rows) {
  // The two ASSERT lines leave this helper alone, and the calling test carries on. They come first
  // because the loop dereferences the list and indexes it by the number of expected rows.
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const CGxFormat& f = (*list)[(uint32_t)i];
    EXPECT_EQ(f.m_modeIndex, rows[i].index) << i;
    EXPECT_EQ(f.m_size[0], rows[i].width) << i;
    EXPECT_EQ(f.m_size[1], rows[i].height) << i;
    EXPECT_EQ(f.m_refreshRate, rows[i].refresh) << i;
    // One sum checks three fields: each is expected to be zero, so a value left in one of them
    // shows up here.
    EXPECT_EQ(f.m_colorFormat + f.m_depthFormat + f.m_window, 0u) << "only the mode is filled in";
  }
}

}  // namespace

// ---- modes ---------------------------------------------------------------------------------------
TEST_F(GxDisplayTest, FormatListAndMonitorModes) {
  // 16 and 32 bits, at least 640 x 480, whatever the refresh rate; the enumeration's own numbers.
  ExpectFormats(GxDevFormats(GxApi_OpenGl), {{0, 1024, 768, 60}, {1, 1024, 768, 60}, {2, 800, 600, 56},
                                             {5, 1280, 1024, 0}});
  // Also more than 15 bits and at least 60 Hz; an unknown rate counts as 60.
  TYGrowableArray<CGxMonitorMode> modes;
  // The array starts with nine entries so that the count of 4 below shows the call replaces old
  // contents rather than appending to them.
  modes.SetCount(9);
  ASSERT_EQ(GxDevEnumMonitorModes(modes), 1);
  // Of the seven modes, 800 x 600 falls out for its 56 Hz, 512 x 384 for its size and 1600 x 1200
  // for its 8 bits. The 24-bit mode stays here although the format list drops it, and the rate of
  // 0 comes back as 60.
  const CGxMonitorMode want[] = {Mode(1024, 768, 16, 60), Mode(1024, 768, 32, 60), Mode(640, 480, 24, 60),
                                 Mode(1280, 1024, 32, 60)};
  ASSERT_EQ(modes.Count(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(modes[i].m_width, want[i].m_width) << i;
    EXPECT_EQ(modes[i].m_bpp, want[i].m_bpp) << i;
    EXPECT_EQ(modes[i].m_refreshRate, want[i].m_refreshRate) << i;
  }
  CGxMonitorMode desktop{};
  ASSERT_EQ(GxDevDesktopMode(&desktop), 1);
  EXPECT_EQ(desktop.m_width, 1280u);
  // The desktop mode keeps the unknown rate as 0, unlike the monitor mode list, which turns it
  // into 60.
  EXPECT_EQ(desktop.m_refreshRate, 0u);
}

TEST_F(GxDisplayTest, NothingWithoutAnAttachedFirstDevice) {
  m_source.m_devices[0].flags = GX_DISPLAY_PRIMARY;
  // The second device is attached and has a usable mode, so a search that went on past the first
  // device would find something and fail the checks below.
  m_source.m_devices.push_back({"", GX_DISPLAY_ATTACHED, {Mode(1024, 768, 32, 60)}, Mode(1024, 768, 32, 60)});
  EXPECT_EQ(GxDevFormats(GxApi_OpenGl), nullptr) << "only the first device counts";
  TYGrowableArray<CGxMonitorMode> modes;
  modes.SetCount(2);
  EXPECT_EQ(GxDevEnumMonitorModes(modes), 0);
  // A failing call must also empty the array, which held two entries before it.
  EXPECT_EQ(modes.Count(), 0u);
  CGxMonitorMode desktop{};
  EXPECT_EQ(GxDevDesktopMode(&desktop), 0);
  uint32_t index = 9;
  EXPECT_EQ(GxDisplayFindMode(CGxFormat(0, 1024, 768, GxCF_ArgbX888, GxCF_Ds24X, 60, 0, 1, 0), &index, nullptr), 0);
}

TEST_F(GxDisplayTest, FullScreenModeLookup) {
  struct Row {
    uint32_t color, width, height, refresh;
    int      found;
    // Compared only when a mode is found; the 0 in the other rows is a filler.
    uint32_t index;
  };
  // The first two modes share size and rate, so the colour format alone decides between index 0
  // and index 1.
  const Row rows[] = {
      {GxCF_Rgb565, 1024, 768, 60, 1, 0},       // 16 bits
      {GxCF_ArgbX888, 1024, 768, 60, 1, 1},     // 32 bits for every other colour format
      {GxCF_Argb2101010, 1024, 768, 60, 1, 1},
      {GxCF_ArgbX888, 1024, 768, 75, 0, 0},     // no such rate
      {GxCF_ArgbX888, 1280, 1024, 75, 1, 5},    // a mode of unknown rate takes any
      {GxCF_ArgbX888, 640, 480, 60, 0, 0},      // 24 bits only
  };
  for (const Row& row : rows) {
    // No mode has index 99, so a match below shows that the lookup wrote the index itself.
    uint32_t index = 99;
    CGxMonitorMode mode{};
    CGxFormat format(0, row.width, row.height, row.color, GxCF_Ds24X, row.refresh, 0, 1, 0);
    EXPECT_EQ(GxDisplayFindMode(format, &index, &mode), row.found) << row.width << " x " << row.height;
    if (row.found) {
      EXPECT_EQ(index, row.index) << row.width << " x " << row.height;
      EXPECT_EQ(mode.m_width, row.width);
    }
  }
}

// The count is bytes per pixel times eight: RGB888 keeps its 24 colour bits in four bytes and
// gives 32, while RGB24 is packed into three bytes and gives 24.
TEST(GxDisplay, SdlPixelBitsCountStoredBytes) {
  EXPECT_EQ(GxDisplaySdlBits(SDL_PIXELFORMAT_RGB888), 32u) << "a 24-bit X visual stores 32 bits";
  EXPECT_EQ(GxDisplaySdlBits(SDL_PIXELFORMAT_ARGB8888), 32u);
  EXPECT_EQ(GxDisplaySdlBits(SDL_PIXELFORMAT_RGB565), 16u);
  EXPECT_EQ(GxDisplaySdlBits(SDL_PIXELFORMAT_RGB24), 24u);
  EXPECT_EQ(GxDisplaySdlBits(SDL_PIXELFORMAT_INDEX8), 8u);
}

// ---- adapter ids -------------------------------------------------------------------------------------
TEST_F(GxDisplayTest, AdapterIdFromThePrimaryDevicesIdString) {
  struct Row {
    const char* id;
    int         result;
    uint16_t    vendor, device;
    const char* logged;
  };
  // Hex digits are read in either case, and a character that is not one counts as 0: 1x0E becomes
  // 100E and 01g2 becomes 0102. The log prints lower-case hex without padding, so 0x0152 appears
  // as 152. The 20-character row stops one digit short of a complete device id.
  const Row rows[] = {
      {"PCI\\VEN_10DE&DEV_0152&SUBSYS_00000000&REV_A2", 1, 0x10DE, 0x0152, "RET: 1, VID: 10de, DID: 152, DVER: 0.0"},
      {"PCI\\VEN_10de&DEV_0152&SUBSYS", 1, 0x10DE, 0x0152, "RET: 1, VID: 10de, DID: 152, DVER: 0.0"},
      {"PCI\\VEN_1x0E&DEV_01g2&SUBSYS", 1, 0x100E, 0x0102, "RET: 1, VID: 100e, DID: 102, DVER: 0.0"},
      // 20 characters, a vendor of 0 and no id at all fall back to the (missing) Direct3D library.
      {"PCI\\VEN_10DE&DEV_015", 0, 0xFFFF, 0xFFFF, "RET: 0, VID: ffff, DID: ffff, DVER: 0.0"},
      {"PCI\\VEN_0000&DEV_0152&SUBSYS", 0, 0xFFFF, 0xFFFF, "RET: 0, VID: ffff, DID: ffff, DVER: 0.0"},
      {"", 0, 0xFFFF, 0xFFFF, "RET: 0, VID: ffff, DID: ffff, DVER: 0.0"},
  };
  // The primary device is the second one; the first has an id that must not be read.
  m_source.m_devices[0].id    = "PCI\\VEN_1234&DEV_5678&SUBSYS";
  // The id lookup goes by the primary flag, even on a device that is not attached and has no
  // modes, whereas the mode queries look at the first device and need it attached.
  m_source.m_devices[0].flags = GX_DISPLAY_ATTACHED;
  m_source.m_devices.push_back({"", GX_DISPLAY_PRIMARY, {}, Mode(0, 0, 0, 0)});
  for (const Row& row : rows) {
    // Each row needs a fresh log: the first two rows expect the same text, and it must be counted
    // once for each.
    GxLogDir log;
    m_source.m_devices[1].id = row.id;
    uint16_t vendor = 0, device = 0;
    uint32_t hi = 7, lo = 7;
    EXPECT_EQ(GxDevDetectAdapter(&vendor, &device, &hi, &lo), row.result) << row.id;
    EXPECT_EQ(vendor, row.vendor) << row.id;
    EXPECT_EQ(device, row.device) << row.id;
    EXPECT_EQ(hi + lo, 0u) << row.id;
    EXPECT_EQ(log.Count("CGxDevice::DeviceAdapterID(): " + std::string(row.logged)), 1u) << row.id;
    // The load message must appear exactly in the failing rows; a usable id string has to give the
    // answer without trying the Direct3D library.
    EXPECT_EQ(log.Has("CGxDeviceD3d::ILoadD3dLib(): unable to LoadLibrary()"), row.result == 0) << row.id;
  }
}

TEST(GxDisplay, ParseHexAttributes) {
  struct Row {
    const char* text;
    int         ok;
    uint32_t    value;
  };
  // The prefix is optional and white space around the number is accepted, but not inside it. Eight
  // digits fill the 32-bit value, so the nine digits of 0x123456789 are refused rather than cut
  // down.
  const Row rows[] = {
      {"0x10de\n", 1, 0x10DE}, {"10DE", 1, 0x10DE}, {"  0xa1 \n", 1, 0xA1}, {"0xFFFFFFFF\n", 1, 0xFFFFFFFF},
      {"", 0, 0},              {"\n", 0, 0},        {"0x", 0, 0},           {"0x123456789", 0, 0},
      {"0xZZ", 0, 0},          {"0x1 2", 0, 0},     {"-1", 0, 0},
  };
  for (const Row& row : rows) {
    uint32_t value = 0;
    EXPECT_EQ(GxDisplayParseHex(row.text, strlen(row.text), &value), row.ok) << "'" << row.text << "'";
    if (row.ok) {
      EXPECT_EQ(value, row.value) << row.text;
    }
  }
}

TEST(GxDisplay, PciIdStringOfTheBootDisplay) {
  TempDir dir;
  // Writes one attribute file, creating the device's directory when needed. A second call for the
  // same name replaces the text, which the last step uses to spoil the vendor. The stream is a
  // temporary, so the file is closed before the next statement reads it.
  auto attribute = [&](const std::string& device, const char* name, const char* text) {
    std::filesystem::create_directories(dir.File(device));
    std::ofstream(dir.File(device + "/" + name)) << text;
  };
  char id[GX_DISPLAY_ID_CHARS];
  EXPECT_EQ(GxDisplayPciIdString(dir.File("missing").c_str(), id, sizeof id), 0);
  // The buffer was not initialised, so the function has to write the empty string itself when it
  // fails.
  EXPECT_STREQ(id, "");
  // This device has a readable vendor and device id, so its boot_vga of 0 is the reason the first
  // scan finds nothing.
  attribute("0000:00:01.0", "boot_vga", "0\n");
  attribute("0000:00:01.0", "vendor", "0x8086\n");
  attribute("0000:00:01.0", "device", "0x1234\n");
  EXPECT_EQ(GxDisplayPciIdString(dir.Path().c_str(), id, sizeof id), 0) << "no boot display";
  attribute("0000:01:00.0", "boot_vga", "1\n");
  attribute("0000:01:00.0", "vendor", "0x10de\n");
  attribute("0000:01:00.0", "device", "0x0152\n");
  attribute("0000:01:00.0", "subsystem_vendor", "0x1043\n");
  attribute("0000:01:00.0", "subsystem_device", "0x8383\n");
  attribute("0000:01:00.0", "revision", "0xa1\n");
  ASSERT_EQ(GxDisplayPciIdString(dir.Path().c_str(), id, sizeof id), 1);
  // The subsystem part puts the device before the vendor: 0x8383 and 0x1043 give 83831043. Digits
  // are turned to upper case, so 0xa1 ends up as A1.
  EXPECT_STREQ(id, "PCI\\VEN_10DE&DEV_0152&SUBSYS_83831043&REV_A1");
  uint16_t vendor = 0, device = 0;
  // The string built from the files goes through the id string parser, which ties the two formats
  // together.
  ASSERT_EQ(GxDisplayParseAdapterId(id, &vendor, &device), 1);
  EXPECT_EQ(vendor, 0x10DE);
  EXPECT_EQ(device, 0x0152);
  attribute("0000:01:00.0", "vendor", "nonsense\n");
  EXPECT_EQ(GxDisplayPciIdString(dir.Path().c_str(), id, sizeof id), 0) << "an unreadable vendor";
}

// ---- the Direct3D library -----------------------------------------------------------------------------
namespace {

// The software Direct3D library is registered while this lives, with an adapter of two 16-bit and
// three 32-bit modes; every load is freed and every Direct3D object released.
class FakeD3dLibrary {
public:
  // Resets the script before filling it, so a test has to make its own script changes after
  // constructing this object. The lookup can be replaced to make symbol lookup fail while the
  // library itself still loads.
  explicit FakeD3dLibrary(OSLIBRARYLOOKUP lookup = D3d9LibraryLookup) {
    D3d9ScriptReset();
    D3d9Script& script = D3d9GetScript();
    script.modes = {{320, 240, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5},
                    {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_R5G6B5},
                    {1024, 768, 85, D3DFMT_X8R8G8B8}};
    script.identifier.VendorId      = 0x1002;
    script.identifier.DeviceId      = 0x4E48;
    // The upper 32 bits, 0x0006000E, come back as the high half of the driver version and the
    // lower 32 bits, 0x000A1A2B, as the low half.
    script.identifier.DriverVersion = (int64_t)0x0006000E000A1A2Bll;
    OsLibraryRegister(GX_D3D_LIBRARY, lookup);
  }
  ~FakeD3dLibrary() {
    OsLibraryRegister(GX_D3D_LIBRARY, nullptr);
    EXPECT_EQ(OsLibraryLoadCount(), 0u);
    EXPECT_EQ(D3d9LiveLibraries(), 0u);
    D3d9ScriptReset();
  }
};

// Finds no symbol whatever the name, which leads to the GetProcAddress failure rather than the
// LoadLibrary one.
void* EmptyLookup(const char*) {
  return nullptr;
}

}  // namespace

// Direct3D numbers modes separately for each pixel format, so index 1 appears twice. The 16-bit
// modes come first as 0 and 1. Among the 32-bit ones 320 x 240 is too small to be listed but still
// uses up index 0, which leaves 1 and 2 for the others.
TEST(GxDisplay, Direct3dFormatListKeepsEachFormatsOwnModeIndex) {
  FakeD3dLibrary library;
  ExpectFormats(GxDevFormats(GxApi_D3d9), {{0, 640, 480, 60}, {1, 1024, 768, 75}, {1, 800, 600, 60}, {2, 1024, 768, 85}});
  // Makes mode 2 of the 32-bit format fail; that entry alone disappears and the rest of the list
  // survives.
  D3d9GetScript().modeFailures[D3DFMT_X8R8G8B8] = 2;
  ExpectFormats(GxDevFormats(GxApi_D3d9), {{0, 640, 480, 60}, {1, 1024, 768, 75}, {1, 800, 600, 60}});
}

TEST_F(GxDisplayTest, AdapterIdFallsBackToTheDirect3dIdentifier) {
  FakeD3dLibrary library;
  GxLogDir log;
  m_source.m_devices[0].id = "PCI\\VEN_10DE&DEV_015";
  uint16_t vendor = 0, device = 0;
  uint32_t hi = 0, lo = 0;
  EXPECT_EQ(GxDevDetectAdapter(&vendor, &device, &hi, &lo), 1);
  EXPECT_EQ(vendor, 0x1002);
  EXPECT_EQ(device, 0x4E48);
  EXPECT_EQ(hi, 0x0006000Eu);
  EXPECT_EQ(lo, 0x000A1A2Bu);
  EXPECT_TRUE(log.Has("CGxDevice::DeviceAdapterID(): RET: 1, VID: 1002, DID: 4e48, DVER: 6000e.a1a2b"));
}

TEST(GxDisplay, AdapterClassFromTheDirect3dCaps) {
  struct Row {
    uint32_t devCaps, textures, pixelShader;
    uint16_t adapterClass;
  };
  // The low word of a pixel shader version holds major and minor, so 0xFFFF0101 is 1.1 and just
  // reaches class 2, while 0xFFFF0100 is 1.0 and does not. Without hardware transform the class is
  // 0, even with eight units and version 2.0.
  const Row rows[] = {
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 2, 0, 1},            // hardware T&L, two units, no pixel shaders
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 4, 0xFFFF0101, 2},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 2, 0xFFFF0101, 1},   // class 2 needs more than two units
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 4, 0xFFFF0100, 1},
      {0, 8, 0xFFFF0200, 0},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 1, 0, 0},
  };
  FakeD3dLibrary library;
  for (const Row& row : rows) {
    GxLogDir log;
    D3DCAPS9& caps = D3d9GetScript().caps;
    caps.DevCaps                 = row.devCaps;
    caps.MaxSimultaneousTextures = row.textures;
    caps.PixelShaderVersion      = row.pixelShader;
    // 9 is outside the classes 0 to 2, so the check shows that the call stored a result.
    uint16_t adapterClass = 9;
    EXPECT_EQ(GxDevInferAdapter(&adapterClass), 1);
    EXPECT_EQ(adapterClass, row.adapterClass) << row.devCaps << " " << row.textures << " " << row.pixelShader;
    EXPECT_TRUE(log.Has("CGxDevice::DeviceAdapterInfer(): RET: 1, DID: " + std::to_string(row.adapterClass)));
  }
  GxLogDir log;
  // When the caps query fails the class is set to 0 and the result is still logged, unlike a
  // failed library load, which logs no result line.
  D3d9GetScript().capsResult = D3DERR_NOTAVAILABLE;
  uint16_t adapterClass = 9;
  EXPECT_EQ(GxDevInferAdapter(&adapterClass), 0);
  EXPECT_EQ(adapterClass, 0);
  EXPECT_TRUE(log.Has("CGxDevice::DeviceAdapterInfer(): RET: 0, DID: 0"));
}

// Each block stops one stage later: no library, no entry point, then a create call that fails. In
// the last two, the FakeD3dLibrary destructor checks that the failed attempt gave its load back.
TEST(GxDisplay, LibraryLoadFailuresAreLoggedAndHoldNothing) {
  {
    GxLogDir log;
    uint16_t adapterClass = 9;
    EXPECT_EQ(GxDevInferAdapter(&adapterClass), 0);
    EXPECT_EQ(adapterClass, 0);
    EXPECT_TRUE(log.Has("CGxDeviceD3d::ILoadD3dLib(): unable to LoadLibrary()"));
    EXPECT_FALSE(log.Has("DeviceAdapterInfer")) << "nothing is logged when the library does not load";
  }
  {
    FakeD3dLibrary library(EmptyLookup);
    GxLogDir log;
    EXPECT_EQ(GxDevFormats(GxApi_D3d9), nullptr);
    EXPECT_TRUE(log.Has("CGxDeviceD3d::ILoadD3dLib(): unable to GetProcAddress()"));
  }
  {
    FakeD3dLibrary library;
    D3d9GetScript().createFails = true;
    GxLogDir log;
    EXPECT_EQ(GxDevFormats(GxApi_D3d9), nullptr);
    EXPECT_TRUE(log.Has("CGxDeviceD3d::ILoadD3dLib(): unable to d3dCreateProc()"));
  }
}
