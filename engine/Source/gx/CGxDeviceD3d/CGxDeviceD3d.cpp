// CGxDeviceD3d: loading and unloading the Direct3D library.
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include "gx/GxLog.h"
#include "Os/OsLibrary.h"

// Finds the creation function by name at run time and fills both outputs only after every step
// succeeds, so a failed load leaves them null. Unloading takes the same pair back in reverse
// order.
int CGxDeviceD3d::ILoadD3dLib(OsLibrary** library, IDirect3D9** d3d) {
  *library = nullptr;
  *d3d     = nullptr;
  OsLibrary* lib = OsLoadLibrary(GX_D3D_LIBRARY);
  if (!lib) {
    GxLog("CGxDeviceD3d::ILoadD3dLib(): unable to LoadLibrary()");
    return 0;
  }
  PFNDIRECT3DCREATE9 create = reinterpret_cast<PFNDIRECT3DCREATE9>(OsGetProcAddress(lib, GX_D3D_CREATEPROC));
  if (!create) {
    GxLog("CGxDeviceD3d::ILoadD3dLib(): unable to GetProcAddress()");
    OsFreeLibrary(lib);
    return 0;
  }
  IDirect3D9* object = create(D3D_SDK_VERSION);
  if (!object) {
    GxLog("CGxDeviceD3d::ILoadD3dLib(): unable to d3dCreateProc()");
    OsFreeLibrary(lib);
    return 0;
  }
  *library = lib;
  *d3d     = object;
  return 1;
}

void CGxDeviceD3d::IUnloadD3dLib(OsLibrary** library, IDirect3D9** d3d) {
  if (*d3d)
    (*d3d)->Release();
  *d3d = nullptr;
  // The object's code lives in the library, so the library goes only after the Release above.
  OsFreeLibrary(*library);
  *library = nullptr;
}
