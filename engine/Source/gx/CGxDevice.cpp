// CGxDevice: construction and destruction, device life, format and gamma, the window and render
// rectangles, frame capture, frame bookkeeping, transforms and the device log lines.
#include "gx/CGxDevice.h"

#include "gx/GxInt.h"
#include "gx/GxLog.h"
#include "Os/OsCpu.h"
#include "Os/Time.h"
#include "YErr.h"

#include <cmath>
#include <cstring>

using NQuillan::C34Matrix;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;
using NQuillan::CRect;

namespace {

// Process-wide, as the frame rate is: one device exists at a time.
GXTICKSOURCE s_tickSource;
// Zero means the rate has not been asked for yet. FrameTicksPerSecond then takes it from the
// processor clock on first use and keeps it.
uint64_t     s_ticksPerSecond;
uint64_t     s_lastTicks;
uint64_t     s_frameTicks[GX_FRAMERATE_RING];
uint32_t     s_frameIndex;

uint64_t FrameTicksNow() {
  return s_tickSource ? s_tickSource() : OsGetProcessorTicks();
}

uint64_t FrameTicksPerSecond() {
  if (!s_ticksPerSecond)
    s_ticksPerSecond = OsGetProcessorTicksPerSecond();
  return s_ticksPerSecond;
}

// Fills the three channels with one curve, entry i being 65535 * (i / 255) ^ gamma, cut to a whole
// number. With gamma 2, entry 51 is 0.2 squared times 65535, which gives 2621.
void BuildGammaRamp(CGxGammaRamp ramp, double gamma) {
  for (uint32_t i = 0; i < 256; ++i) {
    double   level = 65535.0 * std::pow((double)i / 255.0, gamma);
    // The range is tested on the double because converting an out-of-range double to an integer is
    // undefined. A negative gamma, for one, makes entry 0 infinite, and it is stored as 65535.
    uint16_t entry = (uint16_t)(level >= 65535.0 ? 65535 : level <= 0.0 ? 0 : (uint32_t)level);
    ramp[0][i] = ramp[1][i] = ramp[2][i] = entry;
  }
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------
CGxDevice::CGxDevice() {
  uint32_t vendor = 0;
  m_cpuFeatures = OsCpuGetFeatures(&vendor);
  BuildGammaRamp(m_gammaRamp, 1.0);
  memcpy(m_desktopGammaRamp, m_gammaRamp, sizeof m_gammaRamp);
  memset(m_poolVertexSize, 0, sizeof m_poolVertexSize);
  memset(m_poolIndexSize, 0, sizeof m_poolIndexSize);
  for (uint32_t format = 0; format < GxVertexBufferFormats_Last; ++format) {
    m_poolVertexSize[GxBWF_PerLock][format] = GX_POOL_PERLOCK_SIZE;
    m_poolIndexSize[GxBWF_PerLock][format]  = GX_POOL_PERLOCK_SIZE;
  }
  // The inline RsSet setters index the application states without looking at the count, so the
  // array must have its full size before a state is set.
  m_appRenderStates.SetCount(GxRenderStates_Last);
  m_hwRenderStates.SetCount(GxRenderStates_Last);
  // Zeroed entries are not dirty and have stack depth 0, which equals the count of the empty
  // mStackOffsets. A first change made before any push is therefore listed as dirty but not
  // journaled by IRsStore.
  memset(m_appRenderStates.Data(), 0, sizeof(CGxAppRenderState) * GxRenderStates_Last);
  memset(m_hwRenderStates.Data(), 0, sizeof(CGxStateBom) * GxRenderStates_Last);
  IRsSetDefaultValues();
}

// DeviceDestroy is not called from here, so it has to run earlier for the shared buffers to go
// through BufDestroy.
CGxDevice::~CGxDevice() {
  // Every texture's API object belongs to the back end, which must have released them all.
  for (uint32_t i = m_textures.Count(); i-- > 0;) {
    CGxTex* texId = m_textures[i];
    YASSERTTEXT(!texId->m_apiSpecificData, "0");
    delete texId;
  }
  m_textures.Clear();
  m_capturePixels.Clear();
  m_hwRenderStates.Clear();
  m_appRenderStates.Clear();
  m_bufList.UnlinkAll();
  IShaderTablesDestroy();
  // A level other than 0 at this point means that a push on the stack was not matched by a pop.
  for (const CGxMatrixStack& stack : m_texGen)
    YASSERTTEXT(stack.m_level == 0, "m_level == 0");
  for (const CGxMatrixStack& stack : m_xforms)
    YASSERTTEXT(stack.m_level == 0, "m_level == 0");
  m_primVertexArray.Clear();
  for (TYGrowableArray<NQuillan::C2Vector>& array : m_primTexCoordArray)
    array.Clear();
  m_primNormalArray.Clear();
  m_primColorArray.Clear();
  m_primIndexArray.Clear();
  m_pushedStates.Clear();
  mStackOffsets.Clear();
  m_dirtyStates.Clear();
}

// ---- device life -----------------------------------------------------------------------------
int CGxDevice::DeviceCreate(OsWindow* window, const CGxFormat* format) {
  (void)window;   // the back end keeps it
  // One minimal buffer, of one vertex and one index, is made per vertex format. The call is
  // virtual, so a back end's own BufCreate runs here and must be ready for it before the base
  // version is called.
  for (uint32_t f = 0; f < GxVertexBufferFormats_Last; ++f)
    m_sharedBufs[f] = BufCreate(GxBWF_PerLock, f, 1, 1, nullptr, nullptr);
  if (format)
    m_format = *format;
  return 1;
}

int CGxDevice::DeviceCreate(OSWINDOWPROC windowProc, const CGxFormat* format) {
  m_windowProc = windowProc;
  for (uint32_t f = 0; f < GxVertexBufferFormats_Last; ++f)
    m_sharedBufs[f] = BufCreate(GxBWF_PerLock, f, 1, 1, nullptr, nullptr);
  // Unlike the OsWindow overload, which copies the format itself, this one goes through the
  // virtual DeviceSetFormat, so a back end's override runs and its result becomes the result of
  // creation.
  return DeviceSetFormat(format);
}

void CGxDevice::DeviceDestroy() {
  m_windowProc = nullptr;
  // The loop variable is a reference so that BufDestroy gets the address of the member itself, not
  // that of a copy.
  for (CGxBuf*& buf : m_sharedBufs)
    BufDestroy(&buf);
}

// A null format keeps the current one.
int CGxDevice::DeviceSetFormat(const CGxFormat* format) {
  if (format)
    m_format = *format;
  return 1;
}

void CGxDevice::DeviceSetTexLodShift(uint32_t shift) {
  m_texLodShift = shift;
}

void CGxDevice::DeviceSetGammaRamp(const CGxGammaRamp ramp) {
  // A caller may pass the device's own ramp, and memcpy must not be given overlapping memory. The
  // size is taken from the member because the parameter is really a pointer.
  if (ramp != m_gammaRamp)
    memcpy(m_gammaRamp, ramp, sizeof m_gammaRamp);
}

// Rebuilds the stored ramp only. The desktop ramp is left alone, and nothing is sent to the
// display at this level.
void CGxDevice::DeviceSetGamma(float gamma) {
  BuildGammaRamp(m_gammaRamp, gamma);
}

void CGxDevice::DeviceSetTex32Bit(uint32_t flag) {
  m_tex32Bit = flag;
}

int CGxDevice::DeviceOverride(uint32_t override, uint32_t value) {
  GxLog("DeviceOverride(): %d set to %d", (int)override, (int)value);
  return 1;
}

// ---- window, render rectangle, capture -------------------------------------------------------
void CGxDevice::SetWindowRect(const CRect& rect) {
  m_windowRect = rect;
  // This replaces a render rectangle set earlier by SetRenderRect or DeviceSetRenderTarget, so a
  // smaller one has to be set after the window rectangle.
  m_renderRect = rect;
}

void CGxDevice::SetRenderRect(const CRect& rect) {
  m_renderRect = rect;
}

void CGxDevice::DeviceSetRenderTarget(uint32_t index, CGxTex* texture, uintptr_t word) {
  if (!YASSERTTEXT(index < GX_RENDERTARGETS, "index < GX_RENDERTARGETS"))
    return;
  // A null texture empties the slot. If target 0 holds a texture 512 wide and 256 high, emptying
  // target 1 leaves the render rectangle at b 256, r 512; with both empty it returns to the window
  // rectangle. The index ^ 1 below finds the other slot only while there are exactly two.
  m_renderTargets[index].m_texture = texture;
  m_renderTargets[index].m_word    = word;
  // The size comes from the texture given; while the other target holds one, from that one.
  CGxTex* sized = texture ? texture : m_renderTargets[index ^ 1].m_texture;
  if (sized)
    m_renderRect = CRect(0.0f, 0.0f, (float)sized->m_height, (float)sized->m_width);
  else
    m_renderRect = m_windowRect;
}

void CGxDevice::DeviceRequestCapture() {
  m_captureRequested = 1;
}

// The pixels stay owned by the device, and the pointer is good only until the capture array is
// refilled or released. It is null when nothing is held.
void CGxDevice::DeviceGetCapture(uint32_t* width, uint32_t* height, const CImVector** pixels) {
  *width  = m_captureWidth;
  *height = m_captureHeight;
  *pixels = m_capturePixels.Count() ? m_capturePixels.Data() : nullptr;
}

void CGxDevice::ICaptureFrame() {
  // The size is taken from the right and bottom edges, measured from the origin. An edge at or
  // below zero gives 0, since a negative float must not be converted to an unsigned number.
  m_captureWidth  = m_renderRect.r > 0.0f ? (uint32_t)m_renderRect.r : 0;
  m_captureHeight = m_renderRect.b > 0.0f ? (uint32_t)m_renderRect.b : 0;
  DeviceReadColor(CiRect(0, 0, (int32_t)m_captureHeight, (int32_t)m_captureWidth), m_capturePixels);
}

void CGxDevice::ReleaseCapture() {
  m_capturePixels.Clear();
  m_captureWidth  = 0;
  m_captureHeight = 0;
}

// Each edge is moved on one side only, so a rectangle wholly outside comes back inverted. With
// render rows 0 to 600, rows 700 to 800 become minY 700 and maxY 600, and the caller must treat
// that as empty.
void CGxDevice::IClampToRenderRect(CiRect* rect) const {
  int32_t minY = (int32_t)m_renderRect.t, minX = (int32_t)m_renderRect.l;
  int32_t maxY = (int32_t)m_renderRect.b, maxX = (int32_t)m_renderRect.r;
  rect->minY = rect->minY < minY ? minY : rect->minY;
  rect->minX = rect->minX < minX ? minX : rect->minX;
  rect->maxY = rect->maxY > maxY ? maxY : rect->maxY;
  rect->maxX = rect->maxX > maxX ? maxX : rect->maxX;
}

// ---- frames ------------------------------------------------------------------------------------
void CGxDevice::SetTickSource(GXTICKSOURCE ticks, uint64_t ticksPerSecond) {
  s_tickSource     = ticks;
  s_ticksPerSecond = ticks ? ticksPerSecond : 0;
  // The start time is read from the new source so that the first frame is not measured across two
  // different clocks.
  s_lastTicks      = ticks ? ticks() : 0;
  s_frameIndex     = 0;
  memset(s_frameTicks, 0, sizeof s_frameTicks);
}

uint32_t CGxDevice::IFrameRate() {
  uint64_t now = FrameTicksNow();
  // The newest frame time overwrites the oldest. With 1,000,000 ticks per second and eight frames
  // of 20,000 ticks, the sum is 160,000 and the rate 8,000,000 / 160,000 = 50.
  s_frameTicks[s_frameIndex] = now - s_lastTicks;
  uint64_t sum = 0;
  for (uint64_t ticks : s_frameTicks)
    sum += ticks;
  // The lower limit also keeps a sum of zero from reaching the division.
  uint32_t fps = sum <= GX_FRAMERATE_MINTICKS ? GX_FRAMERATE_FAST
                                              : (uint32_t)(FrameTicksPerSecond() * GX_FRAMERATE_RING / sum);
  s_frameIndex = (s_frameIndex + 1) % GX_FRAMERATE_RING;
  s_lastTicks  = now;
  return fps;
}

void CGxDevice::SceneSetClearColor(CImVector color) {
  m_clearColor = color;
}

void CGxDevice::ScenePresent(uint32_t flags) {
  (void)flags;
  m_perfCountersCur[GxPerf_Frame] += 1;
  m_perfCountersCur[GxPerf_Fps] = IFrameRate();
  // The request ends here, so a back end has to act on it before it calls this version.
  m_captureRequested = 0;
  memcpy(m_perfCounters, m_perfCountersCur, sizeof m_perfCounters);
  // Texture count and texture bytes are running totals and carry over, while the other counters
  // start again at zero. The loop clears the frame number too, and it is put back from the
  // published copy afterwards.
  for (uint32_t i = 0; i < GxPerfCounters_Last; ++i)
    if (i != GxPerf_Textures && i != GxPerf_TextureBytes)
      m_perfCountersCur[i] = 0;
  m_perfCountersCur[GxPerf_Frame] = m_perfCounters[GxPerf_Frame];
}

void CGxDevice::SceneClear(uint32_t mask) {
  (void)mask;
}

// Reads the counters of the last presented frame, not those still being counted. An unknown number
// gives 0.
uint32_t CGxDevice::PerfCounterGet(uint32_t counter) const {
  return counter < GxPerfCounters_Last ? m_perfCounters[counter] : 0;
}

// ---- transforms ------------------------------------------------------------------------------
void CGxDevice::XformSetViewport(float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
  m_viewport[0] = minX;
  m_viewport[1] = maxX;
  m_viewport[2] = minY;
  m_viewport[3] = maxY;
  m_viewport[4] = minZ;
  m_viewport[5] = maxZ;
}

void CGxDevice::XformSetProjection(const C44Matrix& matrix) {
  m_projection = matrix;
}

void CGxDevice::XformSetView(const C44Matrix& matrix) {
  // Overwrites the top of the view stack in place, without a push, so a caller who needs the old
  // matrix must push first.
  m_xforms[GxXform_View].Top() = matrix;
}

void CGxDevice::XformSetBones(uint32_t numBones, const C34Matrix* matrices) {
  m_numBones = numBones;
  // Only the pointer is kept, so the caller's matrices must stay alive and in place as long as the
  // device may read them.
  m_bones    = matrices;
}

void CGxDevice::VertexShaderSelect(uint32_t shader) {
  m_vertexShader = shader;
}

// ---- the device log --------------------------------------------------------------------------
void CGxDevice::ICapsDump(const CGxCaps& caps) const {
  GxLog("Caps:");
  GxLog("\tnumTmus: %d", (int)caps.m_numTmus);
  GxLog("\ttexFmtDxt: %d", (int)caps.m_texFmtDxt);
  // The label has always shown the trilinear word; kept as the log readers know it.
  GxLog("\ttexFilterAnisotropic: %d, %d", (int)caps.m_texFilterTrilinear, (int)caps.m_maxTexAnisotropy);
  GxLog("\trttFormat: %d, %d", (int)caps.m_rttFormatArgb8888, (int)caps.m_rttFormatRgb565);
  GxLog("\tpixelShaderTarget: %d", caps.m_pixelShaderTarget);
  GxLog("\tvertexShaderTarget: %d", caps.m_vertexShaderTarget);
}

void CGxDevice::IFormatDump(const CGxFormat& format) const {
  // The windowed line leaves out the refresh rate and the color format, which are printed for
  // fullscreen only.
  if (format.m_window)
    GxLog("\tFormat: %d x %d Window, %s", (int)format.m_size[0], (int)format.m_size[1],
          GxColorFormatName(format.m_depthFormat));
  else
    GxLog("\tFormat %d x %d @ %d Fullscreen, %s, %s", (int)format.m_size[0], (int)format.m_size[1],
          (int)format.m_refreshRate, GxColorFormatName(format.m_colorFormat), GxColorFormatName(format.m_depthFormat));
}
