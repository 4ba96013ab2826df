// CGxDeviceD3d: the capability record from the adapter's capabilities and texture formats.
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

namespace {

// Pixel shader versions 1.1, 1.2, 1.3 and 1.4, and 2.0, as shader targets; -1 for any other.
int32_t PixelShaderTarget(DWORD version) {
  // The low word holds the major and minor version; Direct3D sets the high word to mark a pixel
  // shader. 0xFFFF0200 becomes 0x0200 and so Target_ps_2_0, while version 3.0 gives -1.
  switch (version & 0xFFFF) {
    case 0x0101: return CGxPixelShader::Target_ps_1_1;
    case 0x0102: return 1;
    case 0x0103:
    case 0x0104: return 2;
    case 0x0200: return CGxPixelShader::Target_ps_2_0;
    default:     return -1;
  }
}

}  // namespace

int CGxDeviceD3d::ICheckTextureFormat(DWORD usage, D3DFORMAT format) {
  // The answer depends on m_devAdapterFormat, so ICreateD3dDevice sets that before it calls
  // ICapsFill. Without a loaded library the result is 0.
  return m_d3d && m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_devAdapterFormat, usage,
                                           D3DRTYPE_TEXTURE, format) == D3D_OK;
}

void CGxDeviceD3d::ICapsFill() {
  const D3DCAPS9& d = m_d3dCaps;
  CGxCaps& c = m_caps;
  c.m_numTmus              = d.MaxSimultaneousTextures < GX_D3D_MAX_TMUS ? d.MaxSimultaneousTextures : GX_D3D_MAX_TMUS;
  c.m_texelCenter          = 0;
  c.m_word2                = 1;
  c.m_maxTextureSize       = d.MaxTextureWidth < GX_D3D_MAX_TEXSIZE ? d.MaxTextureWidth : GX_D3D_MAX_TEXSIZE;
  c.m_colorRgba            = 0;   // vertex colours are written as CImVector, blue in the lowest byte
  c.m_texOpFlags[0]        = (d.TextureOpCaps & D3DTEXOPCAPS_ADD) != 0;
  c.m_texOpFlags[1]        = (d.TextureOpCaps & (D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG2)) != 0;
  c.m_maxVertexIndex       = d.MaxVertexIndex;
  c.m_texFilterTrilinear   = (d.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR) != 0;
  // Needs both the filter and a degree of at least 2, since a maximum of 1 means no anisotropy.
  c.m_texFilterAnisotropic = (d.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && d.MaxAnisotropy >= 2;
  // A reported 0 becomes 1, so the maximum is at least 1.
  c.m_maxTexAnisotropy     = d.MaxAnisotropy ? d.MaxAnisotropy : 1;
  c.m_lodBias              = (d.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) != 0;
  c.m_depthBias            = (d.RasterCaps & D3DPRASTERCAPS_DEPTHBIAS) != 0;
  c.m_pixelShaderTarget    = PixelShaderTarget(d.PixelShaderVersion);
  m_texArgb8888Supported   = ICheckTextureFormat(0, D3DFMT_A8R8G8B8);
  // One flag covers all three compressed formats, so a single missing one turns it off.
  c.m_texFmtDxt = ICheckTextureFormat(0, D3DFMT_DXT1) && ICheckTextureFormat(0, D3DFMT_DXT3) &&
                  ICheckTextureFormat(0, D3DFMT_DXT5);
  c.m_generateMipMaps = 0;
  // The capability bit alone is not enough: each of the four colour formats must also accept
  // automatic mipmaps, because one flag stands for them all.
  if (d.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP)
    c.m_generateMipMaps = ICheckTextureFormat(D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8) &&
                          ICheckTextureFormat(D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A4R4G4B4) &&
                          ICheckTextureFormat(D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A1R5G5B5) &&
                          ICheckTextureFormat(D3DUSAGE_AUTOGENMIPMAP, D3DFMT_R5G6B5);
  c.m_rttFormatArgb8888 = ICheckTextureFormat(D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8);
  c.m_rttFormatRgb565   = ICheckTextureFormat(D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5);
}
