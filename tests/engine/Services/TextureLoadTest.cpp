// Texture loading: the shared read buffer and its deferred list, decoding .pxp files for the
// device (size clamp, format choice, invalid files), reloading after a device loss, .tga
// textures with their mip files, image-only loads, file names and the idle device textures.
#include "TextureTestSupport.h"

#include "Images/ImageFuncs.h"
#include "Gxu/Gxu.h"
#include "Images/blit/Blit.h"
#include "Images/Tga.h"
#include "YLog.h"

#include <vector>

using namespace texture_test;
using tex_test::Bytes;

namespace {

// Helpers for tests that watch the shared read buffer: small images in files of a chosen length,
// and texture creation with a default filter.
class TextureLoad : public TextureFixture {
protected:
  // A valid 8 x 8 .pxp file padded to `bytes`.
  void PutSized(const std::string& name, size_t bytes) {
    // The zeros behind the image do not change what is decoded. They only make the read take more
    // of the shared buffer, so buffer limits can be tested with 8 by 8 textures.
    Bytes file = SolidPxp(8, 8, false);
    file.resize(bytes, 0);
    Put(name, file);
  }
  HTEXTURE Create(const char* name, CStatus* status, CGxTexFlags flags = Filter(GxTex_Linear)) {
    return TextureCreate(name, status, flags, 0);
  }
};

// Every pixel gets the same 32-bit colour, so a check on one texel shows which file or level it
// came from.
tex_test::TgaLayout SolidTga(uint16_t w, uint16_t h, uint32_t colour) {
  return tex_test::TgaTrueColor(w, h, 32, [colour](uint32_t) { return colour; });
}

}  // namespace

// Two 400 KB reads fill the buffer; the third waits until both completions have run and then
// starts at the buffer's start.
TEST_F(TextureLoad, ThreeReadsInOneFrame) {
  for (const char* name : {"a.pxp", "b.pxp", "c.pxp"})
    PutSized(name, 400 * 1024);
  s_readsAllowed = 2;   // c's read, once started, waits for the checks below
  CStatus  status;
  HTEXTURE a = Create("a", &status), b = Create("b", &status), c = Create("c", &status);
  void*    start = a->asyncObject->buffer;
  // Reads are placed back to back: the second begins right where the 400 KB of the first end.
  EXPECT_EQ(b->asyncObject->buffer, static_cast<uint8_t*>(start) + 400 * 1024);
  TEXTUREASYNCSTATE state = TextureAsyncState();
  // A deferred read counts neither as pending nor as used space; the third file shows up in the
  // deferred count alone.
  EXPECT_EQ(state.pending, 2);
  EXPECT_EQ(state.used, 800u * 1024);
  EXPECT_EQ(state.deferred, 1u);
  // The reads being finished is not enough: pending falls when Poll runs the completions. The
  // third read must stay deferred even after the Poll that brings pending to zero.
  WaitForReads(2);
  while (TextureAsyncState().pending) {
    Poll();
    ASSERT_EQ(TextureAsyncState().deferred, 1u);
  }
  EXPECT_NE(a->gxTex, nullptr);
  EXPECT_NE(b->gxTex, nullptr);
  // With nothing pending the buffer is free from its start again, and this further Poll starts the
  // deferred read there. Used space is therefore 400 KB and not 1200.
  Poll();
  state = TextureAsyncState();
  EXPECT_EQ(state.deferred, 0u);
  EXPECT_EQ(state.pending, 1);
  EXPECT_EQ(state.used, 400u * 1024);
  ASSERT_NE(c->asyncObject, nullptr);
  EXPECT_EQ(c->asyncObject->buffer, start);
  // Reads are let through before the texture is requested with 1, because that request needs the
  // held read to complete.
  s_readsAllowed = 1 << 30;
  CGxTex* gxTex = TextureGetGxTex(c, 1, &status);
  ASSERT_NE(gxTex, nullptr);
  EXPECT_EQ(gxTex->m_width, 8u);
  EXPECT_TRUE(status.IsEmpty()) << StatusText(status);
  for (HTEXTURE t : {a, b, c})
    HandleClose(t);
}

