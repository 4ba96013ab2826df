// CGxDeviceTest: the recording back end.
#include "gx/Test/CGxDeviceTest.h"

using NQuillan::CImVector;
using NQuillan::CiRect;
using NQuillan::CRect;

namespace {

// Stands in for a real back end: it records what the base device sends to the hardware and answers
// window and read-back queries with made-up results. Most overrides run the CGxDevice version and
// add bookkeeping around it, while state sends, constant flushes and reads are handled here alone.
// Buffers are owned through m_bufList from BufCreate until BufDestroy or the destructor.
// CGxTestDeviceScope installs such a device as the global one and puts the previous one back
// afterwards.
int TexApiObject;   // what the stand-in API object points at

}  // namespace

// Both render-target formats, as the OpenGL back end on a 32-bit and a 16-bit framebuffer.
CGxDeviceTest::CGxDeviceTest() {
  SetWindowRect(CRect(0.0f, 0.0f, 480.0f, 640.0f));
  m_caps.m_rttFormatArgb8888 = 1;
  m_caps.m_rttFormatRgb565   = 1;
}

// Textures and buffers the test left behind belong to this back end: release their API side so
// the base's own checks stay the tests' business.
CGxDeviceTest::~CGxDeviceTest() {
  // Ends because deleting a buffer unlinks it, which moves the head on. The call resolves to this
  // class's BufDestroy, as virtual calls in a destructor do.
  while (CGxBuf* buf = m_bufList.Head())
    BufDestroy(&buf);
}

uint32_t CGxDeviceTest::SentCount(EGxRenderState which) const {
  uint32_t n = 0;
  for (uint32_t i = 0; i < m_sent.Count(); ++i)
    n += m_sent[i].which == which;
  return n;
}

// Counts and pulls only when the texture is marked for update, and reads the mark before the base
// upload runs.
void CGxDeviceTest::ITexUpload(CGxTex* texId) {
  m_uploads += texId->m_needsUpdate ? 1 : 0;
  if (texId->m_needsUpdate && m_pullTexels && texId->m_userFunc && !texId->m_flags.m_renderTarget)
    PullTexels(texId);
  CGxDevice::ITexUpload(texId);
}

// Searches from the newest record back, so a texture uploaded several times yields its latest
// copy.
const CGxDeviceTest::TexelUpload* CGxDeviceTest::LastTexelUpload(const CGxTex* texId) const {
  for (size_t i = m_texelUploads.size(); i-- > 0;)
    if (m_texelUploads[i].texture == texId)
      return &m_texelUploads[i];
  return nullptr;
}

