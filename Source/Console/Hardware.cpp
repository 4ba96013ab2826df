/*
 * Sorts the machine into a processor class and a video record, then turns the pair into default
 * settings. DetectHardware loads the table, fills the info, compares the class numbers with the
 * registry and keeps a copy in s_info. HardwareComputeDefaults reads that copy into s_defaults,
 * and HardwareApplyDefaults writes s_defaults into the console variables. They have to run in that
 * order: applying before computing would write zeros.
 */
#include "Console/Hardware.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleVar.h"
#include "Console/PciIds.h"
#include "Os/OsGui.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YFile2.h"
#include "YMem.h"
#include "YReg.h"
#include "YStr.h"
#include "gx/GxApi.h"
#include "gx/GxLog.h"

#include <cstdio>
#include <cstring>

namespace {

// The processor index picks a row, and each entry is the column, 0 or 1, to take from a two-column
// table below. Class 1 therefore gets the second value of each pair.
const CHardwareCpuClass s_cpuClasses[HARDWARE_CPU_CLASSES] = {
  {{0, 0, 0, 0, 0, 0}},
  {{1, 1, 1, 1, 1, 1}},
};

// Columns of CHardwareCpuClass.
enum { COL_FARCLIP, COL_DOODADANIM, COL_WATERLOD, COL_PARTICLES, COL_UNITDIST, COL_CULLING };

// Full screen, 60 Hz, vertical sync on, hardware transform on, no lag fix.
const CGxFormat s_formats[HARDWARE_DEFAULT_FORMATS] = {
  {0, 640, 480, GxCF_Rgb565, GxCF_Ds160, 60, 1, 1, 0},
  {0, 800, 600, GxCF_Rgb565, GxCF_Ds160, 60, 1, 1, 0},
  {0, 640, 480, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0},
  {0, 800, 600, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0},
  {0, 1024, 768, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0},
  {0, 1280, 1024, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0},
  {0, 1600, 1200, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0},
};

// The video record gives the row and the processor class the column: row 1 is 300 for class 0 and
// 350 for class 1.
const float    s_farclip[4][2]         = {{200, 250}, {300, 350}, {350, 400}, {450, 500}};
const float    s_lodDist[4]            = {80, 80, 100, 100};
const int32_t  s_detailDensity[4]      = {8, 12, 16, 24};
// Comes out as 1 only when the record's index and the processor's column are both 1; waterLOD
// works the same way.
const int32_t  s_doodadAnim[2][2]      = {{0, 0}, {0, 1}};
const int32_t  s_waterLOD[2][2]        = {{0, 0}, {0, 1}};
const float    s_particleDensity[4][2] = {{0.3f, 0.4f}, {0.5f, 0.6f}, {0.9f, 1.0f}, {1.0f, 1.0f}};
const float    s_unitDrawDist[4][2]    = {{35, 50}, {50, 75}, {75, 125}, {120, 150}};
// Both columns are equal here and in s_distCull, so only the video record decides the culling
// values.
const float    s_smallCull[4][2]       = {{0.08f, 0.08f}, {0.07f, 0.07f}, {0.07f, 0.07f}, {0.04f, 0.04f}};
const float    s_distCull[4][2]        = {{350, 350}, {400, 400}, {450, 450}, {500, 500}};

// Same order as the detected array in CompareWithRegistry. A renamed entry reads as unknown on the
// next start, which skips the question and stores all four again.
const char* const s_registryNames[4] = {"HWCpuIdx", "HWMemIdx", "HWVideoIdx", "HWSoundIdx"};

CVideoHardwareTable  s_table;
HardwareInfo         s_info;
HardwareDefaults     s_defaults;
HARDWAREADAPTERPROCS s_adapter = {GxDevDetectAdapter, GxDevInferAdapter};

// ---- the table -------------------------------------------------------------------------------------
void LoadTable() {
  const char* name = VIDEOHARDWARE_FILE;
  FILE2REC*   file = nullptr;
  if (!YFileOpenFile(name, &file) || !file)
    YErrFatal("Unable to open %s", name);
  uint32_t high = 0;
  uint32_t size = YFileGetFileSize(file, &high);
  // A size that needs the high word, or the failure value, counts as an empty file.
  if (high || size == 0xFFFFFFFF)
    size = 0;
  // At least one byte is requested, so an empty file still gives Parse a block to look at.
  uint8_t* bytes = static_cast<uint8_t*>(YMemAlloc(size ? size : 1, __FILE__, __LINE__, 0));
  uint32_t read  = 0;
  // A failed read passes zero bytes on; a short one passes the count that arrived, and Parse
  // judges it.
  if (size && !YFileReadFile(file, bytes, size, &read, nullptr))
    read = 0;
  YFileCloseFile(file);
  uint32_t            found  = 0;
  VIDEOHARDWARERESULT result = s_table.Parse(bytes, read, &found);
  YMemFree(bytes, __FILE__, __LINE__, 0);
  switch (result) {
    case VIDEOHARDWARE_BADCOLUMNS:
      YErrFatal("%s has wrong number of columns (found %i, expected %i)", name, (int)found, (int)VIDEOHARDWARE_FIELDS);
    case VIDEOHARDWARE_BADROWSIZE:
      YErrFatal("%s has wrong row size (found %i, expected %i)", name, (int)found, (int)VIDEOHARDWARE_RECORDBYTES);
    case VIDEOHARDWARE_NOSTRINGS:
      YErrFatal("%s: Cannot read string table", name);
    case VIDEOHARDWARE_SHORT:
      // Partial records are not used: the table counts as empty.
      ConsoleWrite("Error reading VideoHardwareRec", CONSOLE_COLOR_DEFAULT);
      GxLogPrintf("DetectHardware(): %s is truncated, no records used", name);
      break;
    case VIDEOHARDWARE_EMPTY:
    case VIDEOHARDWARE_OK:
      break;
  }
}

// ---- the adapter -------------------------------------------------------------------------------------
void ShowUnknownAdapter(uint16_t vendorID, uint16_t deviceID) {
  char text[512];
  char vendorName[PCIIDS_NAMECHARS] = "";
  char deviceName[PCIIDS_NAMECHARS] = "";
  YStrPrintf(text, sizeof(text), "Vendor id = 0x%04X\nDevice id = 0x%04X\n\n", vendorID, deviceID);
  uint32_t found = PciIdsFind(vendorID, deviceID, vendorName, sizeof(vendorName), deviceName, sizeof(deviceName));
  // The 32 extra characters hold the 14-character label and the newline, so a name of full length
  // is not cut.
  char     line[PCIIDS_NAMECHARS + 32];
  if (found & PCIIDS_VENDOR) {
    YStrPrintf(line, sizeof(line), "Vendor name = %s\n", vendorName);
    YStrAppend(text, line, sizeof(text));
  }
  if (found & PCIIDS_DEVICE) {
    YStrPrintf(line, sizeof(line), "Device name = %s\n", deviceName);
    YStrAppend(text, line, sizeof(text));
  }
  OsGuiMessageBox(OsGuiGetWindow(OSGUI_WINDOW_FOREGROUND), OSGUI_MB_OK, text, "Send to Osk");
}

// Expects info zeroed by the caller: when detection fails, the video index must already be 0,
// which stands for no record. An adapter that reports ids but has no record is shown to the user
// before the inferred id is tried.
void DetectAdapter(HardwareInfo* info) {
  if (s_adapter.detect(&info->m_vendorID, &info->m_deviceID, &info->m_driverVersionHi, &info->m_driverVersionLo)) {
    info->m_videoIdx = s_table.Find(info->m_vendorID, info->m_deviceID);
    if (!info->m_videoIdx && info->m_vendorID && info->m_deviceID)
      ShowUnknownAdapter(info->m_vendorID, info->m_deviceID);
  }
  if (info->m_videoIdx)
    return;
  // Vendor 0xFFFF marks an inferred device id, and the table is searched under that vendor. It
  // replaces the detected vendor even when inferring fails; the device id changes only on success.
  info->m_vendorID = 0xFFFF;
  uint16_t inferred = 0;
  if (s_adapter.infer(&inferred)) {
    info->m_deviceID = inferred;
    info->m_videoIdx = s_table.Find(info->m_vendorID, info->m_deviceID);
  }
}

// ---- the registry -------------------------------------------------------------------------------------
// True when the classes of the last run are known, differ, and the user wants the defaults.
bool CompareWithRegistry(const HardwareInfo& info) {
  const uint32_t detected[4] = {info.m_cpuIdx, info.m_memIdx, info.m_videoIdx, info.m_soundIdx};
  bool           known = true, differs = false;
  for (int i = 0; i < 4; ++i) {
    uint32_t stored = 0;
    // One unreadable value makes the whole set unknown. On a first run nothing is asked and all
    // four classes are stored.
    known &= YRegLoadValue(HARDWARE_REGKEY, s_registryNames[i], 0, &stored) != 0;
    differs |= stored != detected[i];
  }
  // The new classes are stored whatever the user answers, so a refusal is not followed by the same
  // question on the next start.
  bool changed = false;
  if (known && differs)
    changed = OsGuiMessageBox(OsGuiGetWindow(OSGUI_WINDOW_FOREGROUND), OSGUI_MB_YESNO,
                              "Hardware changed.  Reload default settings?", "") == 0;
  // Each write replaces the settings file: values already stored are not written again.
  if (!known || differs)
    for (int i = 0; i < 4; ++i)
      YRegSaveValue(HARDWARE_REGKEY, s_registryNames[i], 0, detected[i]);
  return changed;
}

// The clock rate the kernel reports ("cpu MHz" of /proc/cpuinfo) as ticks per second; the
// platform's measurement, which takes 50 ms, only where the kernel names none.
uint64_t ProcessorTicksPerSecond() {
  FILE* file = fopen("/proc/cpuinfo", "r");
  if (file) {
    char   line[256];
    double mhz = 0.0;
    // The first matching line wins, so one processor speaks for all. The blank in the scan format
    // also matches the tabs before the colon.
    while (fgets(line, sizeof line, file))
      if (!strncmp(line, "cpu MHz", 7) && sscanf(line, "cpu MHz : %lf", &mhz) == 1)
        break;
    fclose(file);
    // The rate is still zero when no line matched. A reading of 2400.000 becomes 2,400,000,000
    // ticks per second.
    if (mhz > 0.0)
      return (uint64_t)(mhz * 1000000.0);
  }
  return OsGetProcessorTicksPerSecond();
}

// ---- writing the defaults -------------------------------------------------------------------------------
void SetFloat(const char* name, float value) {
  // A variable that is not registered is skipped. Only the value is set, here and in SetInt and
  // SetFlag, so the variable's reset and default values stay as they were.
  if (CVar* cvar = CVarLookup(name)) {
    char text[32];
    YStrPrintf(text, sizeof(text), "%f", (double)value);
    cvar->Set(text, true, false, false);
  }
}

void SetInt(const char* name, int32_t value) {
  if (CVar* cvar = CVarLookup(name)) {
    // Room for the longest value, -2147483648, which takes 11 characters and the terminator.
    char text[16];
    YStrPrintf(text, sizeof(text), "%d", value);
    cvar->Set(text, true, false, false);
  }
}

void SetFlag(const char* name, bool value) {
  if (CVar* cvar = CVarLookup(name))
    cvar->Set(value ? "1" : "0", true, false, false);
}

}  // namespace

