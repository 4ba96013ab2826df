// The texture manager: sharing by name and flags, the ageing of both tables, the default
// texture for missing files, solid textures, the queries and the memory report.
#include "TextureTestSupport.h"

#include "Images/ImageFuncs.h"
#include "YLog.h"

#include <vector>

using namespace texture_test;
using NQuillan::CImVector;

namespace {

// Exercises the texture manager against the test device: cases write small .pxp files or ask for
// solid colours, take handles, and look at names, reference counts, the device's texture count and
// status text. Handles are counted references, and a cached texture has one more from the
// manager's table, so closing the last handle leaves it alive until a flush. Ageing needs no
// sleeping, because flushes take their time as an argument. File reads are asynchronous; a case
// that needs the result drains them or uses a call that waits.
class TextureManager : public TextureFixture {};

}  // namespace

// The extension is not part of the key; the flags are.
TEST_F(TextureManager, OneTexturePerNameAndFlags) {
  Put("x.pxp", SolidPxp(8, 8, false));
  CStatus  status;
  // "X.PXP" finds the entry made for "x.tga", so letter case is ignored along with the extension.
  // c differs from a only in its filter, d only in the last argument.
  HTEXTURE a = TextureCreate("x.tga", &status, Filter(GxTex_Linear), 0);
  HTEXTURE b = TextureCreate("X.PXP", &status, Filter(GxTex_Linear), 0);
  HTEXTURE c = TextureCreate("x", &status, Filter(GxTex_Nearest), 0);
  HTEXTURE d = TextureCreate("x.pxp", &status, Filter(GxTex_Linear), 1);   // noCache: a texture of its own
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, d);
  EXPECT_STREQ(TextureGetName(a), "x.pxp");
  EXPECT_EQ(a->m_refcount, 3);   // two callers and the table
  EXPECT_EQ(d->m_refcount, 1);
  EXPECT_TRUE(status.IsEmpty()) << StatusText(status);
  for (HTEXTURE t : {a, b, c, d})
    HandleClose(t);
}

TEST_F(TextureManager, FlushReleasesAtMostFourOldUnheldEntries) {
  std::vector<HTEXTURE> textures;
  for (uint32_t i = 0; i < 6; ++i)
    textures.push_back(TextureCreateSolid(CImVector(0xFF000000u | i), nullptr));
  HTEXTURE held = TextureCreateSolid(CImVector(0xFF0000FFu), nullptr);   // inserted last
  for (HTEXTURE t : textures)
    HandleClose(t);
  // Counted after the handles are closed. The final count of before - 7 shows that closing
  // destroyed none of them; the table's references kept them alive.
  uint32_t before = Dev().m_textures.Count();

  CStatus status;
  // One millisecond short of the age nothing goes, and at exactly the age entries do, so the limit
  // is inclusive.
  TextureFlushCache(s_now + TEXTURE_CACHE_AGE_MS - 1, &status);
  EXPECT_TRUE(status.IsEmpty());
  TextureFlushCache(s_now + TEXTURE_CACHE_AGE_MS, &status);
  EXPECT_EQ(StatusText(status), "4 texture(s) flushed from texture cache\n");
  EXPECT_EQ(Dev().m_textures.Count(), before - 4);
  status.Clear();
  TextureFlushCache(s_now + TEXTURE_CACHE_AGE_MS, &status);
  EXPECT_EQ(StatusText(status, 0), "2 texture(s) flushed from texture cache\n");
  EXPECT_EQ(Dev().m_textures.Count(), before - 6);

  // The held entry was moved to the tail with the flush's time, uncounted; it goes 30 s after
  // its last holder lets go.
  EXPECT_EQ(held->m_refcount, 2);
  status.Clear();
  // The flush above restamped the held entry with s_now + TEXTURE_CACHE_AGE_MS, so here its age is
  // again one millisecond short.
  TextureFlushCache(s_now + 2 * TEXTURE_CACHE_AGE_MS - 1, &status);
  EXPECT_TRUE(status.IsEmpty());
  HandleClose(held);
  TextureFlushCache(s_now + 2 * TEXTURE_CACHE_AGE_MS, &status);
  EXPECT_EQ(StatusText(status), "1 texture(s) flushed from texture cache\n");
  EXPECT_EQ(Dev().m_textures.Count(), before - 7);
}

