// Helpers of the font tests: a data directory holding the DejaVu test faces under "Fonts", a
// recording device that also keeps every draw (vertices, colours, indices, bound texture and
// matrices), and the font layer started on it at 640 x 480.
#pragma once

#include "engine/gx/GxTestSupport.h"
#include "Gxu/IGxuFont.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Gives each font test a temporary data directory, a recording device and a running font layer.
// SetUp copies the faces, points the file layer at them, installs the device and starts the fonts
// on it; TearDown undoes this with the font layer first. A draw is gathered in m_pending as
// vertices, then indices, and joins m_draws when it is issued. Tests build input with Font and
// String, then compare the recorded draws or the string's own records.
constexpr const char* DEJAVU_DIR  = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* SANS_FACE   = "Fonts\\DejaVuSans.ttf";
constexpr const char* MONO_FACE   = "Fonts\\DejaVuSansMono.ttf";

// One draw as the device received it; a colour stride of 0 is one colour for every vertex.
struct RecordedDraw {
  CGxTex*                           texture;
  std::vector<NQuillan::C3Vector>   pos;
  std::vector<NQuillan::C2Vector>   tc;
  std::vector<NQuillan::CImVector>  colors;
  std::vector<uint16_t>             indices;
  NQuillan::C44Matrix               world, view, projection;
};

class CGxDeviceDrawRecorder : public CGxDeviceTest {
public:
  std::vector<RecordedDraw> m_draws;

  void PrimLockAndProcessVertexPtrs(uint32_t count, const NQuillan::C3Vector* pos, uint32_t posStride,
                                    const NQuillan::C3Vector* normal, uint32_t normalStride,
                                    const NQuillan::CImVector* color, uint32_t colorStride, const void* bone,
                                    uint32_t boneStride, const NQuillan::C2Vector* tex0, uint32_t tex0Stride,
                                    const NQuillan::C2Vector* tex1, uint32_t tex1Stride) override {
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
    // Starts a new draw, which also clears the indices, so vertices must be locked before indices.
    m_pending = RecordedDraw{};
    for (uint32_t i = 0; i < count; ++i) {
      m_pending.pos.push_back(*At(pos, posStride, i));
      if (tex0)
        m_pending.tc.push_back(*At(tex0, tex0Stride, i));
      if (color)
        m_pending.colors.push_back(*At(color, colorStride, i));
    }
  }
  void PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) override {
    CGxDeviceTest::PrimLockIndexPtr(primType, count, indices);
    m_pending.indices.assign(indices, indices + count);
  }
  void PrimDrawElements() override {
    CGxDeviceTest::PrimDrawElements();
    // Texture and matrices are read when the draw is issued, so state set after the vertex lock is
    // still recorded.
    void* texture = nullptr;
    GxRsGet(GxRs_Texture0, &texture);
    m_pending.texture = static_cast<CGxTex*>(texture);
    GxXformGet(GxXform_World, m_pending.world);
    GxXformView(m_pending.view);
    GxXformProjection(m_pending.projection);
    // Stores a copy and keeps m_pending: a second draw without a new lock records the same
    // geometry under the state of that moment.
    m_draws.push_back(m_pending);
  }

private:
  // Strides are in bytes: with stride 12, element 2 lies 24 bytes in. Stride 0 gives the base
  // element for every i, which spreads a uniform colour over all vertices.
  template <class T>
  static const T* At(const T* base, uint32_t stride, uint32_t i) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) + (size_t)stride * i);
  }
  RecordedDraw m_pending;
};

class GxuFontFixture : public testing::Test {
protected:
  void SetUp() override {
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"})
      CopyFace(face, face);
    YFileSetBasePath(m_dir.Path().c_str());
    // The rescans inside CopyFace ran before the base path was set, so the directory is scanned
    // again here.
    YFileRescanBaseDir();
    m_device   = new CGxDeviceDrawRecorder;
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    // Centred texels leave quad corners unshifted; a test of the -0.5 shift sets 0 before it
    // builds its string.
    m_device->m_caps.m_texelCenter = 1;
    GxuFontInitialize();
  }
  void TearDown() override {
    // The font layer shuts down while its device is still installed and alive.
    GxuFontShutdown();
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
    YFileRescanBaseDir();
  }

  // A copy of a DejaVu face under Fonts in the data directory, cut to `bytes` when given.
  void CopyFace(const char* face, const std::string& as, size_t bytes = 0) {
    std::filesystem::create_directories(m_dir.File("Fonts"));
    std::string data = ReadFile(std::string(DEJAVU_DIR) + face);
    ASSERT_FALSE(data.empty()) << face;
    // 0 keeps the whole face. A count above the file's size would pad the copy with zero bytes
    // instead of cutting it.
    if (bytes)
      data.resize(bytes);
    FILE* out = fopen(m_dir.File("Fonts/" + as).c_str(), "wb");
    ASSERT_TRUE(out);
    fwrite(data.data(), 1, data.size(), out);
    fclose(out);
    YFileRescanBaseDir();
  }

  // The default height is 0.02 * 480 = 9.6 pixels, which gives a 10-pixel cell. A failed create is
  // reported without ending the test, so callers that go on to use the font may want their own
  // ASSERT.
  CGxFont* Font(float height = 0.02f, uint32_t flags = 0, const char* name = SANS_FACE) {
    CGxFont* font = nullptr;
    EXPECT_EQ(GxuFontCreate(name, &font, height, flags), 1) << name;
    return font;
  }

  // The default block covers the whole screen from the origin. The text height is separate from
  // the font's: for a font of another size pass both alike, or the glyphs are scaled.
  CGxString* String(CGxFont* font, const char* text, uint32_t flags = 0, float blockWidth = 1.0f,
                    float blockHeight = 1.0f, NQuillan::CImVector color = NQuillan::CImVector(0xFFFFFFFFu),
                    float height = 0.02f) {
    CGxString*         string = nullptr;
    NQuillan::C3Vector pos(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(GxuFontCreateString(font, text, height, &pos, blockWidth, blockHeight, 0.0f, &string, GxVJ_Top,
                                  GxHJ_Left, flags, &color, 1.0f),
              1);
    return string;
  }

  // The quads of every page record of a string, in line and page order.
  static uint32_t QuadCount(const CGxString* s) {
    // Four vertices make a quad, so a record with 8 adds 2 and an empty page record adds 0.
    uint32_t n = 0;
    for (uint32_t l = 0; l < s->m_textLines.Count(); ++l)
      for (uint32_t p = 0; p < s->m_textLines.Data()[l]->m_pages.Count(); ++p)
        n += s->m_textLines.Data()[l]->m_pages.Data()[p]->m_vert.Count() / 4;
    return n;
  }

  TempDir                m_dir;
  // Owned by the fixture: made in SetUp, deleted in TearDown.
  CGxDeviceDrawRecorder* m_device   = nullptr;
  CGxDevice*             m_previous = nullptr;
};
