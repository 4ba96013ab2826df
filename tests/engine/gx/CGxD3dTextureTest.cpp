// Direct3D textures: the format map and its fallback, LOD-shifted mip levels, uploads of the dirty
// rectangle into the locked levels, DXT levels, render targets, and releases.
#include "GxD3dTestSupport.h"

#include "Os/Input.h"
#include "Os/OsGui.h"

#include <cstring>

namespace {

// A texel source of one level image per mip level, each texel its level and position; the calls
// it received are kept.
struct TexelSource {
  uint32_t                           width = 0, height = 0, bytesPerTexel = 4;
  std::vector<std::vector<uint8_t>>  levels;
  std::vector<std::pair<uint32_t, uint32_t>> calls;   // command, level
  // Is added to every byte, so raising it and calling Make again gives an image that differs from
  // the previous one at each position.
  uint32_t                           generation = 0;

  void Make(uint32_t w, uint32_t h, uint32_t bytes) {
    width = w, height = h, bytesPerTexel = bytes;
    levels.clear();
    // Runs until both sides have shifted to zero, with the shorter side held at 1 meanwhile. A 64
    // x 32 image gets 7 levels, the last two being 2 x 1 and 1 x 1.
    for (uint32_t l = 0; (w >> l) || (h >> l); ++l) {
      uint32_t lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
      std::vector<uint8_t> texels((size_t)lw * lh * bytes);
      for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (uint8_t)(i * 7 + l * 31 + generation);
      levels.push_back(texels);
    }
  }
  static void Callback(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t level, void* arg,
                       uint32_t* pitch, const void** texels) {
    // Every command is logged, but a latch alone gets an answer. The pointer it hands out leads
    // into levels and lasts until the next Make, which replaces the images.
    TexelSource* s = static_cast<TexelSource*>(arg);
    s->calls.push_back({(uint32_t)command, level});
    if (command != GxTex_Latch)
      return;
    *pitch  = width * s->bytesPerTexel;
    *texels = s->levels[level].data();
    (void)height;
  }
};

// The bytes of one level of a Direct3D texture.
std::vector<uint8_t> LevelBytes(IDirect3DTexture9* tex, uint32_t level, uint32_t bytes) {
  D3DSURFACE_DESC desc;
  tex->GetLevelDesc(level, &desc);
  D3DLOCKED_RECT locked;
  // Tests that count locks do so before calling this, because its own lock is journalled as well.
  EXPECT_EQ(tex->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<uint8_t> out;
  // Copies row by row, since the locked pitch may be larger than a row of texels. The result is
  // tightly packed and can be compared directly with a source level. It assumes rows of single
  // texels, so the DXT test locks its level itself.
  for (uint32_t y = 0; y < desc.Height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + (size_t)y * locked.Pitch;
    out.insert(out.end(), row, row + (size_t)desc.Width * bytes);
  }
  tex->UnlockRect(level);
  return out;
}

class GxD3dTextureTest : public GxD3dTest {
protected:
  void SetUp() override {
    GxD3dTest::SetUp();
    ASSERT_NE(Create(GxD3dWindowed()), nullptr);
  }
  // Makes the engine's texture object only. The Direct3D texture comes later, from ITexUpload or
  // the first synced use, so a test can still clear the journal in between and see its creation.
  CGxTex* Texture(uint32_t w, uint32_t h, EGxTexFormat format, CGxTexFlags flags, TexelSource* source) {
    CGxTex* tex = nullptr;
    EXPECT_TRUE(GxTexCreate(w, h, format, flags, source, source ? TexelSource::Callback : nullptr, &tex));
    return tex;
  }
  std::vector<D3d9Record> Creates() { return Calls(D3d9Call_CreateTexture); }
};

TEST_F(GxD3dTextureTest, AFailedFormatFallsBackForThisAndLaterTextures) {
  // A failure count of 1 refuses one attempt and then lets the format through. The second texture
  // would thus succeed as A8R8G8B8; that it does not even try shows that the fallback is
  // remembered.
  D3d9GetScript().textureFailures[D3DFMT_A8R8G8B8] = 1;
  TexelSource source;
  source.Make(16, 16, 4);
  CGxTex* first  = Texture(16, 16, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), &source);
  CGxTex* second = Texture(16, 16, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), &source);
  Journal().Clear();
  for (CGxTex* tex : {first, second}) {
    g_theGxDevicePtr->ITexUpload(tex);
    ASSERT_NE(tex->m_apiSpecificData, nullptr);
    EXPECT_EQ(tex->m_format, GxTex_Argb4444);
    D3d9ObjectInfo info;
    ASSERT_TRUE(D3d9GetObjectInfo(tex->m_apiSpecificData, &info));
    EXPECT_EQ(info.format, D3DFMT_A4R4G4B4);
  }
  std::vector<D3d9Record> creates = Creates();
  ASSERT_EQ(creates.size(), 3u) << "the first texture tries twice, the second once";
  EXPECT_EQ(creates[0].value, (uint32_t)D3DFMT_A8R8G8B8);
  EXPECT_EQ(creates[2].value, (uint32_t)D3DFMT_A4R4G4B4);
  // The remembered fallback sits in the format map, which now leads from Argb8888 to Argb4444.
  EXPECT_EQ(CGxDeviceD3d::ITexFormatMap(GxTex_Argb8888), (uint32_t)GxTex_Argb4444);
  GxTexDestroy(first);
  GxTexDestroy(second);
}

