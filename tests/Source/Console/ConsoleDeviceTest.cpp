// Device start-up against a scripted device layer: the attempts over both APIs, the step-down,
// the refresh validation, the display-mode variables, "gxRestart" and the fatal ends.
#include "ConsoleFixture.h"

#include "Console/ConsoleDevice.h"
#include "Console/Hardware.h"
#include "gx/Test/CGxDeviceTest.h"

#include <string>

namespace {

// One call to create a device. Colour and depth are format indices, not bit counts: in these tests
// colour 0 is 16 bits and 1 is 24 bits, depth 4 is 16 bits and 5 is 24 bits.
struct Attempt {
  uint32_t api, width, height, color, depth, refresh;
  bool operator==(const Attempt& o) const {
    return api == o.api && width == o.width && height == o.height && color == o.color && depth == o.depth &&
           refresh == o.refresh;
  }
};

// Lets the test framework print an attempt readably when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Attempt& a) {
  return os << "{" << a.api << " " << a.width << "x" << a.height << " " << a.color << "/" << a.depth << " @"
            << a.refresh << "}";
}

// A test device whose format changes fail while the script says so.
class ScriptedDevice : public CGxDeviceTest {
public:
  // Each refused format uses up one failure. With the count at 3, three calls return 0 and the
  // fourth reaches the base class; a null format uses up none.
  int DeviceSetFormat(const CGxFormat* format) override {
    if (format && s_setFormatFailures > 0) {
      --s_setFormatFailures;
      return 0;
    }
    return CGxDeviceTest::DeviceSetFormat(format);
  }
  // Static because the tests set it without holding the device, which is created deep inside the
  // start-up.
  static int s_setFormatFailures;
};
int ScriptedDevice::s_setFormatFailures;

// Shared between a test and the scripted functions below: the test fills in the outcome before the
// start and reads the attempts after it.
struct Script {
  std::vector<Attempt>        attempts;
  int                         succeedAt = -1;   // index into attempts; -1 never
  uint32_t                    tmus      = 2;
  std::vector<CGxMonitorMode> modes;
};
Script g_script;

CGxDevice* ScriptedCreate(uint32_t api, OSWINDOWPROC, const CGxFormat* format) {
  g_script.attempts.push_back(
      {api, format->m_size[0], format->m_size[1], format->m_colorFormat, format->m_depthFormat, format->m_refreshRate});
  // The attempt was stored just above, so size minus one is its own index. With succeedAt at -1 no
  // index matches and each creation fails.
  if ((int)g_script.attempts.size() - 1 != g_script.succeedAt)
    return nullptr;
  ScriptedDevice* device = new ScriptedDevice;
  GxDevTestInstall(device);
  device->m_api             = api;
  device->m_caps.m_numTmus  = g_script.tmus;
  // The qualified call skips the override, so creating the device does not use up failures that
  // are meant for a later "gxRestart".
  device->CGxDeviceTest::DeviceSetFormat(format);
  return device;
}

// An empty list is reported as a failure to list modes, which is the default for a test that sets
// none.
int ScriptedModes(TYGrowableArray<CGxMonitorMode>& modes) {
  modes.SetCount((uint32_t)g_script.modes.size());
  for (uint32_t i = 0; i < modes.Count(); ++i)
    modes[i] = g_script.modes[i];
  return modes.Count() != 0;
}

int NoDesktop(CGxMonitorMode*) { return 0; }

// Writes the lowest byte first whatever the host's byte order: 640 becomes 80 02 00 00 in
// hexadecimal.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s += (char)(v >> (8 * i) & 0xFF);
}

// One zero record: hardware default format 0 (640 x 480, 16-bit colour and depth).
std::string ZeroTable() {
  std::string s = "QDBC";
  for (uint32_t v : {1u, VIDEOHARDWARE_FIELDS, VIDEOHARDWARE_RECORDBYTES, 0u})
    Put32(s, v);
  for (uint32_t f = 0; f < VIDEOHARDWARE_FIELDS; ++f)
    Put32(s, f >= 17 ? (uint32_t)VIDEOHARDWARE_NOOVERRIDE : 0);
  return s;
}

