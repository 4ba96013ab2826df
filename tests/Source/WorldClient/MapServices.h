// The services the terrain tests read their files through: the system messages, the reader on its
// worker thread and the texture manager, on the file facade's base folder.
#pragma once

#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "YFile2.h"

// Starts them; the file facade reads dir when one is given (a GL fixture sets its own), and the
// system messages call callback when one is given.
inline void MapTestStartServices(const char* dir, SYSMSGCALLBACK callback = nullptr) {
  if (dir) {
    YFileSetBasePath(dir);
    YFileRescanBaseDir();
  }
  SysMessageInitialize();
  if (callback)
    SysMessageSetCallback(callback);
  AsyncFileReadInitialize();
  TextureInitialize();
}

// Stops them in reverse; the file facade is left to the caller.
inline void MapTestStopServices() {
  TextureShutdown();
  AsyncFileReadDestroy();
  SysMessageSetCallback(nullptr);
  SysMessageDestroy();
}
