/*
 * Keeps loaded images in a hash table for lookup by name and in a list ordered by last request for
 * trimming. A request first trims, then looks the name up, and on a miss starts a load and adds an
 * entry to both structures. The cache holds one handle on each entry and the caller gets another,
 * so an entry leaves when the trim closes the cache's handle and nobody else has one. Sizes and
 * lower mip levels are filled in later, when TextureCacheGetInfo first finds the image loaded.
 */
#include "Common/TextureCacheCore/TextureCache.h"

#include "Images/ImageFuncs.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YLog.h"
#include "YMem.h"
#include "YStr.h"

#include <algorithm>
#include <cstring>

namespace {

// Slot counts must be powers of two, since m_slotMask is the count minus one and picks a slot by
// masking.
constexpr uint32_t FIRST_SLOTS = 64;

TEXTURECACHECLOCKPROC s_clock;

uint32_t Now() { return s_clock ? s_clock() : OsGetTickCount(); }

char* CopyName(const char* name) {
  size_t length = strlen(name);
  char*  copy   = static_cast<char*>(YMemAlloc(length + 1, __FILE__, __LINE__, 0));
  memcpy(copy, name, length + 1);
  return copy;
}

// ---- the recency list ------------------------------------------------------------------------
void ListUnlink(CTextureCache* cache, CMippedTexture* entry) {
  (entry->m_prev ? entry->m_prev->m_next : cache->m_head) = entry->m_next;
  (entry->m_next ? entry->m_next->m_prev : cache->m_tail) = entry->m_prev;
  // Cleared links are what lets Listed see that an entry is out of the list.
  entry->m_prev = entry->m_next = nullptr;
}

void ListPushFront(CTextureCache* cache, CMippedTexture* entry) {
  entry->m_prev = nullptr;
  entry->m_next = cache->m_head;
  (cache->m_head ? cache->m_head->m_prev : cache->m_tail) = entry;
  cache->m_head = entry;
}

// A lone entry has no neighbours, so the head has to be compared as well.
bool Listed(const CTextureCache* cache, const CMippedTexture* entry) {
  return entry->m_prev || entry->m_next || cache->m_head == entry;
}

// ---- the hash table --------------------------------------------------------------------------
void TableGrow(CTextureCache* cache) {
  uint32_t         slots    = cache->m_slots ? (cache->m_slotMask + 1) * 2 : FIRST_SLOTS;
  CMippedTexture** newSlots = static_cast<CMippedTexture**>(
    YMemAlloc(slots * sizeof(CMippedTexture*), __FILE__, __LINE__, YMEM_ZEROFILL));
  for (uint32_t i = 0; cache->m_slots && i <= cache->m_slotMask; ++i) {
    for (CMippedTexture* e = cache->m_slots[i]; e;) {
      CMippedTexture* next = e->m_slotNext;
      // The stored hash places the entry again without reading its name: hash 70 sits in slot 6 of
      // 64 and in slot 70 of 128. next is read first because this line overwrites the chain link.
      e->m_slotNext        = newSlots[e->m_hash & (slots - 1)];
      newSlots[e->m_hash & (slots - 1)] = e;
      e = next;
    }
  }
  if (cache->m_slots)
    YMemFree(cache->m_slots, __FILE__, __LINE__, 0);
  cache->m_slots    = newSlots;
  cache->m_slotMask = slots - 1;
}

void TableInsert(CTextureCache* cache, CMippedTexture* entry) {
  // Chains average at most two entries: 64 slots take 128 entries, and the insert after that
  // doubles the table first.
  if (!cache->m_slots || cache->m_count >= (cache->m_slotMask + 1) * 2)
    TableGrow(cache);
  CMippedTexture** slot = &cache->m_slots[entry->m_hash & cache->m_slotMask];
  entry->m_slotNext     = *slot;
  *slot                 = entry;
  ++cache->m_count;
}

void TableRemove(CTextureCache* cache, CMippedTexture* entry) {
  if (!cache->m_slots)
    return;
  for (CMippedTexture** at = &cache->m_slots[entry->m_hash & cache->m_slotMask]; *at; at = &(*at)->m_slotNext) {
    if (*at == entry) {
      *at = entry->m_slotNext;
      entry->m_slotNext = nullptr;
      --cache->m_count;
      return;
    }
  }
}

// Case-insensitive, with '/' and '\\' alike, as the hash is.
bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a == '/' ? '\\' : *a, cb = *b == '/' ? '\\' : *b;
    if (ca >= 'a' && ca <= 'z')
      ca = (char)(ca - 32);
    if (cb >= 'a' && cb <= 'z')
      cb = (char)(cb - 32);
    if (ca != cb)
      return false;
    if (!ca)
      return true;
  }
}

