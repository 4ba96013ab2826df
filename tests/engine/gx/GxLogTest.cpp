// The device log: opening on first use, the cuts, text passed as text, and the lines the device
// writes for capabilities, formats and overrides.
#include "GxTestSupport.h"
#include "YLog.h"
#include "gx/GxLog.h"

#include <sstream>

namespace {

// Each test writes to the device log inside a temporary folder and then compares the file's lines
// with the exact texts expected. Lines are written either by the log functions or by the fixture's
// device when it dumps formats and capabilities. Reading goes through Lines, which closes the log,
// and Texts, which cuts the time stamp off each line at a length measured once from a probe log.
// The log directory is a process-wide setting that both the fixture and the probe change, so each
// must leave it pointing at the right place.
class GxLogTest : public GxDeviceTest {
protected:
  // The base fixture has already created its device by now. Closing first makes the next write
  // open a new file in m_dir instead of going on in a log opened earlier.
  void SetUp() override {
    GxLogClose();
    YLogSetDirectory(m_dir.Path().c_str());
  }
  // Runs before the fixture's members are destroyed, so the log is closed while its folder still
  // exists.
  void TearDown() override {
    GxLogClose();
    YLogSetDirectory("");
  }
  // The log's lines without their time stamps (the text after the stamp's "] " or the line).
  std::vector<std::string> Lines() {
    GxLogClose();
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(m_dir.File("gx.log")));
    for (std::string line; std::getline(in, line);) {
      // getline splits at the line feed alone, so a line ended by CR and LF would keep its CR and
      // fail the comparisons.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // Each line ends with the text it was written with; the stamp before it has a fixed length.
  std::vector<std::string> Texts() {
    // Lines comes first because it closes gx.log before StampLength redirects the directory. A
    // line shorter than the stamp is kept whole, since substr past its end would throw.
    std::vector<std::string> lines = Lines(), texts;
    size_t stamp = StampLength();
    for (const std::string& line : lines)
      texts.push_back(line.size() >= stamp ? line.substr(stamp) : line);
    return texts;
  }
  size_t StampLength() {
    // The probe runs once per process. Its only text is "X", so the position of the first X in the
    // file is the stamp's length.
    static size_t s_length = [] {
      TempDir dir;
      YLogSetDirectory(dir.Path().c_str());
      HYLOG log = 0;
      YLogCreate("probe.log", 0, &log);
      YLogWrite(log, "%s", "X");
      YLogClose(log);
      std::string text = ReadFile(dir.File("probe.log"));
      return text.find('X');
    }();
    // The probe left the directory set to a folder that is gone once the lambda returns, so the
    // test's own folder is set again.
    YLogSetDirectory(m_dir.Path().c_str());
    return s_length;
  }

  TempDir m_dir;
};

}  // namespace

TEST_F(GxLogTest, WritesOpenTheLogAndTextStaysText) {
  GxLog("opened by the first line %d", 1);
  // The conversions arrive as an argument, so they must come out unexpanded; a second formatting
  // pass would try to read values that were not passed.
  GxLogPrintf("%s", "100% done, %d %s %n");
  GxLogPrintf("plain %d%%", 5);
  std::string debug;
  // The output hook is a lambda without captures, so it reaches the local string through a static
  // pointer.
  static std::string* s_debug;
  s_debug = &debug;
  YDebugSetOutputHook([](const char* text) { *s_debug += text; });
  GxDebugLog("debug %s", "line");
  YDebugSetOutputHook(nullptr);
  EXPECT_EQ(debug, "debug line");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"opened by the first line 1", "100% done, %d %s %n", "plain 5%",
                                               "debug line"}));
}

TEST_F(GxLogTest, LongLinesAreCut) {
  std::string long3000(3000, 'a');
  GxLogOpen();
  GxLogOpen();
  GxLog("%s", long3000.c_str());
  GxLogPrintf("%s", long3000.c_str());
  YDebugSetOutputHook([](const char*) {});
  GxDebugLog("%s", long3000.c_str());
  YDebugSetOutputHook(nullptr);
  std::vector<std::string> texts = Texts();
  // Exactly three lines also shows that opening twice adds no line. The assertion stops the test
  // before the indexing below.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].size(), GX_LOG_CHARS - 1);
  EXPECT_EQ(texts[1].size(), GX_LOG_CHARS - 1);
  EXPECT_EQ(texts[2].size(), GX_DEBUGLOG_CHARS - 1);
}