TEST_F(TextureLoad, TooLargeADeferredReadIsSkippedForSmallerOnes) {
  // Sizes for one full buffer and three waiting files: once the first is done, 600 KB fits, adding
  // 700 would make 1300 KB, and adding 100 makes the 700 KB checked below.
  PutSized("full.pxp", 1000000);
  PutSized("d.pxp", 600 * 1024);
  PutSized("big.pxp", 700 * 1024);
  PutSized("small.pxp", 100 * 1024);
  s_readsAllowed = 1;   // only full's read completes before the checks
  CStatus  status;
  HTEXTURE full = Create("full", &status);
  HTEXTURE d = Create("d", &status), big = Create("big", &status), small = Create("small", &status);
  EXPECT_EQ(TextureAsyncState().deferred, 3u);
  while (TextureAsyncState().pending)
    Poll();
  Poll();   // d fits, big does not, small still does
  TEXTUREASYNCSTATE state = TextureAsyncState();
  EXPECT_EQ(state.pending, 2);
  EXPECT_EQ(state.deferred, 1u);
  EXPECT_EQ(state.used, 700u * 1024);
  // The request passed over still has priority 0, while the one that was started has 1.
  EXPECT_EQ(big->asyncObject->priority, 0);
  EXPECT_EQ(small->asyncObject->priority, 1);
  s_readsAllowed = 1 << 30;
  // Draining also gets the skipped file read, so the device textures below are there without
  // waiting, for which 0 is passed.
  Drain();
  for (HTEXTURE t : {full, d, big, small}) {
    EXPECT_NE(TextureGetGxTex(t, 0, nullptr), nullptr);
    HandleClose(t);
  }
  EXPECT_TRUE(status.IsEmpty()) << StatusText(status);
}

// More than the shared buffer holds: a buffer of its own; the device takes the second level.
TEST_F(TextureLoad, LargeFileOnASmallDevice) {
  // The solid file's colour goes up by one with each level: level 0 is 0xFF000010 and level 1 is
  // 0xFF000011. The uploaded texel thus tells which file level was used.
  Put("huge.pxp", SolidPxp(1024, 1024, true, 0xFF000010));
  CStatus  status;
  HTEXTURE t = Create("huge", &status);
  // The read is under way but takes nothing from the shared buffer.
  EXPECT_EQ(TextureAsyncState().used, 0u);
  CGxTex* gxTex = TextureGetGxTex(t, 1, &status);
  ASSERT_NE(gxTex, nullptr);
  EXPECT_EQ(gxTex->m_width, 512u);
  EXPECT_EQ(gxTex->m_height, 512u);
  uint32_t w = 0, h = 0;
  // The reported size is that of the device texture, 512, and not the 1024 stored in the file.
  TextureGetSize(t, &w, &h);
  EXPECT_EQ(w, 512u);
  const CGxDeviceTest::TexelUpload* up = Dev().LastTexelUpload(gxTex);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(Pixel32(up->levels[0].bytes, 0), 0xFF000011u);   // file level 1
  EXPECT_EQ(up->levels[0].stride, 512u * 4);
  HandleClose(t);
}

