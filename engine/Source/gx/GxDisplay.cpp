// GxDisplay: display formats, monitor modes, the desktop mode and the adapter queries over the
// display source and the Direct3D library.
#include "gx/GxDisplay.h"

#include "gx/CGxDevice.h"
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"
#include "gx/GxLog.h"
#include "YStr.h"

#include <cstring>

namespace {

// Answers display and adapter questions by walking a display source, with Direct3D as a second
// provider for its own format list and for adapter identity. Each source query opens a
// CSourceWalk, takes a device from it and filters what the source enumerates; each Direct3D query
// loads the library, asks the default adapter and unloads it again. The queries share this
// pointer, where null stands for the system source, so a replacement source must outlive its
// installation.
CGxDisplaySource* s_source;

CGxDisplaySource& Source() {
  return s_source ? *s_source : *GxDisplaySystemSource();
}

// Brackets one walk of the source.
class CSourceWalk {
public:
  // The source is bound once, so End reaches the object that received Begin even if another source
  // is installed during the walk. The destructor makes early returns in the queries close the walk
  // too.
  CSourceWalk() : m_source(Source()) { m_source.Begin(); }
  ~CSourceWalk() { m_source.End(); }
  CGxDisplaySource* operator->() { return &m_source; }

private:
  CGxDisplaySource& m_source;
};

// The first display device, when it is part of the desktop.
bool FirstDevice(CSourceWalk& walk, CGxDisplayDevice* device) {
  // Cleared first, so a field the source does not fill reads as zero, the state flags included.
  memset(device, 0, sizeof *device);
  return walk->EnumDevice(0, device) && (device->m_stateFlags & GX_DISPLAY_ATTACHED);
}

uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return (uint32_t)(c - '0');
  if (c >= 'a' && c <= 'f')
    return (uint32_t)(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return (uint32_t)(c - 'A' + 10);
  return 0;
}

// Each character shifts the value by four bits: "10DE" goes through 0x1, 0x10, 0x10D to 0x10DE.
// Reads exactly four characters, so the caller checks the length.
uint16_t HexField(const char* text) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value = value << 4 | HexDigit(text[i]);
  return (uint16_t)value;
}

constexpr D3DFORMAT s_d3dFormats[] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10};

void AppendFormat(TYGrowableArray<CGxFormat>& list, uint32_t modeIndex, uint32_t width, uint32_t height,
                  uint32_t refresh) {
  // The new entry is reset to a default format before its mode fields are set; the colour format
  // therefore stays at its default.
  CGxFormat* format = list.New();
  *format = CGxFormat();
  format->m_modeIndex   = modeIndex;
  format->m_size[0]     = width;
  format->m_size[1]     = height;
  format->m_refreshRate = refresh;
}

bool LargeEnough(uint32_t width, uint32_t height) {
  return width >= GX_DISPLAY_MIN_WIDTH && height >= GX_DISPLAY_MIN_HEIGHT;
}

void LogAdapterId(int result, uint16_t vendorId, uint16_t deviceId, uint32_t driverHi, uint32_t driverLo) {
  GxLog("CGxDevice::DeviceAdapterID(): RET: %d, VID: %x, DID: %x, DVER: %x.%x", result, (unsigned)vendorId,
        (unsigned)deviceId, (unsigned)driverHi, (unsigned)driverLo);
}

// The primary adapter's id string; false when there is no primary device.
bool PrimaryDeviceId(char* id, size_t size) {
  // Being attached to the desktop is not required here, unlike in FirstDevice: the system source
  // can report a primary adapter from its PCI id while SDL has no display.
  CSourceWalk walk;
  CGxDisplayDevice device;
  for (uint32_t n = 0;; ++n) {
    memset(&device, 0, sizeof device);
    if (!walk->EnumDevice(n, &device))
      return false;
    if (!(device.m_stateFlags & GX_DISPLAY_PRIMARY))
      continue;
    // Terminates the id whatever the source wrote, so the copy cannot run past the array.
    device.m_deviceId[GX_DISPLAY_ID_CHARS - 1] = 0;
    YStrCopy(id, device.m_deviceId, size);
    return true;
  }
}

}  // namespace

// ---- the source ------------------------------------------------------------------------------
CGxDisplaySource* GxDisplaySetSource(CGxDisplaySource* source) {
  // The raw pointer is returned, not the resolved one, so handing it back later restores the
  // earlier state exactly, null included.
  CGxDisplaySource* previous = s_source;
  s_source = source;
  return previous;
}

