// CGxDeviceTest: a back end for tests. It records every state the base sends to the hardware and
// every constants flush, keeps buffers as plain records, reads back a synthetic frame, and
// reports a window rectangle the test sets. Install it as the current device to drive the flat
// interface without a graphics API.
#pragma once

#include "gx/GxApi.h"

#include <cstdint>
#include <vector>

// Colour of the synthetic frame at a pixel.
inline NQuillan::CImVector GxTestPixel(int32_t x, int32_t y) {
  return NQuillan::CImVector(0xFF000000u | (uint32_t)(y & 0xFFF) << 12 | (uint32_t)(x & 0xFFF));
}

class CGxDeviceTest : public CGxDevice {
public:
  struct SentState {
    EGxRenderState  which;
    CGxStateValue   value;
  };
  struct ConstantsFlush {
    CGxShaderParamList* list;
    int             force;
  };
  // One level the texel source supplied during an upload, copied out.
  struct TexelLevel {
    uint32_t        level;
    uint32_t        width;
    uint32_t        height;
    uint32_t        stride;
    std::vector<uint8_t> bytes;   // empty when the source gave no texels
  };
  // An upload that pulled texels: the commands in order and the levels.
  struct TexelUpload {
    CGxTex*         texture;
    std::vector<uint32_t>   commands;
    std::vector<TexelLevel> levels;
  };

                    CGxDeviceTest();
                    ~CGxDeviceTest() override;

  // ---- what was recorded -----------------------------------------------------------------------
  TYGrowableArray<SentState>      m_sent;
  TYGrowableArray<ConstantsFlush> m_flushes;
  uint32_t          m_uploads        = 0;      // ITexUpload calls that found work
  // Each created texture gets a stand-in API object (so destruction can be checked).
  bool              m_texApiData     = false;
  // What the next DeviceReadColor returns.
  int               m_readResult     = 1;
  // Uploads call the texel source as a back end does: command 0 with the full size, 1 for each
  // level sent (all of a mip chain for a mip filter without generated mips), then 2.
  bool              m_pullTexels     = true;
  std::vector<TexelUpload> m_texelUploads;   // of the textures that still exist

  // The latest upload of a texture that pulled texels, or null.
  const TexelUpload* LastTexelUpload(const CGxTex* texId) const;
  void              SetCaps(const CGxCaps& caps) { m_caps = caps; }

  void              ClearRecords()               { m_sent.SetCount(0); m_flushes.SetCount(0); }
  uint32_t          SentCount(EGxRenderState which) const;
  void              SetTestWindowRect(const NQuillan::CRect& rect) { SetWindowRect(rect); }

  // ---- the operations ----------------------------------------------------------------------------
  void              ITexUpload           (CGxTex* texId) override;
  void              IRsSendToHw          (EGxRenderState which) override;
  void              IShaderConstantsFlush(CGxShaderParamList* list, int force) override;
  OsWindow*         DeviceWindowHandle   () override { return nullptr; }
  int               DeviceReadColor      (const NQuillan::CiRect& rect, TYGrowableArray<NQuillan::CImVector>& pixels) override;
  int               DeviceReadDepth      (const NQuillan::CiRect& rect, TYGrowableArray<float>& values) override;
  int               DeviceWindowEvent    (uint32_t event, const NQuillan::CRect* rect, uintptr_t word) override;
  int               DeviceWindowRect     (NQuillan::CRect* rect) override;
  int               DeviceWindowScreenRect(NQuillan::CRect* rect) override;
  int               DeviceWindowVisible  () override;
  int               DeviceOverride       (uint32_t override, uint32_t value) override;
  void              ScenePresent         (uint32_t flags) override;
  CGxBuf*           BufCreate            (uint32_t writeFreq, uint32_t format, uint32_t numVertices,
                                          uint32_t numIndices, GXBUFFILLCALLBACK fillCallback, void* fillArg) override;
  void              BufDestroy           (CGxBuf** buf) override;
  int               TexCreateEx          (EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags,
                                          EGxTexFormat format, EGxTexFormat dataFormat, CGxTexFlags flags,
                                          void* userArg, GXTEXCALLBACK userFunc, CGxTex** texId) override;
  int               TexCreate            (uint32_t width, uint32_t height, EGxTexFormat format, CGxTexFlags flags,
                                          void* userArg, GXTEXCALLBACK userFunc, CGxTex** texId) override;
  void              TexDestroy           (CGxTex* texId) override;

private:
  void              PullTexels           (CGxTex* texId);
};

// A test back end whose buffer locks run the buffer's fill callback as a driver that maps no
// memory does: the callback supplies the vertices and 16-bit indices. BufFilled sees what it
// supplied, before the next lock reuses the memory.
class CGxDeviceFillTest : public CGxDeviceTest {
public:
  void              BufLock              (CGxBuf* buf) override;

  bool              m_runFills       = true;   // off: a lock fills nothing

protected:
  virtual void      BufFilled            (CGxBuf*, const CGxBufLockRecord&) {}
};

// Makes the device current (null: none); returns the one it replaces. For tests only.
CGxDevice* GxDevTestInstall(CGxDevice* device);

// A test back end, created with its shared buffers and current while the object lives.
class CGxTestDeviceScope {
public:
                    CGxTestDeviceScope();
                    ~CGxTestDeviceScope();
  CGxDeviceTest*    operator->()       { return m_device; }
  CGxDeviceTest&    operator*()        { return *m_device; }
  CGxDeviceTest*    Get()              { return m_device; }

private:
  CGxDeviceTest*    m_device;
  CGxDevice*        m_previous;
};
