// Text that widgets take from scripts, the clipboard and the server: the first byte picks the
// reader. 0: the rest as the text of a SimpleHTML frame; 1: the rest as the text of an edit box,
// then its first bytes as editing steps (moves, deletions, word and line operations, limits),
// with a frame update after each. Both run under a root on the recording device with a font.
#include "FuzzInterface.h"

#include "Base/Status.h"
#include "Frame/CSimpleEditBox.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleHTML.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "Gxu/GxuFont.h"
#include "Services/Texture.h"
#include "YFile2.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* FONT        = "Fonts\\DejaVuSans.ttf";
constexpr float       FONT_HEIGHT = 12 * 0.8f / 1024;
constexpr size_t      MAX_STEPS   = 64;

void Start() {
  FuzzStartFrames();
  const std::string fonts = std::string(FuzzDataDir()) + "/Fonts";
  std::filesystem::create_directories(fonts);
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts + "/DejaVuSans.ttf");
  YFileRescanBaseDir();
}

void Place(CSimpleFrame* frame, CSimpleTop* top, float width, float height) {
  frame->SetWidth(width);
  frame->SetHeight(height);
  frame->SetPoint(FRAMEPOINT_CENTER, top, FRAMEPOINT_CENTER, 0.0f, 0.0f, true);
  CLayoutFrame::ResizePendingAll();
}

void Html(CSimpleTop* top, const std::string& text) {
  CSimpleHTML* html = new CSimpleHTML(nullptr);
  Place(html, top, 0.3f, 0.3f);
  html->m_attributes[HTML_LEVEL_P].m_fontName   = FONT;
  html->m_attributes[HTML_LEVEL_P].m_fontHeight = FONT_HEIGHT;
  CStatus status;
  html->SetText(text.c_str(), &status);
  top->OnLayerUpdate(0.01f);
  delete html;
}

void Edit(CSimpleTop* top, const std::string& text) {
  CSimpleEditBox* box = new CSimpleEditBox(nullptr);
  box->m_string->SetFont(FONT, FONT_HEIGHT, 0);
  const uint8_t mode = text.empty() ? 0 : (uint8_t)text[0];
  if (mode & 1)
    box->SetMultiLine(true);
  box->m_letterLimit = mode & 2 ? 40 : 0;
  box->m_byteLimit   = mode & 4 ? 64 : 0;
  box->m_password    = (mode & 8) != 0;
  Place(box, top, 0.1f, 0.02f);
  box->SetFocus();
  box->SetText(text.c_str());
  for (size_t i = 0; i < text.size() && i < MAX_STEPS; ++i) {
    const uint8_t step  = (uint8_t)text[i];
    const bool    shift = step & 0x80;
    switch (step & 0x0F) {
      case 0: box->MoveCursor(1, shift); break;
      case 1: box->MoveCursor(-1, shift); break;
      case 2: if (box->m_cursorPos < box->m_textLength) box->DeleteChars(1); break;
      case 3: if (box->m_cursorPos > 0) box->DeleteChars(-1); break;
      case 4: box->MoveLines(1, shift); break;
      case 5: box->MoveLines(-1, shift); break;
      case 6: box->SelectAll(); break;
      case 7: box->DeleteSelection(); break;
      case 8: box->TypeChar((uint32_t)(step >> 4) * 13 + 32); break;
      case 9: box->Insert(text.c_str() + i, false); break;
      case 10: box->DeleteRange((int32_t)(step >> 4), (int32_t)(step >> 2)); break;
      default: box->OnKeyDown(EvtKeyData{512u + (step >> 4), shift ? 2u : 0u, 0, 0}); break;
    }
    box->OnFrameUpdate(0.01f);
  }
  delete box;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 1)
    return 0;
  CSimpleTop* top = new CSimpleTop;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();   // the widgets take terminated text
  if (data[0] % 2 == 0)
    Html(top, text);
  else
    Edit(top, text);
  delete top;
  SimpleFrameRegistry_Destroy();
  // The font layer's string pools and the solid textures live until their layers shut down.
  GxuFontShutdown();
  TextureShutdown();
  TextureInitialize();
  GxuFontInitialize();
  return 0;
}
