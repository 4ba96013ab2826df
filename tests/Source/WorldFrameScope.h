// A world frame with its camera for the tests of the code that reads the active camera: a root
// of the interface is made when none exists, and the script context when asked. The world
// frame's hooks are installed, as the client does at start-up.
#pragma once

#include "Frame/CSimpleTop.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrame/WorldFrameInstall.h"

struct WorldFrameScope {
  explicit WorldFrameScope(bool script = false) : m_script(script) {
    WorldFrameInstallHooks();
    if (m_script)
      FrameScript_Initialize();
    if (!CSimpleTop::s_instance)
      m_top = new CSimpleTop;
    // The interface's layout makes one at world entry: that one is the world frame then.
    m_frame = CGWorldFrame::GetWorldFrame();
    m_own   = !m_frame;
    if (m_own)
      m_frame = new CGWorldFrame(nullptr);
  }
  ~WorldFrameScope() {
    if (m_own)
      delete m_frame;
    delete m_top;
    if (m_script)
      FrameScript_Destroy();
  }
  CGCamera* Camera() const { return m_frame->m_camera; }

  CSimpleTop*   m_top    = nullptr;
  CGWorldFrame* m_frame  = nullptr;
  bool          m_script;
  bool          m_own    = true;
};