TEST_F(TextureLoad, FormatChoice) {
  // Both end colours of the block are pure red in 5-6-5 form, 0xF800. Uploaded as it is, the block
  // starts with that value; converted to 1555, red is 0x7C00 and the alpha bit adds 0x8000, giving
  // 0xFC00.
  Bytes block = tex_test::Dxt1Block(0xF800, 0xF800, 0);
  Put("dxt.pxp", tex_test::Pxp(tex_test::PxpDxt1(64, 64, false, 1, block)));
  // The palette image stores alpha in 4 bits. The value 8 widens to 0x88 in the 32-bit data,
  // although the device texture itself is 4444.
  Put("pal.pxp", tex_test::Pxp(tex_test::PxpPalette(16, 16, false, 4, [](uint32_t, uint32_t) { return uint8_t(0); },
                                                    [](uint32_t, uint32_t) { return uint8_t(8); })));
  const struct {
    const char*  name;
    uint32_t     dxt;
    EGxTexFormat device, data;
    uint32_t     bits;
    uint32_t     firstTexel;   // 16 or 32 bits
  } cases[] = {
      {"dxt", 0, GxTex_Argb1555, GxTex_Argb1555, 16, 0xFC00},
      {"dxt", 1, GxTex_Dxt1, GxTex_Dxt1, 4, 0xF800},
      {"pal", 0, GxTex_Argb4444, GxTex_Argb8888, 32, 0x88000000},
  };
  for (const auto& c : cases) {
    // The capability is set before the texture is created, since the same file must give a
    // different format with and without DXT support.
    Dev().m_caps.m_texFmtDxt = c.dxt;
    CStatus  status;
    HTEXTURE t     = TextureCreate(c.name, &status, Filter(GxTex_Linear), 1);
    CGxTex*  gxTex = TextureGetGxTex(t, 1, &status);
    ASSERT_NE(gxTex, nullptr) << c.name;
    EXPECT_EQ(gxTex->m_format, c.device) << c.name;
    EXPECT_EQ(gxTex->m_dataFormat, c.data) << c.name;
    EXPECT_EQ(t->bitsPerPixel, c.bits) << c.name;
    const CGxDeviceTest::TexelUpload* up = Dev().LastTexelUpload(gxTex);
    ASSERT_NE(up, nullptr);
    // The DXT1 row has 4 bits per pixel but is read as a 16-bit value too, because a block begins
    // with a 16-bit colour.
    uint32_t first = c.bits == 32 ? Pixel32(up->levels[0].bytes, 0) : Pixel16(up->levels[0].bytes, 0);
    EXPECT_EQ(first, c.firstTexel) << c.name;
    EXPECT_EQ(TextureIsOpaque(t), 0);
    HandleClose(t);
  }
}

// A file that opens but does not decode gives the default colour and a message in the texture.
TEST_F(TextureLoad, InvalidFilesTurnGreen) {
  Bytes good = SolidPxp(8, 8, false);
  Bytes magic = good;
  magic[0] = 'Q';
  Bytes outside = good;
  uint32_t far = 0x7FFFFFFF;
  // The four bytes at offset 20 now hold a value far larger than the whole file, and decoding has
  // to fail on it instead of reading out there.
  memcpy(outside.data() + 20, &far, 4);
  Bytes format6 = good;
  format6[10] = 6;
  tex_test::PxpLayout dxt5 = tex_test::PxpDxt1(8, 8, false, 8, Bytes(16, 0));
  dxt5.pixelFormat = 7;
  const struct {
    const char* name;
    Bytes       file;
    const char* message;
  } cases[] = {
      {"magic", magic, "invalid file version\n"},
      {"empty", Bytes(), "invalid file version\n"},
      {"outside", outside, "decompression failed.\n"},
      {"format6", format6, "decompression failed.\n"},
      {"dxt5", tex_test::Pxp(dxt5), "decompression failed.\n"},      // no converter without DXT support
      {"tiny", SolidPxp(4, 4, false), "decompression failed.\n"},   // no device texture that small
  };
  for (const auto& c : cases) {
    Put(std::string(c.name) + ".pxp", c.file);
    CStatus  status;
    HTEXTURE t     = Create(c.name, &status);
    EXPECT_TRUE(status.IsEmpty()) << c.name;   // the texture is handed out at once
    CGxTex*  gxTex = TextureGetGxTex(t, 1, &status);
    ASSERT_NE(gxTex, nullptr) << c.name;
    // The device texture still exists but now draws from the solid colour callback. Its user
    // argument is the colour value itself stored in the pointer, hence the cast.
    EXPECT_EQ(gxTex->m_userFunc, GxuSolidColorTextureCallback) << c.name;
    EXPECT_EQ((uintptr_t)gxTex->m_userArg, TEXTURE_DEFAULT_COLOR);
    EXPECT_TRUE(TextureIsOpaque(t));
    // The message names the file with its extension, although the texture was requested without
    // one.
    EXPECT_EQ(StatusText(status, 3), "Texture failure: \"" + std::string(c.name) + ".pxp\" " + c.message);
    HandleClose(t);
  }
}