// The comparison is strict: 1,500,000,000 ticks are 1500 MHz and give class 0, while 2,400,000,000
// give class 1.
uint32_t HardwareCpuIndex(uint64_t ticksPerSecond) {
  return (double)ticksPerSecond * 0.000001 > HARDWARE_CPU_FAST_MHZ ? 1 : 0;
}

void DetectHardware(HardwareInfo* info, int* hardwareChanged) {
  // Must come before DetectAdapter, which searches the table.
  LoadTable();
  *info = {};
  info->m_cpuIdx   = HardwareCpuIndex(ProcessorTicksPerSecond());
  DetectAdapter(info);
  info->m_cpuHW    = &s_cpuClasses[info->m_cpuIdx < HARDWARE_CPU_CLASSES ? info->m_cpuIdx : 0];
  // Without a record the built-in zero record stands in, so readers never meet null.
  const VideoHardwareRec* record = s_table.Row(info->m_videoIdx);
  info->m_videoHW  = record ? record : &VideoHardwareZeroRecord();
  *hardwareChanged = CompareWithRegistry(*info) ? 1 : 0;
  GxLogPrintf("DetectHardware():");
  GxLogPrintf("\tcpuIdx: %d", (int)info->m_cpuIdx);
  GxLogPrintf("\tvideoIdx: %d", (int)info->m_videoIdx);
  GxLogPrintf("\tsoundIdx: %d", (int)info->m_soundIdx);
  GxLogPrintf("\tmemIdx: %d", (int)info->m_memIdx);
  // Later calls work from this copy, so the caller's structure need not live on.
  s_info = *info;
  // Set already here so that HardwareDefaultFormat answers before HardwareComputeDefaults has run.
  s_defaults.m_formatIdx = info->m_videoHW->m_resolutionIdx;
}

