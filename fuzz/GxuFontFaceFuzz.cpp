// Font files: any bytes either fail to make a font, leaving nothing behind, or give a font whose
// glyphs are rasterised, placed, converted into page pixels (plain, monochrome and outlined)
// and drawn.
#include "FuzzLibrary.h"
#include "Gxu/IGxuFont.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdlib>

namespace {

bool Start() {
  FuzzStartLibrary();
  FuzzDataDir();
  static CGxTestDeviceScope s_device;
  GxuFontInitialize();
  atexit(GxuFontShutdown);  // the pools are freed before their lists are destroyed
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = Start();
  (void)s_started;
  if (!FuzzWriteInput("f.ttf", data, size))
    return 0;
  FuzzInputFiles files;
  const uint32_t flagSets[] = {0, EGxFontFlags_Monochrome | EGxFontFlags_ThickOutline, EGxFontFlags_Outline};
  for (uint32_t flags : flagSets) {
    CGxFont* font = nullptr;
    if (!GxuFontCreate("f.ttf", &font, 0.05f, flags)) {
      if (font || GxuFontFaceCount())
        abort();
      return 0;
    }
    CGxString*          string = nullptr;
    NQuillan::C3Vector  pos(0.0f, 0.0f, 0.0f);
    NQuillan::CImVector white(0xFFFFFFFFu);
    GxuFontCreateString(font, "Wg|cff00ff00 \xE4\xB8\xAD\xC3\xA9!", 0.05f, &pos, 1.0f, 1.0f, 0.0f, &string, 0, 0,
                        EGxStringFlags_DropShadow, &white, 1.0f);
    GxuFontRenderString(string);   // uploads the page: the glyphs are converted
    GxuFontDestroyString(&string);
    GxuFontDestroy(&font);
  }
  if (GxuFontFaceCount())
    abort();
  return 0;
}
