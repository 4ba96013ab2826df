// Console output: 10,000 lines through ConsoleWrite (the line list, its limit of 256 and the
// laid-out strings) against the same number of bare GxuFontCreateString calls with the console's
// font, height, colour and flags, on the recording device.
#include "Console/ConsoleClient.h"

#include "BenchTemp.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Gxu/GxuFont.h"
#include "Services/TextBlock.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr int LINES = 10000;

class CConsoleScope {
public:
  // The font file must be in place before the rescan, and the fonts and commands are started
  // before the console screen. The destructor takes the screen down first and the fonts after it.
  CConsoleScope() {
    std::string dir = BenchTempDir("qorconsole");
    std::filesystem::create_directories(dir + "/Fonts");
    // DejaVu Sans is copied under the file name ARIALN.ttf. copy_file throws if the source is not
    // installed or the target already exists, so each scope needs a directory without that file.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir + "/Fonts/ARIALN.ttf");
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    GxuFontInitialize();
    ConsoleCommandInitialize();
    ConsoleScreenInitialize(nullptr);
  }
  ~CConsoleScope() {
    ConsoleScreenDestroy();
    CVarDestroy();
    ConsoleCommandDestroy();
    GxuFontShutdown();
    YFileSetBasePath("");
    YFileRescanBaseDir();
  }

private:
  // As a member, the device is ready before the constructor body runs and outlives the shutdown
  // calls in the destructor body.
  CGxTestDeviceScope m_device;
};

std::string LineText(int i) { return "console output line number " + std::to_string(i); }

void Ours_ConsoleWrite10K(benchmark::State& state) {
  // One console serves all iterations, so the line list fills up early in the first one and stays
  // at its limit for the rest of the run.
  CConsoleScope console;
  for (auto _ : state)
    for (int i = 0; i < LINES; ++i)
      ConsoleWrite(LineText(i).c_str(), CONSOLE_COLOR_DEFAULT);
}
BENCHMARK(Ours_ConsoleWrite10K)->Unit(benchmark::kMillisecond);

void Base_ConsoleWrite10K(benchmark::State& state) {
  CConsoleScope      console;
  HTEXTFONT          handle = TextBlockGenerateFont(CONSOLE_DEFAULT_FONT, 0, 0.02f);
  CGxFont*           font   = TextBlockGetFontPtr(handle);
  NQuillan::C3Vector pos(0.0f, 0.0f, 0.0f);
  NQuillan::CImVector color(0xFFFFFFFFu);
  for (auto _ : state)
    for (int i = 0; i < LINES; ++i) {
      CGxString* string = nullptr;
      // LineText is called inside the loop here as in the other benchmark, so building the text
      // costs both sides the same.
      GxuFontCreateString(font, LineText(i).c_str(), CONSOLE_DEFAULT_FONT_HEIGHT, &pos, 1.0f,
                          CONSOLE_DEFAULT_FONT_HEIGHT, 0.0f, &string, GxVJ_Bottom, GxHJ_Left,
                          CONSOLE_DEFAULT_TEXT_FLAGS, &color, 1.0f);
      // Each string is destroyed at once, so the baseline never holds more than one.
      GxuFontDestroyString(&string);
    }
  // The font handle is closed before the console scope ends, because the scope's destructor shuts
  // the font system down.
  HandleClose((HOBJECT)handle);
}
BENCHMARK(Base_ConsoleWrite10K)->Unit(benchmark::kMillisecond);

}  // namespace