// Before any detection the pointers are null, and the zero record with class 0 is used instead.
// The record's indices go into the tables unchanged, so each must be below its table's row count.
// Example: m_farclipIdx 2 with class 1 reads column 1 of row 2 and gives 400.
void HardwareComputeDefaults() {
  const VideoHardwareRec&  r   = s_info.m_videoHW ? *s_info.m_videoHW : VideoHardwareZeroRecord();
  const CHardwareCpuClass& cpu = s_info.m_cpuHW ? *s_info.m_cpuHW : s_cpuClasses[0];
  HardwareDefaults&        d   = s_defaults;
  d.m_farclip         = s_farclip[r.m_farclipIdx][cpu.m_columns[COL_FARCLIP]];
  d.m_lodDist         = s_lodDist[r.m_lodDistIdx];
  d.m_shadowLevel     = (int32_t)r.m_shadowLevel;
  d.m_detailDensity   = s_detailDensity[r.m_detailDensityIdx];
  d.m_fullAlpha       = (int32_t)r.m_fullAlpha;
  d.m_doodadAnim      = s_doodadAnim[r.m_doodadAnimIdx][cpu.m_columns[COL_DOODADANIM]];
  d.m_trilinear       = r.m_trilinear != 0;
  d.m_maxLights       = (int32_t)r.m_maxLights;
  d.m_pixelShaders    = r.m_pixelShaders != 0;
  d.m_waterLOD        = s_waterLOD[r.m_waterLODIdx][cpu.m_columns[COL_WATERLOD]];
  d.m_particleDensity = s_particleDensity[r.m_particleDensityIdx][cpu.m_columns[COL_PARTICLES]];
  d.m_unitDrawDist    = s_unitDrawDist[r.m_unitDrawDistIdx][cpu.m_columns[COL_UNITDIST]];
  d.m_smallCull       = s_smallCull[r.m_smallCullDistIdx][cpu.m_columns[COL_CULLING]];
  // Shares the record's small-cull index, so both culling values come from the same row number.
  d.m_distCull        = s_distCull[r.m_smallCullDistIdx][cpu.m_columns[COL_CULLING]];
  d.m_formatIdx       = r.m_resolutionIdx;
  d.m_baseMip         = (int32_t)r.m_baseMipLevel;
}

