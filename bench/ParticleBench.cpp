// Particles and ribbons against plain loops doing the same arithmetic on plain arrays:
// - Simulate4096: 60 steps of 1/60 s for 4096 live billboard particles (wind, gravity, drag)
//   through the emitter's pool and stacks, against contiguous float arrays.
// - FillVertices4096: one emitter's 4096 head quads built into the shared buffer through its
//   fill callback (one Render), against a loop writing the same 16384 vertices of 36 bytes.
// - RibbonUpdate1000: one ribbon update that ages 1000 live edges, against a loop rewriting
//   2000 ribbon vertices.
#include "Services/AsyncFileRead.h"
#include "Services/GfxSingletonManager.h"
#include "Services/ParticleSystem2.h"
#include "Services/RibbonEmitter.h"
#include "Services/Texture.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

constexpr uint32_t kParticles = 4096;
constexpr int      kSteps     = 60;
constexpr float    kDt        = 1.0f / 60.0f;
constexpr float    kGravity   = 9.8f;
constexpr float    kDrag      = 0.5f;
const C3Vector     kWind(0.5f, 0.25f, 0.0f);

// Particles placed by hand in a free entry each.
void Populate(CParticleEmitter2* e, uint32_t count) {
  // Has to come first: the loop pops one free entry per particle, so the pool must already have
  // room for count of them.
  e->SetMaxParticles(count);
  for (uint32_t i = 0; i < count; ++i) {
    // An index moves from the free stack to the active one, which makes the entry live without
    // going through the emitter's own emission.
    uint32_t index = e->m_freeStack.Pop();
    e->m_activeStack.Push(index);
    CParticle2& p = e->Particle(index);
    // Lays the particles out on a grid 64 wide: number 130 goes to x = 2, y = 2. Ages run from 0
    // to 0.099 s, well below the life spans used here.
    p.position = C3Vector((float)(i % 64), (float)(i / 64), 10.0f);
    p.velocity = C3Vector(0.1f * (float)(i % 7), 0.2f, 3.0f);
    p.age      = 0.001f * (float)(i % 100);
  }
}

// ---- simulation ---------------------------------------------------------------------------------
void Ours_Simulate4096(benchmark::State& state) {
  CParticleEmitter2* e = new CPlaneEmitter2;
  // A pass simulates one second, so with this life span no particle expires and all 4096 stay live
  // however many passes run. The wind time is just as long, to keep the wind blowing throughout.
  e->SetLifeSpan(1.0e9f);
  e->SetGravity(kGravity);
  e->m_drag     = kDrag;
  e->m_wind     = kWind;
  e->m_windTime = 1.0e9f;
  Populate(e, kParticles);
  for (auto _ : state) {
    for (int s = 0; s < kSteps; ++s)
      e->Simulate(kDt, 1);
    benchmark::DoNotOptimize(e->Particle(0).position);
  }
  // Counts particle steps, 4096 * 60 = 245,760 per pass.
  state.SetItemsProcessed(state.iterations() * kParticles * kSteps);
  // The emitter is released before the manager is destroyed.
  e->Release();
  CEmitterManager::Destroy();
}

