// Hardware: which class of machine the client runs on. A processor class from the clock rate and
// a video class from the display adapter's PCI ids looked up in VideoHardware.dbc; the classes
// are kept in the registry, and a change since the last run asks whether to reload the default
// settings. The video record and the processor class give a default display format and the
// defaults of 17 world-detail variables. Run once per start by the device start-up.
#pragma once

#include "Console/VideoHardware.h"
#include "gx/CGxFormat.h"

#include <cstdint>

// ---- constants ---------------------------------------------------------------------------------------
constexpr uint32_t HARDWARE_CPU_CLASSES      = 2;
constexpr uint32_t HARDWARE_CPU_COLUMNS      = 6;
constexpr double   HARDWARE_CPU_FAST_MHZ     = 1500.0;   // class 1 above this
constexpr uint32_t HARDWARE_DEFAULT_FORMATS  = 7;
constexpr uint32_t HARDWARE_DETAIL_VARIABLES = 17;
inline constexpr char HARDWARE_REGKEY[]      = "Qor\\Client";

// ---- types -----------------------------------------------------------------------------------------------
// The column each two-column default takes: far clip, doodad animation, water LOD, particle
// density, unit draw distance, culling.
struct CHardwareCpuClass {
  uint32_t          m_columns[HARDWARE_CPU_COLUMNS];
};

struct HardwareInfo {
  uint16_t          m_vendorID;
  uint16_t          m_deviceID;
  uint32_t          m_driverVersionHi;
  uint32_t          m_driverVersionLo;
  uint32_t          m_cpuIdx;
  uint32_t          m_videoIdx;
  uint32_t          m_soundIdx;
  uint32_t          m_memIdx;
  const VideoHardwareRec*  m_videoHW;    // never null after DetectHardware
  const CHardwareCpuClass* m_cpuHW;
};

struct HardwareDefaults {
  float             m_farclip;
  float             m_lodDist;
  int32_t           m_shadowLevel;       // also the alpha level
  int32_t           m_detailDensity;
  int32_t           m_fullAlpha;
  int32_t           m_doodadAnim;
  bool              m_trilinear;
  int32_t           m_maxLights;
  bool              m_pixelShaders;      // also specularity
  int32_t           m_waterLOD;
  float             m_particleDensity;
  float             m_unitDrawDist;
  float             m_smallCull;
  float             m_distCull;
  uint32_t          m_formatIdx;
  int32_t           m_baseMip;
};

// The device layer's adapter queries (tests install their own); null restores GxDevDetectAdapter
// and GxDevInferAdapter.
struct HARDWAREADAPTERPROCS {
  int             (*detect)(uint16_t* vendorID, uint16_t* deviceID, uint32_t* driverHi, uint32_t* driverLo);
  int             (*infer)(uint16_t* deviceID);
};

// ---- interface -----------------------------------------------------------------------------------------
// Fills info; *hardwareChanged is nonzero when the registered classes changed and the user
// asked for the defaults. A table that cannot be opened or has the wrong shape is fatal.
void              DetectHardware          (HardwareInfo* info, int* hardwareChanged);
void              HardwareComputeDefaults ();
// Writes the defaults into the world's detail variables that exist, in their fixed order.
void              HardwareApplyDefaults   ();
// The default display format of the detected record (whether or not defaults were computed).
const CGxFormat&  HardwareDefaultFormat   ();
const HardwareDefaults& HardwareGetDefaults();
const HardwareInfo& HardwareGetInfo       ();
const CGxFormat&  HardwareFormat          (uint32_t index);   // one of the seven
uint32_t          HardwareCpuIndex        (uint64_t ticksPerSecond);
void              HardwareSetAdapterProcs (const HARDWAREADAPTERPROCS* procs);
// Frees the table (at device shutdown).
void              HardwareDestroy         ();