// After a device loss the device asks again: the file is read again, or a vanished one is white.
TEST_F(TextureLoad, DeviceLossReadsTheFileAgain) {
  Put("lost.pxp", SolidPxp(16, 16, true, 0xFF203040));
  Dev().m_caps.m_texFmtDxt = 1;
  Put("lostdxt.pxp", tex_test::Pxp(tex_test::PxpDxt1(16, 16, false, 0, tex_test::Dxt1Block(0x001F, 0x0000, 0))));
  CStatus  status;
  HTEXTURE t = Create("lost", &status, Filter(GxTex_LinearMipLinear));
  HTEXTURE d = Create("lostdxt", &status);
  CGxTex*  gxTex = TextureGetGxTex(t, 1, &status);
  CGxTex*  dxTex = TextureGetGxTex(d, 1, &status);
  ASSERT_NE(gxTex, nullptr);
  ASSERT_NE(dxTex, nullptr);
  // The bytes are copied because the next upload may replace the record they come from.
  std::vector<uint8_t> first = Dev().LastTexelUpload(gxTex)->levels[2].bytes;

  // Stands for the device asking for its texels again. A 16 by 16 texture has the five levels 16,
  // 8, 4, 2 and 1, and level 2 holds the base colour plus 2.
  const CGxDeviceTest::TexelUpload* again = Upload(gxTex);
  ASSERT_EQ(again->levels.size(), 5u);
  EXPECT_EQ(again->levels[2].bytes, first);
  EXPECT_EQ(Pixel32(again->levels[2].bytes, 0), 0xFF203042u);
  // A reload started by the device has no caller's status to write to, so its messages go to the
  // global one, which stays empty on success.
  EXPECT_TRUE(StatusGetGlobal()->IsEmpty());

  Remove("lost.pxp");
  Remove("lostdxt.pxp");
  const CGxDeviceTest::TexelUpload* white = Upload(gxTex);
  // White must fill each level, not just the first, or old texels would show through at a
  // distance.
  for (const auto& level : white->levels)
    for (size_t i = 0; i < level.bytes.size() / 4; ++i)
      ASSERT_EQ(Pixel32(level.bytes, i), 0xFFFFFFFFu);
  EXPECT_EQ(StatusText(*StatusGetGlobal(), 2), "Texture lost.pxp not loaded -- replaced with default.\n");
  // DXT texels that decode to opaque white, in the texture's own format.
  const CGxDeviceTest::TexelUpload* blocks = Upload(dxTex);
  // DXT1 packs 4 by 4 texels into 8 bytes, so 16 by 16 texels are 16 blocks.
  ASSERT_EQ(blocks->levels[0].bytes.size(), 16u * 8);
  std::vector<uint8_t> decoded(16 * 16 * 4);
  // The source stride is one row of blocks, 4 * 8 = 32 bytes; the target stride is one row of
  // pixels, 16 * 4 = 64.
  Blit({16, 16}, BlitAlpha_Opaque, blocks->levels[0].bytes.data(), 32, BlitFormat_Dxt1, decoded.data(), 64,
       BlitFormat_Argb8888);
  // White in 5-6-5 form widens by shifting alone: 31 becomes 0xF8 and 63 becomes 0xFC, so the
  // result is just below full white.
  EXPECT_EQ(Pixel32(decoded, 0), 0xFFF8FCF8u);
  EXPECT_EQ(Pixel32(decoded, 255), 0xFFF8FCF8u);
  HandleClose(t);
  HandleClose(d);
}

