// Texts with escape codes: the first bytes choose the string flags, the height and the block;
// the rest is the text. Every measuring call, the code utilities and a string's layout, gradient
// and drawing run on it with the DejaVu test face; nothing reads outside the text, and every
// token and line stays inside it.
#include "FuzzLibrary.h"
#include "Gxu/IGxuFont.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

CGxFont* Start() {
  FuzzStartLibrary();
  YFileSetBasePath("/usr/share/fonts/truetype/dejavu");
  static CGxTestDeviceScope s_device;
  GxuFontInitialize();
  CGxFont* font = nullptr;
  if (!GxuFontCreate("DejaVuSans.ttf", &font, 0.02f, 0))
    abort();
  YFileRescanBaseDir();     // the face is in memory: no loose-file table is kept
  atexit(GxuFontShutdown);  // the pools are freed before their lists are destroyed
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CGxFont* s_font = Start();
  if (size < 4)
    return 0;
  // Every string flag but world space; heights and widths of whole steps so inputs repeat.
  uint32_t    flags  = (data[0] | data[1] << 8) & 0x1F7F;
  float       height = (float)(data[2] % 16 + 1) / 200.0f;
  float       width  = (float)(data[3] % 32 + 1) / 64.0f;
  std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  const char* t      = text.c_str();
  uint32_t    bytes  = (uint32_t)strlen(t);

  for (const char* p = t; *p;) {
    uint32_t len = 0, code = 0;
    GxuFontParseCode(p, &len, nullptr, flags, &code, (uint32_t)(t + bytes - p));
    if (!len || p + len > t + bytes)
      abort();
    p += len;
  }
  float extent = 0.0f;
  GxuFontGetTextExtent(s_font, t, bytes, height, &extent, 0.0f, flags);
  GxuFontGetMaxCharsWithinWidth(s_font, t, height, width, bytes, &extent, 0.0f, flags);
  GxuFontGetMaxTrailingCharsWithinWidth(s_font, t, height, width, bytes, &extent, 0.0f, flags);
  int32_t     lineBytes = 0;
  const char* next      = nullptr;
  GxuFontBreakLine(s_font, t, height, width, &lineBytes, &extent, &next, 0.0f, flags);
  if (lineBytes < 0 || (uint32_t)lineBytes > bytes || (next && (next < t || next > t + bytes)))
    abort();
  GxuFontGetWrappedTextHeight(s_font, t, height, width, 0.001f, flags);
  uint32_t offsets[16];
  uint32_t lines = GxuFontGetLineOffsets(s_font, t, bytes, height, width, offsets, 16, 0.0f, flags);
  for (uint32_t i = 0; i < lines && i < 16; ++i)
    if (offsets[i] > bytes)
      abort();
  std::vector<char> buffer(bytes + 1);
  GxuFontStripCodes(t, bytes, flags, buffer.data(), (uint32_t)buffer.size());
  NQuillan::CImVector color;
  GxuFontGetEndColor(t, bytes, &color);

  CGxString*          string = nullptr;
  NQuillan::C3Vector  pos(0.1f, 0.1f, 0.0f);
  NQuillan::CImVector white(0xFFFFFFFFu);
  GxuFontCreateString(s_font, t, height, &pos, width, 0.5f, 0.0f, &string, data[2] % 3, data[3] % 3, flags, &white,
                      1.0f);
  const GXUFONTHYPERLINKINFO* links = nullptr;
  uint32_t                    count = GxuFontGetStringHyperlinks(string, &links);
  for (uint32_t i = 0; i < count; ++i)
    if (links[i].link < string->m_text || links[i].link + links[i].linkLength > string->m_text + bytes)
      abort();
  GxuFontSetStringGradient(string, data[0] % 8, data[1] % 8);
  GxuFontRenderString(string);
  GxuFontDestroyString(&string);
  return 0;
}