CMippedTexture* TableFind(const CTextureCache* cache, const char* name, uint32_t hash) {
  if (!cache->m_slots)
    return nullptr;
  for (CMippedTexture* e = cache->m_slots[hash & cache->m_slotMask]; e; e = e->m_slotNext)
    if (e->m_hash == hash && SameName(e->m_name, name))
      return e;
  return nullptr;
}

// ---- trimming --------------------------------------------------------------------------------
bool HeldByUsers(const CMippedTexture* entry) { return entry->m_refcount > (entry->m_selfReference ? 1 : 0); }

// Drops the cache's reference; the entry goes at once when nobody else holds it.
void Release(CTextureCache* cache, CMippedTexture* entry) {
  CMippedTexture* self = entry->m_selfReference;
  if (!self)
    return;
  // The bookkeeping comes before HandleClose, which may delete the entry. Clearing m_selfReference
  // makes a second call do nothing, so the cost leaves m_total once.
  cache->m_total        -= entry->m_cost;
  entry->m_cost          = 0;
  entry->m_selfReference = nullptr;
  HandleClose(self);
}

void TrimBySize(CTextureCache* cache) {
  // Least recent first, stopping once the total fits. With a budget of 65536, three entries cost
  // 98301 and one must go, while two cost 65534 and stay. Entries in use are passed over, so the
  // total can remain above the budget.
  for (CMippedTexture* e = cache->m_tail; e && cache->m_total > cache->m_budget;) {
    // Read before Release, since the entry may be unlinked and deleted there.
    CMippedTexture* towardsRecent = e->m_prev;
    if (!HeldByUsers(e))
      Release(cache, e);
    e = towardsRecent;
  }
}

// Spares the m_keepCount most recent entries that nobody uses; entries in use do not count towards
// it. The budget still gates the work: at the default 0x100000, 32 entries cost 1048544 and fit,
// so trimming starts at 33.
void TrimByCount(CTextureCache* cache) {
  uint32_t kept = 0;
  for (CMippedTexture* e = cache->m_head; e && cache->m_total > cache->m_budget;) {
    CMippedTexture* older = e->m_next;
    if (!HeldByUsers(e) && kept++ >= cache->m_keepCount)
      Release(cache, e);
    e = older;
  }
}

void TrimByAge(CTextureCache* cache, uint32_t now) {
  for (CMippedTexture* e = cache->m_head; e && cache->m_total > cache->m_budget;) {
    CMippedTexture* older = e->m_next;
    // The signed difference survives the wrap of the 32-bit clock: expiry 0xFFFFFFF0 and now 0x10
    // differ by 32, so the entry has expired. This holds while the two are less than 2^31 apart.
    if (!HeldByUsers(e) && (int32_t)(now - e->m_expiry) > 0)
      Release(cache, e);
    e = older;
  }
}

void Trim(CTextureCache* cache, uint32_t now) {
  switch (cache->m_mode) {
    case TEXTURECACHE_MODE_SIZE:  TrimBySize(cache); break;
    case TEXTURECACHE_MODE_COUNT: TrimByCount(cache); break;
    case TEXTURECACHE_MODE_AGE:   TrimByAge(cache, now); break;
    default: YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "!\"Error, unrecognized cache mode!\"", 0, 1);
  }
}

HTEXTURE LoadImage(const char* name) {
  if (HTEXTURE image = TextureCreateImageAsync(name))
    return image;
  char     other[TEXTURE_NAME_CHARS];
  uint32_t type = TextureFileExtType(name);
  if (type == TEXTURE_EXT_NONE || !TextureSwapFileExt(name, type, other, sizeof other))
    return nullptr;
  return TextureCreateImageAsync(other);
}

