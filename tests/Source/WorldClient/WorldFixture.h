// The world tests' surroundings: a recording graphics device that also journals viewports and
// buffer pool sizes, the stand-ins' call journal, and the console registry.
#pragma once

#include "../Console/ConsoleFixture.h"
#include "Standins/Standins.h"
#include "gx/Test/CGxDeviceTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WorldTestDevice : public CGxDeviceTest {
public:
  struct Pool {
    uint32_t writeFreq, format, vertices, indices;
  };
  struct Viewport {
    float minZ, maxZ;
  };
  std::vector<Pool>     pools;
  std::vector<Viewport> viewports;

  int BufSetPoolSize(uint32_t writeFreq, uint32_t format, uint32_t vertices, uint32_t indices) override {
    pools.push_back({writeFreq, format, vertices, indices});
    return CGxDeviceTest::BufSetPoolSize(writeFreq, format, vertices, indices);
  }
  void XformSetViewport(float minX, float maxX, float minY, float maxY, float minZ, float maxZ) override {
    viewports.push_back({minZ, maxZ});
    CGxDeviceTest::XformSetViewport(minX, maxX, minY, maxY, minZ, maxZ);
  }
};

// The device, current while the object lives.
class WorldDeviceScope {
public:
  WorldDeviceScope() : m_device(new WorldTestDevice) {
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  }
  ~WorldDeviceScope() {
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  WorldTestDevice* operator->() { return m_device; }

private:
  WorldTestDevice* m_device;
  CGxDevice*       m_previous;
};

// Every stand-in call while it lives.
class StandinJournal {
public:
  StandinJournal() { StandinsSetJournal(Record, this); }
  ~StandinJournal() { StandinsSetJournal(nullptr, nullptr); }
  std::vector<std::string> calls;
  void Clear() { calls.clear(); }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : calls)
      n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  // Index of the first call beginning with prefix, or -1.
  int First(const std::string& prefix) const {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].compare(0, prefix.size(), prefix) == 0)
        return (int)i;
    return -1;
  }

private:
  static void Record(const char* call, void* param) { static_cast<StandinJournal*>(param)->calls.push_back(call); }
};
