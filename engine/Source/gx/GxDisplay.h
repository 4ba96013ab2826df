// GxDisplay: the display queries that need no device: the display formats of each api, the
// monitor modes, the desktop mode and the adapter's identity. They ask a display source, which
// is the system's (SDL's displays and the PCI devices in sysfs) unless a test installs its own.
#pragma once

#include "gx/CGxFormat.h"
#include "stpl.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t GX_DISPLAY_ATTACHED      = 0x1;   // part of the desktop
constexpr uint32_t GX_DISPLAY_PRIMARY       = 0x4;   // the adapter of the primary display
constexpr size_t   GX_DISPLAY_NAME_CHARS    = 32;
constexpr size_t   GX_DISPLAY_ID_CHARS      = 128;
constexpr uint32_t GX_DISPLAY_MIN_WIDTH     = 640;
constexpr uint32_t GX_DISPLAY_MIN_HEIGHT    = 480;
constexpr uint32_t GX_DISPLAY_MIN_REFRESH   = 60;    // monitor modes; an unknown rate (0) counts as this
constexpr size_t   GX_ADAPTERID_MIN_CHARS   = 21;    // shorter ids carry no vendor and device
constexpr size_t   GX_ADAPTERID_VENDOR_AT   = 8;     // "PCI\VEN_"
constexpr size_t   GX_ADAPTERID_DEVICE_AT   = 17;    // "PCI\VEN_xxxx&DEV_"

// ---- types -----------------------------------------------------------------------------------
struct CGxDisplayDevice {
  uint32_t          m_number;                          // as enumerated
  char              m_name[GX_DISPLAY_NAME_CHARS];
  char              m_deviceId[GX_DISPLAY_ID_CHARS];   // the adapter's hardware id, "" when unknown
  uint32_t          m_stateFlags;                      // GX_DISPLAY_*
};

class CGxDisplaySource {
public:
  virtual           ~CGxDisplaySource() = default;
  // Bracket one query's walk (the system's source starts the window system for it).
  virtual void      Begin                () {}
  virtual void      End                  () {}
  // The n-th device, and the n-th mode of a device; 0 past the last. Bits per pixel are those of
  // the stored pixel: a 4-byte pixel is 32 whatever its depth. A refresh rate of 0 is unknown.
  virtual int       EnumDevice           (uint32_t n, CGxDisplayDevice* device) = 0;
  virtual int       EnumMode             (const CGxDisplayDevice& device, uint32_t n, CGxMonitorMode* mode) = 0;
  virtual int       CurrentMode          (const CGxDisplayDevice& device, CGxMonitorMode* mode) = 0;
};

// ---- the source ------------------------------------------------------------------------------
// Installs a source (null: the system's again) and returns the one it replaces (null for the
// system's). The caller keeps ownership.
CGxDisplaySource* GxDisplaySetSource     (CGxDisplaySource* source);
CGxDisplaySource* GxDisplayGetSource     ();
CGxDisplaySource* GxDisplaySystemSource  ();

// ---- queries ---------------------------------------------------------------------------------
// Each appends (the format lists) or fills; 1 when something was found.
int         GxOglFormatList          (TYGrowableArray<CGxFormat>& list);
int         GxD3dFormatList          (TYGrowableArray<CGxFormat>& list);
int         GxDisplayMonitorModes    (TYGrowableArray<CGxMonitorMode>& modes);
int         GxDisplayDesktopMode     (CGxMonitorMode* mode);
// The first mode of the first display that a full-screen format can use: 16 bits for Rgb565,
// 32 for the others, the format's size and its refresh rate (a mode of unknown rate takes any).
int         GxDisplayFindMode        (const CGxFormat& format, uint32_t* modeIndex, CGxMonitorMode* mode);

// ---- adapter ids -------------------------------------------------------------------------------
// Vendor and device of a PCI hardware id ("PCI\VEN_10DE&DEV_0152&..."): four characters each
// at the fixed offsets, a character that is no hexadecimal digit counting as 0. 0 when the id
// is too short.
int         GxDisplayParseAdapterId  (const char* id, uint16_t* vendorId, uint16_t* deviceId);
// A sysfs attribute such as "0x10de\n": 1 and the value, or 0 when it is anything else.
int         GxDisplayParseHex        (const char* text, size_t length, uint32_t* value);
// "PCI\VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X" of the device under `devicesDir` (a sysfs
// "bus/pci/devices" folder) whose boot_vga is 1; 0 and "" when there is none.
int         GxDisplayPciIdString     (const char* devicesDir, char* buffer, size_t size);
// Bits per pixel of an SDL pixel format as the display queries count them.
uint32_t    GxDisplaySdlBits         (uint32_t sdlFormat);
