// The world tests' surroundings: a recording graphics device that also journals viewports and
// buffer pool sizes, the stand-ins' call journal, and the console registry.
#pragma once

#include "Ui/GameUIHooks.h"
#include "../Console/ConsoleFixture.h"
#include "Standins/Standins.h"
#include "Quillan/C44Matrix.h"
#include "gx/CGxMatrixStack.h"
#include "gx/Test/CGxDeviceTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One draw: the vertices handed over (immediate draws, or what a buffer's fill supplied) and the
// render states and transforms at the draw.
struct DrawRecord {
  uint32_t                         prim = 0, count = 0, vertexCount = 0;
  // True for draws through BufRender, false for immediate ones.
  bool                             buffer = false;
  std::vector<uint16_t>            indices;
  std::vector<NQuillan::C3Vector>  positions;
  std::vector<NQuillan::CImVector> colors;
  std::vector<NQuillan::C2Vector>  texCoords;
  void*                            texture0 = nullptr;
  void*                            texture1 = nullptr;
  // -1 marks a state that has not been read yet; Record replaces it with the device's value.
  int32_t                          blend = -1, lighting = -1, fog = -1, depthTest = -1, depthWrite = -1, culling = -1;
  float                            fogStart = 0.0f, fogEnd = 0.0f;
  NQuillan::C44Matrix              view, world, texture1Xform;
  float                            minZ = 0.0f, maxZ = 0.0f;
};

// Each override notes its arguments and then calls the base device. An immediate draw arrives as a
// vertex call followed by an index call, a buffered one as a lock, an optional fill and a render;
// both end in Record, which appends to drawn.
class WorldTestDevice : public CGxDeviceFillTest {
public:
  struct Pool {
    uint32_t writeFreq, format, vertices, indices;
  };
  struct Viewport {
    float minZ, maxZ;
  };
  std::vector<Pool>       pools;
  std::vector<Viewport>   viewports;
  // In draw order, and it grows until a test clears it.
  std::vector<DrawRecord> drawn;

  // Locks fill nothing until a test sets m_runFills: then the buffer's fill callback supplies its
  // own arrays, as the OpenGL device asks for them.
  WorldTestDevice() { m_runFills = false; }

  int BufSetPoolSize(uint32_t writeFreq, uint32_t format, uint32_t vertices, uint32_t indices) override {
    pools.push_back({writeFreq, format, vertices, indices});
    return CGxDeviceTest::BufSetPoolSize(writeFreq, format, vertices, indices);
  }
  void XformSetViewport(float minX, float maxX, float minY, float maxY, float minZ, float maxZ) override {
    // Only the depth range is kept.
    viewports.push_back({minZ, maxZ});
    CGxDeviceTest::XformSetViewport(minX, maxX, minY, maxY, minZ, maxZ);
  }
  // Positions, colours and the first texture coordinates are recorded; normals, bone data and the
  // second coordinates are just passed on.
  void PrimLockAndProcessVertexPtrs(uint32_t count, const NQuillan::C3Vector* pos, uint32_t posStride,
                                    const NQuillan::C3Vector* normal, uint32_t normalStride,
                                    const NQuillan::CImVector* color, uint32_t colorStride, const void* bone,
                                    uint32_t boneStride, const NQuillan::C2Vector* tex0, uint32_t tex0Stride,
                                    const NQuillan::C2Vector* tex1, uint32_t tex1Stride) override {
    m_streams = Streams(count, pos, posStride, color, colorStride, tex0, tex0Stride);
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride,
                                                bone, boneStride, tex0, tex0Stride, tex1, tex1Stride);
  }
  void PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) override {
    // A copy, so that several index calls after one vertex call each record the same vertices.
    DrawRecord d = m_streams;
    d.prim       = primType;
    d.count      = count;
    d.indices.assign(indices, indices + count);
    Record(d);
    CGxDeviceTest::PrimLockIndexPtr(primType, count, indices);
  }
  void BufLock(CGxBuf* buf) override {
    // The reset must come before the base call, or it would wipe what a fill supplies during the
    // lock. With no fill, a later draw is recorded with empty arrays.
    m_buffer = DrawRecord{};
    CGxDeviceFillTest::BufLock(buf);
  }
  void BufFilled(CGxBuf* buf, const CGxBufLockRecord& lock) override {
    const auto* base = (const char*)lock.m_vertexPtrs[GxVM_Position];
    // Streams the fill left null stay empty in the record, while vertexCount still takes the
    // buffer's full number.
    m_buffer = Streams(buf->m_numVertices, (const NQuillan::C3Vector*)base, lock.m_vertexStrides[GxVM_Position],
                       (const NQuillan::CImVector*)lock.m_vertexPtrs[GxVM_Color], lock.m_vertexStrides[GxVM_Color],
                       (const NQuillan::C2Vector*)lock.m_vertexPtrs[GxVM_Tex0], lock.m_vertexStrides[GxVM_Tex0]);
    if (lock.m_indexPtr)
      m_buffer.indices.assign(lock.m_indexPtr, lock.m_indexPtr + buf->m_numIndices);
  }
  void BufRender(const CGxBatch* batches, uint32_t count) override {
    // One record per batch: two batches give two records with the same vertices and indices, each
    // with its own primitive type and count. The indices are those of the whole buffer, not the
    // batch's share.
    for (uint32_t i = 0; i < count; ++i) {
      DrawRecord d = m_buffer;
      d.buffer     = true;
      d.prim       = batches[i].m_primType;
      d.count      = batches[i].m_count;
      Record(d);
    }
    CGxDeviceTest::BufRender(batches, count);
  }

