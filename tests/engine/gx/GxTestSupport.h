// Helpers of the graphics device tests: assertion reports that return and are recorded, regular
// expressions that match a reported text literally, and the current test device.
#pragma once

#include "TestSupport.h"
#include "YErr.h"
#include "YLog.h"
#include "gx/GxDisplay.h"
#include "gx/GxLog.h"
#include "gx/Test/CGxDeviceTest.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>
#include <cstring>
#include <string>
#include <vector>

// While it lives, assertions and other fatal reports return to the caller (as under a debugger
// that continues) and are recorded.
class AssertionsReturn {
public:
  AssertionsReturn() : m_capture(1) {
    YErrSetNoLogs(1);
    YErrSetDebuggerProbe([] { return 1; });
    YErrSetDialogHook([](const YERRDIALOG*) { return YERR_ANSWER_YES; });
  }
  ~AssertionsReturn() {
    YErrSetDialogHook(nullptr);
    YErrSetDebuggerProbe(nullptr);
    YErrSetNoLogs(0);
  }
  // The texts of the assertions reported so far, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const CapturedReport& r : m_capture.Reports())
      if (r.code == YERR_ASSERTION)
        texts.push_back(r.text);
    return texts;
  }
  size_t Count() const { return m_capture.Count(YERR_ASSERTION); }
  void   Clear()       { m_capture.Clear(); }

private:
  ReportCapture m_capture;
};

// A death-test pattern that matches the text as it stands.
inline std::string Literally(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      out += '\\';
    out += c;
  }
  return out;
}

// A test back end of the test's own kind, created and current while the object lives.
template <class DEVICE>
class TGxTestDeviceScope {
public:
  TGxTestDeviceScope() : m_previous(GxDevTestInstall(m_device)) {
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  }
  ~TGxTestDeviceScope() {
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  TGxTestDeviceScope(const TGxTestDeviceScope&)            = delete;
  TGxTestDeviceScope& operator=(const TGxTestDeviceScope&) = delete;
  DEVICE* operator->() { return m_device; }
  DEVICE& operator*() { return *m_device; }

private:
  DEVICE*    m_device = new DEVICE;
  CGxDevice* m_previous;
};

// A fixture with a test back end as the current device.
class GxDeviceTest : public ::testing::Test {
protected:
  CGxTestDeviceScope m_scope;
  CGxDeviceTest&     Dev() { return *m_scope; }
};

// A display source of the test's own devices and modes, installed while it lives.
class CGxFakeDisplaySource : public CGxDisplaySource {
public:
  struct Device {
    std::string                 id;
    uint32_t                    flags;
    std::vector<CGxMonitorMode> modes;
    CGxMonitorMode              current;
  };

  CGxFakeDisplaySource() : m_previous(GxDisplaySetSource(this)) {}
  ~CGxFakeDisplaySource() override { GxDisplaySetSource(m_previous); }

  int EnumDevice(uint32_t n, CGxDisplayDevice* device) override {
    if (n >= m_devices.size())
      return 0;
    device->m_number     = n;
    device->m_stateFlags = m_devices[n].flags;
    snprintf(device->m_deviceId, sizeof device->m_deviceId, "%s", m_devices[n].id.c_str());
    snprintf(device->m_name, sizeof device->m_name, "display %u", n);
    return 1;
  }
  int EnumMode(const CGxDisplayDevice& device, uint32_t n, CGxMonitorMode* mode) override {
    const std::vector<CGxMonitorMode>& modes = m_devices[device.m_number].modes;
    if (n >= modes.size())
      return 0;
    *mode = modes[n];
    return 1;
  }
  int CurrentMode(const CGxDisplayDevice& device, CGxMonitorMode* mode) override {
    *mode = m_devices[device.m_number].current;
    return 1;
  }

  std::vector<Device> m_devices;

private:
  CGxDisplaySource*   m_previous;
};

// The device log goes to a temporary folder while this lives.
class GxLogDir {
public:
  GxLogDir() {
    GxLogClose();
    YLogSetDirectory(m_dir.Path().c_str());
  }
  ~GxLogDir() {
    GxLogClose();
    YLogSetDirectory("");
  }
  std::string Text() {
    GxLogClose();
    return ReadFile(m_dir.File("gx.log"));
  }
  bool Has(const std::string& text) { return Text().find(text) != std::string::npos; }
  size_t Count(const std::string& text) {
    std::string log = Text();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++n;
    return n;
  }

  TempDir m_dir;
};

// Keeps every library loaded so far loaded until the process ends. The OpenGL driver unloads
// itself with the last context, and what its globals still point to would then read as leaks to
// the leak checker; pinned, those blocks stay reachable as they are in a running program.
inline void GxTestPinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0])
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
