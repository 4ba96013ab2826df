// The texture cache: sharing by name in any case, the information block, the three ways of
// trimming (by size, by count, by age), held entries, missing files and stand-alone images.
#include "Common/ComponentTestSupport.h"

#include "Common/TextureCacheCore/TextureCache.h"

#include <cstring>
#include <string>
#include <vector>

using namespace component_test;

namespace {

class TextureCache : public ComponentFixture {
protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    TextureCacheSetClock(texture_test::Clock);
  }
  void TearDown() override {
    TextureCacheSetClock(nullptr);
    ComponentFixture::TearDown();
  }
  static std::string Name(int i) { return "Cache\\img" + std::to_string(i) + ".pxp"; }
  void PutImages(int count) {
    for (int i = 0; i < count; ++i)
      Image(Name(i), 8, 8, 0xFF000000u | (uint32_t)i);
  }
  // Requests the image and lets it go at once.
  void Touch(HTEXTURECACHE cache, int i) {
    TEXTUREINFO    info;
    HMIPPEDTEXTURE t = TextureCacheGetTexture(cache, Name(i).c_str(), &info);
    ASSERT_NE(t, nullptr) << Name(i);
    Drain();
    HandleClose(t);
  }
  static std::vector<std::string> Names(HTEXTURECACHE cache) {
    std::vector<std::string> names;
    for (CMippedTexture* e = cache->m_head; e; e = e->m_next)
      names.push_back(e->m_name);
    return names;
  }
  static bool Has(HTEXTURECACHE cache, int i) {
    for (const std::string& n : Names(cache))
      if (n == Name(i))
        return true;
    return false;
  }
};

}  // namespace

TEST_F(TextureCache, OneEntryPerNameInAnyCaseWithTheInformationFilledMeanwhile) {
  Image("Skin\\Face.pxp", 16, 8, 0x80112233, 8);
  HTEXTURECACHE  cache = TextureCacheCreateBySize(0x2000000);
  TEXTUREINFO    first;
  HMIPPEDTEXTURE a = TextureCacheGetTexture(cache, "Skin\\Face.pxp", &first);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(first.width, 0u);   // not filled until asked for

  TEXTUREINFO filled;
  ASSERT_EQ(TextureCacheGetInfo(a, &filled, 1), 1);
  EXPECT_EQ(filled.width, 16u);
  EXPECT_EQ(filled.height, 8u);
  EXPECT_EQ(filled.format, (uint32_t)GxTex_Argb8888);
  EXPECT_EQ(filled.mipCount, 5u);
  EXPECT_EQ(filled.opaque, 0u);
  EXPECT_EQ(filled.alphaMode, 8u);

  TEXTUREINFO    second;
  HMIPPEDTEXTURE b = TextureCacheGetTexture(cache, "SKIN/face.PXP", &second);
  EXPECT_EQ(a, b);
  EXPECT_EQ(second.width, 16u);
  EXPECT_EQ(a->m_refcount, 3);   // two users and the cache
  EXPECT_EQ(cache->m_count, 1u);
  EXPECT_EQ(cache->m_total, TEXTURECACHE_ENTRY_COST);
  const uint32_t* const* levels = static_cast<const uint32_t* const*>(TextureCacheGetImage(a));
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels[0][0], 0x80112233u);

  HandleClose(a);
  HandleClose(b);
  HandleClose(cache);
}

TEST_F(TextureCache, AMissingFileLeavesNothing) {
  HTEXTURECACHE cache = TextureCacheCreateBySize(0x2000000);
  TEXTUREINFO   info;
  EXPECT_EQ(TextureCacheGetTexture(cache, "Nothing\\Here.tga", &info), nullptr);
  EXPECT_EQ(cache->m_count, 0u);
  EXPECT_EQ(cache->m_total, 0u);
  EXPECT_EQ(cache->m_head, nullptr);
  // The other image type is tried: a ".tga" name finds the ".pxp" file.
  Image("Other\\Pic.pxp", 8, 8, 0xFF00FF00);
  HMIPPEDTEXTURE t = TextureCacheGetTexture(cache, "Other\\Pic.tga", &info);
  EXPECT_NE(t, nullptr);
  HandleClose(t);
  HandleClose(cache);
}

TEST_F(TextureCache, ZeroArgumentsGiveNoCache) {
  EXPECT_EQ(TextureCacheCreateBySize(0), nullptr);
  EXPECT_EQ(TextureCacheCreateByCount(0), nullptr);
  EXPECT_EQ(TextureCacheCreateByAge(0), nullptr);
  HTEXTURECACHE cache = TextureCacheCreateByCount(3);
  EXPECT_EQ(cache->m_budget, TEXTURECACHE_DEFAULT_BUDGET);
  EXPECT_EQ(cache->m_mode, (uint32_t)TEXTURECACHE_MODE_COUNT);
  HandleClose(cache);
}

