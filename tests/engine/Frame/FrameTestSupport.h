// A root with a script state over a temporary data directory, the test device, the built-in
// frame types and a status that collects the load messages; layouts are written into the
// directory and loaded.
#pragma once

#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML.h"
#include "FrameXML/FrameXML_Factory.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tests/engine/Event/EvtNoWindowInput.h"

#include "Base/Status.h"
#include "TestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline void WriteTestFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A mouse record in interface units.
inline CSimpleMouseEvent MouseAt(float x, float y, uint32_t button = 0, uint32_t buttons = 0, uint32_t modifiers = 0) {
  CSimpleMouseEvent event{};
  event.x = x;
  event.y = y;
  event.button    = button;
  event.buttons   = buttons;
  event.modifiers = modifiers;
  return event;
}

class FrameFixture : public testing::Test {
protected:
  void SetUp() override {
    EvtSetInputSource(&EvtNoWindow::SOURCE);
    WriteTestFile(m_dir.File("Interface/FrameXML/compat.lua"), "");
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    FrameScript_Initialize();
    FrameXML_RegisterDefaultFactories();
    m_top = new CSimpleTop;
  }
  void TearDown() override {
    delete m_top;
    FrameXML_UnregisterFactories();
    FrameScript_Destroy();
    SimpleFrameRegistry_Destroy();
    FrameXML_SetDebugLevel(0);
    FrameXML_SetProgressCallback(nullptr);
    YFileRescanBaseDir();
    EvtSetInputSource(nullptr);
  }
  // Writes a file under the data directory (name with "\" separators).
  void Write(std::string name, const std::string& text) {
    for (char& c : name)
      if (c == '\\')
        c = '/';
    WriteTestFile(m_dir.File(name), text);
    YFileRescanBaseDir();
  }
  // Loads an XML layout whose top-level elements are `body`.
  int LoadXML(const std::string& body, const char* name = "Interface\\Test\\Test.xml") {
    Write(name, "<Ui>" + body + "</Ui>");
    return FrameXML_LoadFile(name, &m_status);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const STATUSENTRY* e = m_status.Head(); e; e = m_status.Next(e))
      texts.push_back(e->text);
    return texts;
  }
  bool HasMessage(const std::string& text) const {
    for (const std::string& m : Messages())
      if (m == text)
        return true;
    return false;
  }
  std::string Global(const char* name) {
    const char* text = nullptr;
    return FrameScript_GetGlobalString(name, &text) && text ? text : "nil";
  }
  CSimpleFrame* Frame(const char* name) { return SimpleFrameRegistry_GetFrame(name, 0); }
  void Update(float seconds = 0.01f) { m_top->OnLayerUpdate(seconds); }

  TempDir            m_dir;
  CGxTestDeviceScope m_device;   // the root projects and draws on it
  CSimpleTop*        m_top = nullptr;
  CStatus            m_status;
};
