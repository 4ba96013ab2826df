// CGxDeviceD3d: the Direct3D 9 back end. So far its library loading, which the display queries
// use on their own, before any device exists.
#pragma once

#include "Direct3D9/d3d9.h"

struct OsLibrary;

// ---- constants -------------------------------------------------------------------------------
inline constexpr char GX_D3D_LIBRARY[]   = "d3d9.dll";
inline constexpr char GX_D3D_CREATEPROC[] = "Direct3DCreate9";

class CGxDeviceD3d {
public:
  // Loads the library and creates its IDirect3D9 object: 1, or 0 with a log line and nothing
  // held. IUnloadD3dLib releases both and clears them.
  static int        ILoadD3dLib          (OsLibrary** library, IDirect3D9** d3d);
  static void       IUnloadD3dLib        (OsLibrary** library, IDirect3D9** d3d);
};
