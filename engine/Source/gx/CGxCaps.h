// CGxCaps: what the hardware behind a device can do, filled by the back end when it creates its
// context and read through GxCaps(). 26 words, all 0 at construction except the anisotropy.
#pragma once

#include <cstdint>

struct CGxCaps {
  uint32_t          m_numTmus              = 0;    // 0: texture units, at most 4
  uint32_t          m_texelCenter          = 0;    // 1: texel centres need no correction
  uint32_t          m_word2                = 0;    // 2: 1 on both back ends
  uint32_t          m_maxTextureSize       = 0;    // 3: texels per side, at most 512
  uint32_t          m_texOpFlags[2]        = {0, 0};   // 4, 5: texture operations (Direct3D)
  uint32_t          m_colorRgba            = 0;    // 6: vertex colours in red-green-blue-alpha order
  uint32_t          m_texFmtDxt            = 0;    // 7
  uint32_t          m_maxVertexIndex       = 0;    // 8: Direct3D only
  uint32_t          m_generateMipMaps      = 0;    // 9
  uint32_t          m_word10               = 0;    // 10
  uint32_t          m_rttFormatArgb8888    = 0;    // 11: 32-bit render-target textures
  uint32_t          m_word12[2]            = {0, 0};   // 12, 13
  uint32_t          m_rttFormatRgb565      = 0;    // 14: 16-bit render-target textures
  uint32_t          m_word15[3]            = {0, 0, 0};   // 15 .. 17
  uint32_t          m_rttOrientation       = 0;    // 18: 0: the OpenGL back end flips into textures
  int32_t           m_pixelShaderTarget    = 0;    // 19: -1 none, else a CGxPixelShader target
  int32_t           m_vertexShaderTarget   = 0;    // 20: -1 none, else a vertex-shader target
  uint32_t          m_texFilterTrilinear   = 0;    // 21
  uint32_t          m_texFilterAnisotropic = 0;    // 22
  uint32_t          m_maxTexAnisotropy     = 1;    // 23: at least 1
  uint32_t          m_depthBias            = 0;    // 24: polygon offset (Direct3D)
  uint32_t          m_lodBias              = 0;    // 25: mip LOD bias (Direct3D)
};

static_assert(sizeof(CGxCaps) == 26 * 4);
