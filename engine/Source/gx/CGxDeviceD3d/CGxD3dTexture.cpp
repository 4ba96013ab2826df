// CGxDeviceD3d: Direct3D textures. The process-wide format map with its fallbacks, LOD-shifted
// mip levels, uploads from the texel callback through the pixel blitter into locked levels, and
// the release of every texture before a reset or a change of the texture settings.
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include "Images/blit/Blit.h"
#include "gx/GxApi.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"

using NQuillan::CiRect;

// Checks of the debug build only: they cost a test per level on the upload path.
#ifdef NDEBUG
#define GX_DEBUG_ASSERT(expr, text) ((void)0)
#else
#define GX_DEBUG_ASSERT(expr, text) ((void)YASSERTTEXT(expr, text))
#endif

const D3DFORMAT s_GxTexFmtToD3dFmt[GxTexFormats_Last] = {
    D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5,
    D3DFMT_R5G6B5,  D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5};

namespace {

// Where a format goes when the hardware cannot create it: the 16-bit formats all end in
// Argb4444, the DXT formats stay.
constexpr uint32_t s_GxTexFmtFallback[GxTexFormats_Last] = {0, 2, 2, 2, 2, 5, 6, 7};

// The map every texture's format passes through; a failed creation rewrites its entry for good.
uint32_t s_texFormatMap[GxTexFormats_Last] = {0, 1, 2, 3, 4, 5, 6, 7};

bool IsDxt(uint32_t format) {
  return format >= GxTex_Dxt1 && format <= GxTex_Dxt5;
}

uint32_t Log2(uint32_t value) {
  uint32_t log = 0;
  while (value > 1) {
    value >>= 1;
    ++log;
  }
  return log;
}

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

}  // namespace

void CGxDeviceD3d::ITexFormatMapReset() {
  for (uint32_t i = 0; i < GxTexFormats_Last; ++i)
    s_texFormatMap[i] = i;
}

uint32_t CGxDeviceD3d::ITexFormatMap(uint32_t format) {
  return format < GxTexFormats_Last ? s_texFormatMap[format] : (uint32_t)GxTex_Unknown;
}

// ---- upload ------------------------------------------------------------------------------------
// A texture whose Direct3D texture could not be made keeps its pending upload, so the next use
// tries again.
void CGxDeviceD3d::ITexUpload(CGxTex* texId) {
  if (!YASSERTTEXT(texId, "texId") || !m_context)
    return;
  if (texId->m_needsUpdate) {
    uint32_t start = 0, levels = 1, width = texId->m_width, height = texId->m_height;
    uint32_t filter = texId->m_flags.m_filter;
    bool     mipped = filter >= GxTex_LinearMipNearest && filter <= GxTex_Anisotropic && !texId->m_flags.m_generateMipMaps;
    if (mipped || texId->m_flags.m_singleLevel) {
      levels = Log2(width > height ? width : height) + 1;
      start  = Min(m_texLodShift, levels - 1);
      width  = width >> start ? width >> start : 1;
      height = height >> start ? height >> start : 1;
      if (texId->m_flags.m_singleLevel)
        levels = start + 1;
    }
    if (!texId->m_apiSpecificData)
      ITexCreate(texId, width, height, levels - start);
    if (!texId->m_apiSpecificData)
      return;
    if (texId->m_userFunc)
      ITexUploadLevels(texId, start, levels, width, height);
  }
  CGxDevice::ITexUpload(texId);
}

void CGxDeviceD3d::ITexCreate(CGxTex* texId, uint32_t width, uint32_t height, uint32_t levels) {
  if (!m_d3dDevice)
    return;
  texId->m_format = (EGxTexFormat)ITexFormatMap(texId->m_format);
  if (m_tex32Bit && m_texArgb8888Supported)
    texId->m_format = GxTex_Argb8888;
  bool    target = texId->m_flags.m_renderTarget;
  DWORD   usage  = (target ? D3DUSAGE_RENDERTARGET : 0) | (texId->m_flags.m_generateMipMaps ? D3DUSAGE_AUTOGENMIPMAP : 0);
  D3DPOOL pool   = target ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  YASSERTTEXT(ICheckTextureFormat(usage, s_GxTexFmtToD3dFmt[texId->m_format]),
              "ICheckTextureFormat(usage, s_GxTexFmtToD3dFmt[gxTex->m_format])");
  IDirect3DTexture9* tex = nullptr;
  HRESULT hr = m_d3dDevice->CreateTexture(width, height, levels, usage, s_GxTexFmtToD3dFmt[texId->m_format], pool,
                                          &tex, nullptr);
  if (hr != D3D_OK) {
    uint32_t format = texId->m_format;
    s_texFormatMap[format] = s_GxTexFmtFallback[format];
    texId->m_format = (EGxTexFormat)s_texFormatMap[format];
    if (!YASSERTTEXT(texId->m_format != GxTex_Unknown, "gxTex->m_format != GxTex_Unknown"))
      return;
    YASSERTTEXT(ICheckTextureFormat(0, s_GxTexFmtToD3dFmt[texId->m_format]),
                "ICheckTextureFormat(0, s_GxTexFmtToD3dFmt[gxTex->m_format])");
    tex = nullptr;
    hr = m_d3dDevice->CreateTexture(width, height, levels, usage, s_GxTexFmtToD3dFmt[texId->m_format], pool, &tex,
                                    nullptr);
    if (hr != D3D_OK) {
      GxDebugLog("Gx: (ERROR): Texture creation failure.\n");
      return;
    }
  }
  texId->m_apiSpecificData = tex;
}

