// TextureGxCache: device textures of dead textures kept for reuse, in buckets by size class
// (32 to 512 a side) and format; within a bucket the latest release is first.
#include "Services/Texture.h"

#include "Services/TextureInt.h"
#include "YLog.h"
#include "gx/GxApi.h"

namespace {

// Recycles device textures, so a request of a common size can often be met without creating one. A
// released texture goes into the bucket for its width, height and format, cut off from its old
// texel source; a later request searches that bucket for equal filtering and gives the texture its
// own source and flags, or creates a new one. List nodes travel between the buckets and a spare
// list, so they are allocated only when none is spare. The flush deletes bucket nodes with their
// textures but leaves the spare ones, which have a separate clean-up.
constexpr uint32_t SIZE_CLASSES = 5;   // 32, 64, 128, 256, 512
constexpr uint32_t MIN_CACHED   = 32;

struct GXTEXCACHENODE {
  // Owned by the cache while the node is in a bucket; null while it is spare.
  CGxTex*                 gxTex = nullptr;
  TYLink<GXTEXCACHENODE>  link;
};

typedef TYList<GXTEXCACHENODE, &GXTEXCACHENODE::link> NODELIST;

struct CGxTexCache {
  NODELIST buckets[SIZE_CLASSES][SIZE_CLASSES][GxTexFormats_Last];
  NODELIST spare;
};

CGxTexCache& Cache() {
  static CGxTexCache s_cache;
  return s_cache;
}

// log2(side / 32) for a power of two from 32 to 512.
uint32_t SizeClass(uint32_t side) {
  uint32_t c = 0;
  // 64 / 32 = 2 takes one shift and gives 1; 512 / 32 = 16 takes four and gives 4, the last valid
  // index.
  for (side /= MIN_CACHED; side > 1; side >>= 1)
    ++c;
  return c;
}

// SizeClass needs the power-of-two test: it would put 48 in the class of 32.
bool IsCachedSize(uint32_t side) { return side >= MIN_CACHED && side <= TEXTURE_MAX_SIZE && !(side & (side - 1)); }

const char* const s_formatNames[GxTexFormats_Last] = {"GxTex_Unknown",  "GxTex_Argb8888", "GxTex_Argb4444",
                                                      "GxTex_Argb1555", "GxTex_Rgb565",   "GxTex_Dxt1",
                                                      "GxTex_Dxt3",     "GxTex_Dxt5"};
const char* const s_filterNames[8] = {"GxTex_Nearest", "GxTex_Linear", "GxTex_LinearMipNearest", "GxTex_LinearMipLinear",
                                      "", "", "", ""};

}  // namespace

CGxTex* TextureGxTexCreate(uint32_t width, uint32_t height, EGxTexFormat format, CGxTexFlags gxFlags, void* userArg,
                           GXTEXCALLBACK texelSource, EGxTexFormat dataFormat) {
  YASSERTTEXT((width & (width - 1)) == 0, "(width & (width - 1)) == 0");
  YASSERTTEXT((height & (height - 1)) == 0, "(height & (height - 1)) == 0");
  YASSERTTEXT(width < 1024, "width < 1024");
  YASSERTTEXT(height < 1024, "height < 1024");
  if (width > 16 && height > 16 && IsCachedSize(width) && IsCachedSize(height) && format < GxTexFormats_Last) {
    NODELIST& bucket = Cache().buckets[SizeClass(width)][SizeClass(height)][format];
    for (GXTEXCACHENODE* node = bucket.Head(); node; node = bucket.Next(node)) {
      CGxTexParmsEx parms;
      GxTexParmsEx(node->gxTex, &parms);
      YASSERTTEXT(parms.width == width, "gxTexParmsEx2.width == gxTexParmsEx.width");
      YASSERTTEXT(parms.height == height, "gxTexParmsEx2.height == gxTexParmsEx.height");
      // The bucket settles size and format but not filtering; the remaining flags are overwritten
      // below.
      if (parms.flags.m_filter != gxFlags.m_filter)
        continue;
      CGxTex* gxTex = node->gxTex;
      bucket.Unlink(node);
      node->gxTex = nullptr;
      Cache().spare.Link(node, STPL_LINK_BEFORE, nullptr);
      // An idle texture still has its former data format and the empty texel source, so both are
      // replaced before it is handed out.
      GxTexSetDataFormat(gxTex, dataFormat);
      GxTexSetUserFunc(gxTex, texelSource, userArg);
      GxTexSetFlags(gxTex, gxFlags);
      return gxTex;
    }
  }
  CGxTex* ret = nullptr;
  GxTexCreateEx(GxTex_2d, width, height, 0, format, dataFormat, gxFlags, userArg, texelSource, &ret);
  YASSERTTEXT(ret, "ret");
  return ret;
}

// Plain 2-D textures of the cached sizes are kept; render targets, other targets and other sizes
// are destroyed.
void TextureReleaseGxTex(CGxTex* gxTex) {
  if (!YASSERTTEXT(gxTex, "gxTex"))
    return;
  CGxTexParmsEx parms;
  GxTexParmsEx(gxTex, &parms);
  // A size outside the classes or an unknown format would index past the bucket array.
  if (!IsCachedSize(parms.width) || !IsCachedSize(parms.height) || parms.format >= GxTexFormats_Last ||
      parms.target != GxTex_2d || parms.flags.m_renderTarget) {
    GxTexDestroy(gxTex);
    return;
  }
  CGxTexCache&    cache = Cache();
  GXTEXCACHENODE* node  = cache.spare.Head();
  if (node)
    cache.spare.Unlink(node);
  else
    node = new GXTEXCACHENODE;
  node->gxTex = gxTex;
  cache.buckets[SizeClass(parms.width)][SizeClass(parms.height)][parms.format].Link(node, STPL_LINK_AFTER, nullptr);
  // The old user argument may be the CTexture being destroyed, so it goes together with the
  // callback that would follow it.
  GxTexSetUserFunc(gxTex, TextureEmptyTexelSource, nullptr);
}

void TextureGxCacheFlush() {
  CGxTexCache& cache = Cache();
  for (auto& byWidth : cache.buckets)
    for (auto& byHeight : byWidth)
      for (NODELIST& bucket : byHeight)
        while (GXTEXCACHENODE* node = bucket.Head()) {
          bucket.Unlink(node);
          GxTexDestroy(node->gxTex);
          delete node;
        }
}

// Nodes still in buckets own device textures and have to go through TextureGxCacheFlush instead.
void TextureGxCacheDestroy() {
  NODELIST& spare = Cache().spare;
  while (GXTEXCACHENODE* node = spare.Head()) {
    spare.Unlink(node);
    delete node;
  }
}

void TextureEnumGxCache(HYLOG log) {
  CGxTexCache& cache = Cache();
  for (auto& byWidth : cache.buckets)
    for (auto& byHeight : byWidth)
      for (NODELIST& bucket : byHeight)
        for (GXTEXCACHENODE* node = bucket.Head(); node; node = bucket.Next(node)) {
          CGxTexParmsEx parms;
          GxTexParmsEx(node->gxTex, &parms);
          // The mask keeps the index within the eight names; a filter without a name prints as
          // empty text.
          YLogWrite(log, "Format: %s Size: %dx%d Filter: %s", s_formatNames[parms.format], (int)parms.width,
                    (int)parms.height, s_filterNames[parms.flags.m_filter & 7]);
        }
}