TEST_F(GxD3dTextureTest, ASecondFailureLeavesTheTextureUndrawable) {
  // -1 keeps failing until the script is cleared, so both the wanted format and its fallback are
  // refused.
  D3d9GetScript().textureFailures[D3DFMT_A8R8G8B8] = -1;
  D3d9GetScript().textureFailures[D3DFMT_A4R4G4B4] = -1;
  TexelSource source;
  source.Make(8, 8, 4);
  CGxTex* tex = Texture(8, 8, GxTex_Argb8888, CGxTexFlags(GxTex_Nearest, 0, 0, 0, 0, 0, 0), &source);
  GxRsSet(GxRs_Texture0, tex);
  g_theGxDevicePtr->IRsSync(0);
  EXPECT_EQ(tex->m_apiSpecificData, nullptr);
  EXPECT_EQ(State().textures[0], nullptr);
  EXPECT_TRUE(LogHas("Gx: (ERROR): Texture creation failure.\n"));
  EXPECT_EQ(tex->m_needsUpdate, 1) << "tried again at the next use";
  // The same texture object recovers once creation works again; nothing but another upload is
  // needed.
  D3d9GetScript().textureFailures.clear();
  g_theGxDevicePtr->ITexUpload(tex);
  ASSERT_NE(tex->m_apiSpecificData, nullptr);
  EXPECT_EQ(LevelBytes(static_cast<IDirect3DTexture9*>(tex->m_apiSpecificData), 0, 2).size(), 8u * 8 * 2);
  GxRsSet(GxRs_Texture0, (void*)nullptr);
  GxTexDestroy(tex);
}