CGxDisplaySource* GxDisplayGetSource() {
  return &Source();
}

// ---- format lists ------------------------------------------------------------------------------
int GxOglFormatList(TYGrowableArray<CGxFormat>& list) {
  CSourceWalk walk;
  CGxDisplayDevice device;
  if (FirstDevice(walk, &device)) {
    CGxMonitorMode mode;
    // The index stored is the source's own n, counting the modes that are skipped: if mode 0 has
    // 24 bits and mode 1 passes, the first entry carries 1. GxDisplayFindMode numbers modes the
    // same way.
    for (uint32_t n = 0; walk->EnumMode(device, n, &mode); ++n)
      if ((mode.m_bpp == 16 || mode.m_bpp == 32) && LargeEnough(mode.m_width, mode.m_height))
        AppendFormat(list, n, mode.m_width, mode.m_height, mode.m_refreshRate);
  }
  return list.Count() != 0;
}

int GxD3dFormatList(TYGrowableArray<CGxFormat>& list) {
  OsLibrary*  library = nullptr;
  IDirect3D9* d3d     = nullptr;
  if (!CGxDeviceD3d::ILoadD3dLib(&library, &d3d))
    return 0;
  // Mode numbers restart at 0 for each pixel format, because Direct3D enumerates the modes of one
  // format at a time. A mode that fails to enumerate is left out without ending the loop.
  for (D3DFORMAT format : s_d3dFormats) {
    uint32_t count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
    for (uint32_t i = 0; i < count; ++i) {
      D3DDISPLAYMODE mode = {};
      if (d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode) == D3D_OK && LargeEnough(mode.Width, mode.Height))
        AppendFormat(list, i, mode.Width, mode.Height, mode.RefreshRate);
    }
  }
  CGxDeviceD3d::IUnloadD3dLib(&library, &d3d);
  return list.Count() != 0;
}

// ---- modes -------------------------------------------------------------------------------------
int GxDisplayMonitorModes(TYGrowableArray<CGxMonitorMode>& modes) {
  // Emptied before the device is looked up, so a failure leaves no modes from an earlier call.
  modes.SetCount(0);
  CSourceWalk walk;
  CGxDisplayDevice device;
  if (!FirstDevice(walk, &device))
    return 0;
  CGxMonitorMode mode;
  for (uint32_t n = 0; walk->EnumMode(device, n, &mode); ++n) {
    // An unknown rate is taken as 60 and stored as 60 below, so callers never see 0; a reported 59
    // is dropped.
    uint32_t refresh = mode.m_refreshRate ? mode.m_refreshRate : GX_DISPLAY_MIN_REFRESH;
    if (!LargeEnough(mode.m_width, mode.m_height) || mode.m_bpp <= 15 || refresh < GX_DISPLAY_MIN_REFRESH)
      continue;
    CGxMonitorMode* kept = modes.New();
    *kept = mode;
    kept->m_refreshRate = refresh;
  }
  return modes.Count() != 0;
}

int GxDisplayDesktopMode(CGxMonitorMode* mode) {
  CSourceWalk walk;
  CGxDisplayDevice device;
  return FirstDevice(walk, &device) && walk->CurrentMode(device, mode);
}

// Both outputs are written only on a match. For Rgb565 at 640 x 480 and 75 Hz, a 16-bit mode of
// that size matches with a rate of 75 or 0, whichever is enumerated first.
int GxDisplayFindMode(const CGxFormat& format, uint32_t* modeIndex, CGxMonitorMode* found) {
  CSourceWalk walk;
  CGxDisplayDevice device;
  if (!FirstDevice(walk, &device))
    return 0;
  uint32_t bpp = format.m_colorFormat == GxCF_Rgb565 ? 16 : 32;
  CGxMonitorMode mode;
  for (uint32_t n = 0; walk->EnumMode(device, n, &mode); ++n) {
    bool refresh = !mode.m_refreshRate || mode.m_refreshRate == format.m_refreshRate;
    if (mode.m_bpp == bpp && refresh && mode.m_width == format.m_size[0] && mode.m_height == format.m_size[1]) {
      *modeIndex = n;
      if (found)
        *found = mode;
      return 1;
    }
  }
  return 0;
}

