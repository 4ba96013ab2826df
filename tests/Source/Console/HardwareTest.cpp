// Hardware detection: the VideoHardware.dbc reader, the processor class, the adapter lookup
// with its naming box and fallback, the registry's change question and the default settings.
#include "../Console/ConsoleFixture.h"

#include "Console/Hardware.h"
#include "Console/PciIds.h"
#include "Os/OsGui.h"
#include "YReg.h"

#include <cstring>
#include <string>

namespace {

// ---- fixtures ------------------------------------------------------------------------------------
void Put32(std::string& s, uint32_t v) {
  // Low byte first whatever the host's byte order: 76 becomes 4C 00 00 00.
  for (int i = 0; i < 4; ++i)
    s += (char)(v >> (8 * i) & 0xFF);
}

// All columns start at zero except the two overrides, which carry the explicit marker for none.
VideoHardwareRec Record(uint32_t vendor, uint32_t device) {
  VideoHardwareRec r = {};
  r.m_vendorID    = vendor;
  r.m_deviceID    = device;
  r.m_oglOverride = VIDEOHARDWARE_NOOVERRIDE;
  r.m_d3dOverride = VIDEOHARDWARE_NOOVERRIDE;
  return r;
}

// Builds a table image: a 20-byte header (magic and four 32-bit numbers), the rows, then the
// string block. The fields and recordSize arguments change only what the header claims; rows are
// always written at their real size, which is how the misshapen tables are made.
std::string Table(const std::vector<VideoHardwareRec>& rows, uint32_t fields = VIDEOHARDWARE_FIELDS,
                  uint32_t recordSize = VIDEOHARDWARE_RECORDBYTES, uint32_t strings = 1) {
  std::string s = "QDBC";
  Put32(s, (uint32_t)rows.size());
  Put32(s, fields);
  Put32(s, recordSize);
  Put32(s, strings);
  // Rows are copied as raw memory, so the struct's layout must equal the file's 76-byte record.
  for (const VideoHardwareRec& r : rows)
    s.append(reinterpret_cast<const char*>(&r), sizeof(r));
  s.append(strings, '\0');
  return s;
}

// The answers the two fake adapter procedures give. It is a global because those procedures have
// no argument through which a test could pass its own state.
struct Adapter {
  int      answers = 0;
  uint16_t vendor = 0, device = 0;
  // FakeInfer's return value: nonzero means that inferred holds a usable device id.
  int      infers = 0;
  uint16_t inferred = 0;
};
Adapter g_adapter;

int FakeDetect(uint16_t* vendor, uint16_t* device, uint32_t* hi, uint32_t* lo) {
  *vendor = g_adapter.vendor;
  *device = g_adapter.device;
  *hi = *lo = 0;
  return g_adapter.answers;
}

int FakeInfer(uint16_t* device) {
  *device = g_adapter.inferred;
  return g_adapter.infers;
}

std::vector<std::string> g_boxes;
// Nonzero answers No, zero answers Yes.
int                      g_boxAnswer;

// Stands in for the message box: keeps each question as "caption|text" and answers at once, so no
// test waits for a person.
int Box(int, const char* text, const char* caption) {
  g_boxes.push_back(std::string(caption) + "|" + text);
  return g_boxAnswer ? OSGUI_BUTTON_NO : OSGUI_BUTTON_YES;
}

class HardwareTest : public ConsoleTest {
protected:
  HardwareTest() {
    // Static, so the table stays valid for as long as the pointer to it may be held.
    static const HARDWAREADAPTERPROCS procs = {FakeDetect, FakeInfer};
    HardwareSetAdapterProcs(&procs);
    OsGuiSetMessageBoxHook(Box);
    g_adapter = Adapter();
    g_boxes.clear();
    g_boxAnswer = 0;
    // Stored classes from an earlier test would make the first detection look like a hardware
    // change and raise a box.
    ForgetClasses();
  }
  static void ForgetClasses() {
    for (const char* name : {"HWCpuIdx", "HWMemIdx", "HWVideoIdx", "HWSoundIdx"})
      YRegDeleteValue(HARDWARE_REGKEY, name, 0);
  }
  // Takes out the hooks, the list path and the hardware state, so that nothing set here reaches
  // the next test.
  ~HardwareTest() override {
    HardwareSetAdapterProcs(nullptr);
    OsGuiSetMessageBoxHook(nullptr);
    PciIdsSetPath(nullptr);
    HardwareDestroy();
  }
  void WriteTable(const std::string& bytes) { base.Write("DBFilesClient/VideoHardware.dbc", bytes); }
  HardwareInfo Detect(int* changed) {
    HardwareInfo info;
    DetectHardware(&info, changed);
    return info;
  }
};

// ---- the table -------------------------------------------------------------------------------------
TEST(VideoHardwareTable, ParsesAndRefusesByShape) {
  std::vector<VideoHardwareRec> rows = {Record(0, 0), Record(0x10DE, 0x0110), Record(0x1002, 0x5159)};
  rows[1].m_farclipIdx    = 9;    // clamped to 3
  rows[1].m_doodadAnimIdx = 5;    // clamped to 1
  rows[1].m_resolutionIdx = 40;   // clamped to 6
  // The good image is 20 + 3 * 76 + 1 = 249 bytes. Cutting it to 136 leaves one whole record and
  // 40 bytes of the second; cutting it to 248 removes just the string block's single byte.
  std::string good = Table(rows);
  std::string badMagic = good;
  badMagic[0] = 'X';
  // found carries the offending number for a wrong column count or record size and is 0 otherwise.
  // The huge count is 0x0FFFFFFF: times 76 it exceeds 32 bits, so a size check in 32-bit
  // arithmetic would wrap.
  struct Row {
    const char*         name;
    std::string         bytes;
    VIDEOHARDWARERESULT result;
    uint32_t            count;
    uint32_t            found;
  } const table[] = {
    {"three rows", good, VIDEOHARDWARE_OK, 3, 0},
    {"wrong magic", badMagic, VIDEOHARDWARE_EMPTY, 0, 0},
    {"no records", Table({}), VIDEOHARDWARE_EMPTY, 0, 0},
    {"18 columns", Table(rows, 18), VIDEOHARDWARE_BADCOLUMNS, 0, 18},
    {"80-byte records", Table(rows, VIDEOHARDWARE_FIELDS, 80), VIDEOHARDWARE_BADROWSIZE, 0, 80},
    {"truncated records", good.substr(0, 20 + 76 + 40), VIDEOHARDWARE_SHORT, 0, 0},
    {"huge record count", good.substr(0, 4) + std::string("\xFF\xFF\xFF\x0F", 4) + good.substr(8),
     VIDEOHARDWARE_SHORT, 0, 0},
    {"string block beyond the end", Table(rows, VIDEOHARDWARE_FIELDS, VIDEOHARDWARE_RECORDBYTES, 1).substr(0, 20 + 3 * 76),
     VIDEOHARDWARE_NOSTRINGS, 0, 0},
    {"header only", good.substr(0, 12), VIDEOHARDWARE_SHORT, 0, 0},
  };
  for (const Row& row : table) {
    CVideoHardwareTable t;
    uint32_t found = 0;
    EXPECT_EQ(t.Parse(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size(), &found), row.result)
        << row.name;
    EXPECT_EQ(t.Count(), row.count) << row.name;
    EXPECT_EQ(found, row.found) << row.name;
  }
  CVideoHardwareTable t;
  uint32_t found;
  ASSERT_EQ(t.Parse(reinterpret_cast<const uint8_t*>(good.data()), good.size(), &found), VIDEOHARDWARE_OK);
  // Find returns a row index and uses 0 for no match, which is why row 0 can only serve as the
  // fallback.
  EXPECT_EQ(t.Find(0x1002, 0x5159), 2u);
  EXPECT_EQ(t.Find(0, 0), 0u) << "row 0 is never a match";
  EXPECT_EQ(t.Row(1)->m_farclipIdx, 3u);
  EXPECT_EQ(t.Row(1)->m_doodadAnimIdx, 1u);
  EXPECT_EQ(t.Row(1)->m_resolutionIdx, 6u);
  EXPECT_EQ(t.Row(3), nullptr);
}

TEST(HardwareCpu, ClassOneAbove1500MHz) {
  EXPECT_EQ(HardwareCpuIndex(1400000000ull), 0u);
  // Exactly 1500 MHz still belongs to class 0.
  EXPECT_EQ(HardwareCpuIndex(1500000000ull), 0u);
  EXPECT_EQ(HardwareCpuIndex(1600000000ull), 1u);
}

TEST(PciIds, NamesAVendorAndItsDevice) {
  // Indentation gives the level: no tab for a vendor, one for a device, two for a sub-device. The
  // "C 03" line opens a device class and must not be taken for a vendor.
  const std::string list =
      "# comment\n1002  Advanced Micro Devices\n\t5159  Radeon 7000\n\t\t1002 0908  Sub device\n"
      "10de  NVIDIA Corporation\n\t0110  GeForce2 MX\nC 03  Display controller\n\t00  VGA\n";
  char vendor[64], device[64];
  EXPECT_EQ(PciIdsLookup(list.data(), list.size(), 0x10DE, 0x0110, vendor, sizeof vendor, device, sizeof device),
            PCIIDS_VENDOR | PCIIDS_DEVICE);
  EXPECT_STREQ(vendor, "NVIDIA Corporation");
  EXPECT_STREQ(device, "GeForce2 MX");
  // 0908 occurs only as the second number of a two-tab line, so the vendor bit comes back alone.
  EXPECT_EQ(PciIdsLookup(list.data(), list.size(), 0x1002, 0x0908, vendor, sizeof vendor, device, sizeof device),
            PCIIDS_VENDOR) << "a sub-device line names no device";
  EXPECT_EQ(PciIdsLookup(list.data(), list.size(), 0x1234, 0x0003, vendor, sizeof vendor, device, sizeof device), 0u);
}

using HardwareDeathTest = HardwareTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which the alias provides.
// Each EXPECT_DEATH statement dies in a child process, so the test itself carries on to the next
// table.
TEST_F(HardwareDeathTest, AMissingOrMisshapenTableIsFatal) {
  HardwareInfo info;
  int          changed;
  // No table has been written yet. Four backslashes in the source are two in the pattern, matching
  // one in the message.
  EXPECT_DEATH(DetectHardware(&info, &changed), "Unable to open DBFilesClient\\\\VideoHardware\\.dbc");
  WriteTable(Table({Record(0, 0)}, 18));
  EXPECT_DEATH(DetectHardware(&info, &changed),
               "DBFilesClient\\\\VideoHardware\\.dbc has wrong number of columns \\(found 18, expected 19\\)");
  WriteTable(Table({Record(0, 0)}, VIDEOHARDWARE_FIELDS, 80));
  EXPECT_DEATH(DetectHardware(&info, &changed),
               "DBFilesClient\\\\VideoHardware\\.dbc has wrong row size \\(found 80, expected 76\\)");
}

TEST_F(HardwareTest, ATruncatedTableLeavesTheZeroRecord) {
  VideoHardwareRec r = Record(0, 0);
  r.m_farclipIdx = 3;
  // 106 bytes hold the first record whole and 10 bytes of the second. The first record's farclip
  // index of 3 must not show up either: the table is dropped as a whole.
  WriteTable(Table({r, r}).substr(0, 20 + 76 + 10));
  // Starts at 1 so that the 0 expected below proves DetectHardware wrote it.
  int          changed = 1;
  HardwareInfo info    = Detect(&changed);
  EXPECT_TRUE(out.Has("Error reading VideoHardwareRec"));
  ASSERT_NE(info.m_videoHW, nullptr);
  EXPECT_EQ(info.m_videoHW->m_farclipIdx, 0u) << "partial records are not used";
  EXPECT_EQ(info.m_videoHW->m_oglOverride, VIDEOHARDWARE_NOOVERRIDE);
  EXPECT_EQ(changed, 0);
}

TEST_F(HardwareTest, AnUnknownAdapterIsNamedOnceAndFallsBack) {
  // Device 0x0111 is in no row, so the lookup falls to vendor 0xFFFF with the inferred device: 7
  // finds row 2, and with nothing inferred row 0 is left.
  std::vector<VideoHardwareRec> rows = {Record(0, 0), Record(0x10DE, 0x0110), Record(0xFFFF, 7)};
  WriteTable(Table(rows));
  base.Write("pci.ids", "10de  NVIDIA Corporation\n\t0111  GeForce2 MX 100\n");
  PciIdsSetPath(base.Path("pci.ids").c_str());
  struct Row {
    const char* name;
    int         infers;
    uint32_t    video;
  } const table[] = {{"inferred device", 1, 2}, {"nothing inferred", 0, 0}};
  for (const Row& row : table) {
    // The first case stores video index 2 and the second yields 0; without this the difference
    // would raise a second box.
    ForgetClasses();   // no change question in between
    g_boxes.clear();
    g_adapter = {1, 0x10DE, 0x0111, row.infers, 7};
    int          changed = 0;
    HardwareInfo info    = Detect(&changed);
    ASSERT_EQ(g_boxes.size(), 1u) << row.name;
    EXPECT_EQ(g_boxes[0], "Send to Osk|Vendor id = 0x10DE\nDevice id = 0x0111\n\nVendor name = NVIDIA Corporation\n"
                          "Device name = GeForce2 MX 100\n");
    EXPECT_EQ(info.m_videoIdx, row.video) << row.name;
    EXPECT_EQ(info.m_vendorID, 0xFFFF) << row.name;
  }
  ForgetClasses();
  g_boxes.clear();
  g_adapter = {1, 0x10DE, 0x0110, 0, 0};
  int changed = 0;
  EXPECT_EQ(Detect(&changed).m_videoIdx, 1u);
  EXPECT_TRUE(g_boxes.empty()) << "a known adapter is not asked about";
}

TEST_F(HardwareTest, AChangedClassAsksOnceAndStoresTheNewIndices) {
  std::vector<VideoHardwareRec> rows = {Record(0, 0), Record(0x10DE, 0x0110)};
  WriteTable(Table(rows));
  int changed = 1;
  // The adapter reports nothing, so row 0 is chosen, and with no stored indices there is nothing
  // to compare against.
  Detect(&changed);
  EXPECT_EQ(changed, 0) << "a first run is not a change";
  EXPECT_TRUE(g_boxes.empty());
  // A value detection would not store here, so the 0 below must have come from the registry.
  uint32_t stored = 9;
  ASSERT_TRUE(YRegLoadValue(HARDWARE_REGKEY, "HWVideoIdx", 0, &stored));
  EXPECT_EQ(stored, 0u);

  // The adapter now matches row 1 while 0 is stored, which triggers the question. Answering No
  // leaves changed at 0.
  g_adapter   = {1, 0x10DE, 0x0110, 0, 0};
  g_boxAnswer = 1;   // No
  Detect(&changed);
  EXPECT_EQ(changed, 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "|Hardware changed.  Reload default settings?");
  ASSERT_TRUE(YRegLoadValue(HARDWARE_REGKEY, "HWVideoIdx", 0, &stored));
  EXPECT_EQ(stored, 1u) << "stored anyway: the next start does not ask again";
  g_boxes.clear();
  Detect(&changed);
  EXPECT_TRUE(g_boxes.empty());

  // Losing the adapter takes the index from 1 back to 0, which is a change again; this time Yes
  // sets changed to 1.
  g_adapter   = Adapter();
  g_boxAnswer = 0;   // Yes
  Detect(&changed);
  EXPECT_EQ(changed, 1);
}

// All the variables share one vector, so it records the order of the writes across them as well as
// the values.
bool Journal(CVar* cvar, const char*, const char* value, void* arg) {
  static_cast<std::vector<std::string>*>(arg)->push_back(std::string(cvar->m_name) + "=" + value);
  return true;
}

TEST_F(HardwareTest, DefaultsFollowTheRecordAndTheProcessorColumn) {
  VideoHardwareRec r = Record(0x10DE, 0x0110);
  r.m_farclipIdx = 2, r.m_lodDistIdx = 3, r.m_shadowLevel = 1, r.m_detailDensityIdx = 1, r.m_fullAlpha = 1;
  r.m_doodadAnimIdx = 1, r.m_trilinear = 5, r.m_maxLights = 8, r.m_pixelShaders = 0, r.m_waterLODIdx = 1;
  r.m_particleDensityIdx = 1, r.m_unitDrawDistIdx = 2, r.m_smallCullDistIdx = 3, r.m_resolutionIdx = 4;
  r.m_baseMipLevel = 1;
  WriteTable(Table({Record(0, 0), r}));
  g_adapter = {1, 0x10DE, 0x0110, 0, 0};
  int changed;
  HardwareInfo info = Detect(&changed);
  // The defaults come from the detected records, so detection has to run first.
  HardwareComputeDefaults();
  const HardwareDefaults& d = HardwareGetDefaults();
  // The processor class depends on the machine running the test, so expectations are given for
  // both columns. With class 0, doodadAnim and waterLOD come out as 0 although the record asks for
  // 1.
  uint32_t c = info.m_cpuHW->m_columns[0];
  EXPECT_FLOAT_EQ(d.m_farclip, c ? 400.0f : 350.0f);
  EXPECT_FLOAT_EQ(d.m_particleDensity, c ? 0.6f : 0.5f);
  // Resolution index 4 gives a width of 1024.
  EXPECT_EQ(HardwareDefaultFormat().m_size[0], 1024u);

  std::vector<std::string> written;
  static const char* const names[HARDWARE_DETAIL_VARIABLES] = {
    "farclip", "lodDist", "shadowLevel", "alphaLevel", "detailDensity", "fullAlpha", "doodadAnim", "trilinear",
    "MaxLights", "pixelShaders", "specular", "waterLOD", "particleDensity", "unitDrawDist", "SmallCull",
    "DistCull", "baseMip"};
  // "x" differs from every default, so each write is a real change.
  for (const char* name : names)
    CVarRegister(name, nullptr, 0, "x", Journal, CATEGORY_GRAPHICS, false, &written);
  // Registration has already called Journal for each variable; those entries would precede the
  // ones under test.
  written.clear();
  HardwareApplyDefaults();
  // Compared as a sequence, so the order of writing counts too. Indices turn into values, such as
  // detail density 1 into 12, and the trilinear column's 5 is written as 1.
  std::vector<std::string> expected = {
    std::string("farclip=") + (c ? "400.000000" : "350.000000"), "lodDist=100.000000", "shadowLevel=1",
    "alphaLevel=1", "detailDensity=12", "fullAlpha=1", std::string("doodadAnim=") + (c ? "1" : "0"),
    "trilinear=1", "MaxLights=8", "pixelShaders=0", "specular=0", std::string("waterLOD=") + (c ? "1" : "0"),
    std::string("particleDensity=") + (c ? "0.600000" : "0.500000"),
    std::string("unitDrawDist=") + (c ? "125.000000" : "75.000000"), "SmallCull=0.040000", "DistCull=500.000000",
    "baseMip=1"};
  EXPECT_EQ(written, expected);
}

}  // namespace
