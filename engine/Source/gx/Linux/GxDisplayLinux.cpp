// GxDisplay on Linux: the system's display source. Displays and their modes come from SDL; the
// adapter's id is built from the PCI device in sysfs that the firmware used for the boot
// display, in the form of a PCI hardware id, so the id's vendor and device sit at the offsets
// the adapter query reads.
#include "gx/GxDisplay.h"

#include "Os/OsSdlEvents.h"
#include "YStr.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char   SYSFS_PCI_DEVICES[] = "/sys/bus/pci/devices";
constexpr size_t ATTRIBUTE_BYTES     = 32;   // a hex attribute is "0x" and at most 8 digits

// A small sysfs attribute holding one hexadecimal value.
bool ReadHexAttribute(const char* dir, const char* entry, const char* name, uint32_t* value) {
  char path[512];
  if (YStrPrintf(path, sizeof path, "%s/%s/%s", dir, entry, name) >= sizeof path - 1)
    return false;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char text[ATTRIBUTE_BYTES];
  ssize_t got = read(fd, text, sizeof text);
  close(fd);
  return got > 0 && (size_t)got < sizeof text && GxDisplayParseHex(text, (size_t)got, value);
}

class CSdlDisplaySource : public CGxDisplaySource {
public:
  void Begin() override {
    m_video = OsSdlInitialize() != 0;
  }

  void End() override {
    if (m_video)
      OsSdlShutdown();
    m_video = false;
  }

  int EnumDevice(uint32_t n, CGxDisplayDevice* device) override {
    int displays = m_video ? SDL_GetNumVideoDisplays() : 0;
    if (displays < 0)
      displays = 0;
    if (n > 0 && n >= (uint32_t)displays)
      return 0;
    memset(device, 0, sizeof *device);
    device->m_number = n;
    if (n == 0) {
      GxDisplayPciIdString(SYSFS_PCI_DEVICES, device->m_deviceId, sizeof device->m_deviceId);
      if (!displays && !device->m_deviceId[0])
        return 0;
      device->m_stateFlags |= GX_DISPLAY_PRIMARY;
    }
    if (n < (uint32_t)displays) {
      device->m_stateFlags |= GX_DISPLAY_ATTACHED;
      const char* name = SDL_GetDisplayName((int)n);
      YStrCopy(device->m_name, name ? name : "", sizeof device->m_name);
    }
    return 1;
  }

  int EnumMode(const CGxDisplayDevice& device, uint32_t n, CGxMonitorMode* mode) override {
    SDL_DisplayMode sdl;
    if (!m_video || (int)n >= SDL_GetNumDisplayModes((int)device.m_number) ||
        SDL_GetDisplayMode((int)device.m_number, (int)n, &sdl) != 0)
      return 0;
    Fill(sdl, mode);
    return 1;
  }

  int CurrentMode(const CGxDisplayDevice& device, CGxMonitorMode* mode) override {
    SDL_DisplayMode sdl;
    if (!m_video || SDL_GetDesktopDisplayMode((int)device.m_number, &sdl) != 0)
      return 0;
    Fill(sdl, mode);
    return 1;
  }

private:
  static void Fill(const SDL_DisplayMode& sdl, CGxMonitorMode* mode) {
    mode->m_width       = sdl.w > 0 ? (uint32_t)sdl.w : 0;
    mode->m_height      = sdl.h > 0 ? (uint32_t)sdl.h : 0;
    mode->m_bpp         = GxDisplaySdlBits(sdl.format);
    mode->m_refreshRate = sdl.refresh_rate > 0 ? (uint32_t)sdl.refresh_rate : 0;
  }

  bool m_video = false;
};

}  // namespace

CGxDisplaySource* GxDisplaySystemSource() {
  static CSdlDisplaySource s_system;
  return &s_system;
}

// X visuals of 24-bit depth store 32 bits a pixel, and SDL reports their depth.
uint32_t GxDisplaySdlBits(uint32_t sdlFormat) {
  return SDL_BYTESPERPIXEL(sdlFormat) == 4 ? 32 : SDL_BITSPERPIXEL(sdlFormat);
}

int GxDisplayPciIdString(const char* devicesDir, char* buffer, size_t size) {
  if (size)
    buffer[0] = 0;
  DIR* dir = opendir(devicesDir);
  if (!dir)
    return 0;
  int found = 0;
  while (dirent* entry = readdir(dir)) {
    uint32_t bootVga = 0, vendor = 0, device = 0, subVendor = 0, subDevice = 0, revision = 0;
    if (entry->d_name[0] == '.' || !ReadHexAttribute(devicesDir, entry->d_name, "boot_vga", &bootVga) || bootVga != 1)
      continue;
    if (!ReadHexAttribute(devicesDir, entry->d_name, "vendor", &vendor) ||
        !ReadHexAttribute(devicesDir, entry->d_name, "device", &device))
      continue;
    ReadHexAttribute(devicesDir, entry->d_name, "subsystem_vendor", &subVendor);
    ReadHexAttribute(devicesDir, entry->d_name, "subsystem_device", &subDevice);
    ReadHexAttribute(devicesDir, entry->d_name, "revision", &revision);
    YStrPrintf(buffer, size, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X", vendor & 0xFFFF, device & 0xFFFF,
               (subDevice & 0xFFFF) << 16 | (subVendor & 0xFFFF), revision & 0xFF);
    found = 1;
    break;
  }
  closedir(dir);
  return found;
}