TEST_F(TextureLoad, TgaTexturesReadTheirPixelsAtUpload) {
  Put("t.tga", tex_test::Tga(SolidTga(16, 16, 0xFF112233)));
  Put("t_mip1.tga", tex_test::Tga(tex_test::TgaTrueColor(8, 8, 24, [](uint32_t) { return 0x445566u; })));
  // Level 2 of a 16 by 16 texture must be 4 by 4. This file is 8 by 8, so its black never appears,
  // and the remaining levels are filtered from level 1.
  Put("t_mip2.tga", tex_test::Tga(SolidTga(8, 8, 0xFF000000)));   // the wrong size ends the files
  CStatus  status;
  HTEXTURE t = Create("t.tga", &status, Filter(GxTex_LinearMipNearest));
  CGxTex*  gxTex = TextureGetGxTex(t, 0, nullptr);
  ASSERT_NE(gxTex, nullptr);
  // The texture's source is the .tga reader itself, so each upload goes back to the files; that is
  // why removing one below shows at the next upload.
  EXPECT_EQ(gxTex->m_userFunc, UpdateTgaTexture);
  EXPECT_TRUE(TextureIsOpaque(t) == 0);   // the file has 8 alpha bits
  const CGxDeviceTest::TexelUpload* up = Upload(gxTex);
  ASSERT_EQ(up->levels.size(), 5u);
  EXPECT_EQ(Pixel32(up->levels[0].bytes, 0), 0xFF112233u);
  EXPECT_EQ(Pixel32(up->levels[1].bytes, 63), 0xFF445566u);   // from the mip file, alpha added
  EXPECT_EQ(Pixel32(up->levels[2].bytes, 0), 0xFF445566u);    // filtered from level 1
  EXPECT_EQ(Pixel32(up->levels[4].bytes, 0), 0xFF445566u);
  EXPECT_EQ(up->levels[4].stride, 4u);

  Remove("t.tga");
  up = Upload(gxTex);
  EXPECT_EQ(Pixel32(up->levels[0].bytes, 0), 0xFFFFFFFFu);
  EXPECT_EQ(StatusText(*StatusGetGlobal()), "Texture t.tga not loaded -- replaced with default.\n");
  HandleClose(t);

  // Sizes no device texture takes fall back to the default (the message gives the reason of the
  // last file tried, here the missing .pxp).
  Put("odd.tga", tex_test::Tga(SolidTga(12, 16, 0xFF000000)));
  // 12 by 16 has a side that is no power of two, and 512 by 32 has sides in the ratio 16 to 1.
  Put("wide.tga", tex_test::Tga(SolidTga(512, 32, 0xFF000000)));
  for (const char* name : {"odd.tga", "wide.tga"}) {
    // Messages add up in a status, so it is emptied before each file to let the exact text be
    // compared.
    status.Clear();
    HTEXTURE bad = Create(name, &status);
    EXPECT_EQ((uintptr_t)TextureGetGxTex(bad, 0, nullptr)->m_userArg, TEXTURE_DEFAULT_COLOR) << name;
    EXPECT_EQ(StatusText(status, 3), "Error loading texture file \"" + std::string(name) +
                                         "\": No such file or directory\n");
    HandleClose(bad);
  }
}

