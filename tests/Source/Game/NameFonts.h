// The name displays over the system's DejaVu face, for the name tests and benchmarks: the face
// copied into the data folder as NAME_FONT_FACE, the font system, the script state naming it for
// the names and the world texts, and both their fonts.
#pragma once

#include "FrameScript/FrameScript.h"
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WorldText.h"
#include "Gxu/GxuFont.h"
#include "YFile2.h"

#include <filesystem>
#include <string>

constexpr const char* NAME_FONT_FACE = "Fonts\\DejaVuSans.ttf";

// dataDir is the folder the files are read from.
inline void StartNameFonts(const std::string& dataDir) {
  std::filesystem::create_directories(dataDir + "/Fonts");
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dataDir + "/Fonts/DejaVuSans.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  YFileRescanBaseDir();
  GxuFontInitialize();
  FrameScript_Initialize();
  FrameScript_SetGlobalString("UNIT_NAME_FONT", NAME_FONT_FACE);
  FrameScript_SetGlobalString("DAMAGE_TEXT_FONT", NAME_FONT_FACE);
  PlayerNameInitialize();
  WorldTextCreateFonts();
}