private:
  // Copies the caller's arrays into vectors, so tests can read them after the pointers have gone.
  // Strides are in bytes, hence the char casts: with a stride of 24, vertex 2 is read at byte 48.
  // A null pointer skips its stream; any other must cover count elements.
  static DrawRecord Streams(uint32_t count, const NQuillan::C3Vector* pos, uint32_t posStride,
                            const NQuillan::CImVector* color, uint32_t colorStride, const NQuillan::C2Vector* tex0,
                            uint32_t tex0Stride) {
    DrawRecord d;
    d.vertexCount = count;
    for (uint32_t i = 0; i < count; ++i) {
      if (pos)
        d.positions.push_back(*(const NQuillan::C3Vector*)((const char*)pos + i * posStride));
      if (color)
        d.colors.push_back(*(const NQuillan::CImVector*)((const char*)color + i * colorStride));
      if (tex0)
        d.texCoords.push_back(*(const NQuillan::C2Vector*)((const char*)tex0 + i * tex0Stride));
    }
    return d;
  }
  // Fills in the states in force at this moment, so callers run it before passing the draw on. The
  // Gx calls take no device argument, so this device has to be the installed one.
  void Record(DrawRecord& d) {
    GxRsGet(GxRs_Texture0, &d.texture0);
    GxRsGet(GxRs_Texture1, &d.texture1);
    GxRsGet(GxRs_BlendingMode, &d.blend);
    GxRsGet(GxRs_Lighting, &d.lighting);
    GxRsGet(GxRs_Fog, &d.fog);
    GxRsGet(GxRs_DepthTest, &d.depthTest);
    GxRsGet(GxRs_DepthWrite, &d.depthWrite);
    GxRsGet(GxRs_Culling, &d.culling);
    GxRsGet(GxRs_FogStart, &d.fogStart);
    GxRsGet(GxRs_FogEnd, &d.fogEnd);
    GxXformView(d.view);
    GxXformGet(GxXform_World, d.world);
    GxXformGet(GxXform_Tex1, d.texture1Xform);
    // The call returns the whole viewport; the x and y ranges are dropped.
    float x0, x1, y0, y1;
    GxXformViewport(&x0, &x1, &y0, &y1, &d.minZ, &d.maxZ);
    drawn.push_back(d);
  }
  DrawRecord m_streams;
  // One slot for all buffers: a render is recorded with what the latest lock supplied.
  DrawRecord m_buffer;
};

// The device, current while the object lives.
class WorldDeviceScope {
public:
  WorldDeviceScope() : m_device(new WorldTestDevice) {
    // Installed before creation, so Gx calls made while the device starts up already reach it. The
    // earlier device is kept for the destructor.
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  }
  ~WorldDeviceScope() {
    // Destroyed while still installed, then freed, and only then is the earlier device put back.
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  // Lets tests write m_device->drawn as if the scope were the device pointer.
  WorldTestDevice* operator->() { return m_device; }

private:
  WorldTestDevice* m_device;
  CGxDevice*       m_previous;
};

// Every stand-in call while it lives.
class StandinJournal {
public:
  StandinJournal() {
    StandinsSetJournal(Record, this);
    s_tapped = this;
    GameUISetCallTap([](const char* call) { Record(call, s_tapped); });
  }
  ~StandinJournal() {
    StandinsSetJournal(nullptr, nullptr);
    // The tap is removed before s_tapped is cleared, since a call in between would go through a
    // null journal.
    GameUISetCallTap(nullptr);
    s_tapped = nullptr;
  }
  static inline StandinJournal* s_tapped = nullptr;
  std::vector<std::string> calls;
  void Clear() { calls.clear(); }
  // Matches the start of a call, so arguments after the name may be left out: with "Load a", "Load
  // b" and "Free" recorded, "Load" counts 2. An empty prefix counts every call.
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : calls)
      n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  // Index of the first call beginning with prefix, or -1.
  int First(const std::string& prefix) const {
    // Comparing two of these indices shows which call came first; check for -1 beforehand, as it
    // sorts before every real index.
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].compare(0, prefix.size(), prefix) == 0)
        return (int)i;
    return -1;
  }

private:
  // Static, so it can serve as a plain callback, with the journal coming in through param. The
  // text is copied into a string, so the caller's buffer need not outlive the call.
  static void Record(const char* call, void* param) { static_cast<StandinJournal*>(param)->calls.push_back(call); }
};