TEST_F(TextureLoad, ImageOnlyLoads) {
  // Each pixel's colour is its index in the file, which makes the row order visible in the result.
  Put("pic.tga", tex_test::Tga(tex_test::TgaTrueColor(6, 3, 24, [](uint32_t i) { return 0x010101u * i; })));
  Put("pal.pxp", tex_test::Pxp(tex_test::PxpPalette(8, 8, true, 8, [](uint32_t l, uint32_t) { return uint8_t(l); },
                                                    [](uint32_t, uint32_t) { return uint8_t(0x40); })));
  uint32_t     w = 0, h = 0, alpha = 0;
  EGxTexFormat format = GxTex_Unknown;
  // Starts at -1, so a call that left it unset could not pass for either answer, 0 or 1.
  int          opaque = -1;
  CStatus      status;
  // Any size: the missing levels are made without exact factors too.
  void* pic = TextureLoadImage("pic.tga", &w, &h, &format, &opaque, &status, &alpha);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(w, 6u);
  EXPECT_EQ(h, 3u);
  EXPECT_EQ(format, GxTex_Argb8888);
  EXPECT_EQ(opaque, 1);
  uint32_t p;
  memcpy(&p, MipLevelPtr(pic, 0), 4);
  EXPECT_EQ(p, 0xFF0C0C0Cu);   // top-down: the file's last row (pixel 12) first
  // The image belongs to the caller, who gives it back with TextureFreeImage.
  TextureFreeImage(pic);
  void* pal = TextureLoadImage("pal", &w, &h, &format, &opaque, &status, &alpha);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(alpha, 8u);
  EXPECT_EQ(opaque, 0);
  // Level 3 of an 8 by 8 image is its single last texel, so this also shows that the whole chain
  // was loaded.
  memcpy(&p, MipLevelPtr(pal, 3), 4);
  EXPECT_EQ(p >> 24, 0x40u);
  TextureFreeImage(pal);
  // With no matching file the result is null, and the message quotes the name as it was passed,
  // without an extension.
  EXPECT_EQ(TextureLoadImage("nothing", &w, &h, &format, &opaque, &status, &alpha), nullptr);
  EXPECT_EQ(StatusText(status), "Error loading texure file \"nothing\": unsupported image format\n");
}

TEST_F(TextureLoad, FileNames) {
  const struct {
    const char* name;
    uint32_t    type;
    const char* path;
    uint32_t    result;
  } swaps[] = {
      {"a\\b.TGA", 1, "a\\b.PXP", 2}, {"a\\b.TGA", 2, "a\\b.TGA", 1}, {"a.b\\c.pxp", 2, "a.b\\c.TGA", 1},
      {"x.tga", 0, "x.tga", 0},       {"noext", 1, "noext.PXP", 2},   {"x.tga", 7, "x", 7},
  };
  for (const auto& s : swaps) {
    char path[64];
    EXPECT_EQ(TextureSwapFileExt(s.name, s.type, path, sizeof path), s.result) << s.name << " " << s.type;
    EXPECT_STREQ(path, s.path) << s.name << " " << s.type;
  }
  char same[16] = "c.TGA";
  // Source and target may be the same buffer.
  EXPECT_EQ(TextureSwapFileExt(same, 1, same, sizeof same), 2u);
  EXPECT_STREQ(same, "c.PXP");

  const struct {
    const char* name;
    // Letter case does not matter, but the whole extension must match, so tgaa counts as unknown.
    uint32_t    ext;
  } types[] = {{"a.TGA", 1}, {"a.tga", 1}, {"b.Pxp", 2}, {"c.blp", 0}, {"d.tgaa", 0}, {"e", 0}, {"x.y\\z", 0}};
  for (const auto& t : types)
    EXPECT_EQ(TextureFileExtType(t.name), t.ext) << t.name;

  const struct {
    const char* name;
    uint32_t    first;
    const char* cut;
  } splits[] = {{"a.TGA", 0, "a"}, {"a.pxp", 1, "a"}, {"a.blp", 1, "a"}, {"ab", 1, "ab"}, {".tga", 0, ""},
                {"x\\y.tga", 0, "x\\y"}};
  for (const auto& s : splits) {
    char  buffer[TEXTURE_NAME_CHARS];
    char* cursor = nullptr;
    EXPECT_EQ(TextureSplitFileName(s.name, buffer, &cursor), s.first) << s.name;
    EXPECT_STREQ(buffer, s.cut) << s.name;
    // The cursor is left on the terminating zero, the place where an extension can be written.
    EXPECT_EQ(cursor, buffer + strlen(s.cut));
  }
}

