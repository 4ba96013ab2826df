// D3d9Script: the controls of the software Direct3D 9 library. The script describes the adapter
// (capabilities, the formats it takes, its display modes, the desktop and its identity) and the
// faults to inject; the journal counts every call and records state calls, locks, draws and
// presents; the device state reads back what a device holds. Tests and tools use it; the program
// calls only d3d9.h and d3dx9.h, and reaches the entry point through the library table.
#pragma once

#include "Direct3D9/d3d9.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

// ---- the library ---------------------------------------------------------------------------------
IDirect3D9* Direct3DCreate9      (uint32_t sdkVersion);
// The entry points by name, for the run-time library table: "Direct3DCreate9", else null.
void*       D3d9LibraryLookup    (const char* procName);

// ---- the script ----------------------------------------------------------------------------------
// A resource type and format the adapter supports, with the usages it allows for it.
struct D3d9FormatSupport {
  D3DFORMAT         format;
  D3DRESOURCETYPE   type;              // D3DRTYPE_TEXTURE, or D3DRTYPE_SURFACE for depth formats
  DWORD             usages;
};

struct D3d9Script {
  // Library.
  bool              noEntryPoint;      // the lookup finds no "Direct3DCreate9"
  bool              createFails;       // Direct3DCreate9 returns null
  // Adapter.
  D3DCAPS9          caps;
  HRESULT           capsResult;
  D3DDISPLAYMODE    desktop;
  HRESULT           desktopResult;
  D3DADAPTER_IDENTIFIER9 identifier;
  HRESULT           identifierResult;
  std::vector<D3d9FormatSupport> formats;
  std::vector<D3DDISPLAYMODE>    modes;   // listed under their own Format, in this order
  std::map<D3DFORMAT, UINT> modeFailures;  // EnumAdapterModes of this format and index fails
  UINT              windowWidth;       // back buffer of a windowed device without an SDL window
  UINT              windowHeight;
  // Faults.
  HRESULT           createDeviceResult;
  std::map<D3DFORMAT, int> textureFailures;   // CreateTexture failures left per format; -1: always
  UINT              vertexBufferLimit;   // CreateVertexBuffer of more bytes fails; 0: no limit
  UINT              indexBufferLimit;
  std::deque<HRESULT> cooperativeLevels; // TestCooperativeLevel results in turn, then D3D_OK
  HRESULT           resetResult;       // Reset's result once its own checks pass
  HRESULT           validateResult;
  DWORD             validatePasses;
};

// The script every device reads. D3d9ScriptReset restores the default adapter (hardware
// transform and lighting, 4 texture units, 2048 texels, pixel shaders 1.4, a 1024 x 768 desktop
// in X8R8G8B8) with no faults, and clears the journal.
D3d9Script&  D3d9GetScript       ();
void         D3d9ScriptReset     ();
// The adapter takes the first display's desktop and modes (through SDL), each in R5G6B5 and
// X8R8G8B8, as a real adapter lists what its display can show. 0, with the script unchanged,
// when SDL finds no display.
int          D3d9ScriptUseDisplay();

// ---- the journal -------------------------------------------------------------------------------
enum D3d9Call : uint32_t {
  D3d9Call_CreateDevice, D3d9Call_TestCooperativeLevel, D3d9Call_Reset, D3d9Call_Present, D3d9Call_GetBackBuffer,
  D3d9Call_SetGammaRamp, D3d9Call_BeginScene, D3d9Call_EndScene, D3d9Call_Clear, D3d9Call_CreateTexture,
  D3d9Call_CreateVertexBuffer, D3d9Call_CreateIndexBuffer, D3d9Call_CreatePixelShader, D3d9Call_SetRenderTarget,
  D3d9Call_GetRenderTarget, D3d9Call_GetDepthStencilSurface, D3d9Call_SetTransform, D3d9Call_SetViewport,
  D3d9Call_SetMaterial, D3d9Call_SetLight, D3d9Call_LightEnable, D3d9Call_SetRenderState, D3d9Call_SetTexture,
  D3d9Call_SetTextureStageState, D3d9Call_SetSamplerState, D3d9Call_ValidateDevice,
  D3d9Call_DrawIndexedPrimitive, D3d9Call_SetFVF, D3d9Call_SetVertexShader, D3d9Call_SetStreamSource,
  D3d9Call_SetIndices, D3d9Call_SetPixelShader, D3d9Call_SetPixelShaderConstantF, D3d9Call_LockRect,
  D3d9Call_LockBuffer,
  D3d9Calls_Last
};

