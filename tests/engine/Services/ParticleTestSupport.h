// Helpers of the particle and ribbon tests: a fixture that pins the random seeds and clears the
// managers, a test back end that fills the shared buffer through its callback and records every
// draw, recording model hooks, and particles placed by hand.
#pragma once

#include "Services/AsyncFileRead.h"
#include "Services/EmitterHooks.h"
#include "Services/GfxSingletonManager.h"
#include "Services/ParticleSystem.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"
#include "Services/Texture.h"

#include "TestSupport.h"
#include "YRand.h"
#include "gx/Test/CGxDeviceTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace particle_test {

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;

// ---- emitters ------------------------------------------------------------------------------------
// Holds one reference and releases it at the end of the scope.
template <class T>
class Held {
public:
  // The holder takes over the reference the caller already has and adds none, so a freshly created
  // emitter wrapped in it ends with exactly one Release.
  explicit Held(T* e) : m_e(e) {}
  ~Held() { if (m_e) m_e->Release(); }
  // Two holders of the same pointer would each call Release for one reference, so copying is ruled
  // out.
  Held(const Held&) = delete;
  T* operator->() const { return m_e; }
  T* get() const { return m_e; }
private:
  T* m_e;
};

// A live particle placed by hand (the pool must have a free entry).
inline CParticle2& AddParticle(CParticleEmitter2* e, const C3Vector& position, const C3Vector& velocity, float age) {
  // The index moves from the free stack to the active one, which keeps the partition that
  // StacksPartitionPool checks.
  uint32_t index = e->m_freeStack.Pop();
  e->m_activeStack.Push(index);
  CParticle2& p = e->Particle(index);
  // Only these five fields are set; anything else in the entry stays as its last use left it.
  p.position = position, p.velocity = velocity, p.age = age, p.keyIndex = 0, p.followSkip = 0;
  return p;
}

// Every pool index is on exactly one stack.
inline ::testing::AssertionResult StacksPartitionPool(const CParticleEmitter2& e) {
  // Two checks together prove the partition: the stack sizes add up to the pool size, and no index
  // repeats or falls outside. With a pool of 4, active {0, 2} and free {1, 1} pass the sum but
  // fail on the second 1.
  uint32_t count = e.PoolCount();
  if (e.ActiveStack().Count() + e.FreeStack().Count() != count)
    return ::testing::AssertionFailure() << e.ActiveStack().Count() << " + " << e.FreeStack().Count() << " != " << count;
  std::vector<int> seen(count, 0);
  for (const CParticleIndexStack* s : {&e.ActiveStack(), &e.FreeStack()})
    for (uint32_t i = 0; i < s->Count(); ++i) {
      uint32_t index = (*s)[i];
      // The range is tested first, so seen is not read out of bounds. The post-increment gives 0
      // at the first meeting of an index and a non-zero count at the second.
      if (index >= count || seen[index]++)
        return ::testing::AssertionFailure() << "index " << index << " twice or outside the pool";
    }
  return ::testing::AssertionSuccess();
}

inline C34Matrix Translation34(const C3Vector& v) {
  C34Matrix m;
  // Only the translation row is written; the other elements stay as the default constructor sets
  // them.
  m.d0 = v.x, m.d1 = v.y, m.d2 = v.z;
  return m;
}

// ---- the fixture -----------------------------------------------------------------------------------
class ParticleFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Fixed seeds make random draws repeat from run to run. Density and ground query are shared by
    // the whole process, so they are put back here whatever an earlier test did with them.
    YSRand(7);
    SetParticleDensity(1.0f);
    CParticleEmitter2::s_groundQuery      = nullptr;
    CParticleEmitter2::s_groundQueryReach = 0.0f;
    CParticleEmitter::SeedRandom(0);
  }
  void TearDown() override {
    // The test body's locals are gone by now, so emitters in a Held have been released before the
    // managers are destroyed. The hooks are removed after the managers, which therefore still go
    // down with the test's hooks in place.
    CEmitterManager::Destroy();
    CRibbonManager::Destroy();
    EmitterSetModelHooks(nullptr);
    SetParticleDensity(1.0f);
    CParticleEmitter2::s_groundQuery = nullptr;
  }
};

