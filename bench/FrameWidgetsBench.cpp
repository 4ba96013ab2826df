// Widgets against the calls under them:
// - an edit box paste of 16 KB through Ctrl+V and one frame update against SetText of the same
//   16 KB and one update (a paste is one insertion, not a rebuild per character);
// - 1,000 messages added at the bottom of a scrolling message frame (maxLines 128, a view of 20
//   rows) against 1,000 SetText calls with their layout on one font string.
#include "BenchTemp.h"

#include "Frame/CSimpleEditBox.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleMessageScrollFrame.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML_Factory.h"
#include "Gxu/GxuFont.h"
#include "Os/Input.h"
#include "Os/OsClipboard.h"
#include "Os/OsGui.h"
#include "Os/OsIME.h"
#include "Os/OsSdlEvents.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tests/engine/Event/EvtNoWindowInput.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Relative to the base path that WidgetWorld sets, where it puts a copy of the font under Fonts.
constexpr const char* FONT        = "Fonts\\DejaVuSans.ttf";
// Comes to 0.009375.
constexpr float       FONT_HEIGHT = 12 * 0.8f / 1024;

// A root on the test device with the stock font, and a main window on SDL's dummy driver for the
// clipboard and the input method.
struct WidgetWorld {
  WidgetWorld() {
    // Must come before SDL starts, which reads the variable when it picks a video driver. The 1
    // replaces a value already set, so no display is needed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    OsIMEInitialize();
    OsSdlInitialize();
    window = OsGuiCreateWindow("Qorvandel", 1024, 768, 1, OsWindowProc);
    OsGuiSetGxDevWindow(window);
    dir = BenchTempDir("framewidgets");
    std::filesystem::create_directories(dir + "/Fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir + "/Fonts/DejaVuSans.ttf");
    // The font is already copied by now, so the rescan of the new base path can find it.
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    EvtSetInputSource(&EvtNoWindow::SOURCE);
    GxuFontInitialize();
    FrameScript_Initialize();
    FrameXML_RegisterDefaultFactories();
    RegisterSimpleFrameScriptMethods();
    top = new CSimpleTop;
  }
  ~WidgetWorld() {
    // The root goes first, while the script runtime, the fonts and the window still exist. Further
    // down, the window is detached from the Gx side before it is destroyed.
    delete top;
    SimpleFrameRegistry_Destroy();
    UnregisterSimpleFrameScriptMethods();
    FrameXML_UnregisterFactories();
    FrameScript_Destroy();
    GxuFontShutdown();
    EvtSetInputSource(nullptr);
    OsGuiSetGxDevWindow(nullptr);
    OsGuiDestroyWindow(window);
    OsSdlShutdown();
    OsIMEDestroy();
  }
  // Declared first, so it is built before the constructor's body and destroyed after the
  // destructor's, and outlives everything made in between.
  CGxTestDeviceScope device;
  OsWindow*          window = nullptr;
  std::string        dir;
  CSimpleTop*        top    = nullptr;
};

// ---- edit box paste ------------------------------------------------------------------------------
std::string PasteText() {
  // Each word carries the length so far modulo 97: "word0 ", "word6 ", "word12 ". The loop may run
  // past 16,384 characters, so the result is cut to exactly that.
  std::string text;
  while (text.size() < 16 * 1024)
    text += "word" + std::to_string(text.size() % 97) + " ";
  return text.substr(0, 16 * 1024);
}

CSimpleEditBox* MakeEditBox(WidgetWorld& w) {
  CSimpleEditBox* box = new CSimpleEditBox(nullptr);
  box->SetWidth(0.3f);
  box->SetHeight(0.03f);
  box->SetPoint(FRAMEPOINT_CENTER, w.top, FRAMEPOINT_CENTER, 0.0f, 0.0f, true);
  box->m_string->SetFont(FONT, FONT_HEIGHT, 0);
  // Settles the box's size and place before it takes the focus. The update that follows runs
  // outside the timing.
  CLayoutFrame::ResizePendingAll();
  box->SetFocus();
  box->OnFrameUpdate(0.01f);
  return box;
}

void Ours_EditBoxPaste16K(benchmark::State& state) {
  WidgetWorld     w;
  CSimpleEditBox* box  = MakeEditBox(w);
  std::string     text = PasteText();
  OsClipboardSetString(text.c_str());
  const EvtKeyData paste{'V', EVENT_MODIFIER_CTRL, 0, 0};
  for (auto _ : state) {
    // Empties the box so that pastes do not add up. The baseline makes the same call, so its cost
    // is on both sides.
    box->SetText("");
    box->OnKeyDown(paste);
    box->OnFrameUpdate(0.01f);
    benchmark::DoNotOptimize(box->m_textLength);
  }
  // Guards the result: a paste that inserted less than the full 16,384 characters would look
  // faster than it is. The text is plain ASCII, so bytes and characters agree.
  if (box->m_textLength != (int32_t)text.size())
    state.SkipWithError("the paste was cut");
}

void Base_EditBoxPaste16K(benchmark::State& state) {
  WidgetWorld     w;
  CSimpleEditBox* box  = MakeEditBox(w);
  std::string     text = PasteText();
  for (auto _ : state) {
    box->SetText("");
    box->SetText(text.c_str());
    box->OnFrameUpdate(0.01f);
    benchmark::DoNotOptimize(box->m_textLength);
  }
}

// ---- scrolling messages --------------------------------------------------------------------------
constexpr int MESSAGES = 1000;

std::vector<std::string> MessageTexts() {
  std::vector<std::string> texts;
  // The fixed part before the number has 32 characters, so the cut at 40 keeps the number and
  // every text is exactly 40 long: the one for 7 ends in "7 of the".
  for (int i = 0; i < 64; ++i)
    texts.push_back(("[Channel] Someone says: message " + std::to_string(i) + " of the benchmark").substr(0, 40));
  return texts;
}

void Ours_ScrollingMessages1000(benchmark::State& state) {
  WidgetWorld                w;
  std::vector<std::string>   texts = MessageTexts();
  CSimpleMessageScrollFrame* frame = new CSimpleMessageScrollFrame(nullptr, 128);
  frame->m_attributes.m_fontName   = FONT;
  frame->m_attributes.m_fontHeight = FONT_HEIGHT;
  frame->SetWidth(0.4f);
  frame->SetPoint(FRAMEPOINT_CENTER, w.top, FRAMEPOINT_CENTER, 0.0f, 0.0f, true);
  // Added to measure one row, so the font has to be set before it.
  frame->AddMessage("probe", nullptr);
  // Half a row to spare, so 20 rows fit without depending on rounding and a 21st does not.
  frame->SetHeight(frame->m_nodes[0]->string->GetStringHeight() * 20.5f);
  CLayoutFrame::ResizePendingAll();
  for (auto _ : state) {
    // Cycles through the 64 texts, so neighbouring messages always differ, also from the last of
    // one pass (text 39) to the first of the next (text 0). The baseline uses the same order, so
    // its SetText is never given the text already shown.
    for (int i = 0; i < MESSAGES; ++i)
      frame->AddMessage(texts[(size_t)i % texts.size()].c_str(), nullptr);
    CLayoutFrame::ResizePending();
    benchmark::DoNotOptimize(frame->m_newestLine);
  }
  // Both sides are comparable to the stated view only if exactly 20 rows were displayed, so any
  // other count marks the run as failed.
  if (frame->m_displayedCount != 20)
    state.SkipWithError("the view is not 20 rows");
}

void Base_ScrollingMessages1000(benchmark::State& state) {
  WidgetWorld              w;
  std::vector<std::string> texts = MessageTexts();
  CSimpleFrame*            frame = new CSimpleFrame(nullptr);
  frame->SetWidth(0.4f);
  frame->SetHeight(0.02f);
  frame->SetPoint(FRAMEPOINT_CENTER, w.top, FRAMEPOINT_CENTER, 0.0f, 0.0f, true);
  CSimpleFontString* string = new CSimpleFontString(frame, DRAWLAYER_ARTWORK, true);
  string->SetFont(FONT, FONT_HEIGHT, 0);
  string->SetAllPoints(frame, true);
  CLayoutFrame::ResizePendingAll();
  for (auto _ : state) {
    for (int i = 0; i < MESSAGES; ++i) {
      string->SetText(texts[(size_t)i % texts.size()].c_str());
      // Laid out after every text, whereas the message frame above is laid out once after all
      // 1,000.
      CLayoutFrame::ResizePending();
    }
    benchmark::DoNotOptimize(string->m_string);
  }
}

}  // namespace

BENCHMARK(Ours_ScrollingMessages1000);
BENCHMARK(Base_ScrollingMessages1000);
BENCHMARK(Ours_EditBoxPaste16K);
BENCHMARK(Base_EditBoxPaste16K);
