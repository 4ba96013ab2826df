// d3d9: the interfaces, records and constants of the Direct3D 9 layer, as the graphics device
// calls them. For now the adapter queries of the display-mode support (adapter modes, the
// adapter identifier, the device capabilities); the library itself is registered as "d3d9.dll"
// in the run-time library table (Os/OsLibrary.h) by whoever provides it.
#pragma once

#include <cstdint>

// ---- results and versions ------------------------------------------------------------------------
typedef int32_t HRESULT;
constexpr HRESULT  D3D_OK              = 0;
constexpr HRESULT  D3DERR_INVALIDCALL  = (HRESULT)0x8876086C;
constexpr HRESULT  D3DERR_NOTAVAILABLE = (HRESULT)0x8876086A;
constexpr uint32_t D3D_SDK_VERSION     = 31;
constexpr uint32_t D3DADAPTER_DEFAULT  = 0;

// ---- formats and device types --------------------------------------------------------------------
enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN     = 0,
  D3DFMT_A8R8G8B8    = 21,
  D3DFMT_X8R8G8B8    = 22,
  D3DFMT_R5G6B5      = 23,
  D3DFMT_A1R5G5B5    = 25,
  D3DFMT_A4R4G4B4    = 26,
  D3DFMT_A2R10G10B10 = 35
};

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;

// ---- records -------------------------------------------------------------------------------------
struct D3DDISPLAYMODE {
  uint32_t          Width;
  uint32_t          Height;
  uint32_t          RefreshRate;
  D3DFORMAT         Format;
};

struct D3DADAPTER_IDENTIFIER9 {
  char              Driver[512];
  char              Description[512];
  char              DeviceName[32];
  int64_t           DriverVersion;     // high word: product and version, low word: sub-version and build
  uint32_t          VendorId;
  uint32_t          DeviceId;
  uint32_t          SubSysId;
  uint32_t          Revision;
};

struct D3DCAPS9 {
  D3DDEVTYPE        DeviceType;
  uint32_t          AdapterOrdinal;
  uint32_t          DevCaps;
  uint32_t          MaxSimultaneousTextures;
  uint32_t          PixelShaderVersion;   // 0xFFFF0000 | major << 8 | minor
};

// ---- interfaces ----------------------------------------------------------------------------------
class IDirect3D9 {
public:
  virtual uint32_t  AddRef               () = 0;
  virtual uint32_t  Release              () = 0;
  virtual uint32_t  GetAdapterModeCount  (uint32_t adapter, D3DFORMAT format) = 0;
  virtual HRESULT   EnumAdapterModes     (uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT   GetAdapterIdentifier (uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* out) = 0;
  virtual HRESULT   GetDeviceCaps        (uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* out) = 0;

protected:
  ~IDirect3D9() = default;
};

// The library's entry point "Direct3DCreate9".
typedef IDirect3D9* (*PFNDIRECT3DCREATE9)(uint32_t sdkVersion);