// ---- the test back end -------------------------------------------------------------------------------
// Fills the shared buffer through its callback when it is locked (writing into its own arrays,
// or asking the callback to supply them) and records every buffer and pointer draw.
class CParticleTestDevice : public CGxDeviceTest {
public:
  // Each record owns its vertices and indices, so a later lock cannot change a draw that was
  // already recorded.
  struct BufDraw {
    std::vector<CGxVertexPNCT> vertices;
    std::vector<uint16_t>      indices;
    CGxBatch                   batch;
    void*                      texture;
    int32_t                    states[5];          // lighting, fog, depth test, depth write, culling
    int32_t                    blend;
    // Byte distances, filled only when the callback supplies the vertices; they stay 0 for written
    // fills because each lock resets the pending record.
    uint32_t                   supplyOffsets[3];   // colour, tex0 and normal minus position, supplied fills
  };
  struct PrimDraw {
    uint32_t                   primType;
    uint32_t                   indexCount;
    // This is the caller's pointer and not a copy, so a test can compare it with an address inside
    // the emitter's own index array. It may be read only while that array lives.
    const uint16_t*            indices;
    uint32_t                   vertexCount;
    void*                      texture;
    int32_t                    states[5];          // lighting, fog, depth test, depth write, culling
    int32_t                    blend;
  };

  // The two actions are independent: a test can have vertices written into the device's arrays
  // while the indices are supplied by the callback, or the reverse. Set them before the lock.
  uint32_t                     m_vertexAction = GxBufAction_Write;
  uint32_t                     m_indexAction  = GxBufAction_Write;
  std::vector<BufDraw>         m_bufDraws;
  std::vector<PrimDraw>        m_primDraws;

  // The fill happens within the lock: arrays of the buffer's size are prepared, the callback runs
  // once, supplied data is copied in, and the result waits in m_pending until BufRender takes it.
  void BufLock(CGxBuf* buf) override {
    CGxDeviceTest::BufLock(buf);
    m_pending = BufDraw{};
    std::vector<CGxVertexPNCT> vertices(buf->m_numVertices);
    std::vector<uint16_t>      indices(buf->m_numIndices);
    CGxBufLockRecord lock;
    // With the record zeroed, a pointer found after the callback in supply mode can only be one
    // that the callback stored.
    std::memset(&lock, 0, sizeof lock);
    lock.m_vertexAction = m_vertexAction;
    lock.m_indexAction  = m_indexAction;
    lock.m_indexSize    = 2;
    if (m_vertexAction == GxBufAction_Write && !vertices.empty()) {
      // The streams are interleaved in one CGxVertexPNCT array: position at byte 0, normal at 12,
      // colour at 24, tex0 at 28. The offsets must follow that struct's layout, and the common
      // stride leads from one vertex to the next.
      uint8_t* base = reinterpret_cast<uint8_t*>(vertices.data());
      lock.m_vertexPtrs[GxVM_Position] = base;
      lock.m_vertexPtrs[GxVM_Normal]   = base + 12;
      lock.m_vertexPtrs[GxVM_Color]    = base + 24;
      lock.m_vertexPtrs[GxVM_Tex0]     = base + 28;
      for (uint32_t& s : lock.m_vertexStrides)
        s = sizeof(CGxVertexPNCT);
    }
    if (m_indexAction == GxBufAction_Write)
      lock.m_indexPtr = indices.data();
    if (buf->m_fillCallback)
      buf->m_fillCallback(&lock, buf);
    // The copy starts at the position pointer and takes whole vertices, so supplied data has to be
    // packed as CGxVertexPNCT with the position first.
    if (m_vertexAction == GxBufAction_Supply && lock.m_vertexPtrs[GxVM_Position]) {
      const uint8_t* p = static_cast<const uint8_t*>(lock.m_vertexPtrs[GxVM_Position]);
      std::memcpy(vertices.data(), p, vertices.size() * sizeof(CGxVertexPNCT));
      // For data laid out like the written fills these come to 24, 28 and 12, in the order colour,
      // tex0, normal.
      m_pending.supplyOffsets[0] = (uint32_t)(static_cast<const uint8_t*>(lock.m_vertexPtrs[GxVM_Color]) - p);
      m_pending.supplyOffsets[1] = (uint32_t)(static_cast<const uint8_t*>(lock.m_vertexPtrs[GxVM_Tex0]) - p);
      m_pending.supplyOffsets[2] = (uint32_t)(static_cast<const uint8_t*>(lock.m_vertexPtrs[GxVM_Normal]) - p);
    }
    if (m_indexAction == GxBufAction_Supply && lock.m_indexPtr)
      std::memcpy(indices.data(), lock.m_indexPtr, indices.size() * 2);
    m_pending.vertices = std::move(vertices);
    m_pending.indices  = std::move(indices);
  }