// The image reader keeps only the levels a file stores and marks a file with stored levels by
// m_generateMipMaps; the lower levels of a single-level image are made here, so that every
// level of the chain holds pixels.
void FillLowerLevels(HTEXTURE image, uint32_t width, uint32_t height) {
  void* chain = image->mipBits;
  if (!chain || image->gxFlags.m_generateMipMaps || image->dataFormat != GxTex_Argb8888)
    return;
  uint32_t count = TextureCalcMipCount(width, height);
  // Each level is made from the one just above it, so they must be built in rising order. Sides
  // stop at 1: an 8x2 image goes 4x1, 2x1, 1x1.
  for (uint32_t level = 1; level < count; ++level) {
    uint32_t w = std::max<uint32_t>(width >> level, 1), h = std::max<uint32_t>(height >> level, 1);
    uint32_t pw = std::max<uint32_t>(width >> (level - 1), 1), ph = std::max<uint32_t>(height >> (level - 1), 1);
    BoxDownsample(MipLevelPtr(chain, level), w, h, MipLevelPtr(chain, level - 1), pw, ph);
  }
  // Marks the chain as complete, so a later call returns at the top.
  image->gxFlags.m_generateMipMaps = 1;
}

HTEXTURECACHE NewCache(uint32_t mode) {
  CTextureCache* cache = new CTextureCache;
  cache->m_mode        = mode;
  return static_cast<HTEXTURECACHE>(HandleCreate(cache));
}

}  // namespace

// ---- objects ---------------------------------------------------------------------------------
CMippedTexture::~CMippedTexture() {
  // Null for stand-alone images and for entries that outlived their cache; neither has links to
  // undo.
  if (m_cache) {
    TableRemove(m_cache, this);
    if (Listed(m_cache, this))
      ListUnlink(m_cache, this);
  }
  if (m_image)
    HandleClose(m_image);
  if (m_name)
    YMemFree(m_name, __FILE__, __LINE__, 0);
}

CTextureCache::~CTextureCache() {
  // Entries that users still hold live on, detached.
  while (CMippedTexture* e = m_head) {
    ListUnlink(this, e);
    TableRemove(this, e);
    // Must be cleared before Release: if that drops the last reference, the entry's destructor
    // runs and would otherwise reach back into this cache.
    e->m_cache = nullptr;
    Release(this, e);
  }
  if (m_slots)
    YMemFree(m_slots, __FILE__, __LINE__, 0);
}

// ---- caches ----------------------------------------------------------------------------------
HTEXTURECACHE TextureCacheCreateBySize(uint32_t budget) {
  if (!budget)
    return nullptr;
  HTEXTURECACHE cache = NewCache(TEXTURECACHE_MODE_SIZE);
  cache->m_budget     = budget;
  return cache;
}

HTEXTURECACHE TextureCacheCreateByCount(uint32_t keepCount) {
  if (!keepCount)
    return nullptr;
  HTEXTURECACHE cache = NewCache(TEXTURECACHE_MODE_COUNT);
  cache->m_keepCount  = keepCount;
  return cache;
}

HTEXTURECACHE TextureCacheCreateByAge(uint32_t timeToLiveMs) {
  if (!timeToLiveMs)
    return nullptr;
  HTEXTURECACHE cache = NewCache(TEXTURECACHE_MODE_AGE);
  cache->m_timeToLive = timeToLiveMs;
  return cache;
}

HMIPPEDTEXTURE TextureCacheGetTexture(HTEXTURECACHE cache, const char* fileName, TEXTUREINFO* info) {
  YPARAMCHECK(cache, "cache");
  YPARAMCHECK(fileName, "fileName");
  YPARAMCHECK(info, "info");
  uint32_t now = Now();
  // Trimming comes before the lookup, so an unused image may be dropped by the very request that
  // names it and is then loaded anew. A new entry is counted after the trim, so the total can
  // exceed the budget until the next request.
  Trim(cache, now);

  uint32_t        hash  = YStrHashI(fileName);
  CMippedTexture* entry = TableFind(cache, fileName, hash);
  if (entry) {
    if (cache->m_head != entry) {
      ListUnlink(cache, entry);
      ListPushFront(cache, entry);
    }
    entry->m_expiry = now + cache->m_timeToLive;
    *info           = entry->m_info;
    return static_cast<HMIPPEDTEXTURE>(HandleDuplicate(entry));
  }

  // Loaded before the entry is built, so a failure adds nothing to the cache.
  HTEXTURE image = LoadImage(fileName);
  if (!image)
    return nullptr;
  entry                  = new CMippedTexture;
  entry->m_hash          = hash;
  // Keyed by the name asked for, even when LoadImage found the file under the other extension.
  entry->m_name          = CopyName(fileName);
  entry->m_cache         = cache;
  entry->m_image         = image;
  entry->m_cost          = TEXTURECACHE_ENTRY_COST;
  entry->m_expiry        = now + cache->m_timeToLive;
  // This handle belongs to the cache, and the HandleDuplicate at the end makes the caller's. When
  // the caller closes its own, the entry stays for later requests.
  entry->m_selfReference = static_cast<CMippedTexture*>(HandleCreate(entry));
  TableInsert(cache, entry);
  ListPushFront(cache, entry);
  cache->m_total += entry->m_cost;
  *info           = entry->m_info;
  return static_cast<HMIPPEDTEXTURE>(HandleDuplicate(entry));
}