// Levels start to numLevels - 1 from the callback into levels 0 on of the Direct3D texture. Only
// the dirty rectangle of an uncompressed level is written; DXT levels, whose rows are rows of
// 4 x 4 blocks, are written whole.
void CGxDeviceD3d::ITexUploadLevels(CGxTex* texId, uint32_t startLevel, uint32_t numLevels, uint32_t width,
                                    uint32_t height) {
  IDirect3DTexture9* tex = static_cast<IDirect3DTexture9*>(texId->m_apiSpecificData);
  uint32_t    pitch  = 0;
  const void* texels = nullptr;
  texId->m_userFunc(GxTex_Lock, texId->m_width, texId->m_height, 0, 0, texId->m_userArg, &pitch, &texels);
  bool dxt = IsDxt(texId->m_format) || IsDxt(texId->m_dataFormat);
  if (IsDxt(texId->m_format))
    YASSERTTEXT(width == (texId->m_width >> startLevel) && height == (texId->m_height >> startLevel),
                "w == (texId->m_width >> startLevel) && h == (texId->m_height >> startLevel)");
  const CiRect& dirty = texId->m_updateRect;
  for (uint32_t level = startLevel; level < numLevels; ++level) {
    texId->m_userFunc(GxTex_Latch, width, height, 0, level, texId->m_userArg, &pitch, &texels);
    if (!texId->m_flags.m_renderTarget) {
      IDirect3DSurface9* surface = nullptr;
      if (tex->GetSurfaceLevel(level - startLevel, &surface) != D3D_OK) {
        GxDebugLog("Gx: (ERROR): Unable to get mip level.\n");
        break;
      }
      RECT rect = {0, 0, (LONG)width, (LONG)height};
      if (!dxt) {
        rect.left   = (LONG)Min((uint32_t)dirty.minX >> level, width);
        rect.top    = (LONG)Min((uint32_t)dirty.minY >> level, height);
        rect.right  = (LONG)Min(((uint32_t)dirty.maxX >> level) + 1, width);
        rect.bottom = (LONG)Min(((uint32_t)dirty.maxY >> level) + 1, height);
      }
      D3DLOCKED_RECT locked;
      if (rect.left >= rect.right || rect.top >= rect.bottom) {
        surface->Release();
      } else if (surface->LockRect(&locked, &rect, D3DLOCK_NOSYSLOCK) != D3D_OK) {
        GxDebugLog("Gx: (ERROR): Texture lock failure.\n");
        surface->Release();
        break;
      } else {
        uint32_t bits = GxTexBitsPerTexel(texId->m_dataFormat);
        const uint8_t* source = static_cast<const uint8_t*>(texels);
        if (!dxt)
          source += (size_t)rect.top * pitch + (size_t)rect.left * bits / 8;
        BlitSize size = {rect.right - rect.left, rect.bottom - rect.top};
        // The source rows must hold the rectangle: a pitch shorter than a level row reads past it.
        GX_DEBUG_ASSERT(dxt || (size_t)pitch * 8 >= (size_t)width * bits, "pitch * 8 >= width * bits");
        Blit(size, 0, source, (int32_t)pitch, GxTexFormatToBlitFormat(texId->m_dataFormat), locked.pBits,
             locked.Pitch, GxTexFormatToBlitFormat(texId->m_format));
        surface->UnlockRect();
        surface->Release();
      }
    }
    width  = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  texId->m_userFunc(GxTex_Unlock, texId->m_width, texId->m_height, 0, 0, texId->m_userArg, &pitch, &texels);
  texId->m_needsCreation = 0;
}

// ---- release -------------------------------------------------------------------------------------
// Each released texture is marked whole for its next upload; before a reset (all 0) only render
// targets go, managed textures survive it.
void CGxDeviceD3d::ITexReleaseAll(int all) {
  for (uint32_t i = m_textures.Count(); i-- > 0;) {
    CGxTex* texId = m_textures.Data()[i];
    IDirect3DTexture9* tex = static_cast<IDirect3DTexture9*>(texId->m_apiSpecificData);
    if (!tex || (!all && !texId->m_flags.m_renderTarget))
      continue;
    tex->Release();
    texId->m_apiSpecificData = nullptr;
    texId->m_needsCreation   = 1;
    TexMarkDirty(texId, texId->EmptyRect(), 0);
  }
}

void CGxDeviceD3d::TexDestroy(CGxTex* texId) {
  if (IDirect3DTexture9* tex = static_cast<IDirect3DTexture9*>(texId->m_apiSpecificData))
    tex->Release();
  texId->m_apiSpecificData = nullptr;
  CGxDevice::TexDestroy(texId);
}