// Each request for a missing file tries both files again and reports once.
TEST_F(TextureManager, MissingFilesGetTheSharedGreenTexture) {
  CStatus  status;
  HTEXTURE a = TextureCreate("nothere.tga", &status, Filter(GxTex_Linear), 0);
  HTEXTURE b = TextureCreate("nothere", &status, Filter(GxTex_Linear), 0);
  // Asking for the default colour as a solid texture gives the very handle that the missing files
  // got, so the default is an ordinary shared entry.
  HTEXTURE green = TextureCreateSolid(CImVector(TEXTURE_DEFAULT_COLOR), nullptr);
  EXPECT_EQ(a, green);
  EXPECT_EQ(b, green);
  EXPECT_TRUE(TextureIsOpaque(a));
  EXPECT_EQ(StatusText(status, 3),
            "Error loading texture file \"nothere.tga\": No such file or directory\n"
            "Error loading texture file \"nothere\": No such file or directory\n");
  EXPECT_EQ(YErrGetLastError(), 0u);
  // A name that does not fit with either extension is refused, not cut.
  std::string longName(257, 'a');
  status.Clear();
  HTEXTURE c = TextureCreate(longName.c_str(), &status, Filter(GxTex_Linear), 0);
  EXPECT_EQ(c, green);
  EXPECT_NE(StatusText(status).find("Error loading texture file \"aaa"), std::string::npos);
  // The four handles are equal, but each is a separate reference and needs its own close.
  for (HTEXTURE t : {a, b, c, green})
    HandleClose(t);
}

TEST_F(TextureManager, SolidTexturesAreSharedByColourAndOpaqueFromAlpha254) {
  const struct {
    uint32_t colour;
    int      opaque;
  } cases[] = {{0xFD102030, 0}, {0xFE102030, 1}, {0xFF102030, 1}, {0x00000000, 0}};
  // 0xFD and 0xFE sit on either side of the limit: alpha 253 is not opaque, 254 is. The texels
  // keep their exact alpha, so 0xFE102030 is uploaded as it is and not raised to 0xFF.
  for (const auto& c : cases) {
    HTEXTURE t = TextureCreateSolid(CImVector(c.colour), nullptr);
    HTEXTURE again = TextureCreateSolid(CImVector(c.colour), nullptr);
    EXPECT_EQ(t, again);
    EXPECT_EQ(TextureIsOpaque(t), c.opaque) << std::hex << c.colour;
    CGxTex* gxTex = TextureGetGxTex(t, 0, nullptr);
    ASSERT_NE(gxTex, nullptr);
    EXPECT_EQ(gxTex->m_width, 8u);
    const CGxDeviceTest::TexelUpload* up = Upload(gxTex);
    ASSERT_NE(up, nullptr);
    ASSERT_EQ(up->levels.size(), 1u);
    for (size_t i = 0; i < 64; ++i)
      ASSERT_EQ(Pixel32(up->levels[0].bytes, i), c.colour);
    HandleClose(t);
    HandleClose(again);
  }
}

TEST_F(TextureManager, ImageInfoWaitsOnlyWhenAsked) {
  // Each texel carries its own x in the low byte, so the fourth texel of the top row is 0x80000003
  // and a wrong offset shows.
  Put("img.pxp", tex_test::Pxp(tex_test::PxpArgb8888(16, 8, true, [](uint32_t, uint32_t x, uint32_t) {
    return 0x80000000u | x;
  })));
  tex_test::Bytes alphaOne = SolidPxp(8, 8, false);
  HTEXTURE t = TextureCreateImageAsync("img.tga");   // always the .pxp
  ASSERT_NE(t, nullptr);
  // The 77s and GxTex_Dxt5 differ from the real answers, which proves that the query without
  // waiting writes to none of these outputs.
  uint32_t     w = 77, h = 77, alpha = 77;
  EGxTexFormat format = GxTex_Dxt5;
  int          opaque = 77;
  EXPECT_EQ(TextureGetImageInfo(t, &w, &h, &format, &opaque, &alpha, 0), 0);
  EXPECT_EQ(w, 77u);
  EXPECT_EQ(h, 77u);
  EXPECT_EQ(format, GxTex_Dxt5);
  EXPECT_EQ(opaque, 77);
  // The last argument 1 makes the call wait for the read itself; no Drain is needed.
  EXPECT_EQ(TextureGetImageInfo(t, &w, &h, &format, &opaque, &alpha, 1), 1);
  EXPECT_EQ(w, 16u);
  EXPECT_EQ(h, 8u);
  EXPECT_EQ(format, GxTex_Argb8888);
  EXPECT_EQ(opaque, 1);   // the file says alpha depth 0
  void* image = TextureGetImage(t, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(MipLevelPtr(image, 0) + 4 * 3), 0x80000003u);
  EXPECT_EQ(TextureGetGxTex(t, 0, nullptr), nullptr);   // image only
  HandleClose(t);
  // Here a missing file gives null, not the green texture that TextureCreate falls back to.
  EXPECT_EQ(TextureCreateImageAsync("absent"), nullptr);
}