// Fifteen fields feed seventeen variables, because the shadow level and the pixel shader flag are
// each written twice. The format index is not written to a variable; it is read through
// HardwareDefaultFormat.
void HardwareApplyDefaults() {
  const HardwareDefaults& d = s_defaults;
  SetFloat("farclip", d.m_farclip);
  SetFloat("lodDist", d.m_lodDist);
  SetInt("shadowLevel", d.m_shadowLevel);
  SetInt("alphaLevel", d.m_shadowLevel);
  SetInt("detailDensity", d.m_detailDensity);
  SetInt("fullAlpha", d.m_fullAlpha);
  SetInt("doodadAnim", d.m_doodadAnim);
  SetFlag("trilinear", d.m_trilinear);
  SetInt("MaxLights", d.m_maxLights);
  SetFlag("pixelShaders", d.m_pixelShaders);
  SetFlag("specular", d.m_pixelShaders);
  SetInt("waterLOD", d.m_waterLOD);
  SetFloat("particleDensity", d.m_particleDensity);
  SetFloat("unitDrawDist", d.m_unitDrawDist);
  SetFloat("SmallCull", d.m_smallCull);
  SetFloat("DistCull", d.m_distCull);
  SetInt("baseMip", d.m_baseMip);
}

const CGxFormat& HardwareDefaultFormat() {
  // An index past the end falls back to entry 0, 640 by 480 in 16-bit colour; index 4 gives 1024
  // by 768.
  return s_formats[s_defaults.m_formatIdx < HARDWARE_DEFAULT_FORMATS ? s_defaults.m_formatIdx : 0];
}

const CGxFormat& HardwareFormat(uint32_t index) {
  return s_formats[index < HARDWARE_DEFAULT_FORMATS ? index : 0];
}

const HardwareDefaults& HardwareGetDefaults() { return s_defaults; }
const HardwareInfo& HardwareGetInfo()         { return s_info; }

// The structure is copied, so the caller may discard it. The new procedures are used from the next
// DetectHardware on.
void HardwareSetAdapterProcs(const HARDWAREADAPTERPROCS* procs) {
  s_adapter = procs ? *procs : HARDWAREADAPTERPROCS{GxDevDetectAdapter, GxDevInferAdapter};
}

// s_info may hold a pointer to a table record, so it is reset together with the table. Copies of
// the info kept by callers must not follow m_videoHW after this. Installed adapter procedures stay
// in place.
void HardwareDestroy() {
  s_table.Clear();
  s_info     = {};
  s_defaults = {};
}