// The levels an OpenGL upload sends: one, or the whole chain from the LOD-shifted top for a mip
// filter without generated mips; bit 5 sends the shifted top alone.
void CGxDeviceTest::PullTexels(CGxTex* texId) {
  // For a mipped 256 x 64 texture and a LOD shift of 2, count becomes 9 and first 2, so the levels
  // run from 2 at 64 x 16 to 8 at 1 x 1. With the single-level flag, count becomes 3 and level 2
  // goes alone.
  TexelUpload upload;
  upload.texture = texId;
  CGxTexFlags flags   = texId->m_flags;
  bool        mipped  = flags.m_filter >= GxTex_LinearMipNearest && !flags.m_generateMipMaps;
  uint32_t    count   = 1, first = 0, w = texId->m_width, h = texId->m_height;
  if (mipped || flags.m_singleLevel) {
    for (uint32_t side = w > h ? w : h; side > 1; side >>= 1)
      ++count;
    // Clamped to the last level, so a large shift still sends the 1 x 1 level.
    first = m_texLodShift < count - 1 ? m_texLodShift : count - 1;
    w = w >> first ? w >> first : 1;
    h = h >> first ? h >> first : 1;
    count = flags.m_singleLevel ? first + 1 : count;
  }
  uint32_t    stride = 0;
  const void* texels = nullptr;
  upload.commands.push_back(GxTex_Lock);
  // Lock and Unlock pass the full texture size and level 0; each Latch passes the size of its own
  // level.
  texId->m_userFunc(GxTex_Lock, texId->m_width, texId->m_height, 0, 0, texId->m_userArg, &stride, &texels);
  for (uint32_t level = first; level < count; ++level) {
    stride = 0;
    texels = nullptr;
    upload.commands.push_back(GxTex_Latch);
    texId->m_userFunc(GxTex_Latch, w, h, 0, level, texId->m_userArg, &stride, &texels);
    TexelLevel copy{level, w, h, stride, {}};
    uint32_t   format = texId->m_dataFormat;
    // DXT data is counted in 4 x 4 blocks, rounded up: a 2 x 2 DXT1 level still takes one block of
    // 8 bytes. Other formats take the callback's stride times the height.
    size_t     bytes  = format >= GxTex_Dxt1 && format <= GxTex_Dxt5
                            ? (size_t)((w + 3) / 4) * ((h + 3) / 4) * (format == GxTex_Dxt1 ? 8 : 16)
                            : (size_t)stride * h;
    // Texels are copied before Unlock is sent. A callback that supplies none still gets a level
    // record, with no bytes.
    if (texels)
      copy.bytes.assign(static_cast<const uint8_t*>(texels), static_cast<const uint8_t*>(texels) + bytes);
    upload.levels.push_back(copy);
    if (flags.m_generateMipMaps)
      break;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  upload.commands.push_back(GxTex_Unlock);
  texId->m_userFunc(GxTex_Unlock, texId->m_width, texId->m_height, 0, 0, texId->m_userArg, &stride, &texels);
  m_texelUploads.push_back(upload);
}

// Appends the value as it stands at this moment, repeats included, so the list keeps the order of
// sends and SentCount counts sends, not distinct states.
void CGxDeviceTest::IRsSendToHw(EGxRenderState which) {
  SentState* sent = m_sent.New();
  sent->which = which;
  sent->value = m_appRenderStates.Data()[which].m_value;
}

// The flush is recorded even when no parameter has changed; the marks are then cleared as a real
// upload would leave them.
void CGxDeviceTest::IShaderConstantsFlush(CGxShaderParamList* list, int force) {
  *m_flushes.New() = {list, force};
  for (CGxShaderParam* p = list->Head(); p; p = list->Next(p))
    if (p->m_changed || force)
      p->m_changed = 0;
}

// Fills row by row from absolute window coordinates, with the maximum edges excluded: x 2 to 4 and
// y 1 to 3 give (2,1), (3,1), (2,2), (3,2). On failure the array is left alone.
int CGxDeviceTest::DeviceReadColor(const CiRect& rect, TYGrowableArray<CImVector>& pixels) {
  if (!m_readResult || rect.IsEmpty())
    return 0;
  pixels.SetCount((uint32_t)(rect.Width() * rect.Height()));
  CImVector* out = pixels.Data();
  for (int32_t y = rect.minY; y < rect.maxY; ++y)
    for (int32_t x = rect.minX; x < rect.maxX; ++x)
      *out++ = GxTestPixel(x, y);
  return 1;
}

int CGxDeviceTest::DeviceReadDepth(const CiRect& rect, TYGrowableArray<float>& values) {
  if (rect.IsEmpty())
    return 0;
  values.SetCount((uint32_t)(rect.Width() * rect.Height()));
  for (uint32_t i = 0; i < values.Count(); ++i)
    values.Data()[i] = 1.0f;
  return 1;
}

// Event 0 is a resize to the rectangle given.
int CGxDeviceTest::DeviceWindowEvent(uint32_t event, const CRect* rect, uintptr_t word) {
  (void)word;
  if (event == 0 && rect)
    SetWindowRect(*rect);
  return 1;
}

int CGxDeviceTest::DeviceWindowRect(CRect* rect) {
  *rect = WindowRect();
  return 1;
}

int CGxDeviceTest::DeviceWindowScreenRect(CRect* rect) {
  *rect = WindowRect();
  return 1;
}

int CGxDeviceTest::DeviceWindowVisible() {
  return WindowRect().b * WindowRect().r > 1.0f;
}

int CGxDeviceTest::DeviceOverride(uint32_t override, uint32_t value) {
  CGxDevice::DeviceOverride(override, value);
  // The override goes straight into the capabilities, so a test can choose the shader target
  // without hardware.
  if (override == GxOverride_PixelShader)
    m_caps.m_pixelShaderTarget = (int32_t)value;
  return 1;
}

void CGxDeviceTest::ScenePresent(uint32_t flags) {
  // Read before the base call, so the capture depends on the request as it stood when the present
  // began.
  uint32_t capture = m_captureRequested;
  CGxDevice::ScenePresent(flags);
  if (capture)
    ICaptureFrame();
}

CGxBuf* CGxDeviceTest::BufCreate(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                                 GXBUFFILLCALLBACK fillCallback, void* fillArg) {
  // The base result is ignored; the buffer returned is the one allocated and linked below.
  CGxDevice::BufCreate(writeFreq, format, numVertices, numIndices, fillCallback, fillArg);
  CGxBuf* buf = new CGxBuf(writeFreq, format, numVertices, numIndices, fillCallback, fillArg);
  m_bufList.Link(buf, STPL_LINK_BEFORE, nullptr);
  return buf;
}

void CGxDeviceTest::BufDestroy(CGxBuf** buf) {
  // The base runs while the buffer still exists; deletion follows only if the pointer is still
  // set.
  CGxDevice::BufDestroy(buf);
  if (!*buf)
    return;
  delete *buf;   // its links leave every list
  *buf = nullptr;
}

int CGxDeviceTest::TexCreateEx(EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags,
                               EGxTexFormat format, EGxTexFormat dataFormat, CGxTexFlags flags, void* userArg,
                               GXTEXCALLBACK userFunc, CGxTex** texId) {
  int ok = CGxDevice::TexCreateEx(target, width, height, createFlags, format, dataFormat, flags, userArg, userFunc,
                                  texId);
  // Gives the texture a non-null API object when the test asks for one; a failed create leaves the
  // output unread.
  if (ok && m_texApiData)
    (*texId)->m_apiSpecificData = &TexApiObject;
  return ok;
}

int CGxDeviceTest::TexCreate(uint32_t width, uint32_t height, EGxTexFormat format, CGxTexFlags flags, void* userArg,
                             GXTEXCALLBACK userFunc, CGxTex** texId) {
  int ok = CGxDevice::TexCreate(width, height, format, flags, userArg, userFunc, texId);
  if (ok && m_texApiData)
    (*texId)->m_apiSpecificData = &TexApiObject;
  return ok;
}

// A texture already destroyed is not touched: the base finds nothing and changes nothing.
void CGxDeviceTest::TexDestroy(CGxTex* texId) {
  for (uint32_t i = 0; i < m_textures.Count(); ++i)
    if (m_textures[i] == texId)
      texId->m_apiSpecificData = nullptr;
  // The copies describe a texture that is gone, whose address the next one may take; a long run
  // (a fuzzer) would otherwise keep every upload it ever made.
  std::erase_if(m_texelUploads, [texId](const TexelUpload& upload) { return upload.texture == texId; });
  CGxDevice::TexDestroy(texId);
}

// Runs the fill callback inside the lock, so a test sees the result at once. The record starts as
// supply for vertices and indices with 2-byte indices, and goes to BufFilled as the callback left
// it.
void CGxDeviceFillTest::BufLock(CGxBuf* buf) {
  CGxDeviceTest::BufLock(buf);
  if (!m_runFills || !buf->m_fillCallback)
    return;
  CGxBufLockRecord lock{};
  lock.m_vertexAction = GxBufAction_Supply;
  lock.m_indexAction  = GxBufAction_Supply;
  lock.m_indexSize    = 2;
  buf->m_fillCallback(&lock, buf);
  BufFilled(buf, lock);
}

// Swaps the global pointer only; neither device is created, destroyed or owned here.
CGxDevice* GxDevTestInstall(CGxDevice* device) {
  CGxDevice* previous = g_theGxDevicePtr;
  g_theGxDevicePtr = device;
  return previous;
}

CGxTestDeviceScope::CGxTestDeviceScope() : m_device(new CGxDeviceTest) {
  // Installed before DeviceCreate, so code that goes through the global pointer during creation
  // finds this device.
  m_previous = GxDevTestInstall(m_device);
  m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
}

CGxTestDeviceScope::~CGxTestDeviceScope() {
  // Destroyed while still installed, and the previous device returns last, so nested scopes must
  // end in reverse order.
  m_device->DeviceDestroy();
  delete m_device;
  GxDevTestInstall(m_previous);
}