TEST_F(GxLogTest, FormatLines) {
  // A windowed format is logged without refresh rate and colour format; the full-screen ones show
  // both.
  Dev().IFormatDump(CGxFormat(1, 1024, 768, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0));
  Dev().IFormatDump(CGxFormat(0, 800, 600, GxCF_ArgbX888, GxCF_Ds248, 75, 1, 1, 0));
  Dev().IFormatDump(g_gxFormat640x480);
  // 17 and 99 have no format name, so both print as Unknown.
  Dev().IFormatDump(CGxFormat(0, 1, 1, 17, 99, 0, 0, 0, 0));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"\tFormat: 1024 x 768 Window, Ds24X",
                                               "\tFormat 800 x 600 @ 75 Fullscreen, ArgbX888, Ds248",
                                               "\tFormat 640 x 480 @ 60 Fullscreen, Rgb565, Ds160",
                                               "\tFormat 1 x 1 @ 0 Fullscreen, Unknown, Unknown"}));
}

TEST_F(GxLogTest, CapsAndOverrideLines) {
  CGxCaps caps;
  caps.m_numTmus              = 4;
  caps.m_texFmtDxt            = 1;
  caps.m_texFilterTrilinear   = 1;
  caps.m_texFilterAnisotropic = 0;
  caps.m_maxTexAnisotropy     = 8;
  caps.m_rttFormatArgb8888    = 1;
  caps.m_rttFormatRgb565      = 0;
  caps.m_pixelShaderTarget    = -1;
  caps.m_vertexShaderTarget   = 2;
  Dev().ICapsDump(caps);
  GxDevOverride(GxOverride_PixelShader, 7);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Caps:", "\tnumTmus: 4", "\ttexFmtDxt: 1",
                                               "\ttexFilterAnisotropic: 1, 8", "\trttFormat: 1, 0",
                                               "\tpixelShaderTarget: -1", "\tvertexShaderTarget: 2",
                                               "DeviceOverride(): 0 set to 7"}));
  // The local caps were only dumped; the override changes the value that GxCaps returns.
  EXPECT_EQ(GxCaps().m_pixelShaderTarget, 7) << "the back end takes the override";
}

TEST(GxFormat, BuiltInFormatsAndNames) {
  const char* names[] = {"Rgb565", "ArgbX888", "Argb8888", "Argb2101010", "Ds160", "Ds24X", "Ds248", "Ds320"};
  // The names stand in enum order, and a new colour format needs its entry here, or the loop reads
  // past the array.
  for (uint32_t f = 0; f < GxColorFormats_Last; ++f)
    EXPECT_STREQ(GxColorFormatName(f), names[f]);
  const CGxFormat& low = g_gxFormat640x480;
  EXPECT_EQ(low.m_size[0], 640u);
  EXPECT_EQ(low.m_size[1], 480u);
  EXPECT_EQ(low.m_colorFormat, (uint32_t)GxCF_Rgb565);
  EXPECT_EQ(low.m_depthFormat, (uint32_t)GxCF_Ds160);
  EXPECT_EQ(low.m_refreshRate, 60u);
  EXPECT_EQ(low.m_window, 0);
  EXPECT_EQ(low.m_vsync, 1);
  EXPECT_EQ(low.m_hwTnL, 1);
  EXPECT_EQ(low.m_fixLag, 0);
  const CGxFormat& high = g_gxFormat800x600;
  EXPECT_EQ(high.m_size[0], 800u);
  EXPECT_EQ(high.m_colorFormat, (uint32_t)GxCF_ArgbX888);
  EXPECT_EQ(high.m_depthFormat, (uint32_t)GxCF_Ds24X);
  EXPECT_EQ(high.m_window, 0);
  CGxFormat blank;
  EXPECT_EQ(blank.m_size[0] + blank.m_size[1] + blank.m_reserved[0] + blank.m_reserved[1], 0u);
}