class ConsoleDeviceTest : public ConsoleTest {
protected:
  ConsoleDeviceTest() {
    // Static so that the table stays valid after the constructor returns; the device code uses it
    // until the destructor takes it away.
    static const CONSOLEDEVICEPROCS procs = {ScriptedCreate, ScriptedModes, NoDesktop};
    ConsoleDeviceSetProcs(&procs);
    g_script = Script();
    ScriptedDevice::s_setFormatFailures = 0;
    base.Write("DBFilesClient/VideoHardware.dbc", ZeroTable());
  }
  // Runs before the base fixture's destructor, so the device goes while the console variables and
  // commands still exist. A test that never got a device skips that step.
  ~ConsoleDeviceTest() override {
    if (g_theGxDevicePtr)
      ConsoleDeviceDestroy();
    ConsoleDeviceSetProcs(nullptr);
  }
  // The order is fixed: the file must exist before the variables are loaded from it, and the
  // variables must be loaded before the device start-up reads them.
  void Start(const std::string& config) {
    base.Write("QTF/Config.qtf", config);
    CVarInitialize("Config.qtf");
    ConsoleDeviceInitialize("Qorvandel");
  }
  static const char* Value(const char* name) { return CVarLookup(name)->m_stringValue; }
};

TEST(ConsoleDeviceStepDown, LowersDepthThenColour) {
  // Depth falls by one down to 4, then colour drops by one and depth starts again at 7. Colour 0
  // is tried with depth 4 alone, so {1, 4} is followed by {0, 4}, and a start at colour 0 has no
  // step left.
  struct Row {
    uint32_t color, depth;
    std::vector<std::pair<uint32_t, uint32_t>> steps;
  } const rows[] = {
    {1, 5, {{1, 4}, {0, 4}}},
    {3, 7, {{3, 6}, {3, 5}, {3, 4}, {2, 7}, {2, 6}, {2, 5}, {2, 4}, {1, 7}, {1, 6}, {1, 5}, {1, 4}, {0, 4}}},
    {0, 7, {}},
  };
  for (const Row& row : rows) {
    CGxFormat f;
    f.m_colorFormat = row.color;
    f.m_depthFormat = row.depth;
    std::vector<std::pair<uint32_t, uint32_t>> steps;
    while (ConsoleDeviceStepDown(&f))
      steps.push_back({f.m_colorFormat, f.m_depthFormat});
    EXPECT_EQ(steps, row.steps) << row.color << "/" << row.depth;
  }
}

TEST_F(ConsoleDeviceTest, OpenGlGetsTheSameAttemptsAfterDirect3DFailedThemAll) {
  // 640 x 480, 24-bit colour and depth at 75 Hz (not listed: 60), then the default format.
  g_script.succeedAt = 6 + 4;
  Start("SET hwDetect \"0\"\nSET gxColorBits \"24\"\nSET gxDepthBits \"24\"\n");
  ASSERT_EQ(g_script.attempts.size(), 11u);
  std::vector<Attempt> d3d(g_script.attempts.begin(), g_script.attempts.begin() + 6);
  std::vector<Attempt> gl(g_script.attempts.begin() + 6, g_script.attempts.end());
  // Two sizes with three steps each: 24/24 bits, 24/16 and 16/16. OpenGL stops one short of the
  // full list, so the loop below runs over its five entries.
  std::vector<Attempt> expected = {
    {1, 640, 480, 1, 5, 60}, {1, 640, 480, 1, 4, 60}, {1, 640, 480, 0, 4, 60},
    {1, 800, 600, 1, 5, 60}, {1, 800, 600, 1, 4, 60}, {1, 800, 600, 0, 4, 60},
  };
  EXPECT_EQ(d3d, expected);
  for (size_t i = 0; i < gl.size(); ++i) {
    Attempt same = expected[i];
    same.api     = 0;
    EXPECT_EQ(gl[i], same) << i;
  }
  EXPECT_EQ(ConsoleDeviceApi(), 0u);
  // The variables take the values of the format that worked, not of the one requested: index 10 is
  // 800x600 with colour 1 and depth 4, which reads back as 24 and 16 bits.
  EXPECT_STREQ(Value("gxResolution"), "800x600");
  EXPECT_STREQ(Value("gxColorBits"), "24");
  EXPECT_STREQ(Value("gxDepthBits"), "16");
  EXPECT_STREQ(Value("hwDetect"), "0");
  EXPECT_EQ(ConsoleDeviceFormat(CONSOLE_FORMAT_LASTGOOD).m_size[0], 800u);
}

TEST_F(ConsoleDeviceTest, ASavedApiChoosesTheFirstApiAndDetectionSetsTheHardwareFormat) {
  g_script.succeedAt = 0;
  // The file does not set hwDetect, so its default of 1 holds and the saved 1024x768 gives way to
  // the hardware format. The saved api is kept.
  Start("SET gxApi \"OpenGL\"\nSET gxResolution \"1024x768\"\n");
  ASSERT_EQ(g_script.attempts.size(), 1u);
  EXPECT_EQ(g_script.attempts[0], (Attempt{0, 640, 480, 0, 4, 60})) << "hwDetect 1 applies the hardware format";
  // Detection switches itself off once it has run, so the next start uses the saved values.
  EXPECT_STREQ(Value("hwDetect"), "0");
  EXPECT_STREQ(Value("gxResolution"), "640x480");
}