TEST_F(GxD3dTextureTest, LodShiftDropsTheLargestLevels) {
  // A shift of 2 divides each side by 4: the 256 x 256 source becomes a 64 x 64 texture, which has
  // 7 levels down to 1 x 1. Device level n is read from source level n + 2, so the last one, 6,
  // comes from level 8.
  GxDevSetTexLodShift(2);
  TexelSource source;
  source.Make(256, 256, 4);
  CGxTex* tex = Texture(256, 256, GxTex_Argb8888, CGxTexFlags(GxTex_LinearMipLinear, 1, 1, 0, 0, 0, 0), &source);
  Journal().Clear();
  g_theGxDevicePtr->ITexUpload(tex);
  std::vector<D3d9Record> creates = Creates();
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].a, 64u);
  EXPECT_EQ(creates[0].b, 64u);
  IDirect3DTexture9* d3dTex = static_cast<IDirect3DTexture9*>(tex->m_apiSpecificData);
  ASSERT_EQ(d3dTex->GetLevelCount(), 7u);
  ASSERT_GE(source.calls.size(), 3u);
  EXPECT_EQ(source.calls[0], std::make_pair((uint32_t)GxTex_Lock, 0u));
  EXPECT_EQ(source.calls[1], std::make_pair((uint32_t)GxTex_Latch, 2u)) << "level 0 comes from level 2";
  EXPECT_EQ(source.calls.back(), std::make_pair((uint32_t)GxTex_Unlock, 0u));
  // One lock, seven latches and one unlock: the two dropped levels are never asked for.
  EXPECT_EQ(source.calls.size(), 2u + 7u);
  EXPECT_EQ(LevelBytes(d3dTex, 0, 4), source.levels[2]);
  EXPECT_EQ(LevelBytes(d3dTex, 6, 4), source.levels[8]);
  EXPECT_EQ(tex->m_needsCreation, 0);
  GxTexDestroy(tex);
}

TEST_F(GxD3dTextureTest, ADirtyRectangleLandsAtItsBytes) {
  TexelSource source;
  source.Make(64, 32, 4);
  CGxTex* tex = Texture(64, 32, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), &source);
  g_theGxDevicePtr->ITexUpload(tex);
  IDirect3DTexture9* d3dTex = static_cast<IDirect3DTexture9*>(tex->m_apiSpecificData);
  ASSERT_EQ(LevelBytes(d3dTex, 0, 4), source.levels[0]);
  // The old image is kept because the source is about to change in every byte. Any texel copied
  // from outside the rectangle would then differ from it.
  std::vector<uint8_t> before = source.levels[0];
  source.generation = 100;
  source.Make(64, 32, 4);
  Journal().Clear();
  GxTexUpdate(tex, 16, 8, 20, 12, 1);   // minX, minY, maxX, maxY
  ASSERT_EQ(Journal().locks.size(), 1u);
  const RECT& r = Journal().locks[0].rect;
  // The update names its last column and row inclusively, while a RECT ends one past them: 16 to
  // 20 becomes 16 to 21, five texels wide.
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{16, 8, 21, 13}));
  std::vector<uint8_t> now = LevelBytes(d3dTex, 0, 4);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      bool inside = x >= 16 && x <= 20 && y >= 8 && y <= 12;
      // Four bytes a texel in rows of 64: the corner (20, 12) lies at (12 * 64 + 20) * 4 = 3152.
      size_t at = ((size_t)y * 64 + x) * 4;
      ASSERT_EQ(memcmp(&now[at], inside ? &source.levels[0][at] : &before[at], 4), 0) << x << ", " << y;
    }
  GxTexDestroy(tex);
}

TEST_F(GxD3dTextureTest, DxtLevelsAreWrittenWhole) {
  TexelSource source;
  source.Make(16, 16, 1);   // DXT5: one byte a texel, 16 bytes a 4 x 4 block
  // Levels smaller than 4 x 4 still take up one whole block. The 2 x 2 level has 4 bytes from Make
  // and is enlarged to 16, so that the upload does not read past its end.
  for (auto& level : source.levels)
    level.resize(std::max<size_t>(level.size(), 16));
  CGxTex* tex = Texture(16, 16, GxTex_Dxt5, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), &source);
  g_theGxDevicePtr->ITexUpload(tex);
  IDirect3DTexture9* d3dTex = static_cast<IDirect3DTexture9*>(tex->m_apiSpecificData);
  ASSERT_NE(d3dTex, nullptr);
  Journal().Clear();
  // The rectangle lies inside a single block, but the lock still has to cover the full width of
  // 16.
  GxTexUpdate(tex, 5, 5, 7, 7, 1);
  ASSERT_EQ(Journal().locks.size(), 1u);
  EXPECT_EQ(Journal().locks[0].rect.right, 16) << "whole blocks of the whole level";
  EXPECT_EQ(Journal().locks[0].result, D3D_OK);
  D3DLOCKED_RECT locked;
  d3dTex->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  // A locked DXT pitch is the size of a row of blocks: 4 blocks of 16 bytes. Four such rows make
  // the 256 bytes compared next, with no padding between them.
  EXPECT_EQ(locked.Pitch, 64);
  EXPECT_EQ(memcmp(locked.pBits, source.levels[0].data(), 256), 0);
  d3dTex->UnlockRect(0);
  GxTexDestroy(tex);
}

