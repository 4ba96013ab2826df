// The files of the tooltip tests' interface: the default font face and an interface file with
// the test's tooltip (Interface/Test/Tooltip.xml), beside an empty compat.lua.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// dir is the test's data directory (its File(name) gives a path inside it).
template <class DIR>
void WriteTooltipFiles(const DIR& dir, const std::string& tooltipXml) {
  namespace fs = std::filesystem;
  fs::create_directories(dir.File("Fonts"));
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir.File("Fonts/FRIZQT__.TTF"),
                fs::copy_options::overwrite_existing);
  fs::create_directories(dir.File("Interface/Test"));
  std::ofstream(dir.File("Interface/Test/Tooltip.xml")) << tooltipXml;
  std::ofstream(dir.File("Interface/FrameXML/compat.lua")) << "";
}