TEST_F(ConsoleDeviceTest, RefreshRatesComeFromTheListedModes) {
  g_script.succeedAt = 0;
  g_script.modes     = {{640, 480, 16, 0}, {640, 480, 16, 85}, {1280, 1024, 32, 70}, {1280, 1024, 32, 60},
                        {1280, 1024, 16, 50}};
  Start("SET gxApi \"OpenGL\"\n");
  EXPECT_EQ(g_script.attempts[0].refresh, 60u) << "a listed rate of 0 counts as 60";
  // A rate counts if it is listed for the same size and colour depth. Colour 1 looks at the 32-bit
  // modes, so 85 Hz at 640x480 is kept for colour 0, where a 16-bit mode lists it, and becomes 60
  // for colour 1. A size that is not listed also gets 60.
  struct Row {
    uint32_t width, height, color, refresh, expected;
  } const rows[] = {
    {1280, 1024, 1, 75, 60}, {1280, 1024, 1, 70, 70}, {1024, 768, 1, 75, 60}, {640, 480, 0, 85, 85},
    {640, 480, 1, 85, 60},
  };
  for (const Row& row : rows) {
    CGxFormat f;
    f.m_size[0] = row.width, f.m_size[1] = row.height, f.m_colorFormat = row.color, f.m_refreshRate = row.refresh;
    ConsoleDeviceValidateRefresh(&f);
    EXPECT_EQ(f.m_refreshRate, row.expected) << row.width << "x" << row.height << "/" << row.color << "@" << row.refresh;
  }
}

TEST_F(ConsoleDeviceTest, DisplayModeChangesWaitForGxRestart) {
  g_script.succeedAt = 0;
  Start("SET gxApi \"OpenGL\"\n");
  out.Clear();
  // The new value is held as pending: both the variable and the device keep 640x480 until
  // "gxRestart" applies it, which also makes it the last good format.
  Run("gxResolution 1024x768");
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"set pending gxRestart"}));
  EXPECT_STREQ(Value("gxResolution"), "640x480");
  EXPECT_EQ(GxDevFormat()->m_size[0], 640u);
  Run("gxRestart");
  EXPECT_STREQ(Value("gxResolution"), "1024x768");
  EXPECT_EQ(GxDevFormat()->m_size[0], 1024u);
  EXPECT_EQ(ConsoleDeviceFormat(CONSOLE_FORMAT_LASTGOOD).m_size[0], 1024u);

  struct Row {
    const char* line;
    const char* message;
  } const refused[] = {
    {"gxColorBits 32", "Color bits must be 16, 24, or 30"},
    {"gxDepthBits 8", "Depth bits must be 16, 24, or 32"},
    {"gxResolution 1024x700",
     "invalid resolution, must be one of 640x480, 800x600, 1024x768, 1152x864, 1280x960, 1280x1024, 1600x1200"},
    {"gxRefresh 61", "unsupported refresh rate, must be one of 60, 70, 72, 75, 85, 90, 100, 120, 160, 180, 200"},
    {"gxApi glide", "unsupported api, must be one of 'OpenGL', 'Direct3D'"},
  };
  for (const Row& row : refused) {
    out.Clear();
    // A copy, not a reference: ConsoleDeviceFormat refers to the live format, and comparing that
    // with itself would hide a change made by a refused value.
    CGxFormat before = ConsoleDeviceFormat(CONSOLE_FORMAT_CURRENT);
    Run(row.line);
    EXPECT_EQ(out.Texts(), (std::vector<std::string>{row.message})) << row.line;
    EXPECT_EQ(memcmp(&before, &ConsoleDeviceFormat(CONSOLE_FORMAT_CURRENT), sizeof(before)), 0) << row.line;
  }
  out.Clear();
  Run("gxApi direct3d");
  EXPECT_TRUE(out.lines.empty()) << "the api waits for the next start without a message";
}

