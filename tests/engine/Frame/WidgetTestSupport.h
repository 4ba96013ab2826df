// The frame fixture with what regions and widgets need besides: the texture manager, the font
// layer with a DejaVu face under "Fonts", a tiny generated image, the method tables registered
// and script errors recorded.
#pragma once

#include "FrameTestSupport.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleTexture.h"
#include "Gxu/GxuFont.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "tools/texwrite/TexWrite.h"

#include <cmath>
#include <string>

inline std::string g_scriptError;

inline int RecordScriptError(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  g_scriptError    = text ? text : "";
  return 0;
}

constexpr const char* WIDGET_FONT = "Fonts\\DejaVuSans.ttf";
constexpr float       PIXEL       = 0.8f / 1024.0f;   // one layout pixel in interface units

class WidgetFixture : public FrameFixture {
protected:
  void SetUp() override {
    FrameFixture::SetUp();
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    caps.m_word2          = 1;
    m_device->SetCaps(caps);
    std::filesystem::create_directories(m_dir.File("Fonts"));
    std::filesystem::create_directories(m_dir.File("Interface/Test"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.File("Fonts/DejaVuSans.ttf"));
    // 64 x 32 pixels.
    tex_test::WriteFile(m_dir.File("Interface/Test/Icon.tga"),
                        tex_test::Tga(tex_test::TgaTrueColor(64, 32, 32, [](uint32_t) { return 0xFF336699u; })));
    YFileRescanBaseDir();
    AsyncFileReadInitialize();
    TextureInitialize();
    GxuFontInitialize();
    RegisterSimpleFrameScriptMethods();
    FrameScript_RegisterFunction("_ERRORMESSAGE", RecordScriptError);
    g_scriptError.clear();
  }
  void TearDown() override {
    delete m_top;   // the frames and their regions go before the services they hold
    m_top = nullptr;
    SimpleFrameRegistry_Destroy();
    UnregisterSimpleFrameScriptMethods();
    GxuFontShutdown();
    TextureShutdown();
    AsyncFileReadDestroy();
    FrameFixture::TearDown();
  }
  // Runs a script; the error text it raised, or "".
  std::string Run(const std::string& script) {
    g_scriptError.clear();
    FrameScript_ExecuteString(script.c_str(), "test");
    return g_scriptError;
  }
  double Number(const char* name) {
    float value = NAN;
    FrameScript_GetGlobalFloat(name, &value);
    return value;
  }
  // Ends in the usage text (the error has the chunk's position in front).
  static bool Says(const std::string& error, const std::string& text) {
    return error.size() >= text.size() && error.compare(error.size() - text.size(), text.size(), text) == 0;
  }
  CSimpleTexture* Texture(const char* name) {
    return static_cast<CSimpleTexture*>(SimpleFrameRegistry_GetTexture(name, 0));
  }
  CSimpleFontString* String(const char* name) {
    return static_cast<CSimpleFontString*>(SimpleFrameRegistry_GetFontString(name, 0));
  }
  // Resolves pending layouts.
  void Layout() { CLayoutFrame::ResizePendingAll(); }
};