// ---- adapter ids -------------------------------------------------------------------------------
int GxDisplayParseAdapterId(const char* id, uint16_t* vendorId, uint16_t* deviceId) {
  // The minimum of 21 is the device field's offset 17 plus its four digits, so both fields lie
  // inside the string. The outputs stay untouched on failure.
  if (!id || strnlen(id, GX_ADAPTERID_MIN_CHARS) < GX_ADAPTERID_MIN_CHARS)
    return 0;
  *vendorId = HexField(id + GX_ADAPTERID_VENDOR_AT);
  *deviceId = HexField(id + GX_ADAPTERID_DEVICE_AT);
  return 1;
}

// For "0x10de\n" the prefix moves i to 2, four digits give 0x10DE, and the newline brings i to the
// length of 7. The text needs no terminator, and the value is written only on success.
int GxDisplayParseHex(const char* text, size_t length, uint32_t* value) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t i = 0;
  while (i < length && space(text[i]))
    ++i;
  if (i + 1 < length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
    i += 2;
  uint32_t result = 0;
  size_t   digits = 0;
  for (; i < length && !space(text[i]); ++i, ++digits) {
    char c = text[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    // A ninth digit would shift the first one out of 32 bits, so it is refused, leading zeros
    // included.
    if (!hex || digits == 8)
      return 0;
    result = result << 4 | HexDigit(c);
  }
  while (i < length && space(text[i]))
    ++i;
  // Refuses blank text and a bare "0x", which have no digits, and text such as "10 de", where
  // something follows the space.
  if (!digits || i != length)
    return 0;
  *value = result;
  return 1;
}

// Tries the source's id string first and Direct3D second. The outputs start as 0xFFFF ids and a
// zero driver version, which is what a caller gets when both fail.
int CGxDevice::DeviceAdapterID(uint16_t* vendorId, uint16_t* deviceId, uint32_t* driverHi, uint32_t* driverLo) {
  *vendorId = 0xFFFF;
  *deviceId = 0xFFFF;
  *driverHi = 0;
  *driverLo = 0;
  char id[GX_DISPLAY_ID_CHARS];
  uint16_t vendor = 0, device = 0;
  // A zero vendor or device, as unreadable digits produce, sends the query on to Direct3D. Success
  // here leaves the driver version at 0, since the id string carries none.
  if (PrimaryDeviceId(id, sizeof id) && GxDisplayParseAdapterId(id, &vendor, &device) && vendor && device) {
    *vendorId = vendor;
    *deviceId = device;
    LogAdapterId(1, *vendorId, *deviceId, *driverHi, *driverLo);
    return 1;
  }
  OsLibrary*  library = nullptr;
  IDirect3D9* d3d     = nullptr;
  int result = 0;
  if (CGxDeviceD3d::ILoadD3dLib(&library, &d3d)) {
    D3DADAPTER_IDENTIFIER9 identifier = {};
    if (d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier) == D3D_OK) {
      *vendorId = (uint16_t)identifier.VendorId;
      *deviceId = (uint16_t)identifier.DeviceId;
      *driverHi = (uint32_t)((uint64_t)identifier.DriverVersion >> 32);
      *driverLo = (uint32_t)identifier.DriverVersion;
      result = 1;
    }
    CGxDeviceD3d::IUnloadD3dLib(&library, &d3d);
  }
  LogAdapterId(result, *vendorId, *deviceId, *driverHi, *driverLo);
  return result;
}

// Class 2 needs hardware transform and lighting, more than two simultaneous textures and pixel
// shader 1.1; class 1 needs the hardware transform and at least two textures; the rest stay 0. A
// card with four textures but no pixel shader is class 1.
int CGxDevice::DeviceAdapterInfer(uint16_t* adapterClass) {
  *adapterClass = 0;
  OsLibrary*  library = nullptr;
  IDirect3D9* d3d     = nullptr;
  if (!CGxDeviceD3d::ILoadD3dLib(&library, &d3d))
    return 0;
  D3DCAPS9 caps = {};
  int result = d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps) == D3D_OK;
  if (result) {
    bool tnl = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    // The low word of the shader version holds major and minor, so 1.1 compares as 0x0101; the
    // mask removes the marker in the high word.
    if (tnl && caps.MaxSimultaneousTextures > 2 && (caps.PixelShaderVersion & 0xFFFF) >= 0x0101)
      *adapterClass = 2;
    else if (tnl && caps.MaxSimultaneousTextures >= 2)
      *adapterClass = 1;
  }
  CGxDeviceD3d::IUnloadD3dLib(&library, &d3d);
  GxLog("CGxDevice::DeviceAdapterInfer(): RET: %d, DID: %x", result, (unsigned)*adapterClass);
  return result;
}