// One state call: which, its two numbers (state and value, stage and type and value, ...), the
// object it binds, and up to sixteen floats (a matrix, a light, a material, constants).
struct D3d9Record {
  D3d9Call          call;
  uint32_t          a;
  uint32_t          b;
  uint32_t          value;
  const void*       object;
  float             data[26];
};

struct D3d9LockRecord {
  D3DRESOURCETYPE   type;              // surface (also a texture level), vertex or index buffer
  const void*       object;            // the surface or buffer locked
  UINT              offset;            // buffers: bytes
  UINT              size;
  RECT              rect;              // surfaces
  DWORD             flags;
  HRESULT           result;
};

struct D3d9DrawRecord {
  D3DPRIMITIVETYPE  type;
  INT               baseVertex;
  UINT              minIndex;
  UINT              numVertices;
  UINT              startIndex;
  UINT              primCount;
  DWORD             fvf;
  const void*       vertexBuffer;
  const void*       indexBuffer;
  HRESULT           result;
  std::string       error;             // why a draw was refused
};

struct D3d9Journal {
  uint32_t          calls[D3d9Calls_Last];
  bool              recording;         // records and draws are kept (counts always are)
  std::vector<D3d9Record>     records;
  std::vector<D3d9LockRecord> locks;
  std::vector<D3d9DrawRecord> draws;
  uint32_t          presents;
  uint32_t          windowPresents;    // presents copied into an SDL window
  uint32_t          leaks;             // objects still held when their device or library went
  std::string       leakReport;

  // Forgets every count and record; recording stays as it is.
  void              Clear();
  // The records of one call, in order.
  std::vector<D3d9Record> Of(D3d9Call call) const;
};

D3d9Journal& D3d9GetJournal      ();
const char*  D3d9CallName        (D3d9Call call);
// Direct3D objects that Direct3DCreate9 made and nobody has released yet.
uint32_t     D3d9LiveLibraries   ();

// ---- device state --------------------------------------------------------------------------------
struct D3d9DeviceState {
  D3DPRESENT_PARAMETERS params;          // as the device took them (sizes and format filled in)
  DWORD             behaviorFlags;
  DWORD             renderStates[D3DRS_COUNT];
  DWORD             samplerStates[D3D_MAXSTAGES][D3DSAMP_COUNT];
  DWORD             stageStates[D3D_MAXSTAGES][D3DTSS_COUNT];
  D3DMATRIX         world;
  D3DMATRIX         view;
  D3DMATRIX         projection;
  D3DMATRIX         texture[D3D_MAXSTAGES];
  D3DMATERIAL9      material;
  D3DLIGHT9         lights[8];
  BOOL              lightEnabled[8];
  D3DVIEWPORT9      viewport;
  D3DGAMMARAMP      gammaRamp;
  IDirect3DTexture9*      textures[D3D_MAXSTAGES];
  IDirect3DSurface9*      renderTarget;
  DWORD             fvf;
  IDirect3DVertexBuffer9* streamSource;
  UINT              streamOffset;
  UINT              streamStride;
  IDirect3DIndexBuffer9*  indices;
  IDirect3DPixelShader9*  pixelShader;
  float             psConstants[256][4];
  bool              inScene;
  bool              lost;              // the last TestCooperativeLevel did not return D3D_OK
};

// Null for anything but a live device of this library.
const D3d9DeviceState* D3d9GetDeviceState(IDirect3DDevice9* device);
// Objects of the device that callers still hold: every one, or those of one pool.
uint32_t     D3d9LiveObjects     (IDirect3DDevice9* device);
uint32_t     D3d9LiveObjectsInPool(IDirect3DDevice9* device, D3DPOOL pool);

// What a texture, surface or buffer of this library is.
struct D3d9ObjectInfo {
  D3DRESOURCETYPE   type;
  D3DFORMAT         format;
  DWORD             usage;
  D3DPOOL           pool;
  UINT              width;             // textures and surfaces
  UINT              height;
  UINT              levels;
  UINT              size;              // buffers: bytes
  DWORD             fvf;
  uint32_t          locks;             // successful locks so far
};
int          D3d9GetObjectInfo   (const void* object, D3d9ObjectInfo* info);

// The token stream of a pixel shader made by CreatePixelShader, and its token count.
const DWORD* D3d9GetShaderTokens (IDirect3DPixelShader9* shader, uint32_t* count);

// Bytes of a texel block (DXT) or pixel; 0 for a format the library does not store.
uint32_t     D3d9FormatBytes     (D3DFORMAT format);
bool         D3d9FormatIsDxt     (D3DFORMAT format);
// Bytes per vertex of a flexible vertex format (positions, normals, colours and 2-D texture
// coordinates); 0 for anything else.
uint32_t     D3d9FvfSize         (DWORD fvf);