// 1024 unheld images fit the budget of 0x2000000; the 1025th puts it over, and the next request
// releases the least recently requested one.
TEST_F(TextureCache, SizeModeReleasesTheOldestUnheldImageAtTheNextRequest) {
  PutImages(1026);
  HTEXTURECACHE cache = TextureCacheCreateBySize(0x2000000);
  for (int i = 0; i < 1025; ++i)
    Touch(cache, i);
  EXPECT_EQ(cache->m_count, 1025u);
  EXPECT_TRUE(Has(cache, 0));
  Touch(cache, 1025);
  EXPECT_EQ(cache->m_count, 1025u);
  EXPECT_FALSE(Has(cache, 0));
  EXPECT_TRUE(Has(cache, 1));
  HandleClose(cache);
}

TEST_F(TextureCache, AHeldEntryIsNeverReleased) {
  PutImages(4);
  HTEXTURECACHE  cache = TextureCacheCreateBySize(TEXTURECACHE_ENTRY_COST);
  TEXTUREINFO    info;
  HMIPPEDTEXTURE held = TextureCacheGetTexture(cache, Name(0).c_str(), &info);
  Drain();
  Touch(cache, 1);
  Touch(cache, 2);   // trims before loading: 1 goes, 0 stays
  EXPECT_TRUE(Has(cache, 0));
  EXPECT_FALSE(Has(cache, 1));
  Touch(cache, 3);
  EXPECT_EQ(Names(cache), (std::vector<std::string>{Name(3), Name(0)}));
  EXPECT_GT(cache->m_total, cache->m_budget);   // over the budget, held all the same

  // The last release of a held entry after the cache dropped it unlinks it.
  HandleClose(held);
  Touch(cache, 1);
  EXPECT_FALSE(Has(cache, 0));
  HandleClose(cache);
}

// 33 unheld images pass the default budget by one: the count mode keeps the two most recent and
// releases the third.
TEST_F(TextureCache, CountModeKeepsTheMostRecent) {
  PutImages(34);
  HTEXTURECACHE cache = TextureCacheCreateByCount(2);
  for (int i = 0; i < 33; ++i)
    Touch(cache, i);
  Touch(cache, 33);
  EXPECT_EQ(cache->m_count, 33u);
  EXPECT_TRUE(Has(cache, 0));    // the oldest stays
  EXPECT_TRUE(Has(cache, 32));
  EXPECT_TRUE(Has(cache, 31));
  EXPECT_FALSE(Has(cache, 30));
  HandleClose(cache);
}

TEST_F(TextureCache, AgeModeReleasesExpiredEntriesFromTheMostRecent) {
  PutImages(34);
  HTEXTURECACHE cache = TextureCacheCreateByAge(1000);
  for (int i = 0; i < 33; ++i)
    Touch(cache, i);
  texture_test::s_now += 900;
  Touch(cache, 32);              // its expiry moves on
  texture_test::s_now += 100;    // exactly the time to live: nothing has expired yet
  Touch(cache, 10);
  EXPECT_EQ(cache->m_count, 33u);
  texture_test::s_now += 1;
  Touch(cache, 33);
  EXPECT_EQ(cache->m_count, 33u);
  EXPECT_TRUE(Has(cache, 32));
  EXPECT_TRUE(Has(cache, 10));
  EXPECT_FALSE(Has(cache, 31));   // the most recent expired entry
  EXPECT_TRUE(Has(cache, 0));
  HandleClose(cache);
}

TEST_F(TextureCache, StandAloneImages) {
  TEXTUREINFO    info;
  HMIPPEDTEXTURE t = MippedTextureCreate(GxTex_Argb8888, 256, 64, &info);
  EXPECT_EQ(info.width, 256u);
  EXPECT_EQ(info.height, 64u);
  EXPECT_EQ(info.mipCount, 9u);
  EXPECT_EQ(t->m_created, 1u);
  // The pixels start on a cache line and the levels follow without gaps.
  uint8_t* const* levels = static_cast<uint8_t* const*>(TextureCacheGetImage(t));
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ((uintptr_t)levels[0] % 64, 0u);
  EXPECT_EQ(levels[1], levels[0] + 256 * 64 * 4);
  EXPECT_EQ(levels[8], levels[7] + 2 * 1 * 4);
  memset(levels[0], 0x5A, (size_t)(levels[8] + 4 - levels[0]));
  HandleClose(t);
  EXPECT_DEATH(MippedTextureCreate(GxTex_Argb8888, 100, 64, &info), "width");
  EXPECT_DEATH(MippedTextureCreate(GxTexFormats_Last, 64, 64, &info), "format < GxTexFormats_Last");
}
