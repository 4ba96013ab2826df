// CGxDevice: the texture list and its memory accounting, dirty rectangles and uploads.
#include "gx/CGxDevice.h"

using NQuillan::CiRect;

namespace {

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

}  // namespace

// A negative width or height stands for the texture's own; 0 is a real size and gives 0 bytes.
uint32_t CGxDevice::TexMemorySize(const CGxTex* texId, int32_t width, int32_t height) const {
  uint32_t w = width < 0 ? texId->m_width : (uint32_t)width;
  uint32_t h = height < 0 ? texId->m_height : (uint32_t)height;
  // Shifting a 32-bit number by 32 or more is undefined in C++, hence the limit of 31.
  uint32_t shift = m_texLodShift < 32 ? m_texLodShift : 31;
  // Each side is shifted before multiplying, in 64 bits to avoid overflow. At 32 bits per texel,
  // 256 x 256 with shift 1 gives 128 * 128 * 32 / 8 = 65536 bytes, or 85196 with mips.
  uint64_t bytes = (uint64_t)GxTexBitsPerTexel(texId->m_format) * (h >> shift) * (w >> shift) / 8;
  // Mip chains are counted as a flat 30% more than the top level.
  if (texId->m_flags.m_filter == GxTex_LinearMipNearest || texId->m_flags.m_filter == GxTex_LinearMipLinear)
    bytes = (uint64_t)((double)bytes * 1.3);
  return (uint32_t)bytes;
}

int CGxDevice::TexCreateEx(EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags,
                           EGxTexFormat format, EGxTexFormat dataFormat, CGxTexFlags flags, void* userArg,
                           GXTEXCALLBACK userFunc, CGxTex** texId) {
  // The device's list keeps the texture until TexDestroy deletes it; the caller's pointer is a
  // plain reference.
  CGxTex* tex = new CGxTex(target, width, height, createFlags, format, dataFormat, flags, userArg, userFunc);
  *m_textures.New() = tex;
  *texId = tex;
  m_perfCountersCur[GxPerf_Textures] += 1;
  m_perfCountersCur[GxPerf_TextureBytes] += TexMemorySize(tex);
  return 1;
}

int CGxDevice::TexCreate(uint32_t width, uint32_t height, EGxTexFormat format, CGxTexFlags flags, void* userArg,
                         GXTEXCALLBACK userFunc, CGxTex** texId) {
  // The qualified call runs this class's TexCreateEx even where a derived class overrides it. The
  // texture and its data get the same format.
  return CGxDevice::TexCreateEx(GxTex_2d, width, height, 0, format, format, flags, userArg, userFunc, texId);
}

void CGxDevice::TexDestroy(CGxTex* texId) {
  // Searches from the newest texture back. A pointer that is not in the list is neither deleted
  // nor counted.
  for (uint32_t i = m_textures.Count(); i-- > 0;) {
    if (m_textures.Data()[i] != texId)
      continue;
    m_perfCountersCur[GxPerf_Textures] -= 1;
    m_perfCountersCur[GxPerf_TextureBytes] -= TexMemorySize(texId);
    uint32_t last = m_textures.Count() - 1;
    // The last entry fills the gap, so removal moves one pointer but the list loses its order.
    m_textures.Data()[i] = m_textures.Data()[last];
    m_textures.SetCount(last);
    delete texId;
    return;
  }
}

void CGxDevice::ITexUpload(CGxTex* texId) {
  if (!texId->m_needsUpdate)
    return;
  const CiRect& rect = texId->m_updateRect;
  m_perfCountersCur[GxPerf_TexUploads] += 1;
  // Sides are held at 0 or above because TexMemorySize takes a negative one to mean the whole
  // texture.
  m_perfCountersCur[GxPerf_TexUploadBytes] += TexMemorySize(texId, Max(rect.Width(), 0), Max(rect.Height(), 0));
  texId->m_needsUpdate = 0;
  // Back to the empty rectangle, so the next TexMarkDirty does not merge with an area already
  // handled.
  texId->m_updateRect  = texId->EmptyRect();
}

// The rectangle is kept inside the texture, so an upload never reads texels beyond a level.
void CGxDevice::TexMarkDirty(CGxTex* texId, const CiRect& rect, int uploadNow) {
  texId->m_needsUpdate = 1;
  CiRect& dirty = texId->m_updateRect;
  CiRect  whole = texId->WholeRect();
  // An empty rectangle asks for the whole texture.
  if (rect.IsEmpty()) {
    dirty = whole;
  } else {
    // Grows the pending area to cover both rectangles, then clips it. On a texture 256 wide,
    // pending x 0 to 16 merged with 8 to 300 becomes 0 to 256.
    dirty.minY = Max(Min(dirty.minY, rect.minY), 0);
    dirty.minX = Max(Min(dirty.minX, rect.minX), 0);
    dirty.maxY = Min(Max(dirty.maxY, rect.maxY), whole.maxY);
    dirty.maxX = Min(Max(dirty.maxX, rect.maxX), whole.maxX);
  }
  if (uploadNow)
    ITexUpload(texId);
}

// A new callback may supply different texels, so the whole texture becomes pending; nothing is
// uploaded here.
void CGxDevice::TexSetUserFunc(CGxTex* texId, GXTEXCALLBACK userFunc, void* userArg) {
  texId->m_userFunc    = userFunc;
  texId->m_userArg     = userArg;
  texId->m_needsUpdate = 1;
  texId->m_updateRect  = texId->WholeRect();
}

void CGxDevice::TexSetFlags(CGxTex* texId, CGxTexFlags flags) {
  if (texId->m_flags == flags)
    return;
  texId->m_flags           = flags;
  // Just marks the flags as changed; they are not applied here.
  texId->m_needsFlagUpdate = 1;
}

void CGxDevice::TexSetDataFormat(CGxTex* texId, EGxTexFormat dataFormat) {
  texId->m_dataFormat = dataFormat;
}

void CGxDevice::ITexMarkAsUsed(CGxTex* texId) {
  uint32_t frame = m_perfCountersCur[GxPerf_Frame];
  // Counts a texture once per frame: bound ten times in one frame, it adds 1 to the textures used
  // and its size once.
  if (texId->m_lastFrameUsed == frame)
    return;
  texId->m_lastFrameUsed = frame;
  m_perfCountersCur[GxPerf_TexUsed] += 1;
  m_perfCountersCur[GxPerf_TexUsedBytes] += TexMemorySize(texId);
}