// Released device textures of 32 to 512 texels are kept and handed to the next texture of the
// same size, format and filter.
TEST_F(TextureLoad, IdleDeviceTexturesAreReused) {
  Dev().m_caps.m_texFmtDxt = 1;
  HTEXTURE first = TextureCreateNamed("a", 256, 128, GxTex_Dxt1, Filter(GxTex_Linear));
  CGxTex*  kept  = TextureGetGxTex(first, 0, nullptr);
  // Counted while the texture is alive; the same count after the close means the device texture
  // was kept and not destroyed.
  uint32_t count = Dev().m_textures.Count();
  HandleClose(first);
  EXPECT_EQ(Dev().m_textures.Count(), count);
  // An idle device texture must not point at the texture that was closed, so its source is swapped
  // for the empty one and its argument cleared.
  EXPECT_EQ(kept->m_userFunc, TextureEmptyTexelSource);
  EXPECT_EQ(kept->m_userArg, nullptr);

  HTEXTURE other = TextureCreateNamed("b", 256, 128, GxTex_Dxt1, Filter(GxTex_Nearest));
  EXPECT_NE(TextureGetGxTex(other, 0, nullptr), kept);
  HTEXTURE same = TextureCreateNamedEx("c", 256, 128, GxTex_Dxt1, GxTex_Dxt1, Filter(GxTex_Linear));
  EXPECT_EQ(TextureGetGxTex(same, 0, nullptr), kept);
  // On reuse the argument is set to the new owner, so later uploads ask the right texture.
  EXPECT_EQ(kept->m_userArg, same);
  HandleClose(other);
  HandleClose(same);

  YLogSetDirectory(m_dir.Path().c_str());
  HYLOG log = 0;
  ASSERT_TRUE(YLogCreate("gxcache.log", 0, &log));
  // Time stamps would change with each run and spoil the exact comparison of the log.
  YLogSetTimeStamps(log, 0);
  TextureEnumGxCache(log);
  YLogClose(log);
  YLogSetDirectory("");
  EXPECT_EQ(ReadFile(m_dir.File("gxcache.log")),
            "Format: GxTex_Dxt1 Size: 256x128 Filter: GxTex_Linear\r\n"
            "Format: GxTex_Dxt1 Size: 256x128 Filter: GxTex_Nearest\r\n");

  count = Dev().m_textures.Count();
  // 16 texels is under the lower limit of 32, so closing this one destroys its device texture at
  // once.
  HTEXTURE small = TextureCreateNamed("s", 16, 16, GxTex_Argb8888, Filter(GxTex_Linear));
  EXPECT_EQ(Dev().m_textures.Count(), count + 1);
  HandleClose(small);
  EXPECT_EQ(Dev().m_textures.Count(), count);
  TextureGxCacheFlush();
  // The two idle textures, one per filter, are what the flush removes.
  EXPECT_EQ(Dev().m_textures.Count(), count - 2);
}

// A texture dropped while its read is pending or deferred gives its share of the buffer back.
TEST_F(TextureLoad, DestroyedBeforeItsReadCompletes) {
  PutSized("p.pxp", 600 * 1024);
  PutSized("q.pxp", 600 * 1024);
  // No read may finish, which keeps the first texture pending. Two files of 600 KB do not fit
  // together, so the second is deferred.
  s_readsAllowed = 0;
  CStatus  status;
  HTEXTURE p = TextureCreate("p", &status, Filter(GxTex_Linear), 1);
  HTEXTURE q = TextureCreate("q", &status, Filter(GxTex_Linear), 1);
  EXPECT_EQ(TextureAsyncState().deferred, 1u);
  // Closing takes the texture off the deferred list at once; an entry left there would later start
  // a read for a texture that is gone.
  HandleClose(q);
  EXPECT_EQ(TextureAsyncState().deferred, 0u);
  // Reads are allowed again before the close, so that a close which waits for its read can return.
  // Pending is checked with no Poll in between, so closing has to settle the read itself.
  s_readsAllowed = 1 << 30;
  HandleClose(p);
  EXPECT_EQ(TextureAsyncState().pending, 0);
}
