// The Direct3D back end's per-draw work: the immediate path's interleave of 16384 PNT vertices
// into the software library's buffer memory, against a memcpy of the same bytes; and the light
// cache's pass over eight unchanged lights, against one memcmp of the eight 104-byte records.
#include "Direct3D9/D3d9Script.h"
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;

namespace {

constexpr uint32_t VERTICES = Gx_MaxVertices;
constexpr uint32_t BYTES    = VERTICES * sizeof(CGxVertexPNT);

// A vertex buffer of the software library to write into, locked as the device locks it.
struct CBufferMemory {
  IDirect3D9*             d3d    = nullptr;
  IDirect3DDevice9*       device = nullptr;
  IDirect3DVertexBuffer9* vb     = nullptr;
  void*                   bytes  = nullptr;

  CBufferMemory() {
    D3d9ScriptReset();
    D3d9GetJournal().recording = false;
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = {};
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed   = 1;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    device->CreateVertexBuffer(BYTES, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_DEFAULT, &vb, nullptr);
    vb->Lock(0, 0, &bytes, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
  }
  ~CBufferMemory() {
    vb->Unlock();
    vb->Release();
    device->Release();
    d3d->Release();
  }
};

struct CSource {
  std::vector<C3Vector> pos, normal;
  std::vector<C2Vector> tex;
  std::vector<uint8_t>  packed;   // the same bytes already interleaved, for the baseline

  CSource() : pos(VERTICES), normal(VERTICES), tex(VERTICES), packed(BYTES) {
    for (uint32_t i = 0; i < VERTICES; ++i) {
      pos[i]    = C3Vector((float)i, 1.0f, 2.0f);
      normal[i] = C3Vector(0.0f, 1.0f, 0.0f);
      tex[i]    = C2Vector(i / 16384.0f, 0.5f);
    }
    CGxDeviceD3d::InterleavePNT(VERTICES, pos.data(), normal.data(), tex.data(), packed.data());
  }
};

void Ours_D3dInterleavePNT16384(benchmark::State& state) {
  CBufferMemory memory;
  CSource       source;
  for (auto _ : state) {
    CGxDeviceD3d::InterleavePNT(VERTICES, source.pos.data(), source.normal.data(), source.tex.data(), memory.bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * BYTES);
}

void Base_D3dInterleavePNT16384(benchmark::State& state) {
  CBufferMemory memory;
  CSource       source;
  for (auto _ : state) {
    memcpy(memory.bytes, source.packed.data(), BYTES);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * BYTES);
}

// A device stand-in that owns the light cache but no Direct3D device: a pass over unchanged
// lights never calls Direct3D.
struct CLights {
  D3DLIGHT9 lights[GX_D3D_LIGHTS];
  BOOL      enables[GX_D3D_LIGHTS];
  CLights() {
    for (uint32_t i = 0; i < GX_D3D_LIGHTS; ++i) {
      memset(&lights[i], 0, sizeof lights[i]);
      lights[i].Type      = D3DLIGHT_POINT;
      lights[i].Diffuse   = {0.5f, 0.25f * i, 1.0f, 1.0f};
      lights[i].Position  = {1.0f * i, 2.0f, 3.0f};
      lights[i].Range     = 10000.0f;
      enables[i]          = i & 1;
    }
  }
};

void Ours_D3dLightCachePass8(benchmark::State& state) {
  CGxDeviceD3d device;
  CLights      lights;
  device.ILightCacheFill(lights.lights, lights.enables);
  for (auto _ : state) {
    benchmark::DoNotOptimize(device.ILightCachePass(lights.lights, lights.enables));
    benchmark::ClobberMemory();
  }
}

void Base_D3dLightCachePass8(benchmark::State& state) {
  CLights lights, copy;
  for (auto _ : state) {
    benchmark::DoNotOptimize(memcmp(lights.lights, copy.lights, sizeof lights.lights));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(Ours_D3dInterleavePNT16384);
BENCHMARK(Base_D3dInterleavePNT16384);
BENCHMARK(Ours_D3dLightCachePass8);
BENCHMARK(Base_D3dLightCachePass8);
