// CGxTex: the device's texture object. It carries no texels: size, format, sampling flags, the
// rectangle changed since the last upload, and the texel callback through which the back end
// pulls the texels level by level when it uploads.
#pragma once

#include "Quillan/CiRect.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
enum EGxTexFormat {
  GxTex_Unknown  = 0,
  GxTex_Argb8888 = 1,
  GxTex_Argb4444 = 2,
  GxTex_Argb1555 = 3,
  GxTex_Rgb565   = 4,
  GxTex_Dxt1     = 5,
  GxTex_Dxt3     = 6,
  GxTex_Dxt5     = 7,
  GxTexFormats_Last = 8
};

enum EGxTexFilter {
  GxTex_Nearest          = 0,
  GxTex_Linear           = 1,
  GxTex_LinearMipNearest = 2,
  GxTex_LinearMipLinear  = 3,
  GxTex_Anisotropic      = 4
};

enum EGxTexTarget { GxTex_2d = 0, GxTex_CubeMap = 1, GxTex_Target2 = 2, GxTexTargets_Last = 3 };

// Commands of the texel callback.
enum EGxTexCommand { GxTex_Lock = 0, GxTex_Latch = 1, GxTex_Unlock = 2 };

constexpr uint32_t Gx_MinTexWidth  = 8;
constexpr uint32_t Gx_MinTexHeight = 8;
constexpr uint32_t Gx_MaxTexWidth  = 512;
constexpr uint32_t Gx_MaxTexHeight = 512;
constexpr float    Gx_MinTexAspect = 0.125f;
constexpr float    Gx_MaxTexAspect = 8.0f;

// Bits per texel of each format.
uint32_t GxTexBitsPerTexel(uint32_t format);

// ---- types -----------------------------------------------------------------------------------
// Texel callback: lock (the full size, level 0), latch one level (fill the row pitch in bytes
// and a pointer to the level's texels in the data format), unlock.
typedef void (*GXTEXCALLBACK)(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                              uint32_t level, void* userArg, uint32_t* texelStrideInBytes,
                              const void** texels);

// Sampling flags, one 32-bit word.
struct CGxTexFlags {
  uint32_t          m_filter          : 3;   // EGxTexFilter
  uint32_t          m_wrapU           : 1;   // repeat; clear: clamp
  uint32_t          m_wrapV           : 1;
  uint32_t          m_singleLevel     : 1;   // upload the LOD-shifted top level only
  uint32_t          m_generateMipMaps : 1;   // the API makes the mip levels
  uint32_t          m_renderTarget    : 1;   // the callback is not asked for texels
  uint32_t          m_maxAnisotropy   : 5;
  uint32_t          m_unused          : 19;

                    CGxTexFlags() : CGxTexFlags(GxTex_Nearest, 0, 0, 0, 0, 0, 0) {}
  // The anisotropy is clamped to the current device's maximum; an anisotropic filter needs the
  // device's support (asserted). Without a device neither is checked.
                    CGxTexFlags(EGxTexFilter filter, uint32_t wrapU, uint32_t wrapV, uint32_t singleLevel,
                                uint32_t generateMipMaps, uint32_t renderTarget, uint32_t maxAnisotropy);

  uint32_t          Word() const;
  static CGxTexFlags FromWord(uint32_t word);
  bool              operator==(const CGxTexFlags& o) const { return Word() == o.Word(); }
  bool              operator!=(const CGxTexFlags& o) const { return Word() != o.Word(); }
};
static_assert(sizeof(CGxTexFlags) == 4);

class CGxTex {
public:
                    CGxTex(EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags,
                           EGxTexFormat format, EGxTexFormat dataFormat, CGxTexFlags flags, void* userArg,
                           GXTEXCALLBACK userFunc);

  NQuillan::CiRect  WholeRect() const   { return NQuillan::CiRect(0, 0, (int32_t)m_height, (int32_t)m_width); }
  NQuillan::CiRect  EmptyRect() const   { return NQuillan::CiRect((int32_t)m_height, (int32_t)m_width, 0, 0); }

  uint8_t           m_needsUpdate;        // an upload is pending
  uint8_t           m_needsCreation;      // the back end must (re)create its API texture
  uint8_t           m_needsFlagUpdate;    // flags changed since the back end applied them
  NQuillan::CiRect  m_updateRect;         // the area to upload
  int16_t           m_updatedLevels[2];   // -1: not read by the base
  uint32_t          m_lastFrameUsed;      // 0xFFFFFFFF until first counted
  uint32_t          m_width;
  uint32_t          m_height;
  uint32_t          m_createFlags;        // the creation word of GxTexCreateEx
  EGxTexTarget      m_target;
  EGxTexFormat      m_format;
  EGxTexFormat      m_dataFormat;         // the format the callback supplies
  CGxTexFlags       m_flags;
  void*             m_userArg;
  GXTEXCALLBACK     m_userFunc;
  void*             m_apiSpecificData;    // the back end's API texture
};

// The inputs of GxTexCreate and GxTexCreateEx as records (and what GxTexParms copies out).
struct CGxTexParms {
  uint32_t          width;
  uint32_t          height;
  EGxTexFormat      format;
  CGxTexFlags       flags;
  void*             userArg;
  GXTEXCALLBACK     userFunc;
};

struct CGxTexParmsEx {
  EGxTexTarget      target;
  uint32_t          width;
  uint32_t          height;
  uint32_t          createFlags;
  EGxTexFormat      format;
  EGxTexFormat      dataFormat;
  CGxTexFlags       flags;
  void*             userArg;
  GXTEXCALLBACK     userFunc;
};
