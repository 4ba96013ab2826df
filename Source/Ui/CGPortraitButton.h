// CGPortraitButton: the frame type of unit portraits: not built yet. The declarations are the
// owner's; Standins/MinimapPortraitStandin.cpp records each call.
#pragma once

class CGPortraitButton {
public:
  // Once per world frame: the portraits marked dirty are signalled and the marks freed.
  static void             UpdateDirtyPortraits();
};
