// Font strings and frame methods against the services under them:
// - SetText of changing 40-character texts, with the layout it causes, against TextBlockCreate
//   of the same texts called directly;
// - SetText of the text already shown against SetText of a changing one (the baseline here is
//   the changing call, so the ratio is how many times faster an unchanged text is);
// - frame:GetWidth() from Lua against a bare registered C function returning a number, each
//   called 1,000 times by one Lua loop.
#include "BenchTemp.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Gxu/GxuFont.h"
#include "Services/TextBlock.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tests/engine/Event/EvtNoWindowInput.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::CRect;

namespace {

constexpr const char* FONT  = "Fonts\\DejaVuSans.ttf";
constexpr int         TEXTS = 64;

// A root with one shown, placed frame holding a 12-pixel font string, on the test device.
struct TextWorld {
  TextWorld() {
    dir = BenchTempDir("frametext");
    std::filesystem::create_directories(dir + "/Fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir + "/Fonts/DejaVuSans.ttf");
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    EvtSetInputSource(&EvtNoWindow::SOURCE);
    GxuFontInitialize();
    FrameScript_Initialize();
    FrameXML_RegisterDefaultFactories();
    RegisterSimpleFrameScriptMethods();
    top   = new CSimpleTop;
    frame = new CSimpleFrame(nullptr);
    frame->SetName("BenchFrame", 0);
    frame->SetWidth(0.3f);
    frame->SetHeight(0.05f);
    frame->SetPoint(FRAMEPOINT_CENTER, top, FRAMEPOINT_CENTER, 0.0f, 0.0f, true);
    string = new CSimpleFontString(frame, DRAWLAYER_ARTWORK, true);
    string->SetFont(FONT, 12 * 0.8f / 1024, 0);
    string->SetAllPoints(frame, true);
    for (int i = 0; i < TEXTS; ++i) {
      std::string text = "Text number " + std::to_string(i) + " of the benchmark, abcdefg";
      texts.push_back(text.substr(0, 40));
    }
    CLayoutFrame::ResizePendingAll();
  }
  ~TextWorld() {
    delete top;
    SimpleFrameRegistry_Destroy();
    UnregisterSimpleFrameScriptMethods();
    FrameXML_UnregisterFactories();
    FrameScript_Destroy();
    GxuFontShutdown();
    EvtSetInputSource(nullptr);
  }
  CGxTestDeviceScope       device;
  std::string              dir;
  CSimpleTop*              top;
  CSimpleFrame*            frame;
  CSimpleFontString*       string;
  std::vector<std::string> texts;
};

void ChangingSetText(benchmark::State& state) {
  TextWorld w;
  int       i = 0;
  for (auto _ : state) {
    w.string->SetText(w.texts[i++ % TEXTS].c_str());
    CLayoutFrame::ResizePending();
    benchmark::DoNotOptimize(w.string->m_string);
  }
}

void Ours_SetTextChanging40(benchmark::State& state) { ChangingSetText(state); }

void Base_SetTextChanging40(benchmark::State& state) {
  TextWorld w;
  CRect     rect;
  w.string->GetRect(&rect);
  int i = 0;
  for (auto _ : state) {
    HTEXTBLOCK block = TextBlockCreate(w.string->m_font, w.texts[i++ % TEXTS].c_str(), &w.string->m_color,
                                       C3Vector(rect.l, rect.t, 0.0f), w.string->m_fontHeight, rect.r - rect.l,
                                       rect.b - rect.t, w.string->m_stringFlags | 0x400, 0.0f, 0.0f);
    benchmark::DoNotOptimize(block);
    HandleClose(block);
  }
}

void Ours_SetTextUnchanged(benchmark::State& state) {
  TextWorld   w;
  std::string text = w.texts[0];
  w.string->SetText(text.c_str());
  CLayoutFrame::ResizePending();
  for (auto _ : state) {
    w.string->SetText(text.c_str());
    CLayoutFrame::ResizePending();
    benchmark::DoNotOptimize(w.string->m_string);
  }
}

void Base_SetTextUnchanged(benchmark::State& state) { ChangingSetText(state); }

// ---- frame methods -------------------------------------------------------------------------------
int BareWidth(lua_State* L) {
  lua_pushnumber(L, 384.0);
  return 1;
}

constexpr const char* CALLS = "for i = 1, 1000 do w = %s end";

void RunLoop(benchmark::State& state, const char* call) {
  TextWorld w;
  FrameScript_RegisterFunction("BareWidth", BareWidth);
  char source[128];
  snprintf(source, sizeof source, CALLS, call);
  int function = FrameScript_CompileFunction(source, "bench");
  for (auto _ : state)
    FrameScript_ExecuteFunction(function);
  FrameScript_ReleaseFunction(function);
}

void Ours_FrameGetWidth(benchmark::State& state) { RunLoop(state, "BenchFrame:GetWidth()"); }
void Base_FrameGetWidth(benchmark::State& state) { RunLoop(state, "BareWidth()"); }

}  // namespace

BENCHMARK(Ours_SetTextChanging40);
BENCHMARK(Base_SetTextChanging40);
BENCHMARK(Ours_SetTextUnchanged);
BENCHMARK(Base_SetTextUnchanged);
BENCHMARK(Ours_FrameGetWidth);
BENCHMARK(Base_FrameGetWidth);
