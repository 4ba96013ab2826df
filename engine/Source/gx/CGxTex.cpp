// CGxTex: the texture record and its flags word.
#include "gx/CGxTex.h"

#include "gx/CGxDevice.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <cstring>

using NQuillan::CiRect;

namespace {

// Gives texel sizes, packs sampling flags into one comparable 32-bit word, and starts each texture
// record with creation, upload and flag update all pending for the back end.
constexpr uint32_t s_bitsPerTexel[GxTexFormats_Last] = {0, 32, 16, 16, 16, 4, 8, 8};

}  // namespace

// A number past the table gives 0, as the unknown format does. 64 by 64 texels of GxTex_Dxt1 take
// 64 * 64 * 4 / 8 = 2048 bytes.
uint32_t GxTexBitsPerTexel(uint32_t format) {
  return format < GxTexFormats_Last ? s_bitsPerTexel[format] : 0;
}

CGxTexFlags::CGxTexFlags(EGxTexFilter filter, uint32_t wrapU, uint32_t wrapV, uint32_t singleLevel,
                         uint32_t generateMipMaps, uint32_t renderTarget, uint32_t maxAnisotropy) {
  if (g_theGxDevicePtr) {
    const CGxCaps& caps = g_theGxDevicePtr->m_caps;
    if (!(filter == GxTex_Anisotropic ? caps.m_texFilterAnisotropic : 1))
      YErrReportError(YERR_ASSERTION, __FILE__, __LINE__,
                      "filter == GxTex_Anisotropic ? GxCaps().m_texFilterAnisotropic : 1", 0, 1);
    if (maxAnisotropy > caps.m_maxTexAnisotropy)
      maxAnisotropy = caps.m_maxTexAnisotropy;
  }
  m_filter          = (uint32_t)filter & 7;
  m_wrapU           = wrapU & 1;
  m_wrapV           = wrapV & 1;
  m_singleLevel     = singleLevel & 1;
  m_generateMipMaps = generateMipMaps & 1;
  m_renderTarget    = renderTarget & 1;
  // Five bits hold at most 31; without this limit 32 would be stored as 0.
  m_maxAnisotropy   = maxAnisotropy > 31 ? 31 : maxAnisotropy;
  // Word() takes in these bits too, so they must be set for equal flags to compare equal.
  m_unused          = 0;
}

uint32_t CGxTexFlags::Word() const {
  uint32_t word;
  memcpy(&word, this, sizeof word);
  return word;
}

// Takes the bits as they are: the constructor's clamp to the device's maximum is not applied to
// them.
CGxTexFlags CGxTexFlags::FromWord(uint32_t word) {
  CGxTexFlags flags;
  memcpy(static_cast<void*>(&flags), &word, sizeof word);
  return flags;
}

// The rectangle takes the height before the width: 256 wide by 64 high gives (0, 0, 64, 256).
CGxTex::CGxTex(EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags, EGxTexFormat format,
               EGxTexFormat dataFormat, CGxTexFlags flags, void* userArg, GXTEXCALLBACK userFunc)
    : m_needsUpdate(1), m_needsCreation(1), m_needsFlagUpdate(1), m_updateRect(0, 0, (int32_t)height, (int32_t)width),
      m_updatedLevels{-1, -1}, m_lastFrameUsed(0xFFFFFFFF), m_width(width), m_height(height), m_createFlags(createFlags),
      m_target(target), m_format(format), m_dataFormat(dataFormat), m_flags(flags), m_userArg(userArg),
      m_userFunc(userFunc), m_apiSpecificData(nullptr) {}
