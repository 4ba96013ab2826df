// Font files: any bytes either fail to make a font, leaving nothing behind, or give a font whose
// glyphs are rasterised, placed, converted into page pixels (plain, monochrome and outlined)
// and drawn.
#include "FuzzLibrary.h"
#include "Gxu/IGxuFont.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string Start() {
  FuzzStartLibrary();
  char tmpl[] = "/tmp/qorfontfuzz.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  YFileSetBasePath(dir.c_str());
  static CGxTestDeviceScope s_device;
  GxuFontInitialize();
  atexit(GxuFontShutdown);  // the pools are freed before their lists are destroyed
  return dir + "/f.ttf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string s_path = Start();
  FILE* file = fopen(s_path.c_str(), "wb");
  if (!file)
    return 0;
  fwrite(data, 1, size, file);
  fclose(file);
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