// ---- images ----------------------------------------------------------------------------------
void* TextureCacheGetImage(HMIPPEDTEXTURE texture) {
  if (!texture || !texture->m_image)
    return nullptr;
  return TextureGetImage(texture->m_image, 1);
}

int TextureCacheGetInfo(HMIPPEDTEXTURE texture, TEXTUREINFO* info, int wait) {
  if (!texture || !texture->m_image)
    return 0;
  // A width of 0 marks the block as unfilled, so after a failed or early call the next one asks
  // again. The first success also makes the lower levels, so a caller that walks the chain should
  // come through here first.
  if (!texture->m_info.width) {
    uint32_t     width = 0, height = 0, alphaBits = 0;
    EGxTexFormat format = GxTex_Unknown;
    int          opaque = 0;
    if (!TextureGetImageInfo(texture->m_image, &width, &height, &format, &opaque, &alphaBits, wait) || !width)
      return 0;
    FillLowerLevels(texture->m_image, width, height);
    texture->m_info = {width, height, (uint32_t)format, TextureCalcMipCount(width, height), (uint32_t)(opaque != 0),
                       alphaBits};
  }
  if (info)
    *info = texture->m_info;
  return 1;
}

int TextureCacheIsPending(HMIPPEDTEXTURE texture) {
  return texture && texture->m_image && !texture->m_image->mipBits && texture->m_image->asyncObject;
}

HMIPPEDTEXTURE MippedTextureCreate(EGxTexFormat format, uint32_t width, uint32_t height, TEXTUREINFO* info) {
  // A power of two shares no bit with itself minus one: 256 & 255 is 0, but 96 & 95 is 64.
  YPARAMCHECK(!(width & (width - 1)), "!( width & ( width - 1 ) )");
  YPARAMCHECK(!(height & (height - 1)), "!( height & ( height - 1 ) )");
  YPARAMCHECK((uint32_t)format < GxTexFormats_Last, "format < GxTexFormats_Last");
  YPARAMCHECK(info, "textureInfo");
  CMippedTexture* texture = new CMippedTexture;
  texture->m_image        = TextureAllocImage(format, width, height);
  texture->m_created      = 1;
  // With the width filled in here, TextureCacheGetInfo returns this block without asking the image
  // or making lower levels.
  texture->m_info         = {width, height, (uint32_t)format, TextureCalcMipCount(width, height), 1, 0};
  *info                   = texture->m_info;
  return static_cast<HMIPPEDTEXTURE>(HandleCreate(texture));
}

// ---- diagnostics and tests -------------------------------------------------------------------
void TextureCacheDump(HTEXTURECACHE cache, const char* logName) {
  HYLOG log = 0;
  if (!cache || !YLogCreate(logName, 0, &log))
    return;
  YLogWrite(log, "texture cache: %u entries, total %u of %u", cache->m_count, cache->m_total, cache->m_budget);
  // The count includes the cache's own handle, so an unused entry shows refs 1. A size of 0x0
  // means TextureCacheGetInfo has not succeeded for it yet.
  for (const CMippedTexture* e = cache->m_head; e; e = e->m_next)
    YLogWrite(log, "%s refs %d cost %u %ux%u", e->m_name, e->m_refcount, e->m_cost, e->m_info.width, e->m_info.height);
  YLogClose(log);
}

void TextureCacheSetClock(TEXTURECACHECLOCKPROC clock) { s_clock = clock; }