void Base_Simulate4096(benchmark::State& state) {
  std::vector<float> px(kParticles), py(kParticles), pz(kParticles), vx(kParticles), vy(kParticles),
      vz(kParticles), age(kParticles);
  for (uint32_t i = 0; i < kParticles; ++i) {
    px[i] = (float)(i % 64), py[i] = (float)(i / 64), pz[i] = 10.0f;
    vx[i] = 0.1f * (float)(i % 7), vy[i] = 0.2f, vz[i] = 3.0f, age[i] = 0.001f * (float)(i % 100);
  }
  // The share of velocity lost to drag in one step: 0.5 / 60, about 0.0083.
  const float k = kDt * kDrag;
  for (auto _ : state) {
    for (int s = 0; s < kSteps; ++s)
      for (uint32_t i = 0; i < kParticles; ++i) {
        age[i] += kDt;
        // The order of these updates affects the result. Wind changes the velocity before the
        // move, the move includes gravity's half g t squared term, and only then is gravity added
        // to the velocity, so it is not counted twice. Drag comes last and acts on the velocity of
        // the next step.
        vx[i] += kWind.x * kDt, vy[i] += kWind.y * kDt, vz[i] += kWind.z * kDt;
        px[i] += vx[i] * kDt, py[i] += vy[i] * kDt, pz[i] += vz[i] * kDt - 0.5f * kGravity * kDt * kDt;
        vz[i] -= kGravity * kDt;
        vx[i] -= vx[i] * k, vy[i] -= vy[i] * k, vz[i] -= vz[i] * k;
      }
    benchmark::DoNotOptimize(px.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kParticles * kSteps);
}

// ---- billboard fill -------------------------------------------------------------------------------
// Fills the shared buffer's vertices through its callback into memory of its own when locked.
class CFillDevice : public CGxDeviceTest {
public:
  std::vector<CGxVertexPNCT> m_vertices = std::vector<CGxVertexPNCT>(Gx_MaxVertices);

  void BufLock(CGxBuf* buf) override {
    CGxDeviceTest::BufLock(buf);
    CGxBufLockRecord lock;
    std::memset(&lock, 0, sizeof lock);
    uint8_t* base       = reinterpret_cast<uint8_t*>(m_vertices.data());
    lock.m_vertexAction = GxBufAction_Write;
    // All four attributes point into one interleaved array: position at byte 0, normal at 12,
    // colour at 24 and texture coordinates at 28, 36 bytes per vertex. That is why every stride
    // gets the same value.
    lock.m_vertexPtrs[GxVM_Position] = base;
    lock.m_vertexPtrs[GxVM_Normal]   = base + 12;
    lock.m_vertexPtrs[GxVM_Color]    = base + 24;
    lock.m_vertexPtrs[GxVM_Tex0]     = base + 28;
    for (uint32_t& s : lock.m_vertexStrides)
      s = sizeof(CGxVertexPNCT);
    // No index memory is supplied, so the record offers the callback only vertices to write.
    lock.m_indexAction = GxBufAction_None;
    // Runs while the lock record is still on this stack frame, so the record's address is valid
    // only during the call.
    buf->m_fillCallback(&lock, buf);
  }
};

void Ours_FillVertices4096(benchmark::State& state) {
  CFillDevice* device   = new CFillDevice;
  // The device installed before is kept and put back at the end, so later benchmarks find it
  // again.
  CGxDevice*   previous = GxDevTestInstall(device);
  device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  AsyncFileReadInitialize();
  TextureInitialize();
  HTEXTURE texture = TextureCreateSolid(CImVector(0xFFFFFFFF), nullptr);
  CParticleEmitter2* e = new CPlaneEmitter2;
  e->SetMaterial(CParticleMaterial{2, 7}, texture);
  e->SetParticleType(1, 0, 1.0f, 0);
  // The oldest particle is 0.099 s old and nothing advances the ages between renders, so every
  // pass builds the same 4096 quads.
  e->SetLifeSpan(100.0f);
  CParticleKey key;
  key.SetColors(0xFFFF8040, 0x00FF8040);
  key.SetScales(1.0f, 2.0f);
  e->SetKey(0, key);
  Populate(e, kParticles);
  for (auto _ : state) {
    e->Render();
    benchmark::DoNotOptimize(device->m_vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  // Teardown runs against the setup order: the emitter and texture go first, then the services,
  // and the device is deleted last.
  e->Release();
  HandleClose(texture);
  CEmitterManager::Destroy();
  TextureShutdown();
  AsyncFileReadDestroy();
  device->DeviceDestroy();
  delete device;
  GxDevTestInstall(previous);
}

void Base_FillVertices4096(benchmark::State& state) {
  std::vector<CGxVertexPNCT> vertices(Gx_MaxVertices);
  std::vector<C3Vector>      centres(kParticles);
  for (uint32_t i = 0; i < kParticles; ++i)
    centres[i] = C3Vector((float)(i % 64), (float)(i / 64), 10.0f);
  // Corner offsets and texture coordinates in vertex order. Particle 133 has its centre at (5, 2,
  // 10), so its quad is (4, 3), (4, 1), (6, 3), (6, 1) at z = 10.
  const float cx[4] = {-1, -1, 1, 1}, cy[4] = {1, -1, 1, -1}, tu[4] = {0, 0, 1, 1}, tv[4] = {0, 1, 0, 1};
  const CImVector color(0xFFFF8040);
  for (auto _ : state) {
    CGxVertexPNCT* v = vertices.data();
    for (uint32_t i = 0; i < kParticles; ++i) {
      const C3Vector& c = centres[i];
      for (int k = 0; k < 4; ++k, ++v) {
        v->p  = C3Vector(c.x + cx[k], c.y + cy[k], c.z);
        v->n  = C3Vector(0.0f, 0.0f, 1.0f);
        v->c  = color;
        v->tc = C2Vector(tu[k], tv[k]);
      }
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}

// ---- ribbon update ------------------------------------------------------------------------------
void Ours_RibbonUpdate1000(benchmark::State& state) {
  CRibbonEmitter* r = new CRibbonEmitter;
  TYGrowableArray<HTEXTURE>   textures;
  TYGrowableArray<CRibbonMat> materials;
  TYGrowableArray<int32_t>    replaces;
  r->Initialize(100.0f, 20.0f, 0xFFFFFFFF, textures, materials, replaces, CRect(0, 0, 1, 1), 1, 1);
  r->SetGravity(0.5f);
  // A hundred frames of 0.1 s build the ribbon while its transform moves on by 0.1 a frame. The
  // check below expects 1000 live edges, ten for each frame.
  for (int frame = 0; frame < 100; ++frame) {
    C44Matrix at;
    at.d0 = 0.1f * (float)frame;
    r->SetTransform(at, C3Vector());
    r->Update(0.1f, 0);
  }
  // A wrong edge count would make the comparison with the 1000-edge baseline meaningless; after
  // SkipWithError the timed loop does not run.
  if (r->LiveEdgeCount() != 1000)
    state.SkipWithError("the ribbon does not hold 1000 edges");
  for (auto _ : state) {
    // The step is tiny so that the ages hardly change: a million passes add up to one second.
    r->Update(1.0e-6f, 1);
    benchmark::DoNotOptimize(r->m_vertices.Data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  r->Release();
}

void Base_RibbonUpdate1000(benchmark::State& state) {
  // Two vertices per edge: edge i owns 2i and 2i + 1, which rise together and differ in v.
  std::vector<CRibbonVertex> vertices(2000, CRibbonVertex{C3Vector(1.0f, 2.0f, 3.0f), 0.0f, 0.0f});
  std::vector<float>         ages(1000, 1.0f);
  const float dt = 1.0e-6f, gravity = 0.5f, width = 1.0f, recip = 0.05f;
  for (auto _ : state) {
    for (uint32_t i = 0; i < 1000; ++i) {
      // The growth of gravity * age squared over one step, since (a + dt)^2 - a^2 = dt * (dt +
      // 2a). It needs the old age, so it is computed before ages[i] is advanced.
      float rise = gravity * dt * (dt + 2.0f * ages[i]);
      vertices[2 * i].position.z += rise;
      vertices[2 * i + 1].position.z += rise;
      ages[i] += dt;
      // Uses the new age: at about 1 s, u is 1 * 1 * 0.05 = 0.05.
      float u = ages[i] * width * recip;
      vertices[2 * i].u = u, vertices[2 * i].v = 0.0f;
      vertices[2 * i + 1].u = u, vertices[2 * i + 1].v = 1.0f;
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

}  // namespace

BENCHMARK(Ours_Simulate4096);
BENCHMARK(Base_Simulate4096);
BENCHMARK(Ours_FillVertices4096);
BENCHMARK(Base_FillVertices4096);
BENCHMARK(Ours_RibbonUpdate1000);
BENCHMARK(Base_RibbonUpdate1000);