TEST_F(TextureManager, OtherCreators) {
  HTEXTURE image = TextureAllocImage(GxTex_Argb4444, 16, 4);
  EXPECT_STREQ(TextureGetName(image), "TextureAllocImage");
  ASSERT_NE(TextureGetImage(image, 0), nullptr);
  EXPECT_EQ(TextureGetGxTex(image, 1, nullptr), nullptr);
  uint32_t w = 0, h = 0;
  TextureGetSize(image, &w, nullptr);
  TextureGetSize(image, nullptr, &h);
  EXPECT_EQ(w, 16u);
  EXPECT_EQ(h, 4u);
  HandleClose(image);

  // A named texture waits for the caller's own texel source.
  HTEXTURE named = TextureCreateNamed("minimap", 64, 64, GxTex_Argb8888, Filter(GxTex_Linear));
  CGxTex*  gxTex = TextureGetGxTex(named, 0, nullptr);
  ASSERT_NE(gxTex, nullptr);
  EXPECT_EQ(gxTex->m_userFunc, TextureEmptyTexelSource);
  // Static for two reasons: the lambda can name it without a capture, which it needs to convert to
  // a plain function pointer, and the pointer it hands out stays valid after it returns.
  static uint32_t s_texels[64 * 64];
  s_texels[0] = 0x12345678;
  GxTexSetUserFunc(gxTex,
                   [](EGxTexCommand cmd, uint32_t width, uint32_t, uint32_t, uint32_t, void*, uint32_t* stride,
                      const void** texels) {
                     if (cmd == GxTex_Latch) {
                       *stride = width * 4;
                       *texels = s_texels;
                     }
                   },
                   nullptr);
  EXPECT_EQ(Pixel32(Upload(gxTex)->levels[0].bytes, 0), 0x12345678u);
  HandleClose(named);

  CGxTex* own = nullptr;
  GxTexCreate(8, 8, GxTex_Rgb565, Filter(GxTex_Nearest), nullptr, TextureEmptyTexelSource, &own);
  HTEXTURE wrapped = TextureCreateFromGxTex(own);
  EXPECT_STREQ(TextureGetName(wrapped), "unique_texture");
  EXPECT_EQ(TextureGetGxTex(wrapped, 0, nullptr), own);
  uint32_t count = Dev().m_textures.Count();
  HandleClose(wrapped);   // 8 x 8: too small to keep, destroyed with the texture
  EXPECT_EQ(Dev().m_textures.Count(), count - 1);
}

TEST_F(TextureManager, MemoryReport) {
  Put("Interface\\a.pxp", SolidPxp(16, 16, false));
  Put("World\\b.pxp", SolidPxp(32, 32, false));
  CStatus  status;
  HTEXTURE a = TextureCreate("Interface\\a", &status, Filter(GxTex_Linear), 0);
  HTEXTURE b = TextureCreate("World\\b", &status, Filter(GxTex_LinearMipLinear), 0);
  Drain();
  YLogSetDirectory(m_dir.Path().c_str());
  HYLOG log = 0;
  ASSERT_TRUE(YLogCreate("textures.log", 0, &log));
  YLogSetTimeStamps(log, 0);
  TextureEnumTextures(log);
  YLogClose(log);
  YLogSetDirectory("");
  std::string text = ReadFile(m_dir.File("textures.log"));
  std::string rule(62, '#');
  EXPECT_NE(text.find("Interface\\a.pxp : 16x16x32bit\r\nWorld\\b.pxp : 32x32x32bit\r\n" + rule), std::string::npos)
      << text;
  EXPECT_NE(text.find("interface Texture in Mbytes:\t\t0.00"), std::string::npos);
  // 16 x 16 x 4 + (32 x 32 x 4) x 1.33 bytes.
  char total[64];
  // 6471 bytes print as 0.01. Without the factor 1.33 the sum would be 5120 bytes, which prints as
  // 0.00, so the text does tell whether mip levels are counted.
  snprintf(total, sizeof total, "Total Texture in Mbytes:\t\t%.2f", (1024 + 5447) / 1048576.0);
  EXPECT_NE(text.find(total), std::string::npos);
  HandleClose(a);
  HandleClose(b);
}

TEST_F(TextureManager, FlushAllKeepsHeldTextures) {
  HTEXTURE held = TextureCreateSolid(CImVector(0xFF010203u), nullptr);
  HTEXTURE gone = TextureCreateSolid(CImVector(0xFF040506u), nullptr);
  HandleClose(gone);
  TextureFlushAll();
  // Down from two references to one: the table let go of the texture, and only the caller keeps
  // it.
  EXPECT_EQ(held->m_refcount, 1);
  HTEXTURE again = TextureCreateSolid(CImVector(0xFF010203u), nullptr);
  EXPECT_NE(again, nullptr);
  HandleClose(again);
  HandleClose(held);
}

// A plain TEST without the fixture: the manager is not initialised here, so the checks have to
// fire before its tables are needed.
TEST(TextureManagerDeathTest, ParameterChecks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CStatus status;
  EXPECT_DEATH(TextureCreate(nullptr, &status, CGxTexFlags(), 0), "fileName");
  // The pattern is a regular expression, hence the escaped brackets; they tell this check from the
  // null one above.
  EXPECT_DEATH(TextureCreate("", &status, CGxTexFlags(), 0), "fileName\\[0\\]");
  EXPECT_DEATH(TextureCreate("a", nullptr, CGxTexFlags(), 0), "status");
  EXPECT_DEATH(TextureGetName(nullptr), "texture");
  EXPECT_DEATH(TextureGetGxTex(nullptr, 0, nullptr), "textureptr");
}
