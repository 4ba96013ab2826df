// TextureCache: CPU images (mip chains) of image files shared by name through reference-counted
// handles. A cache trims the images that only it holds before each request, by size, by count or
// by age. Stand-alone images of a given size and format come from MippedTextureCreate.
// Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Services/Texture.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t TEXTURECACHE_DEFAULT_BUDGET = 0x100000;
// What every cached entry counts towards the budget, whatever its size.
constexpr uint32_t TEXTURECACHE_ENTRY_COST     = 0x7FFF;

enum {
  TEXTURECACHE_MODE_SIZE  = 1,
  TEXTURECACHE_MODE_COUNT = 2,
  TEXTURECACHE_MODE_AGE   = 3,
};

// ---- types -----------------------------------------------------------------------------------
struct TEXTUREINFO {
  uint32_t width;       // 0: not filled yet
  uint32_t height;
  uint32_t format;      // EGxTexFormat
  uint32_t mipCount;
  uint32_t opaque;
  uint32_t alphaMode;   // 0 none, 1 one-bit, other: full alpha
};

class CTextureCache;

class CMippedTexture : public CHandleObject {
public:
                      ~CMippedTexture() override;
  const char*         GetName() const override { return m_name; }

  // Cache links.
  uint32_t            m_hash          = 0;
  CMippedTexture*     m_slotNext      = nullptr;
  CMippedTexture*     m_prev          = nullptr;   // towards the most recent
  CMippedTexture*     m_next          = nullptr;   // towards the least recent
  char*               m_name          = nullptr;
  CTextureCache*      m_cache         = nullptr;

  HTEXTURE            m_image         = nullptr;
  TEXTUREINFO         m_info          = {};
  uint32_t            m_cost          = 0;
  uint32_t            m_expiry        = 0;
  uint32_t            m_created       = 0;         // 1: stand-alone, not cached
  CMippedTexture*     m_selfReference = nullptr;   // the cache's own handle
};

typedef CMippedTexture* HMIPPEDTEXTURE;

class CTextureCache : public CHandleObject {
public:
                      ~CTextureCache() override;

  CMippedTexture*     m_head          = nullptr;   // most recently requested
  CMippedTexture*     m_tail          = nullptr;
  CMippedTexture**    m_slots         = nullptr;
  uint32_t            m_slotMask      = 0;         // slots - 1; no slots while m_slots is null
  uint32_t            m_count         = 0;
  uint32_t            m_budget        = TEXTURECACHE_DEFAULT_BUDGET;
  uint32_t            m_total         = 0;
  uint32_t            m_mode          = TEXTURECACHE_MODE_SIZE;
  uint32_t            m_keepCount     = 0;
  uint32_t            m_timeToLive    = 0;
};

typedef CTextureCache* HTEXTURECACHE;

// ---- caches ----------------------------------------------------------------------------------
// Null for an argument of 0. Released with HandleClose.
HTEXTURECACHE  TextureCacheCreateBySize (uint32_t budget);
HTEXTURECACHE  TextureCacheCreateByCount(uint32_t keepCount);
HTEXTURECACHE  TextureCacheCreateByAge  (uint32_t timeToLiveMs);

// A new reference to the named image, loading it in the background on a miss; null when the
// file exists under neither image type. info gets the entry's block (width 0 until
// TextureCacheGetInfo filled it).
HMIPPEDTEXTURE TextureCacheGetTexture   (HTEXTURECACHE cache, const char* fileName, TEXTUREINFO* info);

// ---- images ----------------------------------------------------------------------------------
// The mip chain (a table of level pointers, then the levels), waiting for the load; null for
// no texture or an image that failed.
void*          TextureCacheGetImage     (HMIPPEDTEXTURE texture);
// 1 and the block; 0 while the image is not loaded and waiting is not allowed.
int            TextureCacheGetInfo      (HMIPPEDTEXTURE texture, TEXTUREINFO* info, int wait);
// True while the image is still being read.
int            TextureCacheIsPending    (HMIPPEDTEXTURE texture);
// A fresh, uncached image; width and height powers of two.
HMIPPEDTEXTURE MippedTextureCreate      (EGxTexFormat format, uint32_t width, uint32_t height, TEXTUREINFO* info);

// ---- diagnostics and tests -------------------------------------------------------------------
// One line per entry, most recent first.
void           TextureCacheDump         (HTEXTURECACHE cache, const char* logName);
// The clock of expiry times; null restores OsGetTickCount.
typedef uint32_t (*TEXTURECACHECLOCKPROC)();
void           TextureCacheSetClock     (TEXTURECACHECLOCKPROC clock);