  void BufRender(const CGxBatch* batches, uint32_t count) override {
    CGxDeviceTest::BufRender(batches, count);
    for (uint32_t i = 0; i < count; ++i) {
      // The pending fill is copied, not moved, because one lock can serve several batches: three
      // batches give three records with equal vertices and their own batch.
      BufDraw draw = m_pending;
      draw.batch   = batches[i];
      RsGet(GxRs_Texture0, draw.texture);
      RecordStates(draw.states, &draw.blend);
      m_bufDraws.push_back(std::move(draw));
    }
  }

  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const NQuillan::CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const NQuillan::C2Vector* tex0,
                                    uint32_t tex0Stride, const NQuillan::C2Vector* tex1, uint32_t tex1Stride) override {
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
    // Only the count is kept from the vertex arrays, so tests check the geometry on the emitter
    // itself.
    m_lockedVertices = count;
  }

  void PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) override {
    CGxDeviceTest::PrimLockIndexPtr(primType, count, indices);
    m_lockedIndices = indices;
  }

  // One record joins the vertex count and index pointer of the two preceding lock calls with the
  // texture and states in force at the draw. The locked values are not cleared, so a second draw
  // without a new lock records them again.
  void PrimDrawElements() override {
    CGxDeviceTest::PrimDrawElements();
    PrimDraw draw{};
    draw.primType    = m_primType;
    draw.indexCount  = m_indexCount;
    draw.indices     = m_lockedIndices;
    draw.vertexCount = m_lockedVertices;
    RsGet(GxRs_Texture0, draw.texture);
    RecordStates(draw.states, &draw.blend);
    m_primDraws.push_back(draw);
  }

private:
  void RecordStates(int32_t* values, int32_t* blend) const {
    // Tests compare the recorded values by position, so this order must agree with their expected
    // arrays: index 1 is fog, index 4 culling.
    const EGxRenderState states[5] = {GxRs_Lighting, GxRs_Fog, GxRs_DepthTest, GxRs_DepthWrite, GxRs_Culling};
    for (int i = 0; i < 5; ++i)
      RsGet(states[i], values[i]);
    RsGet(GxRs_BlendingMode, *blend);
  }

  // Holds the latest fill between BufLock and BufRender; another lock replaces it.
  BufDraw         m_pending{};
  uint32_t        m_lockedVertices = 0;
  const uint16_t* m_lockedIndices  = nullptr;
};

// The recording back end as the current device, with the texture manager for the particle
// textures, while the object lives.
class ParticleDeviceScope {
public:
  // The device is installed and created, and its caps set, before the texture manager starts.
  // Declare the scope ahead of the emitters in a test: locals die in reverse order, so the
  // emitters then release their textures while the manager still runs.
  ParticleDeviceScope() : m_device(new CParticleTestDevice) {
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    caps.m_word2          = 1;
    m_device->SetCaps(caps);
    AsyncFileReadInitialize();
    TextureInitialize();
  }
  // Shutdown runs in the reverse order of the constructor, and the device that was current before
  // is put back last.
  ~ParticleDeviceScope() {
    TextureShutdown();
    AsyncFileReadDestroy();
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
  }
  CParticleTestDevice* operator->() { return m_device; }
  CParticleTestDevice& operator*()  { return *m_device; }

private:
  CParticleTestDevice* m_device;
  CGxDevice*           m_previous;
};

// ---- recording model hooks ---------------------------------------------------------------------------
// A model instance of the doubles: counts its own destruction.
struct CTestModel : CHandleObject {
  // ModelRecorder::Install does not reset this count, so a model left alive in one test still
  // shows in the next.
  static inline int s_alive = 0;
  CTestModel() { ++s_alive; }
  ~CTestModel() override { --s_alive; }
};