TEST_F(ConsoleDeviceTest, GxRestartFallsBackStepByStep) {
  g_script.succeedAt = 0;
  Start("SET gxApi \"OpenGL\"\n");
  Run("gxResolution 1600x1200");
  ScriptedDevice::s_setFormatFailures = 3;   // requested, last good, default
  out.Clear();
  Run("gxRestart");
  EXPECT_TRUE(out.Has("unable to set requested display mode"));
  EXPECT_TRUE(out.Has("unable to set last good mode"));
  EXPECT_TRUE(out.Has("unable to set default format"));
  // The fourth format in the chain is accepted. The current format and the variable must follow
  // it, so the requested 1600x1200 does not linger as a pending value.
  EXPECT_EQ(GxDevFormat()->m_size[0], 640u);
  EXPECT_EQ(ConsoleDeviceFormat(CONSOLE_FORMAT_CURRENT).m_size[0], 640u);
  EXPECT_STREQ(Value("gxResolution"), "640x480");

  ScriptedDevice::s_setFormatFailures = 1;   // the last good format works
  Run("gxResolution 1280x1024");
  Run("gxRestart");
  EXPECT_STREQ(Value("gxResolution"), "640x480");
}

// The client's table: its switches as the test sets them, and the world's variables counted and
// registered with a value that detection's defaults replace.
namespace {
bool s_switchesSet[3];
int  s_videoRegistrations;
bool TestSwitchIsSet(CONSOLESWITCH which) { return s_switchesSet[which]; }
void TestVideoVariables() {
  ++s_videoRegistrations;
  // The value -1.0 is a marker. It would still be there if the variable were registered after the
  // hardware defaults had been applied.
  CVarRegister("farclip", "", 0, "-1.0", nullptr, CATEGORY_GRAPHICS, false, nullptr);
}
}  // namespace

TEST_F(ConsoleDeviceTest, TheClientsSwitchesAndTheWorldsVariablesComeThroughItsHooks) {
  static const CONSOLEDEVICEHOOKS hooks = {TestSwitchIsSet, TestVideoVariables};
  ConsoleDeviceSetHooks(&hooks);
  s_switchesSet[CONSOLESWITCH_HWDETECT] = s_switchesSet[CONSOLESWITCH_NOFIXLAG] =
      s_switchesSet[CONSOLESWITCH_WINDOWED] = true;
  s_videoRegistrations = 0;
  g_script.succeedAt   = 0;
  // The file says the opposite of each switch it can contradict: detection off and no window. The
  // checks below therefore show that a switch wins over a saved value.
  Start("SET gxApi \"OpenGL\"\nSET hwDetect \"0\"\nSET gxResolution \"1024x768\"\nSET gxWindow \"0\"\n");
  // Removed before the first ASSERT, which can leave the test early and would otherwise keep the
  // hooks installed for later tests.
  ConsoleDeviceSetHooks(nullptr);
  ASSERT_EQ(g_script.attempts.size(), 1u);
  EXPECT_EQ(g_script.attempts[0], (Attempt{0, 640, 480, 0, 4, 60})) << "the switch forces detection";
  const CGxFormat& current = ConsoleDeviceFormat(CONSOLE_FORMAT_CURRENT);
  EXPECT_EQ(current.m_window, 1u);
  EXPECT_EQ(current.m_fixLag, 0u);
  // The default format gets the window flag too, so falling back to it does not leave windowed
  // mode.
  EXPECT_EQ(ConsoleDeviceFormat(CONSOLE_FORMAT_DEFAULT).m_window, 1u);
  EXPECT_EQ(s_videoRegistrations, 1);
  EXPECT_FLOAT_EQ(CVarLookup("farclip")->m_floatValue, HardwareGetDefaults().m_farclip)
      << "registered before the hardware defaults are applied";
}

using ConsoleDeviceDeathTest = ConsoleDeviceTest;

// EXPECT_DEATH runs its statement in a child process, so environment changes and recorded attempts
// made there do not reach the lines that follow. With succeedAt still at -1, the first three
// starts find no device.
TEST_F(ConsoleDeviceDeathTest, FatalEnds) {
  EXPECT_DEATH(Start(""), "No output device available!");
  // Without a display the end says so.
  EXPECT_DEATH(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        Start("");
      },
      "No output device available!\nNo X display was found: DISPLAY is not set");
  EXPECT_DEATH(
      {
        setenv("DISPLAY", ":29999", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        Start("");
      },
      "No X display was found: DISPLAY=\":29999\" cannot be opened");
  g_script.succeedAt = 0;
  g_script.tmus      = 1;
  EXPECT_DEATH(Start("SET gxApi \"OpenGL\"\n"), "Output device does not have dual TMUs!");
  g_script.tmus = 2;
  // succeedAt is an index into this list, so the list must be empty for the next attempt to be
  // number 0.
  g_script.attempts.clear();
  // This start runs in the test process itself and must succeed; just the restart below is meant
  // to die, after its requested, last good, default and fallback formats have all failed.
  Start("SET gxApi \"OpenGL\"\n");
  ScriptedDevice::s_setFormatFailures = 4;
  EXPECT_DEATH(Run("gxRestart"), "unable to set fallback mode");
}

}  // namespace
