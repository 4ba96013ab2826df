// The font system against direct FreeType calls on the same face: the extent of a 1 KB ASCII
// paragraph and its layout into a 0.3-wide block with a warm glyph cache, against loading every
// glyph for its advance and asking for each pair's kerning; and placing the 95 printable ASCII
// characters in a cold cache, against loading and rendering them.
#include "Gxu/IGxuFont.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* FACE_DIR  = "/usr/share/fonts/truetype/dejavu";
constexpr const char* FACE_NAME = "DejaVuSans.ttf";
constexpr float       HEIGHT    = 0.03f;   // 14 pixels at 480
constexpr uint32_t    PIXELS    = 14;

const std::string& Paragraph() {
  static const std::string text = [] {
    const char* words =
        "The quick brown fox jumps over the lazy dog while the scribe, tired of his long "
        "night, counts the candles left on the table and wonders whether the ink will last "
        "until morning. ";
    std::string t;
    while (t.size() < 1024)
      t += words;
    t.resize(1024);
    return t;
  }();
  return text;
}

// The font layer on the recording device, with one font of the test face.
class CFontScope {
public:
  CFontScope() {
    YFileSetBasePath(FACE_DIR);
    YFileRescanBaseDir();
    GxuFontInitialize();
    GxuFontCreate(FACE_NAME, &m_font, HEIGHT, 0);
  }
  ~CFontScope() {
    GxuFontShutdown();
    YFileRescanBaseDir();
  }
  CGxFont* Font() const { return m_font; }

private:
  CGxTestDeviceScope m_device;
  CGxFont*           m_font = nullptr;
};

// The same face opened by FreeType alone, at the font's pixel size and load flags.
class CFreeTypeScope {
public:
  explicit CFreeTypeScope(uint32_t pixels) {
    FT_Init_FreeType(&m_library);
    FT_New_Face(m_library, (std::string(FACE_DIR) + "/" + FACE_NAME).c_str(), 0, &m_face);
    FT_Select_Charmap(m_face, FT_ENCODING_UNICODE);
    FT_Set_Pixel_Sizes(m_face, pixels, 0);
  }
  ~CFreeTypeScope() {
    FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
  }
  FT_Face Face() const { return m_face; }

private:
  FT_Library m_library = nullptr;
  FT_Face    m_face    = nullptr;
};

// ---- extent and layout ---------------------------------------------------------------------------
void Ours_TextExtent1K(benchmark::State& state) {
  CFontScope         fonts;
  const std::string& text   = Paragraph();
  float              extent = 0.0f;
  GxuFontGetTextExtent(fonts.Font(), text.c_str(), (uint32_t)text.size(), HEIGHT, &extent, 0.0f, 0);   // warm
  for (auto _ : state) {
    GxuFontGetTextExtent(fonts.Font(), text.c_str(), (uint32_t)text.size(), HEIGHT, &extent, 0.0f, 0);
    benchmark::DoNotOptimize(extent);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}

// Every character's advance from a glyph load and every pair's kerning, straight from FreeType.
void FreeTypeAdvances(benchmark::State& state) {
  CFreeTypeScope     ft(PIXELS);
  FT_Face            face = ft.Face();
  const std::string& text = Paragraph();
  for (auto _ : state) {
    FT_Pos  sum      = 0;
    FT_UInt previous = 0;
    for (unsigned char c : text) {
      FT_UInt index = FT_Get_Char_Index(face, c);
      FT_Load_Glyph(face, index, GXU_GLYPH_LOAD_FLAGS_NOHINT);
      sum += face->glyph->linearHoriAdvance;
      if (previous) {
        FT_Vector kern;
        FT_Get_Kerning(face, previous, index, FT_KERNING_UNSCALED, &kern);
        sum += kern.x;
      }
      previous = index;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}

void Base_TextExtent1K(benchmark::State& state) { FreeTypeAdvances(state); }

void Ours_Layout1K(benchmark::State& state) {
  CFontScope         fonts;
  const std::string& text   = Paragraph();
  CGxString*         string = nullptr;
  NQuillan::C3Vector pos(0.1f, 0.1f, 0.0f);
  NQuillan::CImVector white(0xFFFFFFFFu);
  GxuFontCreateString(fonts.Font(), text.c_str(), HEIGHT, &pos, 0.3f, 1.0f, 0.0f, &string, GxVJ_Top, GxHJ_Left, 0,
                      &white, 1.0f);
  for (auto _ : state) {
    string->Layout();
    benchmark::DoNotOptimize(string->m_textLines.Count());
  }
  state.counters["lines"] = (double)string->m_textLines.Count();
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}

void Base_Layout1K(benchmark::State& state) { FreeTypeAdvances(state); }

// ---- cold glyphs ---------------------------------------------------------------------------------
void Ours_ColdGlyphs95(benchmark::State& state) {
  CFontScope fonts;
  CGxFont*   font = fonts.Font();
  for (auto _ : state) {
    state.PauseTiming();
    font->ClearGlyphCache();
    state.ResumeTiming();
    for (uint32_t c = 0x20; c < 0x7F; ++c)
      benchmark::DoNotOptimize(font->GetCharDesc(c));
  }
}

void Base_ColdGlyphs95(benchmark::State& state) {
  CFreeTypeScope ft(PIXELS);
  FT_Face        face = ft.Face();
  for (auto _ : state) {
    state.PauseTiming();
    state.ResumeTiming();
    for (uint32_t c = 0x20; c < 0x7F; ++c) {
      FT_Load_Glyph(face, FT_Get_Char_Index(face, c), GXU_GLYPH_LOAD_FLAGS_NOHINT);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
}

}  // namespace

BENCHMARK(Ours_TextExtent1K);
BENCHMARK(Base_TextExtent1K);
BENCHMARK(Ours_Layout1K);
BENCHMARK(Base_Layout1K);
BENCHMARK(Ours_ColdGlyphs95);
BENCHMARK(Base_ColdGlyphs95);