TEST_F(GxD3dTextureTest, RenderTargetsAreNeverLockedAndGoBeforeAReset) {
  TexelSource source;
  source.Make(64, 64, 4);
  // The sixth flag makes this one a render target; the two textures are otherwise alike.
  CGxTex* target = Texture(64, 64, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 1, 0), &source);
  CGxTex* plain  = Texture(64, 64, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), &source);
  Journal().Clear();
  g_theGxDevicePtr->ITexUpload(target);
  g_theGxDevicePtr->ITexUpload(plain);
  ASSERT_EQ(Journal().locks.size(), 1u) << "only the plain texture";
  D3d9ObjectInfo info;
  ASSERT_TRUE(D3d9GetObjectInfo(target->m_apiSpecificData, &info));
  EXPECT_EQ(info.locks, 0u);
  EXPECT_EQ(info.usage, D3DUSAGE_RENDERTARGET);
  // Direct3D 9 refuses a Reset while resources in the default pool are alive, so a render target
  // has to be released first. Textures in the managed pool are restored by the runtime and can
  // stay.
  EXPECT_EQ(info.pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(source.calls.front(), std::make_pair((uint32_t)GxTex_Lock, 0u)) << "the callback still brackets it";
  // A window resize resets the device: render targets go, managed textures stay.
  OsGuiSendMessage(Dev().DeviceWindowHandle(), OS_WM_SIZE, 0, 480 << 16 | 640);
  // This call is where the pending resize turns into a reset. Afterwards the target has no
  // Direct3D object and both of its flags are set, so its next use creates and updates it again.
  EXPECT_EQ(GxDevWindowVisible(), 1);
  EXPECT_EQ(target->m_apiSpecificData, nullptr);
  EXPECT_EQ(target->m_needsCreation, 1);
  EXPECT_EQ(target->m_needsUpdate, 1);
  EXPECT_NE(plain->m_apiSpecificData, nullptr);
  // Changing the texture settings releases all of them.
  GxDevSetTex32Bit(1);
  EXPECT_EQ(plain->m_apiSpecificData, nullptr);
  GxTexDestroy(target);
  GxTexDestroy(plain);
}

TEST_F(GxD3dTextureTest, TheThirtyTwoBitSwitchMakesEveryTextureArgb8888) {
  // Switched on before the texture is made. One of the two formats given below is Argb4444, yet
  // the result must have 32 bits a texel.
  GxDevSetTex32Bit(1);
  TexelSource source;
  source.Make(8, 8, 4);
  CGxTex* tex = nullptr;
  ASSERT_TRUE(GxTexCreateEx(GxTex_2d, 8, 8, 0, GxTex_Argb4444, GxTex_Argb8888,
                            CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), &source, TexelSource::Callback, &tex));
  g_theGxDevicePtr->ITexUpload(tex);
  EXPECT_EQ(tex->m_format, GxTex_Argb8888);
  D3d9ObjectInfo info;
  ASSERT_TRUE(D3d9GetObjectInfo(tex->m_apiSpecificData, &info));
  EXPECT_EQ(info.format, D3DFMT_A8R8G8B8);
  // The source has 4 bytes a texel, matching the forced format, so the level must hold its bytes
  // unchanged.
  EXPECT_EQ(LevelBytes(static_cast<IDirect3DTexture9*>(tex->m_apiSpecificData), 0, 4), source.levels[0]);
  GxTexDestroy(tex);
}

}  // namespace