// The ModelCopy hook returns its copies through this as well, so every copy raises s_alive by one.
inline HMODEL NewTestModel() { return HandleCreate(new CTestModel); }

// One shape serves all hooks; fields a call has no use for stay zero or default, and the name
// tells how to read value.
struct ModelCall {
  std::string name;
  HMODEL      model;
  C34Matrix   world;
  uint32_t    value;        // colour bytes, alpha or animation
  C3Vector    position;
  void*       arg;
};

// The hooks are lambdas without captures, so whatever they record or answer has to be in static
// members.
struct ModelRecorder {
  static inline std::vector<ModelCall> s_calls;
  // The answer of the ModelAnimate hook. Change it after Install, which sets it back to 1.
  static inline int                    s_animates = 1;
  // Kept so that a test can call the draw procedure itself, with the arg of the recorded call.
  static inline MODELSCENEDRAWPROC     s_lastDraw = nullptr;
  static inline C3Vector               s_stackOffset;   // what MatrixStackTransformPoint adds

  static void Install() {
    s_calls.clear();
    s_animates = 1;
    s_lastDraw = nullptr;
    s_stackOffset = C3Vector();
    CEmitterModelHooks hooks{};
    hooks.ModelSceneAddObject = [](const C3Vector& position, int32_t, MODELSCENEDRAWPROC draw, void* arg, HMODEL model) {
      s_lastDraw = draw;
      s_calls.push_back({"ModelSceneAddObject", model, C34Matrix(), 0, position, arg});
    };
    hooks.ModelAddToScene = [](HMODEL model, uint32_t) { s_calls.push_back({"ModelAddToScene", model, {}, 0, {}, nullptr}); };
    hooks.ModelDraw = [](HMODEL model, HMODEL, uint32_t) { s_calls.push_back({"ModelDraw", model, {}, 0, {}, nullptr}); };
    hooks.ModelSetWorldTransform = [](HMODEL model, const C34Matrix& world, float, const C3Vector&, const C3Vector&) {
      s_calls.push_back({"ModelSetWorldTransform", model, world, 0, {}, nullptr});
    };
    hooks.ModelSetColor = [](HMODEL model, uint8_t r, uint8_t g, uint8_t b, int) {
      // Red is the highest byte: 0x12, 0x34, 0x56 are recorded as 0x123456.
      s_calls.push_back({"ModelSetColor", model, {}, (uint32_t)r << 16 | (uint32_t)g << 8 | b, {}, nullptr});
    };
    hooks.ModelSetAlpha = [](HMODEL model, uint8_t a, int) { s_calls.push_back({"ModelSetAlpha", model, {}, a, {}, nullptr}); };
    // The recorded model is the source of the copy; the new handle goes only to the caller.
    hooks.ModelCopy = [](HMODEL model, uint32_t) {
      s_calls.push_back({"ModelCopy", model, {}, 0, {}, nullptr});
      return NewTestModel();
    };
    hooks.ModelAnimate = [](HMODEL model) {
      s_calls.push_back({"ModelAnimate", model, {}, 0, {}, nullptr});
      return s_animates;
    };
    hooks.ModelSetWorldPosition = [](HMODEL model, const C3Vector& position, float, const C3Vector&, float,
                                     const C3Vector&, const C3Vector&) {
      s_calls.push_back({"ModelSetWorldPosition", model, {}, 0, position, nullptr});
    };
    hooks.ModelSetRandomAnimation = [](HMODEL model, uint32_t animation, uint32_t) {
      s_calls.push_back({"ModelSetRandomAnimation", model, {}, animation, {}, nullptr});
    };
    // This hook changes the point in place and records nothing, so Count and Calls do not see it.
    hooks.MatrixStackTransformPoint = [](C3Vector& point) { point += s_stackOffset; };
    EmitterSetModelHooks(&hooks);
  }

  static size_t Count(const std::string& name) {
    size_t n = 0;
    for (const ModelCall& c : s_calls)
      n += c.name == name;
    return n;
  }
  // Returns copies in call order, which stay valid after s_calls grows or is cleared.
  static std::vector<ModelCall> Calls(const std::string& name) {
    std::vector<ModelCall> out;
    for (const ModelCall& c : s_calls)
      if (c.name == name)
        out.push_back(c);
    return out;
  }
};

}  // namespace particle_test
