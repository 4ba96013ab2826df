// Start-up and teardown shared by the targets that run the script host, with or without frames.
#pragma once

#include "FuzzLibrary.h"

#include "Event/EvtApi.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Gxu/GxuFont.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tests/engine/Event/EvtNoWindowInput.h"
#include "YFile2.h"

#include <string>
#include <vector>

// An event table of count names (EVENT_0 ..), the game interface's 375 by default, so that
// handlers can raise their events. Made once; a later call sets the same table again.
inline void FuzzSetScriptEvents(size_t count = 375) {
  static std::vector<std::string> s_names;
  static std::vector<const char*> s_pointers;
  if (s_names.empty())
    s_names.resize(count);
  for (size_t i = s_pointers.size(); i < s_names.size(); ++i) {
    s_names[i] = "EVENT_" + std::to_string(i);
    s_pointers.push_back(s_names[i].c_str());
  }
  FrameScript_SetScriptEvents(s_pointers.data(), (uint32_t)s_pointers.size());
}

// At exit: the event table, the script host and the loose-file table a file lookup built.
inline void FuzzScriptTeardown() {
  FrameScript_ClearScriptEvents();
  FrameScript_Destroy();
  YFileRescanBaseDir();
}

// Frames from layouts and scripts on the recording device (textures up to 512 pixels), with
// their files under the target's data folder.
inline void FuzzStartFrames() {
  FuzzStartLibrary();
  EvtSetInputSource(&EvtNoWindow::SOURCE);
  FuzzDataDir();
  static CGxTestDeviceScope s_device;
  CGxCaps caps;
  caps.m_maxTextureSize = 512;
  s_device->SetCaps(caps);
  AsyncFileReadInitialize();
  TextureInitialize();
  GxuFontInitialize();
  FrameScript_Initialize();
  FrameXML_RegisterDefaultFactories();
}
